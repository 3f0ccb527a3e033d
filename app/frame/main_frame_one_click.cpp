// CMainFrame: the one-click bar's life and visibility.
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/frame/one_click_bar.h"
#include "app/ui/window_places.h"

namespace {

constexpr int kOneClickShownBit = 0x8000;

}  // namespace

void CMainFrame::UpdateOneClickBar() {
  const CSkinData& skin = app_.Skin();
  const bool image = skin.toolBarImage[0] != '\0';
  const bool hasToolBar = image && skin.toolBarWidth != 0 && skin.toolBarHeight != 0;
  const bool noToolBar = !image && skin.toolBarWidth == 0 && skin.toolBarHeight == 0;
  CRegistryInfo& registry = app_.Settings().Registry();
  if (!oneClickBar_ && hasToolBar) {
    auto bar = std::make_unique<COneClickBar>(
        Handle(), [this](int a, const char* genre, const char* sub) { return RunOneClickButton(a, genre, sub); });
    bar->SetSkinStyle(skin.dialogBG, "", 0, 0, nullptr);
    // The program's default place (from the map's corner) at the first
    // start and while none is saved (the registry's default 0, 0).
    const bool firstStart = app_.Settings().GetFirstBoot() < 2;
    const AppIniValues& ini = app_.Settings().AppIni().Values();
    const RegistryValues& reg = registry.Values();
    const bool unsaved = reg.toolBarX == 0 && reg.toolBarY == 0;
    // A saved place off the screen (a smaller screen now) is not used.
    const RECT saved{reg.toolBarX, reg.toolBarY, reg.toolBarX + skin.toolBarWidth, reg.toolBarY + skin.toolBarHeight};
    bar->SetStartPosition(firstStart || unsaved || !MeetsWorkArea(saved)
                              ? PlaceBesideColumn(MapView().MapCornerBesideColumn(), POINT{ini.toolBarX, ini.toolBarY})
                              : POINT{reg.toolBarX, reg.toolBarY});
    bar->SetShapeFailed([this] { FatalLayoutFailure(); });
    bar->SetEscape([this] { OnOneClickEscape(); });
    if (bar->Create()) {
      oneClickBar_ = std::move(bar);
      if (!IsEnabled()) EnableOneClickBar(false);
      links_.ShowOneClickSettingItem(true);
      oneClickBar_->ShowWindow((registry.Values().settingFlag & kOneClickShownBit) != 0);
    }
  } else if (noToolBar) {
    if (oneClickBar_) {
      oneClickBar_->DestroyWindow();
      oneClickBar_.reset();
    }
    const RegistryValues& reg = registry.Values();
    if ((reg.settingFlag & kOneClickShownBit) != 0) {
      registry.SetSettingFlag(reg.settingFlag & ~kOneClickShownBit);
    }
    links_.ShowOneClickSettingItem(false);
  }
  links_.FrameReady(*this);
}

void CMainFrame::ShowOneClickBar(bool show) {
  if (oneClickBar_) oneClickBar_->ShowWindow(show);
}

// The bar stands apart from the main window (a tool window of its own), so
// the window system leaves it enabled when a dialog disables its owner: the
// frame carries its state over, and nothing of the main window is used
// behind such a dialog.
void CMainFrame::OnEnable(bool enable) {
  if (oneClickBar_) EnableOneClickBar(enable);
}

// The bar's top-level window (its frame) is the one disabled: a disabled
// top-level window is not given the focus when it is clicked, so the keys
// stay with the dialog.
void CMainFrame::EnableOneClickBar(bool enable) {
  const HWND frame = oneClickBar_->FrameHandle();
  plat::Window* top = plat::Window::FromHandle(frame != 0 ? frame : oneClickBar_->Handle());
  if (top != nullptr) top->Enable(enable);
}

/*
 * Stands between the settings palette and the main frame. The frame's calls change the palette's
 * pages when it exists; the optional items and the re-login button are also remembered, so
 * PaletteWindow can apply them to a palette created later. In the other direction the palette's
 * calls are handed to the frame, its map, its settings and its links. At the close,
 * CollectClosingSettings merges the pages' flags into the value to be saved.
 */
#include "app/frame/links/setting_links.h"

#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/search/dlp_history.h"
#include "app/tools/setting_templates.h"
#include "app/ui/dialogs/folder_browse_dlg.h"
#include "platform/window/window.h"
#include "platform/window/window_redraw.h"

namespace {
constexpr int kSettingsAction = 4;
}

CSettingLinks::CSettingLinks() = default;
CSettingLinks::~CSettingLinks() = default;

void CSettingLinks::Attach(CMainFrame* frame) {
  // Attaching the same frame again must not read the registry again, as that would replace the
  // current dragMode_ with the stored one.
  if (frame_ == frame) return;
  frame_ = frame;
  if (frame_ != nullptr) dragMode_ = frame_->App().Settings().Registry().GetMapScrollMode();
}

// Creates the palette at the first request. A failed Create leaves palette_ null, so a later
// request tries again.
plat::Window* CSettingLinks::PaletteWindow() {
  if (frame_ == nullptr) return nullptr;
  if (!palette_) {
    auto palette = std::make_unique<CSettingPalette>(frame_->MapView().CmdWindow().Handle(), *this);
    if (!palette->Create()) return nullptr;
    palette_ = std::move(palette);
    // A negative value means that nobody has set the item yet, and the page keeps its own default.
    // After ShowOneClickSettingItem(false) the value is 0, and the item is hidden here.
    if (oneClickItem_ >= 0) palette_->Display().ShowOptionalItem(1, oneClickItem_);
    if (newsItem_ >= 0) palette_->Display().ShowOptionalItem(2, newsItem_);
    palette_->General().EnableRelogin(reloginEnabled_);
  }
  return palette_.get();
}

void CSettingLinks::SelectCurrentSkin() {
  if (palette_) palette_->Display().SelectCurrentSkin();
}

void CSettingLinks::SelectLayerItem(int index) {
  if (palette_) palette_->Display().MapColourCombo().SetCurSel(index);
}

void CSettingLinks::RefreshMapColourList() {
  if (palette_) palette_->Display().UpdateMapColorList();
}

void CSettingLinks::RefreshSwitchTimingList() {
  if (palette_) palette_->General().UpdateSwitchTimingList();
}

// The state is stored even without a palette, which then receives it at its creation.
void CSettingLinks::ShowNewsSettingItem(bool show) {
  newsItem_ = show ? 1 : 0;
  if (palette_) palette_->Display().ShowOptionalItem(2, newsItem_);
}

void CSettingLinks::CheckNewsSettingItem() {
  // Unlike the item's visibility, the tick is not remembered: without a palette the call has no
  // effect.
  if (palette_) palette_->Display().Check(setting_ids::kNews).SetCheck(1);
}

void CSettingLinks::ShowOneClickSettingItem(bool show) {
  oneClickItem_ = show ? 1 : 0;
  if (palette_) palette_->Display().ShowOptionalItem(1, oneClickItem_);
}

void CSettingLinks::CheckOneClickSettingItem() {
  if (palette_) palette_->Display().Check(setting_ids::kOneClick).SetCheck(1);
}

bool CSettingLinks::HasOneClickBar() { return frame_ != nullptr && frame_->HasOneClickBar(); }

void CSettingLinks::ShowOneClickBar(bool show) {
  if (frame_ != nullptr) frame_->ShowOneClickBar(show);
}

void CSettingLinks::EnableReloginButton(bool enable) {
  reloginEnabled_ = enable;
  if (palette_) palette_->General().EnableRelogin(enable);
}

void CSettingLinks::RefreshPhoneList() {
  if (palette_) palette_->General().UpdatePhoneHistoryList();
}

void CSettingLinks::RedrawFrames() {
  // Every window of the program takes the new skin at once, shown or
  // hidden (a palette closed now shows it when it opens again): frames,
  // backgrounds and the controls in them are painted afresh.
  for (const HWND window : plat::TopLevelWindows())
    plat::RedrawWindow(window, plat::RDW_INVALIDATE | plat::RDW_ERASE | plat::RDW_ALLCHILDREN | plat::RDW_UPDATENOW);
  if (palette_ && palette_->IsVisible()) palette_->RedrawFrame();
}

void CSettingLinks::CollectClosingSettings(int* settingFlag, int* dragMode) {
  // The drag mode is kept in this object, so it is given out even when no palette was ever made;
  // the flags below need the pages.
  if (dragMode != nullptr) *dragMode = dragMode_;
  if (!palette_ || settingFlag == nullptr) return;
  namespace df = display_flags;
  // The bits that the two pages answer for. A flag added to either page must be added here too, or
  // it could never be switched off again.
  constexpr int kPageBits = df::kCentreMark | df::kBarScale | df::kReadout | df::kFavouriteIcons | df::kFavouriteTitles |
                            df::kOneClick | df::kImportIcons | df::kImportTitles | df::kCopyResults | df::kNews |
                            df::kSeenNotices | df::kGroupNews;
  *settingFlag = (*settingFlag & ~kPageBits) | palette_->Display().GetDisplayFlags() |
                 palette_->General().GetNoticeFlags();
}

// From here on most calls use frame_ unchecked: they serve the palette, which is created only with
// a frame attached. The frame must stay attached while they can be called.
CVistrel& CSettingLinks::Map() { return frame_->MapView().Vistrel(); }
CRegistryInfo& CSettingLinks::Registry() { return frame_->App().Settings().Registry(); }
CSettingInfo& CSettingLinks::Settings() { return frame_->App().Settings(); }

int CSettingLinks::ShowMessageBox(std::string_view text, unsigned type) {
  return frame_->ShowMessageBox(text, type, 0);
}

int CSettingLinks::BrowseFolder(const std::string& start, plat::ctl::Control* owner, std::string* chosen) {
  CFolderBrowseDlg dialog(start.c_str(), 0, owner);
  const int result = dialog.DoModal();
  // The path is handed over whatever the dialog's result, so the caller must look at the result
  // before using it.
  if (chosen != nullptr) *chosen = dialog.GetFolderPath();
  return result;
}

void CSettingLinks::SetSavedRouteFolder(const std::string& folder) { frame_->Links().SetSavedRouteFolder(folder); }
void CSettingLinks::SaveLocalContents() { frame_->Links().SaveLocalContents(); }

void CSettingLinks::SavePhoneHistory(const std::string& folder) {
  CDLPHistory& history = frame_->PhoneHistory();
  // The folder is set before the save, so the file goes to the new place and the message on a
  // failure names that path.
  history.SetFolder(folder.c_str());
  const std::string user = PhoneHistoryUser();
  if (!history.Save(user.c_str()))
    ShowMessageBox(PhoneHistoryNotSavedText(history.FilePath(user.c_str())), MB_OK | MB_ICONEXCLAMATION);
}

void CSettingLinks::RedrawMainWindow() {
  frame_->Invalidate(true);
  frame_->MapView().Invalidate(true);
  // Invalidate only marks the areas; this call paints the frame without waiting for the message
  // loop.
  frame_->Update();
  // The map control paints the marks the display flags switch.
  plat::RedrawWindow(frame_->MapView().Vistrel().GetSafeHwnd(), plat::RDW_INVALIDATE | plat::RDW_UPDATENOW);
}

void CSettingLinks::SelectLayer(int index) { frame_->SelectLayer(index); }
bool CSettingLinks::ChangeSkin(const std::string& name) { return frame_->ChangeSkin(name); }
// State 0 releases the settings tool button, so the palette closes by the same path as a click on
// it.
void CSettingLinks::CloseSettings() { frame_->RunToolButton(kSettingsAction, 0); }

void CSettingLinks::MoveMap(int lon, int lat) {
  CVistrel& map = Map();
  // The current scale is passed back in, so the map moves without zooming; the angle is set to 0.
  map.UpdateMap(lon, lat, map.GetScale(), 0.0);
}

CDLPHistory& CSettingLinks::PhoneHistory() { return frame_->PhoneHistory(); }
std::string CSettingLinks::PhoneHistoryUser() { return Settings().GetUniqueID(); }
void CSettingLinks::Relogin() { frame_->Relogin(); }
HWND CSettingLinks::MainWindow() { return frame_->Handle(); }

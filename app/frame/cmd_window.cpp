#include "app/frame/cmd_window.h"

#include "app/frame/frame_links.h"
#include "platform/window/cursor.h"

namespace {

constexpr int kSearch = 1, kPrint = 3, kSettings = 4, kFavourites = 9, kRegist = 31, kBrowser = 53,
              kBrowserOther = 54;
constexpr int kLayerButton = 52;

bool HasWindow(const plat::Window* window) { return window != nullptr && window->Handle() != 0; }

}  // namespace

RECT CCmdWindow::PaletteRect() const {
  RECT r = GetClientRect();
  r.top += topOffset_;
  return r;
}

void CCmdWindow::SetCurrentPalette(int code, plat::Window* window) {
  currentCode_ = code;
  currentWindow_ = window;
  if (HasWindow(currentWindow_)) currentWindow_->Move(PaletteRect());
}

int CCmdWindow::ShowPalette(int code) {
  if (host_ == nullptr) return 1;
  CFrameLinks& links = host_->ColumnLinks();
  const RECT client = GetClientRect();
  if (code == kPrint && code == currentCode_) currentWindow_ = links.PaletteWindow(kPrint);
  // The current palette whose window went meanwhile (the register panel
  // goes with the icon window) is placed and shown afresh below.
  if (code == currentCode_ && HasWindow(currentWindow_)) {
    currentWindow_->Show(true);
    if (code != kRegist) links.ShowIconDialog(false);
    return 1;
  }
  if (HasWindow(currentWindow_)) currentWindow_->Show(false);
  currentWindow_ = nullptr;

  plat::Window* window = nullptr;
  switch (code) {
    case kSearch:
      // The search pages are filled when the palette is first shown.
      if (links.IsSearchGenreTreeEmpty()) {
        const POINT centre = host_->MapCentre();
        links.SetLatLonPage(centre.x, centre.y);
        const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
        links.LoadSearchGenres();
        plat::SetCursor(previous);
      }
      window = links.PaletteWindow(code);
      break;
    case kPrint:
    case kSettings: window = links.PaletteWindow(code); break;
    case kFavourites:
    case kRegist:
    case kBrowser:
    case kBrowserOther:
      window = links.PaletteWindow(code);
      host_->EndFavoriteEdit();
      break;
    default: break;
  }
  if (HasWindow(window)) {
    Invalidate(true);
    window->Show(true);
    RECT place{client.left, client.top + topOffset_, client.right, client.bottom};
    if (place.bottom - place.top == 0) {
      // A column without height yet: the search palette's height serves.
      if (const plat::Window* search = links.PaletteWindow(kSearch); HasWindow(search))
        place.bottom = search->GetClientRect().bottom;
    }
    window->Move(place);
  }
  if (code != kRegist) links.ShowIconDialog(false);
  if (currentCode_ == kBrowser || currentCode_ == kBrowserOther) links.BlankBrowserPalette();
  currentWindow_ = window;
  currentCode_ = code;
  return 1;
}

void CCmdWindow::ShowPrintPanel(bool show) {
  if (host_ == nullptr) return;
  CFrameLinks& links = host_->ColumnLinks();
  if (show) {
    // Shown again over another palette: the panel keeps what was typed in
    // it, and takes the map colour afresh, as at every opening.
    if (!links.IsPrintPanelOpen()) links.WritePrintSettings(printSettings_);
    links.ShowPalette(kPrint, true);
    if (plat::Window* panel = links.PaletteWindow(kPrint); HasWindow(panel)) panel->Move(PaletteRect());
    host_->EnableToolButton(kLayerButton, 0);
    const int printLayer = host_->LayerIndex(true);
    host_->SetMapLayer(printLayer >= 0 ? printLayer : host_->LayerIndex(false));
    return;
  }
  links.ReadPrintSettings(printSettings_);
  // The panel's window goes with it: the column must not keep showing it.
  if (currentWindow_ != nullptr && currentWindow_ == links.PaletteWindow(kPrint)) currentWindow_ = nullptr;
  links.ShowPalette(kPrint, false);
  host_->EnableToolButton(kLayerButton, 1);
  host_->SetMapLayer(host_->LayerIndex(false));
}

void CCmdWindow::ShowRegistDialog(bool show) {
  if (host_ == nullptr) return;
  CFrameLinks& links = host_->ColumnLinks();
  if (show) {
    if (HasWindow(links.PaletteWindow(kRegist))) return;
    links.CreateRegistDialog();
    if (plat::Window* dialog = links.PaletteWindow(kRegist); HasWindow(dialog)) dialog->Move(PaletteRect());
    return;
  }
  if (currentWindow_ != nullptr && currentWindow_ == links.PaletteWindow(kRegist)) currentWindow_ = nullptr;
  links.DestroyRegistDialog();
}

void CCmdWindow::OnSize(UINT, int, int) {
  // The palette shown follows the column's size.
  if (HasWindow(currentWindow_)) {
    currentWindow_->Move(PaletteRect());
    currentWindow_->Invalidate();
  }
}

/*
 * Connects the main frame to the search palette and answers the palette's questions about the map
 * and the online state. The first toggle stores the frame and builds the palette; later toggles
 * hide or show that same object, so its pages keep their state. The stored frame is what the host
 * methods forward to, and each has a fallback while it is null. SaveSearchHistories ends the cycle
 * by stopping searches, writing the histories, and dropping both palette and frame.
 */
#include "app/search/search_links.h"

#include "app/common/setting_info.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/search/latlon_search_page.h"
#include "platform/window/message_loop.h"

// The palette was given this object and the result history, so it goes while both still exist.
CSearchLinks::~CSearchLinks() { palette_.reset(); }

void CSearchLinks::LoadSearchWordHistory(const std::string& historyIni) { words_.Load(historyIni); }

void CSearchLinks::LoadSearchHistory(int maxCount) {
  results_.SetMaxCount(maxCount);
  results_.Load();
}

void CSearchLinks::ToggleSearchPalette(CMainFrame& frame) {
  frame_ = &frame;
  CMapView& view = frame.MapView();
  if (view.CmdWindow().GetCurrentCode() == kSearchPaletteCode) {
    if (palette_) palette_->StopAllSearches();
    ClosePalette();
    return;
  }
  if (!palette_) {
    // Set only when a palette is built, so a changed tab setting takes effect with the next new
    // palette.
    results_.SetPhoneDirectory(frame.App().Settings().AppIni().Values().dodezezeTab != 0);
    palette_ = std::make_unique<CSearchPalette>(frame.App().Settings(), frame.App().ServiceTable(), *this,
                                                results_);
    if (!palette_->Create(view.CmdWindow().Handle(), view.CmdWindow().PaletteRect())) {
      // Dropping the failed palette lets the next press try again from the start.
      palette_.reset();
      return;
    }
  }
  // Another palette may hold the column; it is hidden before this one takes its place.
  if (plat::Window* shown = view.CmdWindow().GetCurrentWindow(); shown != nullptr && shown != palette_.get())
    shown->Show(false);
  view.CmdWindow().SetCurrentPalette(kSearchPaletteCode, palette_.get());
  view.SetCurrentPalette(kSearchPaletteCode);
  palette_->Show(true);
  // Offline, the MapCode page is shown whatever page was open before, and no genre list is loaded.
  if (frame.onlineFlag == 0) {
    palette_->SetLineState(1);
    palette_->ShowPage(kPageMapCode);
  } else {
    palette_->ShowPage(palette_->CurrentKind());
    // The genre list loads once, while its tree is still empty.
    palette_->LoadGenreList();
  }
  view.ShowCmdWindow(5);
}

bool CSearchLinks::SearchNearGenre(std::string_view genre, std::string_view subGenre) {
  return palette_ != nullptr && palette_->SearchNearGenre(genre, subGenre);
}

void CSearchLinks::SetLatLonPage(int lon, int lat) {
  // Without a palette or its page the position is dropped, not remembered for later.
  if (palette_ != nullptr && palette_->LatLonPage() != nullptr) palette_->LatLonPage()->SetLonLat(lon, lat);
}

void CSearchLinks::ClosePalette() {
  if (frame_ == nullptr) return;
  CMapView& view = frame_->MapView();
  // Only hidden, not destroyed; code -1 with a null window marks the column as having no palette.
  if (palette_) palette_->Show(false);
  view.CmdWindow().SetCurrentPalette(-1, nullptr);
  view.SetCurrentPalette(-1);
  view.ShowCmdWindow(0);
}

void CSearchLinks::SaveSearchHistories(CMainFrame& frame) {
  if (palette_) palette_->StopAllSearches();
  // The result history is written only while its tab is on; the keyword history is saved either
  // way.
  if (frame.App().Settings().AppIni().Values().historyTab != 0) results_.Save();
  words_.Save();
  palette_.reset();
  frame_ = nullptr;  // the frame's window goes next
}

int CSearchLinks::ShowMessageBox(std::string_view text, unsigned type) {
  return frame_ != nullptr ? frame_->ShowMessageBox(text, type, 0) : 0;
}

long CSearchLinks::GetMapLongitude() { return frame_ != nullptr ? frame_->MapView().Vistrel().GetLongitude() : 0; }
long CSearchLinks::GetMapLatitude() { return frame_ != nullptr ? frame_->MapView().Vistrel().GetLatitude() : 0; }
double CSearchLinks::GetMapScale() { return frame_ != nullptr ? frame_->MapView().Vistrel().GetScale() : 0; }

long CSearchLinks::UpdateMap(long lon, long lat, double scale, double angle) {
  if (frame_ == nullptr) return -1;
  return frame_->MapView().Vistrel().UpdateMap(static_cast<CVistrel::L>(lon), static_cast<CVistrel::L>(lat), scale,
                                               angle);
}

void CSearchLinks::FocusMainWindow() {
  if (frame_ != nullptr) frame_->SetFocus();
}

// Before a frame is known the state counts as online.
int CSearchLinks::IsOnline() { return frame_ != nullptr ? frame_->onlineFlag : 1; }

bool CSearchLinks::IsSearchPaletteCurrent() {
  return frame_ != nullptr && frame_->MapView().CmdWindow().GetCurrentCode() == kSearchPaletteCode;
}

void CSearchLinks::ReleaseSearchButton() { ClosePalette(); }

void CSearchLinks::GoOffline() {
  if (frame_ != nullptr) frame_->SetNetStatus(1);
}

void CSearchLinks::EndByDoubleLogin() {
  // A nonzero closeState means a close is already under way, so repeated calls post only one
  // message.
  if (frame_ == nullptr || frame_->closeState != 0) return;
  frame_->closeState = 2;
  // Posted, not sent, so the caller returns before the window handles the close.
  plat::PostMessage(frame_->Handle(), WM_CLOSE, 0, 0);
}

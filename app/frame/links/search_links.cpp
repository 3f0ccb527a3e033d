/*
 * Joins the search palette to the main frame in both directions. Calls from the frame go through
 * EnsurePalette when they need the palette, which is created at the first such call, or act on
 * palette_ only when it is already there. Calls from the palette, which has this object as its
 * host, look up the main frame through Frame() each time and fall back to a neutral answer without
 * one. The keyword and result histories belong to this object rather than to the palette, so they
 * can be loaded before it exists and saved without it.
 */
#include "app/frame/links/search_links.h"

#include <string>
#include <vector>

#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/search/facility_search_page.h"
#include "app/frame/one_click_bar.h"
#include "app/search/latlon_search_page.h"
#include "platform/controls/control.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

// The palette was built with this object and results_ in hand, so it goes first, while both are
// still whole.
CSearchLinks::~CSearchLinks() { palette_.reset(); }

// Asked anew at each call and not stored: null before AttachApp and whenever the application has
// no main frame. Callers must check the result.
CMainFrame* CSearchLinks::Frame() const { return app_ != nullptr ? app_->MainFrame() : nullptr; }

std::string CSearchLinks::LoadSearchWordHistory(const std::string& historyIni) {
  words_.Load(historyIni);
  return words_.KeptFile();
}

// The limit is set before the load, so it already holds when the file is read.
std::string CSearchLinks::LoadSearchHistory(int maxCount) {
  results_.SetMaxCount(maxCount);
  results_.Load();
  return results_.KeptFile();
}

// Returns the existing palette or tries to make one. It needs the frame's window as well as the
// frame object, since the palette is a child window of the column.
CSearchPalette* CSearchLinks::EnsurePalette() {
  if (palette_) return palette_.get();
  CMainFrame* frame = Frame();
  if (frame == nullptr || frame->Handle() == 0) return nullptr;
  CCmdWindow& column = frame->MapView().CmdWindow();
  // The setting is read once, at the palette's creation, and reaches the result history before the
  // palette is built on it.
  results_.SetPhoneDirectory(frame->App().Settings().AppIni().Values().dodezezeTab != 0);
  auto palette = std::make_unique<CSearchPalette>(frame->App().Settings(), frame->App().ServiceTable(), *this,
                                                  results_, column.Handle());
  // palette_ is set only after the window exists. A failed Create drops the local object and
  // leaves palette_ null, so the next call tries again.
  if (!palette->Create(column.PaletteRect())) return nullptr;
  palette_ = std::move(palette);
  return palette_.get();
}

// Showing palette 4, for example, hides the search palette, while hiding palette 4 changes nothing
// here. Only code 1 leads on to the search palette itself.
void CSearchLinks::ShowColumnPalette(int palette, bool show) {
  if (palette != kSearchPaletteCode) {
    // Another palette takes the column.
    if (show) HidePalette();
    return;
  }
  if (!show) {
    HidePalette();
    return;
  }
  // The column places and shows the palette it gets from PaletteWindow.
  if (EnsurePalette() == nullptr) return;
  palette_->ShowPage(palette_->CurrentKind());
}

// Asking for the window creates the palette when it is missing, so null for code 1 means that it
// could not be made.
plat::Window* CSearchLinks::ColumnPaletteWindow(int palette) {
  if (palette != kSearchPaletteCode) return nullptr;
  return EnsurePalette();
}

// False also when there is no palette or no facility page: true is answered only for a tree that
// was really found empty.
bool CSearchLinks::IsSearchGenreTreeEmpty() {
  CSearchPalette* palette = EnsurePalette();
  return palette != nullptr && palette->FacilityPage() != nullptr && palette->FacilityPage()->FullTree().Empty();
}

void CSearchLinks::LoadSearchGenres() {
  // The genre lists come from the service: nothing to load offline.
  if (palette_ != nullptr && IsOnline() != 0) palette_->LoadGenreList();
}

void CSearchLinks::HidePalette() {
  if (!palette_) return;
  palette_->Show(false);
  if (CMainFrame* frame = Frame()) {
    CCmdWindow& column = frame->MapView().CmdWindow();
    // The column is emptied only while it still holds this palette. If another palette has taken
    // it, that one stays in place.
    if (column.GetCurrentWindow() == palette_.get()) column.SetCurrentPalette(-1, nullptr);
  }
}

// The palette ends its searches and goes offline, as after a failed search.
void CSearchLinks::ReportSearchError() {
  // Posted and not sent, so the palette handles it from the message loop after the caller has
  // returned.
  if (CSearchPalette* palette = EnsurePalette()) plat::PostMessage(palette->Handle(), VornNetForPC_SearchError, 0, 1);
}

void CSearchLinks::DropSearchServerConnection() {
  if (palette_) palette_->DropServerConnection();
}

void CSearchLinks::ClearSearchResults() {
  if (palette_) palette_->ClearAllResults();
}

void CSearchLinks::StopAllSearches() {
  if (palette_) palette_->StopAllSearches();
}

void CSearchLinks::ShowSearchPage(int page) {
  if (CSearchPalette* palette = EnsurePalette()) palette->ShowPage(page);
}

// A page below 0: the palette's current page.
void CSearchLinks::FocusSearchPageEntry(int page) {
  if (palette_) palette_->FocusPageEntry(page < 0 ? palette_->CurrentKind() : page);
}

void CSearchLinks::SetSearchLineState(int state) {
  if (CSearchPalette* palette = EnsurePalette()) palette->SetLineState(state);
}

// Without a palette the answer is true, as no connection has been lost yet. ReconnectSearchServer,
// in contrast, creates the palette to make its probe.
bool CSearchLinks::IsSearchServerConnected() { return !palette_ || palette_->IsServerConnected() != 0; }

void CSearchLinks::SetSearchAccess(const std::string& cid, const std::string& sid, const std::string& aid) {
  if (palette_) palette_->SetAccessInfo(cid, sid, aid);
}

bool CSearchLinks::ReconnectSearchServer() {
  CSearchPalette* palette = EnsurePalette();
  return palette != nullptr && palette->ReconnectServer();
}

int CSearchLinks::ExecSearchCommand(int command, int kind, std::string_view text) {
  CSearchPalette* palette = EnsurePalette();
  if (palette == nullptr) return -1;
  // A string_view need not end in a zero, and the palette takes a C string, so the text is copied
  // first.
  const std::string param(text);
  return palette->ExecSearchCommand(command, kind, param.c_str());
}

bool CSearchLinks::SearchNearGenre(std::string_view genre, std::string_view subGenre) {
  return palette_ != nullptr && palette_->SearchNearGenre(genre, subGenre);
}

void CSearchLinks::SetLatLonPage(int lon, int lat) {
  if (palette_ != nullptr && palette_->LatLonPage() != nullptr) palette_->LatLonPage()->SetLonLat(lon, lat);
}

// The palette stays: the window may wait for the logout answer, its column
// still showing the palette. It goes with the links.
// A file that cannot be written is named to the user: the histories are
// written only at the close, and what was not written is gone.
void CSearchLinks::SaveSearchHistories(CMainFrame& frame) {
  // Searches end before anything is written, and this holds even when the result history is not
  // saved.
  if (palette_) palette_->StopAllSearches();
  std::vector<std::string> failed;
  // With historyTab at 0 the result history is neither written nor counted as failed.
  if (frame.App().Settings().AppIni().Values().historyTab != 0 && !results_.Save()) failed.push_back(results_.FilePath());
  // An empty path means that there is no keyword file to write, which is not a failure either.
  if (!words_.Path().empty() && !words_.Save()) failed.push_back(words_.Path());
  for (const std::string& path : failed) {
    if (path.empty()) continue;
    ShowMessageBox("検索履歴を保存できませんでした。\r\n"_sj + path +
                       "\r\nディスクの空き容量と、フォルダへの書き込みの権限を確認してください。"_sj,
                   MB_OK | MB_ICONEXCLAMATION);
  }
}

int CSearchLinks::ShowMessageBox(std::string_view text, unsigned type) {
  CMainFrame* frame = Frame();
  // 0 is no button's identifier, so a caller can tell a message that was not shown from an answer.
  return frame != nullptr ? frame->ShowMessageBox(text, type, 0) : 0;
}

long CSearchLinks::GetMapLongitude() {
  CMainFrame* frame = Frame();
  return frame != nullptr ? frame->MapView().Vistrel().GetLongitude() : 0;
}

long CSearchLinks::GetMapLatitude() {
  CMainFrame* frame = Frame();
  return frame != nullptr ? frame->MapView().Vistrel().GetLatitude() : 0;
}

double CSearchLinks::GetMapScale() {
  CMainFrame* frame = Frame();
  return frame != nullptr ? frame->MapView().Vistrel().GetScale() : 0;
}

long CSearchLinks::UpdateMap(long lon, long lat, double scale, double angle) {
  CMainFrame* frame = Frame();
  if (frame == nullptr) return -1;
  return frame->MapView().Vistrel().UpdateMap(static_cast<CVistrel::L>(lon), static_cast<CVistrel::L>(lat), scale,
                                              angle);
}

long CSearchLinks::UpdateMap2(long x1, long y1, long x2, long y2) {
  CMainFrame* frame = Frame();
  if (frame == nullptr) return -1;
  using L = CVistrel::L;
  return frame->MapView().Vistrel().UpdateMap2(static_cast<L>(x1), static_cast<L>(y1), static_cast<L>(x2),
                                               static_cast<L>(y2));
}

// The map control copies the block during the call; the page keeps its own.
long CSearchLinks::SetIconInfo(HGLOBAL block) {
  CMainFrame* frame = Frame();
  if (frame == nullptr) return -1;
  return frame->MapView().Vistrel().SetIconInfo(static_cast<CVistrel::L>(block));
}

long CSearchLinks::GetExecMode() {
  CMainFrame* frame = Frame();
  return frame != nullptr ? frame->MapView().Vistrel().GetExecMode() : 0;
}

void CSearchLinks::SetExecMode(long mode) {
  if (CMainFrame* frame = Frame()) frame->MapView().Vistrel().SetExecMode(static_cast<CVistrel::L>(mode));
}

void CSearchLinks::CopyToClipboard(std::string_view line) { plat::ctl::SetClipboardText(line); }

// The same action can have a button on the tool bar and on the one-click bar, so both are
// released. The second bar may be absent.
void CSearchLinks::ReleaseToolButtons(int actionId) {
  CMainFrame* frame = Frame();
  if (frame == nullptr) return;
  frame->SetToolButtonState(actionId, 0);
  if (COneClickBar* bar = frame->OneClickBar()) bar->Buttons().SetButtonState(actionId, 0);
}

// The one-click bar's genre buttons (action 37), as its button bar collects
// them; none without the bar.
std::vector<std::pair<std::string, std::string>> CSearchLinks::OneClickGenres() {
  constexpr int kGenreButtonAction = 37;
  std::vector<std::pair<std::string, std::string>> genres;
  CMainFrame* frame = Frame();
  COneClickBar* bar = frame != nullptr ? frame->OneClickBar() : nullptr;
  if (bar == nullptr) return genres;
  CSkinButtonBarEx& buttons = bar->Buttons();
  const int count = buttons.CollectButtons(kGenreButtonAction);
  for (int i = 0; i < count; ++i) {
    // Room for five characters and the closing zero. Both buffers are cleared for each button, so
    // no text carries over from the previous one.
    char genre[6] = {}, subGenre[6] = {};
    // Buttons that answer anything but 1 are passed over: with three collected and one of them
    // refused, two pairs are returned.
    if (buttons.GetCollectedGenre(i, genre, subGenre) == 1) genres.emplace_back(genre, subGenre);
  }
  // The collected list is released only after the last read by index; the pairs returned are
  // copies and outlive it.
  buttons.FreeCollected();
  return genres;
}

void CSearchLinks::FocusMainWindow() {
  if (CMainFrame* frame = Frame()) frame->SetFocus();
}

int CSearchLinks::IsOnline() {
  CMainFrame* frame = Frame();
  // Without a frame the state counts as online.
  return frame != nullptr ? frame->onlineFlag : 1;
}

bool CSearchLinks::IsSearchPaletteCurrent() {
  CMainFrame* frame = Frame();
  return frame != nullptr && frame->MapView().GetCurrentPalette() == kSearchPaletteCode;
}

// The frame's search tool button released: it closes the palette through
// the map view and lays out the column.
void CSearchLinks::ReleaseSearchButton() {
  if (CMainFrame* frame = Frame()) frame->RunToolButton(kSearchPaletteCode, 0);
}

void CSearchLinks::GoOffline() {
  if (CMainFrame* frame = Frame()) frame->SetNetStatus(1);
}

void CSearchLinks::EndByDoubleLogin() {
  CMainFrame* frame = Frame();
  // A close already under way is left alone. As closeState is set before the message is posted, a
  // second report arriving before WM_CLOSE is handled stops here too.
  if (frame == nullptr || frame->closeState != 0) return;
  frame->closeState = 2;
  plat::PostMessage(frame->Handle(), WM_CLOSE, 0, 0);
}

std::string CSearchLinks::FavouritesResultCode() {
  CMainFrame* frame = Frame();
  return frame != nullptr ? frame->MyBox().GetResultCode() : std::string();
}

bool CSearchLinks::IsOutsideCommandRunning() { return app_ != nullptr && app_->CommandLineParam().commandPending == 1; }

int CSearchLinks::ShowOutsidePosition(long lon, long lat) {
  CMainFrame* frame = Frame();
  if (frame == nullptr || app_ == nullptr) return -1;
  const CCommandLineParam& param = app_->CommandLineParam();
  // Map kind and icon text come from the command line; the palette supplies only the position.
  return frame->ShowPosition(lon, lat, param.mapKind, 0, param.iconText.c_str());
}

void CSearchLinks::ResetRunningCommand() {
  CMainFrame* frame = Frame();
  // The column is cleared only while the outside command's palette is the current one, so a
  // palette opened since then stays.
  if (frame != nullptr && frame->MapView().GetCurrentPalette() == palette_code::kOutsideCommand)
    frame->MapView().SetCurrentPalette(palette_code::kNone);
}

void CSearchLinks::EndOutsideCommand() {
  // Cleared first, so IsOutsideCommandRunning already answers false while the column changes.
  if (app_ != nullptr) app_->CommandLineParam().commandPending = 0;
  ResetRunningCommand();
}

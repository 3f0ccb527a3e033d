// CMapView: the palettes of the column and the tools over the map that the
// frame's commands open and close. Only one map tool is on at a time: each
// command first closes the tools it conflicts with. The windows themselves
// belong to other modules, reached through the frame's links.
#include <algorithm>
#include <cstdio>

#include "app/common/html_page.h"
#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/system_metrics.h"
#include "platform/dialog/resources.h"
#include "platform/fs/fs.h"
#include "app/frame/map_view.h"
#include "app/frame/map_view_buttons.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;
using namespace palette_code;
using namespace favourite_mode;

namespace {

constexpr int kDisabled = 3, kNormal = 0;
// Sent as wParam of the posted VornNetForPC_CloseWindow message to mark it as a closed preview;
// lParam then carries the window handle.
constexpr int kDetailPreviewAction = 41;

constexpr std::string_view kRouteBusyText =
    "ルート検索中は編集を使用できません。\r\nルート検索を終了してから再度実行してください。"_sjv;

// A page the program wrote: a file of the private temporary folder. Other
// local files are never shown: addresses also come from search results.
bool IsOwnPage(std::string_view address) {
  // Works on a copy with one kind of separator, so that the walk below finds components split by
  // backslashes too.
  std::string path(address);
  for (char& c : path)
    if (c == '\\') c = '/';
  const std::string folder = plat::fs::RootFolder(plat::fs::Root::Temp);
  if (!path.starts_with(folder)) return false;
  // Checks what follows the folder one component at a time: after the folder, "a/../b" gives "a"
  // and then "..", which refuses the address. A name that merely contains dots, such as "a..b",
  // passes. A trailing slash gives an empty last component, which does no harm.
  std::size_t start = folder.size();
  while (start <= path.size()) {
    std::size_t end = path.find('/', start);
    if (end == std::string::npos) end = path.size();
    if (path.compare(start, end - start, "..") == 0) return false;
    start = end + 1;
  }
  return true;
}

// Fills in the first %s only; a pattern without one comes back unchanged.
std::string WithFavourites(std::string_view pattern) {
  std::string text(pattern);
  const std::size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, "お気に入り"_sjv);
  return text;
}

}  // namespace

// A second call closes the palette and stops the searches. On opening, palette_ changes last, so
// whatever reads it during the calls before still sees the previous palette; on closing it is
// kNone from the start.
void CMapView::ToggleSearchPalette() {
  CFrameLinks& links = frame_.Links();
  if (palette_ == kSearch) {
    palette_ = kNone;
    links.StopAllSearches();
    links.ShowPalette(kSearch, false);
    return;
  }
  links.ShowPalette(kSearch, true);
  cmdWindow_.ShowPalette(kSearch);
  palette_ = kSearch;
}

void CMapView::ToggleSettingsPalette() {
  CFrameLinks& links = frame_.Links();
  if (palette_ == kSettings) {
    palette_ = kNone;
    links.ShowPalette(kSettings, false);
    return;
  }
  links.SelectCurrentSkin();
  links.ShowPalette(kSettings, true);
  cmdWindow_.ShowPalette(kSettings);
  palette_ = kSettings;
}

void CMapView::ToggleMyBoxPalette() {
  CFrameLinks& links = frame_.Links();
  if (palette_ == kFavourites) {
    palette_ = kNone;
    links.ShowPalette(kFavourites, false);
    return;
  }
  links.ShowPalette(kFavourites, true);
  cmdWindow_.ShowPalette(kFavourites);
  palette_ = kFavourites;
  // Runs after palette_ is set, so code that it reaches and that reads palette_ finds the
  // favourites palette open.
  links.RefreshFavourites();
}

// Opening disables the weather button and notes the map's scale for the print. Closing gives the
// button back and restores what was set aside meanwhile, as recorded in tools_: the route tool and
// the traffic windows.
void CMapView::TogglePrintPanel() {
  CFrameLinks& links = frame_.Links();
  if (palette_ != kPrint) {
    // Comes before the session check, so the telop stays toggled even when the check fails and the
    // panel does not open.
    if (telopShown_) ToggleWeatherTelop(1);
    if (!frame_.CheckSession()) return;
    frame_.SetToolButtonState(kWeatherButton, kDisabled);
    cmdWindow_.ShowPrintPanel(true);
    cmdWindow_.ShowPalette(kPrint);
    palette_ = kPrint;
    // The preview is placed when the column shows the panel.
    printScale_ = vistrel_.GetScale();
    return;
  }
  frame_.SetToolButtonState(kWeatherButton, kNormal);
  palette_ = kNone;
  cmdWindow_.ShowPrintPanel(false);
  // The flag is cleared before the route button runs, because ToggleRouteSearch sets the route
  // point cursor only while it is clear.
  if (tools_.printOverRoute) {
    tools_.printOverRoute = false;
    frame_.RunToolButton(kRouteButton, 5);
  }
  if (tools_.trafficSuspended) {
    tools_.trafficSuspended = false;
    links.ShowTrafficWindows(true);
  }
  if (links.IsTrafficTickerOn()) links.ShowTrafficTicker(true);
  vistrel_.SetVicsDispInfo(0, 1);
}

int CMapView::LayerIndex(bool print) {
  const RegistryValues& reg = settings_.Registry().Values();
  return print ? reg.printLayerIndex : reg.layerIndex;
}

// The map control takes a 16 bit index, so the value must lie between -32768 and 32767.
void CMapView::SetMapLayer(int index) { vistrel_.SetLayerFileNum(static_cast<std::int16_t>(index)); }

// Favourite and register modes end first, whichever palette is up. An open favourites palette is
// then left alone, as the palette toggles close on a second call.
void CMapView::ShowFavouritesPalette() {
  EndFavoriteModes(false);
  EndRegistMode();
  if (palette_ != kFavourites) frame_.RunToolButton(9, 5);
}

void CMapView::ToggleRouteSearch() {
  CFrameLinks& links = frame_.Links();
  if (links.IsRouteVisible()) {
    links.CloseRouteWindows();
    vistrel_.SetCursorMode(cursor_mode::kNormal);
    frame_.EnableToolButton(kPrintButton, 1);
    return;
  }
  if (links.IsMailLinkVisible()) ToggleMailLink(0);
  CloseMemoPopups();
  links.OpenRouteWindows();
  // Printing stays possible only with a route shown and no simulation running. The closing branch
  // above enables the button again.
  if (links.IsRouteSimulating() || !links.IsRouteShown()) frame_.EnableToolButton(kPrintButton, 0);
  if (frame_.GetOnlineFlag() == 1 && !tools_.printOverRoute) vistrel_.SetCursorMode(cursor_mode::kRoutePoint);
  vistrel_.SetFocus();
}

void CMapView::ToggleMeasure() {
  CFrameLinks& links = frame_.Links();
  if (links.IsMeasureVisible()) {
    links.CloseMeasure();
    vistrel_.EndRubber(1, -1);
    vistrel_.SetCursorMode(cursor_mode::kNormal);
    return;
  }
  CloseMemoPopups();
  links.OpenMeasure();
  // Replaces the last point of an earlier measurement with one far outside the view.
  lastMeasurePoint_ = POINT{-10000, -10000};
  vistrel_.SetCursorMode(cursor_mode::kMeasure);
}

void CMapView::SetSendPointCursor(int kind) {
  const int mode = kind == 1 ? cursor_mode::kPhoneLink : kind == 2 ? cursor_mode::kWebLink : cursor_mode::kSendPoint;
  vistrel_.SetCursorMode(mode);
}

// Kind 0 only closes, and does nothing if the tool is not open. With the tool open, another kind
// switches it in place and the same kind closes it: opened with 1, a call with 2 enables all three
// buttons, puts button 42 in state 2 and changes the cursor; a second call with 2 closes it.
void CMapView::ToggleMailLink(int kind) {
  CFrameLinks& links = frame_.Links();
  constexpr int kKindButtons[] = {23, 42, 45};
  if (links.IsMailLinkVisible()) {
    for (const int b : kKindButtons) frame_.EnableToolButton(b, 1);
    if (kind != 0 && kind != links.MailLinkKind()) {
      links.SetMailLinkKind(kind);
      frame_.SetToolButtonState(kind == 1 ? 23 : kind == 2 ? 42 : 45, 2);
      SetSendPointCursor(kind);
      return;
    }
    vistrel_.SetCursorMode(cursor_mode::kNormal);
    weatherAddress_.StopRequest();
    links.CloseMailLink();
    return;
  }
  if (kind == 0) return;
  CloseMemoPopups();
  if (palette_ == kPrint) {
    frame_.RunToolButton(kPrintButton, 0);
  } else if (palette_ == kRegist) {
    // Placing ends with its palette and its button.
    EndRegistMode();
    frame_.RunToolButton(kRegistButton, 0);
  }
  if (links.IsRouteVisible()) frame_.RunToolButton(kRouteButton, 0);
  if (links.IsMeasureVisible()) frame_.RunToolButton(kMeasureButton, 0);
  // Called only while its palette is on, so the toggle can only close here.
  if (palette_ == kSelfLocation) ToggleSelfLocation();
  // The conflicting tools are closed by now and stay closed if the session check fails.
  if (!frame_.CheckSession()) return;
  links.OpenMailLink(kind);
  // The tools it closed may have left the column: the map takes its place.
  RelayoutColumn(0);
  vistrel_.SetFocus();
  // Set last: EndRegistMode and ToggleSelfLocation above put the cursor back to normal.
  SetSendPointCursor(kind);
}

// Refused while the route windows are visible. Otherwise it closes the register palette if that is
// on, or opens the mode in one of two ways: with the palette in the column, or, for an icon change
// from the item menu, with the icon window alone. Both ways set palette_ to kRegist, so the next
// call closes either.
void CMapView::ToggleRegistMode() {
  CFrameLinks& links = frame_.Links();
  if (links.IsRouteVisible()) {
    frame_.ShowMessageBox(kRouteBusyText, MB_OK, Handle());
    return;
  }
  if (palette_ == kRegist) {
    palette_ = kNone;
    links.ShowIconDialog(false);
    vistrel_.SetTempIcon(0, 0, 0);
    vistrel_.SetCursorMode(cursor_mode::kNormal);
    // Drops the whole mode, a move or change in progress included, not just the register bit as
    // EndRegistMode does.
    favoriteMode_ = 0;
    ClearMenuFlags();
    links.ShowPalette(kRegist, false);
    return;
  }
  // The icon window is made here and shown last, unless the item menu's
  // change of a favourite's details keeps it out of sight; it is the
  // register mode's from now on.
  itemIconWindow_ = false;
  links.CreateIconDialog();
  if (iconChangeFromMenu_) {
    // The column stays out of the map's layout: only the icon window works.
    // The column makes the genre lists ready when it shows the register
    // panel; here nothing else does.
    frame_.EndFavoriteEdit();
    // The wait cursor covers just the start of the icon change; the previous one is put back right
    // after.
    const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
    links.StartMenuIconChange(pendingIcon_);
    plat::SetCursor(previous);
    favoriteMode_ = kNew | kRegistering;
    // The cursor mode carries the icon in its upper 16 bits and 4 in the lower: icon 3 gives 3 *
    // 65536 + 4 = 196612. Without an icon the cursor stays as it is.
    if (pendingIcon_ > 0) vistrel_.SetCursorMode((pendingIcon_ & 0xFFFF) * 65536 + 4);
  } else {
    links.ShowPalette(kRegist, true);
    cmdWindow_.ShowPalette(kRegist);
    // A move in progress keeps its mode bits; anything else is replaced by a new entry being
    // changed.
    if ((favoriteMode_ & kMoving) == 0) favoriteMode_ = kNew | kChanging;
    if (plat::Window* regist = links.PaletteWindow(kRegist)) regist->SetFocus();
  }
  palette_ = kRegist;
  if (!editFlag_) links.ShowIconDialog(true);
}

// Starts placing a new memo, once nothing else holds the map. The tests run from the route windows
// through the favourite modes to the session, and the first that fails ends the call. What was
// closed before that point, such as the mail link or the open palette, is not reopened.
void CMapView::StartMemo() {
  CFrameLinks& links = frame_.Links();
  if (links.IsRouteVisible()) {
    frame_.ShowMessageBox(kRouteBusyText, MB_OK, Handle());
    return;
  }
  if (links.IsMailLinkVisible()) ToggleMailLink(0);
  if (telopShown_) ToggleWeatherTelop(0);
  if (tools_.memoSaving) return;
  const char* busy = nullptr;
  // Tested before the other bits. A memo being placed has this bit from the end of this method, so
  // a second call during placing ends it instead of starting another.
  if ((favoriteMode_ & kRegistering) != 0) {
    // The main frame's Escape ends the registering (a new memo's too).
    plat::PostMessage(Handle(), kPostedEscape, 0, 0);
    return;
  }
  // A memo or favourite being changed, from the map or from the
  // favourites palette, is finished first.
  if ((favoriteMode_ & kChanging) != 0)
    busy = "ただいま%s変更中です。\r\n変更が完了してから再度実行してください。"_sj;
  else if ((favoriteMode_ & kMoving) != 0)
    busy = "ただいま%s移動中です。\r\n移動が完了してから再度実行してください。"_sj;
  else if ((favoriteMode_ & kStoring) != 0)
    busy = "ただいま%s処理中です。\r\n処理が完了してから再度実行してください。"_sj;
  if (busy != nullptr) {
    frame_.ShowMessageBox(WithFavourites(busy), MB_OK, Handle());
    return;
  }
  // Palette codes serve as tool button numbers here, so the open palette is closed through its own
  // button.
  if (palette_ != kNone) frame_.RunToolButton(palette_, 0);
  if (!frame_.CheckSession()) return;
  // Must come before the new mode is set below, since it clears favoriteMode_, the pending memo
  // and the cursor.
  EndFavoriteModes(false);
  CloseMemoPopups();
  // The memo starts without an icon: an icon the icon window kept from
  // another favourite is not this memo's.
  links.ResetIconDialog();
  favoriteMode_ = kMemo | kRegistering;
  vistrel_.SetCursorMode(cursor_mode::kMemo);
}

// Ends the registering but leaves palette_ and the palette itself as they are; callers that want
// them gone run the register button afterwards, as ToggleMailLink and SearchRouteByPoints do.
void CMapView::EndRegistMode() {
  CFrameLinks& links = frame_.Links();
  favoriteMode_ &= ~kRegistering;
  // The item menu's change ends with the register mode.
  ClearMenuFlags();
  vistrel_.SetCursorMode(cursor_mode::kNormal);
  vistrel_.SetTempIcon(0, 0, 0);
  iconChangeFromMenu_ = false;
  links.ResetRegistDialog();
  // With the favourites palette open the icon window is left as it is.
  if (palette_ != kFavourites) links.ShowIconDialog(false);
  frame_.EnableFrame(true);
  vistrel_.SetFocus();
}

// The pending memo and the popups go in any case, and the memo button is enabled again. Mode,
// temporary icon and cursor are reset only in memo mode, so another favourite mode carries on.
void CMapView::CancelMemo() {
  newMemo_.reset();
  CloseMemoPopups();
  if ((favoriteMode_ & kMemo) != 0) {
    favoriteMode_ = 0;
    vistrel_.SetTempIcon(0, 0, 0);
    vistrel_.SetCursorMode(cursor_mode::kNormal);
  }
  frame_.EnableToolButton(kMemoButton, 1);
}

// Leaves iconChangeFromMenu_ alone; EndRegistMode clears that one itself.
void CMapView::ClearMenuFlags() { memoFlag_ = editFlag_ = detailsFlag_ = urlFlag_ = false; }

// Ends every favourite mode at once. With keepMemo the pending memo in newMemo_ survives.
void CMapView::EndFavoriteModes(bool keepMemo) {
  // Read before the mode and the flags are cleared; the map is updated at the end only if
  // something was on.
  const bool active = favoriteMode_ != 0 || memoFlag_;
  vistrel_.SetCursorMode(cursor_mode::kNormal);
  vistrel_.SetTempIcon(0, 0, 0);
  if (!keepMemo) newMemo_.reset();
  favoriteMode_ = 0;
  ClearMenuFlags();
  EndItemIconWindow();
  if (active) vistrel_.UpdateMap(0, 0, 0.0, 0.0);
}

// Closes the icon window opened for an item on the map. If the register or favourites palette is
// on, the window is left to that palette and only the flag is dropped.
void CMapView::EndItemIconWindow() {
  if (!itemIconWindow_) return;
  itemIconWindow_ = false;
  if (palette_ == kRegist || palette_ == kFavourites) return;
  CFrameLinks& links = frame_.Links();
  links.ResetRegistDialog();
  links.ResetIconDialog();
  links.ShowIconDialog(false);
}

void CMapView::TogglePositionExchange() {
  CFrameLinks& links = frame_.Links();
  if (links.IsGroupWindowVisible()) {
    links.CloseGroupWindow();
    vistrel_.SetMemberPopupInfo(-1, -1, "");
    EndPositionExchange();
    return;
  }
  links.OpenGroupWindow();
  if (palette_ == kSelfLocation) vistrel_.SetCursorMode(cursor_mode::kSelfLocation);
  // Not set while registering, so that closing the group window later does not bring up the column
  // through EndPositionExchange.
  if (palette_ != kRegist) positionExchange_ = true;
}

// Does nothing unless the exchange was noted as on, so it may be called more than once.
void CMapView::EndPositionExchange() {
  if (!positionExchange_) return;
  positionExchange_ = false;
  // A registration started meanwhile gets the column it was kept from.
  if (palette_ == kRegist) ShowCmdWindow(5);
}

void CMapView::ToggleSelfLocation() {
  CFrameLinks& links = frame_.Links();
  if (palette_ == kSelfLocation) {
    links.CloseSelfLocation();
    vistrel_.SetCursorMode(cursor_mode::kNormal);
    vistrel_.SetTempIcon(0, 0, 0);
    palette_ = kNone;
    frame_.EnableToolButton(kSelfLocationButton, 1);
    return;
  }
  links.OpenSelfLocation();
  vistrel_.SetCursorMode(cursor_mode::kSelfLocation);
  palette_ = kSelfLocation;
}

// The dialog works as if modal: the frame is disabled while it is open and enabled again on
// closing. If the dialog does not open, the frame and the button are not touched.
void CMapView::ToggleDlpDialog() {
  CFrameLinks& links = frame_.Links();
  if (links.IsDlpDialogOpen()) {
    frame_.SetToolButtonState(kDlpButton, kNormal);
    frame_.EnableFrame(true);
    links.CloseDlpDialog();
    return;
  }
  if (palette_ == kPrint) {
    frame_.ShowMessageBox(
        "印刷コマンドを実行中は、位置検索サービスは利用できません。\r\n印刷コマンドを終了し、再度実行してください。"_sjv,
        MB_OK, Handle());
    return;
  }
  if (!links.OpenDlpDialog()) return;
  frame_.EnableFrame(false);
  frame_.SetToolButtonState(kDlpButton, kDisabled);
}

void CMapView::SyncMyBoxData() {
  if (!frame_.CheckSession()) return;
  frame_.SyncFavourites();
}

// Changes the register bit alone; the other mode bits stay.
void CMapView::SetRegisterFlag(bool on) {
  favoriteMode_ = on ? (favoriteMode_ | kRegistering) : (favoriteMode_ & ~kRegistering);
}

void CMapView::GoHome() {
  if (!frame_.CheckSession()) return;
  CFrameLinks& links = frame_.Links();
  // Happens before the home position is looked up, so a running simulation stops even when no home
  // is set.
  if (links.IsRouteSimulating()) links.StopRouteSimulation();
  const RegistryValues& reg = settings_.Registry().Values();
  // A -1 in either coordinate means that no home is stored.
  if (reg.homeLon == -1 || reg.homeLat == -1) {
    frame_.ShowMessageBox("ホームポジションは設定されていません。"_sjv, MB_OK, Handle());
    return;
  }
  // Moves to the home position and keeps the current scale.
  vistrel_.UpdateMap(reg.homeLon, reg.homeLat, vistrel_.GetScale(), 0.0);
  vistrel_.SetFocus();
}

// Returns true once the address is shown somewhere. A web address is tried in a preview window
// first and then in the desktop's browser; if neither works, or a local page is refused, the user
// gets a message and the result is false.
bool CMapView::ShowDetailPreview(std::string_view address, bool newWindow) {
  std::string title = "詳細プレビュー"_sj;
  const std::string key = settings_.GetPreviewExtraKey();
  const std::string extra = settings_.GetPreviewExtraTitle();
  // The key must not be empty: an empty string is found in every address, and every preview would
  // get the extra title.
  if (!key.empty() && address.find(key) != std::string_view::npos && !extra.empty()) title = extra;
  // Web pages open in the web engine, as the browser palette shows them
  // (the desktop's browser stands in when the engine cannot run here);
  // local pages only when the program wrote them.
  if (IsWebAddress(address)) {
    if (webPageEngine_ == plat::ctl::BrowserEngine::Web &&
        OpenDetailPreview(address, newWindow, title, plat::ctl::BrowserEngine::Web))
      return true;
    if (plat::shell::OpenUrl(address)) return true;
  } else if (IsOwnPage(address) && OpenDetailPreview(address, newWindow, title, plat::ctl::BrowserEngine::Simple)) {
    return true;
  }
  std::string text = "%sを正常に開けませんでした。"_sj;
  // The text above contains %s, so the search always finds it.
  text.replace(text.find("%s"), 2, title);
  frame_.ShowMessageBox(text, MB_OK, Handle());
  return false;
}

// Reuses the single preview if it is still open and runs the same engine; otherwise it builds a
// new window. previews_ owns the windows, and singlePreview_ only points at the one opened last
// without newWindow. After a change of engine the old window stays in previews_ until it is
// closed.
bool CMapView::OpenDetailPreview(std::string_view address, bool newWindow, const std::string& title,
                                 plat::ctl::BrowserEngine engine) {
  if (!newWindow && singlePreview_ != nullptr && singlePreview_->Handle() != 0 && singlePreview_->Engine() == engine) {
    if (singlePreview_->IsIconic()) singlePreview_->ShowWindowAs(SW_RESTORE);
    if (!singlePreview_->Navigate(address)) return false;
    singlePreview_->ShowWindow(true);
    singlePreview_->BringToFront();
    return true;
  }
  CDetailPreviewDlg::Hooks hooks;
  hooks.extraKey = [this] { return settings_.GetPreviewExtraKey(); };
  hooks.saveRect = [this](const RECT& r) { settings_.Registry().SaveDetailWindowRect(r); };
  hooks.closed = [this](CDetailPreviewDlg& dlg) {
    // The object must outlive this call, which comes from the window itself, so only the pointer
    // is dropped here.
    if (singlePreview_ == &dlg) singlePreview_ = nullptr;  // a closed window is not shown again
    // The main frame hands it back to ForgetDetailPreview once the window's handler is over.
    plat::PostMessage(Parent(), VornNetForPC_CloseWindow, kDetailPreviewAction, static_cast<LPARAM>(dlg.Handle()));
  };
  auto dlg = std::make_unique<CDetailPreviewDlg>(Handle(), std::move(hooks), engine);
  if (dlg->Engine() != engine) return false;  // no web engine here
  dlg->SetShowButtons(newWindow);
  dlg->SetSkinStyle(GetAppSkin().dialogBG, title.c_str(), plat::dlg::LoadResourceIcon(kProgramIconId), 1, nullptr);
  if (!dlg->Create()) return false;
  RECT r = dlg->WindowRect();
  RECT saved = r;
  if (settings_.GetDetailWindowRect(&saved) != 0) r = saved;
  // With no preview left the cascade starts afresh from the saved corner, or from the dialog's own
  // if none is saved.
  if (previews_.empty()) {
    previewsOpened_ = 0;
    previewCorner_ = POINT{r.left, r.top};
  }
  const int w = std::max<int>(CDetailPreviewDlg::kMinWidth, r.right - r.left);
  const int h = std::max<int>(CDetailPreviewDlg::kMinHeight, r.bottom - r.top);
  // Each window is set off from the one before by a caption height plus 2, and every eleventh
  // starts at the corner again. With a caption of 20, the fourth window has previewsOpened_ 3 and
  // is moved by 3 * 22 = 66 both ways.
  const int step = (previewsOpened_ % 10) * (plat::ctl::GetSystemMetrics(SM_CYCAPTION) + 2);
  r = RECT{previewCorner_.x + step, previewCorner_.y + step, previewCorner_.x + step + w, previewCorner_.y + step + h};
  const int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
  // A window whose centre would fall off the screen, say after a change of resolution, is placed
  // from the screen's top left corner instead, with the same offset.
  if (cx < 0 || cy < 0 || cx >= plat::ctl::GetSystemMetrics(SM_CXSCREEN) || cy >= plat::ctl::GetSystemMetrics(SM_CYSCREEN))
    r = RECT{step, step, step + w, step + h};
  ++previewsOpened_;
  dlg->MoveWindow(r, false);
  // The window has not entered previews_ or singlePreview_ yet, so nothing still points at it when
  // it is freed on return. Its place in the cascade remains used.
  if (!dlg->Navigate(address)) {
    dlg->DestroyWindow();
    return false;
  }
  dlg->ShowWindow(true);
  dlg->BringToFront();
  // Taken before the move into previews_, which empties dlg; the object keeps its address.
  if (!newWindow) singlePreview_ = dlg.get();
  previews_.push_back(std::move(dlg));
  return true;
}

void CMapView::RefreshPopupSkins() {
  for (const std::unique_ptr<CDetailPreviewDlg>& preview : previews_)
    if (preview && preview->Handle() != 0) preview->RedrawFrame();
}

// Frees the preview with the given handle; an unknown handle is ignored.
void CMapView::ForgetDetailPreview(HWND window) {
  for (auto it = previews_.begin(); it != previews_.end(); ++it) {
    if ((*it)->Handle() != window) continue;
    if (singlePreview_ == it->get()) singlePreview_ = nullptr;
    (*it)->DestroyWindow();
    // Frees the object and makes the iterator invalid, hence the return right after.
    previews_.erase(it);
    return;
  }
}

// Returns 0 once the search is handed over, -1 without points or without route windows, and -2
// while the sync palette is on. The tools in the way are closed before the route windows open.
int CMapView::SearchRouteByPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags) {
  if (points.empty()) return -1;
  if (palette_ == kSync) return -2;
  CFrameLinks& links = frame_.Links();
  if (links.IsMeasureVisible()) frame_.RunToolButton(kMeasureButton, 0);
  if (links.IsDlpDialogOpen()) ToggleDlpDialog();
  if (links.IsMailLinkVisible()) ToggleMailLink(0);
  if (palette_ == kPrint) {
    frame_.RunToolButton(kPrintButton, 0);
  } else {
    EndRegistMode();
    if (palette_ == kRegist) frame_.RunToolButton(kRegistButton, 0);
    // EndRegistMode removed only the register bit; this drops the remaining modes.
    favoriteMode_ = 0;
    // The imported route list runs modally over the main window, whose
    // input comes back when the list closes.
    frame_.EnableFrame(false);
  }
  // Lets messages left by the closing tools be handled before the route windows are looked at.
  plat::Application::ProcessPendingEvents();
  // Closing the print panel may have brought the route tool back already; running the button then
  // could close it.
  if (!links.IsRouteVisible()) frame_.RunToolButton(kRouteButton, 5);
  plat::Application::ProcessPendingEvents();
  if (!links.RouteWindowsExist()) return -1;
  links.SearchRouteThroughPoints(points, flags);
  return 0;
}

void CMapView::SearchNearGenre(std::string_view genre, std::string_view subGenre) {
  CFrameLinks& links = frame_.Links();
  if (!links.IsSearchServerConnected()) {
    if (frame_.ShowMessageBox("検索サーバとの接続が失敗しています。再接続を実行しますか？"_sjv, MB_YESNO, Handle()) !=
        IDYES)
      return;
    if (!links.ReconnectSearchServer()) {
      frame_.ShowMessageBox("検索サーバとの接続を回復できませんでした。"_sjv, MB_OK, Handle());
      return;
    }
  }
  if (!frame_.OpenSearchPalette()) return;
  frame_.SetToolButtonState(kWeatherButton, kNormal);
  if (palette_ != kSearch) frame_.RunToolButton(kSearchButton, 5);
  // Running the button does not guarantee that the palette opened, so it is tested again before
  // searching.
  if (palette_ != kSearch) return;
  if (!links.SearchNearGenre(genre, subGenre)) frame_.SetToolButtonState(37, kNormal);
}

// Commands 1 to 12 open the search palette first. With the palette closed, a command is still
// passed on if kind is above 0: command 20 returns -1 with kind 0 but runs with kind 1.
int CMapView::ExecSearchCommand(int command, int kind, std::string_view text) {
  if (command > 0 && !frame_.OpenSearchPalette()) return -1;
  if (palette_ != kSearch && command >= 1 && command <= 12) frame_.RunToolButton(kSearchButton, 5);
  if (palette_ == kSearch || kind > 0) return frame_.Links().ExecSearchCommand(command, kind, text);
  return -1;
}

int CMapView::ExecMyBoxCommand(int command) {
  // Only these two commands need the favourites palette on screen; the others run whatever palette
  // is open.
  if (command == 10 || command == 11) ShowFavouritesPalette();
  plat::Application::ProcessPendingEvents();
  return frame_.Links().ExecMyBoxCommand(command);
}

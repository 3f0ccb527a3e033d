// CMainFrame: the tool-bar commands: the click on a skin button, the
// commands run from code (RunToolButton) and from the one-click bar, the
// answers of the pop-up menus and of the window-closing message, the
// button states and the tooltips.
#include <thread>

#include "app/common/html_page.h"
#include "app/common/open_failure_text.h"
#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "app/common/setting_texts.h"
#include "app/frame/bootup_dlg.h"
#include "app/frame/main_frame.h"
#include "app/frame/map_view_buttons.h"
#include "app/frame/navi_app.h"
#include "app/frame/one_click_bar.h"
#include "app/ui/menus/popup_menu_dlg.h"
#include "app/ui/skin/skin_data.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/message_box.h"

using namespace plat::literals;
using namespace palette_code;
using namespace toolbutton;

namespace {

// Shown by the three searches that refuse to run while onlineFlag is 0: the phone directory, the
// nearest station and the search by genre.
constexpr std::string_view kSearchOfflineText = "検索を行いたい場合には、オンラインモードにして下さい。"_sjv;
constexpr std::string_view kNoHomeText = "ホームポジションは設定されていません。"_sjv;
constexpr std::string_view kNoPhoneLocationText = "位置検索サービスは現在サポートされていません。"_sjv;
constexpr WPARAM kBootupAnswered = 55;  // VornNetForPC_CloseWindow: the boot-up notice goes

bool IsOneOf(int a, std::initializer_list<int> ids) {
  for (const int id : ids) {
    if (a == id) return true;
  }
  return false;
}

}  // namespace

// The set is built on first use over the skin's button list, and later calls get the same object.
// Its repaint callback does nothing while the window does not exist, so a state can be changed
// before the window is created or after it is gone.
CToolButtonSet& CMainFrame::ToolButtons() {
  if (!toolButtons_) {
    toolButtons_ = std::make_unique<CToolButtonSet>(app_.Skin().buttons, [this](const tagSSKINBUTTON& b, bool erase) {
      if (plat::IsWindow(Handle())) RepaintButton(b, erase);
    });
  }
  return *toolButtons_;
}

tagSSKINBUTTON* CMainFrame::FindToolButton(int actionId) { return ToolButtons().Find(actionId); }

void CMainFrame::EnableToolButton(int actionId, int enable) { ToolButtons().Enable(actionId, enable); }

// The result can be null. OnBootupBrowser relies on that and opens a page only when a button came
// back.
tagSSKINBUTTON* CMainFrame::CheckToolButton(int actionId, std::string_view addon, int check) {
  return ToolButtons().Check(actionId, addon, check);
}

// False means only that no list was passed. With a list the old contents are replaced and the
// result is true, even if no button is in the state.
bool CMainFrame::GetToolButtonsByState(int state, std::vector<int>* ids) {
  if (ids == nullptr) return false;
  *ids = ToolButtons().IdsInState(state);
  return true;
}

int CMainFrame::SetToolButtonsState(int state, const std::vector<int>& ids) {
  ToolButtons().SetStates(state, ids);
  return 0;
}

void CMainFrame::SetToolButtonState(int actionId, int state) { ToolButtons().SetStateOf(actionId, state); }

void CMainFrame::ResetHoverButtons() { ToolButtons().ResetHover(); }

// Switching on is ignored unless onlineFlag is already 1, so a late or mistaken call cannot light
// service buttons offline. Switching off goes through in either mode.
void CMainFrame::EnableOnlineButtons(bool enable) {
  if (enable && onlineFlag != 1) return;
  EnableToolButton(33, enable ? 1 : 0);
  EnableToolButton(34, enable ? 1 : 0);
  // The member page is the service's own page, as the web page buttons'.
  EnableToolButton(6, enable ? 1 : 0);
  links_.EnableOnlineButtons(enable);
}

void CMainFrame::ResetOneClickWeather() { SetOneClickState(kWeatherButton, 0); }

// A true answer also asks for the mouse-leave message. The callers light the button as hovered on
// that answer, and without the message nothing would tell the frame that the cursor has left
// again.
bool CMainFrame::IsCursorOver(const tagSSKINBUTTON* button) {
  if (button == nullptr) return false;
  POINT screen{0, 0};
  plat::GetCursorPos(&screen);
  // The hit test needs client coordinates and the present growth of the frame, because buttons can
  // move with the window's size.
  const FrameGrowth g = Growth();
  if (app_.Skin().HitTestButton(ScreenToClient(screen), g.dx, g.dy) != button) return false;
  plat::TrackMouseLeave(Handle());
  return true;
}

void CMainFrame::EnableFrame(bool enable) { Enable(enable); }

// The click on the frame: a press and a release on the same button run its
// command; a release elsewhere runs nothing.
void CMainFrame::OnLButtonUp(UINT, POINT pt) {
  const CSkinData& skin = app_.Skin();
  const FrameGrowth g = Growth();
  // The online/offline switch, split in two halves.
  const POINT s = GrownPosition(skin.switchX, skin.switchY, skin.switchFixX, skin.switchFixY, g);
  const RECT switchRect{s.x, s.y, s.x + skin.switchWidth, s.y + skin.switchHeight};
  // The switch is looked at only if the press was not on a button, so a drag from a button onto
  // the switch does not change the mode.
  if (pressed_ == nullptr) {
    const int half = SwitchButtonHalf(pt, switchRect, skin.switchSplit);
    if (half == 1 && onlineFlag == 0) {
      GoOnline();
      // The flag is read again here: the favourites are synced only if GoOnline really left it at
      // 1.
      if (onlineFlag == 1 && skin.HasButtonAction(9) != 0) links_.SyncFavourites(*this);
    } else if (half == 2 && onlineFlag == 1) {
      GoOffline();
      links_.CloseNews();
    }
  }
  // An open organiser keeps releases from the buttons, while the online switch above still works.
  if (links_.IsOrganiserOpen()) return;
  tagSSKINBUTTON* hit = skin.HitTestButton(pt, g.dx, g.dy);
  // A release over no button is passed on as well: ClickButton must still put the pressed button
  // back to its state and bring the palette column up to date.
  if (hit != nullptr) ClickButton(hit);
  else ClickButton(nullptr);
}

// Takes the button under the release, or null, and compares it with pressed_, the one under the
// press. Equal means its command runs, then the other buttons, the menus and the palette column
// are adjusted. Paths that return early skip the palette column.
void CMainFrame::ClickButton(tagSSKINBUTTON* hit) {
  CMapView& view = mapView_;
  CFrameLinks& links = links_;
  // RunToolButton sets printOverRoute when the print panel opens over a shown route and hides the
  // route windows. The print button then toggles the route search first, while button 31 shows the
  // route windows again and clears the route file from the map.
  if (hit != nullptr && view.Tools().printOverRoute) {
    if (hit->actionId == 3) {
      RunToolButton(2, 5);
      ToolButtons().SetState(*hit, kHover);
    } else if (hit->actionId == 31 && links.RouteWindowsExist()) {
      links.ShowRouteWindows(true);
      view.Vistrel().EndRubber(0, -1);
      view.Vistrel().EndRubber(1, -1);
      view.Vistrel().ClearRouteFile();
    }
  }
  // Another command ends the own-position mode first. Button 32 is in the list because its own
  // case toggles the mode: ended here, it would no longer be current by then, and
  // ToggleOwnPosition would start it again instead of leaving it off.
  if (hit != nullptr && !IsOneOf(hit->actionId, {5, 6, 22, 32, 33, 34, 48, 49}) &&
      view.GetCurrentPalette() == kSelfLocation)
    command_.ToggleSelfLocation();
  // Filled in by OpenMemberPage. When true, the end of this method leaves the palette column as it
  // is.
  bool memberOpened = false;
  if (hit != nullptr && hit == pressed_) {
    tagSSKINBUTTON& button = *hit;
    const int a = button.actionId;
    if (!IsOneOf(a, {2, 5, 6, 8, 22, 33, 34, 48, 52})) view.Tools().iconPlacing = false;
    // Button 11 is spared because StartNewMemo decides from the memo bit whether to cancel or to
    // start, and needs to find the mode untouched.
    if (!IsOneOf(a, {5, 6, 11, 22, 33, 34, 48, 49, 50, 51, 52})) view.CancelMemo();
    view.Vistrel().SetTempIcon2(0, 0, 0, "");
    iconPlaced = 0;
    const RegistryValues& reg = app_.Settings().Registry().Values();
    // The palette is read before the print command runs, so "not print" means this click is about
    // to open the panel. First click on 3: layer button 52 is disabled. Second click, with the
    // panel open: the next branch enables it and puts back the layer from the registry values.
    if (a == 3 && view.GetCurrentPalette() != kPrint) {
      EnableToolButton(52, 0);
    } else if (a == 3 || !IsOneOf(a, {5, 6, 14, 22, 33, 34, 35, 36, 47, 49, 50, 51, 52, 55})) {
      EnableToolButton(52, 1);
      view.Vistrel().SetLayerFileNum(static_cast<std::int16_t>(reg.layerIndex));
    }
    // handled makes the method return before the palette column is adjusted. keepChecked false
    // marks a refused command, whose button must not stay lit or uncheck the others.
    bool handled = false, keepChecked = true;
    // For commands that act once and have no lasting state: the light goes out and the palette
    // column stays as it was.
    auto reset = [&] {
      ToolButtons().SetState(button, kNormal);
      handled = true;
    };
    switch (a) {
      case 1:
        // OpenSearchPalette only decides whether the palette may change. The toggle happens here,
        // and only on its yes.
        if (command_.OpenSearchPalette(&button)) view.ToggleSearchPalette();
        view.SetPositionExchange(false);
        break;
      case 2: command_.StartRouteSearch(&button); break;
      case 3:
        if (command_.OpenPrint(&button)) view.SetPositionExchange(false);
        // Refused (no printer, a route search up, the session check): the
        // layer button disabled for the print panel works again, and the
        // print button does not stay lit.
        if (view.GetCurrentPalette() != kPrint) {
          EnableToolButton(52, 1);
          if (button.state == kChecked) ToolButtons().SetState(button, IsCursorOver(&button) ? kHover : kNormal);
        }
        break;
      case 4:
        command_.OpenSettings(&button);
        view.SetPositionExchange(false);
        break;
      case 5: command_.ShowHelp(&button); break;
      case 6: command_.OpenMemberPage(&button, &memberOpened); break;
      case 7:
        links.StopAllSearches();
        // pressed_ is cleared by hand because this path returns before the common clean-up. The
        // close is posted, not called, so this click is finished before OnClose can destroy the
        // window.
        pressed_ = nullptr;
        plat::PostMessage(Handle(), WM_CLOSE, 0, 0);
        return;
      case 8: command_.StartMeasure(&button); break;
      case 9:
        if (!command_.OpenMyBoxSearch(&button)) return;
        view.SetPositionExchange(false);
        break;
      case 11:
        StartNewMemo();
        handled = true;
        break;
      case 12:
        SearchNearestStation();
        reset();
        break;
      case 14:
        // A home position counts as set only if both coordinates differ from -1.
        if (reg.homeLon != -1 && reg.homeLat != -1) GoHome();
        else ShowMessageBox(kNoHomeText, MB_OK, 0);
        SetOneClickState(14, kNormal);
        reset();
        break;
      case 22:
        // ToggleWeather gives 0 when it is refused offline, among other cases, and the button must
        // not stay lit then.
        if (ToggleWeather(false) == 0) ToolButtons().SetState(button, kNormal);
        break;
      case 23: SendToMobile(); break;
      case 31:
        if (links.CanAddFavourite()) {
          command_.StartMyBoxRegist(&button);
        } else {
          ShowFavouritesFullMessage();
          keepChecked = false;
        }
        break;
      case 32:
        ToggleOwnPosition();
        // Offline the button goes back to normal at once and the palette column is left alone.
        if (onlineFlag == 0) reset();
        break;
      case 33: command_.StartPositionExchange(&button); break;
      case 34:
        command_.SyncMyBoxData(&button);
        handled = true;
        break;
      case 36:
        if (!links.IsPhoneLocationOffered()) plat::MessageBox(Handle(), kNoPhoneLocationText, kProductCaption, MB_ICONERROR);
        else OpenPhoneLocation();
        reset();
        break;
      case 42: SendUrlMail(); break;
      case 43:
      case 44:
      case 45: SendToCarNavi(a); break;
      case 46:
        RunPhoneDirectory();
        SetOneClickState(46, kNormal);
        reset();
        break;
      case 47:
        // The web page opens in a preview window (OnExecuteBrowser), with
        // the user id and the map centre filled in as the browser buttons
        // have them.
        PostBrowserMessage(VornNetForPC_ExecuteBrowser, FillPageAddress(button.addon), 0);
        reset();
        break;
      case 48: command_.ToggleTraffic(&button); break;
      case 49: command_.StartImageCut(&button); break;
      case 50:
        ShowWindowAs(IsIconic() ? SW_RESTORE : SW_MINIMIZE);
        reset();
        break;
      case 51:
        ShowWindowAs(IsZoomed() ? SW_RESTORE : SW_MAXIMIZE);
        reset();
        break;
      case 52:
        if (!command_.SelectLayer(&button, -1))
          ShowMessageBox("指定されたレイヤの番号はiniファイルに設定されていません。"_sjv, MB_OK, 0);
        else
          ToolButtons().SetState(button, kNormal);
        handled = true;
        break;
      case 53:
        // Pressing the button whose address is the boot-up notice's button1 counts as answering
        // the notice. The posted message makes OnCloseWindow destroy the dialog, and the page
        // opens below in either case.
        if (BootupDialog() != nullptr && button.addon == app_.Settings().AppIni().Values().button1)
          plat::PostMessage(Handle(), VornNetForPC_CloseWindow, kBootupAnswered, 0);
        [[fallthrough]];
      case 54: OpenBrowserButton(button, 5); break;
      default: break;
    }
    // Redraw: a checked button that stays checked unchecks the others.
    RepaintButton(button, false);
    // These buttons neither uncheck others nor get unchecked by them. With 8 and 4 lit, a click
    // that checks 1 puts 4 back to normal and leaves 8 lit.
    const std::initializer_list<int> kIndependent = {2, 8, 22, 23, 33, 42, 43, 44, 45, 52};
    if (button.state == kChecked && keepChecked && !IsOneOf(a, kIndependent)) {
      for (const auto& other : app_.Skin().buttons) {
        if (other.get() == &button || other->state != kChecked || IsOneOf(other->actionId, kIndependent)) continue;
        ToolButtons().SetState(*other, kNormal);
        if (other->actionId == 3) ResetOneClickWeather();
        if (other->actionId == 31) links.InitFolderTree();
      }
    } else if (a == 31) {
      // Button 31 gets here if its mode is not left on. After a refusal the light is put out, and
      // after a normal switch-off the folder tree is set up afresh.
      if (!keepChecked) ToolButtons().SetState(button, kNormal);
      else links.InitFolderTree();
    }
    // The menus under the button.
    const POINT below = GrownPosition(button.x, button.y + button.height, button.fixX, button.fixY, Growth());
    // The menus are placed in screen coordinates, with the corner taken from the button's lower
    // left after the frame's growth is added.
    const POINT screen = ClientToScreen(below);
    // The command itself only raises the flag. The menu is shown here, where the button's place is
    // known, and the button goes back to normal because the menu takes over.
    if (view.Tools().helpMenuOpen && helpMenu_) {
      helpMenu_->SetPosition(screen.x, screen.y);
      helpMenu_->ShowWindow(true);
      ToolButtons().SetState(button, kNormal);
    }
    if (view.Tools().timeMenuOpen && timeMenu_) {
      timeMenu_->SetPosition(screen.x, screen.y);
      timeMenu_->ShowWindow(true);
      ToolButtons().SetState(button, kNormal);
    }
    pressed_ = nullptr;
    // Position exchange (33) and the handled commands leave the palette column untouched.
    if (a == 33 || handled) return;
  } else if (pressed_ != nullptr) {
    // Released elsewhere: the pressed button returns to its state.
    ToolButtons().SetState(*pressed_, pressed_->actionId == CommandInUse() ? kChecked : kNormal);
    // Cleared after its state is restored, or the next release would still count this button as
    // pressed.
    pressed_ = nullptr;
  }
  // The palette column follows the current palette.
  const int palette = view.GetCurrentPalette();
  // The own-position mode counts as no palette, so the column gets the same call as with nothing
  // open. An opened member page blocks the change in both branches.
  if (palette == kNone || palette == kSelfLocation) {
    if (!memberOpened) view.ShowCmdWindow(0);
  } else if (!view.Tools().helpMenuOpen && !view.Tools().timeMenuOpen && !memberOpened) {
    view.ShowCmdWindow(5);
  }
}

void CMainFrame::ShowFavouritesFullMessage() {
  std::string text =
      "お気に入りのデータが %d件登録されました。\r\n新規登録モードを終了します。\r\n新規お気に入りを登録したい場合には、既存のデータを整理して下さい。"_sj;
  // The text must keep its "%d": replace throws if find does not hit. Searching by bytes works in
  // Shift-JIS, since '%' (0x25) cannot be the second byte of a character. With maxMyBox at 500 the
  // message reads "500件".
  text.replace(text.find("%d"), 2, std::to_string(app_.Settings().Registry().Values().maxMyBox));
  ShowMessageBox(text, MB_OK, 0);
}

// Gives 1 once the directory page is shown and has the focus, and 0 if the ini setting turns it
// off or the program is offline.
int CMainFrame::RunPhoneDirectory() {
  if (app_.Settings().AppIni().Values().dodezezeTab == 0) return 0;
  if (onlineFlag == 0) {
    ShowMessageBox(kSearchOfflineText, MB_OK, 0);
    return 0;
  }
  mapView_.CloseMemoPopups();
  mapView_.CancelMemo();
  if (mapView_.GetCurrentPalette() == kSelfLocation) mapView_.ToggleSelfLocation();
  // RunToolButton(1, 5) toggles, so it is called only if another palette is current. With the
  // search palette already open it would close it.
  if (mapView_.GetCurrentPalette() != kSearch) RunToolButton(1, 5);
  links_.ShowSearchPage(9);
  links_.FocusSearchPageEntry(9);
  return 1;
}

void CMainFrame::OpenBrowserButton(tagSSKINBUTTON& button, int show) {
  // PrepareBrowserButton can refuse, and then no page is opened.
  if (command_.PrepareBrowserButton(&button)) links_.OpenBrowserButton(*this, button.actionId, button.addon, show);
}

// Runs a command without the click's preparation. Most cases are toggles, so the caller must know
// whether the tool is open. With show 5 the button ends up checked, otherwise normal or hovered.
// Gives 0, with nothing run, if the skin has no such button.
int CMainFrame::RunToolButton(int a, int show) {
  CMapView& view = mapView_;
  tagSSKINBUTTON* previous = nullptr;
  // Palette codes and button ids share their numbers, so the current palette leads to its button.
  // It has to be looked up before the switch below, which changes the palette.
  if (show == 5 && a != 33) previous = FindToolButton(view.GetCurrentPalette());
  tagSSKINBUTTON* button = FindToolButton(a);
  if (button == nullptr) return 0;
  if (previous != nullptr && previous != button) {
    // Route search leaves the old palette's button as it is and puts out the measure button (8)
    // instead.
    if (a != 2) {
      ToolButtons().SetState(*previous, kNormal);
    } else if (tagSSKINBUTTON* measure = FindToolButton(8)) {
      ToolButtons().SetState(*measure, kNormal);
    }
  }
  switch (a) {
    case 1:
      command_.UpdateButtons(1);
      view.ToggleSearchPalette();
      break;
    case 2: view.ToggleRouteSearch(); break;
    case 3:
      // The flag makes sure the traffic windows are hidden once, however often print is toggled
      // while it stays set.
      if (!view.Tools().trafficSuspended) {
        links_.ShowTrafficWindows(false);
        view.Tools().trafficSuspended = true;
      }
      if (links_.IsTrafficTickerOn()) links_.ShowTrafficTicker(false);
      view.Vistrel().SetVicsDispInfo(0, 0);
      if (view.Tools().printOverRoute) {
        // Leaving print over a route: the panel's close brings the route
        // panes back while the flag still says so.
        view.TogglePrintPanel();
        view.Tools().printOverRoute = false;
      } else if (links_.IsRouteVisible() && links_.IsRouteShown()) {
        // The route windows are only hidden, and the flag records that they are waiting behind the
        // print panel. The branch above clears it when print is left.
        view.Tools().printOverRoute = true;
        links_.ShowRouteWindows(false);
        view.TogglePrintPanel();
      } else {
        view.TogglePrintPanel();
      }
      break;
    case 4: view.ToggleSettingsPalette(); break;
    case 8: view.ToggleMeasure(); break;
    case 9: view.ToggleMyBoxPalette(); break;
    case 31: view.ToggleRegistMode(); break;
    case 32: view.ToggleSelfLocation(); break;
    case 33: view.TogglePositionExchange(); break;
    case 36:
      if (links_.IsPhoneLocationOffered()) view.ToggleDlpDialog();
      else plat::MessageBox(Handle(), kNoPhoneLocationText, kProductCaption, MB_ICONERROR);
      break;
    case 50: ShowWindowAs(IsIconic() ? SW_RESTORE : SW_MINIMIZE); break;
    case 51: ShowWindowAs(IsZoomed() ? SW_RESTORE : SW_MAXIMIZE); break;
    case 53:
      if (BootupDialog() != nullptr && button->addon == app_.Settings().AppIni().Values().button1)
        plat::PostMessage(Handle(), VornNetForPC_CloseWindow, kBootupAnswered, 0);
      [[fallthrough]];
    case 54: OpenBrowserButton(*button, 0); break;
    default: break;
  }
  // The state is set after the command, so it overrides whatever the toggle did to the button.
  if (show == 5) {
    ToolButtons().SetState(*button, kChecked);
    if (a != 33) view.ShowCmdWindow(5);
  } else {
    // A closed tool's button may still lie under the cursor, and then it shows as hovered rather
    // than normal.
    ToolButtons().SetState(*button, IsCursorOver(button) ? kHover : kNormal);
    // These tools do not touch the palette column when they end, so a palette open beside them
    // stays.
    if (!IsOneOf(a, {2, 8, 33, 50, 51})) view.ShowCmdWindow(0);
    if (a == 31) links_.InitFolderTree();
  }
  return 1;
}

// The result depends on the command: the searches, for instance, give 0 when refused, while the
// mail and car navigation commands give 0 when they ran and 1 when they did not. An id not listed
// gives 1 and runs nothing.
int CMainFrame::RunOneClickButton(int a, const char* genre, const char* subGenre) {
  // Null is turned into an empty text first, because a string_view must not be built from a null
  // pointer.
  const std::string_view g = genre != nullptr ? genre : "", sub = subGenre != nullptr ? subGenre : "";
  mapView_.Vistrel().SetTempIcon2(0, 0, 0, "");
  auto visible = [this] { return links_.IsMailLinkVisible(); };
  switch (a) {
    case 11:
      mapView_.Vistrel().SetFocus();
      StartNewMemo();
      SetOneClickState(11, kNormal);
      // StartNewMemo may have cancelled a memo or refused a new one, so the tool-bar button is lit
      // only if the memo mode is really on now.
      if ((mapView_.GetFavoriteMode() & favourite_mode::kMemo) != 0) CheckToolButton(11, "", 1);
      return 1;
    case 12: {
      const int r = SearchNearestStation();
      // The map takes the keys only if the search was started. After a refusal the focus stays
      // where it was.
      if (r != 0) mapView_.Vistrel().SetFocus();
      return r;
    }
    case 14: {
      const RegistryValues& reg = app_.Settings().Registry().Values();
      if (reg.homeLon != -1 && reg.homeLat != -1) {
        GoHome();
        mapView_.Vistrel().SetFocus();
      } else {
        ShowMessageBox(kNoHomeText, MB_OK, 0);
      }
      SetOneClickState(14, kNormal);
      return 1;
    }
    case 22: return ToggleWeather(true);
    case 23:
      SendToMobile();
      SetOneClickState(23, kNormal);
      if (visible()) CheckToolButton(23, "", 1);
      return 1;
    case 32:
      ToggleOwnPosition();
      SetOneClickState(32, kNormal);
      if (mapView_.GetCurrentPalette() == kSelfLocation) CheckToolButton(32, "", 1);
      return 1;
    case 33:
      // As the tool bar's button: refused offline (the exchange needs the
      // service), with the session checked before it opens.
      command_.StartPositionExchange(nullptr);
      return 0;
    case 36:
      if (links_.IsPhoneLocationOffered()) {
        OpenPhoneLocation();
        return 1;
      }
      plat::MessageBox(Handle(), kNoPhoneLocationText, kProductCaption, MB_ICONERROR);
      return 0;
    case 37: return SearchNearGenre(g, sub);
    case 38: ExecSearchCommand(0, 1, g); return 1;
    case 42: {
      const bool ran = SendUrlMail();
      if (visible()) CheckToolButton(42, "", 1);
      return ran ? 0 : 1;
    }
    case 43:
    case 44:
    case 45: {
      const bool ran = SendToCarNavi(a);
      // All three car navigation ids light button 45, whichever of them was run.
      if (visible()) CheckToolButton(45, "", 1);
      return ran ? 0 : 1;
    }
    case 46: return RunPhoneDirectory();
    default: return 1;
  }
}

void CMainFrame::EndRegistMode() {
  mapView_.EndRegistMode();
  // RunToolButton(31, 0) is a toggle and would open the palette if it were not the current one.
  if (mapView_.GetCurrentPalette() == kRegist) RunToolButton(31, 0);
  mapView_.SetFavoriteMode(0);
}

void CMainFrame::StartNewMemo() {
  // Read before EndRegistMode, which sets the mode to 0. The command works as a switch: with the
  // memo bit set it cancels the running memo, without it a new one is started.
  const int bits = mapView_.GetFavoriteMode();
  EndRegistMode();
  if ((bits & favourite_mode::kMemo) != 0) {
    mapView_.CancelMemo();
    return;
  }
  // The room for a new favourite is checked before any route or measure window is closed, so a
  // refusal leaves those open.
  if (!links_.CanAddFavourite()) {
    ShowFavouritesFullMessage();
    return;
  }
  mapView_.Tools().memoStart = true;
  CloseRouteForMemo();
  CloseMeasureForMemo();
  if (mapView_.GetCurrentPalette() == kSelfLocation) mapView_.ToggleSelfLocation();
  if (onlineFlag == 1) ResetOneClickWeather();
  mapView_.StartMemo();
}

void CMainFrame::CloseRouteForMemo() {
  if (!links_.RouteWindowsExist()) return;
  if (links_.IsRouteVisible()) mapView_.ToggleRouteSearch();
  // Only a checked button is put out, so one that is merely hovered or disabled keeps its state.
  if (tagSSKINBUTTON* b = FindToolButton(2); b != nullptr && b->state == kChecked) ToolButtons().SetState(*b, kNormal);
  mapView_.Tools().printOverRoute = false;
  links_.ResetRoute(1);
  mapView_.Vistrel().SetCursorMode(cursor_mode::kNormal);
}

void CMainFrame::CloseMeasureForMemo() {
  // The measure tool is toggled below, so this check also prevents a closed one from being opened.
  if (!links_.IsMeasureVisible()) return;
  mapView_.ToggleMeasure();
  if (tagSSKINBUTTON* b = FindToolButton(8); b != nullptr && b->state == kChecked) ToolButtons().SetState(*b, kNormal);
  mapView_.Tools().printOverRoute = false;
  mapView_.Vistrel().SetCursorMode(cursor_mode::kNormal);
}

int CMainFrame::SearchNearestStation() {
  if (onlineFlag == 0) {
    ShowMessageBox(kSearchOfflineText, MB_OK, 0);
    return 0;
  }
  // The view's palette command runs the search palette's gating first.
  return mapView_.ExecSearchCommand(5, 5, "") >= 0 ? 1 : 0;
}

void CMainFrame::GoHome() { mapView_.GoHome(); }

// The tool bar passes false and the one-click bar true, handed on as 0 or 1. Offline a message is
// shown and the result is 0.
int CMainFrame::ToggleWeather(bool force) {
  if (onlineFlag == 0) {
    ShowMessageBox("お天気情報を表示したい場合には、オンラインモードにして下さい。"_sjv, MB_OK, 0);
    return 0;
  }
  return mapView_.ToggleWeatherTelop(force ? 1 : 0);
}

void CMainFrame::SendToMobile() {
  EndRegistMode();
  mapView_.CancelMemo();
  if (onlineFlag == 1) ResetOneClickWeather();
  mapView_.ToggleMailLink(1);
}

void CMainFrame::ToggleOwnPosition() {
  // Leaving the mode needs no check. Only entering it, below, depends on the room among the
  // favourites.
  if (mapView_.GetCurrentPalette() == kSelfLocation) {
    command_.ToggleSelfLocation();
    CheckToolButton(32, "", 0);
    return;
  }
  // An own position that already exists lets the mode open even with the favourites full. With
  // none stored and no room the full message is shown. A running route simulation is stopped
  // first.
  if (links_.OwnPositionCount() != 0 || links_.CanAddFavourite()) {
    if (links_.IsRouteVisible() && links_.IsRouteSimulating()) links_.StopRouteSimulation();
    command_.ToggleSelfLocation();
  } else {
    ShowFavouritesFullMessage();
  }
}

void CMainFrame::OpenPhoneLocation() {
  // With the dialog already open a further request does nothing.
  if (!links_.IsDlpDialogOpen()) command_.OpenDlpSearch();
}

int CMainFrame::SearchNearGenre(std::string_view genre, std::string_view subGenre) {
  if (onlineFlag == 0) {
    ShowMessageBox(kSearchOfflineText, MB_OK, 0);
    return 0;
  }
  mapView_.SearchNearGenre(genre, subGenre);
  return 1;
}

int CMainFrame::ExecSearchCommand(int command, int kind, std::string_view text) {
  // Commands 0 to 10 are accepted. 10 goes to the favourites first, and a result other than 0 ends
  // it there. (10, 0) stops after that step, (10, 3) goes on as search command 0 with kind 3, and
  // 11 gives the error code.
  if (command < 0 || command > 10) return 0x70000002;
  if (command == 10) {
    const int r = mapView_.ExecMyBoxCommand(10);
    if (r != 0) return r;
    if (kind == 0) return 0;
    command = 0;
  }
  return mapView_.ExecSearchCommand(command, kind, text);
}

bool CMainFrame::OpenSearchPalette() { return command_.OpenSearchPalette(nullptr); }

void CMainFrame::SyncFavourites() {
  if (app_.Skin().HasButtonAction(9) != 0) links_.SyncFavourites(*this);
}

bool CMainFrame::SendUrlMail() { return command_.SendUrlMail(); }

bool CMainFrame::SendToCarNavi(int id) { return command_.SendToCarNavi(id); }

LRESULT CMainFrame::OnSelectMenu(WPARAM kind, LPARAM item) {
  if (kind == 5) {
    // The help menu has an extra entry if a help address is set, which shifts the about box:
    // without an address it is item 1, with one item 1 opens the address and the about box is item
    // 2.
    const std::string url = WithWebScheme(app_.Settings().AppIni().GetOnlineHelpURL());
    if (item == 0) {
      SendMessage(WM_HELP, 0, 0);
    } else if (!url.empty() && item == 1) {
      if (!plat::shell::OpenUrl(url)) ShowMessageBox(OpenFailureText(AddressFailure(url), url), MB_OK, 0);
    } else if ((url.empty() && item == 1) || (!url.empty() && item == 2)) {
      links_.ShowAboutBox(*this);
    }
  } else if (kind == 6) {
    // The map view owns this menu's commands, so the answer is passed on to its window.
    plat::PostMessage(mapView_.Handle(), VornNetForPC_SelectMenu, 6, item);
  } else if (kind == 8 && item >= 0 && item <= 2) {
    links_.OpenTrafficMenuItem(static_cast<int>(item));
  }
  return 0;
}

bool CMainFrame::IsToolOn(int code) {
  switch (code) {
    // Tools with windows of their own are asked directly. Those that live in the palette column
    // are open exactly if their code is the current palette.
    case 2: return links_.IsRouteVisible();
    case 8: return links_.IsMeasureVisible();
    case 33: return links_.IsGroupWindowVisible();
    case 36: return links_.IsDlpDialogOpen();
    case 1:
    case 3:
    case 4:
    case 9:
    case 31:
    case 32:
    case 53:
    case 54: return mapView_.GetCurrentPalette() == code;
    default: return true;  // a button alone: its state is set back
  }
}

LRESULT CMainFrame::OnCloseWindow(WPARAM code, LPARAM detail) {
  // A window's request to close its tool arrives after the window posted
  // it: a tool that is closed by then (a command closed it meanwhile)
  // stays closed, where the toggle would open it again.
  if (code != 23 && code != 35 && code != 41 && code != kBootupAnswered && !IsToolOn(static_cast<int>(code))) return 0;
  switch (code) {
    case 23:
      // 1 and 2 are passed on as they are, 3 to 5 all become 0, and other values do nothing.
      if (detail == 1 || detail == 2) mapView_.ToggleMailLink(static_cast<int>(detail));
      else if (detail >= 3 && detail <= 5) mapView_.ToggleMailLink(0);
      break;
    case 33:
      // RunToolButton does nothing if the skin lacks the button, so the exchange is then toggled
      // directly, or it could not be closed.
      if (app_.Skin().HasButtonAction(33) != 0) RunToolButton(33, 0);
      else mapView_.TogglePositionExchange();
      break;
    case 35: links_.HideNewsList(); break;
    case 41:
      // The window given: a memo pop-up of the map, or a detail preview
      // that closed; none: every memo pop-up.
      mapView_.CloseMemoWindow(static_cast<HWND>(detail));
      mapView_.ForgetDetailPreview(static_cast<HWND>(detail));
      break;
    case kBootupAnswered:
      if (bootup_) bootup_->DestroyWindow();
      break;
    // This is a toggle, and it closes the tool because IsToolOn has found it open above.
    default: RunToolButton(static_cast<int>(code), 0); break;
  }
  return 0;
}

void CMainFrame::UpdateToolTip(POINT client) {
  const FrameGrowth g = Growth();
  const tagSSKINBUTTON* button = app_.Skin().HitTestButton(client, g.dx, g.dy);
  if (button == nullptr) {
    // Forgetting the button makes the tip be set again when the cursor returns to the same one.
    tipAction_ = -1;
    tipText_.clear();
    SetToolTipText({});
    return;
  }
  // The id alone is not enough, since buttons can share one and differ in their addon. With both
  // unchanged the text is kept, so moving within a button does not rebuild the tip.
  if (button->actionId == tipAction_ && button->addon == tipAddon_) return;
  ToolTipContext context;
  context.productCaption = std::string(kProductCaption);
  context.memberTip = app_.Settings().GetToolTip();
  context.previewTitle = app_.Settings().GetPreviewExtraTitle();
  context.maximised = IsZoomed();
  tipAction_ = button->actionId;
  tipAddon_ = button->addon;
  tipText_ = ToolButtonToolTip(*button, context);
  SetToolTipText(tipText_);
}

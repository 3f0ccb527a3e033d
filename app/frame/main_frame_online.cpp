// CMainFrame: the two halves of the communication button (going online
// and going offline) and the reconnect sequence after a login.
#include "app/common/registered_messages.h"
#include "app/frame/login_dlg.h"
#include "app/frame/main_frame.h"
#include "app/frame/map_view_buttons.h"
#include "app/frame/navi_app.h"
#include "app/frame/offline_notice_dlg.h"
#include "app/frame/one_click_bar.h"
#include "app/frame/session_rules.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

// Skin-button types that follow the online state.
constexpr int kOnlineToolTypes[] = {53, 47, 54};
// GoOnline enables these once the user limits are stored, apart from kOnlineToolTypes, which its
// tail enables in any case.
constexpr int kFavouritesButtonTypes[] = {33, 34};
constexpr const char* kNoPhone = "99999999999";  // no phone selected on the map
constexpr int kOfflineSearchPage = 5;  // the MapCode page, which needs no server

}  // namespace

// Rebuilds the online state after a login, in a fixed order: update check, service data, access
// IDs, user data, then the servers. It returns false when it stopped early, having already posted
// a close, called RefreshFailed or shown a message, so the caller just leaves. idBefore is read
// only when fromGoOnline is true.
bool CMainFrame::Reconnect(bool fromGoOnline, std::string_view idBefore) {
  CSettingInfo& settings = app_.Settings();
  if (!settings.GetAID().empty()) {
    const UpdateCheckRequest request{settings.GetEnvCID(), settings.GetEnvSID(), settings.GetAID(),
                                     settings.Server().GetClientVersion()};
    const UpdateCheckOutcome outcome = links_.RunUpdateCheck(*this, request);
    // If the installer does not start, the result is still IDOK, so neither test below applies and
    // the reconnect goes on with the present program.
    if (outcome.result == IDOK && outcome.installChosen != 0 && StartDownloadedInstaller(outcome)) {
      plat::PostMessage(Handle(), WM_CLOSE, 0, 0);
      return false;
    }
    if (outcome.result != IDOK && outcome.serviceEnded != 0) {
      plat::PostMessage(Handle(), WM_CLOSE, 0, 0);
      return false;
    }
    // A check that did not end in IDOK still lets the reconnect go on when onlineAllowed is
    // nonzero.
    if (outcome.result != IDOK && outcome.onlineAllowed == 0) {
      RefreshFailed({});
      return false;
    }
  }
  if (!settings.GetServiceInfoCopy() || !settings.GetApInfoCopy()) {
    if (fromGoOnline) {
      ShowMessageBox("環境情報の読み込みに失敗しました。オフラインモードで起動します。"_sjv, kMessageOkHelp, 0);
      SetNetStatus(1);
    } else {
      ShowMessageBox("環境情報の読み込みに失敗しました。"_sjv, MB_OK, 0);
      RefreshFailed({});
    }
    return false;
  }
  LoadServiceTable();
  if (fromGoOnline) {
    const ApResourceInfo& ap = app_.ServiceTable().GetApInfo();
    if (ap.iconNewer || ap.symbolNewer || ap.sysLayerNewer || ap.sysScaleNewer || ap.skinNotInstalled) {
      const PackageRenewal renewed = links_.RunPackageUpdate(*this);
      ApplyEnvUpdate(renewed.layers, renewed.scales, renewed.icons, renewed.symbols);
    }
    // Another account: nothing of the last one's favourites stays in view.
    if (settings.GetID() != idBefore) ClearFavoriteViews();
  }
  links_.SetSearchAccess(settings.GetSearchCID(), settings.GetSearchSID(), settings.GetAID());
  myBox_.SetAccessInfo(Handle(), settings.GetMyBoxCID(), settings.GetMyBoxSID(), settings.GetAID());
  groups_.SetAccessInfo(Handle(), settings.GetMyBoxCID(), settings.GetMyBoxSID(), settings.GetAID());
  CVistrel& control = mapView_.Vistrel();
  // An UpdateUID result of 0 skips this block, so the control keeps its user ID and the phone
  // history stays as it was.
  if (onlineFlag != 0 || fromGoOnline) {
    if (UpdateUID() != 0) {
      control.SetUID(userId_);
      std::string cache = settings.GetCachePath();
      links_.ReadLocalContents(*this, cache, userId_);
      // The phone-position history of another user is not shown to this one.
      if (settings.GetUniqueID() != dlpHistory_.UserId()) {
        control.SetDLPTelNo(kNoPhone);
        LoadPhoneHistory(cache);
        links_.RefreshPhoneList();
      }
    }
  }
  mapView_.HandServiceTableToControl();
  control.SetAID(settings.GetAID());
  SetNetStatus(0);
  // A failed search or favourites connection is reported but does not stop the sequence; the
  // function still returns true.
  if (!links_.ReconnectSearchServer()) ShowMessageBox("検索サーバとの接続を回復できませんでした。"_sjv, MB_OK, 0);
  if (!UpdateMyBoxState()) ShowMessageBox("お気に入りサーバとの接続を回復できませんでした。"_sjv, MB_OK, 0);
  control.SetNetMode(1);
  mapView_.Invalidate(true);
  // Becomes 0 only when netStatus is 1 and the search server is not connected. With netStatus 0 it
  // is 1 even if the search server failed.
  onlineFlag = netStatus == 1 && !links_.IsSearchServerConnected() ? 0 : 1;
  Invalidate(false);
  return true;
}

// With netStatus 1 this logs in, silently if a password and AID are kept and otherwise through the
// dialog, then runs Reconnect and fetches the user limits. Each early return also skips the common
// tail, so the buttons enabled there stay as they were.
void CMainFrame::GoOnline() {
  CSettingInfo& settings = app_.Settings();
  if (netStatus == 1) {
    // Copied before the login, which can change the account; the memo clean-up below and Reconnect
    // compare against it.
    const std::string idBefore = settings.GetID();
    bool runDialog = true;
    if (!settings.GetPassword().empty() && !settings.GetAID().empty()) {
      // Stopped for the synchronous login and started again here only on success, with a period
      // worked out from the new session's lifetime.
      KillSessionTimer();
      const SyncLoginResult login = LoginSynchronously(auth_, settings, authWaitLimitMs);
      if (login.loggedIn) {
        StartSessionTimer(SessionRefreshPeriodMs(auth_.GetSessionLifetime()));
        loggedIn = 1;
        runDialog = false;
      } else {
        const GoOnlineFailure failure = GoOnlineLoginFailure(login.code);
        if (!failure.text.empty()) ShowMessageBox(failure.text, MB_OK, 0);
        // A dialogState of 0 ends the attempt. Another value is handed to the login dialog, which
        // then opens below because runDialog is still true.
        if (failure.dialogState == 0) {
          if (onlineFlag == 0) EnableOnlineButtons(false);
          return;
        }
        LoginDialog().state = failure.dialogState;
      }
    } else if (auth_.GetResultCode() == "-2") {
      // Reached when no password or AID is kept. The state has to be set before ShowLoginDialog
      // runs.
      LoginDialog().state = kLoginStateAccessFailed;
    }
    if (runDialog) {
      if (ShowLoginDialog(1) != IDOK) {
        ShowLoginError(1);
        return;
      }
      // Another account: the last one's memo pop-ups and memo go.
      if (settings.GetID() != idBefore) {
        mapView_.CloseMemoPopups();
        mapView_.CancelMemo();
      }
    }
    if (!Reconnect(true, idBefore)) return;
    onlineFlag = 1;
    Invalidate(false);
    SetNetStatus(0);
    // Without the limits the program ends up offline again although the login succeeded: netStatus
    // returns to 1 and onlineFlag to 0 further down.
    const bool limitsStored = SaveUserLimits() != 0;
    if (!limitsStored) {
      ShowMessageBox("ユーザの制限件数の情報取得に失敗しました。\r\n オフライン起動で起動します。"_sjv, MB_OK, 0);
      SetNetStatus(1);
    }
    if (oneClickBar_) {
      // Weather stays disabled until the limits are known to be stored; the block below then sets
      // it to 0. The station button depends on the search server instead, and the telephone button
      // also on dodezezeTab.
      SetOneClickState(kWeatherButton, toolbutton::kDisabled);
      if (links_.ReconnectSearchServer()) {
        SetOneClickState(kStationButton, 0);
        if (settings.AppIni().Values().dodezezeTab != 0) SetOneClickState(kTelephoneButton, 0);
      } else {
        ShowMessageBox("検索サーバとの接続を回復できませんでした。"_sjv, MB_OK, 0);
      }
    }
    if (limitsStored) {
      for (int type : kFavouritesButtonTypes) EnableToolButton(type, 1);
      for (int action : {kSelfLocationButton, kDlpButton, kWeatherButton}) SetOneClickState(action, 0);
      mapView_.Vistrel().SetNetMode(1);
      mapView_.Invalidate(true);
      onlineFlag = 1;
    } else {
      // onlineFlag was set to 1 after Reconnect, so it is taken back here. The tail then skips the
      // search palette and EnableOnlineButtons.
      onlineFlag = 0;
      SetNetStatus(1);
    }
    // Route points can be picked on the map again.
    if (links_.IsRouteVisible() && !links_.IsRouteSearching()) mapView_.Vistrel().SetCursorMode(3);
    links_.RefreshRouteControls();
  }
  // The common tail, also the whole action while already online.
  links_.EnableReloginButton(true);
  for (int type : kOnlineToolTypes) EnableToolButton(type, 1);
  // Undoes the search line state 1 that EndOnlineFunctions sets. Genres are loaded only into an
  // empty tree, so one already filled is kept.
  if (onlineFlag != 0 && mapView_.GetCurrentPalette() == palette_code::kSearch) {
    links_.SetSearchLineState(0);
    if (links_.IsSearchGenreTreeEmpty()) links_.LoadSearchGenres();
  }
  if (onlineFlag != 0) EnableOnlineButtons(true);
}

// Route points can no longer be searched offline: the route panes that wait
// for points or show a searched route are cleared; a search on its way is
// left to its answer.
void CMainFrame::ClearIdleRoute() {
  if (!links_.IsRouteVisible() || links_.IsRouteSearching()) return;
  links_.ResetRoute(1);
  // Mode 0 takes back the point-picking mode 3 that GoOnline sets while the route panes are
  // visible.
  mapView_.Vistrel().SetCursorMode(0);
}

void CMainFrame::SetOneClickState(int actionId, int state) {
  // Without a bar this does nothing, so callers need not test for one.
  if (oneClickBar_) oneClickBar_->Buttons().SetButtonState(actionId, state);
}

void CMainFrame::GoOffline() {
  // Comes before the netStatus test, so a shown telop is switched off even when the program is
  // already offline.
  if (mapView_.IsTelopShown()) mapView_.ToggleWeatherTelop(0);
  if (netStatus == 1) return;
  CSettingInfo& settings = app_.Settings();
  RunOfflineNotice(settings, Handle());
  // The timer and any running request are stopped before the logout, so that no session refresh
  // starts while it is waited for.
  KillSessionTimer();
  auth_.StopRequest();
  const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  // Cleared before the logout, whose outcome is not looked at: the steps below take the program
  // offline either way.
  loggedIn = 0;
  LogoutAndWait(auth_, settings, authWaitLimitMs);
  plat::SetCursor(previous);
  onlineFlag = 0;
  // Set before Invalidate, since painting picks the communication picture from netStatus and the
  // switch picture from onlineFlag.
  netStatus = 1;
  Invalidate(false);
  CVistrel& control = mapView_.Vistrel();
  control.SetNetMode(0);
  links_.SetFavouritesBusy(false);
  EndOnlineFunctions();
  EnableOnlineButtons(false);
  ClearIdleRoute();
  links_.RefreshRouteControls();
  links_.CloseTrafficDialogs();
  control.ClearVicsFiles();
  // The call is a toggle, so it is made only while the telop is shown; otherwise it would bring
  // the telop up.
  if (mapView_.IsVicsTelopShown()) mapView_.ToggleVicsTelop();
  links_.EnableReloginButton(false);
  for (int type : kOnlineToolTypes) EnableToolButton(type, 0);
}

// Going offline ends the online function in use: the search palette turns
// to its page that works without the server, own-position publishing,
// the browser palette and the position exchange end.
void CMainFrame::EndOnlineFunctions() {
  // Without a command window there is no palette to end, and the group window is left alone too.
  if (mapView_.CmdWindow().Handle() == 0) return;
  const int current = mapView_.GetCurrentPalette();
  if (current == palette_code::kSearch) {
    links_.ShowSearchPage(kOfflineSearchPage);
    links_.SetSearchLineState(1);
  } else if (current == kBrowserPaletteButton || current == kSecondBrowserButton) {
    // The palette's own button is run again to end it, so the code in current serves as the button
    // type.
    RunToolButton(current, 0);
  }
  if (links_.IsGroupWindowVisible()) RunToolButton(kPositionExchangeButton, 0);
  // The palette is asked for again instead of using current, because the buttons run above can
  // have changed it.
  if (mapView_.GetCurrentPalette() == palette_code::kSelfLocation) mapView_.ToggleSelfLocation();
}

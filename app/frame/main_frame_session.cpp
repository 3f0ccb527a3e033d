// CMainFrame: the login dialog, the reason for an offline start, the net
// status, the session timer and its refresh, the session check, the logout
// answer, the user id and limits.
#include "app/common/registered_messages.h"
#include "app/frame/login_dlg.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/frame/session_rules.h"
#include "app/service/aid_check_facility.h"
#include "app/ui/skin/skin_access.h"
#include "platform/dialog/resources.h"
#include "platform/fs/fs.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

constexpr int kLoginIconId = 128;
constexpr unsigned kSessionRetryMs = 1000;  // the refresh's retry while a sync runs
// The service's own pages, when the link file names none.
constexpr char kPasswordPage[] = "https://www.pelmaro.example/member/password";
constexpr char kMemberPage[] = "https://www.pelmaro.example/member/";

}  // namespace

CLoginDlg& CMainFrame::LoginDialog() {
  if (!loginDlg_) {
    loginDlg_ = std::make_unique<CLoginDlg>(Handle(), app_.Settings(), auth_, *this);
    loginDlg_->SetSkinStyle(GetAppSkin().dialogBG, "ペルマロNAVI(PC) ﾛｸﾞｲﾝ"_sj,
                            plat::dlg::LoadResourceIcon(kLoginIconId), 1, nullptr);
  }
  return *loginDlg_;
}

int CMainFrame::ShowLoginDialog(int mode) {
  CLoginDlg& dialog = LoginDialog();
  dialog.waitLimitMs = authWaitLimitMs;
  return RunLoginDialog(dialog, auth_, *this, mode);
}

void CMainFrame::ShowLoginError(int quiet) {
  const std::string code = loginDlg_ ? loginDlg_->LastResultCode() : auth_.GetResultCode();
  const std::string text = LoginErrorText(code, quiet != 0);
  if (!text.empty()) ShowMessageBox(text, MB_OK, 0);
}

void CMainFrame::OpenWebPage(int kind) {
  const AppIniValues& links = app_.Settings().AppIni().Values();
  std::string address;
  if (kind == 1) {
    address = links.passValid == 1 && !links.passURL.empty() ? links.passURL : kPasswordPage;
  } else if (kind == 4) {
    address = !links.homePage.empty() ? links.homePage : kMemberPage;
  } else {
    return;
  }
  // The link file's addresses are written without a scheme, as the
  // program's other configured addresses are.
  if (address.find("://") == std::string::npos) address = "http://" + address;
  OpenUrl(address);
}

int CMainFrame::OpenUrl(const std::string& url) {
  // The shell's result codes: above 32 is success.
  return plat::shell::OpenUrl(url) ? 33 : 0;
}

void CMainFrame::StartSessionTimer(std::uint32_t periodMs) {
  KillSessionTimer();
  timerPeriodMs_ = periodMs;
  if (Handle() != 0 && SetTimer(kSessionTimerId, periodMs)) sessionTimerId = kSessionTimerId;
}

void CMainFrame::KillSessionTimer() {
  timerPeriodMs_ = 0;
  if (Handle() != 0) KillTimer(kSessionTimerId);
  sessionTimerId = 0;
}

void CMainFrame::OnTimer(UINT_PTR id) {
  if (id != kSessionTimerId) return;
  // The refresh sets the favourites client's access and checks its
  // session: while the sync worker uses the client it waits, a second at a
  // time, for the sync's end.
  if (IsSyncRunning()) {
    SetTimer(kSessionTimerId, kSessionRetryMs);
    return;
  }
  const bool running = sessionTimerId == kSessionTimerId;
  KillSessionTimer();
  if (running) RefreshSession(auth_, app_.Settings(), Handle(), authWaitLimitMs);
}

void CMainFrame::SetNetStatus(int status) {
  const int old = netStatus;
  netStatus = status;
  Invalidate(false);  // the communication picture and the switch button
  if (status != 1) {
    if (old == 1) EnableOnlineButtons(true);
    return;
  }
  favouritesUsable = 0;
  links_.DropSearchServerConnection();
  if (onlineFlag != 0) mapView_.Vistrel().SetNetMode(0);
  links_.HideNewsList();
  if (onlineFlag != 0) onlineFlag = 0;
  if (old != 1) {
    EnableOnlineButtons(false);
    ClearIdleRoute();
  }
}

bool CMainFrame::CheckSession() {
  if (onlineFlag == 0) return true;
  const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  CAidCheckFacility check(app_.Settings(), app_.ServiceTable());
  check.waitLimitMs = authWaitLimitMs;
  const int result = check.CheckAid(app_.Settings().GetAID().c_str());
  plat::SetCursor(previous);
  switch (SessionCheckActionFor(result)) {
    case SessionCheckAction::ForceClose:
      if (closeState != 1) ShowMessageBox(kDoubleLoginText, MB_OK, 0);
      if (closeState == 0) {
        closeState = 2;
        plat::PostMessage(Handle(), WM_CLOSE, 0, 0);
      }
      return false;
    case SessionCheckAction::GoOffline: SetNetStatus(1); return true;
    case SessionCheckAction::Continue: break;
  }
  return true;
}

void CMainFrame::OnLoginResult(bool answered, LPARAM code) {
  const RefreshOutcome outcome = SessionRefreshOutcome(answered, std::to_string(code));
  switch (outcome.kind) {
    case RefreshKind::Success:
      StartSessionTimer(SessionRefreshPeriodMs(auth_.GetSessionLifetime()));
      loggedIn = 1;
      Reconnect(false);
      return;
    case RefreshKind::Failure: RefreshFailed(outcome.text); return;
    case RefreshKind::Relogin:
      ShowMessageBox(outcome.text, MB_OK, 0);
      LoginDialog().state = kLoginStateWrongAccount;
      if (ShowLoginDialog(1) == IDOK) {
        loggedIn = 1;
        Reconnect(false);
      } else {
        RefreshFailed({});
      }
      return;
  }
}

// The failure tail of the refresh: without a session the program is offline.
void CMainFrame::RefreshFailed(const std::string& text) {
  if (auth_.IsLoggedIn() == 0) {
    if (!text.empty()) ShowMessageBox(text, MB_OK, 0);
    SetNetStatus(1);
  }
  loggedIn = 0;
}

void CMainFrame::OnLogoutResult() {
  // The close that logged out waits for this answer. The logout of a switch
  // to offline answers here too, maybe only after a new session was opened:
  // that answer ends nothing.
  if (closeLogoutSent_ && loggedIn != 0) Destroy();
}

int CMainFrame::UpdateUID() {
  userId_ = auth_.GetUserID();
  if (userId_.empty()) return 0;
  // The user's unique id names the per-user files (the phone-position
  // history) for every reader and writer, also at an offline start.
  app_.Settings().SetUniqueID(userId_);
  return 1;
}

int CMainFrame::SaveUserLimits() {
  const UserLimits limits = auth_.GetLimits();
  app_.Settings().Registry().SaveMaxValues(limits.favourites, limits.folders, limits.groups, limits.groupMembers,
                                           limits.groupObjects);
  return 1;
}

void CMainFrame::LoadPhoneHistory(const std::string& cacheFolder) {
  dlpHistory_.SetFolder(cacheFolder.c_str());
  dlpHistory_.Load(app_.Settings().GetUniqueID().c_str());
  TellKeptHistory("携帯電話の位置履歴"_sj, dlpHistory_.KeptFile());
}

void CMainFrame::TellKeptHistory(std::string_view history, const std::string& kept) {
  if (kept.empty()) return;
  std::string text(history);
  text += "のファイルが壊れていたため、読み込めた履歴だけを使います。\r\n元のファイルは次の名前で残しました。\r\n"_sj;
  ShowMessageBox(text + kept, MB_OK | MB_ICONEXCLAMATION, 0);
}

bool CMainFrame::LoadPosFile() {
  return links_.LoadPositionFlags(plat::fs::RootFolder(plat::fs::Root::UserData), userId_);
}

void CMainFrame::ClearFavoriteViews() {
  links_.ClearSearchResults();
  links_.ClearFavouriteGenres();
  links_.ClearFavouritesPalette();
}

bool CMainFrame::UpdateMyBoxState() {
  const bool usable = myBox_.CheckSession() != 0;
  favouritesUsable = usable ? 1 : 0;
  links_.SetFavouritesBusy(!usable);
  return usable;
}

int CMainFrame::ApplyEnvUpdate(bool layers, bool scales, bool icons, bool symbols) {
  if (layers) links_.RefreshMapColourList();
  if (scales) links_.RefreshSwitchTimingList();
  if (symbols) mapView_.Vistrel().UpdateSymbol();
  if (icons) {
    links_.ReloadGenreIcons();
    mapView_.Vistrel().UpdateIcon();
  }
  return 1;
}

bool CMainFrame::GetSpecialFolderPath(HWND, int folderId, std::string* path) {
  if (path == nullptr || folderId != kAppDataFolderId) return false;
  std::string folder = plat::fs::RootFolder(plat::fs::Root::AppData);
  if (folder.empty()) return false;
  while (folder.size() > 1 && (folder.back() == '/' || folder.back() == '\\')) folder.pop_back();
  *path = std::move(folder);
  return true;
}

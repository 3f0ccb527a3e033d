// The session steps with the authentication client, with bounded waits.
#include "app/frame/login_session.h"

#include "app/common/html_page.h"
#include "app/common/registered_messages.h"
#include "app/common/runtime_log.h"
#include "app/common/setting_info.h"
#include "app/common/setting_texts.h"
#include "app/frame/login_dlg.h"
#include "app/service/user_auth_facility.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

void OpenSupportPage(CLoginHost& host, const std::string& supportAddress, HWND parent) {
  // Returns early, so the user sees one message and no browser is started for an empty address.
  if (supportAddress.empty()) {
    host.ShowMessageBox("URLが設定されていません。"_sjv, MB_OK, parent);
    return;
  }
  if (host.OpenUrl(WithWebScheme(supportAddress)) <= 32) host.ShowMessageBox("ブラウザの起動に失敗しました。"_sjv, MB_OK, parent);
}

bool WaitForAuthClient(CUserAuthFacility& auth, CSettingInfo& settings, std::uint32_t limitMs) {
  if (auth.WaitForWorker(limitMs)) return true;
  // The exchange is cancelled, so the worker ends at once and posts nothing.
  auth.StopRequest();
  // The limit goes into the line, so the default wait is logged as "[120000ms]".
  const std::string line = LogLinePrefix() + "認証サーバから時間内に応答がありませんでした。["_sj +
                           std::to_string(limitMs) + "ms]\n\n";
  settings.WriteRuntimeLog(line.c_str(), 0);
  return false;
}

// A request left from before is stopped first, so it does not run on beside the dialog's own
// login.
int RunLoginDialog(CLoginDlg& dialog, CUserAuthFacility& auth, CLoginHost& host, int mode) {
  auth.StopRequest();
  auth.SetDialogTarget(0, 0);  // the dialog names itself once it exists
  dialog.mode = mode;
  const int result = dialog.DoModal();
  if (result == IDOK) {
    host.SetLoggedIn(true);
  } else if (mode != 0) {
    // With mode 0 the flag is left alone: a cancel before OK keeps the session, and once OK has
    // closed it, CloseSessionForPasswordChange has already cleared the flag.
    host.SetLoggedIn(false);
  }
  return result;
}

// Target 1 replaces the dialog as receiver of the answer. The traffic login is tried only after
// the account login was answered in time.
void RefreshSession(CUserAuthFacility& auth, CSettingInfo& settings, HWND frame, std::uint32_t limitMs) {
  auth.SetDialogTarget(1, 0);
  const std::string id = settings.GetID();
  const std::string password = settings.GetPassword();
  if (auth.Login(id, password, 1) != 1 || !WaitForAuthClient(auth, settings, limitMs)) {
    // Posted only when no answer is queued, so one that arrived right at the limit is not followed
    // by a failure.
    if (!plat::HasQueuedMessage(frame, VornNetForPC_Login)) plat::PostMessage(frame, VornNetForPC_Login, 0, -1);
    return;
  }
  if (auth.VICSLogin(id, password) == 1) WaitForAuthClient(auth, settings, limitMs);
}

SyncLoginResult LoginSynchronously(CUserAuthFacility& auth, CSettingInfo& settings, std::uint32_t limitMs) {
  auth.SetDialogTarget(1, 0);
  const std::string id = settings.GetID();
  const std::string password = settings.GetPassword();
  // A login that could not be started and one stopped at the limit give the same result, and the
  // traffic login is skipped.
  if (auth.Login(id, password, 0) != 1 || !WaitForAuthClient(auth, settings, limitMs)) return {false, "-1"};
  // Read before the traffic login uses the same client, so the returned code belongs to the
  // account login.
  SyncLoginResult result{auth.IsLoggedIn() != 0, auth.GetResultCode()};
  if (auth.VICSLogin(id, password) == 1) WaitForAuthClient(auth, settings, limitMs);
  return result;
}

// The second logout runs even if the first failed or timed out. Each wait has its own limit, so
// 120000 ms allows up to 240 seconds of waiting in total.
void LogoutAndWait(CUserAuthFacility& auth, CSettingInfo& settings, std::uint32_t limitMs) {
  if (auth.Logout(settings.GetAID()) == 1) WaitForAuthClient(auth, settings, limitMs);
  if (!auth.GetVICSSessionID().empty() && auth.VICSLogout() == 1) WaitForAuthClient(auth, settings, limitMs);
}

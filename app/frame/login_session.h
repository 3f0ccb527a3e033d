// The session steps the main frame runs with the authentication client:
// the login dialog run, the session refresh, the synchronous login of the
// switch to online and the logout. Each takes what it needs explicitly, so
// the frame and the tests call them alike.
//
// Waits: the GUI thread waits for the client's request at most limitMs,
// serving the sends of worker threads meanwhile (the client copies the new
// session id on the GUI thread). A request still running at the limit is
// stopped, its exchange cancelled, a line is written to the runtime log and
// the step ends as "no answer" (result "-1"), so a stalled server never
// freezes the program.
//
// GUI thread only. The client, the settings and the host outlive the calls.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/window/win_types.h"

class CSettingInfo;
class CUserAuthFacility;
class CLoginDlg;

// Longest wait for one request of the authentication client: beyond the
// network's own connect and low-speed time-outs.
inline constexpr std::uint32_t kAuthWaitLimitMs = 120000;

// What the login dialog asks of the frame that owns it.
class CLoginHost {
 public:
  virtual ~CLoginHost() = default;
  // A message to the user.
  virtual int ShowMessageBox(std::string_view text, unsigned type, HWND parent) = 0;
  // Opens a web page in the desktop's browser (through the shell module:
  // http and https only, anything else is refused); a result of 32 or less
  // is a failure.
  virtual int OpenUrl(const std::string& url) = 0;
  // The service's page of a kind (1: password re-issue).
  virtual void OpenWebPage(int kind) = 0;
  virtual bool IsLoggedIn() const = 0;
  virtual void SetLoggedIn(bool loggedIn) = 0;
  // Timer 200: started with the period of the session rule, or killed.
  virtual void StartSessionTimer(std::uint32_t periodMs) = 0;
  virtual void KillSessionTimer() = 0;
  // Before the logout of a password change: the group dialog's reference dates.
  virtual void BeforePasswordChangeLogout() = 0;
};

// The help buttons' support page: "http://" + the support address opened in
// the browser; an empty address, or a browser that cannot be started, is
// told through the host's message box with `parent`. Used by the login
// dialog and the message dialog.
void OpenSupportPage(CLoginHost& host, const std::string& supportAddress, HWND parent);

// Waits for the client's request; false when it was stopped at the limit.
bool WaitForAuthClient(CUserAuthFacility& auth, CSettingInfo& settings, std::uint32_t limitMs);

// The main frame's ShowLoginDialog: stops any request, lets the dialog get
// the login answers, sets the mode (1 login, 0 password setting) and runs
// the dialog modally. OK sets the host's logged-in flag; another result
// clears it unless the mode is 0. Returns the dialog's result.
int RunLoginDialog(CLoginDlg& dialog, CUserAuthFacility& auth, CLoginHost& host, int mode);

// The refresh of timer 200: logs in again with the stored ID and password,
// answering to the frame (VornNetForPC_Login), then logs in to the traffic
// service. When the login gets no answer in time the frame is posted
// VornNetForPC_Login (0, -1) itself.
void RefreshSession(CUserAuthFacility& auth, CSettingInfo& settings, HWND frame, std::uint32_t limitMs);

// The synchronous login of the switch to online (nothing is posted).
struct SyncLoginResult {
  bool loggedIn = false;
  std::string code;  // the client's result code; "-1" when it got no answer in time
};
SyncLoginResult LoginSynchronously(CUserAuthFacility& auth, CSettingInfo& settings, std::uint32_t limitMs);

// Logs out with the stored AID and, when a traffic session is open, out of
// the traffic service, waiting for each.
void LogoutAndWait(CUserAuthFacility& auth, CSettingInfo& settings, std::uint32_t limitMs);

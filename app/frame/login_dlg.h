// The login dialog (template 211): ID and password of the service account,
// the save-password box, and the buttons for password re-issue, proxy
// settings and help. Mode 1 logs in; mode 0 sets a new password (an open
// session is closed first). The dialog shows one of three states: 1 the
// greeting, 2 a wrong ID or password, -2 the access failed (with the
// proxy button).
//
// OK stores the account in the settings (the password scrambled, when it
// is to be saved), logs in through the authentication client and waits for
// it (bounded, see login_session.h); the client posts the answer,
// VornNetForPC_Login, to the dialog, which ends with OK on success, ends
// as cancelled on "2" and otherwise shows itself again in state 2 or -2.
// In start-up mode a saved password logs in without a click.
//
// GUI thread only; the settings, the client and the host outlive the dialog.
#pragma once

#include <optional>
#include <string>

#include "app/frame/login_session.h"
#include "app/ui/controls/skin_button.h"
#include "app/ui/controls/skin_small_controls.h"
#include "app/ui/dialogs/skin_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/edit.h"

inline constexpr unsigned kLoginTemplate = 211;

// Control ids of the login dialog.
namespace login_ids {
inline constexpr int kLine1 = 1297, kLine2 = 1298, kLine3 = 1299, kHint = 1597;
inline constexpr int kIdLabel = 1270, kPasswordLabel = 1271, kIdEdit = 1268, kPasswordEdit = 1269;
inline constexpr int kSavePassword = 1293, kReissue = 1296, kProxy = 1590, kHelp = 1622;
}  // namespace login_ids

class CLoginDlg : public CSkinDlg {
 public:
  CLoginDlg(HWND parent, CSettingInfo& settings, CUserAuthFacility& auth, CLoginHost& host);
  ~CLoginDlg() override;

  int mode = 1;         // 1 login, 0 password setting
  int state = 1;        // 1, 2 or -2
  int startupMode = 1;  // cleared when the frame's start-up ends
  // The longest wait for each request of the client.
  std::uint32_t waitLimitMs = kAuthWaitLimitMs;

  // The result code that tells why the program is offline: "0" after the
  // user cancelled the dialog outside start-up, else the client's last code.
  std::string LastResultCode() const;

  // Shows the texts of the current state.
  void ApplyStateTexts();
  // The code the dialog ended with while it runs modally; nothing before.
  std::optional<int> Finished() const { return finished_; }

  plat::ctl::Edit& IdEdit() { return idEdit_; }
  plat::ctl::Edit& PasswordEdit() { return passwordEdit_; }
  plat::ctl::Button& SaveBox() { return saveBox_; }
  CSkinButton& ProxyButton() { return proxy_; }
  CSkinStatic& Line(int index) { return lines_[static_cast<std::size_t>(index)]; }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  bool OnCommand(WPARAM wParam, LPARAM lParam) override;
  HBRUSH OnCtlColor(HDC dc, HWND control, UINT ctlColor) override;

 private:
  void OnLoginResult(bool answered, LPARAM code);
  void CloseSessionForPasswordChange();
  void ShowSupportPage();
  void Finish(int code);
  // Posts the client's "no answer" to the dialog unless an answer is queued.
  void PostNoAnswer();

  CSettingInfo& settings_;
  CUserAuthFacility& auth_;
  CLoginHost& host_;
  std::array<CSkinStatic, 4> lines_;  // 1297, 1298, 1299 and the hint 1597
  CSkinStatic idLabel_, passwordLabel_;
  plat::ctl::Edit idEdit_, passwordEdit_;
  plat::ctl::Button saveBox_;
  CSkinButton reissue_, proxy_, help_, ok_, cancel_;
  plat::draw::Brush brush_;
  std::optional<int> finished_;
  bool cancelledByUser_ = false;
};

// CLoginDlg: account input, login through the client, answer states.
#include "app/frame/login_dlg.h"

#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "app/frame/login_templates.h"
#include "app/frame/proxy_dlg.h"
#include "app/frame/session_rules.h"
#include "app/service/user_auth_facility.h"
#include "app/ui/skin/skin_access.h"
#include "platform/controls/input_method.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

// Binds the members to control ids; the window itself comes later, with DoModal, so methods that
// can run before then must allow for a zero handle.
CLoginDlg::CLoginDlg(HWND parent, CSettingInfo& settings, CUserAuthFacility& auth, CLoginHost& host)
    : CSkinDlg(kLoginTemplate, parent), settings_(settings), auth_(auth), host_(host) {
  RegisterFrameDialogTemplates();
  SetSkinStyle(GetAppSkin().dialogBG, "ペルマロNAVI(PC) ﾛｸﾞｲﾝ"_sj, 0, 1, nullptr);
  const int lineIds[] = {login_ids::kLine1, login_ids::kLine2, login_ids::kLine3, login_ids::kHint};
  // The loop runs over lines_, so lineIds needs an entry for each element, in the same order:
  // index 3 is the hint.
  for (std::size_t i = 0; i < lines_.size(); ++i) BindControl(lineIds[i], &lines_[i]);
  BindControl(login_ids::kIdLabel, &idLabel_);
  BindControl(login_ids::kPasswordLabel, &passwordLabel_);
  BindControl(login_ids::kIdEdit, &idEdit_);
  BindControl(login_ids::kPasswordEdit, &passwordEdit_);
  BindControl(login_ids::kSavePassword, &saveBox_);
  BindControl(login_ids::kReissue, &reissue_);
  BindControl(login_ids::kProxy, &proxy_);
  BindControl(login_ids::kHelp, &help_);
  BindControl(IDOK, &ok_);
  BindControl(IDCANCEL, &cancel_);
}

// Destroyed here because the bound control members still exist; the base destructor would run only
// after they are gone.
CLoginDlg::~CLoginDlg() { Destroy(); }

std::string CLoginDlg::LastResultCode() const { return cancelledByUser_ ? "0" : auth_.GetResultCode(); }

// Called after each change of state; without a window it does nothing, and OnInitDialog applies
// the texts later.
void CLoginDlg::ApplyStateTexts() {
  if (Handle() == 0) return;
  const LoginDialogTextSet texts = LoginDialogTexts(state);
  // Hidden first, so that going from a state with the proxy button to one without it leaves no
  // button behind.
  proxy_.ShowWindow(false);
  lines_[0].SetText(texts.line1.c_str());
  lines_[1].SetText(texts.line2.c_str());
  lines_[2].SetText(texts.line3.c_str());
  if (texts.proxyButtonShown) {
    proxy_.SetWindowText(texts.proxyButtonText);
    proxy_.ShowWindow(true);
  }
}

// Prepares each run of the dialog, as the same object can be run again. The automatic login is
// posted rather than called, so OnOK, which waits for the client, starts only after this method
// has returned.
bool CLoginDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  plat::ctl::SetInputMethodOnFocus(idEdit_.Handle(), false);
  finished_.reset();
  auth_.SetDialogTarget(0, Handle());  // the login answers come to this dialog
  const std::string id = settings_.GetID();
  const bool saved = settings_.GetPassSaveFlag() != 0;
  const std::string password = saved ? settings_.GetPassword() : std::string();
  idEdit_.SetWindowText(id);
  passwordEdit_.SetWindowText(password);
  saveBox_.SetCheck(saved ? BST_CHECKED : BST_UNCHECKED);
  SetWindowText(mode == 1 ? "ペルマロNAVI(PC) ﾛｸﾞｲﾝ"_sj : "ペルマロNAVI(PC) ﾊﾟｽﾜｰﾄﾞ設定"_sj);
  ApplyStateTexts();
  // A saved password logs in at start-up without a click.
  if (startupMode != 0 && saved && !id.empty() && !password.empty()) plat::PostMessage(Handle(), WM_COMMAND, IDOK, 0);
  GotoDlgCtrl(idEdit_.Handle());
  // False because the focus was set here; true would let the dialog manager choose the focus
  // itself.
  return false;
}

// Checks the input, stores the account and makes the login requests one after the other. It
// doesn't end the dialog: the answer arrives as a posted message, and OnLoginResult decides then.
void CLoginDlg::OnOK() {
  const std::string id = idEdit_.GetWindowText();
  const std::string password = passwordEdit_.GetWindowText();
  if (id.empty()) {
    host_.ShowMessageBox("ID を入力してください"_sjv, MB_OK, Handle());
    GotoDlgCtrl(idEdit_.Handle());
    return;
  }
  if (password.empty()) {
    host_.ShowMessageBox("パスワードを入力してください"_sjv, MB_OK, Handle());
    GotoDlgCtrl(passwordEdit_.Handle());
    return;
  }
  // A new attempt makes LastResultCode report the client's code again instead of "0".
  cancelledByUser_ = false;
  // Handed to the settings before the login is tried, so this happens for an account the server
  // then refuses as well.
  settings_.SaveLoginInfo(id, password, saveBox_.GetCheck() == BST_CHECKED ? 1 : 0);
  // At start-up the dialog stays out of sight during the login; OnLoginResult shows it again when
  // the user has to act.
  if (startupMode != 0) ShowWindow(false);
  const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
  // The old session is closed only now, after the input checks, so an empty field or a cancel
  // before this point leaves it open.
  if (mode == 0 && host_.IsLoggedIn()) CloseSessionForPasswordChange();
  // If Login does not return 1 the wait is skipped. That case and a wait that reaches its limit
  // both end in PostNoAnswer, so the dialog gets a message to act on.
  if (auth_.Login(id, password, 1) != 1 || !WaitForAuthClient(auth_, settings_, waitLimitMs)) {
    PostNoAnswer();
  } else if (auth_.VICSLogin(id, password) == 1) {
    // The result is ignored: a traffic login without an answer does not undo the account login.
    WaitForAuthClient(auth_, settings_, waitLimitMs);
  }
  plat::SetCursor(previous);
}

// The timer stops first, so that no session refresh is started in the middle of the logout. The
// logged-in flag is cleared whether or not the logout was answered, and the timer starts again
// only after a successful login.
void CLoginDlg::CloseSessionForPasswordChange() {
  host_.KillSessionTimer();
  host_.BeforePasswordChangeLogout();
  if (auth_.Logout(settings_.GetAID()) == 1) WaitForAuthClient(auth_, settings_, waitLimitMs);
  host_.SetLoggedIn(false);
  if (!auth_.GetVICSSessionID().empty() && auth_.VICSLogout() == 1) WaitForAuthClient(auth_, settings_, waitLimitMs);
}

// An answer may have been posted just as the wait reached its limit. It then stands alone, since a
// second message would be handled as a further result.
void CLoginDlg::PostNoAnswer() {
  if (!plat::HasQueuedMessage(Handle(), VornNetForPC_Login)) plat::PostMessage(Handle(), VornNetForPC_Login, 0, -1);
}

// The numeric code is turned into text for the rule function: the message (0, -1) from
// PostNoAnswer arrives as not answered with code "-1". The two failure cases keep the dialog open
// for another try.
void CLoginDlg::OnLoginResult(bool answered, LPARAM code) {
  switch (LoginDialogActionFor(answered, std::to_string(code))) {
    case LoginDialogAction::ShowAccessFailed:
      state = kLoginStateAccessFailed;
      ApplyStateTexts();
      ShowWindow(true);
      break;
    case LoginDialogAction::LoggedIn:
      // Started before the dialog ends, with a period derived from the lifetime the client reports
      // for the new session.
      host_.StartSessionTimer(SessionRefreshPeriodMs(auth_.GetSessionLifetime()));
      Finish(IDOK);
      break;
    case LoginDialogAction::Cancel: Finish(IDCANCEL); break;
    case LoginDialogAction::ShowWrongAccount:
      state = kLoginStateWrongAccount;
      ApplyStateTexts();
      ShowWindow(true);
      GotoDlgCtrl(idEdit_.Handle());
      break;
  }
}

// The state goes back to normal after the end code is set, so the next run opens with the
// greeting. A cancel that comes from the login answer calls Finish directly and leaves the state
// and cancelledByUser_ as they are.
void CLoginDlg::OnCancel() {
  Finish(IDCANCEL);
  if (startupMode == 0) cancelledByUser_ = true;  // ShowLoginError then tells nothing
  state = kLoginStateNormal;
  ApplyStateTexts();
}

void CLoginDlg::Finish(int code) {
  // Set before EndDialog, so Finished() already has the code while the modal run winds down.
  finished_ = code;
  EndDialog(code);
}

void CLoginDlg::ShowSupportPage() { OpenSupportPage(host_, settings_.GetSupportURL(), Handle()); }

// BN_CLICKED is 0, so the IDOK command posted by OnInitDialog also enters this switch; it matches
// no case and goes on to the base class.
bool CLoginDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  if (HiWord(wParam) == BN_CLICKED) {
    switch (LoWord(wParam)) {
      case login_ids::kHelp: ShowSupportPage(); return true;
      case login_ids::kReissue: host_.OpenWebPage(1); return true;
      case login_ids::kProxy: {
        CProxyDlg proxy(Handle(), settings_);
        proxy.DoModal();
        return true;
      }
      default: break;
    }
  }
  return CSkinDlg::OnCommand(wParam, lParam);
}

HBRUSH CLoginDlg::OnCtlColor(HDC dc, HWND control, UINT ctlColor) {
  // Before the controls exist the check box handle is 0, and the first test keeps a zero control
  // from matching it.
  if (control != 0 && control == saveBox_.Handle()) {
    // The plain check box stands transparent on the skin's background.
    const CSkinData& skin = GetAppSkin();
    // The brush is a member because the system paints with the returned handle after this method
    // has ended.
    return AnswerColors(dc, skin.dialogBG, skin.textDefault, brush_);
  }
  return CSkinDlg::OnCtlColor(dc, control, ctlColor);
}

LRESULT CLoginDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == VornNetForPC_Login) {
    OnLoginResult(wParam != 0, lParam);
    return 0;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

// The login, proxy and offline-notice dialogs and the session steps against
// the local test service: auto-login with the saved password, answers to
// dialog states, cancel, bounded waits, refresh and logout.
#include "app/frame/login_dlg.h"

#include <chrono>
#include <functional>
#include <vector>

#include "app/common/registered_messages.h"
#include "app/frame/offline_notice_dlg.h"
#include "app/frame/proxy_dlg.h"
#include "app/frame/session_rules.h"
#include "app/service/user_auth_facility.h"
#include "platform/controls/input_method.h"
#include "platform/shell/shell.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/service/service_fixture.h"
#include "tests/support/links/login_host_double.h"

using namespace plat::literals;
using namespace std::chrono_literals;

namespace servicetest {
namespace {

constexpr char kSavedPassword[] = "secret";  // the fixture install's saved password

// Stands in for the person: acts on the login dialog, then lets it run
// until it ends (or 10 s pass) and gives its result.
class LoginResponder {
 public:
  // The responder keeps this object's address, so the object must stay alive and in place while
  // the dialog runs; the destructor takes the responder out again.
  explicit LoginResponder(std::function<void(CLoginDlg&)> act = {}) : act_(std::move(act)) {
    plat::dlg::SetModalDialogResponder([this](plat::dlg::Dialog& d) { return Respond(d); });
  }
  ~LoginResponder() { plat::dlg::SetModalDialogResponder({}); }
  std::function<void(CLoginDlg&)> whileOpen;  // once per run, after act and before the wait

 private:
  int Respond(plat::dlg::Dialog& d) {
    auto* login = dynamic_cast<CLoginDlg*>(&d);
    if (login == nullptr) return IDCANCEL;
    if (act_) act_(*login);
    // An act that only types or looks returns with the dialog still open; events must run here for
    // the service's answer to arrive. If act has already ended the dialog, the wait is over at
    // once.
    plat::Application::ProcessEventsUntil([login] { return login->Finished().has_value(); }, 60000);
    return login->Finished().value_or(IDCANCEL);
  }
  std::function<void(CLoginDlg&)> act_;
};

// One saved account, a client built on the sandbox's settings and a host double that records what
// the login tells the program. Message boxes are answered with OK at once and their texts kept in
// boxes_, so a refusal can be checked without stopping the test.
class LoginDlgTest : public ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    accounts_->AddAccount(kUser, kSavedPassword);
    auth_ = std::make_unique<CUserAuthFacility>(*settings_);
    auth_->SetAccessInfo(window_.Handle(), kAuthCid, kAuthSid, kVicsCid, kVicsSid);
    plat::SetMessageBoxResponder([this](const plat::MessageBoxRequest& r) {
      boxes_.emplace_back(r.text);
      return IDOK;
    });
  }
  void TearDown() override {
    plat::SetMessageBoxResponder({});
    // The client refers to settings_, so it goes before the base takes the fixture down.
    auth_.reset();
    ServiceClientTest::TearDown();
  }
  // Types into the dialog and presses OK.
  static void Type(CLoginDlg& d, const std::string& id, const std::string& password) {
    d.IdEdit().SetWindowText(id);
    d.PasswordEdit().SetWindowText(password);
    d.SendMessage(WM_COMMAND, IDOK, 0);
  }
  // Runs the event loop until the state is reached and gives false at the limit. Callers assert on
  // it inside act, where a failed ASSERT leaves only the lambda, so the rest of the test still
  // runs.
  static bool WaitState(CLoginDlg& d, int state) {
    return plat::Application::ProcessEventsUntil([&] { return d.state == state; }, 60000);
  }
  // Counts what reached the service, so 0 shows that the dialog sent no login request.
  std::size_t LoginRequests() const {
    std::size_t n = 0;
    for (const auto& r : service_.Requests()) n += r.path == accounts_->LoginPath() ? 1 : 0;
    return n;
  }

  std::unique_ptr<CUserAuthFacility> auth_;
  linkstest::RecordingLoginHost host_;
  std::vector<std::string> boxes_;
};

// The responder only looks and never presses OK, so the IDOK below must come from the dialog
// itself. startupMode keeps its default here, unlike in the tests that set it to 0.
TEST_F(LoginDlgTest, StartupWithASavedPasswordLogsInWithoutAClick) {
  CLoginDlg dlg(window_.Handle(), *settings_, *auth_, host_);
  std::string shownId, shownPassword;
  LoginResponder responder([&](CLoginDlg& d) {
    shownId = d.IdEdit().GetWindowText();
    shownPassword = d.PasswordEdit().GetWindowText();
    EXPECT_EQ(d.SaveBox().GetCheck(), static_cast<int>(BST_CHECKED));
    EXPECT_EQ(d.GetWindowText(), "ペルマロNAVI(PC) ﾛｸﾞｲﾝ"_sj);
  });
  EXPECT_EQ(RunLoginDialog(dlg, *auth_, host_, 1), IDOK);
  EXPECT_EQ(shownId, kUser);
  EXPECT_EQ(shownPassword, kSavedPassword);
  EXPECT_TRUE(host_.IsLoggedIn());
  EXPECT_EQ(auth_->IsLoggedIn(), 1);
  EXPECT_EQ(settings_->GetAID(), accounts_->MapSessionOf(kUser));
  EXPECT_FALSE(accounts_->VICSSessionOf(kUser).empty());  // the traffic login followed
  // The test service's sessions live 86400 s: refreshed 3600 s early.
  EXPECT_EQ(host_.TimerPeriodMs(), 82800000u);
  EXPECT_TRUE(boxes_.empty());
  // The account went back to the registry with the password scrambled.
  const std::string user = sandbox_->ReadFile("Registry/user.reg");
  EXPECT_NE(user.find("\"Password\"=hex:d4,c2,c4,d5,c2,d3"), std::string::npos) << user;
  // Searched in the whole file, so the plain password may not stand under any other value either.
  EXPECT_EQ(user.find(kSavedPassword), std::string::npos);
}

// With startupMode 0 a saved password is not sent until the person presses OK; the request count
// shows it.
TEST_F(LoginDlgTest, OutsideStartupTheSavedPasswordWaitsForTheUser) {
  CLoginDlg dlg(window_.Handle(), *settings_, *auth_, host_);
  dlg.startupMode = 0;
  LoginResponder responder([](CLoginDlg& d) { d.SendMessage(WM_COMMAND, IDCANCEL, 0); });
  EXPECT_EQ(RunLoginDialog(dlg, *auth_, host_, 1), IDCANCEL);
  EXPECT_EQ(LoginRequests(), 0u);
  EXPECT_EQ(dlg.LastResultCode(), "0");  // nothing to tell after the user's own cancel
}

TEST_F(LoginDlgTest, WrongPasswordShowsStateTwoWithTheInputKeptAndCancelGivesOffline) {
  settings_->SaveLoginInfo(kUser, "", 0);  // no saved password: the start-up waits for the user
  CLoginDlg dlg(window_.Handle(), *settings_, *auth_, host_);
  // Set beforehand, so that the false checked at the end must have been written by the run.
  host_.SetLoggedIn(true);
  LoginResponder responder([&](CLoginDlg& d) {
    EXPECT_EQ(d.PasswordEdit().GetWindowText(), "");
    EXPECT_EQ(d.SaveBox().GetCheck(), static_cast<int>(BST_UNCHECKED));
    Type(d, kUser, "wrong");
    ASSERT_TRUE(WaitState(d, kLoginStateWrongAccount));
    EXPECT_EQ(d.Line(0).GetWindowText(), "ID か パスワード が間違っています。"_sj);
    EXPECT_EQ(d.Line(1).GetWindowText(), "ご確認の上、再度入力して下さい。"_sj);
    EXPECT_EQ(d.Line(2).GetWindowText(), "");
    EXPECT_FALSE(d.ProxyButton().IsWindowVisible());
    EXPECT_EQ(d.IdEdit().GetWindowText(), kUser);
    EXPECT_EQ(d.PasswordEdit().GetWindowText(), "wrong");
    // A refused account does not end the dialog: the same one shows the message and asks for
    // another try, until the cancel below gives the result.
    EXPECT_FALSE(d.Finished().has_value());
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunLoginDialog(dlg, *auth_, host_, 1), IDCANCEL);
  EXPECT_FALSE(host_.IsLoggedIn());  // the program starts offline
  EXPECT_EQ(auth_->IsLoggedIn(), 0);
  EXPECT_EQ(dlg.state, kLoginStateNormal);
  // At start-up the reason stays the client's: a wrong account.
  EXPECT_EQ(dlg.LastResultCode(), std::to_string(testservice::kAccountRefused));
  EXPECT_EQ(LoginErrorText(dlg.LastResultCode(), false), "オフラインモードで起動します。"_sj);
}

TEST_F(LoginDlgTest, UnreachableServerShowsTheAccessFailedState) {
  DeadPort dead;
  auth_.reset();  // the client refers to the settings that UseServers replaces
  // UseServers makes new settings, so both the client and the dialog are built after it; the dead
  // host stands for all three servers.
  UseServers(dead.Host(), dead.Host(), dead.Host(), 0);
  auth_ = std::make_unique<CUserAuthFacility>(*settings_);
  auth_->SetAccessInfo(window_.Handle(), kAuthCid, kAuthSid, kVicsCid, kVicsSid);
  CLoginDlg dlg(window_.Handle(), *settings_, *auth_, host_);
  dlg.startupMode = 0;
  LoginResponder responder([&](CLoginDlg& d) {
    Type(d, kUser, kSavedPassword);
    ASSERT_TRUE(WaitState(d, kLoginStateAccessFailed));
    EXPECT_EQ(d.Line(0).GetWindowText(), "アクセスに失敗しました。"_sj);
    EXPECT_EQ(d.Line(2).GetWindowText(), "プロキシをご使用の場合には、"_sj);
    EXPECT_TRUE(d.ProxyButton().IsWindowVisible());
    EXPECT_EQ(d.ProxyButton().GetWindowText(), "ネットワーク管理者へお問い合わせ下さい。"_sj);
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunLoginDialog(dlg, *auth_, host_, 1), IDCANCEL);
}

TEST_F(LoginDlgTest, StalledServerEndsTheWaitAtTheLimit) {
  service_.SetFault(accounts_->LoginPath(), testservice::Fault{.stall = testservice::kMaxStall});
  CLoginDlg dlg(window_.Handle(), *settings_, *auth_, host_);
  dlg.startupMode = 0;
  // The limit of 300 ms is the dialog's own, far below the stall set on the login path, so the
  // dialog has to give up by itself.
  dlg.waitLimitMs = 300;
  std::chrono::steady_clock::duration took{};
  LoginResponder responder([&](CLoginDlg& d) {
    const auto start = std::chrono::steady_clock::now();
    Type(d, kUser, kSavedPassword);
    // Covers only Type, that is the handling of OK, and leaves out the WaitState that follows.
    took = std::chrono::steady_clock::now() - start;
    ASSERT_TRUE(WaitState(d, kLoginStateAccessFailed));
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunLoginDialog(dlg, *auth_, host_, 1), IDCANCEL);
  EXPECT_LT(took, testservice::kMaxStall / 2);  // well before the server would have answered
  EXPECT_NE(RuntimeLog().find("認証サーバから時間内に応答がありませんでした。"_sj), std::string::npos);
}

TEST_F(LoginDlgTest, EmptyIdOrPasswordIsRefusedWithAMessage) {
  CLoginDlg dlg(window_.Handle(), *settings_, *auth_, host_);
  dlg.startupMode = 0;
  // Both tries go to the same dialog, as a refused input leaves it open. The first has no ID, the
  // second no password, which fixes the order of the two messages.
  LoginResponder responder([&](CLoginDlg& d) {
    Type(d, "", "x");
    Type(d, kUser, "");
    d.SendMessage(WM_COMMAND, IDCANCEL, 0);
  });
  EXPECT_EQ(RunLoginDialog(dlg, *auth_, host_, 1), IDCANCEL);
  ASSERT_EQ(boxes_.size(), 2u);
  EXPECT_EQ(boxes_[0], "ID を入力してください"_sj);
  EXPECT_EQ(boxes_[1], "パスワードを入力してください"_sj);
  EXPECT_EQ(LoginRequests(), 0u);
}

TEST_F(LoginDlgTest, PasswordSettingClosesTheOpenSessionFirst) {
  const SyncLoginResult first = LoginSynchronously(*auth_, *settings_, kAuthWaitLimitMs);
  ASSERT_TRUE(first.loggedIn);
  EXPECT_EQ(first.code, "0");
  // Kept before the dialog runs, because the new login replaces the session in settings_.
  const std::string oldSession = settings_->GetAID();
  host_.SetLoggedIn(true);
  CLoginDlg dlg(window_.Handle(), *settings_, *auth_, host_);
  dlg.startupMode = 0;
  LoginResponder responder([&](CLoginDlg& d) {
    EXPECT_EQ(d.GetWindowText(), "ペルマロNAVI(PC) ﾊﾟｽﾜｰﾄﾞ設定"_sj);
    Type(d, kUser, kSavedPassword);
  });
  // The last argument is 0 here and 1 in the other tests: 0 brings the password-setting title and
  // the logout of the open session before the new login.
  EXPECT_EQ(RunLoginDialog(dlg, *auth_, host_, 0), IDOK);
  bool loggedOut = false;
  // Matched by session id as well as by path, so a logout of some other session does not count.
  for (const auto& r : service_.Requests())
    loggedOut |= r.path == accounts_->LogoutPath() && testservice::FormValue(r.query, "aid") == oldSession;
  EXPECT_TRUE(loggedOut);
  EXPECT_NE(settings_->GetAID(), oldSession);
  EXPECT_TRUE(host_.IsLoggedIn());
}

// The outcome is posted to the window: wParam 1 with lParam 0 for a new session, wParam 0 with
// lParam -1 when the limit passes without an answer.
TEST_F(LoginDlgTest, RefreshAnswersTheFrameAndStalledRefreshSaysNoAnswer) {
  RefreshSession(*auth_, *settings_, window_.Handle(), kAuthWaitLimitMs);
  ASSERT_TRUE(WaitFor(VornNetForPC_Login));
  EXPECT_EQ(window_.Of(VornNetForPC_Login)[0].wParam, 1u);
  EXPECT_EQ(window_.Of(VornNetForPC_Login)[0].lParam, 0);

  service_.SetFault(accounts_->LoginPath(), testservice::Fault{.stall = testservice::kMaxStall});
  RefreshSession(*auth_, *settings_, window_.Handle(), 300);
  ASSERT_TRUE(WaitFor(VornNetForPC_Login, 2));
  const Received late = window_.Of(VornNetForPC_Login)[1];
  EXPECT_EQ(late.wParam, 0u);
  EXPECT_EQ(late.lParam, -1);
  EXPECT_EQ(SessionRefreshOutcome(false, std::to_string(late.lParam)).kind, RefreshKind::Failure);
  // Anything a late answer had posted would still be in the queue; it is delivered before
  // counting.
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(window_.Of(VornNetForPC_Login).size(), 2u);  // the stopped request posts nothing
}

TEST_F(LoginDlgTest, LogoutEndsBothSessions) {
  ASSERT_TRUE(LoginSynchronously(*auth_, *settings_, kAuthWaitLimitMs).loggedIn);
  // The traffic session is seen open first, otherwise its being empty after the logout would prove
  // nothing.
  ASSERT_FALSE(accounts_->VICSSessionOf(kUser).empty());
  LogoutAndWait(*auth_, *settings_, kAuthWaitLimitMs);
  EXPECT_EQ(accounts_->MapSessionOf(kUser), "");
  EXPECT_EQ(accounts_->VICSSessionOf(kUser), "");
  const SyncLoginResult wrong = [&] {
    // The synchronous login takes the account from the settings, so saving a wrong password is
    // enough to have it refused.
    settings_->SaveLoginInfo(kUser, "wrong", 1);
    return LoginSynchronously(*auth_, *settings_, kAuthWaitLimitMs);
  }();
  EXPECT_FALSE(wrong.loggedIn);
  EXPECT_EQ(GoOnlineLoginFailure(wrong.code).dialogState, kLoginStateWrongAccount);
}

TEST_F(LoginDlgTest, ProxyDialogShowsAndStoresTheProxyAccount) {
  std::string user, password;
  std::vector<bool> openAfterFocus;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    // A cast to a reference throws std::bad_cast when another kind of dialog turns up, so a wrong
    // one cannot pass unnoticed.
    auto& proxy = dynamic_cast<CProxyDlg&>(d);
    user = proxy.UserEdit().GetWindowText();
    password = proxy.PasswordEdit().GetWindowText();
    // The account fields take Latin text: their input method closes whenever they get the focus.
    for (plat::ctl::Edit* edit : {&proxy.UserEdit(), &proxy.PasswordEdit()}) {
      // Opened by hand first: only then does a closed input method after the focus show that the
      // focus closed it.
      plat::ctl::SetInputMethodOpen(edit->Handle(), true);
      edit->SetFocus();
      plat::Application::ProcessEventsUntil([edit] { return edit->HasFocus(); }, 60000);
      openAfterFocus.push_back(plat::ctl::IsInputMethodOpen(edit->Handle()));
    }
    proxy.UserEdit().SetWindowText("newuser");
    proxy.PasswordEdit().SetWindowText("np@ss");
    proxy.SendMessage(WM_COMMAND, IDOK, 0);
    // The OK sent above has already ended the dialog with IDOK, and DoModal gives that result, not
    // this one.
    return IDCANCEL;
  });
  CProxyDlg proxy(window_.Handle(), *settings_);
  EXPECT_EQ(proxy.DoModal(), IDOK);
  plat::dlg::SetModalDialogResponder({});
  EXPECT_EQ(user, "proxyuser");
  EXPECT_EQ(password, "pxpass");
  EXPECT_EQ(openAfterFocus, (std::vector<bool>{false, false}));
  EXPECT_EQ(settings_->GetProxyUserName(), "newuser");
  EXPECT_EQ(settings_->GetProxyPassword(), "np@ss");
  EXPECT_EQ(sandbox_->ReadFile("Registry/user.reg").find("np@ss"), std::string::npos);
}

TEST_F(LoginDlgTest, OfflineNoticeWithTheBoxTickedIsNotShownAgain) {
  int shown = 0;
  bool tick = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    ++shown;
    auto& notice = dynamic_cast<COfflineNoticeDlg&>(d);
    // A click on the label toggles the box.
    if (tick) notice.Label().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(2, 2));
    notice.SendMessage(WM_COMMAND, IDOK, 0);
    return IDCANCEL;
  });
  // Three runs in turn: without the tick the dialog shows and the bit stays clear; with it the bit
  // is returned and stored; the third finds the bit, returns 0 and opens nothing, so shown stays
  // at 2.
  EXPECT_EQ(RunOfflineNotice(*settings_, window_.Handle()), IDOK);
  EXPECT_EQ(settings_->Registry().Values().settingFlag & kOfflineNoticeOffBit, 0);
  tick = true;
  EXPECT_EQ(RunOfflineNotice(*settings_, window_.Handle()), kOfflineNoticeOffBit);
  EXPECT_NE(settings_->Registry().Values().settingFlag & kOfflineNoticeOffBit, 0);
  EXPECT_EQ(RunOfflineNotice(*settings_, window_.Handle()), 0);
  EXPECT_EQ(shown, 2);
  plat::dlg::SetModalDialogResponder({});
}

// The help button "困ったときは" opens the support page in the browser and
// tells the user when the browser cannot be started; the dialog stays open.
TEST_F(LoginDlgTest, HelpButtonOpensTheSupportPage) {
  for (const bool browserStarts : {true, false}) {
    boxes_.clear();
    // The opener lives for one round; with browserStarts false it still records the address but
    // reports a failure, so the address is the same in both rounds and only the message differs.
    plat::shell::RecordingOpener opener(browserStarts);
    CLoginDlg dlg(window_.Handle(), *settings_, *auth_, host_);
    dlg.startupMode = 0;
    LoginResponder responder([](CLoginDlg& d) {
      d.SendMessage(WM_COMMAND, MakeWParam(login_ids::kHelp, BN_CLICKED), 0);
      EXPECT_FALSE(d.Finished().has_value());
      d.SendMessage(WM_COMMAND, IDCANCEL, 0);
    });
    RunLoginDialog(dlg, *auth_, host_, 1);
    EXPECT_EQ(opener.Urls(), std::vector<std::string>{"http://support.ini.example/help"});
    EXPECT_EQ(boxes_, browserStarts ? std::vector<std::string>{}
                                    : std::vector<std::string>{"ブラウザの起動に失敗しました。"_sj});
  }
}

TEST_F(LoginDlgTest, SupportPageAddressesAndFailures) {
  struct Case {
    const char* address;
    bool browserStarts;
    std::vector<std::string> opened;
    std::vector<std::string> told;
  };
  const Case cases[] = {
      {"help.example/faq", true, {"http://help.example/faq"}, {}},
      {"help.example/faq", false, {"http://help.example/faq"}, {"ブラウザの起動に失敗しました。"_sj}},
      {"", true, {}, {"URLが設定されていません。"_sj}},
      // An address that would steer the page elsewhere is refused by the shell.
      {"evil.example\r\nx", true, {}, {"ブラウザの起動に失敗しました。"_sj}},
  };
  for (const Case& c : cases) {
    boxes_.clear();
    plat::shell::RecordingOpener opener(c.browserStarts);
    OpenSupportPage(host_, c.address, window_.Handle());
    EXPECT_EQ(opener.Urls(), c.opened) << c.address;
    EXPECT_EQ(boxes_, c.told) << c.address;
  }
}

}  // namespace
}  // namespace servicetest

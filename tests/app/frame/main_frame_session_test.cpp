// The main frame's session against the local test service: the refresh
// timer, the switch between online and offline with its failure messages,
// and the session check.
#include <gtest/gtest.h>

#include <chrono>

#include "app/common/registered_messages.h"
#include "app/common/registry_key.h"
#include "app/frame/login_dlg.h"
#include "app/frame/session_rules.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "tests/app/frame/app_frame_test.h"
#include "tests/service/mybox_service.h"
#include "tests/service/paint_watch.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;

namespace frametest {
namespace {

const std::string kOfflineStart = "オフラインモードで起動します。"_sj;

void Put32(std::string& record, std::size_t at, std::uint32_t value) {
  for (int i = 0; i < 4; ++i) record[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// A login answer of the service's form: the code, a session id, the end and
// issue times `lifetime` seconds apart and the user id.
std::string LoginRecord(int code, int lifetime, const std::string& session) {
  std::string record(88, '\0');
  Put32(record, 0, static_cast<std::uint32_t>(code));
  record.replace(4, session.size(), session);
  Put32(record, 36, 1000000000u + static_cast<std::uint32_t>(lifetime));
  Put32(record, 40, 1000000000u);
  record.replace(44, std::string_view(kUser).size(), kUser);
  return record;
}

class FrameSessionTest : public AppFrameTest {
 protected:
  CMainFrame& Start(bool online = true) {
    login_.cancel = !online;
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance());
    shown_.clear();
    links_.calls.clear();
    return *app_->MainFrame();
  }
  // Answers every login with this code and session lifetime.
  void AnswerLogins(int code, int lifetime) {
    service_.Route("GET", accounts_->LoginPath(), [=](const testservice::RecordedRequest&) {
      return testservice::Reply(200, LoginRecord(code, lifetime, "MAP00000000000000000000000000099"));
    });
  }
  bool Called(const std::string& call) const {
    return std::find(links_.calls.begin(), links_.calls.end(), call) != links_.calls.end();
  }
};

TEST_F(FrameSessionTest, StartupLoginWithTheSavedPasswordStartsTheRefreshTimer) {
  CMainFrame& frame = Start();
  EXPECT_EQ(login_.runs, 1);
  EXPECT_EQ(frame.loggedIn, 1);
  EXPECT_EQ(frame.sessionTimerId, static_cast<int>(kSessionTimerId));
  EXPECT_EQ(frame.TimerPeriodMs(), 82800000u);  // the service's 86400 s less an hour
  EXPECT_EQ(frame.LoginDialog().startupMode, 0);
}

TEST_F(FrameSessionTest, RefreshRestartsTheTimerWithThePeriodOfTheNewSession) {
  testservice::MyBoxService myBox(service_, testservice::MyBoxService::EachAidItsOwnUser());
  CMainFrame& frame = Start();
  const struct {
    int lifetime;
    std::uint32_t periodMs;
  } cases[] = {{7200, 3600000u}, {4199, 4259000u}, {4200, 600000u}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lifetime);
    AnswerLogins(0, c.lifetime);
    frame.SendMessage(WM_TIMER, kSessionTimerId, 0);
    EXPECT_EQ(frame.sessionTimerId, 0);  // killed while the refresh runs
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return frame.sessionTimerId != 0; }, 60000));
    EXPECT_EQ(frame.TimerPeriodMs(), c.periodMs);
    EXPECT_EQ(frame.loggedIn, 1);
    EXPECT_EQ(frame.onlineFlag, 1);
    EXPECT_EQ(frame.netStatus, 0);
  }
  EXPECT_TRUE(shown_.empty());
}

TEST_F(FrameSessionTest, FailedRefreshGoesOfflineWithItsMessage) {
  const struct {
    const char* name;
    int code;  // the login's answer; -1: the server fails
    std::string shown;
    int dialogState;  // the login dialog's state when it opened; 0: not opened
  } cases[] = {
      {"server error", -1, "サーバにアクセスできませんでした。"_sj + kOfflineStart, 0},
      {"server trouble", 2, "サーバにトラブルが発生しています。"_sj + kOfflineStart, 0},
      {"wrong account", testservice::kAccountRefused, std::string(kWrongAccountReloginText), kLoginStateWrongAccount},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAccounts();
    ResetInstall();
    CMainFrame& frame = Start();
    login_ = LoginPerson{};
    login_.cancel = true;
    if (c.code == -1) {
      service_.SetFault(accounts_->LoginPath(), testservice::Fault{.status = 500});
    } else {
      AnswerLogins(c.code, 86400);
    }
    frame.SendMessage(WM_TIMER, kSessionTimerId, 0);
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return frame.netStatus == 1; }, 60000));
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{c.shown});
    EXPECT_EQ(frame.onlineFlag, 0);
    EXPECT_EQ(frame.loggedIn, 0);
    EXPECT_EQ(frame.sessionTimerId, 0);
    EXPECT_EQ(login_.openedStates, c.dialogState == 0 ? std::vector<int>{} : std::vector<int>{c.dialogState});
    service_.ClearFault(accounts_->LoginPath());
    app_->ExitInstance();
    app_.reset();
  }
}

TEST_F(FrameSessionTest, UserIdComesFromTheLoginAnswerOnly) {
  CMainFrame& online = Start();
  EXPECT_EQ(online.UpdateUID(), 1);
  EXPECT_FALSE(online.GetUserID().empty());
  app_->ExitInstance();
  app_.reset();
  // A login answer without a user id: the start-up goes offline.
  service_.Route("GET", accounts_->LoginPath(), [](const testservice::RecordedRequest&) {
    std::string record = LoginRecord(0, 86400, "MAP00000000000000000000000000099");
    std::fill(record.begin() + 44, record.end(), '\0');
    return testservice::Reply(200, record);
  });
  CMainFrame& anonymous = Start();
  EXPECT_EQ(anonymous.UpdateUID(), 0);
  EXPECT_TRUE(anonymous.GetUserID().empty());
  EXPECT_EQ(anonymous.onlineFlag, 0);
  EXPECT_EQ(anonymous.netStatus, 1);
}

TEST_F(FrameSessionTest, GoingOfflineLogsOutAndGoingOnlineLogsInAgain) {
  testservice::MyBoxService myBox(service_, testservice::MyBoxService::EachAidItsOwnUser());
  CMainFrame& frame = Start();
  ASSERT_FALSE(accounts_->MapSessionOf(kUser).empty());
  frame.GoOffline();
  EXPECT_EQ(accounts_->MapSessionOf(kUser), "");
  EXPECT_EQ(accounts_->VICSSessionOf(kUser), "");
  EXPECT_EQ(frame.onlineFlag, 0);
  EXPECT_EQ(frame.netStatus, 1);
  EXPECT_EQ(frame.loggedIn, 0);
  EXPECT_EQ(frame.sessionTimerId, 0);
  EXPECT_TRUE(Called("online-buttons-off") && Called("relogin-off"));
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(plat::IsWindow(frame.Handle()));  // the logout answer does not close the program

  links_.calls.clear();
  frame.GoOnline();
  EXPECT_FALSE(accounts_->MapSessionOf(kUser).empty());
  EXPECT_EQ(frame.onlineFlag, 1);
  EXPECT_EQ(frame.netStatus, 0);
  EXPECT_EQ(frame.loggedIn, 1);
  EXPECT_EQ(frame.sessionTimerId, static_cast<int>(kSessionTimerId));
  EXPECT_TRUE(Called("online-buttons-on") && Called("relogin-on"));
  EXPECT_EQ(login_.runs, 1);  // the stored account logs in without the dialog
  EXPECT_TRUE(shown_.empty());
}

// A start whose login was cancelled is offline in the communication picture
// too, so the switch to online acts: it logs in with the stored account.
TEST_F(FrameSessionTest, OfflineStartShowsOfflineAndTheSwitchToOnlineLogsIn) {
  CMainFrame& frame = Start(false);
  EXPECT_EQ(frame.onlineFlag, 0);
  EXPECT_EQ(frame.netStatus, 1);
  EXPECT_TRUE(accounts_->MapSessionOf(kUser).empty());

  // Without the session's AID the login dialog asks again; this time OK.
  login_.cancel = false;
  frame.GoOnline();
  EXPECT_EQ(login_.runs, 2);
  EXPECT_FALSE(accounts_->MapSessionOf(kUser).empty());
  EXPECT_EQ(frame.onlineFlag, 1);
  EXPECT_EQ(frame.netStatus, 0);
  EXPECT_EQ(frame.loggedIn, 1);
}

// Going online applies what the package update renewed, probes the
// favourites service and keeps the favourite views of the same account.
TEST_F(FrameSessionTest, SwitchToOnlineAppliesTheRenewalAndProbesTheFavourites) {
  testservice::MyBoxService myBox(service_, testservice::MyBoxService::EachAidItsOwnUser());
  CMainFrame& frame = Start();
  frame.GoOffline();
  // The logout answer reaches the frame before the next click can.
  plat::Application::ProcessPendingEvents();
  app_->Settings().Registry().SetIconVer(1);  // the service offers newer icons
  links_.renewal = PackageRenewal{.layers = true, .icons = true};
  links_.calls.clear();
  frame.GoOnline();
  EXPECT_TRUE(Called("package-update") && Called("map-colours") && Called("genre-icons"));
  EXPECT_FALSE(Called("switch-timings") || Called("clear-favourites"));
  EXPECT_EQ(frame.favouritesUsable, 1);
  EXPECT_EQ(links_.favouritesBusy, 0);
  EXPECT_TRUE(shown_.empty());
}

// An online start that installs a newer genre icon set reads the
// program's own icon set again (read before the frame was made), so that
// the icon window and the lists draw the new icons; the map control, made
// afterwards, reads the new set itself.
TEST_F(FrameSessionTest, AStartThatInstallsNewerIconsReadsTheGenreIconsAgain) {
  auto machine = plat::reg::RegKey::Create(plat::reg::Hive::LocalMachine, kProgramRegistryKey);
  ASSERT_TRUE(machine && machine->SetDword("IconVer", 1));  // the service offers newer icons
  links_.renewal = PackageRenewal{.icons = true};
  login_.cancel = false;
  app_ = MakeApp();
  ASSERT_TRUE(app_->InitInstance());
  ASSERT_TRUE(Called("package-update"));
  EXPECT_TRUE(Called("genre-icons"));
}

// Another account's login empties the favourite views; without the
// favourites service the switch says so and marks the palette busy.
TEST_F(FrameSessionTest, SwitchToOnlineWithAnotherAccountEmptiesTheFavouriteViews) {
  accounts_->AddAccount("jiro", "pw");
  CMainFrame& frame = Start(false);
  login_.cancel = false;
  login_.act = [](CLoginDlg& d) {
    d.IdEdit().SetWindowText("jiro");
    d.PasswordEdit().SetWindowText("pw");
  };
  frame.GoOnline();
  EXPECT_EQ(frame.onlineFlag, 1);
  EXPECT_EQ(app_->Settings().GetID(), "jiro");
  EXPECT_TRUE(Called("clear-search-results") && Called("clear-genres") && Called("clear-favourites"));
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"お気に入りサーバとの接続を回復できませんでした。"_sj});
  EXPECT_EQ(frame.favouritesUsable, 0);
  EXPECT_EQ(links_.favouritesBusy, 1);
}

TEST_F(FrameSessionTest, FailedSwitchToOnlineTellsWhyAndStaysOffline) {
  const struct {
    const char* name;
    int code;  // the login's answer; -1 the server fails, -2 the proxy asks for authentication
    std::vector<std::string> shown;
    std::vector<int> dialogStates;
  } cases[] = {
      {"server error", -1, {"サーバにアクセスできませんでした。"_sj + kOfflineStart}, {}},
      {"server trouble", 2, {"サーバにトラブルが発生しています。"_sj + kOfflineStart}, {}},
      {"proxy authentication", -2, {}, {kLoginStateAccessFailed}},
      {"wrong account", testservice::kAccountRefused, {std::string(kWrongAccountReloginText)}, {kLoginStateWrongAccount}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ResetAccounts();
    ResetInstall();
    CMainFrame& frame = Start();
    frame.GoOffline();
    login_ = LoginPerson{};
    login_.cancel = true;
    if (c.code == -1) {
      service_.SetFault(accounts_->LoginPath(), testservice::Fault{.status = 500});
    } else if (c.code == -2) {
      service_.SetFault(accounts_->LoginPath(), testservice::Fault{.status = 407});
    } else {
      AnswerLogins(c.code, 86400);
    }
    shown_.clear();
    frame.GoOnline();
    EXPECT_EQ(ShownTexts(), c.shown);  // a cancelled dialog adds nothing
    EXPECT_EQ(login_.openedStates, c.dialogStates);
    EXPECT_EQ(frame.onlineFlag, 0);
    EXPECT_EQ(frame.netStatus, 1);
    EXPECT_EQ(frame.loggedIn, 0);
    service_.ClearFault(accounts_->LoginPath());
    app_->ExitInstance();
    app_.reset();
  }
}

// Going offline clears the route panes that wait for points or show a
// searched route (neither can be searched offline); a search on its way is
// left to its answer. The switches follow each other without a pause.
TEST_F(FrameSessionTest, GoingOfflineClearsAnIdleRoute) {
  const struct {
    bool visible, searching, shown, cleared;
  } cases[] = {{true, false, false, true}, {true, false, true, true}, {true, true, false, false},
               {false, false, false, false}};
  CMainFrame& frame = Start();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.visible << c.searching << c.shown);
    links_.routeVisible = c.visible;
    links_.routeSearching = c.searching;
    links_.routeDone = c.shown;
    links_.calls.clear();
    frame.GoOffline();
    EXPECT_EQ(Called("route-reset-1"), c.cleared);
    frame.GoOnline();
    ASSERT_EQ(frame.onlineFlag, 1);
  }
}

TEST_F(FrameSessionTest, SessionCheckAnswersCloseTheProgramOrGoOffline) {
  const struct {
    const char* answer;
    int closeBefore;
    bool result;
    int closeAfter;
    bool closePosted;
    int netStatus;
    bool message;
  } cases[] = {
      {"0,taro", 0, true, 0, false, 0, false},  // the user's own live session
      {"1", 0, false, 2, true, 0, true},        // double login
      {"3", 0, false, 2, true, 0, true},
      {"4", 0, false, 2, true, 0, true},
      {"0,jiro", 0, false, 2, true, 0, true},  // another user's session
      {"2", 0, true, 0, false, 1, false},      // offline
      {"1", 1, false, 1, false, 0, false},     // while the user closes: no message
      // A maintenance page in the service's place is a check that could
      // not be made: the program carries on as it is.
      {"<html>\n<body>Under maintenance</body>\n</html>\n", 0, true, 0, false, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.answer) + " close " + std::to_string(c.closeBefore));
    ResetInstall();
    CMainFrame& frame = Start();
    accounts_->SetCheckAidAnswer(std::string(c.answer));
    frame.closeState = c.closeBefore;
    EXPECT_EQ(frame.CheckSession(), c.result);
    EXPECT_EQ(frame.closeState, c.closeAfter);
    EXPECT_EQ(plat::HasQueuedMessage(frame.Handle(), WM_CLOSE), c.closePosted);
    EXPECT_EQ(frame.netStatus, c.netStatus);
    EXPECT_EQ(frame.onlineFlag, c.netStatus == 1 ? 0 : 1);
    EXPECT_EQ(ShownTexts(), c.message ? std::vector<std::string>{std::string(kDoubleLoginText)}
                                      : std::vector<std::string>{});
    accounts_->SetCheckAidAnswer(std::nullopt);
    app_->ExitInstance();
    app_.reset();
  }
  // Offline there is nothing to check.
  ResetInstall();
  CMainFrame& offline = Start(false);
  accounts_->SetCheckAidAnswer(std::string("1"));
  EXPECT_TRUE(offline.CheckSession());
  EXPECT_EQ(offline.closeState, 0);
}

// The session check while the service holds back its answer: the frame
// waits no longer than its limit, the windows painting under the wait
// cursor meanwhile (a window changed from another thread is painted), the
// cursor comes back, and a check that could not be made lets the command
// go on without a word, as a page that is not the service's does.
TEST_F(FrameSessionTest, ASilentServiceHoldsTheSessionCheckToItsLimitWithTheWindowsPainting) {
  CMainFrame& frame = Start();
  frame.authWaitLimitMs = 4000;
  testservice::PaintProbe probe;
  ASSERT_TRUE(probe.Create(0, RECT{0, 0, 40, 40}, WS_POPUP | WS_VISIBLE));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return probe.paints.load() > 0; }, 10000));  // on screen
  const HCURSOR wait = plat::LoadStandardCursor(IDC_WAIT);
  testservice::HeldAnswer held;
  service_.SetFault(testservice::AccountService::kCheckAidPath, held.Hold());
  testservice::PaintWatch watch(probe, held, std::chrono::seconds(1), false);
  const auto start = std::chrono::steady_clock::now();
  const bool result = frame.CheckSession();
  const auto waited = std::chrono::steady_clock::now() - start;
  watch.Join();
  held.Release();
  EXPECT_LT(waited, testservice::HeldAnswer::kMaxHold);  // ended by the frame's limit, not by an answer
  EXPECT_GT(watch.paintsInWait.load(), 0);
  EXPECT_TRUE(watch.waitCursor.load());
  EXPECT_NE(plat::ShownCursorForTest(), wait);
  EXPECT_TRUE(result);
  EXPECT_EQ(frame.closeState, 0);
  EXPECT_EQ(frame.onlineFlag, 1);
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
  probe.Destroy();
}

}  // namespace
}  // namespace frametest

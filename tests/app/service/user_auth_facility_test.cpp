// The authentication client against the local test service.
#include "app/service/user_auth_facility.h"

#include <chrono>
#include <functional>

#include "app/common/registered_messages.h"
#include "platform/fs/fs.h"
#include "platform/net/session.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/service/service_fixture.h"

using namespace plat::literals;
using namespace std::chrono_literals;
using testservice::Fault;
using testservice::RecordedRequest;
using testservice::Reply;

namespace servicetest {
namespace {

// Adds a client wired to the fixture's settings and window. Tests that call UseServers again must
// repeat the wiring of SetUp, because the client is bound to the settings object it was built
// from.
class UserAuthTest : public ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    // A marker value: a login that succeeds must replace it, and a failed, stopped or traffic
    // login must leave it alone.
    settings_->SetAID("OLD-AID");
    auth_ = std::make_unique<CUserAuthFacility>(*settings_);
    auth_->SetAccessInfo(window_.Handle(), kAuthCid, kAuthSid, kVicsCid, kVicsSid);
    auth_->SetDialogTarget(1, 0);
  }
  void TearDown() override {
    // The client goes before the base class destroys the settings it was given by reference.
    auth_.reset();
    ServiceClientTest::TearDown();
  }
  // Logs in and waits for the result message; returns it.
  Received LoginAndWait(const char* password, std::size_t nth = 1) {
    // nth counts the login messages recorded since the window was created or cleared, not since
    // this call, so a test's second login passes 2. If the message is missing, the failed
    // expectation is recorded and an all-zero Received comes back.
    EXPECT_EQ(auth_->Login(kUser, password, 1), 1);
    EXPECT_TRUE(WaitFor(VornNetForPC_Login, nth));
    const auto got = window_.Of(VornNetForPC_Login);
    return got.size() >= nth ? got[nth - 1] : Received{};
  }

  std::unique_ptr<CUserAuthFacility> auth_;
};

// Follows one good login through its whole path: the result message, the fields parsed from the
// answer, the request the service saw, and the runtime log.
TEST_F(UserAuthTest, LoginStoresTheAnswerAndSendsEveryValueEncoded) {
  const Received r = LoginAndWait(kPassword);
  EXPECT_EQ(r.wParam, 1u);
  EXPECT_EQ(r.lParam, 0);
  const std::string aid = accounts_->MapSessionOf(kUser);
  ASSERT_EQ(aid.size(), 32u);  // fills its field without a NUL
  EXPECT_EQ(auth_->IsLoggedIn(), 1);
  EXPECT_EQ(auth_->GetSessionID(), aid);
  EXPECT_EQ(settings_->GetAID(), aid);
  EXPECT_EQ(auth_->GetSessionLifetime(), 86400);
  EXPECT_EQ(auth_->GetUserID(), kUser);
  EXPECT_EQ(auth_->GetResultCode(), "0");
  const UserLimits limits = auth_->GetLimits();
  EXPECT_EQ(limits.favourites, 500);
  EXPECT_EQ(limits.folders, 20);
  EXPECT_EQ(limits.groups, 10);
  EXPECT_EQ(limits.groupMembers, 30);
  EXPECT_EQ(limits.groupObjects, -1);  // low byte 0xFF read as signed

  const auto requests = service_.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  EXPECT_EQ(requests[0].path, "/login_test.cgi");
  // The password holds the characters that have a meaning in a query: & becomes %26, = becomes
  // %3D, + becomes %2B, % becomes %25 and the space becomes +. Sent raw, its value would end at
  // the first & and arrive as "p".
  EXPECT_EQ(requests[0].query, "cid=10001&sid=20001&uid=taro&password=p%26a%3Ds%2Bs%25w+d&limit=86400&endian=L");
  EXPECT_EQ(testservice::FormValue(requests[0].query, "password"), kPassword);

  const std::string log = RuntimeLog();
  EXPECT_NE(log.find(" : Login URL:[http://" + accounts_->Host() + "/login_test.cgi?"), std::string::npos) << log;
  EXPECT_NE(log.find(" : リターンコード:[0]\n\n"_sj), std::string::npos) << log;
  // Neither form of the password may reach the log. The fragment p&a also catches a password
  // logged only in part, and 20001 is the sid from the query.
  for (const std::string& secret : {std::string(kPassword), std::string("p%26a%3Ds%2Bs%25w+d"), std::string("p&a"),
                                   std::string("20001")})
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
}

// In these cases wParam tells whether the service answered with a result code (1) or the request
// failed (0). lParam then carries the service's code, or -2 for status 407 and -1 for the other
// failures.
TEST_F(UserAuthTest, FailedLoginsReportTheirResultAndKeepTheSettingsSession) {
  DeadPort dead;
  struct Case {
    const char* name;
    std::function<void()> arrange;
    WPARAM wParam;
    LPARAM lParam;
  };
  const std::string loginPath = accounts_->LoginPath();
  // The first case needs no arrangement, because the wrong password alone makes the service
  // refuse. The 40 zero bytes begin with a code of 0 but hold no valid record, so a zero code
  // alone must not count as a login. The unreachable case comes last because it replaces the
  // settings and turns the client away from the test service.
  const Case cases[] = {
      {"refused", [] {}, 1, testservice::kAccountRefused},
      {"proxy authentication", [&] { service_.SetFault(loginPath, Fault{.status = 407}); }, 0, -2},
      {"server error", [&] { service_.SetFault(loginPath, Fault{.status = 500}); }, 0, -1},
      {"cut short", [&] { service_.SetFault(loginPath, Fault{.cutAfter = 40}); }, 0, -1},
      {"code 0 without its record",
       [&] { service_.Route("GET", loginPath, [](const RecordedRequest&) { return Reply{200, std::string(40, '\0')}; }); },
       0, -1},
      {"less than a code",
       [&] { service_.Route("GET", loginPath, [](const RecordedRequest&) { return Reply{200, std::string(3, '\0')}; }); },
       0, -1},
      {"unreachable", [&] { UseServers(dead.Host(), dead.Host(), dead.Host(), 0); }, 0, -1},
  };
  // The window keeps the messages of earlier cases, so the case with index i waits for login
  // message i + 1.
  std::size_t nth = 0;
  for (const Case& c : cases) {
    // The client is dropped before arrange runs, because arrange may replace the settings object
    // it was built on.
    auth_.reset();
    c.arrange();
    auth_ = std::make_unique<CUserAuthFacility>(*settings_);
    auth_->SetAccessInfo(window_.Handle(), kAuthCid, kAuthSid, kVicsCid, kVicsSid);
    auth_->SetDialogTarget(1, 0);
    // Set after arrange, since UseServers loads new settings that wouldn't hold the marker.
    settings_->SetAID("OLD-AID");
    const Received r = LoginAndWait("wrong password", ++nth);
    EXPECT_EQ(r.wParam, c.wParam) << c.name;
    EXPECT_EQ(r.lParam, c.lParam) << c.name;
    EXPECT_EQ(auth_->IsLoggedIn(), 0) << c.name;
    // The result code is the same number as lParam, as text: "-2" for the proxy case.
    EXPECT_EQ(auth_->GetResultCode(), std::to_string(c.lParam)) << c.name;
    EXPECT_EQ(settings_->GetAID(), "OLD-AID") << c.name;
  }
  EXPECT_NE(RuntimeLog().find("失敗: Error[12029], Context[1]\n"_sj), std::string::npos);
}

TEST_F(UserAuthTest, LoginResultGoesToTheLoginDialogOrToTheNotifyWindowWhenAskedFor) {
  MessageWindow dialog;
  ASSERT_TRUE(dialog.Create(0, RECT{0, 0, 20, 20}, WS_OVERLAPPED));
  // With 0 as the first argument the result goes to the given dialog, with 1 to the window from
  // SetAccessInfo. The dialog handle is still passed in the second call, which shows that the flag
  // decides and not the handle.
  auth_->SetDialogTarget(0, dialog.Handle());
  ASSERT_EQ(auth_->Login(kUser, kPassword, 1), 1);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return dialog.Of(VornNetForPC_Login).size() == 1; }, 60000));
  EXPECT_EQ(dialog.Of(VornNetForPC_Login)[0].lParam, 0);

  auth_->SetDialogTarget(1, dialog.Handle());
  settings_->SetAID("OLD-AID");
  ASSERT_EQ(auth_->Login(kUser, kPassword, 0), 1);  // post flag 0: nobody is told
  // The worker hands the session to the settings on the GUI thread while this wait serves it.
  ASSERT_TRUE(auth_->WaitForWorker(60000));
  // The post flag silences only the message; the new session is stored in the settings all the
  // same.
  EXPECT_EQ(settings_->GetAID(), accounts_->MapSessionOf(kUser));
  ASSERT_EQ(auth_->Login(kUser, kPassword, 1), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_Login));
  // Delivers whatever is still queued, so a stray second message would be counted below.
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(window_.Of(VornNetForPC_Login).size(), 1u);
  EXPECT_EQ(dialog.Of(VornNetForPC_Login).size(), 1u);
  // Three logins but two messages: one to the dialog, one to the notify window and none for the
  // login with post flag 0.
  EXPECT_EQ(service_.RequestCount(), 3u);
}

// Runs three logouts with the same session id, so the expected message count rises from 1 to 3 and
// each result is read at its own index.
TEST_F(UserAuthTest, LogoutEndsTheSession) {
  ASSERT_EQ(LoginAndWait(kPassword).lParam, 0);
  const std::string aid = auth_->GetSessionID();
  ASSERT_EQ(auth_->Logout(aid), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_Logout));
  EXPECT_EQ(window_.Of(VornNetForPC_Logout)[0].wParam, 1u);
  EXPECT_EQ(window_.Of(VornNetForPC_Logout)[0].lParam, 0);
  EXPECT_EQ(accounts_->MapSessionOf(kUser), "");
  EXPECT_EQ(testservice::FormValue(service_.Requests().back().query, "aid"), aid);

  // The client doesn't check the id itself: it starts the request again, and the refusal comes
  // from the service.
  ASSERT_EQ(auth_->Logout(aid), 1);  // no longer a session of the service
  ASSERT_TRUE(WaitFor(VornNetForPC_Logout, 2));
  EXPECT_EQ(window_.Of(VornNetForPC_Logout)[1].lParam, testservice::kAccountUnknownSession);

  // The same status gives -2 for a login, so the two requests must not share that mapping.
  service_.SetFault(accounts_->LogoutPath(), Fault{.status = 407});
  ASSERT_EQ(auth_->Logout(aid), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_Logout, 3));
  EXPECT_EQ(window_.Of(VornNetForPC_Logout)[2].wParam, 0u);
  EXPECT_EQ(window_.Of(VornNetForPC_Logout)[2].lParam, -1);  // 407 is no special case for a logout
}

TEST_F(UserAuthTest, TrafficLoginAndLogoutPostNothingAndKeepTheTrafficSession) {
  // The call still succeeds and logs a URL and a return code of 0, as a real logout would. The
  // request count is what shows that nothing went out.
  ASSERT_EQ(auth_->VICSLogout(), 1);  // no traffic session yet: nothing is sent
  ASSERT_TRUE(auth_->WaitForWorker(60000));
  EXPECT_EQ(service_.RequestCount(), 0u);
  EXPECT_NE(RuntimeLog().find("VICSLogout URL:["), std::string::npos);
  EXPECT_NE(RuntimeLog().find("リターンコード:[0]"_sj), std::string::npos);

  ASSERT_EQ(auth_->VICSLogin(kUser, kPassword), 1);
  // No message announces the end of a traffic request, so the test waits for the worker before it
  // reads the session.
  ASSERT_TRUE(auth_->WaitForWorker(60000));
  const std::string vics = accounts_->VICSSessionOf(kUser);
  ASSERT_FALSE(vics.empty());
  EXPECT_EQ(auth_->GetVICSSessionID(), vics);
  EXPECT_EQ(auth_->IsLoggedIn(), 0);  // the map login is another matter
  EXPECT_EQ(settings_->GetAID(), "OLD-AID");

  ASSERT_EQ(auth_->VICSLogout(), 1);
  ASSERT_TRUE(auth_->WaitForWorker(60000));
  EXPECT_EQ(auth_->GetVICSSessionID(), "");
  EXPECT_EQ(accounts_->VICSSessionOf(kUser), "");
  const auto requests = service_.Requests();
  // One login and one logout; the logout without a session added nothing, so index 1 is the real
  // logout.
  ASSERT_EQ(requests.size(), 2u);
  // The traffic logout must identify itself with the traffic cid, not with the one of the map
  // login.
  EXPECT_EQ(testservice::FormValue(requests[1].query, "cid"), kVicsCid);
  EXPECT_EQ(testservice::FormValue(requests[1].query, "aid"), vics);
  // A message posted by mistake could still be in the queue, so it is delivered before the lists
  // are checked for being empty.
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(window_.Of(VornNetForPC_Login).empty());
  EXPECT_TRUE(window_.Of(VornNetForPC_Logout).empty());

  ASSERT_EQ(auth_->VICSLogin(kUser, "wrong"), 1);  // a refusal leaves no traffic session
  ASSERT_TRUE(auth_->WaitForWorker(60000));
  EXPECT_EQ(auth_->GetVICSSessionID(), "");
}

TEST_F(UserAuthTest, ARequestIsRefusedWhileOneRunsAndAStopPostsNothing) {
  // The stalled answer keeps the first request running while the calls below are refused with 0.
  // It also gives StopRequest something to interrupt.
  service_.SetFault(accounts_->LoginPath(), Fault{.stall = testservice::kMaxStall});
  ASSERT_EQ(auth_->Login(kUser, kPassword, 1), 1);
  EXPECT_EQ(auth_->Login(kUser, kPassword, 1), 0);
  EXPECT_EQ(auth_->Logout("x"), 0);
  // Waits until the service has the request, so the stop hits a transfer under way and not a
  // worker that has yet to send.
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 1; }, 60000));
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(auth_->StopRequest(), 1);
  // kPromptly is 15 seconds and the longest stall 30, so a stop that merely waited for the answer
  // to arrive would fail here.
  EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(window_.Of(VornNetForPC_Login).empty());
  EXPECT_EQ(settings_->GetAID(), "OLD-AID");

  service_.ClearFault(accounts_->LoginPath());
  // LoginAndWait expects the first login message here, which fits only because the stopped request
  // posted none.
  EXPECT_EQ(LoginAndWait(kPassword).lParam, 0);  // the next request runs again
}

// The settings name the authority of the HTTPS test service (here relative
// to the program folder, as an install would ship it): the client's login
// reaches the service over verified HTTPS. Without the entry the same
// login fails the certificate check.
TEST_F(UserAuthTest, TrustedCaFileOfTheSettingsLetsTheClientReachTheHttpsService) {
  testservice::TestService secure(testservice::TestService::Scheme::Https);
  ASSERT_TRUE(secure.Start());
  testservice::AccountService secureAccounts(secure, FixtureAccountOptions());
  secureAccounts.AddAccount(kUser, kPassword);
  // The authority is copied into the program folder of the sandbox, so the entry can name it by
  // file name alone.
  std::string pem;
  ASSERT_TRUE(plat::fs::ReadFile(plat::fs::FromNative(secure.CaFile()), pem));
  ASSERT_TRUE(sandbox_->WriteFile("Bin/testca.pem", pem));

  struct Case {
    const char* name;
    std::string extra;
    int answered;
  };
  // answered is the expected wParam and also decides the rest: 1 means lParam 0 and a session at
  // the HTTPS service, 0 means lParam -1 and no session.
  const Case cases[] = {
      {"without the entry", "", 0},
      {"with the entry", "TrustedCAFile=testca.pem\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Drops the authority a previous case may have set, before the settings are loaded again. The
    // entry in c.extra is then the only thing that differs between the cases.
    plat::net::SetExtraCaFile("");
    auth_.reset();
    // The secure flag is 1 and only the secure server is the HTTPS service. The other two
    // addresses stay on the plain service, so a login that fell back to HTTP would be counted
    // there.
    UseServers(accounts_->Host(), secureAccounts.Host(), accounts_->Host(), 1, c.extra);
    auth_ = std::make_unique<CUserAuthFacility>(*settings_);
    auth_->SetAccessInfo(window_.Handle(), kAuthCid, kAuthSid, kVicsCid, kVicsSid);
    auth_->SetDialogTarget(1, 0);
    // Emptied so that each case can wait for message number 1.
    window_.received.clear();
    const Received r = LoginAndWait(kPassword);
    EXPECT_EQ(r.wParam, static_cast<WPARAM>(c.answered));
    EXPECT_EQ(r.lParam, c.answered == 1 ? 0 : -1);
    EXPECT_EQ(secureAccounts.MapSessionOf(kUser).empty(), c.answered == 0);
  }
  EXPECT_EQ(service_.RequestCount(), 0u);  // nothing went over plain HTTP
}

// Uses two HTTPS services, one with a matching certificate and one issued for another name. The
// pair shows that a trusted authority isn't enough: the name must match the address too.
TEST_F(UserAuthTest, SecureLoginVerifiesTheCertificate) {
  testservice::TestService secure(testservice::TestService::Scheme::Https);
  ASSERT_TRUE(secure.Start());
  testservice::AccountService secureAccounts(secure, FixtureAccountOptions());
  secureAccounts.AddAccount(kUser, kPassword);
  testservice::TestService misnamed(testservice::TestService::Scheme::Https);
  // Set before Start, so the service comes up with a certificate for this name.
  misnamed.SetCertificateNames("DNS:other.example");
  ASSERT_TRUE(misnamed.Start());
  testservice::AccountService misnamedAccounts(misnamed, FixtureAccountOptions());
  misnamedAccounts.AddAccount(kUser, kPassword);

  // Here the authority is set directly and not through a settings entry, and it must be in place
  // before the login connects.
  plat::net::SetExtraCaFile(secure.CaFile());
  auth_.reset();
  UseServers(accounts_->Host(), secureAccounts.Host(), accounts_->Host(), 1);
  auth_ = std::make_unique<CUserAuthFacility>(*settings_);
  auth_->SetAccessInfo(window_.Handle(), kAuthCid, kAuthSid, kVicsCid, kVicsSid);
  auth_->SetDialogTarget(1, 0);
  const Received ok = LoginAndWait(kPassword);
  EXPECT_EQ(ok.wParam, 1u);
  EXPECT_EQ(ok.lParam, 0);
  EXPECT_EQ(settings_->GetAID(), secureAccounts.MapSessionOf(kUser));
  EXPECT_EQ(service_.RequestCount(), 0u);  // nothing went over plain HTTP

  // The misnamed server's authority is trusted, but its name is not 127.0.0.1.
  plat::net::SetExtraCaFile(misnamed.CaFile());
  // Same order as above: drop the client, load settings for the other server, then build and wire
  // a new client.
  auth_.reset();
  UseServers(accounts_->Host(), misnamedAccounts.Host(), accounts_->Host(), 1);
  auth_ = std::make_unique<CUserAuthFacility>(*settings_);
  auth_->SetAccessInfo(window_.Handle(), kAuthCid, kAuthSid, kVicsCid, kVicsSid);
  auth_->SetDialogTarget(1, 0);
  // The message of the successful login is still recorded, so this one is the second.
  const Received refused = LoginAndWait(kPassword, 2);
  EXPECT_EQ(refused.wParam, 0u);
  EXPECT_EQ(refused.lParam, -1);
  // The connection ends at the certificate check, before a request is sent, so the password in the
  // query never reaches the misnamed server.
  EXPECT_EQ(misnamed.RequestCount(), 0u);
  EXPECT_NE(RuntimeLog().find("失敗: Error[12157], Context[1]\n"_sj), std::string::npos);
}

}  // namespace
}  // namespace servicetest

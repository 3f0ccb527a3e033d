// The environment client against the local test service, and its answer readers.
#include "app/service/env_facility.h"

#include <chrono>

#include "app/common/map_service_table.h"
#include "app/common/registry_key.h"
#include "app/common/registered_messages.h"
#include "platform/net/session.h"
#include "platform/registry/registry.h"
#include "tests/app/service/service_fixture.h"

using namespace std::chrono_literals;
using testservice::AccountService;
using testservice::Fault;
using testservice::RecordedRequest;
using testservice::Reply;

namespace servicetest {
namespace {

// The case table gives the layouts. A check answer is code, support flag, newest version, data
// size, data. A get answer is code, first value, service table size, second value, ap table size,
// then the two tables in that order. In "get, both" the sizes 2 and 3 split "svap=" into "sv" and
// "ap=". A non-zero code ends the reading, so Le(9) alone is a complete answer.
TEST(EnvAnswers, BlocksAreReadWithinTheBytesReceived) {
  struct Case {
    const char* name;
    bool check;  // CheckEnv, else GetEnv
    std::string bytes;
    bool ok;
    int code;
  };
  const Case cases[] = {
      {"check, no data", true, Le(0) + Le(1) + Le(620) + Le(0), true, 0},
      {"check, data", true, Le(0) + Le(0) + Le(620) + Le(3) + "abc", true, 0},
      {"check, data cut", true, Le(0) + Le(0) + Le(620) + Le(4) + "abc", false, 0},
      {"check, head cut", true, Le(0) + Le(1) + Le(620), false, 0},
      {"check, server code only", true, Le(9), true, 9},
      {"less than a code", true, std::string(3, '\0'), false, 0},
      {"get, no service table", false, Le(0) + Le(1) + Le(0) + Le(2) + Le(5) + "ap=12", true, 0},
      {"get, both", false, Le(0) + Le(1) + Le(2) + Le(2) + Le(3) + "svap=", true, 0},
      {"get, ap table cut", false, Le(0) + Le(1) + Le(2) + Le(2) + Le(4) + "svap=", false, 0},
      {"get, service table announced beyond the end", false, Le(0) + Le(1) + Le(0x7fffffff) + Le(2) + Le(0) + "x", false, 0},
      {"get, negative size", false, Le(0) + Le(1) + Le(-1) + Le(2) + Le(0), false, 0},
      {"get, server code", false, Le(7) + "junk", true, 7},
  };
  for (const Case& c : cases) {
    // No case expects -99, so a reader that returns true without setting the code is caught. After
    // a failed read the code is not compared.
    int code = -99;
    CheckEnvAnswer check;
    GetEnvAnswer get;
    const bool ok = c.check ? ReadCheckEnvAnswer(c.bytes, code, check) : ReadGetEnvAnswer(c.bytes, code, get);
    EXPECT_EQ(ok, c.ok) << c.name;
    if (ok) {
      EXPECT_EQ(code, c.code) << c.name;
    }
  }
  int code = 0;
  CheckEnvAnswer check;
  ASSERT_TRUE(ReadCheckEnvAnswer(Le(0) + Le(1) + Le(620) + Le(0), code, check));
  EXPECT_EQ(check.supportFlag, 1);
  EXPECT_EQ(check.newestVersion, 620);
  EXPECT_FALSE(check.data);
  GetEnvAnswer get;
  ASSERT_TRUE(ReadGetEnvAnswer(Le(0) + Le(1) + Le(0) + Le(2) + Le(5) + "ap=12", code, get));
  // A size of 0 leaves the table unset instead of giving an empty string, so callers have to test
  // the optional before they use it.
  EXPECT_FALSE(get.serviceTable);
  ASSERT_TRUE(get.apTable);
  EXPECT_EQ(*get.apTable, "ap=12");
  EXPECT_EQ(std::char_traits<char>::length(get.apTable->c_str()), 5u);  // readers stop at the terminating zero
}

class EnvTest : public ServiceClientTest {
 protected:
  // The client is built on the fixture's settings and window, so it is made after the base set-up
  // and destroyed before the base tear-down.
  void SetUp() override {
    ServiceClientTest::SetUp();
    MakeClient();
  }
  void TearDown() override {
    env_.reset();
    ServiceClientTest::TearDown();
  }
  // The new client is constructed before the assignment destroys the old one. Tests that change
  // the settings therefore reset env_ first, so that two clients never overlap.
  void MakeClient() {
    env_ = std::make_unique<CEnvFacility>(*settings_);
    env_->SetAccessInfo(kEnvCid, kEnvSid, "AID&1=2", window_.Handle());
  }
  // WPARAM is unsigned, so a posted -1 arrives as a huge number; going through the signed LPARAM
  // brings back -1.
  static int Code(const Received& r) { return static_cast<int>(static_cast<LPARAM>(r.wParam)); }

  std::unique_ptr<CEnvFacility> env_;
};

TEST_F(EnvTest, CheckEnvThenGetEnvWhoseServiceTablePointsAtTheService) {
  ASSERT_EQ(env_->CheckEnv(615), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_CheckEnv));
  EXPECT_EQ(Code(window_.Of(VornNetForPC_CheckEnv)[0]), 0);
  EXPECT_EQ(window_.Of(VornNetForPC_CheckEnv)[0].lParam, 0);
  EXPECT_EQ(env_->GetResultCode(), 0);
  const CheckEnvAnswer check = env_->GetCheckEnvAnswer();
  EXPECT_EQ(check.supportFlag, 1);
  EXPECT_EQ(check.newestVersion, 620);
  EXPECT_EQ(check.data, AccountService::CheckEnvData());

  ASSERT_EQ(env_->GetEnv(615, 10, 3), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_GetEnv));
  EXPECT_EQ(Code(window_.Of(VornNetForPC_GetEnv)[0]), 0);
  const GetEnvAnswer get = env_->GetGetEnvAnswer();
  EXPECT_EQ(get.firstValue, 1);
  EXPECT_EQ(get.secondValue, 2);
  ASSERT_TRUE(get.serviceTable && get.apTable);
  EXPECT_EQ(*get.serviceTable, accounts_->ServiceTableText());
  EXPECT_EQ(*get.apTable, AccountService::ApTableText());
  // The table must be usable as received: it is loaded from the answer's own bytes, and the URLs
  // looked up must lead back to the local service.
  CMapServiceTable table(settings_->Registry());
  ASSERT_EQ(table.Load(get.serviceTable->c_str(), get.serviceTable->size()), 1);
  EXPECT_EQ(table.GetServiceURL(92), accounts_->Host() + "/cgi-bin/ChkAid.cgi");
  EXPECT_EQ(table.GetServiceURL(4), accounts_->Host() + "/cgi-bin/GetMap.cgi");

  const auto requests = service_.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0].path, "/checkenv.cgi");
  // The id holds both form separators, so it shows the escaping: & becomes %26 and = becomes %3D.
  // Unescaped, the & would end the aid field after "AID".
  EXPECT_EQ(requests[0].body, "cid=10005&sid=20005&aid=AID%261%3D2&clver=615");
  EXPECT_EQ(requests[1].body, "cid=10005&sid=20005&aid=AID%261%3D2&clver=615&sysver=10&apver=3&endian=L");
  EXPECT_EQ(testservice::FormValue(requests[1].body, "aid"), "AID&1=2");
  const std::string log = RuntimeLog();
  // The log writes the posted form as part of the URL with the three identities masked, while
  // clver stays readable.
  EXPECT_NE(log.find(" : getenv URL:[http://" + accounts_->Host() + "/getenv.cgi/cid=****&sid=****&aid=****&clver=615"),
            std::string::npos)
      << log;
}

TEST_F(EnvTest, FailuresPostMinusOneAndKeepNoAnswer) {
  DeadPort dead;
  const std::string getEnv = AccountService::kGetEnvPath;
  struct Case {
    const char* name;
    std::function<void()> arrange;
  };
  const Case cases[] = {
      {"server error", [&] { service_.SetFault(getEnv, Fault{.status = 500}); }},
      {"missing", [&] { service_.SetFault(getEnv, Fault{.status = 404}); }},
      {"cut short", [&] { service_.SetFault(getEnv, Fault{.cutAfter = 30}); }},
      {"blocks beyond the answer",
       [&] {
         // The cut set by the previous case is on this same path and has to go before the route's
         // own answer can be tested.
         service_.ClearFault(getEnv);
         service_.Route("POST", getEnv, [](const RecordedRequest&) {
           // The sizes announce 40 + 40 = 80 bytes but only 50 follow. The service table alone
           // would fit, yet the whole answer must fail and leave that table unset too.
           return Reply{200, Le(0) + Le(1) + Le(40) + Le(2) + Le(40) + std::string(50, 'x')};
         });
       }},
      {"unreachable", [&] { UseServers(dead.Host(), dead.Host(), dead.Host(), 0); }},
  };
  // Messages pile up in the window across the cases, so case n waits for the nth message and reads
  // index n - 1.
  std::size_t nth = 0;
  for (const Case& c : cases) {
    // The old client goes before arrange runs, as the last case replaces the server settings.
    env_.reset();
    c.arrange();
    MakeClient();
    ASSERT_EQ(env_->GetEnv(615, 1, 1), 1);
    ASSERT_TRUE(WaitFor(VornNetForPC_GetEnv, ++nth)) << c.name;
    EXPECT_EQ(Code(window_.Of(VornNetForPC_GetEnv)[nth - 1]), -1) << c.name;
    EXPECT_EQ(env_->GetResultCode(), -1) << c.name;
    EXPECT_FALSE(env_->GetGetEnvAnswer().serviceTable) << c.name;
  }
  // This entry belongs to the unreachable case, where no connection is made at all.
  EXPECT_NE(RuntimeLog().find("Error[12029]"), std::string::npos);
}

TEST_F(EnvTest, IdentitiesAreCutTo32Bytes) {
  // The service gets only the first 32 of the 40 letters, an id it does not know, so it answers
  // with a code and no data.
  const std::string longCid(40, 'c');
  env_->SetAccessInfo(longCid, kEnvSid, "", window_.Handle());
  ASSERT_EQ(env_->CheckEnv(615), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_CheckEnv));
  EXPECT_EQ(Code(window_.Of(VornNetForPC_CheckEnv)[0]), testservice::kAccountUnknownIds);  // a server code as it is
  EXPECT_FALSE(env_->GetCheckEnvAnswer().data);
  EXPECT_EQ(testservice::FormValue(service_.Requests()[0].body, "cid"), std::string(32, 'c'));
}

TEST_F(EnvTest, ASecondStartSupersedesTheFirstAndAStopPostsNothing) {
  GateOpener slow;
  // Requests with clver 1 are held at the gate, which no step of the test opens; others get first
  // value 5 and two tables of size 0. A held request can therefore only end promptly by being
  // stopped.
  service_.Route("POST", AccountService::kGetEnvPath, [gate = slow.gate](const RecordedRequest& r) {
    if (testservice::FormValue(r.body, "clver") == "1") gate->Wait();
    return Reply{200, Le(0) + Le(5) + Le(0) + Le(6) + Le(0)};
  });

  const auto start = std::chrono::steady_clock::now();
  ASSERT_EQ(env_->GetEnv(1, 0, 0), 1);
  // Waiting until the service has the request makes sure that the second start interrupts a
  // transfer in progress, not one still to be sent.
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 1; }, 60000));
  ASSERT_EQ(env_->GetEnv(2, 0, 0), 1);
  ASSERT_TRUE(WaitFor(VornNetForPC_GetEnv));
  EXPECT_EQ(env_->GetGetEnvAnswer().firstValue, 5);

  ASSERT_EQ(env_->GetEnv(1, 0, 0), 1);
  // The count covers the whole test: the first held request, the one that replaced it, and now
  // another held one.
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return service_.RequestCount() == 3; }, 60000));
  env_->StopRequest();
  env_.reset();  // waits for every worker it started
  // If stopping did not break off the held transfers, the client's destruction would wait for the
  // gate and miss this limit.
  EXPECT_LT(std::chrono::steady_clock::now() - start, kPromptly);
  // A message posted by mistake would still be in the queue; handling it here lets the count below
  // see it. The one expected message is that of the second request.
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(window_.Of(VornNetForPC_GetEnv).size(), 1u);
  EXPECT_EQ(Code(window_.Of(VornNetForPC_GetEnv)[0]), 0);
}

// The identities go over verified https unless the settings say 0: with
// the flag 1, and with no flag in the server settings or the registry.
TEST_F(EnvTest, SecureFlagFetchesOverVerifiedHttps) {
  testservice::TestService secure(testservice::TestService::Scheme::Https);
  ASSERT_TRUE(secure.Start());
  AccountService secureAccounts(secure, FixtureAccountOptions());
  // The https service's certificate comes from a local authority, so without this file
  // verification would refuse the connection.
  plat::net::SetExtraCaFile(secure.CaFile());
  plat::reg::RegKey machine = *plat::reg::RegKey::Open(plat::reg::Hive::LocalMachine, kProgramRegistryKey);
  // With the registry value gone, the -1 case has no flag from either source and shows the
  // default, which is https.
  ASSERT_TRUE(machine.DeleteValue("SecureFlag"));
  const struct {
    int iniFlag;  // -1: unset
    bool https;
  } cases[] = {{1, true}, {-1, true}, {0, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.iniFlag);
    env_.reset();
    // Clearing the window makes index 0 this round's message and keeps WaitFor from being
    // satisfied by an earlier one.
    window_.received.clear();
    // Request counts run on through the rounds, so each round compares differences. Both services
    // are counted, so a request that goes to the wrong one fails the test as well.
    const std::size_t plainBefore = service_.RequestCount(), secureBefore = secure.RequestCount();
    UseServers(accounts_->Host(), accounts_->Host(), c.https ? secureAccounts.Host() : accounts_->Host(), c.iniFlag);
    MakeClient();
    ASSERT_EQ(env_->CheckEnv(615), 1);
    ASSERT_TRUE(WaitFor(VornNetForPC_CheckEnv));
    EXPECT_EQ(Code(window_.Of(VornNetForPC_CheckEnv)[0]), 0);
    EXPECT_EQ(secure.RequestCount() - secureBefore, c.https ? 1u : 0u);
    EXPECT_EQ(service_.RequestCount() - plainBefore, c.https ? 0u : 1u);
  }
}

}  // namespace
}  // namespace servicetest

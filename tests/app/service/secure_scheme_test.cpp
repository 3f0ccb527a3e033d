// The clients whose requests carry the account's identities go over
// verified https unless the settings' secure flag is 0.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/common/map_service_table.h"
#include "app/common/registry_key.h"
#include "app/service/aid_check_facility.h"
#include "app/service/info_facility.h"
#include "app/service/mybox_facility.h"
#include "app/service/route_request.h"
#include "app/service/search_facility.h"
#include "app/service/weather_facility.h"
#include "platform/net/session.h"
#include "platform/registry/registry.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"

namespace servicetest {
namespace {

// Starts each client that sends account identities and checks that its request arrives at an https
// service, with the identity in it, while the plain http service receives nothing. SetUp leaves
// the secure flag unset in the settings and the registry and loads a service table that names the
// https service. Each case then starts one client, waits for a request to its CGI, and releases
// the client before the request log is cleared for the next case.
constexpr char kSchemeCid[] = "C&1", kSchemeSid[] = "S1", kSchemeAid[] = "A 1";

class SecureSchemeTest : public ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    ASSERT_TRUE(secure_.Start());
    // The clients verify the server's certificate, so the test service's own CA has to be known
    // before the first request.
    plat::net::SetExtraCaFile(secure_.CaFile());
    secureAccounts_ = std::make_unique<testservice::AccountService>(secure_, FixtureAccountOptions());
    // No flag in the server settings nor in the registry.
    plat::reg::RegKey machine = *plat::reg::RegKey::Open(plat::reg::Hive::LocalMachine, kProgramRegistryKey);
    // The registry is a second source of the flag; a value left there would keep the setting from
    // being unset.
    ASSERT_TRUE(machine.DeleteValue("SecureFlag"));
    // The hosts given here remain those of the base fixture's account service; only the table
    // loaded below leads to the https one. The -1 leaves the flag out of the server settings.
    UseServers(accounts_->Host(), accounts_->Host(), accounts_->Host(), -1);
    // Unset reads as -1, which must stay distinct from the 0 that turns https off.
    ASSERT_EQ(settings_->GetSecureFlag(), -1);
    // Every service of the table on the https service.
    ASSERT_NO_FATAL_FAILURE(LoadServiceTable(table_, *settings_, secureAccounts_->ServiceTableText()));
  }
  void TearDown() override {
    // The account service is built on secure_, so it is released before secure_ stops; the base
    // fixture goes last.
    table_.reset();
    secureAccounts_.reset();
    secure_.Stop();
    ServiceClientTest::TearDown();
  }
  // The requests the https service received for a service tag's CGI.
  std::vector<testservice::RecordedRequest> SecureRequestsTo(const std::string& tag) const {
    // The requests are returned as copies, so they stay valid after the log is cleared.
    std::vector<testservice::RecordedRequest> out;
    for (const auto& r : secure_.Requests())
      if (r.path == "/cgi-bin/" + tag + ".cgi") out.push_back(r);
    return out;
  }

  // Declared before secureAccounts_, which is built on it, so it is also destroyed after it.
  testservice::TestService secure_{testservice::TestService::Scheme::Https};
  std::unique_ptr<testservice::AccountService> secureAccounts_;
  std::unique_ptr<CMapServiceTable> table_;
};

TEST_F(SecureSchemeTest, UnsetFlagSendsEveryIdentifiedRequestOverHttps) {
  tagSROUTECOND route{};
  route.stx = route.edx = 503000000;
  route.sty = route.edy = 128000000;
  // Moves the end away from the start, which the assignments above had made the same point.
  route.edx += 6000;

  struct Case {
    const char* name;
    const char* tag;  // the service's tag in the table, and its CGI name
    // Written as it travels: the space in "A 1" becomes a plus sign, giving aid=A+1.
    std::string identity;  // a form pair the request carries
    // Starts (or makes) the request; the clients live until the case ends.
    std::function<void(std::vector<std::shared_ptr<void>>& keep)> start;
  };
  const HWND notify = window_.Handle();
  const Case cases[] = {
      {"favourite genres", "BoxAllGenre", "aid=A+1",
       [&](auto& keep) {
         auto c = std::make_shared<CMyBoxFacility>(*settings_, *table_);
         c->SetAccessInfo(notify, kSchemeCid, kSchemeSid, kSchemeAid);
         EXPECT_EQ(c->SearchAllGnr(), 1);
         keep.push_back(c);
       }},
      {"favourites session probe", "GetDetailInfo", "aid=A+1",
       [&](auto& keep) {
         auto c = std::make_shared<CMyBoxFacility>(*settings_, *table_);
         c->SetAccessInfo(notify, kSchemeCid, kSchemeSid, kSchemeAid);
         // The result is not looked at; the case only asks where the request went and what it
         // carried.
         c->CheckSession();
         keep.push_back(c);
       }},
      {"news", "SrchNews", "aid=A+1",
       [&](auto& keep) {
         auto c = std::make_shared<CInfoFacility>(*table_, *settings_);
         c->SetAccessInfo(notify, kSchemeCid, kSchemeSid, kSchemeAid);
         EXPECT_EQ(c->SearchNews(), 1);
         keep.push_back(c);
       }},
      {"weather", "Weather", "aid=A+1",
       [&](auto& keep) {
         auto c = std::make_shared<CWeatherFacility>(*table_, *settings_);
         c->SetAccessInfo(kSchemeCid, kSchemeSid, kSchemeAid, notify);
         // Takes the latitude first, while AreaAddress below takes the longitude first.
         EXPECT_EQ(c->WeatherInfo(128000000, 503000000), 1);
         keep.push_back(c);
       }},
      {"area address", "GetAddrStr", "aid=A+1",
       [&](auto& keep) {
         auto c = std::make_shared<CWeatherFacility>(*table_, *settings_);
         c->SetAccessInfo(kSchemeCid, kSchemeSid, kSchemeAid, notify);
         EXPECT_EQ(c->AreaAddress(503000000, 128000000, 3), 1);
         keep.push_back(c);
       }},
      {"address search", "SrchFreeAddr", "aid=A+1",
       [&](auto& keep) {
         auto c = std::make_shared<CSearchFacility>(*settings_, *table_);
         c->SetAccessInfo(notify, kSchemeCid, kSchemeSid, kSchemeAid);
         EXPECT_EQ(c->SearchFreeAddr(1, "13", "x", 0), 1);
         keep.push_back(c);
       }},
      {"phone directory genres (synchronous)", "t_frepoi", "aid=A+1",
       [&](auto& keep) {
         auto c = std::make_shared<CSearchFacility>(*settings_, *table_);
         c->SetAccessInfo(notify, kSchemeCid, kSchemeSid, kSchemeAid);
         c->LoadTPGenreList();
         keep.push_back(c);
       }},
      {"search server probe", "Zip", "cid=" + CFacilityBase::UrlEncode(settings_->GetSearchCID()),
       [&](auto& keep) {
         auto c = std::make_shared<CSearchFacility>(*settings_, *table_);
         // No access info is set here, because the probe identifies itself with the settings'
         // search CID; the expected pair is encoded from that same value.
         c->CheckServerStatus();
         keep.push_back(c);
       }},
      {"session check", "ChkAid", "aid=A+1",
       [&](auto&) { CAidCheckFacility(*settings_, *table_).CheckAid(kSchemeAid); }},
      {"car route", "SrchRoute", "aid=A+1",
       [&](auto& keep) {
         auto c = std::make_shared<CRouteRequest>(*table_);
         c->SetRequestInfo({secureAccounts_->Host(), settings_->GetCachePath(), kSchemeCid, kSchemeSid, kSchemeAid});
         EXPECT_TRUE(c->SearchRoute(route));
         keep.push_back(c);
       }},
      {"pedestrian route", "SrchPRoute", "aid=A+1",
       [&](auto& keep) {
         auto c = std::make_shared<CPRouteRequest>(*table_);
         c->SetRequestInfo({secureAccounts_->Host(), settings_->GetCachePath(), kSchemeCid, kSchemeSid, kSchemeAid});
         EXPECT_TRUE(c->SearchRoute(route));
         keep.push_back(c);
       }},
  };
  // Taken after SetUp, so requests made to the plain service by then do not count against the
  // cases.
  const std::size_t plainBefore = service_.RequestCount();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::shared_ptr<void>> keep;
    c.start(keep);
    // Events are processed while waiting, for at most a minute. A miss is recorded without ending
    // the test, so the remaining cases still run.
    const bool reached = plat::Application::ProcessEventsUntil([&] { return !SecureRequestsTo(c.tag).empty(); }, 60000);
    EXPECT_TRUE(reached) << "no request reached the https service";
    if (reached) {
      const testservice::RecordedRequest request = SecureRequestsTo(c.tag).front();
      // The identity may travel in the query or in the body. The added ampersands close the last
      // pair of each, so aid=A+1 is found at the end too but does not match aid=A+12.
      EXPECT_NE((request.query + "&" + request.body + "&").find(c.identity + "&"), std::string::npos)
          << request.query << " / " << request.body;
    }
    // Released before the log is cleared, so a worker still sending cannot leave a request behind
    // for the next case.
    keep.clear();  // ends the client's worker
    secure_.ClearRequests();
  }
  EXPECT_EQ(service_.RequestCount(), plainBefore);  // nothing went to the plain http service
}

}  // namespace
}  // namespace servicetest

// The map control's requests carry the account's identities: a client that
// was not told otherwise sends every one of them over verified https.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/common/service_table.h"
#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/cache/net_access.h"
#include "mapctrl/engine/download/area_download.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/net/session.h"
#include "tests/mapctrl/map_client_fixture.h"
#include "tests/service/map_data_service.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"

namespace {

// Runs six map client operations against a local https test service and checks that a client left
// on its default scheme reaches it with its account id. SetUp starts the service, trusts its
// certificate, writes an endpoint table naming its host and loads that table, in that order. For
// each case the test builds a new client and download area, runs one operation, then looks for the
// expected path among the requests the service recorded.
class SecureMapRequestsTest : public testing::Test {
 protected:
  void SetUp() override {
    // Keeps loopback requests away from a proxy configured in the environment. Both spellings are
    // set because programs differ in which one they read, and the last argument replaces an
    // existing value.
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    ASSERT_TRUE(sandbox_->ok());
    ASSERT_TRUE(secure_.Start());
    plat::net::SetExtraCaFile(secure_.CaFile());
    secureData_ = std::make_unique<testservice::MapDataService>(secure_);
    // The endpoint table names the https service's host for every map
    // service: a request sent over plain http to it gets no answer.
    ASSERT_TRUE(sandbox_->WriteFile("Bin/Service.dat", secureData_->ServiceTableText()));
    ASSERT_EQ(table_.Load(nullptr, 0), 1);
    cache_ = sandbox_->Path("cache");
    // A fatal assertion inside the helper would return from the helper only; this wrapper makes
    // SetUp stop as well.
    ASSERT_NO_FATAL_FAILURE(pntest::OpenCacheIndex(index_, cache_));
  }
  void TearDown() override {
    // The extra CA file is set through a free function, not on an object of this fixture, so it is
    // cleared here before later tests run.
    plat::net::SetExtraCaFile("");
    secure_.Stop();
  }

  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
  testservice::TestService secure_{testservice::TestService::Scheme::Https};
  std::unique_ptr<testservice::MapDataService> secureData_;
  vistrel::CMapServiceTable table_;
  std::string cache_;
  std::unique_ptr<CCacheUpdInfo> index_;
};

TEST_F(SecureMapRequestsTest, AClientNotToldOtherwiseSendsEveryIdentifiedRequestOverHttps) {
  uint16_t zx = 0, zy = 0;
  ASSERT_EQ(CalcFrameNo('g', pntest::kWorldCentreLon, pntest::kWorldCentreLat, &zx, &zy), 0);
  const POINT sw = pntest::WorldPosition(-300, -300), ne = pntest::WorldPosition(300, 300);

  struct Case {
    const char* name;
    const char* path;  // the CGI the request goes to
    std::function<void(CNetAccess& client, CDownloadArea& area)> run;
  };
  const Case cases[] = {
      {"usable-map list", testservice::kUsableMapPath,
       [](CNetAccess& client, CDownloadArea&) { EXPECT_EQ(client.GetUseableMap(), 0); }},
      {"rectangle list", testservice::kRectListPath,
       [&](CNetAccess& client, CDownloadArea&) {
         std::vector<RectListItem> items;
         EXPECT_EQ(client.GetRectList('g', zx, zy, zx + 1, zy + 1, items), 0);
       }},
      {"map blocks", testservice::kGetMapPath,
       [&](CNetAccess& client, CDownloadArea&) {
         EXPECT_EQ(client.DownloadMapBlock('g', zx, zy, 0x8000, nullptr, 0, nullptr), 0);
       }},
      {"administrative block", testservice::kGetMapPath,
       [&](CNetAccess& client, CDownloadArea&) {
         EXPECT_EQ(client.DownloadAdminBlock('g', zx, zy, nullptr, 0, nullptr), 0);
       }},
      {"area download sizes", testservice::kRectMapSizePath,
       [&](CNetAccess&, CDownloadArea& area) {
         // ASSERT here leaves only this lambda, so the loop below still examines the recorded
         // requests.
         ASSERT_EQ(area.SetDownloadArea(sw.x, sw.y, ne.x, ne.y, 4), 0u);
         uint32_t wide = 0, road = 0, city = 0;
         EXPECT_EQ(area.GetDownloadMapSize(4, &wide, &road, &city), 0u);
       }},
      {"area of an address", testservice::kAreaPath,
       [](CNetAccess&, CDownloadArea& area) { EXPECT_EQ(area.SetDownloadAddr(testservice::kWorldAreaCode, 2), 0u); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two cases expect the same path, kGetMapPath; without clearing, the map block request could
    // satisfy the administrative block case.
    secure_.ClearRequests();
    // A client as the shared fixture opens it, but left on its default scheme.
    auto client = std::make_unique<CNetAccess>(table_, NetAccessHooks{[](std::string_view) {}});
    ASSERT_EQ(client->SetMapServerInfo("maps.example", "C1", "S1"), 0);
    ASSERT_EQ(client->SetAID("A1"), 0);
    ASSERT_EQ(client->SetCacheDir(cache_.c_str()), 0);
    // Declared after client, so it is destroyed first, while the raw pointers it was given are
    // still valid.
    CDownloadArea area(table_);
    area.SetWorkerInfo(client.get(), index_.get(), cache_.c_str());
    c.run(*client, area);
    std::vector<testservice::RecordedRequest> asked;
    for (const testservice::RecordedRequest& r : secure_.Requests())
      if (r.path == c.path) asked.push_back(r);
    // Guards the front() call below; the non-fatal failure and continue let the remaining cases
    // run.
    if (asked.empty()) {
      ADD_FAILURE() << "no request reached the https service";
      continue;
    }
    EXPECT_NE(asked.front().query.find("aid=A1"), std::string::npos) << asked.front().query;
    EXPECT_TRUE(client->IsOnline()) << "a request failed";
  }
}

}  // namespace

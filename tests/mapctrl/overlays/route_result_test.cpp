// The car route object's file and its frames along the route, against the
// map-data routes of the in-process test service, in a sandbox cache.
#include "mapctrl/overlays/route_result.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>

#include "app/common/service_table.h"
#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/cache/net_access.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/overlays/routemaps/route_map_list.h"
#include "platform/fs/fs.h"
#include "tests/service/map_data_service.h"
#include "tests/service/route_service.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"

namespace {

using Clock = std::chrono::steady_clock;

// Runs a CRouteResult through loading, listing, sizing, fetching and cancelling against an
// in-process server, with a real cache folder and index behind it. The fixture builds the chain
// from the bottom up: server, service table, engine client, cache index, then the route object
// that is handed all of these. The tests follow one call order: LoadFile, ListFrames, GetMapList,
// then GetMapData for each listed block. Server faults hold requests open so that cancelling can
// be timed from another thread. Afterwards the index is checked against the frame files on disk.
class RouteResultTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    ASSERT_TRUE(sandbox_->ok());
    ASSERT_TRUE(service_.Start());
    mapData_ = std::make_unique<testservice::MapDataService>(service_);
    ASSERT_TRUE(sandbox_->WriteFile("Bin/Service.dat", mapData_->ServiceTableText()));
    // This call reports success as 1, unlike the calls below, where success is 0.
    ASSERT_EQ(table_.Load(nullptr, 0), 1);
    cache_ = sandbox_->Path("cache");
    // The engine's client: the route's own client asks as this one does.
    engineNet_ = std::make_unique<CNetAccess>(table_, NetAccessHooks{[](std::string_view) {}});
    ASSERT_EQ(engineNet_->SetMapServerInfo("maps.example", "C1", "S1"), 0);
    ASSERT_EQ(engineNet_->SetAID("A1"), 0);
    ASSERT_EQ(engineNet_->SetCacheDir(cache_.c_str()), 0);
    CacheIndexHooks hooks;
    hooks.log = [](std::string_view) {};
    index_ = std::make_unique<CCacheUpdInfo>(hooks);
    index_->SetFolder(cache_);
    index_->SetLimit(500u * 1024 * 1024);
    ASSERT_EQ(index_->Load(), 0);
    route_ = std::make_unique<CRouteResult>();
    route_->SetCacheDir(cache_);
    route_->SetWorkerInfo(table_, engineNet_.get(), index_.get(), nullptr);
    // A car route across the world, as the route service answers it.
    const POINT a = pntest::WorldPosition(-1000, -1000), b = pntest::WorldPosition(1000, 900);
    routeFile_ = sandbox_->Path("cache/RouteResult/RouteResult.dat");
    ASSERT_TRUE(sandbox_->WriteFile("cache/RouteResult/RouteResult.dat",
                                    testservice::CarRouteBody({{a.x, a.y}, {b.x, b.y}})));
    // Starts each test with an empty request log, so that what it counts or inspects comes from
    // its own calls.
    service_.ClearRequests();
  }
  void TearDown() override { route_.reset(); }

  int Load(const char* path) { return route_->LoadFile(RouteLoadArgs{path, 0, 0, 0, 0}); }
  // Turns the flat list from GetMapList into items, three integers to an item: 6 integers give 2
  // items, and a remainder would be dropped by the division. The byte copy holds only while
  // tagSROUTEMAPITEM is exactly three int32_t wide. The empty check keeps null pointers away from
  // memcpy.
  static std::vector<tagSROUTEMAPITEM> Items(const std::vector<int32_t>& entries) {
    std::vector<tagSROUTEMAPITEM> items(entries.size() / 3);
    if (!items.empty()) std::memcpy(items.data(), entries.data(), items.size() * sizeof(tagSROUTEMAPITEM));
    return items;
  }
  std::size_t RequestsTo(const std::string& path) const {
    std::size_t n = 0;
    for (const auto& r : service_.Requests()) n += r.path == path;
    return n;
  }
  // Every block the index records has its frame file, and the saved index
  // reads back the same.
  void ExpectIndexConsistent(const std::vector<tagSROUTEMAPITEM>& items) {
    for (const auto& it : items) {
      // Block numbers start at 1, so block 1 has its version in versions[0]. A version of 0 means
      // the block is not recorded; it is skipped, which lets this check also serve after a
      // cancelled download.
      if (index_->Find(it.kind, it.zx, it.zy, 0).versions[it.block - 1] == 0) continue;
      char rel[64];
      MakeFramePath(it.kind, it.zx, it.zy, rel, sizeof rel);
      EXPECT_TRUE(plat::fs::IsFile(plat::fs::Join(plat::fs::Join(cache_, "MapData_P2"), rel)));
    }
    // The count is taken before saving and compared with a second index object that reads the same
    // folder, so the match comes from the disk and not from memory.
    const int count = index_->Count();
    ASSERT_EQ(index_->Save(), 0);
    CacheIndexHooks hooks;
    hooks.log = [](std::string_view) {};
    CCacheUpdInfo reread(hooks);
    reread.SetFolder(cache_);
    ASSERT_EQ(reread.Load(), 0);
    EXPECT_EQ(reread.Count(), count);
  }

  // Members are destroyed from the last to the first, so keep this order: route_ goes before the
  // index, client and table it was given, and mapData_ before the service it was built on.
  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
  testservice::TestService service_;
  std::unique_ptr<testservice::MapDataService> mapData_;
  vistrel::CMapServiceTable table_;
  std::string cache_, routeFile_;
  std::unique_ptr<CNetAccess> engineNet_;
  std::unique_ptr<CCacheUpdInfo> index_;
  std::unique_ptr<CRouteResult> route_;
};

TEST_F(RouteResultTest, LoadFileReadsTheRouteOrRefusesIt) {
  ASSERT_TRUE(sandbox_->WriteFile("cache/bad.dat", std::string(40, '\x7f')));
  const std::string bad = sandbox_->Path("cache/bad.dat"), none = sandbox_->Path("none.dat");
  struct Case {
    const char* what;
    const char* path;
    int result;
    bool empty;
  };
  // The loading case stands last because the checks after the loop need its route still in place.
  const Case cases[] = {{"no path", nullptr, 5, true},
                        {"missing", none.c_str(), 6, true},
                        {"not a route file", bad.c_str(), 2, true},
                        {"route file", routeFile_.c_str(), 0, false}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    EXPECT_EQ(Load(k.path), k.result);
    EXPECT_EQ(route_->IsEmpty(), k.empty);
    EXPECT_EQ(route_->ListFrames('g', 1), k.empty ? kRouteMapStopped : 0);  // no route, no list
  }
  // The frame list follows the route's links as read.
  ASSERT_GE(route_->Content().links.size(), 2u);
  const POINT first = route_->Content().links.front().Points().front();
  ASSERT_EQ(route_->ListFrames('g', 1), 0);
  std::vector<int32_t> entries;
  ASSERT_EQ(route_->GetMapList(entries), 0);
  uint16_t zx = 0, zy = 0;
  int16_t block = 0;
  // Works out the block that holds the route's first point independently of the list, which must
  // then contain the same zx, zy and block.
  ASSERT_EQ(CalcFrameBlock('g', first.x, first.y, &zx, &zy, &block), 0);
  bool found = false;
  for (const auto& it : Items(entries)) found |= it.zx == zx && it.zy == zy && it.block == block;
  EXPECT_TRUE(found);
  route_->Clear();
  EXPECT_TRUE(route_->IsEmpty());
  EXPECT_EQ(route_->ListFrames('g', 1), kRouteMapStopped);
  // Without worker information a route lists nothing.
  CRouteResult bare;
  ASSERT_EQ(bare.LoadFile(RouteLoadArgs{routeFile_.c_str(), 1, 1, 0, 0}), 0);
  EXPECT_EQ(bare.ListFrames('g', 1), kRouteMapStopped);
}

TEST_F(RouteResultTest, ListedFramesDownloadIntoTheCache) {
  ASSERT_EQ(Load(routeFile_.c_str()), 0);
  ASSERT_EQ(route_->ListFrames('g', 0), 0);
  std::vector<int32_t> entries;
  ASSERT_EQ(route_->GetMapList(entries), 0);
  ASSERT_EQ(entries.size() % 3, 0u);
  const std::vector<tagSROUTEMAPITEM> items = Items(entries);
  ASSERT_GT(items.size(), 4u);
  // The list request goes to service 80 with the engine client's identities.
  bool asked = false;
  for (const auto& r : service_.Requests())
    if (r.path == testservice::kRectMapSizePath) {
      asked = true;
      // These are the values SetUp gave to engineNet_ alone, so finding them here shows that the
      // route's requests take them from that client.
      EXPECT_NE(r.query.find("cid=C1&sid=S1&aid=A1"), std::string::npos) << r.query;
    }
  EXPECT_TRUE(asked);
  for (const auto& it : items) {
    EXPECT_EQ(it.kind, 'g');
    // A block without map data still counts its 16-byte frame header.
    EXPECT_GE(it.size, 16);
    uint32_t size = 0;
    std::string path;
    ASSERT_EQ(route_->GetMapData('g', it.zx, it.zy, it.block, &size, &path), 0);
    EXPECT_TRUE(plat::fs::IsFile(path));
    EXPECT_NE(index_->Find('g', it.zx, it.zy, 0).versions[it.block - 1], 0);
  }
  ExpectIndexConsistent(items);
  // Everything is cached now: the next list is empty.
  ASSERT_EQ(route_->ListFrames('g', 0), 0);
  ASSERT_EQ(route_->GetMapList(entries), 0);
  // The vector still held the first list before this call, so it also shows that GetMapList
  // empties its output when nothing is left to fetch.
  EXPECT_TRUE(entries.empty());
}

TEST_F(RouteResultTest, StopFlagEndsAListRequestUnderWayPromptly) {
  ASSERT_EQ(Load(routeFile_.c_str()), 0);
  service_.SetFault(testservice::kRectMapSizePath, testservice::Fault{0, testservice::kMaxStall});
  int listed = 0, sized = -1;
  std::vector<int32_t> entries;
  const auto start = Clock::now();
  std::thread worker([&] {
    listed = route_->ListFrames('g', 0);
    sized = route_->GetMapList(entries);
  });
  while (RequestsTo(testservice::kRectMapSizePath) == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
  // The wait above ends only when the size request has reached the server, so the flag is raised
  // while the worker is inside GetMapList and not before it starts.
  route_->SetStopFlag(1);  // the GUI thread cancels: no array
  worker.join();
  EXPECT_LT(Clock::now() - start, testservice::kMaxStall / 2);
  // The listing had already finished with 0; the cancel lands in GetMapList, the call waiting on
  // the stalled answer.
  EXPECT_EQ(listed, 0);
  EXPECT_NE(sized, 0);
  EXPECT_TRUE(entries.empty());
  // The flag stays until the next listing clears it.
  EXPECT_EQ(route_->ListFrames('g', 0), kRouteMapStopped);
  service_.ClearFault(testservice::kRectMapSizePath);
  // ListFrames refuses to run while the flag is up, so it is lowered by hand before listing again.
  route_->SetStopFlag(0);
  ASSERT_EQ(route_->ListFrames('g', 0), 0);
  ASSERT_EQ(route_->GetMapList(entries), 0);
  EXPECT_FALSE(entries.empty());
}

TEST_F(RouteResultTest, ClearWaitsForTheFetchesAndLeavesTheIndexConsistent) {
  ASSERT_EQ(Load(routeFile_.c_str()), 0);
  ASSERT_EQ(route_->ListFrames('g', 0), 0);
  std::vector<int32_t> entries;
  ASSERT_EQ(route_->GetMapList(entries), 0);
  const std::vector<tagSROUTEMAPITEM> items = Items(entries);
  // With four fetches awaited below, nine or more items leave at least five for the fault to
  // catch.
  ASSERT_GT(items.size(), 8u);
  // The first fetches answer, then the server hangs.
  std::atomic<int> fetched{0}, failed{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 2; ++w)
    workers.emplace_back([&, w] {
      // The workers take alternate items, so no block is fetched twice: of 9 items, worker 0 takes
      // 0, 2, 4, 6, 8 and worker 1 takes 1, 3, 5, 7.
      for (std::size_t i = w; i < items.size(); i += 2) {
        uint32_t size = 0;
        if (route_->GetMapData('g', items[i].zx, items[i].zy, items[i].block, &size, nullptr) != 0) {
          ++failed;
          break;
        }
        ++fetched;
      }
    });
  while (fetched.load() < 4) std::this_thread::yield();
  service_.SetFault(testservice::kGetMapPath, testservice::Fault{0, testservice::kMaxStall});
  const auto start = Clock::now();
  route_->Clear();  // cancels the hanging fetches and returns once none runs
  service_.ClearFault(testservice::kGetMapPath);
  EXPECT_LT(Clock::now() - start, testservice::kMaxStall / 2);
  for (std::thread& t : workers) t.join();
  // One failure is enough, since a worker stops at its first and the other may have finished its
  // share already.
  EXPECT_GE(failed.load(), 1);
  EXPECT_EQ(route_->ListFrames('g', 0), kRouteMapStopped);  // the route is forgotten
  // The items were copied out before Clear, so they can still be checked against the index; blocks
  // whose fetch was cut off have no version there.
  ExpectIndexConsistent(items);
}

}  // namespace

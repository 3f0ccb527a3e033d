// The map blocks along a route against the map-data routes of the
// in-process test service, in a sandbox cache.
#include "mapctrl/overlays/routemaps/route_map_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <set>
#include <thread>
#include <tuple>

#include "app/common/service_table.h"
#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/cache/net_access.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/fs/fs.h"
#include "tests/mapctrl/map_client_fixture.h"
#include "tests/service/map_data_service.h"
#include "tests/support/sandbox.h"
#include "tests/support/street_network.h"
#include "tests/support/synthetic_world.h"

namespace {

class RouteMapListTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    ASSERT_TRUE(sandbox_->ok());
    ASSERT_TRUE(service_.Start());
    mapData_ = std::make_unique<testservice::MapDataService>(service_);
    ASSERT_TRUE(sandbox_->WriteFile("Bin/Service.dat", mapData_->ServiceTableText()));
    ASSERT_EQ(table_.Load(nullptr, 0), 1);
    cache_ = sandbox_->Path("cache");
    ASSERT_NO_FATAL_FAILURE(pntest::OpenMapClient(client_, table_, cache_));
    ASSERT_NO_FATAL_FAILURE(pntest::OpenCacheIndex(index_, cache_));
    list_ = std::make_unique<CRouteMapList>(table_);
    list_->SetWorkerInfo(client_.get(), index_.get(), nullptr, cache_, true);
    // A route along the streets across the world.
    const POINT a = pntest::WorldPosition(-1000, -1000), b = pntest::WorldPosition(1000, 900);
    route_ = pntest::StreetPath(a, b);
    std::vector<std::vector<POINT>> links;
    for (std::size_t i = 0; i + 1 < route_.size(); ++i) links.push_back({route_[i], route_[i + 1]});
    list_->SetRoute(links);
  }
  void TearDown() override { list_.reset(); }

  static std::tuple<uint16_t, uint16_t, int16_t> BlockOf(POINT p) {
    uint16_t zx = 0, zy = 0;
    int16_t block = 0;
    CalcFrameBlock('g', p.x, p.y, &zx, &zy, &block);
    return {zx, zy, block};
  }
  static std::set<std::tuple<uint16_t, uint16_t, int16_t>> Keys(const std::vector<tagSROUTEMAPITEM>& items) {
    std::set<std::tuple<uint16_t, uint16_t, int16_t>> keys;
    for (const auto& it : items) keys.emplace(it.zx, it.zy, static_cast<int16_t>(it.block));
    return keys;
  }

  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
  testservice::TestService service_;
  std::unique_ptr<testservice::MapDataService> mapData_;
  vistrel::CMapServiceTable table_;
  std::string cache_;
  std::unique_ptr<CNetAccess> client_;
  std::unique_ptr<CCacheUpdInfo> index_;
  std::unique_ptr<CRouteMapList> list_;
  std::vector<POINT> route_;
};

TEST_F(RouteMapListTest, ListsTheBlocksAroundTheEndsAndAlongTheRoute) {
  ASSERT_GE(route_.size(), 3u);
  ASSERT_EQ(list_->ListEndFrames('g', 0), 0);
  const auto ends = list_->Items();
  const auto endKeys = Keys(ends);
  EXPECT_EQ(endKeys.size(), ends.size());  // each block once
  EXPECT_TRUE(endKeys.count(BlockOf(route_.front())));
  EXPECT_TRUE(endKeys.count(BlockOf(route_.back())));
  ASSERT_EQ(list_->ListRouteFrames('g', 0), 0);
  const auto along = list_->Items();
  const auto alongKeys = Keys(along);
  EXPECT_EQ(alongKeys.size(), along.size());
  for (const POINT& p : route_) EXPECT_TRUE(alongKeys.count(BlockOf(p)));
  // A point halfway along each piece lies in a listed block too.
  for (std::size_t i = 0; i + 1 < route_.size(); ++i)
    EXPECT_TRUE(alongKeys.count(BlockOf(POINT{(route_[i].x + route_[i + 1].x) / 2, (route_[i].y + route_[i + 1].y) / 2})));
  // Without a route nothing is listed.
  list_->SetRoute({});
  EXPECT_EQ(list_->ListRouteFrames('g', 0), kRouteMapStopped);
  EXPECT_TRUE(list_->Items().empty());
}

TEST_F(RouteMapListTest, SizesAndDownloadFillTheCache) {
  ASSERT_EQ(list_->ListEndFrames('g', 1), 0);
  int32_t total = -1;
  ASSERT_EQ(list_->GetMapList(&total), 0);
  const auto items = list_->Items();
  ASSERT_FALSE(items.empty());
  int64_t sum = 0;
  for (const auto& it : items) {
    EXPECT_GE(it.size, 16);  // a block without data is its frame header
    sum += it.size;
  }
  EXPECT_EQ(total, sum);
  for (const auto& it : items) {
    uint32_t size = 0;
    std::string path;
    ASSERT_EQ(list_->GetMapData(it.kind, it.zx, it.zy, it.block, &size, &path), 0);
    EXPECT_TRUE(plat::fs::IsFile(path));
    EXPECT_NE(index_->Find('g', it.zx, it.zy, 0).versions[it.block - 1], 0);
  }
  // Cached blocks are not listed again, and are not fetched again.
  service_.ClearRequests();
  ASSERT_EQ(list_->ListEndFrames('g', 1), 0);
  EXPECT_TRUE(list_->Items().empty());
  uint32_t size = 0;
  EXPECT_EQ(list_->GetMapData('g', items[0].zx, items[0].zy, items[0].block, &size, nullptr), 0);
  EXPECT_TRUE(service_.Requests().empty());
  EXPECT_EQ(list_->GetMapData('g', items[0].zx, items[0].zy, 17, &size, nullptr), kRouteMapStopped);
}

// A size list cut short (the connection closed early, with no length to
// tell) holds fewer items than it announces: the list fails, and no block
// is left out of the download as if the service did not know its frame.
TEST_F(RouteMapListTest, ASizeListCutShortIsAFailure) {
  for (const long cut : {12L, 30L}) {
    SCOPED_TRACE(cut);
    ASSERT_EQ(list_->ListEndFrames('g', 1), 0);
    ASSERT_FALSE(list_->Items().empty());
    service_.SetFault(testservice::kRectMapSizePath, testservice::Fault{.cutAfter = cut, .noLength = true});
    int32_t total = -1;
    EXPECT_EQ(list_->GetMapList(&total), kRouteMapStopped);
    service_.ClearFault(testservice::kRectMapSizePath);
  }
}

// The folders that the blocks' temporary files are written into go with
// the files; folders that were there before the download stay, empty or
// not.
TEST_F(RouteMapListTest, TheDownloadsTemporaryFoldersGoWithItsFiles) {
  ASSERT_EQ(list_->ListRouteFrames('g', 1), 0);
  int32_t total = 0;
  ASSERT_EQ(list_->GetMapList(&total), 0);
  const auto items = list_->Items();
  ASSERT_GT(items.size(), 2u);
  const std::string temp = plat::fs::Join(plat::fs::Join(cache_, "MapData_P2"), "Temp");
  char rel[64];
  // The folder of frames next to the first one's, the map's own loading's.
  ASSERT_EQ(MakeFramePath('g', items[0].zx, static_cast<uint16_t>(items[0].zy + 16), rel, sizeof rel), 0);
  std::string before(plat::fs::DirName(plat::fs::Join(temp, rel)));
  std::replace(before.begin(), before.end(), '\\', '/');
  const std::string other = plat::fs::Join(temp, "j00");
  ASSERT_TRUE(plat::fs::MakeDirectories(before));
  ASSERT_TRUE(plat::fs::MakeDirectories(other));
  uint32_t size = 0;
  for (const auto& it : items) ASSERT_EQ(list_->GetMapData(it.kind, it.zx, it.zy, it.block, &size, nullptr), 0);
  std::vector<std::string> left;
  std::vector<std::string> folders{temp};
  while (!folders.empty()) {
    const std::string folder = folders.back();
    folders.pop_back();
    std::vector<plat::fs::DirEntry> entries;
    ASSERT_TRUE(plat::fs::ListDirectory(folder, entries));
    if (entries.empty()) left.push_back(folder);
    for (const plat::fs::DirEntry& e : entries) {
      ASSERT_TRUE(e.isDirectory) << e.name;  // no temporary file stays
      folders.push_back(plat::fs::Join(folder, e.name));
    }
  }
  std::sort(left.begin(), left.end());
  std::vector<std::string> expected{before, other};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(left, expected);
}

TEST_F(RouteMapListTest, StopJoinsTheWorkersAndLeavesTheIndexConsistent) {
  ASSERT_EQ(list_->ListRouteFrames('g', 1), 0);
  int32_t total = 0;
  ASSERT_EQ(list_->GetMapList(&total), 0);
  const auto items = list_->Items();
  ASSERT_GT(items.size(), 4u);
  std::atomic<int> fetched{0};
  std::atomic<bool> ended{false};
  std::vector<std::thread> workers;
  for (int w = 0; w < 2; ++w)
    workers.emplace_back([&, w] {
      for (std::size_t i = w; i < items.size(); i += 2) {
        uint32_t size = 0;
        if (list_->GetMapData('g', items[i].zx, items[i].zy, items[i].block, &size, nullptr) != 0) break;
        ++fetched;
      }
    });
  while (fetched.load() < 2) std::this_thread::yield();
  list_->Stop();  // returns once no call runs any more
  ended = true;
  uint32_t size = 0;
  for (std::thread& t : workers) t.join();
  EXPECT_TRUE(list_->Items().empty());
  EXPECT_EQ(list_->ListRouteFrames('g', 0), kRouteMapStopped);  // the route is forgotten
  (void)size;
  // Every block the index records has its frame file, and the saved index
  // reads back the same.
  for (const auto& it : items) {
    const tagSCACHEUPD rec = index_->Find('g', it.zx, it.zy, 0);
    if (rec.versions[it.block - 1] == 0) continue;
    char rel[64];
    MakeFramePath('g', it.zx, it.zy, rel, sizeof rel);
    EXPECT_TRUE(plat::fs::IsFile(plat::fs::Join(plat::fs::Join(cache_, "MapData_P2"), rel)));
  }
  const int count = index_->Count();
  ASSERT_EQ(index_->Save(), 0);
  CacheIndexHooks hooks;
  hooks.log = [](std::string_view) {};
  CCacheUpdInfo reread(hooks);
  reread.SetFolder(cache_);
  ASSERT_EQ(reread.Load(), 0);
  EXPECT_EQ(reread.Count(), count);
}

}  // namespace

// The area download against the map-data routes of the in-process test
// service over the synthetic world, in a sandbox cache; nothing here
// reaches the network.
#include "mapctrl/engine/download/area_download.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <chrono>
#include <cstdint>
#include <set>
#include <cstdlib>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "app/common/service_table.h"
#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/threads/control_messages.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/cache/frame_guard.h"
#include "mapctrl/engine/threads/map_engine.h"
#include "mapctrl/engine/threads/offscreen_buffer.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "mapctrl/engine/cache/net_access.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"
#include "platform/messages/registered_message.h"
#include "tests/mapctrl/engine/engine_test_world.h"
#include "tests/mapctrl/map_client_fixture.h"
#include "tests/service/map_data_service.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"
#include "tests/mapctrl/engine/recording_poster.h"

using namespace std::chrono_literals;

namespace {

// The engine draws with fonts: one application object for the program.
[[maybe_unused]] ::testing::Environment* const kGui =
    ::testing::AddGlobalTestEnvironment(new enginetest::GuiEnvironment);

using enginetest::Posted;
using enginetest::RecordingPoster;

constexpr uint16_t kWorldVersion = 3;

// The value of a query parameter; "" when missing.
std::string Param(const std::string& query, const std::string& name) {
  const std::string key = name + "=";
  std::size_t at = 0;
  while ((at = query.find(key, at)) != std::string::npos) {
    if (at == 0 || query[at - 1] == '&') {
      const std::size_t end = query.find('&', at);
      return query.substr(at + key.size(), end == std::string::npos ? std::string::npos : end - at - key.size());
    }
    at += key.size();
  }
  return "";
}

class AreaDownloadTest : public testing::Test {
 protected:
  void SetUp() override {
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    ASSERT_TRUE(sandbox_->ok());
    ASSERT_TRUE(service_.Start());
    testservice::MapDataOptions options;
    options.world.version = kWorldVersion;
    mapData_ = std::make_unique<testservice::MapDataService>(service_, options);
    ASSERT_TRUE(sandbox_->WriteFile("Bin/Service.dat", mapData_->ServiceTableText()));
    ASSERT_EQ(table_.Load(nullptr, 0), 1);
    cache_ = sandbox_->Path("cache");
    // The download's own client, and the cache index the engine would share.
    ASSERT_NO_FATAL_FAILURE(pntest::OpenMapClient(client_, table_, cache_));
    ASSERT_EQ(client_->GetMapNo('g'), 11);
    ASSERT_NO_FATAL_FAILURE(pntest::OpenCacheIndex(index_, cache_));
    area_ = std::make_unique<CDownloadArea>(table_);
    area_->SetWindow(&poster_);
    area_->SetWorkerInfo(client_.get(), index_.get(), cache_.c_str());
    service_.ClearRequests();
  }
  void TearDown() override { area_.reset(); }

  // A square of side metres around the world's centre: west, south, east, north.
  static std::array<int32_t, 4> Square(double side) {
    const POINT sw = pntest::WorldPosition(-side / 2, -side / 2), ne = pntest::WorldPosition(side / 2, side / 2);
    return {sw.x, sw.y, ne.x, ne.y};
  }
  uint32_t Prepare(const std::array<int32_t, 4>& a, int type) {
    return area_->SetDownloadArea(a[0], a[1], a[2], a[3], type);
  }
  void WaitDone() {
    for (int i = 0; i < 6000 && !area_->IsDone(); ++i) std::this_thread::sleep_for(10ms);
    ASSERT_TRUE(area_->IsDone());
  }
  std::vector<testservice::RecordedRequest> RequestsTo(const char* path) const {
    std::vector<testservice::RecordedRequest> out;
    for (const auto& r : service_.Requests())
      if (r.path == path) out.push_back(r);
    return out;
  }
  std::string FramePath(char kind, uint16_t zx, uint16_t zy) const {
    char rel[64];
    MakeFramePath(kind, zx, zy, rel, sizeof rel);
    return plat::fs::Join(plat::fs::Join(cache_, "MapData_P2"), rel);
  }
  int Listed() const { return area_->ListedFrames(); }
  // City maps of a square prepared and their download started, its first
  // block's answer held by the service; the number of frames listed.
  int StartHeldDownload(testservice::HeldAnswer& held) {
    EXPECT_EQ(Prepare(Square(800), 4), 0u);
    const int listed = Listed();
    service_.SetFault(testservice::kGetMapPath, held.Hold());
    EXPECT_EQ(area_->DownloadMap(2, 0), 1u);
    EXPECT_TRUE(held.WaitReached());
    return listed;
  }

  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
  testservice::TestService service_;
  std::unique_ptr<testservice::MapDataService> mapData_;
  vistrel::CMapServiceTable table_;
  RecordingPoster poster_;
  std::string cache_;
  std::unique_ptr<CNetAccess> client_;
  std::unique_ptr<CCacheUpdInfo> index_;
  std::unique_ptr<CDownloadArea> area_;
};

TEST_F(AreaDownloadTest, BadArgumentsAndAreasAreRefused) {
  const auto a = Square(600);
  EXPECT_EQ(Prepare(a, 8), kAreaBadArgument);
  EXPECT_EQ(Prepare(a, 0), kAreaBadArgument);
  EXPECT_EQ(area_->SetDownloadArea(648000001, a[1], a[2], a[3], 4), kAreaBadArea);
  EXPECT_EQ(area_->SetDownloadArea(a[0], -324000001, a[2], a[3], 4), kAreaBadArea);
  // 150 km wide: refused by the first kind's list.
  const POINT far = pntest::WorldPosition(150000, 0);
  EXPECT_EQ(area_->SetDownloadArea(a[0], a[1], far.x, a[3], 1), kAreaBadArea);
  const auto created = poster_.Of("VornNetForPC_CreateMapList");
  ASSERT_EQ(created.size(), 5u);
  EXPECT_EQ(created[0].wParam, kAreaBadArgument);
  EXPECT_EQ(created[0].lParam, 0);
  EXPECT_EQ(created[4].wParam, kAreaBadArea);

  for (const char* code : {"48101", "1A101", "131", "00101", "13A01"})
    EXPECT_EQ(area_->SetDownloadAddr(code, 4), kAreaBadArgument) << code;
  EXPECT_EQ(area_->SetDownloadAddr(nullptr, 4), kAreaBadArgument);
  uint32_t w = 1, r = 1, c = 1;
  EXPECT_EQ(area_->GetDownloadMapSize(4, &w, &r, &c), kAreaBadArea);  // nothing prepared
  EXPECT_EQ(area_->GetDownloadMapSize(4, &w, nullptr, &c), kAreaBadArgument);
  EXPECT_EQ(area_->DownloadMap(4, 1), kAreaBadArgument);
  EXPECT_EQ(area_->DownloadMap(2, 1), kAreaBadArea);  // every list empty

  // Without an aid the server is not usable.
  client_->SetAID("");
  EXPECT_EQ(Prepare(a, 4), kAreaServerUnusable);
  EXPECT_EQ(area_->SetDownloadAddr("13101", 4), kAreaServerUnusable);
  EXPECT_EQ(area_->ReleaseDownloadArea(), kAreaServerUnusable);
}

TEST_F(AreaDownloadTest, AreaListsEveryFrameAndSubBlockOfTheRectangle) {
  // Two whole g frames side by side, a millisecond inside their edges.
  uint16_t zx = 0, zy = 0;
  CalcFrameNo('g', pntest::kWorldCentreLon, pntest::kWorldCentreLat, &zx, &zy);
  RECT left{}, right{};
  GetFrameRect('g', zx, zy, &left);
  GetFrameRect('g', zx + 1, zy, &right);
  EXPECT_EQ(area_->SetDownloadArea(left.left + 1, left.bottom + 1, right.right - 1, right.top - 1, 4), 0u);
  const CAreaFrameList g = area_->ListOf('g');
  ASSERT_EQ(g.Count(), 2);
  std::set<std::pair<int, int>> frames;
  for (const tagSAREAFRAME& f : g.Items()) {
    frames.insert({f.zx, f.zy});
    EXPECT_EQ(f.mask, 0xFFFF);
    EXPECT_EQ(f.kind, 'g');
  }
  EXPECT_EQ(frames, (std::set<std::pair<int, int>>{{zx, zy}, {zx + 1, zy}}));
  EXPECT_EQ(area_->ListOf('h').Count(), 2);
  EXPECT_EQ(area_->ListOf('i').Count(), 0);  // road not selected
  EXPECT_EQ(poster_.Of("VornNetForPC_CreateMapList").back().wParam, 0u);

  // Lists are appended to until released.
  EXPECT_EQ(area_->SetDownloadArea(left.left + 1, left.bottom + 1, left.right - 1, left.top - 1, 4), 0u);
  EXPECT_EQ(area_->ListOf('g').Count(), 3);
  EXPECT_EQ(area_->ReleaseDownloadArea(), 0u);
  EXPECT_EQ(Listed(), 0);
}

TEST_F(AreaDownloadTest, AddressCodeAsksForTheAreaOfThePrefectureAndCity) {
  EXPECT_EQ(area_->SetDownloadAddr("13101", 2), 0u);
  const auto asked = RequestsTo(testservice::kAreaPath);
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(Param(asked[0].query, "mkd"), "i");
  EXPECT_EQ(Param(asked[0].query, "cnt"), "1");
  EXPECT_EQ(Param(asked[0].query, "gn1"), "13101");
  EXPECT_EQ(Param(asked[0].query, "aid"), "A1");
  // The world's rectangle: every i frame of the world is listed.
  uint16_t x1, y1, x2, y2;
  ASSERT_TRUE(pntest::WorldFrameRange('i', x1, y1, x2, y2));
  EXPECT_EQ(area_->ListOf('i').Count(), (x2 - x1 + 1) * (y2 - y1 + 1));
  EXPECT_TRUE(poster_.Of("VornNetForPC_CreateMapList").empty());  // the address path posts nothing
  // A code the server does not know.
  EXPECT_EQ(area_->SetDownloadAddr("27100", 2), kAreaCodeUnknown);
}

TEST_F(AreaDownloadTest, SizesDropFramesWithoutDataAndAddUpByGroup) {
  const auto a = Square(1200);
  ASSERT_EQ(Prepare(a, 3), 0u);
  uint32_t wide = 0, road = 0, city = 77;
  ASSERT_EQ(area_->GetDownloadMapSize(3, &wide, &road, &city), 0u);
  auto bytesOf = [&](const char* kinds) {
    uint32_t total = 0;
    for (const char* k = kinds; *k; ++k) {
      const CAreaFrameList list = area_->ListOf(*k);
      for (const tagSAREAFRAME& f : list.Items()) {
        uint32_t words = 0;
        bool any = false;
        const auto v = pntest::WorldFrameVersions(*k, f.zx, f.zy);
        for (int b = 1; b <= 16; ++b)
          if (f.mask & AreaBlockBit(b)) {
            words += f.sizes[b - 1];
            any |= v[1 + b] != 0;
            EXPECT_EQ(f.versions[b - 1], v[1 + b] != 0 ? kWorldVersion : 0);
          }
        EXPECT_TRUE(any);  // only frames with data stay listed
        total += words * 2 + 16;
      }
    }
    return total;
  };
  const uint32_t w = bytesOf("jklmnopq"), r = bytesOf("i");
  EXPECT_GT(w, 0u);
  EXPECT_GT(r, 0u);
  EXPECT_EQ(wide, w);
  EXPECT_EQ(road, w + r);
  EXPECT_EQ(city, 0u);  // city never sized
  // The frames of a kind outside the world are gone: q has one frame in all.
  EXPECT_EQ(area_->ListOf('q').Count(), 1);
}

TEST_F(AreaDownloadTest, DownloadsCoarseKindsFirstEachListFromItsEnd) {
  const auto a = Square(800);
  ASSERT_EQ(Prepare(a, 7), 0u);
  uint32_t w, r, c;
  ASSERT_EQ(area_->GetDownloadMapSize(7, &w, &r, &c), 0u);
  // Expected order: kinds q..j, i, g, h; in each list from the last record.
  std::vector<std::tuple<int, int, int>> expected;
  for (char k : std::string("qponmlkjigh")) {
    const auto items = area_->ListOf(k).Items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) expected.emplace_back(client_->GetMapNo(k), it->zx, it->zy);
  }
  const int listed = Listed();
  ASSERT_EQ(listed, static_cast<int>(expected.size()));
  EXPECT_EQ(area_->DownloadMap(2, 1), 0u);
  service_.ClearRequests();
  ASSERT_EQ(area_->DownloadMap(2, 0), 1u);
  WaitDone();

  std::vector<std::tuple<int, int, int>> fetched;
  for (const auto& req : RequestsTo(testservice::kGetMapPath))
    fetched.emplace_back(std::atoi(Param(req.query, "mpno").c_str()), std::atoi(Param(req.query, "zx").c_str()),
                         std::atoi(Param(req.query, "zy").c_str()));
  EXPECT_EQ(fetched, expected);

  // Progress: 1..n of n, then the end with result 0.
  const auto progress = poster_.Of("VornNetForPC_MapDownloading");
  ASSERT_EQ(progress.size(), expected.size());
  for (std::size_t i = 0; i < progress.size(); ++i) {
    EXPECT_EQ(progress[i].wParam, i + 1);
    EXPECT_EQ(progress[i].lParam, listed);
  }
  const auto done = poster_.Of("VornNetForPC_MapDownloadDone");
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].wParam, 1u);
  EXPECT_EQ(done[0].lParam, 0);
  EXPECT_EQ(area_->FramesDone(), listed);
  EXPECT_EQ(area_->FramesFailed(), 0);
  EXPECT_EQ(Listed(), 0);

  // Every frame is recorded with a version for each sub-block it was asked
  // for, so the same area again lists nothing and fetches nothing.
  service_.ClearRequests();
  EXPECT_EQ(area_->ReleaseDownloadArea(), 0u);
  ASSERT_EQ(Prepare(a, 7), 0u);
  EXPECT_EQ(Listed(), 0);
  EXPECT_EQ(area_->DownloadMap(2, 0), kAreaBadArea);
  EXPECT_TRUE(RequestsTo(testservice::kGetMapPath).empty());
}

TEST_F(AreaDownloadTest, MergesIntoACachedFrameUnderTheFrameGuardAndRecordsEverySubBlock) {
  uint16_t zx = 0, zy = 0;
  CalcFrameNo('g', pntest::kWorldCentreLon, pntest::kWorldCentreLat, &zx, &zy);
  const auto world = pntest::WorldFrameVersions('g', zx, zy);
  int worldBlocks = 0;
  for (int b = 1; b <= 16; ++b) worldBlocks += world[1 + b] != 0;
  ASSERT_NE(world[2], 0) << "sub-block 1 of the centre frame has data";
  // The cache holds sub-block 1 of the frame already.
  uint32_t size = 0;
  ASSERT_EQ(client_->DownloadMapBlock('g', zx, zy, AreaBlockBit(1), &size, 0, nullptr), 0);
  uint16_t record[19] = {zx, zy, kWorldVersion};
  ASSERT_EQ(index_->Update('g', record, size, 0, 3, nullptr), 0);

  RECT r{};
  GetFrameRect('g', zx, zy, &r);
  ASSERT_EQ(area_->SetDownloadArea(r.left + 1, r.bottom + 1, r.right - 1, r.top - 1, 4), 0u);
  const CAreaFrameList g = area_->ListOf('g');
  ASSERT_EQ(g.Count(), 1);
  EXPECT_EQ(g.Items()[0].mask, 0x7FFF);  // what the cache lacks

  {
    // Another thread holds the frame: the download waits for it.
    CFrameGuardLock held(CFrameGuard::Files(), 'g', zx, zy, 1000);
    ASSERT_TRUE(held.owns());
    ASSERT_EQ(area_->DownloadMap(3, 0), 1u);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(index_->Find('g', zx, zy, 0).versions[1], 0) << "frame rewritten while held";
  }
  WaitDone();
  EXPECT_EQ(area_->FramesDone(), 2);  // the g and the h frame
  const tagSCACHEUPD cached = index_->Find('g', zx, zy, 0);
  for (int b = 1; b <= 16; ++b) {
    EXPECT_NE(cached.versions[b - 1], 0) << b;
    if (world[1 + b] != 0) {
      EXPECT_EQ(cached.versions[b - 1], kWorldVersion) << b;
    }
  }
  CMapFrame merged;
  ASSERT_EQ(merged.LoadFile(FramePath('g', zx, zy).c_str(), zx, zy, nullptr), 0);
  EXPECT_EQ(std::popcount(merged.GetBlockMask()), worldBlocks);
  char rel[64];
  MakeFramePath('g', zx, zy, rel, sizeof rel);
  EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(plat::fs::Join(cache_, "MapData_P2/Temp"), rel)));
}

// A download for a cached frame whose block data runs past the answer is
// refused whole: the frame stays as cached (its good block is not dropped),
// nothing of the answer is recorded, and the frame stays listed as failed.
TEST_F(AreaDownloadTest, DamagedDownloadForACachedFrameIsRefusedAndTheCachedBlockStays) {
  uint16_t zx = 0, zy = 0;
  CalcFrameNo('g', pntest::kWorldCentreLon, pntest::kWorldCentreLat, &zx, &zy);
  ASSERT_NE(pntest::WorldFrameVersions('g', zx, zy)[2], 0) << "sub-block 1 of the centre frame has data";
  // A frame image with the entries given (grid byte, data length in words,
  // version) and the data bytes that follow its table.
  auto image = [](std::vector<std::array<uint16_t, 3>> entries, std::size_t dataBytes) {
    std::string out(16, '\0');
    out[12] = 8;
    out[13] = static_cast<char>(entries.size() - 1);
    auto le16 = [&](uint16_t v) {
      out.push_back(static_cast<char>(v & 0xFF));
      out.push_back(static_cast<char>(v >> 8));
    };
    le16(static_cast<uint16_t>(9 + 3 * entries.size()));
    for (const auto& e : entries) {
      out.push_back(0);
      out.push_back(static_cast<char>(e[0]));
      le16(e[1]);
      le16(e[2]);
    }
    std::string block(4, '\0');  // no records
    for (std::size_t i = 0; i < dataBytes; i += block.size()) out += block;
    return out;
  };
  struct Case {
    const char* what;
    std::string image;
  };
  const Case cases[] = {
      // The cached sub-block 1 (grid 0x00) comes again, its data past the end.
      {"cached block past the answer", image({{0x00, 200, kWorldVersion + 1}}, 4)},
      // Sub-block 2 (grid 0x10) is fine; sub-block 3's data (grid 0x20) is past the end.
      {"new block past the answer", image({{0x10, 2, kWorldVersion}, {0x20, 300, kWorldVersion}}, 4)},
      // A record that runs past its block.
      {"record past its block",
       [&] {
         std::string im = image({{0x00, 4, kWorldVersion + 1}}, 8);
         im[im.size() - 8] = 1;  // one record ...
         im[im.size() - 2] = 0x40;  // ... whose head claims 64 more words
         return im;
       }()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The cache holds sub-block 1 of the frame, recorded.
    const std::string path = FramePath('g', zx, zy);
    ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::DirName(path)));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(path, pntest::BuildWorldBlocks('g', zx, zy, AreaBlockBit(1))));
    uint16_t record[19] = {zx, zy, kWorldVersion};
    ASSERT_EQ(index_->Update('g', record, static_cast<uint32_t>(plat::fs::FileSize(path)), 0, 3, nullptr), 0);
    std::string cachedImage;
    ASSERT_TRUE(plat::fs::ReadFile(path, cachedImage));
    // Status 0 and the size value, the image's length, as a whole answer has.
    std::string answer(8, '\0');
    for (int i = 0; i < 4; ++i) answer[4 + i] = static_cast<char>((c.image.size() >> (8 * i)) & 0xFF);
    answer += c.image;
    service_.Route("GET", testservice::kGetMapPath, [&](const testservice::RecordedRequest& r) {
      if (Param(r.query, "mpno") == "11") return testservice::Reply(200, answer);
      return testservice::Reply(200, pntest::BuildWorldBlockAnswer('h', static_cast<uint16_t>(std::atoi(Param(r.query, "zx").c_str())),
                                                                   static_cast<uint16_t>(std::atoi(Param(r.query, "zy").c_str())),
                                                                   static_cast<uint16_t>(std::strtoul(Param(r.query, "bi").c_str(), nullptr, 16)),
                                                                   pntest::WorldOptions{kWorldVersion, 1}));
    });

    RECT r{};
    GetFrameRect('g', zx, zy, &r);
    ASSERT_EQ(area_->SetDownloadArea(r.left + 1, r.bottom + 1, r.right - 1, r.top - 1, 4), 0u);
    ASSERT_EQ(area_->ListOf('g').Count(), 1);
    ASSERT_EQ(area_->DownloadMap(3, 0), 1u);
    WaitDone();
    EXPECT_EQ(area_->FramesFailed(), 1);
    EXPECT_EQ(area_->ListOf('g').Count(), 1) << "the refused frame stays listed";
    std::string after;
    ASSERT_TRUE(plat::fs::ReadFile(path, after));
    EXPECT_EQ(after, cachedImage) << "the cached frame is rewritten";
    const tagSCACHEUPD cached = index_->Find('g', zx, zy, 0);
    for (int b = 1; b <= 16; ++b) EXPECT_EQ(cached.versions[b - 1], b == 1 ? kWorldVersion : 0) << b;
    char rel[64];
    MakeFramePath('g', zx, zy, rel, sizeof rel);
    EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(plat::fs::Join(cache_, "MapData_P2/Temp"), rel)));
    ASSERT_EQ(area_->ReleaseDownloadArea(), 0u);
  }
}

// The engine, online over the area, draws on its drawing thread and fills
// the view's frames on its loading thread while the download merges into
// the same frames, and both share one cache index, as in the control. While
// the server holds back every block answer, each draw still completes, with
// the download still waiting for its first frame, and shows the cached
// frames: no frame file is held across a request, and the two writers take
// the frame's holds in one order. Once the server answers, every frame
// holds what both writers fetched.
TEST_F(AreaDownloadTest, EngineDrawsTheAreaWhileTheDownloadMergesIntoItsFrames) {
  ASSERT_TRUE(pntest::WriteWorldDefinitions(sandbox_->Path("Bin")));
  enginetest::RecordingWindow window;
  CMapEngine engine(table_);
  engine.SetNotifyWindow(&window);
  engine.NetAccess().SetSecure(false);  // the local service speaks plain http
  ASSERT_EQ(engine.NetAccess().SetMapServerInfo("maps.example", "C1", "S1"), 0);
  ASSERT_EQ(engine.NetAccess().SetAID("A1"), 0);
  ASSERT_EQ(engine.SetCacheInfo(cache_.c_str(), 52428800), 0);
  CCacheUpdInfo& index = engine.CacheIndex();
  area_->SetWorkerInfo(client_.get(), &index, cache_.c_str());

  // The view's h frames; the cache holds sub-blocks 1 to 8 of each that has data there.
  const enginetest::View view;
  const pntest::WorldOptions world{kWorldVersion, 1};
  const std::vector<tagSFRAMEREQ> drawn = enginetest::ViewFrames(view, 'h');
  ASSERT_FALSE(drawn.empty());
  std::map<std::pair<int, int>, uint16_t> cachedBefore;  // h frame: blocks held before
  RECT area{INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX};  // west, north, east, south
  for (const tagSFRAMEREQ& e : drawn) {
    RECT r{};
    GetFrameRect('h', e.zx, e.zy, &r);
    area = {std::min(area.left, r.left), std::max(area.top, r.top), std::max(area.right, r.right),
            std::min(area.bottom, r.bottom)};
    const auto v = pntest::WorldFrameVersions('h', e.zx, e.zy, world);
    uint16_t held = 0;
    uint16_t record[19] = {e.zx, e.zy};
    for (int b = 1; b <= 8; ++b)
      if (v[1 + b] != 0) {
        held |= AreaBlockBit(b);
        record[1 + b] = v[1 + b];
      }
    if (held == 0) {
      // Not cached: recorded as current so that the download leaves it out
      // and every frame it works on is one the engine draws.
      std::fill(record + 2, record + 18, uint16_t{1});
      ASSERT_EQ(index.Update('h', record, 0, 0, 3, nullptr), 0);
      continue;
    }
    const std::string path = FramePath('h', e.zx, e.zy);
    ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::DirName(path)));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(path, pntest::BuildWorldBlocks('h', e.zx, e.zy, held, world)));
    ASSERT_EQ(index.Update('h', record, static_cast<uint32_t>(plat::fs::FileSize(path)), 0, 3, nullptr), 0);
    cachedBefore[{e.zx, e.zy}] = held;
  }
  ASSERT_FALSE(cachedBefore.empty());
  // The area's g frames are recorded as current: the download works on the
  // drawn h frames from its start.
  ASSERT_EQ(area_->SetDownloadArea(area.left + 1, area.bottom + 1, area.right - 1, area.top - 1, 4), 0u);
  const CAreaFrameList gList = area_->ListOf('g');
  for (const tagSAREAFRAME& f : gList.Items()) {
    uint16_t record[19] = {f.zx, f.zy};
    std::fill(record + 2, record + 18, uint16_t{1});
    ASSERT_EQ(index.Update('g', record, 0, 0, 3, nullptr), 0);
  }
  ASSERT_EQ(area_->ReleaseDownloadArea(), 0u);
  ASSERT_EQ(area_->SetDownloadArea(area.left + 1, area.bottom + 1, area.right - 1, area.top - 1, 4), 0u);
  ASSERT_EQ(area_->ListOf('g').Count(), 0);
  const CAreaFrameList hList = area_->ListOf('h');
  const std::vector<tagSAREAFRAME> listed = hList.Items();
  ASSERT_EQ(static_cast<int>(listed.size()), static_cast<int>(cachedBefore.size()));

  // Every block answer is held back until the fault is cleared; the draws
  // fall inside the stall.
  testservice::Fault held{0, testservice::kMaxHeldStall};
  held.clearEndsStall = true;
  service_.SetFault(testservice::kGetMapPath, held);
  COffscreenBuffer buffer;
  ASSERT_EQ(buffer.Create(nullptr, 1024, 768, RGB(255, 255, 255)), 0);
  ASSERT_EQ(engine.Initialize(), 0);
  // The threads end before the buffer they draw into, also when an
  // assertion ends the test early.
  struct EngineStop {
    CMapEngine& engine;
    ~EngineStop() { engine.Terminate(); }
  } stop{engine};
  auto draw = [&](plat::draw::Bitmap& out) {
    const int before = window.Count(VORN_DRAWMAP_DONE);
    EXPECT_EQ(engine.RequestDraw(nullptr, &buffer, view.kind, view.level, view.lon, view.lat, view.scale, 0.0,
                                 view.client, 0xF, 1, nullptr, 0, 1.0, 3),
              0);
    const bool done = window.WaitForCount(VORN_DRAWMAP_DONE, before + 1, 60000);
    EXPECT_TRUE(done);
    if (done) out = buffer.BitmapOf(window.LastWParam(VORN_DRAWMAP_DONE));
    return done;
  };
  // Sample pixels of a drawing (every 8th of each row and column).
  auto samples = [](const plat::draw::Bitmap& b) {
    std::vector<COLORREF> out;
    for (int y = 0; y < 768; y += 8)
      for (int x = 0; x < 1024; x += 8) out.push_back(b.GetPixel(x, y));
    return out;
  };
  plat::draw::Bitmap drawing;
  ASSERT_TRUE(draw(drawing));
  const std::vector<COLORREF> reference = samples(drawing);
  const auto mapped = std::count_if(reference.begin(), reference.end(),
                                    [](COLORREF c) { return c != pntest::kWorldBackColor; });
  ASSERT_GT(mapped, static_cast<long>(reference.size() / 20)) << "the cached frames are drawn";

  // The download at its first frame: a block request more waits at the
  // server (the engine's loading thread waits for its own answer).
  const std::size_t asked = RequestsTo(testservice::kGetMapPath).size();
  ASSERT_EQ(area_->DownloadMap(3, 0), 1u);
  for (int i = 0; i < 6000 && RequestsTo(testservice::kGetMapPath).size() == asked; ++i)
    std::this_thread::sleep_for(10ms);
  ASSERT_GT(RequestsTo(testservice::kGetMapPath).size(), asked);
  for (int i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    if (!draw(drawing)) break;
    EXPECT_TRUE(samples(drawing) == reference) << "the draw lacks cached frames";
    // Drawn without waiting for the download's held answer.
    EXPECT_EQ(area_->FramesDone() + area_->FramesFailed(), 0);
  }

  // The server answers again: both writers finish.
  service_.ClearFault(testservice::kGetMapPath);
  WaitDone();
  EXPECT_EQ(area_->FramesDone(), static_cast<int>(listed.size()));
  EXPECT_EQ(area_->FramesFailed(), 0);
  const int ends = window.Count(VORN_ENDNETACCESS);
  ASSERT_TRUE(draw(drawing));
  EXPECT_TRUE(window.WaitForCount(VORN_ENDNETACCESS, ends + 1, 30000));
  EXPECT_EQ(engine.Terminate(), 0);

  // Every listed frame holds the world's blocks, each recorded at the
  // world's version.
  for (const tagSAREAFRAME& f : listed) {
    const auto v = pntest::WorldFrameVersions(f.kind, f.zx, f.zy, world);
    uint16_t expected = 0;
    const tagSCACHEUPD rec = index.Find(f.kind, f.zx, f.zy, 0);
    for (int b = 1; b <= 16; ++b) {
      if (v[1 + b] == 0) continue;
      expected |= AreaBlockBit(b);
      EXPECT_EQ(rec.versions[b - 1], kWorldVersion) << f.kind << f.zx << "," << f.zy << " " << b;
    }
    CMapFrame loaded;
    ASSERT_EQ(loaded.LoadFile(FramePath(f.kind, f.zx, f.zy).c_str(), f.zx, f.zy, nullptr), 0) << f.kind;
    EXPECT_EQ(loaded.GetBlockMask(), expected) << f.kind << f.zx << "," << f.zy;
  }
  area_->StopDownload();
}

TEST_F(AreaDownloadTest, FailedFramesAreCountedApartAndStayListed) {
  const auto a = Square(800);
  ASSERT_EQ(Prepare(a, 4), 0u);
  const int listed = Listed();
  ASSERT_GT(listed, 0);
  service_.SetFault(testservice::kGetMapPath, testservice::Fault{404});
  ASSERT_EQ(area_->DownloadMap(2, 0), 1u);
  WaitDone();
  EXPECT_EQ(area_->FramesFailed(), listed);
  EXPECT_EQ(area_->FramesDone(), 0);
  EXPECT_TRUE(poster_.Of("VornNetForPC_MapDownloading").empty());
  const auto done = poster_.Of("VornNetForPC_MapDownloadDone");
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(Listed(), listed);

  // Once the server answers again the same lists complete.
  service_.ClearFault(testservice::kGetMapPath);
  ASSERT_EQ(area_->DownloadMap(2, 0), 1u);
  WaitDone();
  EXPECT_EQ(area_->FramesDone(), listed);
  EXPECT_EQ(Listed(), 0);
}

TEST_F(AreaDownloadTest, ReleaseStopsADownloadMidWay) {
  const auto a = Square(800);
  ASSERT_EQ(Prepare(a, 4), 0u);
  service_.SetFault(testservice::kGetMapPath, testservice::Fault{0, 20000ms});
  ASSERT_EQ(area_->DownloadMap(2, 0), 1u);
  for (int i = 0; i < 6000 && RequestsTo(testservice::kGetMapPath).empty(); ++i) std::this_thread::sleep_for(10ms);
  ASSERT_FALSE(RequestsTo(testservice::kGetMapPath).empty());
  EXPECT_EQ(area_->ReleaseDownloadArea(), 0u);
  EXPECT_TRUE(area_->IsDone());
  EXPECT_EQ(area_->FramesDone(), 0);
  EXPECT_EQ(RequestsTo(testservice::kGetMapPath).size(), 1u);
  EXPECT_TRUE(poster_.Of("VornNetForPC_MapDownloadDone").empty());  // stopped: no end message
  EXPECT_EQ(Listed(), 0);
}

// A second DownloadMap while a download runs neither waits for it nor
// starts another: the first goes on and ends once, every frame fetched once.
TEST_F(AreaDownloadTest, ASecondStartLetsTheRunningDownloadGoOn) {
  testservice::HeldAnswer held;
  const int listed = StartHeldDownload(held);
  ASSERT_GT(listed, 0);
  EXPECT_EQ(area_->DownloadMap(2, 1), 0u);
  EXPECT_EQ(area_->DownloadMap(2, 0), 1u);
  EXPECT_FALSE(area_->IsDone());  // returned while the first waits for its answer
  held.Release();
  service_.ClearFault(testservice::kGetMapPath);
  ASSERT_TRUE(poster_.WaitFor("VornNetForPC_MapDownloadDone"));
  EXPECT_EQ(area_->FramesDone(), listed);
  EXPECT_EQ(static_cast<int>(RequestsTo(testservice::kGetMapPath).size()), listed);
  area_->StopDownload();
  EXPECT_EQ(poster_.Of("VornNetForPC_MapDownloadDone").size(), 1u);
}

// A new folder (or client, or index) for the worker while a download runs
// stops the download first; its frames stay listed and none lands anywhere.
TEST_F(AreaDownloadTest, ANewFolderStopsTheDownloadUnderWay) {
  testservice::HeldAnswer held;
  const int listed = StartHeldDownload(held);
  ASSERT_GT(listed, 0);
  const std::string other = sandbox_->Path("other");
  area_->SetWorkerInfo(client_.get(), index_.get(), other.c_str());
  EXPECT_TRUE(area_->IsDone());
  held.Release();
  EXPECT_EQ(area_->FramesDone(), 0);
  EXPECT_EQ(Listed(), listed);
  EXPECT_TRUE(poster_.Of("VornNetForPC_MapDownloadDone").empty());
  EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(other, "MapData_P2")));
  EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(cache_, "MapData_P2/g00")));
}

// The lists stay readable while a size or address request waits for the
// server: no lock is held across the request.
TEST_F(AreaDownloadTest, ListsStayReadableWhileARequestWaits) {
  const struct {
    const char* name;
    const char* path;
    bool prepared;
  } cases[] = {{"sizes", testservice::kRectMapSizePath, true}, {"address", testservice::kAreaPath, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(area_->ReleaseDownloadArea(), 0u);
    if (c.prepared) ASSERT_EQ(Prepare(Square(800), 4), 0u);
    testservice::HeldAnswer held;
    service_.SetFault(c.path, held.Hold());
    uint32_t result = 99;
    std::thread request([&] {
      uint32_t w = 0, r = 0, ci = 0;
      result = c.prepared ? area_->GetDownloadMapSize(4, &w, &r, &ci)
                          : area_->SetDownloadAddr(testservice::kWorldAreaCode, 4);
    });
    ASSERT_TRUE(held.WaitReached());
    std::future<int> read = std::async(std::launch::async, [&] { return Listed(); });
    EXPECT_EQ(read.wait_for(std::chrono::seconds(30)), std::future_status::ready);
    held.Release();
    request.join();
    service_.ClearFault(c.path);
    EXPECT_EQ(result, 0u);
    EXPECT_GT(Listed(), 0);
  }
}

TEST_F(AreaDownloadTest, FullCacheWithTypeOneEndsTheDownload) {
  const auto a = Square(800);
  ASSERT_EQ(Prepare(a, 4), 0u);
  const int listed = Listed();
  ASSERT_GT(listed, 1);
  index_->SetLimit(1);
  ASSERT_EQ(area_->DownloadMap(1, 0), 1u);
  WaitDone();
  const auto done = poster_.Of("VornNetForPC_MapDownloadDone");
  ASSERT_EQ(done.size(), 1u);
  EXPECT_EQ(done[0].lParam, -1);
  EXPECT_EQ(area_->FramesDone(), 1);
  EXPECT_EQ(Listed(), listed - 1);
}

}  // namespace

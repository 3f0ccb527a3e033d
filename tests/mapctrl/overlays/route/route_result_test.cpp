// The car route object's file and its frames along the route, against the
// map-data routes of the in-process test service, in a sandbox cache.
#include "mapctrl/overlays/route/route_result.h"

#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <functional>
#include <thread>

#include "app/common/service_table.h"
#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/cache/net_access.h"
#include "mapctrl/engine/definitions/symbol_set.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/overlays/icons/icon_image_store.h"
#include "mapctrl/overlays/route/guide_picture.h"
#include "mapctrl/overlays/routemaps/route_map_list.h"
#include "mapctrl/tools/control_pictures.h"
#include "mapctrl/tools/control_resources.h"
#include "mapctrl/tools/icon_set_pictures.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/mapctrl/map_client_fixture.h"
#include "tests/service/map_data_service.h"
#include "tests/service/route_service.h"
#include "tests/support/gui_environment.h"
#include "tests/support/route_file_writer.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"

namespace {

using Clock = std::chrono::steady_clock;

class RouteResultTest : public testing::Test {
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
    // The engine's client: the route's own client asks as this one does.
    ASSERT_NO_FATAL_FAILURE(pntest::OpenMapClient(engineNet_, table_, cache_));
    ASSERT_NO_FATAL_FAILURE(pntest::OpenCacheIndex(index_, cache_));
    route_ = std::make_unique<CRouteResult>();
    route_->SetCacheDir(cache_);
    route_->SetWorkerInfo(table_, engineNet_.get(), index_.get(), nullptr);
    // A car route across the world, as the route service answers it.
    const POINT a = pntest::WorldPosition(-1000, -1000), b = pntest::WorldPosition(1000, 900);
    routeFile_ = sandbox_->Path("cache/RouteResult/RouteResult.dat");
    ASSERT_TRUE(sandbox_->WriteFile("cache/RouteResult/RouteResult.dat",
                                    testservice::CarRouteBody({{a.x, a.y}, {b.x, b.y}})));
    service_.ClearRequests();
  }
  void TearDown() override { route_.reset(); }

  int Load(const char* path) { return route_->LoadFile(RouteLoadArgs{path, 0, 0, 0, 0}); }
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
      if (index_->Find(it.kind, it.zx, it.zy, 0).versions[it.block - 1] == 0) continue;
      char rel[64];
      MakeFramePath(it.kind, it.zx, it.zy, rel, sizeof rel);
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
      EXPECT_NE(r.query.find("cid=C1&sid=S1&aid=A1"), std::string::npos) << r.query;
    }
  EXPECT_TRUE(asked);
  for (const auto& it : items) {
    EXPECT_EQ(it.kind, 'g');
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
  route_->SetStopFlag(1);  // the GUI thread cancels: no array
  worker.join();
  EXPECT_LT(Clock::now() - start, testservice::kMaxStall / 2);
  EXPECT_EQ(listed, 0);
  EXPECT_NE(sized, 0);
  EXPECT_TRUE(entries.empty());
  // The flag stays until the next listing clears it.
  EXPECT_EQ(route_->ListFrames('g', 0), kRouteMapStopped);
  service_.ClearFault(testservice::kRectMapSizePath);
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
  ASSERT_GT(items.size(), 8u);
  // The first fetches answer, then the server hangs.
  std::atomic<int> fetched{0}, failed{0};
  std::vector<std::thread> workers;
  for (int w = 0; w < 2; ++w)
    workers.emplace_back([&, w] {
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
  EXPECT_GE(failed.load(), 1);
  EXPECT_EQ(route_->ListFrames('g', 0), kRouteMapStopped);  // the route is forgotten
  ExpectIndexConsistent(items);
}

}  // namespace

namespace {

// Rows of a cut list file: the count line, then each row's four columns.
struct CutList {
  std::string countLine;
  std::vector<std::array<int64_t, 4>> rows;
};

CutList ReadCutList(const std::string& path) {
  std::string text;
  EXPECT_TRUE(plat::fs::ReadFile(path, text));
  CutList list;
  std::size_t at = text.find("\r\n");
  if (at == std::string::npos) return list;
  list.countLine = text.substr(0, at);
  for (at += 2; at < text.size();) {
    const std::size_t end = text.find("\r\n", at);
    std::array<int64_t, 4> row{};
    std::sscanf(text.substr(at, end - at).c_str(), "%ld,%ld,%ld,%ld", &row[0], &row[1], &row[2], &row[3]);
    list.rows.push_back(row);
    at = end == std::string::npos ? text.size() : end + 2;
  }
  return list;
}

// A PNG: width x height, palette {transparent, blue} with the upper half
// blue when palette, else green 24-bit.
std::string MakePng(bool palette, int width = 20, int height = 20) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  std::vector<uint8_t> pixels;
  std::vector<uint8_t> colours;
  if (palette) {
    image.format = PNG_FORMAT_RGBA_COLORMAP;
    image.colormap_entries = 2;
    colours = {0, 0, 0, 0, 0, 0, 255, 255};
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) pixels.push_back(y < height / 2 ? 1 : 0);
  } else {
    image.format = PNG_FORMAT_RGB;
    for (int i = 0; i < width * height; ++i) pixels.insert(pixels.end(), {0, 200, 0});
  }
  png_alloc_size_t size = 0;
  EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, pixels.data(), 0, palette ? colours.data() : nullptr));
  std::string out(size, '\0');
  EXPECT_TRUE(png_image_write_to_memory(&image, out.data(), &size, 0, pixels.data(), 0, palette ? colours.data() : nullptr));
  out.resize(size);
  if (out.size() % 2 != 0) out += '\0';  // the route file keeps pictures in whole words
  return out;
}

pntest::RouteFixtureLink StraightLink(POINT a, POINT b, uint16_t metres, uint16_t flags = 0) {
  pntest::RouteFixtureLink l;
  l.points = {a, b};
  l.metres = metres;
  l.flags = flags;
  return l;
}

}  // namespace

TEST_F(RouteResultTest, CutListsOfCarAndPedestrianRoutes) {
  const std::string out = sandbox_->Path("cut/RouteCutInfo.dat");
  ASSERT_TRUE(sandbox_->WriteFile("cut/keep.txt", "x"));
  const int32_t lon = testservice::kRouteAreaLon, lat = testservice::kRouteAreaLat;
  // At 1:25,000 a pixel is 300 ms of longitude: link 0 (class 2) is 10
  // pixels long, link 1 (class 5, a via point) 1000 pixels, link 2 (class 5) 10.
  pntest::RouteFixture car;
  car.links = {StraightLink({lon, lat}, {lon + 3000, lat}, 75, 0x2000),
               StraightLink({lon + 3000, lat}, {lon + 303000, lat}, 7500, 0x5010),
               StraightLink({lon + 303000, lat}, {lon + 306000, lat}, 75, 0x5000)};
  ASSERT_TRUE(sandbox_->WriteFile("car.dat", pntest::WriteRouteFile(car)));
  ASSERT_EQ(route_->LoadFile(RouteLoadArgs{sandbox_->Path("car.dat").c_str(), 0, 0, 0, 0}), 0);
  std::vector<int32_t> scales(19, 25000);
  scales[5] = 50000;

  // One class per link (mode -1): a row where the scale changes, a row at
  // each window border the route crosses, and the destination.
  ASSERT_EQ(route_->WriteCutInfo(-1, scales.data(), 400, 400, out.c_str()), 1);
  CutList list = ReadCutList(out);
  ASSERT_GE(list.rows.size(), 4u);
  EXPECT_EQ(list.countLine, std::to_string(list.rows.size()) + std::string(10 - std::to_string(list.rows.size()).size(), ' '));
  EXPECT_EQ(list.rows[0], (std::array<int64_t, 4>{2, lon, lat, 0}));
  EXPECT_EQ(list.rows[1], (std::array<int64_t, 4>{5, lon + 3000, lat, 75}));
  for (std::size_t i = 2; i + 1 < list.rows.size(); ++i) {
    EXPECT_EQ(list.rows[i][0], 5);
    // 400 pixels at 1:50,000: the centre moves half a window, 200 pixels of 600 ms.
    EXPECT_NEAR(list.rows[i][1] - list.rows[i - 1][1], 120000, 1200) << i;
    EXPECT_GT(list.rows[i][3], list.rows[i - 1][3]);
  }
  EXPECT_EQ(list.rows.back(), (std::array<int64_t, 4>{5, lon + 306000, lat, 7650}));

  // A fixed scale (mode 0) carries 0 in every row; a second call replaces the file.
  ASSERT_EQ(route_->WriteCutInfo(0, scales.data(), 400, 400, out.c_str()), 1);
  list = ReadCutList(out);
  for (const auto& row : list.rows) EXPECT_EQ(row[0], 0);
  EXPECT_EQ(list.countLine, std::to_string(list.rows.size()) + std::string(10 - std::to_string(list.rows.size()).size(), ' '));

  // The guide point list: start, the via point, destination.
  ASSERT_EQ(route_->WriteCutInfo(-3, scales.data(), 0, 0, out.c_str()), 1);
  list = ReadCutList(out);
  EXPECT_EQ(list.countLine, "3         ");
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.rows[0], (std::array<int64_t, 4>{2, lon, lat, 0}));
  EXPECT_EQ(list.rows[1], (std::array<int64_t, 4>{2, lon + 3000, lat, 75}));  // class 2 has the smaller scale
  EXPECT_EQ(list.rows[2], (std::array<int64_t, 4>{5, lon + 306000, lat, 7650}));
  ASSERT_EQ(route_->WriteCutInfo(-2, scales.data(), 0, 0, out.c_str()), 1);
  EXPECT_EQ(ReadCutList(out).rows[1][0], 0);

  // Refused arguments write nothing: the old file stays.
  const std::string before = ReadCutList(out).countLine;
  std::vector<int32_t> zero = scales;
  zero[3] = 0;
  struct Refused {
    const char* what;
    int mode;
    int32_t* scale;
    int width, height;
  } refused[] = {
      {"mode past the car classes", 19, scales.data(), 400, 400},
      {"mode below -3", -4, scales.data(), 400, 400},
      {"zero width", -1, scales.data(), 0, 400},
      {"negative height", 0, scales.data(), 400, -5},
      {"a scale of 0", -1, zero.data(), 400, 400},
      {"no scale table", -1, nullptr, 400, 400},
  };
  for (const Refused& r : refused) {
    EXPECT_EQ(route_->WriteCutInfo(r.mode, r.scale, r.width, r.height, out.c_str()), 0) << r.what;
    EXPECT_EQ(ReadCutList(out).countLine, before) << r.what;
  }
  EXPECT_EQ(route_->WriteCutInfo(-1, scales.data(), 400, 400, sandbox_->Path("no/such/folder/x.dat").c_str()), 0);

  // One link inside the window: start and destination.
  pntest::RouteFixture small;
  small.links = {StraightLink({lon, lat}, {lon + 3000, lat}, 75, 0x2000)};
  ASSERT_TRUE(sandbox_->WriteFile("small.dat", pntest::WriteRouteFile(small)));
  ASSERT_EQ(route_->LoadFile(RouteLoadArgs{sandbox_->Path("small.dat").c_str(), 0, 0, 0, 0}), 0);
  ASSERT_EQ(route_->WriteCutInfo(-1, scales.data(), 400, 400, out.c_str()), 1);
  std::string text;
  ASSERT_TRUE(plat::fs::ReadFile(out, text));
  EXPECT_EQ(text, "2         \r\n2," + std::to_string(lon) + "," + std::to_string(lat) + ",0\r\n2," +
                      std::to_string(lon + 3000) + "," + std::to_string(lat) + ",75\r\n");
  // No route: the count 1 over a row of zeros.
  route_->Clear();
  ASSERT_EQ(route_->WriteCutInfo(-1, scales.data(), 400, 400, out.c_str()), 1);
  ASSERT_TRUE(plat::fs::ReadFile(out, text));
  EXPECT_EQ(text, "1         \r\n0,0,0,0\r\n");

  // The pedestrian route: 17 classes, every link's first point listed.
  pntest::PRouteFixture walk;
  walk.links = {{{POINT{lon, lat}, POINT{lon + 3000, lat}}, 0x1000, 75},
                {{POINT{lon + 3000, lat}, POINT{lon + 3000, lat + 2500}}, 0x4000, 69}};
  ASSERT_TRUE(sandbox_->WriteFile("walk.dat", pntest::WritePRouteFile(walk)));
  CPRouteResult pedestrian;
  ASSERT_EQ(pedestrian.LoadFile(sandbox_->Path("walk.dat").c_str()), 0);
  std::vector<int32_t> walkScales(17, 10000);
  EXPECT_EQ(pedestrian.WriteCutInfo(17, walkScales.data(), 400, 400, out.c_str()), 0);
  ASSERT_EQ(pedestrian.WriteCutInfo(16, walkScales.data(), 400, 400, out.c_str()), 1);
  list = ReadCutList(out);
  ASSERT_EQ(list.rows.size(), 2u);
  EXPECT_EQ(list.rows[1], (std::array<int64_t, 4>{16, lon + 3000, lat + 2500, 144}));
  ASSERT_EQ(pedestrian.WriteCutInfo(-3, walkScales.data(), 0, 0, out.c_str()), 1);
  list = ReadCutList(out);
  ASSERT_EQ(list.rows.size(), 3u);
  EXPECT_EQ(list.rows[1], (std::array<int64_t, 4>{1, lon + 3000, lat, 75}));
  EXPECT_EQ(list.rows[2][3], 144);
  EXPECT_EQ(pedestrian.WriteCutInfo(-1, walkScales.data(), 0, 400, out.c_str()), 0);
}

TEST_F(RouteResultTest, GuidePicturesAreDrawnFromTheirPngs) {
  const int32_t lon = testservice::kRouteAreaLon, lat = testservice::kRouteAreaLat;
  pntest::CrossingFixture junction, board, broken;
  junction.name = broken.name = board.name = "A";
  junction.junctionPictures = {MakePng(true)};
  board.pictures[1] = {MakePng(false)};
  broken.pictures[1] = {pntest::FixturePng(3)};
  pntest::RouteFixture f;
  for (int i = 0; i < 5; ++i) f.links.push_back(StraightLink({lon + 1000 * i, lat}, {lon + 1000 * (i + 1), lat}, 25));
  f.links[1].guides.push_back({1, pntest::CrossingRecord(junction)});
  f.links[2].guides.push_back({1, pntest::CrossingRecord(board)});
  f.links[3].guides.push_back({1, pntest::CrossingRecord(broken)});
  ASSERT_TRUE(sandbox_->WriteFile("cache/RouteResult/RouteResult.dat", pntest::WriteRouteFile(f)));
  ASSERT_EQ(Load(routeFile_.c_str()), 0);
  const RECT rect{0, 0, 200, 200};
  auto image = [] { return plat::draw::DC::CreateImage(200, 200, 96, 96); };

  // The palette picture: its transparent entry shows the white ground.
  auto dc = image();
  ASSERT_EQ(route_->DrawJCT(*dc, rect, 1, 0, -1), 0);
  EXPECT_EQ(dc->GetPixel(100, 108), 0xFF0000u);  // blue, centred in the area below the title band
  EXPECT_EQ(dc->GetPixel(100, 122), 0xFFFFFFu);
  EXPECT_EQ(dc->GetPixel(5, 5), 0xFF6432u);      // title band
  // The 24-bit picture: opaque, in a black frame; with a distance band.
  dc = image();
  ASSERT_EQ(route_->DrawRouteGuide(*dc, rect, 2, 0, 0, 0x100), 0);
  EXPECT_EQ(dc->GetPixel(100, 100), 0x00C800u);
  EXPECT_EQ(dc->GetPixel(88, 100), 0x000000u);
  EXPECT_EQ(dc->GetPixel(5, 195), 0x00FFFFu);
  // A broken PNG draws no picture and says so.
  dc = image();
  EXPECT_EQ(route_->DrawRouteGuide(*dc, rect, 3, 0, -1, 0x100), 14);
  EXPECT_EQ(dc->GetPixel(100, 115), 0xFFFFFFu);
  CPngImage png;
  EXPECT_EQ(png.Load(route_->Content().guides[2]->Images().Paths(CGuideImageSet::kBoard)[0]), 0);
  EXPECT_EQ(png.Load(route_->Content().guides[0]->JctImages().Paths()[0]), 1);
  EXPECT_TRUE(png.HasMask());
  EXPECT_EQ(png.Load(route_->Content().guides[1]->Images().Paths(CGuideImageSet::kBoard)[0]), 1);
  EXPECT_FALSE(png.HasMask());
  // No such guide point; the enlarged crossing of a kind-1 point with its bands.
  EXPECT_EQ(route_->DrawJCT(*dc, rect, 2, 0, -1), 14);
  dc = image();
  EXPECT_EQ(route_->DrawCrossPoint(*dc, rect, 1, -1, 10, 95), 0);
  EXPECT_EQ(dc->GetPixel(5, 5), 0xFF6432u);
  EXPECT_EQ(dc->GetPixel(5, 195), 0x00FFFFu);
}

// The test service's car routes, as the demo's service answers them, carry
// what their guide windows draw: the roads of a turn's enlarged crossing,
// and, at the first turn, a crossing picture over a direction board.
TEST_F(RouteResultTest, TheServicesRoutesCarryTheDrawingsOfTheirCrossings) {
  const POINT a = pntest::WorldPosition(-1000, -1000), b = pntest::WorldPosition(1000, 900);
  ASSERT_TRUE(sandbox_->WriteFile("cache/RouteResult/RouteResult.dat",
                                  testservice::CarRouteBody({{a.x, a.y}, {b.x, b.y}}, true)));
  ASSERT_EQ(Load(routeFile_.c_str()), 0);
  const RECT rect{0, 0, 240, 320};
  const auto count = [&](plat::draw::DC& dc, const std::function<bool(COLORREF)>& is) {
    int n = 0;
    for (int y = 0; y < rect.bottom; ++y)
      for (int x = 0; x < rect.right; ++x) n += is(dc.GetPixel(x, y));
    return n;
  };
  int turns = 0;
  for (int link = 1; link + 1 < static_cast<int>(route_->Content().links.size()); ++link) {
    int32_t kind = -1;
    if (!route_->GetGuideInformation(link, 0x100, &kind, nullptr, nullptr, nullptr, nullptr) || kind != 4) continue;
    ++turns;
    // The crossing picture's sky and the direction board's blue.
    auto dc = plat::draw::DC::CreateImage(rect.right, rect.bottom, 96, 96);
    ASSERT_EQ(route_->DrawRouteGuide(*dc, rect, link, 0, -1, 0x100), 0);
    EXPECT_GT(count(*dc, [](COLORREF c) { return GetBValue(c) == 250 && GetGValue(c) >= 160; }), 1000) << link;
    EXPECT_GT(count(*dc, [](COLORREF c) { return c == RGB(20, 70, 160); }), 1000) << link;
    // The enlarged crossing's roads.
    dc = plat::draw::DC::CreateImage(rect.right, rect.bottom, 96, 96);
    ASSERT_EQ(route_->DrawCrossPoint(*dc, rect, link, -1, -1, 0), 0);
    EXPECT_GT(count(*dc, [](COLORREF c) { return c == RGB(0x41, 0x41, 0x41); }), 500) << link;
  }
  EXPECT_GT(turns, 0);
}

using namespace plat::literals;

namespace {

COLORREF Colour(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

}  // namespace

TEST_F(RouteResultTest, RouteIconsComeFromTheIconStore) {
  ASSERT_TRUE(vistrel::tools::WriteIconSets(sandbox_->Path("Bin"), nullptr));
  CIconImageStore icons;
  ASSERT_EQ(icons.LoadImages("XeltOnNet.exe"), 1);
  const int32_t lon = testservice::kRouteAreaLon, lat = testservice::kRouteAreaLat;
  // Links of 9,000 ms (30 pixels at 1:25,000) from west to east.
  auto start = [&](int i) { return POINT{lon + 9000 * i, lat}; };
  OverlayView view;
  view.lon = lon + 31500, view.lat = lat, view.client = RECT{0, 0, 400, 300};
  auto pixelAt = [&](plat::draw::DC& dc, POINT p) {
    int32_t x = 0, y = 0;
    ConvLonlatToWindow(p.x, p.y, view.lon, view.lat, view.client, view.scale, &x, &y);
    return dc.GetPixel(x, y);
  };
  auto image = [] {
    auto dc = plat::draw::DC::CreateImage(400, 300, 96, 96);
    dc->FillRect(RECT{0, 0, 400, 300}, plat::draw::Brush::Solid(RGB(255, 255, 255)));
    return dc;
  };

  // Car route: an enlarged crossing (link 1), a direction board (link 2)
  // and a service area (link 3); icons 2002, 2020 and 2021 are cells 17-19.
  pntest::CrossingFixture crossing, board;
  crossing.name = board.name = "A";
  board.pictures[1] = {MakePng(false)};
  pntest::TollFixture sa;
  sa.pointName = "B";
  sa.facilities = 0x08;
  sa.serviceArea = true;
  sa.serviceText = "ab";
  sa.serviceCodes = {1};
  pntest::RouteFixture f;
  for (int i = 0; i < 5; ++i) f.links.push_back(StraightLink(start(i), start(i + 1), 25));
  f.links[1].guides.push_back({1, pntest::CrossingRecord(crossing)});
  f.links[2].guides.push_back({1, pntest::CrossingRecord(board)});
  f.links[3].guides.push_back({2, pntest::TollRecord(sa)});
  ASSERT_TRUE(sandbox_->WriteFile("cache/RouteResult/RouteResult.dat", pntest::WriteRouteFile(f)));
  ASSERT_EQ(Load(routeFile_.c_str()), 0);
  route_->SetIconStore(&icons);
  auto dc = image();
  route_->Draw(*dc, view, 0, 0x140, 0, 1.0, 1.0, 0);
  EXPECT_EQ(pixelAt(*dc, start(1)), Colour(vistrel::tools::GenreCellColour(17)));
  EXPECT_EQ(pixelAt(*dc, start(2)), Colour(vistrel::tools::GenreCellColour(18)));
  EXPECT_EQ(pixelAt(*dc, start(3)), Colour(vistrel::tools::GenreCellColour(19)));
  // Without the mode bits the guides have no icon: the route line shows.
  const COLORREF line = pixelAt(*dc, start(0));
  EXPECT_NE(line, 0xFFFFFFu);
  dc = image();
  route_->Draw(*dc, view, 0, 0, 0, 1.0, 1.0, 0);
  for (int i = 1; i <= 3; ++i) EXPECT_EQ(pixelAt(*dc, start(i)), line) << i;
  // Printing at twice the size draws each icon pixel as 2 x 2.
  dc = image();
  route_->Draw(*dc, view, 0, 0x40, 0, 2.0, 2.0, 0);
  int32_t x = 0, y = 0;
  ConvLonlatToWindow(start(1).x, start(1).y, view.lon, view.lat, view.client, view.scale, &x, &y);
  EXPECT_EQ(dc->GetPixel(x + 16, y), Colour(vistrel::tools::GenreCellColour(17)));

  // Pedestrian route: a run of class-6 links (links 2-3) gets the entry
  // icon (0, 0) on its first link and the exit icon (0, 1) after it; then
  // category 1 (1, 1) before the class (3, 1), and category 2 code 4 (2, 4).
  // Link 0 never gets an icon; link 3 inside the run matches nothing.
  pntest::PRouteFixture walk;
  const uint16_t attributes[] = {0x1000, 0x2000, 0x6000, 0x6000, 0x2000, 0x1040, 0x3200};
  for (int i = 0; i < 7; ++i) walk.links.push_back({{start(i), start(i + 1)}, attributes[i], 25});
  ASSERT_TRUE(sandbox_->WriteFile("walk.dat", pntest::WritePRouteFile(walk)));
  CPRouteResult pedestrian;
  ASSERT_EQ(pedestrian.LoadFile(sandbox_->Path("walk.dat").c_str()), 0);
  pedestrian.SetIconStore(&icons);
  dc = image();
  pedestrian.Draw(*dc, view, 0, 0, 0, 1.0, 1.0, 0);
  const COLORREF walkLine = pixelAt(*dc, start(0));
  EXPECT_NE(walkLine, Colour(vistrel::tools::GridCellColour(1)));  // class 1, but the first link
  EXPECT_EQ(pixelAt(*dc, start(1)), walkLine);  // class 2, nothing known
  EXPECT_EQ(pixelAt(*dc, start(2)), Colour(vistrel::tools::GridCellColour(2)));
  EXPECT_EQ(pixelAt(*dc, start(3)), walkLine);
  EXPECT_EQ(pixelAt(*dc, start(4)), Colour(vistrel::tools::GridCellColour(3)));
  EXPECT_EQ(pixelAt(*dc, start(5)), Colour(vistrel::tools::GridCellColour(4)));
  EXPECT_EQ(pixelAt(*dc, start(6)), Colour(vistrel::tools::GridCellColour(0)));
  // The guide list's text: the captions of class, category 2 and category 1.
  std::string text;
  ASSERT_EQ(pedestrian.GetGuideInfo(5, nullptr, &text, nullptr, nullptr, nullptr, nullptr), 5);
  EXPECT_EQ(text, std::string("坂"_sj) + "," + "屋根"_sj);
  ASSERT_EQ(pedestrian.GetGuideInfo(6, nullptr, &text, nullptr, nullptr, nullptr, nullptr), 6);
  EXPECT_EQ(text, std::string("階段"_sj));
  // A link whose first point lies just outside the view (link 5 at x = -5)
  // gets no icon, though its cell would reach into the view.
  view.lon = lon + 106500;
  dc = image();
  pedestrian.Draw(*dc, view, 0, 0, 0, 1.0, 1.0, 0);
  EXPECT_NE(dc->GetPixel(1, 150), Colour(vistrel::tools::GridCellColour(4)));
  EXPECT_NE(dc->GetPixel(1, 150), 0xFFFFFFu);  // the link itself
  EXPECT_EQ(pixelAt(*dc, start(6)), Colour(vistrel::tools::GridCellColour(0)));
}

TEST_F(RouteResultTest, TheEnlargedCrossingHasItsArrowHeadLabelsLandmarksAndTurnIcon) {
  // The map symbols 7 (landmark: the world's red station box) and 9 (road
  // label: the world's red post-office disc), and the control's turn icons.
  const std::string bin = sandbox_->Path("Bin");
  ASSERT_TRUE(pntest::WriteWorldDefinitions(bin));
  ASSERT_TRUE(sandbox_->WriteFile("Bin/Image/Symbol.ini", "7,0\r\n9,1\r\n"));
  ASSERT_TRUE(vistrel::tools::WriteControlResources(bin, nullptr));
  CSymbolSet symbols;
  ASSERT_EQ(symbols.LoadFile(bin + "/Image/Symbol.ini", bin + "/Image/symbol.bmp", bin + "/Image/symbol_mask.bmp"), 0);

  // In a 200 x 200 rectangle with both bands the crossing maps onto
  // (0, 30) - (200, 170): x' = 200 x / 65536, y' = 170 - 140 y / 65536.
  pntest::CrossingFixture c;
  c.name = "A";
  c.roads[0] = {{3, 1, {{32768, 0}, {32768, 32768}}, true}};  // in from the bottom, labelled at (100, 135)
  c.roads[2] = {{3, 2, {{32768, 32768}, {65535, 32768}}}};    // out to the right along y' = 100
  c.turns = {{2, 90}};                                        // a right turn: code 2
  c.landmarks = {{16384, 49152}};                             // at (50, 65)
  const int32_t lon = testservice::kRouteAreaLon, lat = testservice::kRouteAreaLat;
  pntest::RouteFixture f;
  for (int i = 0; i < 3; ++i) f.links.push_back(StraightLink({lon + 1000 * i, lat}, {lon + 1000 * (i + 1), lat}, 25));
  f.links[1].guides.push_back({1, pntest::CrossingRecord(c)});
  ASSERT_TRUE(sandbox_->WriteFile("cache/RouteResult/RouteResult.dat", pntest::WriteRouteFile(f)));
  ASSERT_EQ(Load(routeFile_.c_str()), 0);
  route_->SetSymbols(&symbols);
  const RECT rect{0, 0, 200, 200};
  auto dc = plat::draw::DC::CreateImage(200, 200, 96, 96);
  ASSERT_EQ(route_->DrawCrossPoint(*dc, rect, 1, -1, 0, 0), 0);

  // The route ends where it meets the frame shrunk by 5 pixels (x = 195)
  // in an arrow head whose base lies 28 pixels back; the road goes on.
  EXPECT_EQ(dc->GetPixel(180, 104), 0x6464FFu);  // inside the head, beside the road
  EXPECT_EQ(dc->GetPixel(185, 102), 0x6464FFu);
  EXPECT_EQ(dc->GetPixel(198, 100), 0x414141u);  // past the tip: the road only
  EXPECT_EQ(dc->GetPixel(150, 100), 0x6464FFu);  // the route up to the head
  // The label's symbol with the number "1" in its middle, and the landmark.
  EXPECT_EQ(dc->GetPixel(94, 135), RGB(230, 40, 40));
  EXPECT_EQ(dc->GetPixel(50, 65), RGB(220, 30, 30));
  // The turn icon of code 2 at (5, 173) in the distance band, the text after it.
  const uint32_t turn = vistrel::tools::TurnIconColour(2);
  EXPECT_EQ(dc->GetPixel(5 + 12, 173 + 18), Colour(turn));
  EXPECT_EQ(dc->GetPixel(5 + 12 + 6, 173 + 12), 0xFFFFFFu);  // the stroke to the right

  // Without the symbol set the labels and landmarks are left out.
  route_->SetSymbols(nullptr);
  dc = plat::draw::DC::CreateImage(200, 200, 96, 96);
  ASSERT_EQ(route_->DrawCrossPoint(*dc, rect, 1, -1, 0, 0), 0);
  EXPECT_EQ(dc->GetPixel(50, 65), 0xFFFFFFu);
}

TEST_F(RouteResultTest, ALongTitleIsWrappedOntoASecondLine) {
  const int32_t lon = testservice::kRouteAreaLon, lat = testservice::kRouteAreaLat;
  pntest::CrossingFixture c;
  for (int i = 0; i < 20; ++i) c.name += "交"_sj;  // about 240 pixels in one line, no blank
  pntest::RouteFixture f;
  for (int i = 0; i < 3; ++i) f.links.push_back(StraightLink({lon + 1000 * i, lat}, {lon + 1000 * (i + 1), lat}, 25));
  f.links[1].guides.push_back({1, pntest::CrossingRecord(c)});
  ASSERT_TRUE(sandbox_->WriteFile("cache/RouteResult/RouteResult.dat", pntest::WriteRouteFile(f)));
  ASSERT_EQ(Load(routeFile_.c_str()), 0);
  auto dc = plat::draw::DC::CreateImage(200, 200, 96, 96);
  ASSERT_EQ(route_->DrawCrossPoint(*dc, RECT{0, 0, 200, 200}, 1, -1, -1, 0), 0);
  // White text in the upper and in the lower half of the 30-pixel band,
  // nothing beyond its right margin.
  auto whiteIn = [&](int x0, int x1, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += dc->GetPixel(x, y) == 0xFFFFFFu;
    return n;
  };
  EXPECT_GT(whiteIn(10, 190, 3, 15), 0);
  EXPECT_GT(whiteIn(10, 190, 16, 30), 0);
  EXPECT_EQ(whiteIn(191, 200, 0, 30), 0);
}

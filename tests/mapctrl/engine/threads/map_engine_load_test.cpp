// The map engine against the map-data routes of the local test service:
// the loading thread fills a missing frame sub-block by sub-block nearest
// the window centre first, leaves a current view alone, keeps only the
// newest view, merges under the frame-in-use identity; the synchronous
// drawing fetches what a view lacks; offline nothing is requested.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <thread>

#include "app/common/service_table.h"
#include "mapctrl/engine/cache/frame_guard.h"
#include "mapctrl/engine/threads/map_engine.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "mapctrl/engine/threads/offscreen_buffer.h"
#include "platform/draw/dc.h"
#include "tests/mapctrl/engine/engine_test_world.h"
#include "tests/service/map_data_service.h"
#include "tests/support/world_view.h"

using namespace enginetest;
using plat::draw::Bitmap;
using testservice::RecordedRequest;

namespace {

[[maybe_unused]] ::testing::Environment* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

std::map<std::string, std::string> Params(const std::string& query) {
  std::map<std::string, std::string> out;
  std::size_t pos = 0;
  while (pos <= query.size()) {
    const std::size_t amp = std::min(query.find('&', pos), query.size());
    const std::string pair = query.substr(pos, amp - pos);
    const std::size_t eq = pair.find('=');
    if (eq != std::string::npos) out[pair.substr(0, eq)] = pair.substr(eq + 1);
    pos = amp + 1;
  }
  return out;
}

struct BlockRequest {
  int zx, zy;
  unsigned mask;
  bool admin;
};

class MapEngineLoadTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok());
    ASSERT_TRUE(service_.Start());
    mapData_ = std::make_unique<testservice::MapDataService>(service_);
    ASSERT_TRUE(world_.box().WriteFile("Bin/Service.dat", mapData_->ServiceTableText()));
    ASSERT_EQ(1, table_.Load(nullptr, 0));
    engine_ = std::make_unique<CMapEngine>(table_);
    engine_->SetNotifyWindow(&window_);
    engine_->NetAccess().SetSecure(false);  // the local service speaks plain http
    ASSERT_EQ(0, engine_->NetAccess().SetMapServerInfo("maps.example", "C1", "S1"));
    ASSERT_EQ(0, engine_->NetAccess().SetAID("A1"));
    ASSERT_EQ(0, buffer_.Create(nullptr, 1024, 768, RGB(255, 255, 255)));
  }
  void TearDown() override {
    if (engine_) {
      EXPECT_EQ(0, engine_->Terminate());
    }
  }

  // Writes the view's frames except skipped ones, records them, starts the engine.
  void Start(const std::function<bool(const tagSFRAMEREQ&)>& skip = {}) {
    world_.WriteFrames(ViewFrames(view_, 'h'), skip);
    ASSERT_EQ(0, engine_->SetCacheInfo(world_.cache().c_str(), 52428800));
    world_.Record(engine_->CacheIndex(), ViewFrames(view_, 'h'));
    ASSERT_EQ(0, engine_->Initialize());
    // The loading thread's first cycle finds no work and repaints once.
    ASSERT_TRUE(window_.WaitFor([](const WindowEvent& e) { return e.invalidate && e.whole; }));
    service_.ClearRequests();
    window_.Clear();
  }
  int Request() {
    int sequence = 0;
    EXPECT_EQ(0, engine_->RequestDraw(nullptr, &buffer_, view_.kind, view_.level, view_.lon, view_.lat, view_.scale,
                                      0.0, view_.client, 0xF, 1, &sequence, 0, 1.0, 3));
    return sequence;
  }
  std::vector<BlockRequest> BlockRequests() const {
    std::vector<BlockRequest> out;
    for (const RecordedRequest& r : service_.Requests()) {
      if (r.path != testservice::kGetMapPath) continue;
      auto p = Params(r.query);
      out.push_back({std::atoi(p["zx"].c_str()), std::atoi(p["zy"].c_str()),
                     static_cast<unsigned>(std::strtoul(p["bi"].c_str(), nullptr, 16)), p["ki"] == "4"});
    }
    return out;
  }
  int RequestsTo(const char* path) const {
    int n = 0;
    for (const RecordedRequest& r : service_.Requests()) n += r.path == path;
    return n;
  }
  std::string FrameFile(const tagSFRAMEREQ& e) const { return CachedFramePath(world_.cache(), e); }
  // Started without the street frame in the cache, every map block answer
  // held by the service; the missing frame.
  tagSFRAMEREQ StartHoldingBlocks(testservice::HeldAnswer& held) {
    const tagSFRAMEREQ missing = StreetFrame();
    Start([&](const tagSFRAMEREQ& e) { return SameFrame(e, missing); });
    service_.SetFault(testservice::kGetMapPath, held.Hold());
    return missing;
  }

  // The frame holding the point 150 m north of the centre, where the
  // street along the centre's meridian runs (x = 512, y about 335).
  tagSFRAMEREQ StreetFrame() const {
    const POINT p = pntest::WorldPosition(0, 150);
    return FrameAt('h', p.x, p.y);
  }

  WorldSandbox world_;
  testservice::TestService service_;
  std::unique_ptr<testservice::MapDataService> mapData_;
  vistrel::CMapServiceTable table_;
  RecordingWindow window_;
  COffscreenBuffer buffer_;
  View view_;
  std::unique_ptr<CMapEngine> engine_;
};

// Distance of sub-block n's cell centre from the window centre, the cells
// being the integer quarters of the frame's window rectangle.
double CellDistance(const RECT& frame, int n) {
  const int w = (frame.right - frame.left) / 4, h = (frame.bottom - frame.top) / 4;
  const int left = frame.left + ((n - 1) % 4) * w, bottom = frame.bottom - ((n - 1) / 4) * h;
  const double cx = left + w / 2.0, cy = bottom - h / 2.0;
  return std::hypot(cx - 512, cy - 384);
}

TEST_F(MapEngineLoadTest, MissingFrameArrivesSubBlockBySubBlockNearestTheCentreFirst) {
  const tagSFRAMEREQ missing = StreetFrame();
  Start([&](const tagSFRAMEREQ& e) { return SameFrame(e, missing); });
  const int sequence = Request();
  ASSERT_TRUE(window_.WaitForCount(VORN_ENDNETACCESS, 1));

  // One request per sub-block of the frame (it lies wholly in the view), nearest first.
  RECT frame{};
  RECT geo{};
  GetFrameRect('h', missing.zx, missing.zy, &geo);
  ConvLonlatToWindow(geo.left, geo.top, view_.lon, view_.lat, view_.client, view_.scale, &frame.left, &frame.top);
  ConvLonlatToWindow(geo.right, geo.bottom, view_.lon, view_.lat, view_.client, view_.scale, &frame.right,
                     &frame.bottom);
  ASSERT_GE(frame.left, 0);
  ASSERT_LE(frame.bottom, 768);
  const std::vector<BlockRequest> blocks = BlockRequests();
  ASSERT_EQ(16u, blocks.size());
  unsigned seen = 0;
  std::vector<int> order;
  for (const BlockRequest& b : blocks) {
    EXPECT_EQ(missing.zx, b.zx);
    EXPECT_EQ(missing.zy, b.zy);
    EXPECT_FALSE(b.admin);
    ASSERT_EQ(1, __builtin_popcount(b.mask));
    const int n = 1 + __builtin_clz(b.mask) - 16;  // bit 0x8000 >> (n - 1)
    order.push_back(n);
    seen |= b.mask;
  }
  EXPECT_EQ(0xFFFFu, seen);
  for (std::size_t i = 1; i < order.size(); ++i)
    EXPECT_LE(CellDistance(frame, order[i - 1]), CellDistance(frame, order[i]) + 1e-9) << i;

  // Each arrival repaints its cell and posts VORN_READDATA_DONE with the draw's number.
  std::vector<WindowEvent> repaint;
  for (const WindowEvent& e : window_.Events())
    if ((e.invalidate && !e.whole) || (!e.invalidate && e.msg == VORN_READDATA_DONE)) repaint.push_back(e);
  ASSERT_EQ(32u, repaint.size());
  for (std::size_t i = 0; i < 16; ++i) {
    const WindowEvent& cell = repaint[2 * i];
    const WindowEvent& done = repaint[2 * i + 1];
    const int n = order[i];
    ASSERT_TRUE(cell.invalidate);
    const int w = (frame.right - frame.left) / 4, h = (frame.bottom - frame.top) / 4;
    EXPECT_EQ(frame.left + ((n - 1) % 4) * w, cell.rect.left);
    EXPECT_EQ(frame.bottom - ((n - 1) / 4) * h, cell.rect.bottom);
    EXPECT_EQ(static_cast<std::uintptr_t>(sequence), done.wParam);
    EXPECT_EQ(0, done.lParam);
  }
  EXPECT_EQ(1, window_.Count(VORN_BEGINNETACCESS));

  // The next draw shows the frame as the reference drawing does.
  ASSERT_TRUE(plat::fs::IsFile(FrameFile(missing)));
  const int before = window_.Count(VORN_DRAWMAP_DONE);
  Request();
  ASSERT_TRUE(window_.WaitForCount(VORN_DRAWMAP_DONE, before + 1));
  const Bitmap drawn = buffer_.BitmapOf(window_.LastWParam(VORN_DRAWMAP_DONE));
  pntest::WorldViewFrames reference{pntest::WorldView{}};
  auto dc = plat::draw::DC::CreateMemory();
  const Bitmap expected = Bitmap::CreateDibSection(1024, 768);
  dc->SelectBitmap(expected);
  reference.Draw(*dc, &engine_->Layer(), &engine_->Symbols());
  int differing = 0;
  for (int y = frame.top; y < frame.bottom; ++y)
    for (int x = frame.left; x < frame.right; ++x) differing += drawn.GetPixel(x, y) != expected.GetPixel(x, y);
  EXPECT_EQ(0, differing);
}

TEST_F(MapEngineLoadTest, WhileDraggingSubBlocksArriveWithoutRepaints) {
  const tagSFRAMEREQ missing = StreetFrame();
  Start([&](const tagSFRAMEREQ& e) { return SameFrame(e, missing); });
  engine_->SetDragFlag(1);
  Request();
  ASSERT_TRUE(window_.WaitForCount(VORN_ENDNETACCESS, 1));
  EXPECT_EQ(16u, BlockRequests().size());
  EXPECT_EQ(0, window_.Count(VORN_READDATA_DONE));
  for (const WindowEvent& e : window_.Events()) EXPECT_FALSE(e.invalidate && !e.whole);
}

TEST_F(MapEngineLoadTest, AllCurrentViewDownloadsNothing) {
  Start();
  Request();
  ASSERT_TRUE(window_.WaitFor([](const WindowEvent& e) { return e.invalidate && e.whole; }));
  EXPECT_EQ(1, window_.Count(VORN_ENDNETACCESS));
  EXPECT_EQ(1, RequestsTo(testservice::kRectListPath));
  EXPECT_EQ(0, RequestsTo(testservice::kGetMapPath));
  int begins = 0, wholeRepaints = 0, cellRepaints = 0;
  for (const WindowEvent& e : window_.Events()) {
    begins += !e.invalidate && e.msg == VORN_BEGINNETACCESS;
    wholeRepaints += e.invalidate && e.whole;
    cellRepaints += e.invalidate && !e.whole;
  }
  EXPECT_EQ(1, begins);
  EXPECT_EQ(1, wholeRepaints);
  EXPECT_EQ(0, cellRepaints);
  EXPECT_EQ(0, window_.Count(VORN_READDATA_DONE));
}

TEST_F(MapEngineLoadTest, AViewTheServerHasNothingOfDownloadsNothing) {
  view_.lon += 3'600'000;  // a degree east of the world: the rectangle list is empty
  Start();
  Request();
  ASSERT_TRUE(window_.WaitFor([](const WindowEvent& e) { return e.invalidate && e.whole; }));
  EXPECT_EQ(1, RequestsTo(testservice::kRectListPath));
  EXPECT_EQ(0, RequestsTo(testservice::kGetMapPath));
  EXPECT_EQ(1, window_.Count(VORN_ENDNETACCESS));
}

TEST_F(MapEngineLoadTest, OfflineDrawsTheCacheOnly) {
  const tagSFRAMEREQ missing = StreetFrame();
  Start([&](const tagSFRAMEREQ& e) { return SameFrame(e, missing); });
  engine_->NetAccess().PostNetMode(0);
  Request();
  ASSERT_TRUE(window_.WaitForCount(VORN_DRAWMAP_DONE, 1));
  const Bitmap drawn = buffer_.BitmapOf(window_.LastWParam(VORN_DRAWMAP_DONE));
  std::this_thread::sleep_for(std::chrono::milliseconds(300));  // a loading thread would have asked by now
  EXPECT_EQ(0u, service_.RequestCount());
  EXPECT_EQ(0, window_.Count(VORN_BEGINNETACCESS));
  EXPECT_EQ(0, window_.Count(VORN_ENDNETACCESS));
  EXPECT_EQ(pntest::kWorldParkColor, drawn.GetPixel(312, 173));
  EXPECT_FALSE(plat::fs::Exists(FrameFile(missing)));
}

TEST_F(MapEngineLoadTest, RequestBufferKeepsOnlyTheNewestView) {
  Start();
  testservice::Fault stall;
  stall.stall = std::chrono::milliseconds(20000);
  service_.SetFault(testservice::kRectListPath, stall);
  Request();
  ASSERT_TRUE(window_.WaitForCount(VORN_BEGINNETACCESS, 1));  // the first list is being worked on
  Request();
  const int newest = Request();
  ASSERT_TRUE(window_.WaitForCount(VORN_DRAWMAP_DONE, 3));
  EXPECT_EQ(1, engine_->RequestBuffer().GetCount());
  tagSFRAMELIST item;
  ASSERT_EQ(0, engine_->RequestBuffer().Pop(item));
  EXPECT_EQ(newest, item.sequence);
  EXPECT_EQ(11, engine_->RequestBuffer().Pop(item));
  // Pausing cuts the stalled request short: the loading thread parks.
  EXPECT_EQ(0, engine_->PauseThreads(1, 1, 1));
  EXPECT_TRUE(engine_->ThreadsParked());
  service_.ClearFault(testservice::kRectListPath);
}

// The loading thread reads, merges and writes a frame in one hold of the
// frame-in-use identity: what another writer put into the file while the
// loading thread waited for the frame is kept.
TEST_F(MapEngineLoadTest, MergeKeepsWhatAnotherWriterWroteMeanwhile) {
  const tagSFRAMEREQ frame = StreetFrame();
  constexpr int kLacking = 6;  // sub-block 6 is missing from the cached file
  constexpr unsigned kBit = 0x8000u >> (kLacking - 1);
  Start([&](const tagSFRAMEREQ& e) { return SameFrame(e, frame); });
  world_.Write(FrameFile(frame), pntest::BuildWorldBlocks('h', frame.zx, frame.zy, 0xFFFF & ~kBit));
  world_.Record(engine_->CacheIndex(), {frame});
  std::array<uint16_t, 19> versions = pntest::WorldFrameVersions('h', frame.zx, frame.zy);
  versions[2 + kLacking - 1] = 0;
  engine_->CacheIndex().Update('h', versions.data(), 4096, 0, 3, nullptr);

  // The block's answer is held back: the file is replaced while the
  // loading thread waits for it (the thread looks at the cached file before
  // it asks, under the same identity, so the test takes it only then).
  testservice::Fault stall;
  stall.stall = std::chrono::milliseconds(1500);
  service_.SetFault(testservice::kGetMapPath, stall);
  Request();
  ASSERT_TRUE(window_.WaitForCount(VORN_DRAWMAP_DONE, 1));
  for (int i = 0; i < 1200 && BlockRequests().empty(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(50));
  ASSERT_EQ(1u, BlockRequests().size());
  {
    CFrameGuardLock held(CFrameGuard::Files(), 'h', frame.zx, frame.zy, 1000);
    ASSERT_TRUE(held.owns());
    // Another writer replaces the file while the loading thread waits: every block at version 2.
    pntest::WorldOptions two;
    two.version = 2;
    world_.Write(FrameFile(frame), pntest::BuildWorldBlocks('h', frame.zx, frame.zy, 0xFFFF & ~kBit, two));
  }
  ASSERT_TRUE(window_.WaitForCount(VORN_ENDNETACCESS, 1));
  std::string image;
  ASSERT_TRUE(plat::fs::ReadFile(FrameFile(frame), image));
  CMapFrame merged;
  ASSERT_EQ(0, merged.LoadImage(image, frame.zx, frame.zy));
  uint16_t got[19];
  merged.GetBlockVersions(got);
  for (int n = 1; n <= 16; ++n) EXPECT_EQ(n == kLacking ? 1 : 2, got[2 + n - 1]) << n;
  service_.ClearFault(testservice::kGetMapPath);
}

TEST_F(MapEngineLoadTest, SynchronousDrawingFetchesAMissingFrameInOneRequest) {
  const tagSFRAMEREQ missing = StreetFrame();
  Start([&](const tagSFRAMEREQ& e) { return SameFrame(e, missing); });
  auto dc = plat::draw::DC::CreateMemory();
  const Bitmap image = Bitmap::CreateDibSection(1024, 768);
  dc->SelectBitmap(image);
  EXPECT_EQ(0, engine_->DrawMapSync(*dc, view_.kind, view_.level, view_.lon, view_.lat, view_.scale, 0.0, view_.client,
                                    0x1F, 3, 1.0));
  const std::vector<BlockRequest> blocks = BlockRequests();
  ASSERT_EQ(1u, blocks.size());
  EXPECT_EQ(missing.zx, blocks[0].zx);
  EXPECT_EQ(0xFFFFu, blocks[0].mask);
  ASSERT_TRUE(plat::fs::IsFile(FrameFile(missing)));
  const tagSCACHEUPD rec = engine_->CacheIndex().Find('h', missing.zx, missing.zy, 0);
  const std::array<uint16_t, 19> world = pntest::WorldFrameVersions('h', missing.zx, missing.zy);
  for (int n = 0; n < 16; ++n) EXPECT_EQ(world[2 + n], rec.versions[n]);
  // The street along the centre's meridian is drawn in the fetched frame (white core).
  bool street = false;
  for (int x = 509; x <= 515; ++x) street |= image.GetPixel(x, 335) == RGB(255, 255, 255);
  EXPECT_TRUE(street);
}

// A change of the cache folder while the loading thread waits for a block
// waits for that load to stop: nothing of it lands in either folder or in
// the new folder's index, and the resume asks for a fresh picture.
TEST_F(MapEngineLoadTest, ACacheFolderChangeStopsTheLoadUnderWay) {
  testservice::HeldAnswer held;
  const tagSFRAMEREQ missing = StartHoldingBlocks(held);
  Request();
  ASSERT_TRUE(held.WaitReached());
  const std::string other = world_.box().Path("other") + "/";
  ASSERT_TRUE(plat::fs::MakeDirectories(other));
  ASSERT_EQ(0, engine_->SetCacheInfo(other.c_str(), -1));
  held.Release();
  service_.ClearFault(testservice::kGetMapPath);
  // The load's cycle ends (before the change, or after the held answer).
  ASSERT_TRUE(window_.WaitForCount(VORN_ENDNETACCESS, 1));
  for (const std::string& folder : {world_.cache(), other}) {
    EXPECT_FALSE(plat::fs::Exists(CachedFramePath(folder, missing))) << folder;
  }
  EXPECT_EQ(0, engine_->CacheIndex().Find('h', missing.zx, missing.zy, 0).zx);
  EXPECT_EQ(0, engine_->CacheIndex().Find('h', missing.zx, missing.zy, 1).zx);
  bool redraw = false;
  for (const WindowEvent& e : window_.Events()) redraw |= e.msg == VORN_READDATA_DONE && e.lParam == 1;
  EXPECT_TRUE(redraw);
}

// A pause of the engine's threads (an eviction's) while a print draws on
// another thread cancels only the engine's own requests: the print's
// block request goes on and its frame is drawn.
TEST_F(MapEngineLoadTest, APauseLeavesTheRequestsOfAnotherThreadAlone) {
  testservice::HeldAnswer held;
  const tagSFRAMEREQ missing = StartHoldingBlocks(held);
  int paused = -1;
  std::thread eviction([&] {
    if (!held.WaitReached()) return;
    paused = engine_->PauseThreads(1, 1, 0);
    engine_->PauseThreads(0, 0, 0);
    held.Release();
  });
  auto dc = plat::draw::DC::CreateMemory();
  const Bitmap image = Bitmap::CreateDibSection(1024, 768);
  dc->SelectBitmap(image);
  const int status = engine_->DrawMapSync(*dc, view_.kind, view_.level, view_.lon, view_.lat, view_.scale, 0.0,
                                          view_.client, 0x1F, 1, 1.0);
  held.Release();
  eviction.join();
  EXPECT_EQ(0, paused);
  EXPECT_EQ(0, status);
  EXPECT_TRUE(plat::fs::IsFile(FrameFile(missing)));
  EXPECT_TRUE(engine_->NetAccess().IsOnline());
}

}  // namespace

namespace {

// A cached frame whose block table does not read whole (random bytes, a
// cut file, an emptied file: no frame is ever written empty) while the index lists its versions: the loading thread and
// the synchronous drawing each take it as absent and fetch it again, and
// nothing is merged into the damaged file: it then holds the server's
// frame with its own header.
TEST_F(MapEngineLoadTest, ADamagedCachedFrameIsFetchedAgain) {
  const tagSFRAMEREQ damagedFrame = StreetFrame();
  Start();
  std::string original;
  ASSERT_TRUE(plat::fs::ReadFile(FrameFile(damagedFrame), original));
  std::string randomBytes;
  for (unsigned x = 5; randomBytes.size() < original.size();)
    randomBytes += static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  const std::array<uint16_t, 19> world = pntest::WorldFrameVersions('h', damagedFrame.zx, damagedFrame.zy);
  struct Case {
    const char* damage;
    std::string text;
  };
  const Case cases[] = {{"random bytes", randomBytes},
                        {"cut", original.substr(0, original.size() / 2)},
                        {"cut to a few bytes", original.substr(0, 5)},
                        {"emptied", ""}};
  for (const bool synchronous : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.damage) + (synchronous ? ", synchronous drawing" : ", loading thread"));
      ASSERT_TRUE(plat::fs::WriteFileAtomic(FrameFile(damagedFrame), c.text));
      service_.ClearRequests();
      if (synchronous) {
        auto dc = plat::draw::DC::CreateMemory();
        const Bitmap image = Bitmap::CreateDibSection(1024, 768);
        dc->SelectBitmap(image);
        EXPECT_EQ(0, engine_->DrawMapSync(*dc, view_.kind, view_.level, view_.lon, view_.lat, view_.scale, 0.0,
                                          view_.client, 0x1F, 3, 1.0));
      } else {
        const int ends = window_.Count(VORN_ENDNETACCESS);
        Request();
        ASSERT_TRUE(window_.WaitForCount(VORN_ENDNETACCESS, ends + 1));
      }
      unsigned fetched = 0;
      for (const BlockRequest& b : BlockRequests())
        if (b.zx == damagedFrame.zx && b.zy == damagedFrame.zy && !b.admin) fetched |= b.mask;
      EXPECT_EQ(0xFFFFu, fetched);
      CMapFrame frame;
      ASSERT_EQ(0, frame.LoadFile(FrameFile(damagedFrame).c_str(), damagedFrame.zx, damagedFrame.zy, nullptr));
      EXPECT_FALSE(frame.Damaged());
      uint16_t versions[19];
      frame.GetBlockVersions(versions);
      for (int n = 0; n < 16; ++n) EXPECT_EQ(world[2 + n], versions[2 + n]) << n;
      EXPECT_EQ(0, std::memcmp(frame.Header().data(), original.data(), 12)) << "merged into the damaged file";
    }
  }
}

}  // namespace

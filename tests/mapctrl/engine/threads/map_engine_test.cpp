// The map engine without a server: draws from a cache of the synthetic
// world, the underlay, pausing, clearing the cache and shutting down.
//
// Pixel positions: at 1:10,000 a pixel is 120 ms of longitude and 100 ms of
// latitude; at the world's latitude a metre is 39.88 ms of longitude and
// 32.40 ms of latitude, so a point x metres east and y metres north of the
// centre lies at about (512 + 0.3324 x, 384 - 0.3240 y) in a 1024 x 768 view.
#include "mapctrl/engine/threads/map_engine.h"

#include <gtest/gtest.h>

#include <atomic>

#include <cmath>
#include <cstdlib>
#include <thread>

#include "app/common/service_table.h"
#include "mapctrl/engine/threads/offscreen_buffer.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"
#include "tests/mapctrl/engine/engine_test_world.h"
#include "tests/support/world_view.h"

using namespace enginetest;
using plat::draw::Bitmap;

namespace {

[[maybe_unused]] ::testing::Environment* const kGui = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

// A park pixel (600 m west, 650 m north: clear of streets, pond and label).
constexpr int kParkX = 312, kParkY = 173;

// The window pixel of a point given in metres east and north of the centre
// (the approximation above, independent of the engine's conversion).
POINT PixelAt(double east, double north) {
  return {static_cast<int>(std::lround(512 + 0.3324 * east)), static_cast<int>(std::lround(384 - 0.3240 * north))};
}

// True when a pixel within radius (a square) of at has the colour, each
// channel within tolerance (smoothed text edges are never quite the colour).
bool ColourNear(const Bitmap& b, POINT at, int radius, COLORREF colour, int tolerance) {
  auto close = [&](int a, int c) { return std::abs(a - c) <= tolerance; };
  for (int y = at.y - radius; y <= at.y + radius; ++y) {
    for (int x = at.x - radius; x <= at.x + radius; ++x) {
      const COLORREF p = b.GetPixel(x, y);
      if (close(GetRValue(p), GetRValue(colour)) && close(GetGValue(p), GetGValue(colour)) &&
          close(GetBValue(p), GetBValue(colour)))
        return true;
    }
  }
  return false;
}

class MapEngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world_.ok());
    engine_ = std::make_unique<CMapEngine>(table_);
    engine_->SetNotifyWindow(&window_);
    ASSERT_EQ(0, engine_->SetCacheInfo(world_.cache().c_str(), 52428800));
    ASSERT_EQ(0, engine_->Initialize());
    ASSERT_EQ(0, buffer_.Create(nullptr, 1024, 768, RGB(255, 255, 255)));
  }
  void TearDown() override {
    if (engine_) {
      EXPECT_EQ(0, engine_->Terminate());
    }
  }
  void Offline() { engine_->NetAccess().PostNetMode(0); }

  // Requests a draw and waits for its VORN_DRAWMAP_DONE; the drawn bitmap.
  Bitmap Draw(const View& v, int layerBits = 0xF, int mode = 3) {
    const int before = window_.Count(VORN_DRAWMAP_DONE);
    int sequence = 0;
    EXPECT_EQ(0, engine_->RequestDraw(nullptr, &buffer_, v.kind, v.level, v.lon, v.lat, v.scale, 0.0, v.client,
                                      layerBits, 1, &sequence, 0, 1.0, mode));
    EXPECT_TRUE(window_.WaitForCount(VORN_DRAWMAP_DONE, before + 1));
    return buffer_.BitmapOf(window_.LastWParam(VORN_DRAWMAP_DONE));
  }

  WorldSandbox world_;
  vistrel::CMapServiceTable table_;  // empty: no server is ever reached
  RecordingWindow window_;
  COffscreenBuffer buffer_;
  std::unique_ptr<CMapEngine> engine_;
};

// The engine's bitmap of a fully cached view equals the reference drawing
// of the same frames, and shows the park where it lies.
TEST_F(MapEngineTest, DrawsTheCachedViewIntoTheBackBitmap) {
  const View v;
  world_.WriteFrames(ViewFrames(v, 'h'));
  Offline();
  const Bitmap first = Draw(v);
  ASSERT_TRUE(first);
  EXPECT_EQ(pntest::kWorldParkColor, first.GetPixel(kParkX, kParkY));
  EXPECT_EQ((OffscreenView{v.lon, v.lat, v.scale}), buffer_.DrawnView());

  // Each pass of the drawing shows a feature of the world where the world
  // puts it, in the colour its layer definition gives (radius 0: that very
  // pixel; lines, texts and symbols: somewhere within the radius). These do
  // not depend on the record filters the reference below shares with the
  // engine.
  struct Probe {
    const char* what;
    double east, north;  // metres from the centre
    int radius;
    COLORREF colour;
    int tolerance;
  };
  const Probe probes[] = {
      {"administrative polygon, western ward", -875, -375, 0, pntest::kWorldAdminColors[0], 0},
      {"administrative polygon, north-eastern ward", 875, 875, 0, pntest::kWorldAdminColors[1], 0},
      {"administrative polygon, south-eastern ward", 875, -375, 0, pntest::kWorldAdminColors[2], 0},
      {"area: the pond in the park", -700, 810, 0, pntest::kWorldWaterColor, 0},
      {"area: a building", 90, 450, 0, RGB(230, 220, 200), 0},
      {"line: the expressway's bend", 100, 120, 2, pntest::kWorldExpresswayColor, 0},
      {"line: the main road's core", -206, -700, 3, RGB(255, 200, 80), 0},
      {"text: the park's name in black", -750, 750, 8, RGB(0, 0, 0), 80},
      {"text: the river's name in blue", 300, -520, 12, RGB(0, 70, 200), 50},
      {"symbol: the post office", 600, 450, 1, RGB(230, 40, 40), 0},
      {"symbol: the school", 475, -165, 1, RGB(30, 60, 160), 0},
      {"symbol with label: the station", -150, 200, 2, RGB(220, 30, 30), 0},
      {"numbered symbol: a route shield", -1000, 305, 2, RGB(0, 60, 200), 0},
  };
  for (const Probe& p : probes) {
    const POINT at = PixelAt(p.east, p.north);
    EXPECT_TRUE(ColourNear(first, at, p.radius, p.colour, p.tolerance)) << p.what << " at " << at.x << "," << at.y;
  }

  pntest::WorldView reference;  // the same view, drawn from the frames in memory
  pntest::WorldViewFrames frames(reference);
  auto dc = plat::draw::DC::CreateMemory();
  const Bitmap expected = Bitmap::CreateDibSection(1024, 768);
  dc->SelectBitmap(expected);
  frames.Draw(*dc, &engine_->Layer(), &engine_->Symbols());
  int differing = 0;
  for (int y = 0; y < 768; ++y)
    for (int x = 0; x < 1024; ++x) differing += first.GetPixel(x, y) != expected.GetPixel(x, y);
  EXPECT_EQ(0, differing);

  // The next draw goes into the other bitmap: the two alternate.
  const Bitmap second = Draw(v);
  EXPECT_FALSE(second == first);
  EXPECT_TRUE(Draw(v) == first);
}

// A view drawn in bands by several threads at once is the view drawn whole,
// pixel for pixel: views at two scales and moved by odd pixels (frame edges,
// roads, fills, labels and symbols crossing the bands' edges), in colour and
// in grey, online with the underlay and offline.
TEST_F(MapEngineTest, AViewDrawnInBandsIsTheViewDrawnWhole) {
  struct Case {
    const char* what;
    View view;
    int mode;
  };
  View moved;
  moved.lon -= 37 * 120;
  moved.lat -= 23 * 100;
  View far;
  far.lon += 150 * 120;
  far.lat += 90 * 100;
  View wide;
  wide.scale = 20000.0;
  View small;
  small.client = RECT{0, 0, 1024, 200};
  const Case cases[] = {{"centre", View{}, 3}, {"moved 37, -23", moved, 3}, {"moved -150, 90", far, 3},
                        {"1:20,000", wide, 3}, {"grey", moved, 7},           {"200 rows", small, 3}};
  for (const Case& c : cases) {
    world_.WriteFrames(ViewFrames(c.view, 'h'));
    world_.WriteFrames(ViewFrames(c.view, 'j'));
  }
  COffscreenBuffer whole;
  ASSERT_EQ(0, whole.Create(nullptr, 1024, 768, RGB(255, 255, 255)));
  auto draw = [&](COffscreenBuffer& into, const Case& c, int bands) {
    DrawProbe().bands.store(bands);
    const int before = window_.Count(VORN_DRAWMAP_DONE);
    EXPECT_EQ(0, engine_->RequestDraw(nullptr, &into, c.view.kind, c.view.level, c.view.lon, c.view.lat,
                                      c.view.scale, 0.0, c.view.client, 0xF, 1, nullptr, 0, 1.0, c.mode));
    EXPECT_TRUE(window_.WaitForCount(VORN_DRAWMAP_DONE, before + 1));
    DrawProbe().bands.store(0);
    return into.BitmapOf(window_.LastWParam(VORN_DRAWMAP_DONE));
  };
  for (const bool online : {true, false}) {
    if (!online) Offline();
    for (const Case& c : cases) {
      const Bitmap one = draw(whole, c, 1);
      for (const int bands : {2, 3, 4, 7}) {
        SCOPED_TRACE(testing::Message() << (online ? "online, " : "offline, ") << c.what << ", " << bands << " bands");
        const Bitmap banded = draw(buffer_, c, bands);
        int differing = 0, first = -1;
        for (int y = 0; y < 768; ++y)
          for (int x = 0; x < 1024; ++x)
            if (banded.GetPixel(x, y) != one.GetPixel(x, y) && differing++ == 0) first = y * 1024 + x;
        EXPECT_EQ(0, differing) << "first at " << first % 1024 << "," << first / 1024;
      }
    }
  }
}

// Each draw shows the frame files as they are then, also where the last
// draw of the same view read them: files replaced since by damaged ones end
// the draw early (no map), files gone are not drawn, files written again
// are.
TEST_F(MapEngineTest, EachDrawShowsTheFrameFilesAsTheyAreNow) {
  const View v;
  const std::vector<tagSFRAMEREQ> frames = ViewFrames(v, 'h');
  world_.WriteFrames(frames);
  Offline();
  ASSERT_EQ(pntest::kWorldParkColor, Draw(v).GetPixel(kParkX, kParkY));
  for (const tagSFRAMEREQ& e : frames)
    ASSERT_TRUE(plat::fs::WriteFileAtomic(CachedFramePath(world_.cache(), e), "damaged"));
  EXPECT_NE(pntest::kWorldParkColor, Draw(v).GetPixel(kParkX, kParkY));
  world_.WriteFrames(frames);
  ASSERT_EQ(pntest::kWorldParkColor, Draw(v).GetPixel(kParkX, kParkY));
  for (const tagSFRAMEREQ& e : frames) plat::fs::RemoveFile(CachedFramePath(world_.cache(), e));
  EXPECT_NE(pntest::kWorldParkColor, Draw(v).GetPixel(kParkX, kParkY));
  world_.WriteFrames(frames);
  EXPECT_EQ(pntest::kWorldParkColor, Draw(v).GetPixel(kParkX, kParkY));
}

// Where a detailed frame is missing, the lines of the kind two steps
// coarser show through; without the underlay bit only the background does.
TEST_F(MapEngineTest, UnderlayShowsWhereADetailedFrameIsMissing) {
  const View v;
  // The expressway's bend at 100 m east, 120 m north: about (545, 345).
  const POINT bend = pntest::WorldPosition(100, 120);
  const tagSFRAMEREQ missing = FrameAt('h', bend.x, bend.y);
  world_.WriteFrames(ViewFrames(v, 'h'), [&](const tagSFRAMEREQ& e) { return SameFrame(e, missing); });
  ASSERT_TRUE(plat::fs::RemoveFile(CachedAdminPath(world_.cache(), missing)));  // not loaded either
  world_.WriteFrames(ViewFrames(v, 'j'));
  auto expresswayNear = [](const Bitmap& b, int cx, int cy) {
    for (int y = cy - 4; y <= cy + 4; ++y)
      for (int x = cx - 4; x <= cx + 4; ++x)
        if (b.GetPixel(x, y) == pntest::kWorldExpresswayColor) return true;
    return false;
  };
  // Online (the loading thread finds no usable map and stays idle).
  const Bitmap with = Draw(v, 0xF);
  EXPECT_TRUE(expresswayNear(with, 545, 345));
  const Bitmap without = Draw(v, 0xE);
  EXPECT_FALSE(expresswayNear(without, 545, 345));
  EXPECT_EQ(pntest::kWorldBackColor, without.GetPixel(545, 345));
  // Elsewhere the detailed frames are drawn as before.
  EXPECT_EQ(pntest::kWorldParkColor, with.GetPixel(kParkX, kParkY));
  // Offline there is no underlay.
  Offline();
  EXPECT_FALSE(expresswayNear(Draw(v, 0xF), 545, 345));
}

TEST_F(MapEngineTest, BackgroundFollowsTheModeFlags) {
  const View v;
  world_.WriteFrames(ViewFrames(v, 'h'));
  Offline();
  View away = v;  // no frame of the cache meets this view
  away.lon += 3'600'000;
  struct Case {
    int mode;
    COLORREF empty;  // where no frame is drawn
    COLORREF park;
  };
  const COLORREF parkGrey = RGB(208, 208, 208);  // trunc(0.299 * 180 + 0.587 * 230 + 0.114 * 170)
  for (const Case c : {Case{3, pntest::kWorldBackColor, pntest::kWorldParkColor},
                       Case{2, RGB(255, 255, 255), pntest::kWorldParkColor}, Case{7, RGB(200, 200, 200), parkGrey}}) {
    SCOPED_TRACE(c.mode);
    EXPECT_EQ(c.empty, Draw(away, 0xF, c.mode).GetPixel(500, 400));
    EXPECT_EQ(c.park, Draw(v, 0xF, c.mode).GetPixel(kParkX, kParkY));
  }
}

TEST_F(MapEngineTest, SecondRequestWaitsForTheFirstDraw) {
  const View v;
  world_.WriteFrames(ViewFrames(v, 'h'));
  Offline();
  int first = 0, second = 0;
  ASSERT_EQ(0, engine_->RequestDraw(nullptr, &buffer_, v.kind, v.level, v.lon, v.lat, v.scale, 0.0, v.client, 0xF, 1,
                                    &first, 0, 1.0, 3));
  ASSERT_EQ(0, engine_->RequestDraw(nullptr, &buffer_, v.kind, v.level, v.lon, v.lat, v.scale, 0.0, v.client, 0xF, 1,
                                    &second, 0, 1.0, 3));
  // The first draw had ended before the second was accepted; its message
  // goes just after the engine is marked free, so it may still be on its way.
  EXPECT_TRUE(window_.WaitForCount(VORN_DRAWMAP_DONE, 1));
  EXPECT_EQ(first + 1, second);
  EXPECT_TRUE(window_.WaitForCount(VORN_DRAWMAP_DONE, 2));
  // The no-increment flag keeps the number.
  int third = 0;
  ASSERT_EQ(0, engine_->RequestDraw(nullptr, &buffer_, v.kind, v.level, v.lon, v.lat, v.scale, 0.0, v.client, 0xF, 1,
                                    &third, 1, 1.0, 3));
  EXPECT_EQ(second, third);
  EXPECT_TRUE(window_.WaitForCount(VORN_DRAWMAP_DONE, 3));
}

TEST_F(MapEngineTest, PauseMeansNoDrawUntilResumed) {
  const View v;
  world_.WriteFrames(ViewFrames(v, 'h'));
  Offline();
  Draw(v);
  ASSERT_EQ(0, engine_->PauseThreads(1, 1, 0));  // both threads report they are parked
  EXPECT_TRUE(engine_->ThreadsParked());
  EXPECT_EQ(0, engine_->RunFlag());
  const int done = window_.Count(VORN_DRAWMAP_DONE);
  int sequence = -1;
  EXPECT_EQ(0, engine_->RequestDraw(nullptr, &buffer_, v.kind, v.level, v.lon, v.lat, v.scale, 0.0, v.client, 0xF, 1,
                                    &sequence, 0, 1.0, 3));
  EXPECT_EQ(-1, sequence);  // nothing was requested
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  EXPECT_EQ(done, window_.Count(VORN_DRAWMAP_DONE));

  window_.Clear();
  EXPECT_EQ(0, engine_->PauseThreads(0, 7, 0));
  const std::vector<WindowEvent> events = window_.Events();
  ASSERT_EQ(1u, events.size());
  EXPECT_EQ(VORN_READDATA_DONE, events[0].msg);
  EXPECT_EQ(0u, events[0].wParam);
  EXPECT_EQ(7, events[0].lParam);
  EXPECT_FALSE(engine_->ThreadsParked());
  EXPECT_TRUE(Draw(v));
}

// Every draw the engine takes is answered by one VORN_DRAWMAP_DONE, also
// when a pause comes before the drawing thread starts it (the bitmap shown
// is handed back, and the thread that answers stays counted as parked: the
// cache can be cleared at any moment of the pause); a draw asked during the
// pause is not taken.
TEST_F(MapEngineTest, EveryDrawTakenIsAnsweredAlsoWhenAPauseComesFirst) {
  const View v;
  world_.WriteFrames(ViewFrames(v, 'h'));
  Offline();
  Draw(v);
  const std::uintptr_t shown = window_.LastWParam(VORN_DRAWMAP_DONE);
  const int before = window_.Count(VORN_DRAWMAP_DONE);
  DrawProbe().holdWake = true;
  int taken = -1;
  ASSERT_EQ(0, engine_->RequestDraw(nullptr, &buffer_, v.kind, v.level, v.lon, v.lat, v.scale, 0.0, v.client, 0xF, 1,
                                    &taken, 0, 1.0, 3));
  ASSERT_NE(-1, taken);
  ASSERT_EQ(0, engine_->PauseThreads(1, 1, 0));
  int refused = -1;
  ASSERT_EQ(0, engine_->RequestDraw(nullptr, &buffer_, v.kind, v.level, v.lon, v.lat, v.scale, 0.0, v.client, 0xF, 1,
                                    &refused, 0, 1.0, 3));
  EXPECT_EQ(-1, refused);
  std::atomic<int> parkedAtAnswer{-1};
  window_.SetPostHook([&](unsigned msg) {
    if (msg == VORN_DRAWMAP_DONE) parkedAtAnswer = engine_->ThreadsParked() ? 1 : 0;
  });
  DrawProbe().holdWake = false;
  ASSERT_TRUE(window_.WaitForCount(VORN_DRAWMAP_DONE, before + 1));
  window_.SetPostHook(nullptr);
  EXPECT_EQ(1, parkedAtAnswer.load()) << "the answering thread was not counted as parked";
  EXPECT_EQ(shown, window_.LastWParam(VORN_DRAWMAP_DONE));  // nothing new was drawn
  EXPECT_EQ(0, engine_->PauseThreads(0, 0, 0));
  Draw(v);
  EXPECT_EQ(before + 2, window_.Count(VORN_DRAWMAP_DONE));
}

TEST_F(MapEngineTest, ClearCacheOnlyWhileTheThreadsAreParked) {
  const View v;
  world_.WriteFrames(ViewFrames(v, 'h'));
  ASSERT_TRUE(world_.box().WriteFile("cache/MapData/old.dat", "x"));
  EXPECT_EQ(5, engine_->ClearCache());
  EXPECT_TRUE(plat::fs::IsDirectory(world_.cache() + "MapData_P2"));

  ASSERT_EQ(0, engine_->PauseThreads(1, 1, 1));
  EXPECT_EQ(0, engine_->ClearCache());
  EXPECT_FALSE(plat::fs::Exists(world_.cache() + "MapData_P2"));
  EXPECT_FALSE(plat::fs::Exists(world_.cache() + "MapData"));
  EXPECT_TRUE(plat::fs::IsDirectory(world_.cache()));

  // A tree that stays (here a file in the way) is reported, not hidden.
  world_.WriteFrames(ViewFrames(v, 'h'));
  ASSERT_TRUE(world_.box().WriteFile("cache/MapData", "not a folder"));
  EXPECT_NE(0, engine_->ClearCache());
  EXPECT_FALSE(plat::fs::Exists(world_.cache() + "MapData_P2"));
  EXPECT_EQ(0, engine_->PauseThreads(0, 1, 1));
}

// A test run's limit in bytes stands for the host's; a value that is no
// positive number leaves the host's limit.
TEST_F(MapEngineTest, TestCacheLimitStandsForTheHostsLimit) {
  struct Case {
    const char* value;
    uint32_t limit;
  };
  for (const Case c : {Case{"120000", 120000u}, Case{"0", 52428800u}, Case{"12kB", 52428800u}, Case{"", 52428800u}}) {
    ASSERT_EQ(0, setenv("PELMARO_CACHE_LIMIT_BYTES", c.value, 1));
    EXPECT_EQ(0, engine_->SetCacheInfo(nullptr, 52428800));
    EXPECT_EQ(c.limit, engine_->CacheIndex().Limit()) << c.value;
  }
  unsetenv("PELMARO_CACHE_LIMIT_BYTES");
}

TEST_F(MapEngineTest, ShutDownJoinsBothThreadsAndPostsNothingAfterwards) {
  const View v;
  world_.WriteFrames(ViewFrames(v, 'h'));
  Offline();
  ASSERT_EQ(0, engine_->RequestDraw(nullptr, &buffer_, v.kind, v.level, v.lon, v.lat, v.scale, 0.0, v.client, 0xF, 1,
                                    nullptr, 0, 1.0, 3));
  ASSERT_TRUE(engine_->HasThreads());
  EXPECT_EQ(0, engine_->Terminate());  // while the draw may still run
  EXPECT_FALSE(engine_->HasThreads());
  const std::size_t posted = window_.Events().size();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  EXPECT_EQ(posted, window_.Events().size());
  // The shut-down left the run flag 0: a request draws nothing.
  EXPECT_EQ(0, engine_->RequestDraw(nullptr, &buffer_, v.kind, v.level, v.lon, v.lat, v.scale, 0.0, v.client, 0xF, 1,
                                    nullptr, 0, 1.0, 3));
  EXPECT_EQ(posted, window_.Events().size());
  engine_.reset();  // a second shut-down in the destructor is harmless
}

TEST_F(MapEngineTest, SynchronousDrawingOfflineDrawsTheCacheOnly) {
  const View v;
  const POINT bend = pntest::WorldPosition(100, 120);
  const tagSFRAMEREQ missing = FrameAt('h', bend.x, bend.y);
  world_.WriteFrames(ViewFrames(v, 'h'), [&](const tagSFRAMEREQ& e) { return SameFrame(e, missing); });
  ASSERT_TRUE(plat::fs::RemoveFile(CachedAdminPath(world_.cache(), missing)));
  world_.WriteFrames(ViewFrames(v, 'j'));
  Offline();
  auto dc = plat::draw::DC::CreateMemory();
  const Bitmap image = Bitmap::CreateDibSection(1024, 768);
  dc->SelectBitmap(image);
  EXPECT_EQ(0, engine_->DrawMapSync(*dc, v.kind, v.level, v.lon, v.lat, v.scale, 0.0, v.client, 0x1F, 3, 1.0));
  EXPECT_EQ(pntest::kWorldParkColor, image.GetPixel(kParkX, kParkY));
  EXPECT_EQ(pntest::kWorldBackColor, image.GetPixel(545, 345));  // no underlay offline
  EXPECT_FALSE(plat::fs::Exists(CachedFramePath(world_.cache(), missing)));
}

TEST_F(MapEngineTest, LayerAndScaleFilesOfTheProgramFolder) {
  EXPECT_EQ(6, engine_->LoadLayerFile(7));
  EXPECT_EQ(0, engine_->LoadLayerFile(0));
  EXPECT_EQ(pntest::kWorldBackColor, engine_->Layer().GetBackColor());
  EXPECT_EQ(6, engine_->LoadScaleFile(3));
  ASSERT_TRUE(world_.box().WriteFile("Bin/Scale03.inf", "30000,1,k,2\r\n"));
  EXPECT_EQ(0, engine_->LoadScaleFile(3));
  EXPECT_EQ('k', engine_->Scales().FindByScale(20000)->kind);
  EXPECT_EQ(0, engine_->SetDLPTelNo("09012345678"));
  EXPECT_EQ(5, engine_->SetDLPTelNo(nullptr));
}

}  // namespace

// A full-view redraw of the map engine from a warm cache: 1024 x 768 of the
// synthetic world, all frames cached, offline. BM_RequestDraw measures what
// the control waits for after a view change (RequestDraw until the drawing
// thread posts VORN_DRAWMAP_DONE: reading, parsing and drawing every frame
// into the back bitmap); BM_DrawMapSync the synchronous drawing into a DC
// on the calling thread. Arg: the map kind letter ('g' is the densest).
// x_memcpy: a draw against a memcpy of the view, measured in the same run.
// cpu_ms: the process's CPU time per draw (all threads), which a loaded
// machine disturbs less than the wall time.
// For a median: --benchmark_repetitions=30 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>

#include "app/common/service_table.h"
#include "bench/offscreen_bench_main.h"
#include "bench/view_memcpy.h"
#include "mapctrl/engine/threads/control_messages.h"
#include "mapctrl/engine/threads/engine_frames.h"
#include "mapctrl/engine/threads/engine_window.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/threads/map_engine.h"
#include "mapctrl/engine/threads/offscreen_buffer.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"
#include "platform/window/message_loop.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"

namespace {

constexpr RECT kClient{0, 0, 1024, 768};
constexpr double kScale = 10000.0;

class DoneWindow : public EngineWindow {
 public:
  void Post(unsigned msg, std::uintptr_t, std::intptr_t) override {
    if (msg != VORN_DRAWMAP_DONE) return;
    std::lock_guard lock(mutex_);
    ++done_;
    cv_.notify_all();
  }
  RECT ClientRect() override { return kClient; }
  void Invalidate(const RECT*) override {}
  bool Exists() override { return true; }
  int Done() {
    std::lock_guard lock(mutex_);
    return done_;
  }
  void WaitFor(int n) {
    std::unique_lock lock(mutex_);
    cv_.wait(lock, [&] { return done_ >= n; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable cv_;
  int done_ = 0;
};

// A sandbox with the world's definitions and every frame of kinds g and h
// of the view in its cache, and an engine over it.
struct Fixture {
  pntest::Sandbox box;
  vistrel::CMapServiceTable table;
  DoneWindow window;
  COffscreenBuffer buffer;
  std::unique_ptr<CMapEngine> engine;
  Fixture() {
    const std::string bin = box.Path("Bin"), cache = box.Path("cache") + "/";
    if (!box.ok() || !plat::fs::MakeDirectories(bin) || !pntest::WriteWorldDefinitions(bin)) std::abort();
    for (char kind : {'g', 'h'}) {
      int count = 0;
      std::vector<tagSFRAMEREQ> list;
      MakeViewFrameList(kind, ViewGeoRect(pntest::kWorldCentreLon, pntest::kWorldCentreLat, kClient, kScale), count,
                        list);
      for (int i = 0; i < count; ++i) {
        const tagSFRAMEREQ& e = list[static_cast<std::size_t>(i)];
        const std::string image = pntest::BuildWorldFrame(kind, e.zx, e.zy);
        const std::string admin = pntest::BuildWorldAdminFrame(kind, e.zx, e.zy);
        for (const auto& [path, bytes] :
             {std::pair{CachedFramePath(cache, e), image}, std::pair{CachedAdminPath(cache, e), admin}}) {
          if (bytes.empty()) continue;
          plat::fs::MakeDirectories(plat::fs::DirName(path));
          plat::fs::WriteFileAtomic(path, bytes);
        }
      }
    }
    engine = std::make_unique<CMapEngine>(table);
    engine->SetNotifyWindow(&window);
    engine->NetAccess().PostNetMode(0);
    engine->SetCacheInfo(cache.c_str(), 52428800);
    // Bitmaps like a window's, as the control makes them.
    const std::unique_ptr<plat::draw::DC> like = plat::draw::DC::CreateImage(1, 1, 96, 96);
    if (engine->Initialize() != 0 || buffer.Create(like.get(), 1024, 768, RGB(255, 255, 255)) != 0) std::abort();
  }
};

// Made on first use and destroyed in main while the application (and with
// it the fonts and images) still exists.
std::unique_ptr<Fixture> world;

Fixture& World() {
  if (!world) world = std::make_unique<Fixture>();
  return *world;
}

void BM_RequestDraw(benchmark::State& state) {
  Fixture& f = World();
  const char kind = static_cast<char>(state.range(0));
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ProcessCpuMs();
  for (auto _ : state) {
    const int next = f.window.Done() + 1;
    f.engine->RequestDraw(nullptr, &f.buffer, kind, 1, pntest::kWorldCentreLon, pntest::kWorldCentreLat, kScale, 0.0,
                          kClient, 0xF, 1, nullptr, 0, 1.0, 3);
    f.window.WaitFor(next);
  }
  ReportCpuPerStep(state, cpuStart);
  ReportAgainstMemcpy(state, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_RequestDraw)->Arg('g')->Arg('h')->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawMapSync(benchmark::State& state) {
  Fixture& f = World();
  const char kind = static_cast<char>(state.range(0));
  auto dc = plat::draw::DC::CreateMemory();
  dc->SelectBitmap(plat::draw::Bitmap::CreateDibSection(1024, 768));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state)
    f.engine->DrawMapSync(*dc, kind, 1, pntest::kWorldCentreLon, pntest::kWorldCentreLat, kScale, 0.0, kClient, 0x1F, 3,
                          1.0);
  ReportAgainstMemcpy(state, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_DrawMapSync)->Arg('g')->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv, [] { world.reset(); }); }

// One pan step of the map control from a warm cache: the control, created
// by class id in a 1024 x 768 window over the synthetic world (every frame
// of the view cached, offline), is dragged 10 pixels in the grab scroll
// mode (button down, move, button up) and repainted until the engine's new
// bitmap is on screen. The steps go east and west by turns, so the view
// stays on the cached frames. Reported: the median of 15 repetitions, and
// (x_memcpy) a step against a memcpy of the view measured in the same run.
//
// BM_PanStepPoints runs the same steps with the point layers on (exec mode
// 0x47 | 0x08 | 0x10000: favourites and imported points), first over an
// empty point store (/0), then with 1,000,000 imported points registered in
// Stowen, spread evenly over 2 x 1.33 degrees around the view (16 files,
// one per row of secondary meshes; the view holds about 270 of them,
// printed after the registration). The
// registration runs once, untimed, in the sandbox. At the end the median
// step with the points is printed against the one with the empty store.
//
// A step ends at the first paint after the engine has ended the draw the
// step asked for (its drawing probe, found in the control's library):
// the control may paint again before that draw ends (the button's release
// repaints the moved bitmap), and a step ended there would be timed without
// its draw.
//
// PN_BENCH_VISTREL names another build of the control to measure in place
// of this one (its shared libraries first on LD_LIBRARY_PATH):
// scripts/pan-compare.sh runs an older build and this one by turns.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <chrono>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>
#include <span>

#include "bench/offscreen_bench_main.h"
#include "bench/point_grid.h"
#include "bench/view_memcpy.h"
#include "importstore/stowen.h"
#include "mapctrl/engine/threads/engine_frames.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/control/vistrel_dispids.h"
#include "mapctrl/engine/control/vistrel_module.h"
#include "mapctrl/engine/threads/map_engine.h"
#include "platform/component/host.h"
#include "platform/component/registration.h"
#include "platform/fs/fs.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "platform/window/window_image.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"

namespace {

using plat::component::Value;
namespace id = vistrel::dispid;
namespace ev = vistrel::event;

constexpr RECT kClient{0, 0, 1024, 768};

// Counts the paints that did not change the view (AnyEvent code 7).
class PaintCounter : public plat::component::EventSink {
 public:
  void OnEvent(const plat::component::EventMember& event, std::span<Value> args) override {
    if (event.id == ev::kAnyEvent && args.size() == 3 && args[1].AsLong() == 7) ++quietPaints;
  }
  int quietPaints = 0;
};

struct Fixture {
  pntest::Sandbox box;
  PaintCounter paints;
  plat::Window host;
  std::unique_ptr<plat::component::ComponentObject> map;
  HWND hwnd = 0;
  EngineDrawProbe* probe = nullptr;

  Fixture() {
    const std::string bin = box.Path("Bin"), cache = box.Path("cache") + "/";
    if (!box.ok() || !plat::fs::MakeDirectories(bin) || !pntest::WriteWorldDefinitions(bin) ||
        !box.WriteFile("Bin/ScaleInfo.ini", "5000,1,g,1\r\n25000,5001,h,1\r\n100000,25001,j,3\r\n"))
      std::abort();
    int count = 0;
    std::vector<tagSFRAMEREQ> list;
    MakeViewFrameList('h', ViewGeoRect(pntest::kWorldCentreLon, pntest::kWorldCentreLat, kClient, 10000.0), count, list);
    for (int i = 0; i < count; ++i) {
      const tagSFRAMEREQ& e = list[static_cast<std::size_t>(i)];
      for (const auto& [path, bytes] : {std::pair{CachedFramePath(cache, e), pntest::BuildWorldFrame('h', e.zx, e.zy)},
                                        std::pair{CachedAdminPath(cache, e), pntest::BuildWorldAdminFrame('h', e.zx, e.zy)}}) {
        if (bytes.empty()) continue;
        plat::fs::MakeDirectories(plat::fs::DirName(path));
        plat::fs::WriteFileAtomic(path, bytes);
      }
    }
    const char* other = std::getenv("PN_BENCH_VISTREL");
    const std::string control = other != nullptr && *other != '\0' ? other : PN_VISTREL_PATH;
    if (!plat::component::RegisterServer(control, plat::reg::Hive::CurrentUser).ok()) std::abort();
    plat::component::CreateResult created = plat::component::CreateComponent(vistrel::kControlClassId);
    if (!created.result.ok()) std::abort();
    map = std::move(created.object);
    // The drawing probe of the control's own library (loaded by now).
    void* library = dlopen(control.c_str(), RTLD_NOW | RTLD_NOLOAD);
    auto* probeOf = library != nullptr ? reinterpret_cast<EngineDrawProbe& (*)()>(dlsym(library, "_Z9DrawProbev")) : nullptr;
    if (probeOf == nullptr) std::abort();
    probe = &probeOf();
    map->Advise(&paints);
    if (!host.Create(0, kClient, WS_VISIBLE)) std::abort();
    hwnd = map->CreateControlWindow(host.Handle(), kClient);
    if (hwnd == 0 || map->Call(id::kInitalize).value.AsLong() != 0) std::abort();
    map->Put(id::kCacheDir, Value::String(cache));
    map->Call(id::kSetNetMode, {Value::Short(0)});
    map->Call(id::kSetScrollMode, {Value::Long(1)});
    map->Call(id::kUpdateMap, {Value::Long(pntest::kWorldCentreLon), Value::Long(pntest::kWorldCentreLat),
                               Value::Double(10000.0), Value::Double(0.0)});
    Step(0);  // warm up: the first bitmap
  }
  ~Fixture() {
    map.reset();
    host.Destroy();
  }

  // Drags by dx pixels (0: only a repaint) and waits until the new bitmap is painted.
  void Step(int dx) {
    const long long taken = probe->requested.load();
    if (dx != 0) {
      plat::SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(500, 400));
      plat::SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(500 + dx, 400));
      plat::SendMessage(hwnd, WM_LBUTTONUP, 0, MakeLParam(500 + dx, 400));
    } else {
      plat::Window::FromHandle(hwnd)->InvalidateRect(nullptr, false);
    }
    // The window system's own paints (no rendering of the window by the
    // bench): the step ends at the paint that shows the new bitmap, the
    // first after every draw the engine took since the step began (a
    // drag: at least one) has ended (its bitmap handed to the window
    // before the count goes up).
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    bool repainted = false;
    for (;;) {
      const long long took = probe->requested.load();
      const bool drawn = (dx == 0 || took > taken) && probe->ended.load() == took;
      const int before = paints.quietPaints;
      plat::Application::ProcessPendingEvents();
      if (drawn && paints.quietPaints > before && !plat::HasQueuedMessage(hwnd, 0)) break;
      // The paint that showed the bitmap may have come in the very call
      // that saw the draw end: the window is painted once more.
      if (drawn && !repainted && !plat::HasQueuedMessage(hwnd, 0)) {
        plat::Window::FromHandle(hwnd)->InvalidateRect(nullptr, false);
        repainted = true;
      }
      if (std::chrono::steady_clock::now() >= deadline) break;
    }
  }
};

std::unique_ptr<Fixture> world;

// Runs the steps of one repetition and returns the wall time in ns.
double RunSteps(benchmark::State& state) {
  int dx = 10;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ProcessCpuMs();
  for (auto _ : state) {
    world->Step(dx);
    dx = -dx;
  }
  const double ns = std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
  ReportCpuPerStep(state, cpuStart);
  ReportAgainstMemcpy(state, ns);
  return ns;
}

void BM_PanStep(benchmark::State& state) {
  if (!world) world = std::make_unique<Fixture>();
  world->map->Put(id::kExecMode, Value::Long(0x47));
  world->Step(0);
  RunSteps(state);
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(15)->ReportAggregatesOnly(true);

// The points of the store around the synthetic world's centre: 138 42' E to
// 140 42' E, 35 00' N to 36 20' N.
constexpr PointGrid kAroundWorld{pntest::kWorldCentreLon - 3600000, 126000001, 2 * 3600000};
int g_storedPoints = 0;
std::map<int, std::vector<double>> g_stepNs;  // points in the store -> ns per step of each repetition

void StorePoints(int count) {
  if (g_storedPoints >= count) return;
  CStowen store;
  if (store.Initialize() != 0 || store.SetLimitNum(100000000) != 0) std::abort();
  const int perRow = count / kAroundWorld.rows;
  std::fprintf(stderr, "registering %d points...\n", perRow * kAroundWorld.rows);
  std::vector<tagSREGPOINTDATA> points;
  for (int row = 0; row < kAroundWorld.rows; ++row) {
    const std::string file = "row" + std::to_string(row) + ".csv";
    points.clear();
    for (int i = 0; i < perRow; ++i) points.push_back(GridPoint(kAroundWorld, row, i, perRow, file.c_str(), 1));
    tagSHEADERINFO h{};
    h.fileTime = 1;
    std::snprintf(h.fileName, sizeof h.fileName, "%s", file.c_str());
    int registered = 0;
    if (store.SetFileInfo(&h) != 0 ||
        store.RegistData(points.data(), static_cast<int>(points.size()), &registered) != 0 || registered != perRow)
      std::abort();
  }
  g_storedPoints = count;
  // How many of them the view holds (the store's search of the view).
  const RECT v = ViewGeoRect(pntest::kWorldCentreLon, pntest::kWorldCentreLat, kClient, 10000.0);
  tagSREGRECTDATA* block = nullptr;
  int n = 0;
  if (store.SearchByRect(POINT{v.left, v.bottom}, POINT{v.right, v.top}, &block, &n) != 0) std::abort();
  std::free(block);
  std::fprintf(stderr, "points in the view: %d\n", n);
}

void BM_PanStepPoints(benchmark::State& state) {
  if (!world) world = std::make_unique<Fixture>();
  const int count = static_cast<int>(state.range(0));
  StorePoints(count);
  world->map->Put(id::kExecMode, Value::Long(0x47 | 0x08 | 0x10000));
  world->Step(0);
  const double ns = RunSteps(state);
  if (state.iterations() > 0) g_stepNs[count].push_back(ns / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PanStepPoints)->Arg(0)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(15)
    ->ReportAggregatesOnly(true);

double Median(std::vector<double> v) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void PrintPointsSummary() {
  const double empty = Median(g_stepNs[0]), full = Median(g_stepNs[1000000]);
  if (empty > 0 && full > 0)
    std::printf("pan step with the point layers: 1000000 stored points %.2f ms, empty store %.2f ms, ratio %.2f\n",
                full / 1e6, empty / 1e6, full / empty);
}

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv, [] {
    world.reset();
    PrintPointsSummary();
  }); }

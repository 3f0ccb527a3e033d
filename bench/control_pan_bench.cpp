// One pan step of the map control from a warm cache: the control, created
// by class id in a 1024 x 768 window over the synthetic world (every frame
// of the view cached, offline), is dragged 10 pixels in the grab scroll
// mode (button down, move, button up) and repainted until the engine's new
// bitmap is on screen. The steps go east and west by turns, so the view
// stays on the cached frames. Reported: the median of 15 repetitions, and
// (x_memcpy) a step against a memcpy of the view measured in the same run.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <span>

#include "bench/offscreen_bench_main.h"
#include "bench/view_memcpy.h"
#include "mapctrl/engine/threads/engine_frames.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/control/vistrel_dispids.h"
#include "mapctrl/engine/control/vistrel_module.h"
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
    if (!plat::component::RegisterServer(PN_VISTREL_PATH, plat::reg::Hive::CurrentUser).ok()) std::abort();
    plat::component::CreateResult created = plat::component::CreateComponent(vistrel::kControlClassId);
    if (!created.result.ok()) std::abort();
    map = std::move(created.object);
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
    const int before = paints.quietPaints;
    if (dx != 0) {
      plat::SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(500, 400));
      plat::SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(500 + dx, 400));
      plat::SendMessage(hwnd, WM_LBUTTONUP, 0, MakeLParam(500 + dx, 400));
    } else {
      plat::Window::FromHandle(hwnd)->InvalidateRect(nullptr, false);
    }
    // The window system's own paints (no rendering of the window by the
    // bench): the step ends at the paint that shows the new bitmap.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(paints.quietPaints > before && !plat::HasQueuedMessage(hwnd, 0)) &&
           std::chrono::steady_clock::now() < deadline)
      plat::Application::ProcessPendingEvents();
  }
};

std::unique_ptr<Fixture> world;

void BM_PanStep(benchmark::State& state) {
  if (!world) world = std::make_unique<Fixture>();
  int dx = 10;
  const auto start = std::chrono::steady_clock::now();
  const double cpuStart = ProcessCpuMs();
  for (auto _ : state) {
    world->Step(dx);
    dx = -dx;
  }
  ReportCpuPerStep(state, cpuStart);
  ReportAgainstMemcpy(state, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
}
BENCHMARK(BM_PanStep)->Unit(benchmark::kMillisecond)->UseRealTime()->Repetitions(15)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv, [] { world.reset(); }); }

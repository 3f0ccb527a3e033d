// Frame list and window transform costs for one screen view.
#include <benchmark/benchmark.h>

#include <vector>

#include "mapctrl/engine/frames/frame_coords.h"

namespace {

constexpr int32_t kLon = 502920000;  // 139 deg 42 min east
constexpr int32_t kLat = 128448000;  // 35 deg 40 min 48 s north
constexpr RECT kWindow{0, 0, 1024, 768};

// The frame list of a 1024 x 768 view at scale 25,000 (300 and 250 ms per
// pixel), kind j.
void BM_MakeViewFrameList(benchmark::State& state) {
  const RECT view{kLon - 512 * 300, kLat + 384 * 250, kLon + 512 * 300, kLat - 384 * 250};
  std::vector<tagSFRAMEREQ> list;
  for (auto _ : state) {
    int count = 0;
    benchmark::DoNotOptimize(MakeViewFrameList('j', view, count, list));
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_MakeViewFrameList);

// The same at a scale where the view meets 3 x 3 frames or more.
void BM_MakeViewFrameListWide(benchmark::State& state) {
  const RECT view{kLon - 512 * 1200, kLat + 384 * 1000, kLon + 512 * 1200, kLat - 384 * 1000};
  std::vector<tagSFRAMEREQ> list;
  for (auto _ : state) {
    int count = 0;
    benchmark::DoNotOptimize(MakeViewFrameList('j', view, count, list));
    benchmark::DoNotOptimize(count);
  }
}
BENCHMARK(BM_MakeViewFrameListWide);

void BM_ConvLonlatToWindow(benchmark::State& state) {
  int32_t d = 0;
  for (auto _ : state) {
    int32_t x = 0, y = 0;
    ConvLonlatToWindow(kLon + d, kLat - d, kLon, kLat, kWindow, 25000.0, &x, &y);
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    d = (d + 977) & 0xFFFFF;
  }
}
BENCHMARK(BM_ConvLonlatToWindow);

}  // namespace

BENCHMARK_MAIN();

// The drawing layer's primitives over a full 1024 x 768 view, each next to
// plain memory work over the same pixels: blits against a memcpy of the
// view, fills and line runs against filling the view's memory. The counter
// "x_memory" is the primitive's time per call divided by that baseline's
// (both measured in the same run), "memory_us" the baseline itself.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

#include "bench/offscreen_bench_main.h"
#include "platform/draw/dc.h"

namespace {

using plat::draw::Bitmap;
using plat::draw::Brush;
using plat::draw::DC;
using plat::draw::Pen;
using Clock = std::chrono::steady_clock;

constexpr int kWidth = 1024, kHeight = 768;
constexpr std::size_t kViewBytes = std::size_t{kWidth} * kHeight * 4;

// The fastest of a few timed calls, in nanoseconds.
double FastestNs(const std::function<void()>& work) {
  work();  // warm the caches and fault the pages in
  double best = 1e300;
  for (int i = 0; i < 30; ++i) {
    const auto start = Clock::now();
    work();
    best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - start).count());
  }
  return best;
}

double MemcpyNs() {
  static std::vector<uint32_t> from(kViewBytes / 4, 0xFF102030u), to(kViewBytes / 4);
  return FastestNs([] {
    std::memcpy(to.data(), from.data(), kViewBytes);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  });
}

double MemsetNs() {
  static std::vector<uint32_t> to(kViewBytes / 4);
  return FastestNs([] {
    std::fill(to.begin(), to.end(), 0xFF405060u);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
  });
}

// Runs `work` in the benchmark loop and reports its time against `baselineNs`.
void RunAgainst(benchmark::State& state, double baselineNs, const std::function<void()>& work) {
  work();
  const auto start = Clock::now();
  for (auto _ : state) work();
  const double ns = std::chrono::duration<double, std::nano>(Clock::now() - start).count();
  state.counters["x_memory"] = ns / static_cast<double>(state.iterations()) / baselineNs;
  state.counters["memory_us"] = baselineNs / 1000.0;
}

// The window's backing image and an off-screen source of the same size.
struct View {
  std::unique_ptr<DC> target = DC::CreateImage(kWidth, kHeight, 96, 96);
  std::unique_ptr<DC> source = DC::CreateMemory(target.get());
  Bitmap bitmap;

  explicit View(bool dib) {
    bitmap = dib ? Bitmap::CreateDibSection(kWidth, kHeight) : Bitmap::CreateCompatible(*target, kWidth, kHeight);
    source->SelectBitmap(bitmap);
    // A picture with some variety rather than one colour.
    for (int y = 0; y < kHeight; y += 32) {
      for (int x = 0; x < kWidth; x += 32) {
        source->FillRect(RECT{x, y, x + 32, y + 32}, Brush::Solid(RGB(x & 0xFF, y & 0xFF, (x ^ y) & 0xFF)));
      }
    }
  }
};

void BM_BitBltCopy(benchmark::State& state) {
  View v(false);
  RunAgainst(state, MemcpyNs(), [&] { v.target->BitBlt(0, 0, kWidth, kHeight, *v.source, 0, 0, SRCCOPY); });
}

void BM_BitBltDibToView(benchmark::State& state) {
  View v(true);
  RunAgainst(state, MemcpyNs(), [&] { v.target->BitBlt(0, 0, kWidth, kHeight, *v.source, 0, 0, SRCCOPY); });
}

void BM_BitBltViewToDib(benchmark::State& state) {
  View v(true);
  RunAgainst(state, MemcpyNs(), [&] { v.source->BitBlt(0, 0, kWidth, kHeight, *v.target, 0, 0, SRCCOPY); });
}

void BM_BitBltAnd(benchmark::State& state) {
  View v(false);
  RunAgainst(state, MemcpyNs(), [&] { v.target->BitBlt(0, 0, kWidth, kHeight, *v.source, 0, 0, SRCAND); });
}

void BM_StretchBltOneToOne(benchmark::State& state) {
  View v(false);
  RunAgainst(state, MemcpyNs(), [&] {
    v.target->StretchBlt(0, 0, kWidth, kHeight, *v.source, 0, 0, kWidth, kHeight, SRCCOPY);
  });
}

void BM_FillRect(benchmark::State& state) {
  View v(false);
  const Brush brush = Brush::Solid(RGB(200, 220, 240));
  RunAgainst(state, MemsetNs(), [&] { v.target->FillRect(RECT{0, 0, kWidth, kHeight}, brush); });
}

// A run of 100 polylines of 40 points wandering over the view, as the roads
// of a map view, drawn with `pen`.
void RunPolylines(benchmark::State& state, const Pen& pen) {
  View v(false);
  std::vector<std::vector<POINT>> lines(100);
  uint32_t seed = 12345;
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range));
  };
  for (auto& line : lines) {
    POINT p{next(kWidth), next(kHeight)};
    for (int i = 0; i < 40; ++i) {
      line.push_back(p);
      p.x = std::clamp(p.x + next(121) - 60, -20, kWidth + 20);
      p.y = std::clamp(p.y + next(121) - 60, -20, kHeight + 20);
    }
  }
  v.target->SelectPen(pen);
  RunAgainst(state, MemsetNs(), [&] {
    for (const auto& line : lines) v.target->Polyline(line.data(), static_cast<int>(line.size()));
  });
}

void BM_PolylinesWide(benchmark::State& state) { RunPolylines(state, Pen::Create(PS_SOLID, 5, RGB(250, 160, 40))); }
void BM_PolylinesDashed(benchmark::State& state) { RunPolylines(state, Pen::Create(PS_DASH, 1, RGB(20, 20, 200))); }
void BM_PolylinesMask(benchmark::State& state) { RunPolylines(state, Pen::Mask16(0xF0F0, 3, RGB(200, 0, 0))); }

BENCHMARK(BM_BitBltCopy)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitBltDibToView)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitBltViewToDib)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BitBltAnd)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StretchBltOneToOne)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FillRect)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PolylinesWide)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PolylinesDashed)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PolylinesMask)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return RunOffscreenBenchmarks(argc, argv); }

// The plain memory baseline of the map benchmarks: a memcpy of a 1024 x 768
// view of 32-bit pixels, the fastest of a few runs, in nanoseconds. The
// benchmarks report their time per step divided by it as "x_memcpy", both
// measured in the same run.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <vector>

inline double ViewMemcpyNs() {
  constexpr std::size_t kPixels = std::size_t{1024} * 768;
  static std::vector<uint32_t> from(kPixels, 0xFF102030u), to(kPixels);
  double best = 1e300;
  for (int i = 0; i < 31; ++i) {
    const auto start = std::chrono::steady_clock::now();
    std::memcpy(to.data(), from.data(), kPixels * 4);
    benchmark::DoNotOptimize(to.data());
    benchmark::ClobberMemory();
    if (i > 0) best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count());
  }
  return best;
}

// Sets the counters of a benchmark whose loop took `elapsedNs` in all.
inline void ReportAgainstMemcpy(benchmark::State& state, double elapsedNs) {
  const double memcpyNs = ViewMemcpyNs();
  state.counters["memcpy_us"] = memcpyNs / 1000.0;
  if (state.iterations() > 0) state.counters["x_memcpy"] = elapsedNs / static_cast<double>(state.iterations()) / memcpyNs;
}

// The CPU time of the whole process (every thread) in milliseconds.
inline double ProcessCpuMs() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// Sets "cpu_ms", the process's CPU time per step since `startMs`: what a
// step costs on all threads, less disturbed by a loaded machine than the
// wall time.
inline void ReportCpuPerStep(benchmark::State& state, double startMs) {
  if (state.iterations() > 0) state.counters["cpu_ms"] = (ProcessCpuMs() - startMs) / static_cast<double>(state.iterations());
}

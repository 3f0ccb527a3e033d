// The point store at scale: a rectangle search over 1,000,000 stored points
// (the map control's query while it draws a city-sized area), and the
// registration of one imported file of 100,000 points.
//
// The points lie evenly over 2 x 1.33 degrees around Tokyo (primary meshes
// 5339, 5340, 5439, 5440: 256 data files of about 3,900 points, 3.8 GB in
// all), stored in a temporary sandbox that is removed at the end.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "importstore/stowen.h"

namespace {

constexpr std::int32_t kWest = 139 * 3600000;              // 139 E
constexpr std::int32_t kNorthOfSouthEdge = 127200001;      // just north of 35 20' N
constexpr std::int32_t kWidth = 2 * 3600000;               // 2 degrees
constexpr std::int32_t kRowHeight = 300000;                // 5', one row of secondary meshes
constexpr int kRows = 16;                                  // 1 20' of latitude

// Point i of a grid of `count` points over one row of secondary meshes.
tagSREGPOINTDATA GridPoint(int row, int i, int count, const char* file) {
  tagSREGPOINTDATA p{};
  const int columns = 500;
  p.lon = kWest + static_cast<std::int32_t>(static_cast<std::int64_t>(i % columns) * kWidth / columns) + 7;
  p.lat = kNorthOfSouthEdge + row * kRowHeight +
          static_cast<std::int32_t>(static_cast<std::int64_t>(i / columns) * (kRowHeight - 2) / (count / columns));
  std::snprintf(p.pointId, sizeof p.pointId, "%08X%024X", row, i);
  std::snprintf(p.origFileName, sizeof p.origFileName, "%s", file);
  std::snprintf(p.name, sizeof p.name, "point %d-%d", row, i);
  p.frameColor = p.textColor = p.outlineColor = p.backColor = -1;
  p.date = 1700000000 + i;
  return p;
}

std::string MakeSandbox() {
  char tmpl[] = "/tmp/stowen-bench-XXXXXX";
  if (!::mkdtemp(tmpl)) std::abort();
  ::setenv("PELMARO_SANDBOX", tmpl, 1);
  return tmpl;
}

void RemoveSandbox(const std::string& dir) { std::system(("rm -rf '" + dir + "'").c_str()); }

long RegisterFile(CStowen& store, std::vector<tagSREGPOINTDATA>& points) {
  tagSHEADERINFO h{};
  h.fileTime = 1;
  std::snprintf(h.fileName, sizeof h.fileName, "%s", points[0].origFileName);
  store.SetFileInfo(&h);
  int registered = 0;
  return store.RegistData(points.data(), static_cast<int>(points.size()), &registered);
}

// The store of 1,000,000 points, built once (16 imported files of 62,500
// points, one per row of secondary meshes) and removed when the program ends.
struct MillionPointStore {
  std::string sandbox = MakeSandbox();
  bool ok = true;
  MillionPointStore() {
    CStowen store;
    store.Initialize();
    store.SetLimitNum(2000000);
    const int perRow = 1000000 / kRows;
    for (int row = 0; row < kRows && ok; ++row) {
      std::string file = "row" + std::to_string(row) + ".csv";
      std::vector<tagSREGPOINTDATA> points;
      points.reserve(perRow);
      for (int i = 0; i < perRow; ++i) points.push_back(GridPoint(row, i, perRow, file.c_str()));
      ok = RegisterFile(store, points) == 0;
    }
  }
  ~MillionPointStore() { RemoveSandbox(sandbox); }
};

void BM_RectSearchOverAMillionPoints(benchmark::State& state) {
  static MillionPointStore big;
  if (!big.ok) {
    state.SkipWithError("registration failed");
    return;
  }
  ::setenv("PELMARO_SANDBOX", big.sandbox.c_str(), 1);  // the one engine may have served another store
  CStowen store;
  store.Initialize();
  // About 10 km x 10 km around Tokyo station: parts of four data files.
  const POINT corner1{503161560 - 200000, 128452320 - 160000};
  const POINT corner2{503161560 + 200000, 128452320 + 160000};
  int found = 0;
  for (auto _ : state) {
    tagSREGRECTDATA* block = nullptr;
    if (store.SearchByRect(corner1, corner2, &block, &found) != 0) state.SkipWithError("search failed");
    benchmark::DoNotOptimize(block);
    std::free(block);
  }
  state.counters["points_found"] = found;
  store.Terminate();
}
BENCHMARK(BM_RectSearchOverAMillionPoints)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_RegisterHundredThousandPoints(benchmark::State& state) {
  const int count = 100000;
  std::vector<tagSREGPOINTDATA> file;
  file.reserve(count);
  for (int i = 0; i < count; ++i) file.push_back(GridPoint(i % kRows, i / kRows, count / kRows, "big.csv"));
  for (auto _ : state) {
    state.PauseTiming();
    const std::string sandbox = MakeSandbox();
    CStowen store;
    store.Initialize();
    store.SetLimitNum(1000000);
    std::vector<tagSREGPOINTDATA> points = file;  // registration sorts the caller's array
    state.ResumeTiming();
    if (RegisterFile(store, points) != 0) state.SkipWithError("registration failed");
    state.PauseTiming();
    store.Terminate();
    RemoveSandbox(sandbox);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RegisterHundredThousandPoints)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

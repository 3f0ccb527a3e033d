// The frame cache index at 20,000 frames: recording a download, recording
// downloads into a full cache (which evicts), looking a frame up, and
// evicting a tenth of the cache (deleting 2,000 frame files).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "mapctrl/engine/cache/cache_index.h"

namespace {

namespace fsys = std::filesystem;

constexpr int kFrames = 20000;
constexpr uint32_t kFrameSize = 40000;  // bytes on disk per frame (cluster 1)
constexpr int kEvicted = 2000;

uint16_t Zx(int i) { return static_cast<uint16_t>(1 + i % 200); }
uint16_t Zy(int i) { return static_cast<uint16_t>(1 + i / 200); }

void Put(std::string& s, uint32_t v, int bytes) {
  for (int b = 0; b < bytes; ++b) s.push_back(static_cast<char>((v >> (8 * b)) & 0xFF));
}

struct Cache {
  std::string root;
  std::string indexBytes;  // 20,000 records, frame i written at time i

  Cache() {
    std::string templ = (fsys::temp_directory_path() / "pn-cache-bench-XXXXXX").string();
    if (mkdtemp(templ.data()) == nullptr) std::abort();
    root = templ;
    fsys::create_directories(root + "/MapData_P2");
    Put(indexBytes, static_cast<uint32_t>(kFrames) * kFrameSize, 4);
    Put(indexBytes, kFrames, 4);
    for (int i = 0; i < kFrames; ++i) {
      indexBytes.push_back('j');
      indexBytes.push_back(0);
      Put(indexBytes, Zx(i), 2);
      Put(indexBytes, Zy(i), 2);
      for (int v = 0; v < 16; ++v) Put(indexBytes, 1, 2);
      Put(indexBytes, kFrameSize, 4);
      Put(indexBytes, static_cast<uint32_t>(i), 4);
    }
  }
  ~Cache() { fsys::remove_all(root); }

  std::string FramePath(int i) const {
    char rel[64];
    std::snprintf(rel, sizeof rel, "j00/FRM2/%04X/%04X/%04X%04X.BjF", Zx(i) >> 4, Zy(i) >> 4, Zx(i), Zy(i));
    return root + "/MapData_P2/" + rel;
  }

  // A loaded index of 20,000 frames, with the files of the oldest n on disk.
  void Prepare(CCacheUpdInfo& index, int files) const {
    std::ofstream(root + "/MapData_P2/CACHEUPD.INF", std::ios::binary | std::ios::trunc) << indexBytes;
    for (int i = 0; i < files; ++i) {
      fsys::create_directories(fsys::path(FramePath(i)).parent_path());
      std::ofstream(FramePath(i)) << "frame";
    }
    index.SetFolder(root);
    index.Load();
  }
};

CacheIndexHooks Hooks() {
  CacheIndexHooks h;
  h.clusterSize = [](const std::string&) { return 1u; };
  h.now = [] { return static_cast<uint32_t>(kFrames + 1); };
  return h;
}

void BM_UpdateOneOf20000(benchmark::State& state) {
  Cache cache;
  CCacheUpdInfo index(Hooks());
  cache.Prepare(index, 0);
  index.SetLimit(0xFFFFFFFF);
  int i = 0;
  for (auto _ : state) {
    const int f = (i++ * 7919) % kFrames;
    std::array<uint16_t, 19> v{};
    v[0] = Zx(f);
    v[1] = Zy(f);
    v[2] = static_cast<uint16_t>(i);
    index.Update('j', v.data(), kFrameSize, 0, 2, nullptr);
  }
}
BENCHMARK(BM_UpdateOneOf20000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A full cache: each new frame passes the limit every third time, and the
// eviction then drops the three oldest records (their files are gone
// already, so this is the index's own cost).
void BM_UpdateAtTheLimitOf20000(benchmark::State& state) {
  Cache cache;
  CCacheUpdInfo index(Hooks());
  cache.Prepare(index, 0);
  index.SetLimit(static_cast<uint32_t>(kFrames) * kFrameSize);
  int i = kFrames;
  for (auto _ : state) {
    const int f = i++;
    std::array<uint16_t, 19> v{};
    v[0] = Zx(f);
    v[1] = Zy(f);
    index.Update('j', v.data(), kFrameSize, 0, 2, nullptr);
  }
  if (index.Count() > kFrames) state.SkipWithError("nothing evicted");
}
BENCHMARK(BM_UpdateAtTheLimitOf20000)->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_FindIn20000(benchmark::State& state) {
  Cache cache;
  CCacheUpdInfo index(Hooks());
  cache.Prepare(index, 0);
  int i = 0;
  for (auto _ : state) {
    const int f = (i++ * 7919) % kFrames;
    benchmark::DoNotOptimize(index.Find('j', Zx(f), Zy(f), 0));
  }
  index.Reset();
}
BENCHMARK(BM_FindIn20000)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

void BM_Evict2000Of20000(benchmark::State& state) {
  Cache cache;
  for (auto _ : state) {
    state.PauseTiming();
    auto index = std::make_unique<CCacheUpdInfo>(Hooks());
    cache.Prepare(*index, kEvicted);
    state.ResumeTiming();
    // Down to 18,000 frames: limit - 51,200 = 18,000 x 40,000.
    index->SetLimit(static_cast<uint32_t>(kFrames - kEvicted) * kFrameSize + 51200);
    state.PauseTiming();
    if (index->Count() != kFrames - kEvicted) state.SkipWithError("wrong number of frames evicted");
    index->Reset();
    index.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_Evict2000Of20000)->Unit(benchmark::kMillisecond)->Iterations(10)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();

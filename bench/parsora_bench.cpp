// Import of a CSV point file of 100,000 points into records: reading the
// file, cutting it into records and fields, checking and converting every
// point, and filling the engine's array.
//
// BM_ImportCsv100k repeats the import in this process. BM_ImportVsOgr2ogr
// runs one import in a fresh process of its own and, side by side in the
// same repetition, ogr2ogr (GDAL, package gdal-bin) converting the same
// points to GeoJSON; it reports both wall times, both peak resident sizes,
// the time ratio Parsora / ogr2ogr and Parsora's peak against the records'
// own size (100,000 x 3,784 bytes). Take the medians:
//   parsora_bench --benchmark_filter=Ogr --benchmark_repetitions=7
// parsora_import_ms is the part of the child's time spent in the import
// itself (AnalysisFile); the rest is starting and ending the process.
// ogr2ogr gets a copy of the file without our header line, read with
// HEADERS=NO, so its columns are field_1 (longitude) and field_2 (latitude).
// Without ogr2ogr the comparison is skipped with a message.
//
// With PARSORA_BENCH_OLD set to another build of this benchmark (an older
// Parsora), its import child runs in every repetition too, right after an
// ogr2ogr run: old_ms, old_peak_MiB and old_vs_ogr2ogr are its figures,
// new_vs_old the time of this build's import against it. For example:
//   PARSORA_BENCH_OLD=/tmp/old/parsora_bench parsora_bench --benchmark_filter=Ogr
//       --benchmark_repetitions=9
//
// What holding every point as a whole record would cost: a third child
// only reserves a block of 100,000 whole records (huge pages) and writes
// one byte in every 4 KiB from one thread; parsora_vs_touch is the import's
// time against it (the import holds its points packed, so it comes in
// under it). On a virtual machine that hands freed
// memory back to its host, that floor alone varies by ten times from run
// to run, so the touch child and the import each start right after an
// ogr2ogr run, under the same conditions.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/child_run.h"
#include "exchange/parsora_engine.h"
#include "exchange/record_array.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr int kPoints = 100000;
constexpr const char* kChildFlag = "--parsora-import-child";
constexpr const char* kTouchFlag = "--parsora-touch-child";

// The file, made once in a private sandbox that goes when the program
// ends: points spread over the Kanto area, each with Japanese genre, name
// and address, a quoted comment, a phone number and a link. With
// PARSORA_BENCH_CSV set, a copy is also written to that path.
class BenchFile {
 public:
  BenchFile() {
    char tmpl[] = "/tmp/parsora-bench-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) std::abort();
    folder_ = tmpl;
    ::setenv("PELMARO_SANDBOX", tmpl, 1);
    const std::string header = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n";
    std::string text = header;
    char line[512];
    for (int i = 0; i < kPoints; ++i) {
      double lon = 502000.0 + (i % 1000) * 1.25;  // seconds of arc
      double lat = 128000.0 + (i / 1000) * 3.5;
      std::snprintf(line, sizeof line, "%.3f,%.3f,%s,%s,%s%d,\"%s %d\",100-%04d,03-1234-%04d,%s%d,http://example.jp/%d",
                    lon, lat, "飲食店"_sj, "喫茶店"_sj, "喫茶 店舗"_sj, i, "駅前の店です。"_sj, i, i % 10000,
                    i % 10000, "東京都千代田区丸の内"_sj, i % 100, i);
      text += line;
      text += "\r\n";
    }
    path_ = folder_ + "/points.csv";
    if (!plat::fs::WriteFileAtomic(path_, text)) std::abort();
    // The same points without our header line, for ogr2ogr.
    plainPath_ = folder_ + "/plain.csv";
    if (!plat::fs::WriteFileAtomic(plainPath_, text.substr(header.size()))) std::abort();
    // A copy for timing other tools on the same file.
    if (const char* copy = std::getenv("PARSORA_BENCH_CSV"); copy && !plat::fs::WriteFileAtomic(copy, text))
      std::abort();
  }
  ~BenchFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& Folder() const { return folder_; }
  const std::string& Path() const { return path_; }
  const std::string& PlainPath() const { return plainPath_; }

 private:
  std::string folder_, path_, plainPath_;
};

const BenchFile& File() {
  static const BenchFile file;
  return file;
}

void BM_ImportCsv100k(benchmark::State& state) {
  const std::string& path = File().Path();
  CParsoraEngine engine;
  engine.Initialize();
  for (auto _ : state) {
    if (engine.AnalysisFile(path.c_str()) != 0 || engine.Points().Count() != kPoints) {
      state.SkipWithError("import failed");
      break;
    }
    benchmark::DoNotOptimize(engine.Points().Count());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetBytesProcessed(state.iterations() * plat::fs::FileSize(path));
  engine.Terminate();
}
BENCHMARK(BM_ImportCsv100k)->Unit(benchmark::kMillisecond);

// One import in this fresh process (the child of BM_ImportVsOgr2ogr); the
// import's own time in milliseconds goes to the file `timePath`.
int ImportChild(const char* path, const char* timePath) {
  CParsoraEngine engine;
  engine.Initialize();
  const auto start = std::chrono::steady_clock::now();
  long rc = engine.AnalysisFile(path);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  int count = engine.Points().Count();
  engine.Terminate();
  if (!plat::fs::WriteFileAtomic(timePath, std::to_string(ms))) return 1;
  return rc == 0 && count == kPoints ? 0 : 1;
}

// Reserves the records' memory as the import does and writes to every
// page of it from one thread (the child that measures the floor).
int TouchChild() {
  parsora::RecordArray<tagSREGPOINTDATA> records;
  if (!records.Reserve(kPoints)) return 1;
  const std::size_t bytes = static_cast<std::size_t>(kPoints) * sizeof(tagSREGPOINTDATA);
  volatile char* c = reinterpret_cast<char*>(records.Data());
  for (std::size_t i = 0; i < bytes; i += 4096) c[i] = 1;
  return 0;
}

using benchutil::ChildRun;
using benchutil::RunChild;

// True when `name` is an executable file on PATH.
bool OnPath(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string dirs = path ? path : "/usr/bin:/bin";
  std::size_t start = 0;
  while (start <= dirs.size()) {
    std::size_t end = dirs.find(':', start);
    if (end == std::string::npos) end = dirs.size();
    std::string candidate = dirs.substr(start, end - start) + "/" + name;
    if (end > start && ::access(candidate.c_str(), X_OK) == 0) return true;
    start = end + 1;
  }
  return false;
}

void BM_ImportVsOgr2ogr(benchmark::State& state) {
  const BenchFile& file = File();
  const bool haveOgr = OnPath("ogr2ogr");
  if (!haveOgr) {
    static bool told = false;
    if (!told) std::fprintf(stderr, "ogr2ogr not found (package gdal-bin): the comparison is skipped\n");
    told = true;
    state.SetLabel("no ogr2ogr: Parsora only");
  }
  const std::string json = file.Folder() + "/out.json";
  // No header row: ogr2ogr names the columns field_1, field_2, ...
  const std::vector<std::string> ogr = {"ogr2ogr", "-f", "GeoJSON", json, file.PlainPath(),
                                        "-oo", "HEADERS=NO", "-oo", "X_POSSIBLE_NAMES=field_1",
                                        "-oo", "Y_POSSIBLE_NAMES=field_2"};
  auto runOgr = [&](ChildRun& run) {
    if (!haveOgr) return true;
    std::filesystem::remove(json);
    run = RunChild(ogr);
    return run.ok && plat::fs::FileSize(json) > 0;
  };
  const double recordsMiB = static_cast<double>(kPoints) * sizeof(tagSREGPOINTDATA) / (1024.0 * 1024.0);
  ChildRun ours, theirs, theirs2, theirs3, touch, old;
  const std::string importTime = file.Folder() + "/import_ms.txt";
  double importMs = 0;
  const char* oldBench = std::getenv("PARSORA_BENCH_OLD");
  if (oldBench != nullptr && *oldBench == '\0') oldBench = nullptr;
  for (auto _ : state) {
    // ogr2ogr, the import, ogr2ogr again, the floor.
    if (!runOgr(theirs)) {
      state.SkipWithError("ogr2ogr failed");
      break;
    }
    ours = RunChild({"/proc/self/exe", kChildFlag, file.Path(), importTime});
    if (!ours.ok) {
      state.SkipWithError("Parsora's import failed");
      break;
    }
    std::string text;
    importMs = plat::fs::ReadFile(importTime, text) ? std::strtod(text.c_str(), nullptr) : 0;
    if (!runOgr(theirs2)) {
      state.SkipWithError("ogr2ogr failed");
      break;
    }
    if (oldBench != nullptr) {
      old = RunChild({oldBench, kChildFlag, file.Path(), importTime});
      if (!old.ok) {
        state.SkipWithError("the old build's import failed");
        break;
      }
      if (!runOgr(theirs3)) {
        state.SkipWithError("ogr2ogr failed");
        break;
      }
    }
    touch = RunChild({"/proc/self/exe", kTouchFlag});
    state.SetIterationTime(ours.ms / 1000.0);
  }
  state.counters["parsora_ms"] = ours.ms;
  state.counters["parsora_import_ms"] = importMs;
  state.counters["parsora_user_ms"] = ours.userMs;
  state.counters["parsora_sys_ms"] = ours.sysMs;
  state.counters["parsora_peak_MiB"] = ours.peakMiB;
  state.counters["peak_vs_records"] = ours.peakMiB / recordsMiB;
  state.counters["touch_ms"] = touch.ms;
  state.counters["parsora_vs_touch"] = ours.ms / touch.ms;
  if (haveOgr) {
    const double ogrMs = (theirs.ms + theirs2.ms) / 2;
    state.counters["ogr2ogr_ms"] = ogrMs;
    state.counters["ogr2ogr_peak_MiB"] = theirs.peakMiB;
    state.counters["time_vs_ogr2ogr"] = ours.ms / ogrMs;
    state.counters["peak_vs_ogr2ogr"] = ours.peakMiB / theirs.peakMiB;
  }
  if (oldBench != nullptr) {
    state.counters["old_ms"] = old.ms;
    state.counters["old_peak_MiB"] = old.peakMiB;
    state.counters["new_vs_old"] = ours.ms / old.ms;
    if (haveOgr) state.counters["old_vs_ogr2ogr"] = old.ms / ((theirs2.ms + theirs3.ms) / 2);
  }
}
BENCHMARK(BM_ImportVsOgr2ogr)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kChildFlag) == 0) return ImportChild(argv[2], argv[3]);
  if (argc == 2 && std::strcmp(argv[1], kTouchFlag) == 0) return TouchChild();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

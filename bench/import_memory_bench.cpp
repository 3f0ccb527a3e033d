// Memory of an import against the size of its file: the program's import
// (CImportManager::ImportFile, the exchange-file library and the imported
// point store) of a CSV point file of 10,000 lines and of one of 1,000,000
// lines, side by side, each in a fresh process of its own so that its peak
// resident size is its own. One file may register 10,000 points (the
// program's default), so both imports store the same 10,000 points; the
// larger file's other points are only counted. The goal: the 1,000,000-line
// import peaks at no more than twice the memory of the 10,000-line one.
//
//   import_memory_bench --benchmark_repetitions=5
//
// Counters: each import's peak (MiB) and wall time (ms), the peak of a
// process that only sets the manager up (the floor under both), and
// peak_ratio = peak of 1,000,000 lines / peak of 10,000 lines.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "app/favorites/imports/import_manager.h"
#include "bench/child_run.h"
#include "platform/fs/fs.h"

namespace {

constexpr const char* kImportFlag = "--import-memory-child";
constexpr const char* kFloorFlag = "--import-memory-floor";

// The two files, made once in a private sandbox that goes when the program
// ends: points spread over the Kanto area, one short line each (about 36
// bytes, 34 MB for a million lines).
class BenchFiles {
 public:
  BenchFiles() {
    char tmpl[] = "/tmp/import-memory-bench-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) std::abort();
    folder_ = tmpl;
    small_ = Write("small.csv", 10000);
    large_ = Write("large.csv", 1000000);
  }
  ~BenchFiles() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& Folder() const { return folder_; }
  const std::string& Small() const { return small_; }
  const std::string& Large() const { return large_; }

 private:
  std::string Write(const char* name, int lines) {
    std::string text = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n";
    text.reserve(static_cast<std::size_t>(lines) * 40);
    char line[96];
    for (int i = 0; i < lines; ++i) {
      const double lon = 502000.0 + (i % 1000) * 1.25;  // seconds of arc
      const double lat = 128000.0 + (i / 1000 % 1000) * 0.35;
      std::snprintf(line, sizeof line, "%.3f,%.3f,,,point %d,\r\n", lon, lat, i);
      text += line;
    }
    const std::string path = folder_ + "/" + name;
    if (!plat::fs::WriteFileAtomic(path, text)) std::abort();
    return path;
  }

  std::string folder_, small_, large_;
};

const BenchFiles& Files() {
  static const BenchFiles files;
  return files;
}

// A fresh store in `sandbox`, the manager set up as the program does, and
// (with a path) one import; exits 0 when the import stored its 10,000
// points with the code the file's size calls for.
int ImportChild(const char* sandbox, const char* path) {
  ::setenv("PELMARO_SANDBOX", sandbox, 1);
  CImportManager manager;
  manager.SetLimitNum(10000);
  manager.SetFileMaxCount(10000);
  if (path == nullptr) return 0;
  const long rc = manager.ImportFile(path);
  int registered = 0, read = 0, routes = 0, routesRead = 0;
  manager.GetImportCount(&registered, &read, &routes, &routesRead);
  const bool cut = read > 10000;
  return registered == 10000 && rc == (cut ? importmgr::kCutToFileLimit : 0) ? 0 : 1;
}

void BM_ImportPeakMemorySideBySide(benchmark::State& state) {
  const BenchFiles& files = Files();
  benchutil::ChildRun floor, small, large;
  static int round = 0;  // over the repetitions too
  for (auto _ : state) {
    // Each import into a store of its own, so both register the same points.
    const std::string base = files.Folder() + "/store" + std::to_string(round++);
    floor = benchutil::RunChild({"/proc/self/exe", kFloorFlag, base + "-floor"});
    small = benchutil::RunChild({"/proc/self/exe", kImportFlag, base + "-small", files.Small()});
    large = benchutil::RunChild({"/proc/self/exe", kImportFlag, base + "-large", files.Large()});
    if (!floor.ok || !small.ok || !large.ok) {
      state.SkipWithError("an import did not store its 10,000 points");
      break;
    }
    state.SetIterationTime((small.ms + large.ms) / 1000.0);
  }
  state.counters["floor_peak_MiB"] = floor.peakMiB;
  state.counters["lines10k_peak_MiB"] = small.peakMiB;
  state.counters["lines1M_peak_MiB"] = large.peakMiB;
  state.counters["lines10k_ms"] = small.ms;
  state.counters["lines1M_ms"] = large.ms;
  state.counters["peak_ratio"] = large.peakMiB / small.peakMiB;
}
BENCHMARK(BM_ImportPeakMemorySideBySide)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kImportFlag) == 0) return ImportChild(argv[2], argv[3]);
  if (argc == 3 && std::strcmp(argv[1], kFloorFlag) == 0) return ImportChild(argv[2], nullptr);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

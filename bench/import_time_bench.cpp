// Time of the program's import of an XML point file of 10,000 points
// (CImportManager::ImportFile: the exchange-file library reads the file,
// writes each point's XML copy, and the imported point store registers the
// points with their copies), each run in a fresh process and a fresh store
// on the disk that holds the system's temporary folder, so that its flushes
// to disk cost what they cost there.
//
//   import_time_bench --benchmark_repetitions=3
//
// Counters: the import's wall time (ms) and its CPU time in the program and
// in the kernel.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "app/favorites/imports/import_manager.h"
#include "bench/child_run.h"
#include "platform/fs/fs.h"

namespace {

constexpr const char* kImportFlag = "--import-time-child";
constexpr int kPoints = 10000;

// The file, made once in a private folder that goes when the program ends:
// points spread over the Kanto area, each with a name and a note.
class BenchFile {
 public:
  BenchFile() {
    char tmpl[] = "/tmp/import-time-bench-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) std::abort();
    folder_ = tmpl;
    std::string text =
        "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<verdel version=\"1.0\" model=\"bench\">\r\n"
        "<format><datum>tokyo</datum><unit>degree</unit></format>\r\n";
    char poi[320];
    for (int i = 0; i < kPoints; ++i) {
      const double lon = 139.45 + (i % 100) * 0.004, lat = 35.55 + (i / 100) * 0.003;
      std::snprintf(poi, sizeof poi,
                    "<gpoi><poi><name><nb>point %d</nb></name><note>note of point %d</note>"
                    "<point><pos><lat>%.6f</lat><lon>%.6f</lon></pos></point></poi></gpoi>\r\n",
                    i, i, lat, lon);
      text += poi;
    }
    text += "</verdel>\r\n";
    path_ = folder_ + "/points.xml";
    if (!plat::fs::WriteFileAtomic(path_, text)) std::abort();
  }
  ~BenchFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& Folder() const { return folder_; }
  const std::string& Path() const { return path_; }

 private:
  std::string folder_, path_;
};

const BenchFile& File() {
  static const BenchFile file;
  return file;
}

// A fresh store in `sandbox`, the manager set up as the program does, one
// import timed; its milliseconds go to `out`. Exits 0 when the import
// stored every point.
int ImportChild(const char* sandbox, const char* path, const char* out) {
  ::setenv("PELMARO_SANDBOX", sandbox, 1);
  CImportManager manager;
  manager.SetLimitNum(kPoints);
  manager.SetFileMaxCount(kPoints);
  const auto start = std::chrono::steady_clock::now();
  const long rc = manager.ImportFile(path);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  int registered = 0, read = 0, routes = 0, routesRead = 0;
  manager.GetImportCount(&registered, &read, &routes, &routesRead);
  std::ofstream(out) << ms;
  if (rc != 0 || registered != kPoints) {
    std::fprintf(stderr, "import: code %lx, %d of %d points\n", rc, registered, read);
    return 1;
  }
  return 0;
}

void BM_ImportXmlTenThousandPoints(benchmark::State& state) {
  const BenchFile& file = File();
  static int round = 0;  // over the repetitions too
  benchutil::ChildRun run;
  double importMs = 0;
  for (auto _ : state) {
    const std::string base = file.Folder() + "/store" + std::to_string(round++);
    const std::string out = base + ".ms";
    run = benchutil::RunChild({"/proc/self/exe", kImportFlag, base, file.Path(), out});
    std::ifstream(out) >> importMs;
    std::error_code ec;
    std::filesystem::remove_all(base, ec);
    if (!run.ok) {
      state.SkipWithError("the import did not store every point");
      break;
    }
    state.SetIterationTime(importMs / 1000.0);
  }
  state.counters["import_ms"] = importMs;
  state.counters["user_ms"] = run.userMs;
  state.counters["sys_ms"] = run.sysMs;
}
BENCHMARK(BM_ImportXmlTenThousandPoints)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], kImportFlag) == 0) return ImportChild(argv[2], argv[3], argv[4]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

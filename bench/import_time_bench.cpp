// Time of the program's import (CImportManager::ImportFile) of a point file
// of 1,000, 2,000, 4,000 and 10,000 points: the program's XML format, whose
// every point gets an attachment (Parsora writes its XML copy, Stowen
// files it in a folder of the point's own), side by side with the same
// points in the CSV format, which has none. Each is imported into a fresh
// store ("first"), and imported again after the file changed ("again": the
// store replaces the earlier import's points and folders). Each run is a
// fresh child process and store on the disk that holds the system's
// temporary folder, so that its flushes to disk cost what they cost there.
//
//   import_time_bench --benchmark_repetitions=3
//
// Counters: the import's wall time (ms) and its CPU time in the program and
// in the kernel. At the end, for each kind and mode: the 10,000-point time
// against the 1,000-point time (linear: 10; the goal is at most 12) and the
// XML time against the CSV time.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "app/favorites/imports/import_manager.h"
#include "bench/child_run.h"
#include "platform/fs/fs.h"

namespace {

constexpr const char* kImportFlag = "--import-time-child";
constexpr int kSizes[] = {1000, 2000, 4000, 10000};
enum Kind { kXml = 0, kCsv = 1 };
enum Mode { kFirst = 0, kAgain = 1 };

// The files, made once in a private folder that goes when the program ends:
// points spread over the Kanto area, each with a name and a note.
class BenchFiles {
 public:
  BenchFiles() {
    char tmpl[] = "/tmp/import-time-bench-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) std::abort();
    folder_ = tmpl;
    for (int n : kSizes) {
      std::string xml =
          "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<verdel version=\"1.0\" model=\"bench\">\r\n"
          "<format><datum>tokyo</datum><unit>degree</unit></format>\r\n";
      std::string csv = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n";
      char line[320];
      for (int i = 0; i < n; ++i) {
        const double lon = 139.45 + (i % 100) * 0.004, lat = 35.55 + (i / 100) * 0.003;
        std::snprintf(line, sizeof line,
                      "<gpoi><poi><name><nb>point %d</nb></name><note>note of point %d</note>"
                      "<point><pos><lat>%.6f</lat><lon>%.6f</lon></pos></point></poi></gpoi>\r\n",
                      i, i, lat, lon);
        xml += line;
        std::snprintf(line, sizeof line, "%.3f,%.3f,,,point %d,\"note of point %d\"\r\n", lon * 3600, lat * 3600, i, i);
        csv += line;
      }
      xml += "</verdel>\r\n";
      if (!plat::fs::WriteFileAtomic(Path(kXml, n), xml) || !plat::fs::WriteFileAtomic(Path(kCsv, n), csv))
        std::abort();
    }
  }
  ~BenchFiles() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& Folder() const { return folder_; }
  std::string Path(Kind kind, int n) const {
    return folder_ + "/points" + std::to_string(n) + (kind == kXml ? ".xml" : ".csv");
  }

 private:
  std::string folder_;
};

const BenchFiles& Files() {
  static const BenchFiles files;
  return files;
}

// A fresh store in `sandbox`, the manager set up as the program does; with
// `again` the file is imported once first and then given a new time, as a
// changed file has. One import timed; its milliseconds go to `out`. Exits 0
// when the timed import stored every point.
int ImportChild(const char* sandbox, const char* path, int n, bool again, const char* out) {
  ::setenv("PELMARO_SANDBOX", sandbox, 1);
  CImportManager manager;
  manager.SetLimitNum(n);
  manager.SetFileMaxCount(n);
  if (again) {
    if (manager.ImportFile(path) != 0) return 1;
    struct timespec later[2] = {{0, UTIME_NOW}, {0, 0}};
    struct stat st {};
    if (::stat(path, &st) != 0) return 1;
    later[1].tv_sec = st.st_mtim.tv_sec + 60;
    if (::utimensat(AT_FDCWD, path, later, 0) != 0) return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  const long rc = manager.ImportFile(path);
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  int registered = 0, read = 0, routes = 0, routesRead = 0;
  manager.GetImportCount(&registered, &read, &routes, &routesRead);
  std::ofstream(out) << ms;
  if (rc != 0 || registered != n) {
    std::fprintf(stderr, "import: code %lx, %d of %d points\n", rc, registered, read);
    return 1;
  }
  return 0;
}

// Median import times by kind, mode and size.
std::map<std::tuple<int, int, int>, std::vector<double>>& Times() {
  static std::map<std::tuple<int, int, int>, std::vector<double>> times;
  return times;
}

void BM_Import(benchmark::State& state) {
  const Kind kind = static_cast<Kind>(state.range(0));
  const Mode mode = static_cast<Mode>(state.range(1));
  const int n = static_cast<int>(state.range(2));
  const BenchFiles& files = Files();
  static int round = 0;  // over the repetitions too
  benchutil::ChildRun run;
  double importMs = 0;
  for (auto _ : state) {
    // A copy of its own: the run that imports again changes its time.
    const std::string base = files.Folder() + "/store" + std::to_string(round++);
    const std::string file = base + (kind == kXml ? ".xml" : ".csv");
    const std::string out = base + ".ms";
    std::error_code ec;
    std::filesystem::copy_file(files.Path(kind, n), file, ec);
    run = benchutil::RunChild({"/proc/self/exe", kImportFlag, base, file, std::to_string(n),
                               mode == kAgain ? "again" : "first", out});
    std::ifstream(out) >> importMs;
    std::filesystem::remove_all(base, ec);
    std::filesystem::remove(file, ec);
    if (!run.ok) {
      state.SkipWithError("the import did not store every point");
      break;
    }
    state.SetIterationTime(importMs / 1000.0);
    Times()[{kind, mode, n}].push_back(importMs);
  }
  state.SetLabel(std::string(kind == kXml ? "xml" : "csv") + (mode == kAgain ? " again" : " first"));
  state.counters["import_ms"] = importMs;
  state.counters["user_ms"] = run.userMs;
  state.counters["sys_ms"] = run.sysMs;
}
BENCHMARK(BM_Import)
    ->ArgNames({"kind", "again", "points"})
    ->ArgsProduct({{kXml, kCsv}, {kFirst, kAgain}, {1000, 2000, 4000, 10000}})
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void PrintSummary() {
  if (Times().empty()) return;
  std::printf("\nimport time, medians in ms (10000/1000: linear is 10, the goal at most 12)\n");
  std::printf("%-12s %9s %9s %9s %9s %10s\n", "", "1000", "2000", "4000", "10000", "10000/1000");
  for (int kind : {kXml, kCsv}) {
    for (int mode : {kFirst, kAgain}) {
      const std::string name = std::string(kind == kXml ? "xml" : "csv") + (mode == kAgain ? " again" : " first");
      std::printf("%-12s", name.c_str());
      for (int n : kSizes) {
        const double ms = Median(Times()[{kind, mode, n}]);
        if (ms > 0)
          std::printf(" %9.1f", ms);
        else
          std::printf(" %9s", "-");  // not run (a filter)
      }
      const double small = Median(Times()[{kind, mode, 1000}]), large = Median(Times()[{kind, mode, 10000}]);
      if (small > 0 && large > 0)
        std::printf(" %10.2f\n", large / small);
      else
        std::printf(" %10s\n", "-");
    }
  }
  for (int mode : {kFirst, kAgain}) {
    const double csv = Median(Times()[{kCsv, mode, 10000}]);
    std::printf("10000 points %s: xml / csv %.2f\n", mode == kAgain ? "again" : "first",
                csv > 0 ? Median(Times()[{kXml, mode, 10000}]) / csv : 0.0);
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 7 && std::strcmp(argv[1], kImportFlag) == 0)
    return ImportChild(argv[2], argv[3], std::atoi(argv[4]), std::strcmp(argv[5], "again") == 0, argv[6]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}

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
//
// BM_Beside: the same, in a store that holds 30,000 points of three other
// files in the same meshes first: the file imported again after a change,
// and the file deleted (as the file tab's deletion does, the date list
// holding every point stored). The cost should
// follow the file and the meshes it touches, not the whole store: goals
// 1,000 points again <= 1 s, 10,000 again <= 5 s, deletion of 10,000 <= 2 s.
// With --old=PATH (this benchmark built against an earlier library), each
// case runs in that program too and the table at the end shows both:
//
//   import_time_bench --benchmark_filter=Beside --old=/path/to/old/import_time_bench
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
#include "importstore/stowen.h"
#include "bench/child_run.h"
#include "platform/fs/fs.h"

namespace {

constexpr const char* kImportFlag = "--import-time-child";
constexpr const char* kBesideFlag = "--import-beside-child";
constexpr int kOtherFiles = 3;
constexpr int kOtherPoints = 10000;  // each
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
    // The other files: points between the bench files' points, over the
    // same area, so that they share its meshes.
    for (int k = 0; k < kOtherFiles; ++k) {
      std::string csv = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n";
      char line[320];
      for (int i = 0; i < kOtherPoints; ++i) {
        const double lon = 139.4513 + (k + 1) * 0.0009 + (i % 100) * 0.004, lat = 35.5511 + (i / 100) * 0.003;
        std::snprintf(line, sizeof line, "%.3f,%.3f,,,other %d-%d,\"note of other point %d\"\r\n", lon * 3600,
                      lat * 3600, k, i, i);
        csv += line;
      }
      if (!plat::fs::WriteFileAtomic(OtherPath(k), csv)) std::abort();
    }
  }
  std::string OtherPath(int k) const { return folder_ + "/others" + std::to_string(k) + ".csv"; }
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

// The beside cases: a store with the other files' points first, then the
// file imported; timed: the file imported again after a change ("again")
// or its deletion ("delete"). Exits 0 when the timed step did what it
// should: every point stored again, or none of the file's points left.
int BesideChild(const char* sandbox, const char* path, int n, bool again, const char* others, const char* out) {
  ::setenv("PELMARO_SANDBOX", sandbox, 1);
  CImportManager manager;
  manager.SetLimitNum(kOtherFiles * kOtherPoints + n);
  manager.SetFileMaxCount(std::max(n, kOtherPoints));
  for (int k = 0; k < kOtherFiles; ++k) {
    const std::string other = std::string(others) + "/others" + std::to_string(k) + ".csv";
    if (manager.ImportFile(other.c_str()) != 0) return 1;
  }
  if (manager.ImportFile(path) != 0) return 1;
  struct stat st {};
  if (::stat(path, &st) != 0) return 1;
  struct timespec later[2] = {{0, UTIME_NOW}, {st.st_mtim.tv_sec + 60, 0}};
  if (::utimensat(AT_FDCWD, path, later, 0) != 0) return 1;
  const std::string name = std::filesystem::path(path).filename().string();
  // The date tab lists every point stored, as after the program's search
  // of all dates: the deletion takes the file's points off that list too.
  int listed = 0;
  if (!again && (manager.SearchByDate(nullptr, nullptr, &listed) != 0 || listed != kOtherFiles * kOtherPoints + n)) {
    std::fprintf(stderr, "the date list holds %d points\n", listed);
    return 1;
  }
  const auto start = std::chrono::steady_clock::now();
  long rc = 0;
  if (again) {
    rc = manager.ImportFile(path);
  } else {
    int fromDate = 0;
    rc = manager.DeleteFilePoints(name.c_str(), &fromDate);
  }
  const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
  std::ofstream(out) << ms;
  if (rc != 0) {
    std::fprintf(stderr, "%s: code %lx\n", again ? "import" : "deletion", rc);
    return 1;
  }
  CStowen store;
  int left = -1;
  if (store.SearchByOrigFileName(name.c_str(), &left) != 0 && !again) left = 0;  // no such file any more
  if (left != (again ? n : 0)) {
    std::fprintf(stderr, "%d points of the file stored after the %s\n", left, again ? "import" : "deletion");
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

// The program whose library the beside cases compare with (--old).
std::string& OldProgram() {
  static std::string path;
  return path;
}

// Beside-case times by case name, for this program and the old one.
struct BesideTimes {
  std::vector<double> mine, old;
  double goalMs = 0;
};
std::map<std::string, BesideTimes>& Beside() {
  static std::map<std::string, BesideTimes> times;
  return times;
}

enum BesideCase { kCsv1000Again = 0, kXml1000Again, kXml10000Again, kXml10000Delete };

void BM_Beside(benchmark::State& state) {
  struct Case {
    const char* name;
    Kind kind;
    int n;
    bool again;
    double goalMs;
  };
  static const Case cases[] = {{"csv 1000 again", kCsv, 1000, true, 1000},
                               {"xml 1000 again", kXml, 1000, true, 1000},
                               {"xml 10000 again", kXml, 10000, true, 5000},
                               {"xml 10000 delete", kXml, 10000, false, 2000}};
  const Case& c = cases[state.range(0)];
  const BenchFiles& files = Files();
  static int round = 0;
  auto runOnce = [&](const std::string& program, double& ms) {
    const std::string base = files.Folder() + "/beside" + std::to_string(round++);
    const std::string file = base + (c.kind == kXml ? ".xml" : ".csv");
    const std::string out = base + ".ms";
    std::error_code ec;
    std::filesystem::copy_file(files.Path(c.kind, c.n), file, ec);
    const benchutil::ChildRun run = benchutil::RunChild({program, kBesideFlag, base, file, std::to_string(c.n),
                                                         c.again ? "again" : "delete", files.Folder(), out});
    ms = 0;
    std::ifstream(out) >> ms;
    std::filesystem::remove_all(base, ec);
    std::filesystem::remove(file, ec);
    std::filesystem::remove(out, ec);
    return run;
  };
  BesideTimes& times = Beside()[c.name];
  times.goalMs = c.goalMs;
  double ms = 0;
  for (auto _ : state) {
    const benchutil::ChildRun run = runOnce("/proc/self/exe", ms);
    if (!run.ok) {
      state.SkipWithError("the import or deletion did not do its work");
      break;
    }
    state.SetIterationTime(ms / 1000.0);
    times.mine.push_back(ms);
    state.counters["user_ms"] = run.userMs;
    state.counters["sys_ms"] = run.sysMs;
    if (!OldProgram().empty()) {
      double oldMs = 0;
      if (runOnce(OldProgram(), oldMs).ok) times.old.push_back(oldMs);
      state.counters["old_ms"] = oldMs;
    }
  }
  state.SetLabel(std::string(c.name) + ", 30000 other points stored");
  state.counters["ms"] = ms;
}
BENCHMARK(BM_Beside)
    ->ArgNames({"case"})
    ->DenseRange(kCsv1000Again, kXml10000Delete)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1);

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

void PrintBeside() {
  if (Beside().empty()) return;
  std::printf("\nwith 30000 points of other files stored, medians in ms\n");
  std::printf("%-18s %9s %9s %9s %9s\n", "", "old", "new", "new/old", "goal");
  for (const auto& [name, t] : Beside()) {
    const double mine = Median(t.mine), old = Median(t.old);
    std::printf("%-18s", name.c_str());
    if (old > 0)
      std::printf(" %9.1f", old);
    else
      std::printf(" %9s", "-");
    std::printf(" %9.1f", mine);
    if (old > 0)
      std::printf(" %9.2f", mine / old);
    else
      std::printf(" %9s", "-");
    std::printf(" %9.0f\n", t.goalMs);
  }
}

void PrintSummary() {
  PrintBeside();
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
  if (argc == 8 && std::strcmp(argv[1], kBesideFlag) == 0)
    return BesideChild(argv[2], argv[3], std::atoi(argv[4]), std::strcmp(argv[5], "again") == 0, argv[6], argv[7]);
  // --old=PATH is this program's own option, not the benchmark library's.
  for (int i = 1; i < argc; ++i) {
    if (std::strncmp(argv[i], "--old=", 6) != 0) continue;
    OldProgram() = argv[i] + 6;
    for (int j = i; j + 1 < argc; ++j) argv[j] = argv[j + 1];
    --argc;
    break;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary();
  return 0;
}

// Memory kept after re-imports: the program's import of one 10,000-point
// XML file, changed and imported again ten times in one process, the
// resident size read after each import. Two ways side by side, each in a
// fresh child process:
//   thread_per_import  each import on a thread of its own, started and
//                      joined for it (how the program ran imports before)
//   program            RunImportWithProgress, as the main window runs an
//                      import (its one import thread, its memory given
//                      back after each import)
// The goal: the size after the tenth import is at most 1.5 times the size
// after the first. Counters: rss_first_MiB, rss_last_MiB, last_over_first.
// A table of the sizes after each import is printed at the end.
//
// The figures mean what they say in a build with the C library's own
// allocator (a Release build); under AddressSanitizer its allocator
// replaces that one.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "app/favorites/imports/import_manager.h"
#include "app/favorites/imports/import_progress.h"
#include "app/favorites/imports/import_run.h"
#include "bench/child_run.h"
#include "platform/fs/fs.h"

namespace {

constexpr const char* kChildFlag = "--import-reimport-child";
constexpr int kPoints = 10000;
constexpr int kRounds = 10;

double ResidentMiB() {
  long pages = 0, resident = 0;
  std::FILE* f = std::fopen("/proc/self/statm", "r");
  if (f == nullptr) return 0;
  if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
  std::fclose(f);
  return static_cast<double>(resident) * static_cast<double>(::sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

void WriteXml(const std::string& path, int round) {
  std::string xml =
      "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<verdel version=\"1.0\" model=\"bench\">\r\n"
      "<format><datum>tokyo</datum><unit>degree</unit></format>\r\n";
  char line[320];
  for (int i = 0; i < kPoints; ++i) {
    const double lon = 139.45 + (i % 100) * 0.004, lat = 35.55 + (i / 100) * 0.003;
    std::snprintf(line, sizeof line,
                  "<gpoi><poi><name><nb>point %d</nb></name><note>note %d of point %d</note>"
                  "<point><pos><lat>%.6f</lat><lon>%.6f</lon></pos></point></poi></gpoi>\r\n",
                  i, round, i, lat, lon);
    xml += line;
  }
  xml += "</verdel>\r\n";
  if (!plat::fs::WriteFileAtomic(path, xml)) std::abort();
  // A later time each round: the file has changed.
  struct timespec times[2] = {{0, UTIME_NOW}, {1700000000 + round * 60, 0}};
  if (::utimensat(AT_FDCWD, path.c_str(), times, 0) != 0) std::abort();
}

// Imports the file kRounds times, changed before each, and writes the
// resident size after each import to `out`, one a line.
int ReimportChild(const char* sandbox, const char* way, const char* out) {
  ::setenv("PELMARO_SANDBOX", sandbox, 1);
  const std::string file = std::string(sandbox) + "/points.xml";
  const bool program = std::string(way) == "program";
  SetImportProgressDelayForTest(3600 * 1000);  // no dialog: the wait is all
  CImportManager manager;
  manager.SetLimitNum(kPoints);
  manager.SetFileMaxCount(kPoints);
  std::ofstream sizes(out);
  for (int round = 0; round < kRounds; ++round) {
    WriteXml(file, round);
    ImportRunOutcome outcome;
    if (program) {
      outcome = RunImportWithProgress(manager, {file}, 0, {});
    } else {
      std::thread worker([&] { outcome = RunImport(manager, {file}); });
      worker.join();
    }
    int registered = 0, read = 0, routes = 0, routesRead = 0;
    manager.GetImportCount(&registered, &read, &routes, &routesRead);
    if (registered != kPoints) {
      std::fprintf(stderr, "round %d: %d of %d points\n", round, registered, kPoints);
      return 1;
    }
    sizes << ResidentMiB() << "\n";
  }
  return 0;
}

std::map<std::string, std::vector<double>>& Sizes() {
  static std::map<std::string, std::vector<double>> sizes;
  return sizes;
}

void BM_Reimport(benchmark::State& state, const std::string& way) {
  char tmpl[] = "/tmp/import-reimport-bench-XXXXXX";
  if (::mkdtemp(tmpl) == nullptr) std::abort();
  const std::string folder = tmpl;
  const std::string out = folder + ".sizes";
  std::vector<double> sizes;
  for (auto _ : state) {
    const benchutil::ChildRun run = benchutil::RunChild({"/proc/self/exe", kChildFlag, folder, way, out});
    if (!run.ok) {
      state.SkipWithError("an import did not store every point");
      break;
    }
    std::ifstream in(out);
    for (double mib = 0; in >> mib;) sizes.push_back(mib);
  }
  std::error_code ec;
  std::filesystem::remove_all(folder, ec);
  std::filesystem::remove(out, ec);
  if (sizes.size() < kRounds) return;
  state.counters["rss_first_MiB"] = sizes.front();
  state.counters["rss_last_MiB"] = sizes.back();
  state.counters["last_over_first"] = sizes.back() / sizes.front();
  Sizes()[way] = sizes;
}
BENCHMARK_CAPTURE(BM_Reimport, thread_per_import, std::string("thread_per_import"))
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK_CAPTURE(BM_Reimport, program, std::string("program"))->Unit(benchmark::kMillisecond)->Iterations(1);

void PrintTable() {
  if (Sizes().empty()) return;
  std::printf("\nresident MiB after each import of the changed file\n%-18s", "");
  for (int i = 1; i <= kRounds; ++i) std::printf(" %6d", i);
  std::printf("\n");
  for (const auto& [way, sizes] : Sizes()) {
    std::printf("%-18s", way.c_str());
    for (const double mib : sizes) std::printf(" %6.0f", mib);
    std::printf("\n");
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::string(argv[1]) == kChildFlag) return ReimportChild(argv[2], argv[3], argv[4]);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintTable();
  return 0;
}

// Memory and time of an import against the size of its file: the
// program's import (CImportManager::ImportFile, the exchange-file library
// and the imported point store) of a file at the per-file limit and of one
// far above it, side by side, each in a fresh process of its own so that
// its peak resident size is its own. One file may register 10,000 points
// (the program's default), so both imports of a kind store the same points.
//
// Kinds of file, each a benchmark of its own:
//   csv_short   CSV, lines of about 36 bytes: 10,000 and 1,000,000 points
//   csv_long    CSV, lines of 1,313 bytes: 10,000 and 1,000,000 points
//               (a 1.3 GB file)
//   xml         the program's XML: 10,000 and 100,000 points
//   poix        POIX, one point whose `poi` holds 10,000 and 1,000,000
//               `contact` elements (POIX has no limit to stop at: only
//               reading the file a piece at a time keeps memory down)
// The goals: the larger file peaks at no more than twice the memory of the
// smaller one, and costs no more time.
//
//   import_memory_bench --benchmark_filter=csv_long
//
// Counters: each import's peak (MiB) and wall time (ms), the peak of a
// process that only sets the manager up (the floor under both), and
// peak_ratio and time_ratio (larger file / smaller file). The files are
// made in a private folder under TMPDIR (or /tmp) the first time a kind
// runs, and removed when the program ends.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "app/favorites/imports/import_manager.h"
#include "bench/child_run.h"

namespace {

constexpr const char* kImportFlag = "--import-memory-child";
constexpr const char* kFloorFlag = "--import-memory-floor";
constexpr int kLimit = 10000;

// Writes a file line by line through a buffer; aborts when it cannot.
class Writer {
 public:
  explicit Writer(const std::string& path) : file_(std::fopen(path.c_str(), "wb")) {
    if (file_ == nullptr) std::abort();
  }
  ~Writer() {
    if (std::fclose(file_) != 0) std::abort();
  }
  void Put(const std::string& text) {
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) std::abort();
  }

 private:
  std::FILE* file_;
};

// Positions spread over the Kanto area, in seconds and in degrees.
double LonSeconds(int i) { return 502000.0 + (i % 1000) * 1.25; }
double LatSeconds(int i) { return 128000.0 + (i / 1000 % 1000) * 0.35; }

void WriteCsv(const std::string& path, int points, std::size_t lineBytes) {
  Writer out(path);
  out.Put("PelmaroNaviImportCSV,1.000,0,0,0,0\r\n");
  char head[96];
  std::string line;
  for (int i = 0; i < points; ++i) {
    std::snprintf(head, sizeof head, "%.3f,%.3f,,,point %d,", LonSeconds(i), LatSeconds(i), i);
    line = head;
    // A long line: a comment, then columns the reader passes over.
    if (lineBytes > line.size() + 2) {
      const std::size_t rest = lineBytes - line.size() - 2;
      line += std::string(std::min<std::size_t>(rest, 900), 'c');
      if (rest > 900) line += "," + std::string(rest - 901, 'x');
    }
    line += "\r\n";
    out.Put(line);
  }
}

void WriteXml(const std::string& path, int points) {
  Writer out(path);
  out.Put("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<verdel version=\"1.0\">\r\n"
          "<format><datum>tokyo</datum><unit>degree</unit></format>\r\n");
  char gpoi[512];
  for (int i = 0; i < points; ++i) {
    std::snprintf(gpoi, sizeof gpoi,
                  "<gpoi><poi><name><nb>point %d</nb></name><note>a note on point %d</note><point><pos>"
                  "<lat>%.6f</lat><lon>%.6f</lon></pos></point></poi><address><address-text>%d chiyoda"
                  "</address-text></address></gpoi>\r\n",
                  i, i, LatSeconds(i) / 3600.0, LonSeconds(i) / 3600.0, i);
    out.Put(gpoi);
  }
  out.Put("</verdel>\r\n");
}

void WritePoix(const std::string& path, int contacts) {
  Writer out(path);
  out.Put("<?xml version=\"1.0\" encoding=\"Shift_JIS\"?>\r\n<poix version=\"2.0\">\r\n"
          "<format><datum>tokyo</datum><unit>degree</unit></format>\r\n<poi>\r\n"
          "<point><pos><lat>35.6</lat><lon>139.7</lon></pos></point><name><nb>one point</nb></name>\r\n");
  char contact[96];
  for (int i = 0; i < contacts; ++i) {
    std::snprintf(contact, sizeof contact, "<contact href=\"http://example.jp/%d\"/>\r\n", i);
    out.Put(contact);
  }
  out.Put("</poi>\r\n</poix>\r\n");
}

struct Kind {
  const char* name;
  const char* extension;
  int smallSize, largeSize;  // points, or contacts for POIX
  std::function<void(const std::string& path, int size)> write;
  int registered;  // points each import registers
};

const std::map<std::string, Kind>& Kinds() {
  static const std::map<std::string, Kind> kinds = {
      {"csv_short", {"csv_short", ".csv", 10000, 1000000, [](const std::string& p, int n) { WriteCsv(p, n, 36); }, kLimit}},
      {"csv_long", {"csv_long", ".csv", 10000, 1000000, [](const std::string& p, int n) { WriteCsv(p, n, 1313); }, kLimit}},
      {"xml", {"xml", ".xml", 10000, 100000, WriteXml, kLimit}},
      {"poix", {"poix", ".poix", 10000, 1000000, WritePoix, 1}},
  };
  return kinds;
}

// The files, made once per kind in a private folder that goes when the
// program ends.
class BenchFiles {
 public:
  BenchFiles() {
    const char* tmp = std::getenv("TMPDIR");
    std::string tmpl = std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/import-memory-bench-XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
    folder_ = tmpl;
  }
  ~BenchFiles() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& Folder() const { return folder_; }
  // The smaller and the larger file of a kind.
  std::pair<std::string, std::string> Of(const Kind& kind) {
    auto& made = made_[kind.name];
    if (made.first.empty()) {
      made.first = folder_ + "/" + kind.name + "-small" + kind.extension;
      made.second = folder_ + "/" + kind.name + "-large" + kind.extension;
      kind.write(made.first, kind.smallSize);
      kind.write(made.second, kind.largeSize);
    }
    return made;
  }

 private:
  std::string folder_;
  std::map<std::string, std::pair<std::string, std::string>> made_;
};

BenchFiles& Files() {
  static BenchFiles files;
  return files;
}

// A fresh store in `sandbox`, the manager set up as the program does, and
// (with a path) one import; exits 0 when the import stored the points its
// kind calls for, with the code the file's size calls for.
int ImportChild(const char* sandbox, const char* path, int expected) {
  ::setenv("PELMARO_SANDBOX", sandbox, 1);
  CImportManager manager;
  manager.SetLimitNum(kLimit);
  manager.SetFileMaxCount(kLimit);
  if (path == nullptr) return 0;
  const long rc = manager.ImportFile(path);
  int registered = 0, read = 0, routes = 0, routesRead = 0;
  manager.GetImportCount(&registered, &read, &routes, &routesRead);
  const bool cut = read > kLimit;
  return registered == expected && rc == (cut ? importmgr::kCutToFileLimit : 0) ? 0 : 1;
}

void BM_ImportAtAndAboveTheLimit(benchmark::State& state, const std::string& kindName) {
  const Kind& kind = Kinds().at(kindName);
  const auto [small, large] = Files().Of(kind);
  benchutil::ChildRun floor, atLimit, above;
  static int round = 0;  // over the repetitions and kinds too
  const std::string expected = std::to_string(kind.registered);
  for (auto _ : state) {
    // Each import into a store of its own, so both register the same points.
    const std::string base = Files().Folder() + "/store" + std::to_string(round++);
    floor = benchutil::RunChild({"/proc/self/exe", kFloorFlag, base + "-floor"});
    atLimit = benchutil::RunChild({"/proc/self/exe", kImportFlag, base + "-small", small, expected});
    above = benchutil::RunChild({"/proc/self/exe", kImportFlag, base + "-large", large, expected});
    std::error_code ec;
    for (const char* which : {"-floor", "-small", "-large"}) std::filesystem::remove_all(base + which, ec);
    if (!floor.ok || !atLimit.ok || !above.ok) {
      state.SkipWithError("an import did not store its points");
      break;
    }
    state.SetIterationTime((atLimit.ms + above.ms) / 1000.0);
  }
  state.counters["floor_peak_MiB"] = floor.peakMiB;
  state.counters["small_peak_MiB"] = atLimit.peakMiB;
  state.counters["large_peak_MiB"] = above.peakMiB;
  state.counters["small_ms"] = atLimit.ms;
  state.counters["large_ms"] = above.ms;
  state.counters["peak_ratio"] = above.peakMiB / atLimit.peakMiB;
  state.counters["time_ratio"] = above.ms / atLimit.ms;
}
BENCHMARK_CAPTURE(BM_ImportAtAndAboveTheLimit, csv_short, std::string("csv_short"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ImportAtAndAboveTheLimit, csv_long, std::string("csv_long"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ImportAtAndAboveTheLimit, xml, std::string("xml"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);
BENCHMARK_CAPTURE(BM_ImportAtAndAboveTheLimit, poix, std::string("poix"))
    ->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 5 && std::strcmp(argv[1], kImportFlag) == 0) return ImportChild(argv[2], argv[3], std::atoi(argv[4]));
  if (argc == 3 && std::strcmp(argv[1], kFloorFlag) == 0) return ImportChild(argv[2], nullptr, 0);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

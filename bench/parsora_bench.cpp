// Import of a CSV point file of 100,000 points into records: reading the
// file, cutting it into records and fields, checking and converting every
// point, and appending the records to the engine's array.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "exchange/parsora_engine.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr int kPoints = 100000;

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
    std::string text = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n";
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
    // A copy for timing other tools on the same file.
    if (const char* copy = std::getenv("PARSORA_BENCH_CSV"); copy && !plat::fs::WriteFileAtomic(copy, text))
      std::abort();
  }
  ~BenchFile() {
    std::error_code ec;
    std::filesystem::remove_all(folder_, ec);
  }
  const std::string& Path() const { return path_; }

 private:
  std::string folder_, path_;
};

const std::string& CsvFile() {
  static const BenchFile file;
  return file.Path();
}

void BM_ImportCsv100k(benchmark::State& state) {
  const std::string& path = CsvFile();
  CParsoraEngine engine;
  engine.Initialize();
  for (auto _ : state) {
    if (engine.AnalysisFile(path.c_str()) != 0 || engine.Points().Count() != kPoints) {
      state.SkipWithError("import failed");
      break;
    }
    benchmark::DoNotOptimize(engine.Points().Data());
  }
  state.SetItemsProcessed(state.iterations() * kPoints);
  state.SetBytesProcessed(state.iterations() * plat::fs::FileSize(path));
  engine.Terminate();
}
BENCHMARK(BM_ImportCsv100k)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();

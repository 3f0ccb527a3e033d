// The point store at scale, side by side with SQLite's R*Tree holding the
// same points (an rtree_i32 table of the positions plus a table of each
// record's 3,784 bytes), on the same machine in one run:
// - registration of 1,000,000 points (16 imported files of 62,500 points,
//   one transaction per file in SQLite), each engine in a child process of
//   its own so that its peak memory (ru_maxrss) is its own;
// - a rectangle search of about 10 km and one of about 2 km over those
//   stores, records read with their payload;
// - adding a 10,000-point file to a store of 0 and one of 190,000 points,
//   each round to a fresh copy of the same base store.
// The summary at the end prints the medians and the ratios.
//
// The points lie evenly over 2 x 1.33 degrees around Tokyo (primary meshes
// 5339, 5340, 5439, 5440: 256 data files of about 3,900 points, 3.8 GB in
// all), stored in a temporary sandbox that is removed at the end.
//
//   stowen_bench [--points=N] [benchmark flags]
// N (default 1000000) sets the size of the big stores.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "bench/point_grid.h"
#include "importstore/stowen.h"

namespace {

constexpr std::int32_t kWest = 139 * 3600000;          // 139 E
constexpr std::int32_t kNorthOfSouthEdge = 127200001;  // just north of 35 20' N
constexpr std::int32_t kWidth = 2 * 3600000;           // 2 degrees
constexpr std::int32_t kRowHeight = 300000;            // 5', one row of secondary meshes
constexpr int kRows = 16;                              // 1 20' of latitude
constexpr int kColumns = 500;

int g_points = 1000000;
std::string g_sandbox;

using Clock = std::chrono::steady_clock;
double Seconds(Clock::time_point since) { return std::chrono::duration<double>(Clock::now() - since).count(); }

constexpr PointGrid kGrid{kWest, kNorthOfSouthEdge, kWidth, kRowHeight, kRows, kColumns};
tagSREGPOINTDATA GridPoint(int row, int i, int count, const char* file, int tag) {
  return ::GridPoint(kGrid, row, i, count, file, tag);
}

// One imported file of `count` points spread over all rows (the file of the
// add-file comparison) or over one row (the big stores' files).
std::vector<tagSREGPOINTDATA> SpreadFile(int count, const std::string& file, int tag) {
  std::vector<tagSREGPOINTDATA> points;
  points.reserve(count);
  for (int i = 0; i < count; ++i) points.push_back(GridPoint(i % kRows, i / kRows, count / kRows, file.c_str(), tag));
  return points;
}
std::vector<tagSREGPOINTDATA> RowFile(int row, int count, const std::string& file) {
  std::vector<tagSREGPOINTDATA> points;
  points.reserve(count);
  for (int i = 0; i < count; ++i) points.push_back(GridPoint(row, i, count, file.c_str(), 0));
  return points;
}

void RemoveTree(const std::string& dir) { std::system(("rm -rf '" + dir + "'").c_str()); }

// ---- Stowen ----

// Points the process's one engine at a store (opening it reads the store).
void UseStowenStore(const std::string& dir) {
  static std::string current;
  if (dir == current) return;
  current = dir;
  ::setenv("PELMARO_SANDBOX", dir.c_str(), 1);
  CStowen store;
  store.Initialize();
  store.SetLimitNum(100000000);
}

long StowenRegister(std::vector<tagSREGPOINTDATA>& points) {
  CStowen store;
  tagSHEADERINFO h{};
  h.fileTime = 1;
  std::snprintf(h.fileName, sizeof h.fileName, "%s", points[0].origFileName);
  store.SetFileInfo(&h);
  int registered = 0;
  return store.RegistData(points.data(), static_cast<int>(points.size()), &registered);
}

// ---- SQLite ----

struct Sql {
  sqlite3* db = nullptr;
  sqlite3_stmt* insertBox = nullptr;
  sqlite3_stmt* insertRecord = nullptr;
  sqlite3_stmt* query = nullptr;

  explicit Sql(const std::string& path) {
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) std::abort();
    Exec("CREATE TABLE IF NOT EXISTS payload(id INTEGER PRIMARY KEY, rec BLOB NOT NULL)");
    Exec("CREATE VIRTUAL TABLE IF NOT EXISTS boxes USING rtree_i32(id, minX, maxX, minY, maxY)");
    Prepare("INSERT INTO boxes VALUES(?1, ?2, ?2, ?3, ?3)", insertBox);
    Prepare("INSERT INTO payload VALUES(?1, ?2)", insertRecord);
    Prepare(
        "SELECT p.rec FROM boxes b JOIN payload p ON p.id = b.id "
        "WHERE b.minX > ?1 AND b.maxX < ?2 AND b.minY > ?3 AND b.maxY < ?4",
        query);
  }
  ~Sql() {
    sqlite3_finalize(insertBox);
    sqlite3_finalize(insertRecord);
    sqlite3_finalize(query);
    sqlite3_close(db);
  }
  void Exec(const char* sql) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
      std::fprintf(stderr, "sqlite: %s\n", err ? err : "?");
      std::abort();
    }
  }
  void Prepare(const char* sql, sqlite3_stmt*& st) {
    if (sqlite3_prepare_v2(db, sql, -1, &st, nullptr) != SQLITE_OK) std::abort();
  }
  // One file in one transaction, as Stowen registers one file per call.
  void Insert(const std::vector<tagSREGPOINTDATA>& points, std::int64_t firstId) {
    Exec("BEGIN");
    for (std::size_t i = 0; i < points.size(); ++i) {
      const std::int64_t id = firstId + static_cast<std::int64_t>(i);
      sqlite3_bind_int64(insertBox, 1, id);
      sqlite3_bind_int(insertBox, 2, points[i].lon);
      sqlite3_bind_int(insertBox, 3, points[i].lat);
      if (sqlite3_step(insertBox) != SQLITE_DONE) std::abort();
      sqlite3_reset(insertBox);
      sqlite3_bind_int64(insertRecord, 1, id);
      sqlite3_bind_blob(insertRecord, 2, &points[i], sizeof(tagSREGPOINTDATA), SQLITE_STATIC);
      if (sqlite3_step(insertRecord) != SQLITE_DONE) std::abort();
      sqlite3_reset(insertRecord);
    }
    Exec("COMMIT");
  }
  // The records strictly inside the rectangle, copied out as the store's
  // search copies them into its block.
  int Search(std::int32_t left, std::int32_t top, std::int32_t right, std::int32_t bottom,
             std::vector<tagSREGPOINTDATA>& out) {
    out.clear();
    sqlite3_bind_int(query, 1, left);
    sqlite3_bind_int(query, 2, right);
    sqlite3_bind_int(query, 3, top);
    sqlite3_bind_int(query, 4, bottom);
    while (sqlite3_step(query) == SQLITE_ROW) {
      out.emplace_back();
      const void* blob = sqlite3_column_blob(query, 0);
      const int size = sqlite3_column_bytes(query, 0);
      std::memcpy(&out.back(), blob, std::min<std::size_t>(size, sizeof(tagSREGPOINTDATA)));
    }
    sqlite3_reset(query);
    return static_cast<int>(out.size());
  }
};

// ---- registration of the big stores, in child processes ----

std::string StowenBig() { return g_sandbox + "/stowen-big"; }
std::string SqliteBig() { return g_sandbox + "/sqlite-big.db"; }

// Runs in the child: registers the big store's files with one engine and
// prints the seconds spent registering (generating the points excluded).
int RegisterChild(const std::string& engine) {
  const int perRow = g_points / kRows;
  double seconds = 0;
  if (engine == "stowen") {
    ::mkdir(StowenBig().c_str(), 0700);
    UseStowenStore(StowenBig());
    for (int row = 0; row < kRows; ++row) {
      std::vector<tagSREGPOINTDATA> points = RowFile(row, perRow, "row" + std::to_string(row) + ".csv");
      const auto t0 = Clock::now();
      if (StowenRegister(points) != 0) return 2;
      seconds += Seconds(t0);
    }
  } else {
    Sql sql(SqliteBig());
    for (int row = 0; row < kRows; ++row) {
      std::vector<tagSREGPOINTDATA> points = RowFile(row, perRow, "row" + std::to_string(row) + ".csv");
      const auto t0 = Clock::now();
      sql.Insert(points, static_cast<std::int64_t>(row) * perRow + 1);
      seconds += Seconds(t0);
    }
  }
  std::printf("%.6f\n", seconds);
  return 0;
}

struct ChildResult {
  double seconds = -1;
  long maxRssKb = 0;
};

ChildResult RunRegisterChild(const char* self, const std::string& engine) {
  ChildResult r;
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return r;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(pipeFds[1], 1);
    ::close(pipeFds[0]);
    const std::string points = "--points=" + std::to_string(g_points);
    const std::string mode = "--register-child=" + engine;
    ::execl(self, self, points.c_str(), mode.c_str(), g_sandbox.c_str(), static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(pipeFds[1]);
  std::string out;
  char buf[256];
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<std::size_t>(n));
  ::close(pipeFds[0]);
  int status = 0;
  struct rusage usage {};
  ::wait4(pid, &status, 0, &usage);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 0) r.seconds = std::atof(out.c_str());
  r.maxRssKb = usage.ru_maxrss;
  return r;
}

// ---- the side-by-side benchmarks ----

std::map<std::string, std::vector<double>> g_times;  // per-iteration seconds by name
std::map<std::string, int> g_found;

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Around Tokyo station: about 10 km and about 2 km across.
struct Rect {
  const char* name;
  POINT c1, c2;
};
constexpr Rect kRects[] = {
    {"10km", {503161560 - 200000, 128452320 - 160000}, {503161560 + 200000, 128452320 + 160000}},
    {"2km", {503161560 - 40000, 128452320 - 32500}, {503161560 + 40000, 128452320 + 32500}},
};

void BM_RectStowen(benchmark::State& state) {
  const Rect& r = kRects[state.range(0)];
  UseStowenStore(StowenBig());
  CStowen store;
  int found = 0;
  for (auto _ : state) {
    const auto t0 = Clock::now();
    tagSREGRECTDATA* block = nullptr;
    if (store.SearchByRect(r.c1, r.c2, &block, &found) != 0) state.SkipWithError("search failed");
    benchmark::DoNotOptimize(block);
    std::free(block);
    g_times[std::string("rect ") + r.name + " stowen"].push_back(Seconds(t0));
  }
  state.counters["found"] = found;
  g_found[std::string("rect ") + r.name + " stowen"] = found;
}

void BM_RectSqlite(benchmark::State& state) {
  const Rect& r = kRects[state.range(0)];
  static Sql sql(SqliteBig());
  std::vector<tagSREGPOINTDATA> out;
  int found = 0;
  const std::int32_t left = std::min(r.c1.x, r.c2.x), right = std::max(r.c1.x, r.c2.x);
  const std::int32_t top = std::min(r.c1.y, r.c2.y), bottom = std::max(r.c1.y, r.c2.y);
  for (auto _ : state) {
    const auto t0 = Clock::now();
    found = sql.Search(left, top, right, bottom, out);
    benchmark::DoNotOptimize(out.data());
    g_times[std::string("rect ") + r.name + " sqlite"].push_back(Seconds(t0));
  }
  state.counters["found"] = found;
  g_found[std::string("rect ") + r.name + " sqlite"] = found;
}

// Base stores for the add-file comparison: 0 or 190,000 points (19 files
// of 10,000), one per engine and size, built once. Each round adds the file
// to a fresh copy of the base store, made and flushed to disk outside the
// timed part and removed after it, so every round sees the same store.
std::string AddStore(const char* engine, int base) {
  return g_sandbox + "/add-" + engine + "-" + std::to_string(base);
}

// A copy of a base store (a folder or a database file) under a name of its
// own, on disk before the round starts: the round's flushes then find no
// dirty pages of the copy to write.
std::string CopyForRound(const std::string& base, int round) {
  const std::string copy = base + "-round" + std::to_string(round);
  RemoveTree(copy);
  if (std::system(("cp -a '" + base + "' '" + copy + "' && sync -f '" + copy + "'").c_str()) != 0) std::abort();
  return copy;
}

void BM_AddFileStowen(benchmark::State& state) {
  const int base = static_cast<int>(state.range(0));
  const std::string dir = AddStore("stowen", base);
  if (::mkdir(dir.c_str(), 0700) == 0) {
    UseStowenStore(dir);
    for (int f = 0; f < base / 10000; ++f) {
      std::vector<tagSREGPOINTDATA> points = SpreadFile(10000, "base" + std::to_string(f) + ".csv", 1 + f);
      if (long rc = StowenRegister(points); rc != 0) {
        std::fprintf(stderr, "base store failed with %ld\n", rc);
        state.SkipWithError("base store failed");
        return;
      }
    }
  }
  static int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    const std::string copy = CopyForRound(dir, round);
    UseStowenStore(copy);  // opening the copy reads its index, untimed
    std::vector<tagSREGPOINTDATA> points = SpreadFile(10000, "added.csv", 0x700);
    state.ResumeTiming();
    const auto t0 = Clock::now();
    if (long rc = StowenRegister(points); rc != 0) {
      std::fprintf(stderr, "registration failed with %ld\n", rc);
      state.SkipWithError("registration failed");
      RemoveTree(copy);
      break;
    }
    g_times["add to " + std::to_string(base) + " stowen"].push_back(Seconds(t0));
    state.PauseTiming();
    RemoveTree(copy);
    state.ResumeTiming();
  }
}

void BM_AddFileSqlite(benchmark::State& state) {
  const int base = static_cast<int>(state.range(0));
  const std::string path = AddStore("sqlite", base) + ".db";
  if (::access(path.c_str(), F_OK) != 0) {
    Sql sql(path);
    for (int f = 0; f < base / 10000; ++f)
      sql.Insert(SpreadFile(10000, "base" + std::to_string(f) + ".csv", 1 + f), 1 + f * 10000);
  }
  static int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    ++round;
    const std::string copy = CopyForRound(path, round);
    const std::vector<tagSREGPOINTDATA> file = SpreadFile(10000, "added.csv", 0x700);
    {
      Sql sql(copy);
      state.ResumeTiming();
      const auto t0 = Clock::now();
      sql.Insert(file, 100000000);
      g_times["add to " + std::to_string(base) + " sqlite"].push_back(Seconds(t0));
      state.PauseTiming();
    }
    RemoveTree(copy);
    state.ResumeTiming();
  }
}

void PrintSummary(const ChildResult& stowenReg, const ChildResult& sqliteReg) {
  std::printf("\n== Stowen against SQLite R*Tree (medians; ratio = Stowen / SQLite, below 1 is faster) ==\n");
  std::printf("register %d points: stowen %.2f s (peak %.0f MiB), sqlite %.2f s (peak %.0f MiB), ratio %.2f\n", g_points,
              stowenReg.seconds, stowenReg.maxRssKb / 1024.0, sqliteReg.seconds, sqliteReg.maxRssKb / 1024.0,
              sqliteReg.seconds > 0 ? stowenReg.seconds / sqliteReg.seconds : 0.0);
  for (const Rect& r : kRects) {
    const std::string a = std::string("rect ") + r.name + " stowen", b = std::string("rect ") + r.name + " sqlite";
    const double x = Median(g_times[a]), y = Median(g_times[b]);
    std::printf("rect %s: stowen %.3f ms (%d found), sqlite %.3f ms (%d found), ratio %.2f\n", r.name, x * 1e3,
                g_found[a], y * 1e3, g_found[b], y > 0 ? x / y : 0.0);
  }
  for (int base : {0, 190000}) {
    const std::string k = "add to " + std::to_string(base);
    const double x = Median(g_times[k + " stowen"]), y = Median(g_times[k + " sqlite"]);
    std::printf("add 10000 to %d: stowen %.1f ms, sqlite %.1f ms, ratio %.2f\n", base, x * 1e3, y * 1e3,
                y > 0 ? x / y : 0.0);
  }
  const double s0 = Median(g_times["add to 0 stowen"]), s1 = Median(g_times["add to 190000 stowen"]);
  std::printf("stowen add 10000: to 190000 / to 0 = %.2f\n", s0 > 0 ? s1 / s0 : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<char*> rest;
  std::string childEngine;
  for (int i = 0; i < argc; ++i) {
    if (std::strncmp(argv[i], "--points=", 9) == 0) {
      g_points = std::max(std::atoi(argv[i] + 9), kRows * kColumns);
    } else if (std::strncmp(argv[i], "--register-child=", 17) == 0 && i + 1 < argc) {
      childEngine = argv[i] + 17;
      g_sandbox = argv[++i];
    } else {
      rest.push_back(argv[i]);
    }
  }
  if (!childEngine.empty()) return RegisterChild(childEngine);

  char tmpl[] = "/tmp/stowen-bench-XXXXXX";
  if (!::mkdtemp(tmpl)) return 1;
  g_sandbox = tmpl;
  std::fprintf(stderr, "registering %d points with each engine...\n", g_points);
  const ChildResult stowenReg = RunRegisterChild("/proc/self/exe", "stowen");
  const ChildResult sqliteReg = RunRegisterChild("/proc/self/exe", "sqlite");
  if (stowenReg.seconds < 0 || sqliteReg.seconds < 0) {
    std::fprintf(stderr, "registration failed\n");
    RemoveTree(g_sandbox);
    return 1;
  }

  benchmark::RegisterBenchmark("AddFile/Stowen", BM_AddFileStowen)->Arg(0)->Arg(190000)
      ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("AddFile/SQLite", BM_AddFileSqlite)->Arg(0)->Arg(190000)
      ->Unit(benchmark::kMillisecond)->Iterations(1)->Repetitions(5)->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("Rect/Stowen", BM_RectStowen)->Arg(0)->Arg(1)
      ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
  benchmark::RegisterBenchmark("Rect/SQLite", BM_RectSqlite)->Arg(0)->Arg(1)
      ->Unit(benchmark::kMillisecond)->Repetitions(5)->ReportAggregatesOnly(true);
  int n = static_cast<int>(rest.size());
  benchmark::Initialize(&n, rest.data());
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  PrintSummary(stowenReg, sqliteReg);
  RemoveTree(g_sandbox);
  return 0;
}

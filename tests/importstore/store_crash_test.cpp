// The point store killed in the middle of its changes: a child process runs
// a fixed sequence of registrations, moves between meshes and deletions and
// is killed with SIGKILL at a random moment. The store must then open with
// either the state before the change in flight or the state after it.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <future>
#include <thread>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <random>
#include <stdexcept>
#include <sstream>

#include "importstore/store_lock.h"
#include "store_fixture.h"
#include "tests/support/kill_loop.h"

using namespace stowen;
using namespace stowen_test;

namespace {

struct ModelPoint {
  std::string id;
  std::int32_t lon = 0, lat = 0;
  std::string name;
  std::string files;  // the point's attached files as "name=content;", sorted; empty without
};
struct ModelFile {
  std::string name;
  std::vector<ModelPoint> points;
};
using Model = std::vector<ModelFile>;  // blocks in index order

enum class Kind { Register, Update, DeleteOne, DeleteFile };
struct Change {
  int k = 0;  // its number in the sequence
  Kind kind = Kind::Register;
  int file = 0;                    // Register: which file
  std::vector<ModelPoint> points;  // Register: its points
  std::string id;                  // Update, DeleteOne, DeleteFile: the point picked
  std::int32_t lon = 0, lat = 0;   // Update: new position
  std::string name;                // Update: new name
};

std::uint64_t Mix(std::uint64_t x) {  // splitmix64
  x += 0x9E3779B97F4A7C15ull;
  x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
  x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
  return x ^ (x >> 31);
}

// Positions in one mesh, in its neighbour of the same primary mesh, and in
// another primary mesh, so that updates take all three paths.
constexpr std::int32_t kPlaces[][2] = {{kLonTokyo, kLatTokyo},
                                       {kLonTokyo + 20000, kLatTokyo + 20000},
                                       {kLonShinjuku, kLatShinjuku},
                                       {kLonOsaka, kLatOsaka}};

std::string FileName(int f) { return "crash" + std::to_string(f) + ".csv"; }

// Where the files that come with the points of file 0 are put for each
// registration (set before the first child is forked).
std::string g_attachments;
// Whether they are put in the program's temporary folder, as an importer
// leaves them for the store to take, each point's in a folder of its own
// (moved into the store whole) except the first two points', which share
// one (their files get second names there). Elsewhere all the points of a
// registration share one folder, whose files are copied.
bool g_fromTemp = false;

// The files each registration of file 0 brings: other content every time,
// and every other time one file more, so a re-import that keeps its ids
// changes what its points' folders must hold.
std::string AttachedFiles(int file, int k) {
  if (file != 0) return {};
  std::string files = "photo.jpg=JPEG " + std::to_string(k) + ";";
  if (k % 2 == 0) files = "note.txt=note " + std::to_string(k) + ";" + files;
  return files;
}

// Writes the files of change k into the folder `sub` of that change's own
// folder; its path.
std::string WriteAttachments(int k, const std::string& sub) {
  const std::string folder = g_attachments + "k" + std::to_string(k) + "/" + sub;
  std::string files = AttachedFiles(0, k);
  if (!plat::fs::MakeDirectories(folder)) throw std::runtime_error("cannot make " + folder);
  for (std::size_t at = 0; at < files.size();) {
    const std::size_t eq = files.find('=', at), end = files.find(';', at);
    if (!plat::fs::WriteFileAtomic(folder + files.substr(at, eq - at), files.substr(eq + 1, end - eq - 1)))
      throw std::runtime_error("cannot write into " + folder);
    at = end + 1;
  }
  return folder;
}

// The files of a folder as AttachedFiles writes them.
std::string FolderFiles(const std::string& folder) {
  std::vector<plat::fs::DirEntry> entries;
  if (!plat::fs::ListDirectory(folder, entries)) return "(no folder)";
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.name < b.name; });
  std::string out;
  for (const plat::fs::DirEntry& e : entries) {
    std::string content;
    plat::fs::ReadFile(plat::fs::Join(folder, e.name), content);
    out += e.name + "=" + content + ";";
  }
  return out;
}

const ModelPoint* NthPoint(const Model& m, std::uint64_t n) {
  std::size_t count = 0;
  for (const ModelFile& f : m) count += f.points.size();
  if (count == 0) return nullptr;
  n %= count;
  for (const ModelFile& f : m) {
    if (n < f.points.size()) return &f.points[n];
    n -= f.points.size();
  }
  return nullptr;
}

// Change k of the sequence, chosen from the state before it. A re-import
// reuses its file's ids, so a data file may lose and gain the same id in
// one change.
Change MakeChange(const Model& m, int k) {
  const std::uint64_t r = Mix(static_cast<std::uint64_t>(k));
  Change c;
  c.k = k;
  const ModelPoint* pick = NthPoint(m, r >> 8);
  const int kind = static_cast<int>(r % 8);
  // Files taken from the temporary folder: mostly imports of file 0 again,
  // whose points keep their ids and so their folders, and deletions.
  if (pick && kind >= (g_fromTemp ? 6 : 2)) {
    c.id = pick->id;
    if (kind <= 5) {
      c.kind = Kind::Update;
      const auto& place = kPlaces[(r >> 24) % 4];
      c.lon = place[0] + static_cast<std::int32_t>(k % 97) * 13;
      c.lat = place[1] + static_cast<std::int32_t>(k % 89) * 11;
      c.name = "u" + std::to_string(k);
    } else {
      c.kind = kind == 6 ? Kind::DeleteOne : Kind::DeleteFile;
    }
    return c;
  }
  c.kind = Kind::Register;
  c.file = g_fromTemp ? 0 : static_cast<int>((r >> 16) % 3);
  const int n = 1 + static_cast<int>((r >> 20) % 4);
  for (int s = 0; s < n; ++s) {
    const auto& place = kPlaces[((r >> 28) + s) % 4];
    c.points.push_back({Id(c.file * 16 + s), place[0] + s * 7, place[1] + s * 5,
                        "k" + std::to_string(k) + "s" + std::to_string(s), AttachedFiles(c.file, k)});
  }
  return c;
}

void Apply(Model& m, const Change& c) {
  auto holder = [&](const std::string& id) {
    for (auto f = m.begin(); f != m.end(); ++f)
      for (auto p = f->points.begin(); p != f->points.end(); ++p)
        if (p->id == id) return std::make_pair(f, p);
    return std::make_pair(m.end(), std::vector<ModelPoint>::iterator());
  };
  switch (c.kind) {
    case Kind::Register: {
      std::erase_if(m, [&](const ModelFile& f) { return f.name == FileName(c.file); });
      m.push_back({FileName(c.file), c.points});
      break;
    }
    case Kind::Update: {
      auto [f, p] = holder(c.id);
      p->lon = c.lon;
      p->lat = c.lat;
      p->name = c.name;
      break;
    }
    case Kind::DeleteOne: {
      auto [f, p] = holder(c.id);
      f->points.erase(p);
      if (f->points.empty()) m.erase(f);
      break;
    }
    case Kind::DeleteFile:
      m.erase(holder(c.id).first);
      break;
  }
}

Model ModelAfter(int changes) {
  Model m;
  for (int k = 1; k <= changes; ++k) Apply(m, MakeChange(m, k));
  return m;
}

long Perform(CStowenEngine& engine, const Change& c) {
  switch (c.kind) {
    case Kind::Register: {
      std::vector<tagSREGPOINTDATA> points;
      for (const ModelPoint& p : c.points) points.push_back(MakePoint(0, p.lon, p.lat, FileName(c.file), p.name));
      for (std::size_t i = 0; i < points.size(); ++i) {
        std::snprintf(points[i].pointId, sizeof points[i].pointId, "%s", c.points[i].id.c_str());
        if (c.file != 0) continue;
        const std::string sub = !g_fromTemp ? "" : i < 2 ? "shared/" : "s" + std::to_string(i) + "/";
        points[i].attachFlag = 1;
        std::snprintf(points[i].attachFolder, sizeof points[i].attachFolder, "%s", WriteAttachments(c.k, sub).c_str());
      }
      tagSHEADERINFO h = MakeHeader(FileName(c.file), 77);
      engine.SetFileInfo(&h);
      int registered = 0;
      return engine.RegistData(points.data(), static_cast<int>(points.size()), &registered);
    }
    case Kind::Update: {
      tagSREGPOINTDATA rec{};
      if (long rc = engine.GetPointDetails(c.id.c_str(), &rec); rc != kOk) return rc;
      rec.lon = c.lon;
      rec.lat = c.lat;
      std::snprintf(rec.name, sizeof rec.name, "%s", c.name.c_str());
      return engine.UpdateData(c.id.c_str(), &rec);
    }
    case Kind::DeleteOne:
      return engine.DeleteData(c.id.c_str());
    case Kind::DeleteFile: {
      tagSREGPOINTDATA rec{};
      if (long rc = engine.GetPointDetails(c.id.c_str(), &rec); rc != kOk) return rc;
      return engine.DeleteDatas(rec.origFileName);
    }
  }
  return -1;
}

int CountLines(const std::string& path) {
  std::string text;
  plat::fs::ReadFile(path, text);
  return static_cast<int>(std::count(text.begin(), text.end(), '\n'));
}

void AppendLine(const std::string& path, int k) {
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  if (fd < 0) ::_exit(3);
  const std::string line = std::to_string(k) + "\n";
  const bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size()) && ::fsync(fd) == 0;
  ::close(fd);
  if (!ok) ::_exit(3);
}

// The child: opens the store, then makes the next changes of the sequence,
// writing each one's number to the log once it has returned success.
int RunChanges(const std::string& log, int changes) {
  CStowenEngine engine;
  if (engine.Initialize() != kOk) return 4;
  int done = CountLines(log);
  Model m = ModelAfter(done);
  for (int k = done + 1; k <= done + changes; ++k) {
    const Change c = MakeChange(m, k);
    if (Perform(engine, c) != kOk) return 5;
    Apply(m, c);
    AppendLine(log, k);
  }
  return 0;
}

class StoreCrashTest : public StoreTest {
 protected:
  // A kill stops the process, not the machine: what the store had written
  // is in the page cache either way, so the store may live in memory, where
  // the many flushes of a change cost nothing.
  void SetUp() override {
    StoreTest::SetUp();
    char tmpl[] = "/dev/shm/stowen-crash-XXXXXX";
    if (::mkdtemp(tmpl) == nullptr) return;  // no memory file system: stay on disk
    std::filesystem::remove_all(sandbox_);
    sandbox_ = tmpl;
    ::setenv("PELMARO_SANDBOX", sandbox_.c_str(), 1);
    save_ = SaveFolderPath(plat::fs::RootFolder(plat::fs::Root::AppData));
  }

  // A process that holds the store's change and/or commit lock and stops
  // (SIGSTOP) holding it; killed and reaped when the holder goes, so a
  // failed check leaves no stopped process behind.
  struct StoppedHolder {
    pid_t pid = -1;
    StoppedHolder() = default;
    StoppedHolder(const StoppedHolder&) = delete;
    StoppedHolder& operator=(const StoppedHolder&) = delete;
    ~StoppedHolder() { Kill(); }
    void Kill() {
      if (pid <= 0) return;
      ::kill(pid, SIGKILL);
      ::waitpid(pid, nullptr, 0);
      pid = -1;
    }
  };
  void HoldStopped(StoppedHolder& holder, bool change, bool commit) {
    holder.pid = pntest::SpawnChild([&] {
      std::optional<StoreLock> changeLock, commitLock;
      if (change) changeLock.emplace(save_, StoreLock::Mode::kChange);
      if (commit) commitLock.emplace(save_, StoreLock::Mode::kCommit);
      if ((changeLock && !changeLock->Held()) || (commitLock && !commitLock->Held())) throw std::runtime_error("no lock");
      ::raise(SIGSTOP);
    });
    ASSERT_GT(holder.pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(holder.pid, &status, WUNTRACED), holder.pid);
    ASSERT_TRUE(WIFSTOPPED(status)) << "the holder ended before it stopped";
  }

  // The store as it reads back: blocks with their points, each point's
  // position and name from its record. Empty when a record cannot be read.
  std::optional<Model> ReadStore() {
    if (engine_.Initialize() != kOk) return std::nullopt;
    Model out;
    std::set<std::string> named;
    for (const IndexFile& f : ParseIndex(IndexText()).files) {
      ModelFile mf{DecodeFileName(f.name), {}};
      for (const IndexPoint& p : f.points) {
        const std::string id(p.id.data(), p.id.size());
        tagSREGPOINTDATA rec{};
        if (engine_.GetPointDetails(id.c_str(), &rec) != kOk) return std::nullopt;
        if (CalcStoreMeshCode(rec.lon, rec.lat) != p.mesh) return std::nullopt;
        std::string files;
        if (rec.attachFlag != 0) {
          // Its files came along, into the point's own folder in the store.
          const std::string folder(rec.attachFolder);
          if (!IsOwnAttachFolder(save_, folder, id)) return std::nullopt;
          files = FolderFiles(folder);
          named.insert(folder);
        }
        mf.points.push_back({id, rec.lon, rec.lat, rec.name, files});
      }
      out.push_back(std::move(mf));
    }
    // No point folder stays behind that no record names.
    std::vector<std::int32_t> primaries;
    ListPrimaryFolders(save_, primaries);
    for (std::int32_t primary : primaries) {
      std::vector<plat::fs::DirEntry> entries;
      plat::fs::ListDirectory(MeshFolderPath(save_, primary), entries);
      for (const plat::fs::DirEntry& e : entries)
        if (e.isDirectory && !named.contains(AttachFolderPath(save_, primary, e.name))) {
          ADD_FAILURE() << "folder without its point: " << primary << "/" << e.name;
          return std::nullopt;
        }
    }
    return out;
  }

  static bool Same(const Model& a, const Model& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
      if (a[i].name != b[i].name || a[i].points.size() != b[i].points.size()) return false;
      for (std::size_t j = 0; j < a[i].points.size(); ++j) {
        const ModelPoint &x = a[i].points[j], &y = b[i].points[j];
        if (x.id != y.id || x.lon != y.lon || x.lat != y.lat || x.name != y.name || x.files != y.files) return false;
      }
    }
    return true;
  }

  // Names of temporary files anywhere under the save folder.
  std::vector<std::string> Leftovers(const std::string& folder) {
    std::vector<std::string> found;
    std::vector<plat::fs::DirEntry> entries;
    plat::fs::ListDirectory(folder, entries);
    for (const plat::fs::DirEntry& e : entries) {
      const std::string path = plat::fs::Join(folder, e.name);
      if (e.isDirectory) {
        for (std::string& inner : Leftovers(path)) found.push_back(std::move(inner));
      } else if (e.name.size() > 4 && e.name.compare(e.name.size() - 4, 4, ".tmp") == 0) {
        found.push_back(path);
      }
    }
    return found;
  }

  // Kills a child that makes the changes of the sequence, again and again,
  // and checks the store each time; with fromTemp the points' files come
  // from the program's temporary folder (g_fromTemp).
  void KillChangesAtRandom(bool fromTemp);
};

void StoreCrashTest::KillChangesAtRandom(bool fromTemp) {
  const std::string log = plat::fs::Join(sandbox_, "committed.log");
  g_fromTemp = fromTemp;
  g_attachments =
      plat::fs::Join(fromTemp ? plat::fs::RootFolder(plat::fs::Root::Temp) : sandbox_, "parsora") + "/";
  std::mt19937 rng(20261214);
  std::uniform_int_distribution<long long> delays(0, 20000);
  std::uniform_int_distribution<int> commits(0, 8);
  int killed = 0;
  // At least 40 kills, and on until more than 100 changes have gone through.
  // Each kill comes after a drawn number of the child's changes (and a
  // short delay), so every trial moves on however slowly the child runs.
  for (int trial = 0; (trial < 40 || CountLines(log) <= 100) && trial < 400 && !HasFailure(); ++trial) {
    const int target = CountLines(log) + commits(rng);
    const pid_t child = pntest::SpawnChild([&] {
      if (RunChanges(log, 150) != 0) throw std::runtime_error("a change failed");
    });
    ASSERT_GT(child, 0);
    int exitCode = 0;
    const bool cut = pntest::KillWhen(
        child, [&] { return CountLines(log) >= target; }, std::chrono::microseconds(delays(rng)), &exitCode);
    ASSERT_TRUE(cut || exitCode == 0) << "trial " << trial << ": the child failed with " << exitCode;
    killed += cut;

    const int committed = CountLines(log);
    const std::optional<Model> store = ReadStore();
    ASSERT_TRUE(store)
        << "trial " << trial
        << ": the store does not read back whole (a point unreadable, in another mesh, or without its files)";
    ExpectConsistent();
    EXPECT_EQ(Leftovers(save_), std::vector<std::string>{}) << "trial " << trial;
    if (Same(*store, ModelAfter(committed))) continue;
    // The change in flight went through before the kill: it counts as made.
    ASSERT_TRUE(Same(*store, ModelAfter(committed + 1)))
        << "trial " << trial << ": neither the state after change " << committed << " nor the next one";
    AppendLine(log, committed + 1);
  }
  EXPECT_GT(killed, 0);
  EXPECT_GT(CountLines(log), 100) << "too few changes ran to mean anything";
}

TEST_F(StoreCrashTest, AKilledChangeLeavesTheOldOrTheNewState) { KillChangesAtRandom(false); }

// The same with the points' files taken from the temporary folder, moved
// or linked into the store rather than copied: a kill while the store takes
// them leaves the earlier import with all its files or the new one with
// all of its, each file once, in its point's folder.
TEST_F(StoreCrashTest, AKilledImportTakingFilesFromTheTemporaryFolderLeavesTheOldOrTheNewState) {
  KillChangesAtRandom(true);
}

// Two processes on one store, as the program and a map viewer: one
// registers file after file, the other opens the store and searches it,
// again and again while the first runs. No registration that answered 0
// is ever missing, whenever the other process opened the store.
TEST_F(StoreCrashTest, AnotherProcessOpeningTheStoreKeepsEveryRegistration) {
  constexpr int kFiles = 120, kPerFile = 3;
  const std::string log = plat::fs::Join(sandbox_, "registered.log");
  auto fileName = [](int k) { return "two" + std::to_string(k) + ".csv"; };
  ASSERT_EQ(engine_.Initialize(), kOk);
  const pid_t child = pntest::SpawnChild([&] {
    CStowenEngine writer;
    if (writer.Initialize() != kOk) throw std::runtime_error("cannot open the store");
    for (int k = 0; k < kFiles; ++k) {
      std::vector<tagSREGPOINTDATA> points;
      for (int s = 0; s < kPerFile; ++s) {
        const auto& place = kPlaces[(k + s) % 4];
        points.push_back(MakePoint(1000 + k * kPerFile + s, place[0] + k, place[1] + s, fileName(k)));
      }
      tagSHEADERINFO h = MakeHeader(fileName(k), 77);
      writer.SetFileInfo(&h);
      int registered = 0;
      if (writer.RegistData(points.data(), kPerFile, &registered) != kOk) throw std::runtime_error("refused");
      AppendLine(log, k);
    }
  });
  ASSERT_GT(child, 0);
  int exitCode = -1, rounds = 0;
  for (bool running = true; running && !HasFailure(); ++rounds) {
    int status = 0;
    const pid_t ended = ::waitpid(child, &status, WNOHANG);
    if (ended == child) {
      running = false;
      exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const int answered = CountLines(log);
    CStowenEngine reader;
    ASSERT_EQ(reader.Initialize(), kOk);
    int n = 0;
    EXPECT_EQ(reader.SearchByDate(0, 0, &n), kOk);
    EXPECT_GE(n, answered * kPerFile) << "round " << rounds;
    for (int k = 0; k < answered; ++k) {
      EXPECT_EQ(reader.SearchByOrigFileName(fileName(k).c_str(), &n), kOk) << fileName(k);
      EXPECT_EQ(n, kPerFile) << fileName(k) << " in round " << rounds;
    }
  }
  if (exitCode == -1) pntest::KillAfter(child, std::chrono::microseconds(0));
  EXPECT_EQ(exitCode, 0);
  EXPECT_GT(rounds, 1);
  ASSERT_EQ(engine_.Initialize(), kOk);
  ExpectConsistent();
  EXPECT_EQ(ParseIndex(IndexText()).total, kFiles * kPerFile);
}


// Two processes on one store, as the program importing while a map viewer
// reads: the writer imports its files again and again, each time with the
// same ids at new positions, with new names and new photos; the reader asks
// for points, files, rectangles and dates meanwhile. Every record read is
// one the writer committed: the point asked for, with the fields of one
// import of it, the points of one file all from one import, and the photo
// in its folder no older than the record.
TEST_F(StoreCrashTest, ReadersInAnotherProcessSeeOnlyCommittedRecords) {
  constexpr int kFileCount = 3, kPerFile = 8, kImports = 240;
  g_attachments = plat::fs::Join(sandbox_, "parsora") + "/";
  auto fileName = [](int f) { return "seen" + std::to_string(f) + ".csv"; };
  auto number = [](int f, int s) { return 500 + f * kPerFile + s; };
  // Import v is of file v % kFileCount; its points wander over the four
  // places, so their records move between data files and primary meshes.
  auto position = [](int f, int s, int v) {
    const auto& place = kPlaces[(f + s + v) % 4];
    return std::pair<std::int32_t, std::int32_t>{place[0] + v * 7 + s * 3, place[1] + v * 5 + s * 2};
  };
  auto import = [&](CStowenEngine& writer, int v) -> long {
    const int f = v % kFileCount;
    const std::string folder = g_attachments + "v" + std::to_string(v) + "/";
    if (!plat::fs::MakeDirectories(folder) || !plat::fs::WriteFileAtomic(folder + "photo.jpg", "V" + std::to_string(v)))
      return -1;
    std::vector<tagSREGPOINTDATA> points;
    for (int s = 0; s < kPerFile; ++s) {
      const auto [lon, lat] = position(f, s, v);
      const int n = number(f, s);
      points.push_back(MakePoint(n, lon, lat, fileName(f), "P" + std::to_string(n) + "V" + std::to_string(v)));
      points.back().attachFlag = 1;
      std::snprintf(points.back().attachFolder, sizeof points.back().attachFolder, "%s", folder.c_str());
    }
    tagSHEADERINFO h = MakeHeader(fileName(f), v);
    writer.SetFileInfo(&h);
    int registered = 0;
    return writer.RegistData(points.data(), kPerFile, &registered);
  };
  ASSERT_EQ(engine_.Initialize(), kOk);
  for (int v = 0; v < kFileCount; ++v) ASSERT_EQ(import(engine_, v), kOk);

  const pid_t child = pntest::SpawnChild([&] {
    CStowenEngine writer;
    if (writer.Initialize() != kOk) throw std::runtime_error("cannot open the store");
    for (int v = kFileCount; v < kImports; ++v)
      if (import(writer, v) != kOk) throw std::runtime_error("import " + std::to_string(v) + " failed");
  });
  ASSERT_GT(child, 0);

  // What the reader saw wrong, the first few of it told.
  int wrong = 0;
  auto fault = [&](const std::string& what) {
    if (++wrong <= 5) ADD_FAILURE() << what;
  };
  // The import a record comes from, or -1 when it is not the record the
  // writer made for its point in any import.
  auto importOf = [&](const char* name, const char* id, const char* file, const std::int32_t* lonLat) {
    int n = 0, v = 0;
    if (std::sscanf(name, "P%dV%d", &n, &v) != 2 || n < 500 || n >= number(kFileCount, 0)) return -1;
    const int f = (n - 500) / kPerFile, s = (n - 500) % kPerFile;
    if (v % kFileCount != f || Id(n) != id || fileName(f) != file) return -1;
    if (lonLat && position(f, s, v) != std::pair<std::int32_t, std::int32_t>{lonLat[0], lonLat[1]}) return -1;
    return v;
  };
  // The records of one answer: each a committed one, each file's from one
  // import.
  auto checkAll = [&](const std::string& what, int count, const std::function<tagSREGPOINTDATA(int)>& get) {
    if (count != kFileCount * kPerFile) fault(what + ": " + std::to_string(count) + " records");
    std::map<std::string, int> importOfFile;
    for (int i = 0; i < count; ++i) {
      const tagSREGPOINTDATA r = get(i);
      const int v = importOf(r.name, r.pointId, r.origFileName, &r.lon);
      if (v < 0) fault(what + ": record " + r.pointId + " is " + r.name + " of " + r.origFileName);
      auto [it, first] = importOfFile.emplace(r.origFileName, v);
      if (!first && it->second != v) fault(what + ": " + r.origFileName + " mixes two imports");
    }
  };
  int rounds = 0, exitCode = -1;
  for (bool running = true; running && wrong == 0; ++rounds) {
    int status = 0;
    if (::waitpid(child, &status, WNOHANG) == child) {
      running = false;
      exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    const int f = rounds % kFileCount, s = (rounds / kFileCount) % kPerFile;
    // One point.
    tagSREGPOINTDATA rec{};
    if (long rc = engine_.GetPointDetails(Id(number(f, s)).c_str(), &rec); rc != kOk) {
      fault("point details: code " + std::to_string(rc));
    } else if (const int v = importOf(rec.name, rec.pointId, rec.origFileName, &rec.lon);
               v < 0 || Id(number(f, s)) != rec.pointId) {
      fault(std::string("point details of ") + Id(number(f, s)) + " gave " + rec.pointId + " " + rec.name);
    } else {
      // Its photo, read after it: from the same import or a later one. The
      // read is outside the store's lock, so a commit in between may have
      // moved the point (and its folder) on: then the point, read again,
      // is a later import's.
      std::string photo;
      int w = -1;
      const bool own = IsOwnAttachFolder(save_, rec.attachFolder, Id(number(f, s)));
      const bool read = own && plat::fs::ReadFile(std::string(rec.attachFolder) + "photo.jpg", photo);
      bool movedOn = false;
      if (own && !read) {
        tagSREGPOINTDATA again{};
        movedOn = engine_.GetPointDetails(Id(number(f, s)).c_str(), &again) == kOk &&
                  importOf(again.name, again.pointId, again.origFileName, &again.lon) > v;
      }
      if (!movedOn && (!read || std::sscanf(photo.c_str(), "V%d", &w) != 1 || w < v))
        fault(std::string(rec.name) + " beside the photo \"" + photo + "\" of " + rec.attachFolder);
    }
    // One file, in the order of its points.
    int n = 0;
    if (long rc = engine_.SearchByOrigFileName(fileName(f).c_str(), &n); rc != kOk || n != kPerFile) {
      fault("file search: code " + std::to_string(rc) + ", " + std::to_string(n) + " records");
    } else {
      int v = -1;
      for (int i = 0; i < n; ++i) {
        tagSREGPOINTDATA r{};
        engine_.GetSearchResult(i, &r);
        const int w = importOf(r.name, r.pointId, r.origFileName, &r.lon);
        if (w < 0 || Id(number(f, i)) != r.pointId || (v >= 0 && w != v)) fault("file search of " + fileName(f) + ": " + r.name + " at " + std::to_string(i));
        v = w;
      }
    }
    // Every point, by rectangle and by date.
    tagSREGRECTDATA* block = nullptr;
    if (long rc = engine_.SearchByRect({kLonOsaka - 9000000, kLatOsaka - 9000000},
                                       {kLonTokyo + 9000000, kLatTokyo + 9000000}, &block, &n);
        rc != kOk) {
      fault("rectangle: code " + std::to_string(rc));
    } else {
      checkAll("rectangle", n, [&](int i) {
        tagSREGPOINTDATA r{};
        std::memcpy(r.name, block[i].name, sizeof block[i].name);
        std::memcpy(r.pointId, block[i].pointId, sizeof block[i].pointId);
        std::memcpy(r.origFileName, block[i].origFileName, sizeof block[i].origFileName);
        r.lon = block[i].lon;
        r.lat = block[i].lat;
        return r;
      });
    }
    std::free(block);
    if (long rc = engine_.SearchByDate(0L, 0L, &n); rc != kOk) {
      fault("date search: code " + std::to_string(rc));
    } else {
      checkAll("date search", n, [&](int i) {
        tagSREGPOINTDATA r{};
        engine_.GetSearchResult(i, &r);
        return r;
      });
    }
  }
  if (exitCode == -1) pntest::KillAfter(child, std::chrono::microseconds(0));
  EXPECT_EQ(wrong, 0) << "in " << rounds << " rounds";
  EXPECT_EQ(exitCode, 0);
  EXPECT_GT(rounds, 1);
  ASSERT_EQ(engine_.Initialize(), kOk);
  ExpectConsistent();
}

// A process stopped while it holds the store's locks, in the middle of a
// change, of its commit, or both, never stops another one: one wait ends
// with kErrInUse (the opening waits once for both locks), the reads going on where only the change lock is
// held; every later wait for that holder, a second opening of the store
// among them, makes one try instead of waiting again. Once the holder is
// gone the store is read and changed again, its repair made on the way,
// also when the opening could not read the index.
TEST_F(StoreCrashTest, ALockHeldByAStoppedProcessIsWaitedForOnce) {
  ASSERT_EQ(engine_.Initialize(), kOk);
  ASSERT_EQ(Register({MakePoint(1, kLonTokyo, kLatTokyo, "held.csv")}), kOk);
  struct Case {
    const char* what;
    bool change, commit;  // the locks the stopped process holds
    long open, read;      // what Initialize and a read answer meanwhile
  };
  int k = 2;
  for (const Case& c : {Case{"change lock held", true, false, kErrInUse, kOk},
                        Case{"commit lock held", false, true, kOk, kErrInUse},
                        Case{"both held", true, true, kErrInUse, kErrInUse}}) {
    SCOPED_TRACE(c.what);
    StoppedHolder holder;
    ASSERT_NO_FATAL_FAILURE(HoldStopped(holder, c.change, c.commit));

    SetLockWaitForTest(std::chrono::milliseconds(300));
    CStowenEngine other;
    const int runOut = LockWaitsRunOutForTest();
    EXPECT_EQ(other.Initialize(), c.open);
    tagSREGPOINTDATA rec{};
    EXPECT_EQ(other.GetPointDetails(Id(1).c_str(), &rec), c.read);
    EXPECT_EQ(LockWaitsRunOutForTest() - runOut, c.open == kOk && c.read == kOk ? 0 : 1);
    // From now on a wait would outlast the test's limit: every operation
    // must answer from one try.
    SetLockWaitForTest(std::chrono::hours(1));
    std::vector<long> answers;
    std::thread again([&] {
      tagSREGPOINTDATA p = MakePoint(k, kLonTokyo + k, kLatTokyo, "while.csv");
      tagSREGRECTDATA* block = nullptr;
      int n = 0;
      tagSREGPOINTDATA found{};
      answers = {other.Initialize(), other.GetPointDetails(Id(1).c_str(), &found),
                 other.SearchByRect({kLonTokyo - 1000, kLatTokyo - 1000}, {kLonTokyo + 1000, kLatTokyo + 1000}, &block, &n),
                 other.RegistData(&p, 1, &n), other.DeleteData(Id(1).c_str())};
      std::free(block);
    });
    std::promise<void> ended;
    std::future<void> end = ended.get_future();
    std::thread watch([&] {
      again.join();
      ended.set_value();
    });
    const bool answered = end.wait_for(std::chrono::seconds(60)) == std::future_status::ready;
    EXPECT_TRUE(answered) << "an operation waits again for the stopped holder";
    holder.Kill();  // lets a waiting operation go on
    watch.join();
    SetLockWaitForTest(std::chrono::milliseconds(0));
    EXPECT_EQ(answers, (std::vector<long>{c.open, c.read, c.read, kErrInUse, kErrInUse}));

    tagSREGPOINTDATA p = MakePoint(k, kLonTokyo + k, kLatTokyo, "after.csv");
    int n = 0;
    EXPECT_EQ(other.GetPointDetails(Id(1).c_str(), &rec), kOk);
    EXPECT_EQ(other.RegistData(&p, 1, &n), kOk);
    ++k;
  }
  ASSERT_EQ(engine_.Initialize(), kOk);
  ExpectConsistent();
}

// An index lost while a stopped process held the change lock is rebuilt by
// the first change; the check for a file imported before must not answer
// from the missing index meanwhile: it refuses with kErrInUse while the
// holder stays, and refuses the unchanged file as a duplicate once it is
// gone, its points kept as they were.
TEST_F(StoreCrashTest, TheDuplicateCheckWaitsForTheDeferredRepair) {
  ASSERT_EQ(engine_.Initialize(), kOk);
  ASSERT_EQ(Register({MakePoint(1, kLonTokyo, kLatTokyo, "a.csv")}, 77), kOk);
  const std::string before = IndexText();
  ASSERT_TRUE(plat::fs::RemoveFile(IndexPath()));
  StoppedHolder holder;
  ASSERT_NO_FATAL_FAILURE(HoldStopped(holder, true, false));
  SetLockWaitForTest(std::chrono::milliseconds(300));
  CStowenEngine other;
  EXPECT_EQ(other.Initialize(), kErrInUse);
  const tagSHEADERINFO again = MakeHeader("a.csv", 77);
  EXPECT_EQ(other.SetFileInfo(&again), kErrInUse);
  holder.Kill();
  SetLockWaitForTest(std::chrono::milliseconds(0));
  EXPECT_EQ(other.SetFileInfo(&again), kErrDuplicateFile);
  const tagSHEADERINFO changed = MakeHeader("a.csv", 78);
  EXPECT_EQ(other.SetFileInfo(&changed), kOk);
  EXPECT_EQ(IndexText(), before);
  tagSREGPOINTDATA rec{};
  EXPECT_EQ(other.GetPointDetails(Id(1).c_str(), &rec), kOk);
  ExpectConsistent();
}

}  // namespace

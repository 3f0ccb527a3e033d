/*
 * Drives CParsoraEngine through its public calls and PackedPoints directly, checking results,
 * stored bytes and the files left on disk. Most tests run on ExchangeTest, which hands each one an
 * initialised engine_ and its own input and output folders. Records go in with SetPointInfo and
 * come back through GetPointInfo or the fixture's Points(), which copies the whole array out.
 * Files are placed with Put or Fixture and read with AnalysisFile, which replaces whatever the
 * engine held before.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <future>
#include <ctime>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "exchange/packed_points.h"
#include "exchange_fixture.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using namespace exchange_test;
using namespace parsora;

namespace {

// The braces zero the record first, so fields a test does not set have known bytes. The number
// goes into both the longitude and the name, so a lost or swapped record shows up: NamedPoint(7)
// is "p7" at kLonTokyo + 7.
tagSREGPOINTDATA NamedPoint(int n) {
  tagSREGPOINTDATA p{};
  p.lon = kLonTokyo + n;
  p.lat = kLatTokyo;
  std::snprintf(p.name, sizeof p.name, "p%d", n);
  return p;
}

using EngineTest = ExchangeTest;

// Uses an engine of its own because the fixture has already initialised engine_. The point and the
// header kind are planted first: without them the checks after AnalysisFile could not tell a
// cleared engine from an untouched one.
TEST_F(EngineTest, NothingWorksBeforeInitialize) {
  CParsoraEngine fresh;
  fresh.Points().Append(NamedPoint(1));
  fresh.Header().kind = 7;
  EXPECT_EQ(fresh.AnalysisFile(Fixture("points.csv").c_str()), kErrNotInit);
  EXPECT_EQ(fresh.Points().Count(), 0);  // cleared before the refusal
  EXPECT_EQ(fresh.Header().kind, -1);
  int a, b;
  tagSREGPOINTDATA p = NamedPoint(1);
  tagSHEADERINFO h;
  EXPECT_EQ(fresh.GetPointInfoNum(&a, &b), kErrNotInit);
  EXPECT_EQ(fresh.GetHeaderInfo(&h), kErrNotInit);
  EXPECT_EQ(fresh.SetPointInfo(&p), kErrNotInit);
  EXPECT_EQ(fresh.ExportFile((out_ + "/x.csv").c_str(), FILETYPE_CSV, 1, 0), kErrNotInit);
  EXPECT_EQ(fresh.SetQpoExportInfo("a", "b"), kErrNotInit);
  // These work in any state.
  EXPECT_EQ(fresh.Clear(), 0);
  EXPECT_EQ(fresh.SetAnalysisStyleFlag(5), 0);
  EXPECT_EQ(fresh.SetMSPoixExportInfo("style.xsl"), 0);
  EXPECT_EQ(fresh.SetGeodeticConvertTable(in_.c_str()), 0);
}

// Capacity starts at 20 and doubles only when an append finds no room: record 21 takes it to 40
// and record 41 to 80. Reading back all 41 names afterwards shows that both moves kept every
// record in its place.
TEST_F(EngineTest, ArraysGrowByDoublingAndKeepTheirRecords) {
  for (int i = 0; i < 20; ++i) {
    tagSREGPOINTDATA p = NamedPoint(i);
    ASSERT_EQ(engine_.SetPointInfo(&p), 0);
  }
  EXPECT_EQ(engine_.Points().Capacity(), 20);
  tagSREGPOINTDATA p21 = NamedPoint(20);
  engine_.SetPointInfo(&p21);
  EXPECT_EQ(engine_.Points().Capacity(), 40);
  for (int i = 21; i < 41; ++i) {
    tagSREGPOINTDATA p = NamedPoint(i);
    engine_.SetPointInfo(&p);
  }
  EXPECT_EQ(engine_.Points().Capacity(), 80);
  auto points = Points();
  ASSERT_EQ(points.size(), 41u);
  for (int i = 0; i < 41; ++i) EXPECT_EQ(Str(points[i].name), "p" + std::to_string(i));

  // Routes have an array of their own, so one route gives the first capacity of 20 although the
  // points have already reached 80.
  tagSREGROUTEDATA r{};
  std::strcpy(r.name, "r");
  EXPECT_EQ(engine_.SetRouteInfo(&r), 0);
  EXPECT_EQ(engine_.Routes().Capacity(), 20);
  EXPECT_EQ(engine_.SetRouteInfo(nullptr), kErrBadArg);
  EXPECT_EQ(engine_.SetPointInfo(nullptr), kErrBadArg);
}

// Past 2 MiB the block is moved onto huge page boundaries as it grows;
// the records go with it, and so does what the import filled in place.
TEST_F(EngineTest, RecordsSurviveGrowthPastHugePages) {
  for (int i = 0; i < 1500; ++i) {
    tagSREGPOINTDATA p = NamedPoint(i);
    ASSERT_EQ(engine_.SetPointInfo(&p), 0);
  }
  // Doubling from 20 runs 40, 80, 160, 320, 640, 1280, 2560. 1500 records do not fit in 1280, so
  // the last step is needed.
  EXPECT_EQ(engine_.Points().Capacity(), 2560);
  for (int i = 0; i < 1500; ++i) ASSERT_EQ(Str(engine_.Points()[i].name), "p" + std::to_string(i));
  tagSREGPOINTDATA zero{};
  // Index 2559 is the last slot of the capacity, far past the 1500 records in use, so it shows
  // what growth leaves in slots that nothing has written.
  const tagSREGPOINTDATA fresh = engine_.Points()[2559];
  EXPECT_EQ(std::memcmp(&fresh, &zero, sizeof zero), 0);  // fresh slots are zero
}

// Records whose bytes the engine must hand back exactly as it got them:
// empty, every byte set, texts with bytes after their end, random bytes.
std::vector<tagSREGPOINTDATA> AwkwardPoints() {
  // Gives six records: zero, all 0xFF, one with stray bytes, and three random ones. They must be
  // compared with memcmp, since comparing texts would stop at the first NUL and miss the bytes
  // behind it.
  std::vector<tagSREGPOINTDATA> points;
  points.push_back(tagSREGPOINTDATA{});
  tagSREGPOINTDATA full;
  // Leaves no NUL anywhere in the record, so none of its text fields has an end. Reading one as a
  // string would run past the field.
  std::memset(&full, 0xFF, sizeof full);
  points.push_back(full);
  tagSREGPOINTDATA tails = NamedPoint(7);
  std::strcpy(tails.comment, "a");
  tails.comment[999] = 'z';  // after the text's end
  tails.url[sizeof tails.url - 1] = 'u';
  tails.pointId[32] = 'x';
  tails.pad1[0] = 1;
  tails.pad2[0] = 2;
  tails.iconId = -1;
  points.push_back(tails);
  // The fixed seed makes the random records the same on each run, so a failure can be repeated.
  std::mt19937 random(108);
  for (int k = 0; k < 3; ++k) {
    tagSREGPOINTDATA r;
    auto* bytes = reinterpret_cast<unsigned char*>(&r);
    // The first two records are random throughout. The third keeps a random byte only where i is a
    // multiple of 3 (0, 3, 6 and so on) and is zero between, which mixes short runs of zeros with
    // data.
    for (std::size_t i = 0; i < sizeof r; ++i) bytes[i] = static_cast<unsigned char>(k == 2 && i % 3 ? 0 : random());
    points.push_back(r);
  }
  return points;
}

TEST_F(EngineTest, PointsComeBackByteForByte) {
  const std::vector<tagSREGPOINTDATA> points = AwkwardPoints();
  for (const tagSREGPOINTDATA& p : points) ASSERT_EQ(engine_.SetPointInfo(&p), 0);
  for (std::size_t i = 0; i < points.size(); ++i) {
    tagSREGPOINTDATA got;
    // Fills the target with a pattern first, so a byte that GetPointInfo fails to write differs
    // from the expected one instead of matching by luck, as it could if the memory happened to
    // hold zeros.
    std::memset(&got, 0xAB, sizeof got);
    ASSERT_EQ(engine_.GetPointInfo(static_cast<int>(i), &got), 0);
    EXPECT_EQ(std::memcmp(&got, &points[i], sizeof got), 0) << i;
  }
}

// Records filled in runs by several threads, adopted in order, then
// appended one by one: many blocks' worth, each record as it was filled.
TEST(PackedPointsTest, RunsAndAppendsKeepEveryRecordInOrder) {
  const std::vector<tagSREGPOINTDATA> awkward = AwkwardPoints();
  std::vector<tagSREGPOINTDATA> want;
  for (int i = 0; i < 3000; ++i) {
    tagSREGPOINTDATA p = awkward[static_cast<std::size_t>(i) % awkward.size()];
    // The six awkward records repeat, so the index in the longitude is what tells copies apart:
    // record 7 has the bytes of awkward[1] with longitude 7. A record that lands in the wrong
    // place is then noticed.
    p.lon = i;
    want.push_back(p);
  }
  parsora::PackedPoints points;
  ASSERT_TRUE(points.Reserve(2400));
  std::vector<parsora::PackedPoints::Run> runs;
  // The ranges are half-open and meet without a gap: 0 to 800, 800 to 1600 and 1600 to 2400, which
  // together fill exactly what was reserved.
  for (int k = 0; k < 3; ++k) runs.push_back(points.MakeRun(800 * k, 800 * (k + 1)));
  std::vector<std::thread> threads;
  // k is captured by value because the loop changes it while the threads run. The rest is captured
  // by reference, which holds because all threads are joined before those objects go away.
  for (int k = 0; k < 3; ++k)
    threads.emplace_back([&, k] {
      // Every other record of the first run is dropped and then refilled.
      for (int i = 800 * k; i < 800 * (k + 1); ++i) {
        tagSREGPOINTDATA* slot = runs[static_cast<std::size_t>(k)].Next();
        // A fatal assertion in here returns from this thread's function only; the other threads
        // and the test itself go on.
        ASSERT_NE(slot, nullptr);
        // Next without a Keep abandons the record, so the 0x5A bytes must not show up in the
        // result and must not use up a place. The whole slot is copied over below, which covers
        // anything left from the dropped record.
        if (k == 0 && i % 2) {
          std::memset(slot, 0x5A, sizeof *slot);
          slot = runs[0].Next();
        }
        std::memcpy(slot, &want[static_cast<std::size_t>(i)], sizeof *slot);
        runs[static_cast<std::size_t>(k)].Keep();
      }
      // Each run has kept exactly 800 records by now, so it must refuse another slot rather than
      // reach into its neighbour's range.
      EXPECT_EQ(runs[static_cast<std::size_t>(k)].Next(), nullptr);  // full
    });
  // All writers must be finished before their runs are adopted. Adopting in the order of k then
  // puts the records in index order, however the threads were scheduled.
  for (std::thread& t : threads) t.join();
  for (auto& run : runs) points.Adopt(run);
  // Indexes 2400 to 2999 lie beyond the reserved room. Odd ones go in through Append and even ones
  // through NextSlot and Commit, so the two ways of adding alternate and must leave the same kind
  // of record.
  for (std::size_t i = 2400; i < want.size(); ++i) {
    if (i % 2) {
      ASSERT_TRUE(points.Append(want[i]));
    } else {
      tagSREGPOINTDATA* slot = points.NextSlot();
      ASSERT_NE(slot, nullptr);
      std::memcpy(slot, &want[i], sizeof *slot);
      ASSERT_TRUE(points.Commit());
    }
  }
  ASSERT_EQ(points.Count(), 3000);
  for (int i = 0; i < 3000; ++i) {
    const tagSREGPOINTDATA got = points[i];
    ASSERT_EQ(std::memcmp(&got, &want[static_cast<std::size_t>(i)], sizeof got), 0) << i;
  }
}

TEST_F(EngineTest, AppendWithoutMemoryAnswers16AndKeepsTheCount) {
  // The limit equals the first capacity, so 20 records fit and the next one would need the array
  // to double to 40. The refused append must leave the count at 20.
  engine_.Points().SetCapacityLimitForTest(20);
  for (int i = 0; i < 20; ++i) {
    tagSREGPOINTDATA p = NamedPoint(i);
    ASSERT_EQ(engine_.SetPointInfo(&p), 0);
  }
  tagSREGPOINTDATA p = NamedPoint(20);
  EXPECT_EQ(engine_.SetPointInfo(&p), kErrMemory);
  EXPECT_EQ(engine_.Points().Count(), 20);
}

// With one point stored, index 0 is the only valid one, and -1 and 1 are its nearest neighbours
// outside the range.
TEST_F(EngineTest, IndexAndPointerChecks) {
  tagSREGPOINTDATA p = NamedPoint(1);
  engine_.SetPointInfo(&p);
  tagSREGPOINTDATA out;
  tagSREGROUTEDATA route;
  int n;
  EXPECT_EQ(engine_.GetPointInfo(-1, &out), kErrIndex);
  EXPECT_EQ(engine_.GetPointInfo(1, &out), kErrIndex);
  EXPECT_EQ(engine_.GetPointInfo(0, nullptr), kErrBadArg);
  EXPECT_EQ(engine_.GetPointInfo(0, &out), 0);
  EXPECT_EQ(engine_.GetRouteInfo(0, &route), kErrIndex);
  // Both arguments are bad here. The answer kErrBadArg shows that the pointer is checked before
  // the index.
  EXPECT_EQ(engine_.GetRouteInfo(-1, nullptr), kErrBadArg);
  EXPECT_EQ(engine_.GetPointInfoNum(&n, nullptr), kErrBadArg);
  EXPECT_EQ(engine_.GetRouteInfoNum(nullptr, &n), kErrBadArg);
  EXPECT_EQ(engine_.GetHeaderInfo(nullptr), kErrBadArg);
}

TEST_F(EngineTest, ImportPathAndFileChecks) {
  std::string base = in_ + "/";
  // Pads the name so that the whole path has 260 bytes whatever the sandbox is called: a base of
  // 40 bytes gets 216 letters and the 4 of ".csv".
  std::string exact = base + std::string(260 - base.size() - 4, 'a') + ".csv";
  ASSERT_EQ(exact.size(), 260u);
  EXPECT_EQ(engine_.AnalysisFile(exact.c_str()), kErrNoFile);  // accepted, then not found
  // One byte more, and this file does not exist either. kErrBadArg instead of kErrNoFile therefore
  // shows that the length is checked before the file is looked for.
  std::string longer = base + std::string(261 - base.size() - 4, 'a') + ".csv";
  EXPECT_EQ(engine_.AnalysisFile(longer.c_str()), kErrBadArg);
  EXPECT_EQ(engine_.AnalysisFile(nullptr), kErrBadArg);
  EXPECT_EQ(engine_.AnalysisFile(Put("empty.csv", "").c_str()), kErrRead);
  EXPECT_EQ(engine_.AnalysisFile(in_.c_str()), kErrOpen);

  // A file larger than the readers count (2 GiB, sparse here) is not read.
  const std::string huge = Put("huge.csv", "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n");
  // Stretches the file to 2147483648 bytes, one more than a signed 32-bit count can hold, without
  // writing the data.
  ASSERT_EQ(::truncate(huge.c_str(), 0x80000000LL), 0);
  EXPECT_EQ(engine_.AnalysisFile(huge.c_str()), kErrRead);
  EXPECT_EQ(Points().size(), 0u);
}

// Runs an import on a thread of its own and waits for it (generously): an
// import that waits in the open of a FIFO is let go by a writer that opens
// and closes the FIFO, and is reported as stuck.
long AnalyseWithin(CParsoraEngine& engine, const std::string& path, const std::vector<std::string>& fifos,
                   bool* stuck) {
  // The lambda refers to the caller's engine and path. That holds because this function does not
  // return before get() has waited for the import to end.
  auto run = std::async(std::launch::async, [&] { return engine.AnalysisFile(path.c_str()); });
  *stuck = run.wait_for(std::chrono::seconds(30)) != std::future_status::ready;
  // Goes round until the import ends, as one import may open more than one FIFO and each open
  // needs its own release.
  while (run.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
    for (const std::string& fifo : fifos) {
      // With O_NONBLOCK the open fails at once when no reader has the FIFO open, so this thread
      // cannot get stuck itself. When the import is waiting, the open succeeds and lets it go, and
      // the close gives it the end of the data.
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
      if (fd >= 0) ::close(fd);
    }
  }
  return run.get();
}

// Anything that is not a regular file (a FIFO, a socket, a device) is
// refused at once as a file that cannot be opened, whatever its extension,
// and nothing waits for a writer that never comes.
TEST_F(EngineTest, OnlyRegularFilesAreImportedAndNothingWaitsForOthers) {
  const std::string socketPath = in_ + "/socket.csv";
  const int sock = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  ASSERT_GE(sock, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // Strictly less, so that a NUL remains after the path: the address was zeroed and the copy below
  // brings no terminator.
  ASSERT_LT(socketPath.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size());
  ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  // The link leads to a character device that never reaches an end of file, so an import that read
  // it would not finish.
  ASSERT_EQ(::symlink("/dev/zero", (in_ + "/device.csv").c_str()), 0);
  std::vector<std::string> fifos;
  for (const char* name : {"pipe.csv", "pipe.pnv", "pipe.jpg", "pipe.qpo", "pipe.poix", "pipe.xml"}) {
    fifos.push_back(in_ + "/" + name);
    ASSERT_EQ(::mkfifo(fifos.back().c_str(), 0600), 0);
  }
  std::vector<std::string> paths = fifos;
  paths.push_back(socketPath);
  paths.push_back(in_ + "/device.csv");
  for (const std::string& path : paths) {
    SCOPED_TRACE(path);
    bool stuck = false;
    EXPECT_EQ(AnalyseWithin(engine_, path, fifos, &stuck), kErrOpen);
    EXPECT_FALSE(stuck) << "the import waited in the open";
    EXPECT_EQ(Points().size(), 0u);
  }
  ::close(sock);

  // A FIFO beside the file, named as its icon, is passed over: the file's
  // points come in without it.
  ASSERT_EQ(::mkfifo((in_ + "/shops.ico").c_str(), 0600), 0);
  const std::string csv = Fixture("points.csv", "shops.csv");
  bool stuck = false;
  EXPECT_EQ(AnalyseWithin(engine_, csv, {in_ + "/shops.ico"}, &stuck), 0);
  EXPECT_FALSE(stuck) << "the import waited in the open of the icon";
  EXPECT_EQ(Points().size(), 3u);
}

// The first five cases hold the same bytes under different names, so only the extension can decide
// the result. The order matters too: "points.txt" follows an import that left 3 points, and its 0
// shows that a refused import does not keep the earlier ones.
TEST_F(EngineTest, ImportDispatchesByExtension) {
  struct Case {
    std::string name;
    long result;
    int points;
  } cases[] = {
      {"POINTS.CSV", 0, 3},         // capitals read as CSV
      {"points.pnv", 0, 3},
      {"points.txt", kErrData, 0},  // no reader
      {"points.gxml", kErrData, 0},
      {"points", kErrData, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine_.AnalysisFile(Fixture("points.csv", c.name).c_str()), c.result) << c.name;
    EXPECT_EQ(Points().size(), static_cast<std::size_t>(c.points)) << c.name;
  }
  EXPECT_EQ(engine_.AnalysisFile(Fixture("points.xml").c_str()), 0);
  EXPECT_EQ(Points().size(), 2u);
  EXPECT_EQ(engine_.AnalysisFile(Fixture("point.poix", "point.POI").c_str()), 0);
  EXPECT_EQ(Points().size(), 1u);
}

TEST_F(EngineTest, HeaderTimeIsTheFileTimeAndRecordsCarryTheImportTime) {
  std::string path = Fixture("points.csv");
  SetMtime(path, 1000000000);
  // The import reads the clock somewhere between these two readings, so the record times are
  // tested against a range. An exact comparison would fail whenever a second passes in between.
  std::time_t before = std::time(nullptr);
  ASSERT_EQ(engine_.AnalysisFile(path.c_str()), 0);
  std::time_t after = std::time(nullptr);
  tagSHEADERINFO h = Header();
  EXPECT_EQ(h.fileTime, 1000000000);
  EXPECT_EQ(Str(h.fileName), "points.csv");
  for (const auto& p : Points()) {
    EXPECT_GE(p.date, before);
    EXPECT_LE(p.date, after);
    EXPECT_EQ(Str(p.origFileName), "points.csv");
  }
}

TEST_F(EngineTest, ClearResetsHeaderAndDeletesOnlyItsOwnAttachmentFolder) {
  // A folder in the temporary folder that merely shares the file's base
  // name belongs to someone else and must survive.
  std::string decoy = TempRoot() + "shops";
  ASSERT_TRUE(plat::fs::MakeDirectories(decoy));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(decoy + "/keep.dat", "x"));
  std::string csv = Fixture("points.csv", "shops.csv");
  // An icon with the file's base name is copied by the import into its attachment folder. Without
  // it this test would have no folder to follow.
  Put("shops.ico", "icon");
  ASSERT_EQ(engine_.AnalysisFile(csv.c_str()), 0);
  engine_.SetAnalysisStyleFlag(3);
  std::string root = AttachmentRoot();
  ASSERT_FALSE(root.empty());
  EXPECT_EQ(root.rfind(TempRoot(), 0), 0u);
  std::string folder = Points()[0].attachFolder;
  EXPECT_EQ(folder.rfind(root, 0), 0u);
  EXPECT_EQ(Bytes(folder + "shops.ico"), "icon");

  engine_.ClearInfo();  // arrays only
  EXPECT_EQ(Points().size(), 0u);
  // ClearInfo leaves the kind at the 0 the import gave it, while Clear below sets it to -1.
  EXPECT_EQ(Header().kind, 0);
  EXPECT_TRUE(plat::fs::Exists(folder + "shops.ico"));

  engine_.Clear();
  EXPECT_FALSE(plat::fs::Exists(root));
  EXPECT_TRUE(plat::fs::Exists(decoy + "/keep.dat"));
  tagSHEADERINFO h = Header();
  EXPECT_EQ(h.kind, -1);
  EXPECT_EQ(h.datum, -1);
  EXPECT_EQ(h.notation, -1);
  EXPECT_EQ(h.keepMode, -1);
  EXPECT_EQ(h.lineWidth, -1);
  EXPECT_EQ(h.fileName[0], '\0');
  EXPECT_EQ(engine_.StyleFlag(), 0u);
}

TEST_F(EngineTest, ExportDispatchesByKind) {
  tagSREGPOINTDATA p = NamedPoint(1);
  // A point is stored first so that the refusals below come from the kind and not from an empty
  // array.
  engine_.SetPointInfo(&p);
  struct Case {
    EFILETYPE kind;
    long result;
  } cases[] = {{FILETYPE_JPEG, kErrCannotExport},
               {FILETYPE_GXML, kErrCannotExport},
               {FILETYPE_UNKNOWN, kErrBadArg},
               {static_cast<EFILETYPE>(99), kErrCannotExport}};
  std::string path = out_ + "/export.dat";
  for (const Case& c : cases) {
    EXPECT_EQ(engine_.ExportFile(path.c_str(), c.kind, 1, 0), c.result) << c.kind;
    EXPECT_FALSE(plat::fs::Exists(path));
  }
  EXPECT_EQ(engine_.ExportFile(nullptr, FILETYPE_CSV, 1, 0), kErrBadArg);
  EXPECT_EQ(engine_.ExportFile((out_ + "/p.csv").c_str(), FILETYPE_CSV, 1, 0), 0);
  EXPECT_EQ(engine_.ExportFile((out_ + "/p.poix").c_str(), FILETYPE_POIX, 1, 0), 0);
  EXPECT_TRUE(plat::fs::Exists(out_ + "/p.poix"));
}

TEST_F(EngineTest, SettingsAreStoredAsGiven) {
  EXPECT_EQ(engine_.SetGeodeticConvertTable(nullptr), kErrBadArg);
  EXPECT_EQ(engine_.SetGeodeticConvertTable(""), kErrBadArg);
  EXPECT_EQ(engine_.SetGeodeticConvertTable((in_ + "/missing").c_str()), kErrRead);
  // The folder is accepted with a slash, a backslash or nothing at its end, and all three give the
  // same stored path with a single separator.
  for (std::string folder : {in_ + "/", in_ + "\\", in_}) {
    ASSERT_EQ(engine_.SetGeodeticConvertTable(folder.c_str()), 0) << folder;
    EXPECT_EQ(engine_.GeodeticTablePath(), in_ + "/par\\mesh\\2mesh") << folder;
  }
  EXPECT_EQ(engine_.SetQpoExportInfo("icons", "template.txt"), 0);
  // A null argument leaves its setting alone: the icon folder stays "icons" while the template
  // changes.
  EXPECT_EQ(engine_.SetQpoExportInfo(nullptr, "other.txt"), 0);
  EXPECT_EQ(engine_.QpoIconFolder(), "icons");
  EXPECT_EQ(engine_.QpoTemplateFile(), "other.txt");
  // The last character takes bytes 260 and 261. It is dropped whole, the 259 letters before it
  // stay, and the call still reports success.
  std::string longText = std::string(259, 'a') + std::string("あ"_sjv);  // 261 bytes
  EXPECT_EQ(engine_.SetMSPoixExportInfo(longText.c_str()), 0);
  EXPECT_EQ(engine_.StyleSheetPath(), std::string(259, 'a'));  // never half a character
  EXPECT_EQ(engine_.SetMSPoixExportInfo(nullptr), kErrBadArg);
}

}  // namespace

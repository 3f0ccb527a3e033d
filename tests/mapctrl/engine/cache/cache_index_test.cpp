#include "mapctrl/engine/cache/cache_index.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

namespace {

namespace fsys = std::filesystem;
using namespace plat::literals;

using Versions = std::array<uint16_t, 19>;

Versions MakeVersions(uint16_t zx, uint16_t zy, uint16_t first) {
  Versions v{};
  v[0] = zx;
  v[1] = zy;
  for (int i = 0; i < 16; ++i) v[2 + i] = static_cast<uint16_t>(first + i);
  v[18] = 0xEEEE;  // not used by the index
  return v;
}

std::string ReadBytes(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

uint32_t Le32(const std::string& s, std::size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(s[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(s[at + 3])) << 24;
}
uint16_t Le16(const std::string& s, std::size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(s[at]) | static_cast<unsigned char>(s[at + 1]) << 8);
}

class CacheIndexTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string templ = (fsys::temp_directory_path() / "pn-cache-index-XXXXXX").string();
    ASSERT_NE(mkdtemp(templ.data()), nullptr);
    root_ = templ;
    fsys::create_directories(root_ + "/MapData_P2");
  }
  void TearDown() override { fsys::remove_all(root_); }

  // A new index on the test folder with a fixed cluster size and our clock.
  std::unique_ptr<CCacheUpdInfo> MakeIndex(uint32_t cluster = 4096) {
    CacheIndexHooks hooks;
    hooks.now = [this] { return clock_.load(); };
    hooks.clusterSize = [cluster](const std::string&) { return cluster; };
    hooks.pauseThreads = [this](int pause) {
      pauses_.push_back(pause);
      return pause != 0 ? pauseResult_ : 0;
    };
    hooks.log = [this](std::string_view line) { log_.emplace_back(line); };
    auto index = std::make_unique<CCacheUpdInfo>(std::move(hooks));
    index->SetFolder(root_);
    return index;
  }

  // Where the engine keeps the file of a record, spelled out here on its own.
  std::string FramePath(char kind, uint16_t zx, uint16_t zy, bool admin = false) const {
    char rel[64];
    std::snprintf(rel, sizeof rel, "%c00/FRM2/%04X/%04X/%04X%04X.B%cF", kind, zx >> 4, zy >> 4, zx, zy, kind);
    return root_ + "/MapData_P2/" + (admin ? "Admin/" : "") + rel;
  }

  // Writes a frame file and records it at the given time.
  void Cache(CCacheUpdInfo& index, char kind, uint16_t zx, uint16_t zy, uint32_t size, uint32_t time, int mode = 2) {
    const std::string path = FramePath(kind, zx, zy);
    fsys::create_directories(fsys::path(path).parent_path());
    WriteBytes(path, "frame");
    clock_ = time;
    const Versions v = MakeVersions(zx, zy, 1);
    int result = 99;
    ASSERT_EQ(index.Update(kind, v.data(), size, 0, mode, &result), 0);
  }

  std::string IndexFile() const { return root_ + "/MapData_P2/CACHEUPD.INF"; }

  std::string root_;
  std::atomic<uint32_t> clock_{1000};
  std::vector<int> pauses_;
  int pauseResult_ = 0;  // what pausing the threads answers
  std::vector<std::string> log_;
};

TEST_F(CacheIndexTest, SizesAreRoundedToWholeClusters) {
  struct Case {
    uint32_t cluster, size, rounded;
  };
  const Case cases[] = {
      {4096, 0, 0},     {4096, 1, 4096},    {4096, 16, 0},  // a header-only frame file counts as nothing
      {4096, 17, 4096}, {4096, 4096, 4096}, {4096, 4097, 8192},
      {512, 1, 512},    {512, 1025, 1536},  {1, 100001, 100001},
  };
  for (const Case& c : cases) {
    auto index = MakeIndex(c.cluster);
    index->SetLimit(0xFFFFFFFF);
    const Versions v = MakeVersions(7, 9, 1);
    ASSERT_EQ(index->Update('j', v.data(), c.size, 0, 2, nullptr), 0);
    EXPECT_EQ(index->Find('j', 7, 9, 0).size, c.rounded) << c.cluster << " / " << c.size;
    EXPECT_EQ(index->Total(), c.rounded);
    index->Reset();
  }
  // Without a hook the file system's own block size is used.
  CCacheUpdInfo system;
  system.SetFolder(root_ + "/not/yet/made");
  const uint32_t c = system.ClusterSize();
  EXPECT_GE(c, 512u);
  EXPECT_EQ(c & (c - 1), 0u);
}

TEST_F(CacheIndexTest, OneRecordPerFrameAndFileKind) {
  auto index = MakeIndex();
  index->SetLimit(1 << 30);
  const Versions first = MakeVersions(100, 200, 1);
  const Versions second = MakeVersions(100, 200, 50);
  const Versions admin = MakeVersions(100, 200, 9);
  ASSERT_EQ(index->Update('j', first.data(), 5000, 0, 2, nullptr), 0);
  EXPECT_EQ(index->Total(), 8192u);
  ASSERT_EQ(index->Update('j', second.data(), 1000, 0, 2, nullptr), 0);
  EXPECT_EQ(index->Count(), 1);
  EXPECT_EQ(index->Total(), 4096u);  // changed by the difference of the rounded sizes
  ASSERT_EQ(index->Update('j', admin.data(), 100, 1, 2, nullptr), 0);
  ASSERT_EQ(index->Update('k', first.data(), 100, 0, 2, nullptr), 0);  // same numbers, other kind
  EXPECT_EQ(index->Count(), 3);
  EXPECT_EQ(index->Total(), 3u * 4096);

  const tagSCACHEUPD map = index->Find('j', 100, 200, 0);
  EXPECT_EQ(map.flags, 0);
  EXPECT_EQ(map.versions[0], 50);
  EXPECT_EQ(map.versions[15], 65);
  const tagSCACHEUPD adm = index->Find('j', 100, 200, 1);
  EXPECT_EQ(adm.flags, kCacheAdminFlag);
  EXPECT_EQ(adm.versions[0], 9);
  const tagSCACHEUPD none = index->Find('j', 100, 201, 0);
  EXPECT_EQ(none.kind, 0);
  EXPECT_EQ(none.size, 0u);
  EXPECT_EQ(none.versions[0], 0);

  EXPECT_EQ(index->Update('z', first.data(), 100, 0, 2, nullptr), 5);
  EXPECT_EQ(index->Update('j', nullptr, 100, 0, 2, nullptr), 5);
  EXPECT_EQ(index->Count(), 3);
}

TEST_F(CacheIndexTest, EvictionDeletesTheOldestFilesDownToTheLimitLessTheMargin) {
  auto index = MakeIndex(1);
  index->SetLimit(1000000);
  // Older frames have higher numbers, so age order and number order differ.
  Cache(*index, 'j', 40, 1, 300000, 1);
  Cache(*index, 'j', 30, 1, 300000, 2);
  Cache(*index, 'j', 20, 1, 300000, 3);
  EXPECT_TRUE(pauses_.empty());
  Cache(*index, 'j', 10, 1, 100001, 4);  // total 1,000,001 > limit

  // Down to at most 948,800: the oldest frame alone goes.
  EXPECT_EQ(index->Total(), 700001u);
  EXPECT_EQ(index->Count(), 3);
  EXPECT_FALSE(fsys::exists(FramePath('j', 40, 1)));
  for (uint16_t zx : {30, 20, 10}) EXPECT_TRUE(fsys::exists(FramePath('j', zx, 1))) << zx;
  EXPECT_EQ(pauses_, (std::vector<int>{1, 0}));
  {
    // Committed as it happened: a second index sees the eviction.
    auto other = MakeIndex(1);
    ASSERT_EQ(other->Load(), 0);
    EXPECT_EQ(other->Count(), 3);
    EXPECT_EQ(other->Total(), 700001u);
    EXPECT_EQ(other->Find('j', 40, 1, 0).size, 0u);
  }

  // The file lists the rest oldest first; loading sorts them by numbers.
  ASSERT_EQ(index->Save(), 0);
  std::string bytes = ReadBytes(IndexFile());
  ASSERT_EQ(bytes.size(), 8u + 3 * 46);
  EXPECT_EQ(Le32(bytes, 0), 700001u);
  EXPECT_EQ(Le32(bytes, 4), 3u);
  EXPECT_EQ(Le16(bytes, 8 + 2), 30);
  EXPECT_EQ(Le16(bytes, 8 + 46 + 2), 20);
  EXPECT_EQ(Le16(bytes, 8 + 92 + 2), 10);
  ASSERT_EQ(index->Load(), 0);
  ASSERT_EQ(index->Save(), 0);
  bytes = ReadBytes(IndexFile());
  EXPECT_EQ(Le16(bytes, 8 + 2), 10);
  EXPECT_EQ(Le16(bytes, 8 + 92 + 2), 30);
}

// A limit at or below the margin (a test run's small limit) evicts down to
// nothing rather than wrapping round to a threshold no total reaches.
TEST_F(CacheIndexTest, ALimitBelowTheMarginStillEvicts) {
  auto index = MakeIndex(1);
  index->SetLimit(40000);
  Cache(*index, 'j', 30, 1, 15000, 1);
  Cache(*index, 'j', 20, 1, 15000, 2);
  EXPECT_TRUE(pauses_.empty());
  Cache(*index, 'j', 10, 1, 15000, 3);  // total 45,000 > limit
  EXPECT_EQ(index->Total(), 0u);
  EXPECT_EQ(index->Count(), 0);
  for (uint16_t zx : {30, 20, 10}) EXPECT_FALSE(fsys::exists(FramePath('j', zx, 1))) << zx;
}

// Threads that could not be paused may be reading the files: the eviction
// deletes nothing, the threads are resumed, and the recording that passed
// the limit is kept; the next one over the limit evicts.
TEST_F(CacheIndexTest, NothingIsEvictedWhileTheThreadsCannotBePaused) {
  auto index = MakeIndex(1);
  index->SetLimit(1000000);
  Cache(*index, 'j', 40, 1, 500000, 1);
  pauseResult_ = 5;
  Cache(*index, 'j', 30, 1, 500001, 2);  // total 1,000,001 > limit
  EXPECT_EQ(pauses_, (std::vector<int>{1, 0}));
  EXPECT_TRUE(fsys::exists(FramePath('j', 40, 1)));
  EXPECT_EQ(index->Count(), 2);
  EXPECT_EQ(index->Total(), 1000001u);
  {
    auto other = MakeIndex(1);
    ASSERT_EQ(other->Load(), 0);
    EXPECT_EQ(other->Find('j', 30, 1, 0).size, 500001u);
  }
  pauseResult_ = 0;
  Cache(*index, 'j', 20, 1, 1, 3);
  EXPECT_FALSE(fsys::exists(FramePath('j', 40, 1)));
  EXPECT_EQ(index->Count(), 2);
}

// Records out of age order (rewritten in place, ties, a reloaded index)
// are evicted oldest first and the rest are kept oldest first, ties in
// the order the index held them, checked against a plain stable sort.
TEST_F(CacheIndexTest, EvictionFollowsAgeWhereverTheRecordsLie) {
  for (uint32_t seed : {1u, 2u, 3u}) {
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 rng(seed);
    struct Model {
      uint16_t zx;
      uint32_t time;
    };
    std::vector<Model> model;  // the index's order
    auto index = MakeIndex(1);
    index->SetLimit(0xFFFFFFFF);
    auto record = [&](uint16_t zx, uint32_t time) {
      clock_ = time;
      const Versions v = MakeVersions(zx, 1, 1);
      ASSERT_EQ(index->Update('j', v.data(), 1000, 0, 3, nullptr), 0);
      auto it = std::find_if(model.begin(), model.end(), [&](const Model& m) { return m.zx == zx; });
      if (it != model.end()) {
        it->time = time;
      } else {
        model.push_back({zx, time});
      }
    };
    for (uint16_t zx = 1; zx <= 150; ++zx) record(zx, 100 + rng() % 50);
    if (seed == 3) {  // loaded again: in the order of the numbers
      index.reset();
      index = MakeIndex(1);
      ASSERT_EQ(index->Load(), 0);
    }
    for (int i = 0; i < 40; ++i) record(static_cast<uint16_t>(1 + rng() % 200), 100 + rng() % 60);
    std::stable_sort(model.begin(), model.end(), [](const Model& a, const Model& b) { return a.time < b.time; });
    const std::size_t keep = model.size() / 3;
    index->SetLimit(static_cast<uint32_t>(keep * 1000 + 51200));
    ASSERT_EQ(index->Count(), static_cast<int>(keep));
    ASSERT_EQ(index->Save(), 0);
    const std::string bytes = ReadBytes(IndexFile());
    ASSERT_EQ(bytes.size(), 8 + keep * 46);
    for (std::size_t i = 0; i < keep; ++i) {
      const Model& m = model[model.size() - keep + i];
      EXPECT_EQ(Le16(bytes, 8 + i * 46 + 2), m.zx) << "at " << i;
      EXPECT_EQ(Le32(bytes, 8 + i * 46 + 42), m.time) << "at " << i;
    }
  }
}

TEST_F(CacheIndexTest, RecordWhoseFileIsGoneLeavesWithItsSize) {
  auto index = MakeIndex(1);
  index->SetLimit(100000);  // evicts down to 48,800
  Cache(*index, 'j', 1, 1, 40000, 1, 3);
  Cache(*index, 'j', 2, 1, 40000, 2, 3);
  Cache(*index, 'j', 3, 1, 40000, 3, 3);
  EXPECT_EQ(index->Total(), 120000u);  // mode 3 ignores the limit
  fsys::remove(FramePath('j', 1, 1));
  ASSERT_EQ(index->Evict(), 0);
  EXPECT_EQ(index->Count(), 1);
  EXPECT_EQ(index->Total(), 40000u);
  EXPECT_TRUE(fsys::exists(FramePath('j', 3, 1)));
  EXPECT_EQ(index->Find('j', 3, 1, 0).size, 40000u);
}

TEST_F(CacheIndexTest, LimitModes) {
  auto index = MakeIndex(1);
  index->SetLimit(100000);
  int result = 7;
  const Versions a = MakeVersions(1, 1, 1);
  const Versions b = MakeVersions(2, 1, 1);
  const Versions c = MakeVersions(3, 1, 1);
  ASSERT_EQ(index->Update('j', a.data(), 90000, 0, 1, &result), 0);
  EXPECT_EQ(result, 0);
  // Mode 1 refuses to pass the limit: the total stays, the record is kept.
  ASSERT_EQ(index->Update('j', b.data(), 20000, 0, 1, &result), 0);
  EXPECT_EQ(result, -1);
  EXPECT_EQ(index->Total(), 90000u);
  EXPECT_EQ(index->Count(), 2);
  // Mode 3 neither checks nor touches the result.
  result = 7;
  ASSERT_EQ(index->Update('j', c.data(), 20000, 0, 3, &result), 0);
  EXPECT_EQ(result, 7);
  EXPECT_EQ(index->Total(), 110000u);
  EXPECT_TRUE(pauses_.empty());
  // A lower limit evicts at once.
  index->SetLimit(80000);
  EXPECT_EQ(pauses_, (std::vector<int>{1, 0}));
  EXPECT_LE(index->Total(), 80000u - 51200u);

  // Without a limit set nothing is evicted.
  auto unset = MakeIndex(1);
  ASSERT_EQ(unset->Update('j', a.data(), 5000, 0, 2, &result), 0);
  EXPECT_EQ(unset->Count(), 1);
  EXPECT_EQ(unset->Total(), 5000u);
}

TEST_F(CacheIndexTest, SaveAndLoadRoundTrip) {
  auto index = MakeIndex(4096);
  index->SetLimit(1 << 30);
  const Versions v = MakeVersions(0x1234, 0x0567, 0x0102);
  clock_ = 0x5F000001;
  ASSERT_EQ(index->Update('k', v.data(), 1, 1, 2, nullptr), 0);
  const Versions w = MakeVersions(3, 4, 5);
  clock_ = 77;
  ASSERT_EQ(index->Update('g', w.data(), 9000, 0, 2, nullptr), 0);
  ASSERT_EQ(index->Save(), 0);

  // The first record byte for byte.
  const std::string bytes = ReadBytes(IndexFile());
  ASSERT_EQ(bytes.size(), 8u + 2 * 46);
  EXPECT_EQ(Le32(bytes, 0), 4096u + 12288u);
  EXPECT_EQ(Le32(bytes, 4), 2u);
  EXPECT_EQ(bytes[8], 'k');
  EXPECT_EQ(bytes[9], 1);
  EXPECT_EQ(Le16(bytes, 10), 0x1234);
  EXPECT_EQ(Le16(bytes, 12), 0x0567);
  EXPECT_EQ(Le16(bytes, 14), 0x0102);
  EXPECT_EQ(Le16(bytes, 14 + 30), 0x0111);
  EXPECT_EQ(Le32(bytes, 46), 4096u);
  EXPECT_EQ(Le32(bytes, 50), 0x5F000001u);

  // A bogus stored total is ignored and sizes follow the current clusters.
  std::string patched = bytes;
  patched[0] = 0x39;
  patched[1] = 0x30;
  patched[2] = patched[3] = 0;
  WriteBytes(IndexFile(), patched);
  auto again = MakeIndex(8192);
  ASSERT_EQ(again->Load(), 0);
  EXPECT_EQ(again->Count(), 2);
  EXPECT_EQ(again->Total(), 8192u + 16384u);
  const tagSCACHEUPD k = again->Find('k', 0x1234, 0x0567, 1);
  EXPECT_EQ(k.size, 8192u);
  EXPECT_EQ(k.time, 0x5F000001u);
  EXPECT_EQ(k.versions[15], 0x0111);
  EXPECT_EQ(again->Find('g', 3, 4, 0).time, 77u);
}

TEST_F(CacheIndexTest, ChangesAreLoggedAndReplayedOverTheIndexFile) {
  auto index = MakeIndex(1);
  index->SetLimit(1 << 30);
  Cache(*index, 'j', 1, 1, 1000, 1);
  Cache(*index, 'j', 2, 1, 2000, 2);
  ASSERT_EQ(index->Save(), 0);
  const std::string written = ReadBytes(IndexFile());
  ASSERT_EQ(written.size(), 8u + 2 * 46);

  // Changes leave the index file as it is; a second index sees them all.
  Cache(*index, 'j', 3, 1, 3000, 3);
  clock_ = 4;
  const Versions again = MakeVersions(1, 1, 40);
  ASSERT_EQ(index->Update('j', again.data(), 1500, 0, 2, nullptr), 0);
  ASSERT_EQ(index->Update('j', again.data(), 500, 1, 2, nullptr), 0);
  EXPECT_EQ(ReadBytes(IndexFile()), written);
  auto expectAll = [&](CCacheUpdInfo& other, const char* when) {
    SCOPED_TRACE(when);
    ASSERT_EQ(other.Load(), 0);
    EXPECT_EQ(other.Count(), 4);
    EXPECT_EQ(other.Total(), 1500u + 2000 + 3000 + 500);
    const tagSCACHEUPD first = other.Find('j', 1, 1, 0);
    EXPECT_EQ(first.versions[15], 55);
    EXPECT_EQ(first.size, 1500u);
    EXPECT_EQ(first.time, 4u);
    EXPECT_EQ(other.Find('j', 1, 1, 1).size, 500u);
    EXPECT_EQ(other.Find('j', 3, 1, 0).time, 3u);
  };
  {
    auto other = MakeIndex(1);
    expectAll(*other, "replayed");
  }

  // A torn entry at the end is dropped and cut off, so that what is logged
  // after it is replayed too.
  const std::string logFile = root_ + "/MapData_P2/CACHEUPD.LOG";
  {
    std::ofstream(logFile, std::ios::binary | std::ios::app) << std::string(30, 'U');
    auto other = MakeIndex(1);
    expectAll(*other, "torn tail");
    Cache(*other, 'j', 5, 1, 100, 5);
    auto third = MakeIndex(1);
    ASSERT_EQ(third->Load(), 0);
    EXPECT_EQ(third->Count(), 5);
    EXPECT_EQ(third->Find('j', 5, 1, 0).size, 100u);
  }

  // A log that does not continue the index file on disk is not replayed.
  WriteBytes(IndexFile(), written);
  auto stale = MakeIndex(1);
  ASSERT_EQ(stale->Load(), 0);
  EXPECT_EQ(stale->Count(), 2);
  EXPECT_EQ(stale->Total(), 3000u);
  EXPECT_EQ(stale->Find('j', 1, 1, 0).versions[0], 1);
  // Its next change starts a log for the file on disk instead of rewriting it.
  Cache(*stale, 'j', 6, 1, 600, 6);
  EXPECT_EQ(ReadBytes(IndexFile()), written);
  {
    auto other = MakeIndex(1);
    ASSERT_EQ(other->Load(), 0);
    EXPECT_EQ(other->Count(), 3);
    EXPECT_EQ(other->Find('j', 6, 1, 0).size, 600u);
  }

  // Closing writes everything into the index file.
  index.reset();
  const std::string folded = ReadBytes(IndexFile());
  EXPECT_EQ(folded.size(), 8u + 4 * 46);
  EXPECT_EQ(Le32(folded, 0), 7000u);
}

TEST_F(CacheIndexTest, LongLogIsFoldedIntoTheIndexFile) {
  auto index = MakeIndex();
  index->SetLimit(1 << 30);
  // The first change writes the file; then as many as kFoldEntries are logged.
  for (std::size_t n = 1; n <= kFoldEntries + 1; ++n) {
    const Versions v = MakeVersions(7, 7, static_cast<uint16_t>(n));
    ASSERT_EQ(index->Update('j', v.data(), 100, 0, 2, nullptr), 0);
    if (n == kFoldEntries) {
      EXPECT_EQ(Le16(ReadBytes(IndexFile()), 8 + 6), 1) << "written before its time";
    }
  }
  const std::string bytes = ReadBytes(IndexFile());
  ASSERT_EQ(bytes.size(), 8u + 46);
  EXPECT_EQ(Le16(bytes, 8 + 6), kFoldEntries + 1);
}

TEST_F(CacheIndexTest, DamagedIndexFileIsAnEmptyIndex) {
  {
    auto index = MakeIndex();
    index->SetLimit(1 << 30);
    for (uint16_t zx = 1; zx <= 3; ++zx) {
      const Versions v = MakeVersions(zx, 1, 1);
      ASSERT_EQ(index->Update('j', v.data(), 100, 0, 2, nullptr), 0);
    }
  }
  const std::string good = ReadBytes(IndexFile());
  ASSERT_EQ(good.size(), 8u + 3 * 46);
  struct Damage {
    const char* what;
    std::string bytes;
  };
  auto withByte = [&](std::size_t at, char value) {
    std::string s = good;
    s[at] = value;
    return s;
  };
  const Damage damages[] = {
      {"one byte short", good.substr(0, good.size() - 1)},
      {"one byte over", good + "x"},
      {"shorter than its head", good.substr(0, 3)},
      {"count too high", withByte(4, 4)},
      {"count negative", withByte(7, static_cast<char>(0x80))},
      {"unknown kind", withByte(8 + 46, 'z')},
      {"unknown flag", withByte(9, 0x02)},
  };
  for (const Damage& d : damages) {
    WriteBytes(IndexFile(), d.bytes);
    auto index = MakeIndex();
    EXPECT_EQ(index->Load(), 0) << d.what;
    EXPECT_EQ(index->Count(), 0) << d.what;
    EXPECT_EQ(index->Total(), 0u) << d.what;
  }
  // The next recorded frame writes a sound file again.
  auto index = MakeIndex();
  ASSERT_EQ(index->Load(), 0);
  index->SetLimit(1 << 30);
  const Versions v = MakeVersions(5, 5, 1);
  ASSERT_EQ(index->Update('j', v.data(), 100, 0, 2, nullptr), 0);
  EXPECT_EQ(ReadBytes(IndexFile()).size(), 8u + 46);
}

// An index file that does not read whole is kept aside and the index made
// again from the frame files in the folder (their sizes and times; files of
// other names are no frames), so they count against the limit and the
// oldest are evicted; the index so made is on disk for the next start.
TEST_F(CacheIndexTest, DamagedIndexFileIsRebuiltFromTheFrameFiles) {
  struct Frame {
    char kind;
    uint16_t zx, zy;
    bool admin;
    std::size_t bytes;
    time_t time;
  };
  const Frame frames[] = {
      {'j', 0x12, 0x345, false, 30000, 3000},
      {'j', 0x13, 0x345, false, 40000, 1000},
      {'g', 0x1, 0x2, true, 30000, 2000},
      {'q', 0xABCD, 0x1, false, 16, 4000},  // its header alone: no room counted
  };
  for (const Frame& f : frames) {
    const std::string path = FramePath(f.kind, f.zx, f.zy, f.admin);
    fsys::create_directories(fsys::path(path).parent_path());
    WriteBytes(path, std::string(f.bytes, 'f'));
    const timespec times[2] = {{f.time, 0}, {f.time, 0}};
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
  }
  // Not frames: a name of another kind, numbers outside their folders.
  WriteBytes(root_ + "/MapData_P2/j00/FRM2/0001/0034/00120345.BgF", std::string(5000, 'x'));
  fsys::create_directories(root_ + "/MapData_P2/j00/FRM2/0002/0034");
  WriteBytes(root_ + "/MapData_P2/j00/FRM2/0002/0034/00120345.BjF", std::string(5000, 'x'));
  std::string randomBytes;
  for (unsigned x = 5; randomBytes.size() < 1000;) randomBytes += static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  WriteBytes(IndexFile(), randomBytes);

  auto index = MakeIndex(1);
  ASSERT_EQ(index->Load(), 0);
  EXPECT_EQ(ReadBytes(IndexFile() + ".damaged"), randomBytes);
  EXPECT_EQ(index->Count(), 4);
  EXPECT_EQ(index->Total(), 100000u);
  const tagSCACHEUPD first = index->Find('j', 0x12, 0x345, 0);
  EXPECT_EQ(first.size, 30000u);
  EXPECT_EQ(first.time, 3000u);
  EXPECT_EQ(first.versions[0], 0);  // unknown: asked for again
  EXPECT_EQ(index->Find('g', 0x1, 0x2, 1).size, 30000u);
  index.reset();

  auto again = MakeIndex(1);
  ASSERT_EQ(again->Load(), 0);
  EXPECT_EQ(again->Count(), 4);
  EXPECT_EQ(again->Total(), 100000u);
  again->SetLimit(99999);  // evicts down to 48,799: the two oldest go
  EXPECT_FALSE(fsys::exists(FramePath('j', 0x13, 0x345)));
  EXPECT_FALSE(fsys::exists(FramePath('g', 0x1, 0x2, true)));
  EXPECT_TRUE(fsys::exists(FramePath('j', 0x12, 0x345)));
  EXPECT_EQ(again->Total(), 30000u);
}

TEST_F(CacheIndexTest, EmptiedIndexDoesNotBringBackItsOldRecords) {
  auto fill = [&] {
    auto index = MakeIndex(1);
    index->SetLimit(1 << 30);
    Cache(*index, 'j', 1, 1, 1000, 1);
    Cache(*index, 'j', 2, 1, 1000, 2);
    return index;
  };
  {
    auto index = fill();
    index->Reset();
    ASSERT_EQ(index->Save(), 0);
  }
  EXPECT_FALSE(fsys::exists(IndexFile()));
  {
    auto index = fill();
    index->SetLimit(51200);  // the total is below: nothing yet
    EXPECT_EQ(index->Count(), 2);
    ASSERT_EQ(index->Evict(), 0);  // down to 0
    EXPECT_EQ(index->Count(), 0);
  }
  EXPECT_FALSE(fsys::exists(IndexFile()));
  auto reloaded = MakeIndex(1);
  ASSERT_EQ(reloaded->Load(), 0);
  EXPECT_EQ(reloaded->Count(), 0);

  // An index that never read the file leaves it alone.
  fill().reset();
  ASSERT_TRUE(fsys::exists(IndexFile()));
  auto fresh = MakeIndex(1);
  ASSERT_EQ(fresh->Save(), 0);
  fresh.reset();
  EXPECT_TRUE(fsys::exists(IndexFile()));
}

TEST_F(CacheIndexTest, RestartCountsTheFilesAlreadyCached) {
  {
    auto index = MakeIndex(1);
    index->SetLimit(1 << 30);
    Cache(*index, 'j', 1, 1, 30000, 1);
    Cache(*index, 'j', 2, 1, 30000, 2);
    Cache(*index, 'j', 3, 1, 30000, 3);
  }  // written again by the destructor
  auto index = MakeIndex(1);
  ASSERT_EQ(index->Load(), 0);
  EXPECT_EQ(index->Count(), 3);
  EXPECT_EQ(index->Total(), 90000u);
  index->SetLimit(89999);  // evicts down to 38,799: the two oldest files go
  EXPECT_FALSE(fsys::exists(FramePath('j', 1, 1)));
  EXPECT_FALSE(fsys::exists(FramePath('j', 2, 1)));
  EXPECT_TRUE(fsys::exists(FramePath('j', 3, 1)));
  EXPECT_EQ(index->Total(), 30000u);
}

TEST_F(CacheIndexTest, FailedSaveGoesToTheRuntimeLog) {
  fsys::remove_all(root_ + "/MapData_P2");
  auto index = MakeIndex();
  index->SetLimit(1 << 30);
  const Versions v = MakeVersions(1, 1, 1);
  ASSERT_EQ(index->Update('j', v.data(), 100, 0, 2, nullptr), 0);
  EXPECT_EQ(index->Count(), 1);  // the index in memory stays
  EXPECT_EQ(index->Save(), 2);
  ASSERT_FALSE(log_.empty());
  const std::string& line = log_.back();
  // "YYYY/MM/DD hh:mm:ss : <message> file[<path>] GetLastError[<n>]\n"
  ASSERT_GT(line.size(), 22u);
  EXPECT_EQ(line[4], '/');
  EXPECT_EQ(line.substr(19, 3), " : ");
  const std::string rest = line.substr(22);
  const std::string message = "更新情報ファイル作成エラー"_sj;
  EXPECT_EQ(rest.substr(0, message.size()), message);
  EXPECT_NE(rest.find(" file[" + index->IndexPath() + "] GetLastError["), std::string::npos);
  EXPECT_EQ(line.back(), '\n');
  EXPECT_EQ(index->IndexPath(), root_ + "/MapData_P2/CACHEUPD.INF");
}

// The log line names the system's error of the failed write itself, not a
// number left by another call: a missing folder, a folder in the file's
// place, a full disk.
TEST_F(CacheIndexTest, FailedSaveLogsItsOwnErrorNumber) {
  const struct {
    const char* name;
    int error;
  } cases[] = {{"missing folder", ENOENT}, {"folder in its place", EISDIR}, {"full disk", ENOSPC}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fsys::remove_all(root_ + "/MapData_P2");
    auto index = MakeIndex();
    index->SetLimit(1 << 30);
    const Versions v = MakeVersions(1, 1, 1);
    ASSERT_EQ(index->Update('j', v.data(), 100, 0, 2, nullptr), 0);
    if (c.error != ENOENT) fsys::create_directories(root_ + "/MapData_P2");
    if (c.error == EISDIR) fsys::create_directories(index->IndexPath());
    if (c.error == ENOSPC) plat::fs::SetFullDiskForTest(root_ + "/MapData_P2");
    log_.clear();
    errno = EINTR;  // what an earlier call may have left
    EXPECT_EQ(index->Save(), 2);
    plat::fs::SetFullDiskForTest("");
    ASSERT_FALSE(log_.empty());
    EXPECT_NE(log_.back().find("] GetLastError[" + std::to_string(c.error) + "]"), std::string::npos) << log_.back();
    index.reset();
    plat::fs::SetFullDiskForTest("");
  }
  fsys::remove_all(root_ + "/MapData_P2");
}

TEST_F(CacheIndexTest, SeveralThreadsRecordAtOnce) {
  auto index = MakeIndex(4096);
  index->SetLimit(1 << 30);
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&, t] {
      for (uint16_t i = 0; i < 40; ++i) {
        const Versions v = MakeVersions(static_cast<uint16_t>(t * 100 + i), 1, 1);
        index->Update('j', v.data(), 100, 0, 2, nullptr);
        index->Find('j', static_cast<uint16_t>(t * 100), 1, 0);
      }
    });
  for (auto& th : threads) th.join();
  EXPECT_EQ(index->Count(), 160);
  EXPECT_EQ(index->Total(), 160u * 4096);
  auto reloaded = MakeIndex(4096);
  ASSERT_EQ(reloaded->Load(), 0);
  EXPECT_EQ(reloaded->Count(), 160);
}

}  // namespace

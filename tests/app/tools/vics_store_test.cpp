// The traffic store: room checks, eviction order and its limits, the
// data-file list and the deletion at exit, in a sandbox folder.
#include "app/tools/vics_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fcntl.h>

#include "platform/fs/fs.h"
#include "tests/support/sandbox.h"

namespace {

class VicsStoreTest : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox_.ok());
    cache_ = sandbox_.Path("cache");
    ASSERT_TRUE(plat::fs::MakeDirectories(cache_));
    store_.SetCacheFolder(cache_);
    store_.SetFreeSpaceForTest([](const std::string&) { return std::int64_t{1} << 40; });
    traffic_ = plat::fs::Join(cache_, "VICSMap");
  }
  // A folder below the traffic folder holding bytes in one file, last
  // modified at the given second.
  void Folder(const std::string& rel, std::size_t bytes, std::int64_t second) {
    const std::string path = plat::fs::Join(traffic_, rel);
    ASSERT_TRUE(plat::fs::MakeDirectories(path));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::Join(path, "x.dat"), std::string(bytes, 'x')));
    Age(rel, second);
    const std::size_t slash = rel.find('/');
    if (slash != std::string::npos) Age(rel.substr(0, slash), second);
  }
  // Sets a folder's modification time to a second of 1970.
  void Age(const std::string& rel, std::int64_t second) {
    const struct timespec times[2] = {{static_cast<time_t>(second), 0}, {static_cast<time_t>(second), 0}};
    ASSERT_EQ(0, ::utimensat(AT_FDCWD, plat::fs::ToNative(plat::fs::Join(traffic_, rel)).c_str(), times, AT_SYMLINK_NOFOLLOW));
  }
  bool Exists(const std::string& rel) const { return plat::fs::Exists(plat::fs::Join(traffic_, rel)); }
  // Writes count bytes in pieces of 1023 as the request does.
  bool Write(std::size_t count) {
    const std::string piece(1023, 'v');
    while (count > 0) {
      const std::size_t n = std::min(count, piece.size());
      if (!store_.WriteData(piece.data(), n)) return false;
      count -= n;
    }
    return true;
  }

  pntest::Sandbox sandbox_;
  CVicsStore store_;
  std::string cache_, traffic_;
};

TEST_F(VicsStoreTest, RoomCheckByModeFreeSpaceAndLimit) {
  struct Case {
    int mode;
    std::int64_t free;  // -1: the query fails
    std::uint32_t size;
    bool expected;
  } cases[] = {
      {0, 4ll << 30, 0xFFFFFFFFu, true},  // 4 GB free is always enough
      {0, 100, 100, false},               // free + used must exceed the size
      {0, 101, 100, true},
      {0, -1, 1, false},
      {1, 100, 100, true},                // statistics: at least the size, within the limit
      {1, 99, 100, false},
      {1, 4ll << 30, (1u << 20) + 1, false},  // above the 1 MB limit
      {1, 4ll << 30, 1u << 20, true},
      {2, 4ll << 30, 1, false},
  };
  for (const Case& c : cases) {
    store_.SetMode(c.mode);
    store_.SetFreeSpaceForTest([&](const std::string&) { return c.free; });
    EXPECT_EQ(c.expected, store_.CanStore(c.size)) << c.mode << " " << c.free << " " << c.size;
  }
  EXPECT_TRUE(plat::fs::IsDirectory(traffic_));
}

// Current traffic over the limit with only older statistics present: the
// statistics go oldest first while the total stays above the limit; of the
// last time stamp its meshes go, oldest first, down to one.
TEST_F(VicsStoreTest, EvictsTheOldestFoldersFirst) {
  store_.SetLimitMegabytes(1);
  Folder("202601010000/5339", 300000, 100);
  Folder("202601020000/5339", 300000, 300);
  Folder("202601030000/5339", 200000, 200);
  Folder("202601030000/5340", 200000, 150);
  Age("202601030000", 200);
  store_.SetMode(0);
  ASSERT_TRUE(store_.OpenDataFile("", "202612140935"));
  ASSERT_TRUE(Write(300000));  // 1,000,000 + 300,000 > 1 MB
  EXPECT_FALSE(Exists("202601010000"));
  EXPECT_TRUE(Exists("202601030000")) << "the next oldest was not needed";
  EXPECT_TRUE(Exists("202601020000"));
  ASSERT_TRUE(Write(400000));
  EXPECT_FALSE(Exists("202601030000"));
  EXPECT_TRUE(Exists("202601020000"));
  ASSERT_TRUE(store_.CloseDataFile());
  EXPECT_EQ(700000, plat::fs::FileSize(plat::fs::Join(traffic_, "vics.dat")));
}

TEST_F(VicsStoreTest, OneTimeStampLosesItsOldestMeshFolder) {
  store_.SetLimitMegabytes(1);
  Folder("202601010000/5339", 300000, 300);
  Folder("202601010000/5340", 300000, 100);
  Folder("202601010000/5341", 300000, 200);
  store_.SetMode(0);
  ASSERT_TRUE(store_.OpenDataFile("", "202612140935"));
  ASSERT_TRUE(Write(200000));
  EXPECT_FALSE(Exists("202601010000/5340"));
  EXPECT_TRUE(Exists("202601010000/5339"));
  EXPECT_TRUE(Exists("202601010000/5341"));
  EXPECT_TRUE(Exists("202601010000"));
}

// When nothing deletable remains the write fails at once: no endless loop,
// the folder holding the file being written stays, and so does the file
// stored before.
TEST_F(VicsStoreTest, RefusesWhenOnlyTheFolderBeingWrittenIsLeft) {
  store_.SetLimitMegabytes(1);
  store_.SetMode(1);
  Folder("202612140935/5339", 10, 500);  // holds the file about to be replaced
  ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::Join(traffic_, "202612140935/5339/533945.dat"), "old"));
  Folder("202612140935/5341", 400000, 900);  // another mesh of the same time stamp
  Folder("202601010000/5340", 400000, 100);
  Age("202612140935", 50);  // the oldest time stamp holds the file being written
  ASSERT_TRUE(store_.OpenDataFile("533945", "202612140935"));
  EXPECT_FALSE(Write(1100000));
  EXPECT_FALSE(Exists("202601010000"));
  EXPECT_FALSE(Exists("202612140935/5341"));
  EXPECT_TRUE(Exists("202612140935/5339"));
  std::string old;
  ASSERT_TRUE(plat::fs::ReadFile(plat::fs::Join(traffic_, "202612140935/5339/533945.dat"), old));
  EXPECT_EQ("old", old);
  // Current traffic alone above the limit: nothing to evict, refused.
  store_.SetMode(0);
  ASSERT_TRUE(store_.OpenDataFile("", "202612140935"));
  EXPECT_FALSE(Write(2u << 20));
  EXPECT_FALSE(Exists("vics.dat"));
}

// A file that replaces the one stored before counts only once: the stored
// file goes when the new one is complete, so its bytes never force an
// eviction or a refusal. Current traffic of 0.7 MB under a 1 MB limit is
// fetched again and again.
TEST_F(VicsStoreTest, ReplacingAStoredFileCountsItsBytesOnce) {
  store_.SetLimitMegabytes(1);
  Folder("202601010000/5339", 100000, 100);
  Folder("202601020000/5339", 100000, 200);
  struct Case {
    int mode;
    const char* mesh;
    const char* file;
  } cases[] = {{0, "", "vics.dat"}, {1, "533945", "202612140935/5339/533945.dat"}};
  for (const Case& c : cases) {
    store_.SetMode(c.mode);
    for (int round = 0; round < 3; ++round) {
      ASSERT_TRUE(store_.OpenDataFile(c.mesh, "202612140935")) << c.file << " " << round;
      ASSERT_TRUE(Write(700000)) << c.file << " " << round;
      ASSERT_TRUE(store_.CloseDataFile()) << c.file << " " << round;
      EXPECT_EQ(700000, plat::fs::FileSize(plat::fs::Join(traffic_, c.file)));
    }
    EXPECT_TRUE(Exists("202601020000")) << c.file << ": evicted for bytes about to be replaced";
    ASSERT_TRUE(plat::fs::RemoveFile(plat::fs::Join(traffic_, c.file)));
  }
}

// A crash between writing and renaming leaves a temporary file; the next
// run removes it and keeps the stored file.
TEST_F(VicsStoreTest, RemovesWritesACrashCutOff) {
  Folder("202601010000/5339", 10, 100);
  const std::string cut = plat::fs::Join(traffic_, "202601010000/5339/.533945.dat.Ab12Cd");
  ASSERT_TRUE(plat::fs::WriteFileAtomic(cut, "partial"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::Join(traffic_, ".vics.dat.Xy34Zw"), "partial"));
  EXPECT_TRUE(store_.CanStore(10));
  EXPECT_FALSE(plat::fs::Exists(cut));
  EXPECT_FALSE(Exists(".vics.dat.Xy34Zw"));
  EXPECT_TRUE(Exists("202601010000/5339/x.dat"));
}

TEST_F(VicsStoreTest, DataFilesAndTimeText) {
  store_.SetMode(1);
  EXPECT_FALSE(store_.AddDataFile("533945", "202612140935"));
  std::string path;
  ASSERT_TRUE(store_.OpenDataFile("533945", "202612140935", &path));
  ASSERT_TRUE(store_.WriteData("abc", 3));
  ASSERT_TRUE(store_.CloseDataFile());
  EXPECT_EQ(plat::fs::Join(traffic_, "202612140935/5339/533945.dat"), path);
  store_.ClearDataFileList();
  EXPECT_TRUE(store_.AddDataFile("533945", "202612140935"));
  EXPECT_EQ(std::vector<std::string>{path}, store_.DataFiles());
  // Names from outside stay single path components.
  EXPECT_FALSE(store_.OpenDataFile("../../x", "202612140935"));
  EXPECT_FALSE(store_.OpenDataFile("533945", "../.."));
  store_.SetMode(0);
  EXPECT_FALSE(store_.AddDataFile("533945", "202612140935"));

  std::string text;
  EXPECT_FALSE(store_.GetDataTimeText(&text));
  store_.SetDataTime("202612140935");
  ASSERT_TRUE(store_.GetDataTimeText(&text));
  EXPECT_EQ("2026/12/14 09:35", text);
}

// The exit deletes exactly the store's own folder: a neighbour whose name
// begins alike stays, and links inside are removed without following them.
TEST_F(VicsStoreTest, DeleteAllFilesDeletesOnlyItsOwnFolder) {
  store_.SetMode(0);
  ASSERT_TRUE(store_.OpenDataFile("", "202612140935"));
  ASSERT_TRUE(store_.WriteData("abc", 3));
  ASSERT_TRUE(store_.CloseDataFile());
  const std::string neighbour = plat::fs::Join(cache_, "VICSMap2");
  const std::string outside = sandbox_.Path("outside");
  ASSERT_TRUE(plat::fs::MakeDirectories(neighbour));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::Join(neighbour, "keep.dat"), "k"));
  ASSERT_TRUE(plat::fs::MakeDirectories(outside));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::Join(outside, "keep.dat"), "k"));
  ASSERT_EQ(0, ::symlink(plat::fs::ToNative(outside).c_str(), plat::fs::ToNative(plat::fs::Join(traffic_, "link")).c_str()));
  EXPECT_TRUE(store_.DeleteAllFiles());
  EXPECT_FALSE(plat::fs::Exists(traffic_));
  EXPECT_TRUE(plat::fs::IsFile(plat::fs::Join(neighbour, "keep.dat")));
  EXPECT_TRUE(plat::fs::IsFile(plat::fs::Join(outside, "keep.dat")));

  // The traffic folder itself a link: the link goes, its target stays.
  ASSERT_EQ(0, ::symlink(plat::fs::ToNative(outside).c_str(), plat::fs::ToNative(traffic_).c_str()));
  EXPECT_TRUE(store_.DeleteAllFiles());
  EXPECT_TRUE(plat::fs::IsFile(plat::fs::Join(outside, "keep.dat")));
}

}  // namespace

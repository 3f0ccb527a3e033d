// The map cache survives a writer killed at any moment: the cache index and
// a frame file hold the old or the new state of the change in flight, and
// the temporary files of killed writes are never taken as data and go when
// their folder is next written.
#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "platform/fs/fs.h"
#include "tests/support/frame_builder.h"
#include "tests/support/kill_loop.h"
#include "tests/support/sandbox.h"

namespace {

constexpr uint32_t kCluster = 4096;
constexpr uint32_t kNow = 1700000000;
constexpr uint16_t kCrashZx = 0x09FE, kCrashZy = 0x05E5;

CacheIndexHooks FixedHooks() {
  CacheIndexHooks hooks;
  hooks.clusterSize = [](const std::string&) { return kCluster; };
  hooks.now = [] { return kNow; };
  hooks.log = [](std::string_view) {};
  return hooks;
}

std::array<uint16_t, 19> VersionsOf(uint16_t zx, uint16_t zy, uint16_t version) {
  std::array<uint16_t, 19> v{};
  v[0] = zx;
  v[1] = zy;
  for (int i = 0; i < 16; ++i) v[2 + i] = version;
  return v;
}

std::vector<std::string> TemporariesIn(const std::string& folder) {
  std::vector<plat::fs::DirEntry> entries;
  plat::fs::ListDirectory(folder, entries);
  std::vector<std::string> names;
  for (const auto& e : entries)
    if (plat::fs::IsAtomicTemporaryName(e.name)) names.push_back(e.name);
  return names;
}

// The block of change n: its records and their number vary with n.
std::string ChangeBlock(long long n) {
  std::vector<std::string> records;
  for (long long i = 0; i <= n % 5; ++i) {
    pntest::RecordBuilder symbol(1, pntest::kGroupSymbol);
    symbol.AddSymbol(static_cast<int>(10 * i), static_cast<int>(n % 1000), static_cast<uint16_t>(n));
    records.push_back(symbol.Build());
  }
  return pntest::BuildBlock(records);
}

const pntest::BlockSpec kFixedBlock{.slot = 0, .background = 3, .version = 7, .data = pntest::BuildBlock({})};

// The frame file after change n (0: before any), as the frame writes it.
std::string FrameAfter(long long n) {
  std::vector<pntest::BlockSpec> blocks{kFixedBlock};
  if (n > 0) blocks.push_back({.slot = 5, .version = static_cast<uint16_t>(n), .data = ChangeBlock(n)});
  return pntest::BuildFrameFile(blocks, pntest::FrameHeaderBytes('j', kCrashZx, kCrashZy));
}

std::string FramePath(const std::string& cache) {
  char relative[kFramePathSize];
  EXPECT_EQ(MakeFramePath('j', kCrashZx, kCrashZy, relative, sizeof relative), 0);
  return plat::fs::Join(plat::fs::Join(cache, "MapData_P2"), relative);
}

class CacheCrash : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.ok());
    cache_ = box_.Path("cache");
    ASSERT_TRUE(plat::fs::MakeDirectories(cache_ + "/MapData_P2"));
  }
  // Each kill waits for a few of the child's commits, so every round adds
  // changes however busy the machine is.
  pntest::KillLoopOptions Options() const {
    return {.rounds = 200, .maxDelay = std::chrono::microseconds(20000), .seed = seed_, .maxCommits = 8};
  }

  pntest::Sandbox box_;
  std::string cache_;
  const std::uint32_t seed_ = std::random_device{}();
};

TEST_F(CacheCrash, TheIndexHoldsTheOldOrTheNewRecord) {
  SCOPED_TRACE("seed " + std::to_string(seed_));
  {
    // Records written before the loop must come through untouched.
    CCacheUpdInfo index(FixedHooks());
    index.SetFolder(cache_);
    ASSERT_EQ(index.Load(), 0);
    index.SetLimit(0xFFFFFFFF);
    ASSERT_EQ(index.Update('j', VersionsOf(1, 1, 11).data(), 5000, 0, 3, nullptr), 0);
    ASSERT_EQ(index.Update('k', VersionsOf(2, 2, 22).data(), 100, 1, 3, nullptr), 0);
  }
  std::unique_ptr<CCacheUpdInfo> childIndex;  // made in each child by its first change
  const pntest::ChangeLoopResult result = pntest::RunChangeLoop(
      Options(), box_.Path("commits.log"), 25, 100,
      [&](long long n) {
        if (!childIndex) {
          childIndex = std::make_unique<CCacheUpdInfo>(FixedHooks());
          childIndex->SetFolder(cache_);
          if (childIndex->Load() != 0) return false;
          childIndex->SetLimit(0xFFFFFFFF);
        }
        const uint32_t size = static_cast<uint32_t>(n % 3 == 0 ? 16 : 100 * n);
        return childIndex->Update('j', VersionsOf(kCrashZx, kCrashZy, static_cast<uint16_t>(n)).data(), size, 0, 3, nullptr) == 0;
      },
      [&](long long last) {
        CCacheUpdInfo index(FixedHooks());
        index.SetFolder(cache_);
        EXPECT_EQ(index.Load(), 0);
        // Opening the index cleared what the kill left behind.
        EXPECT_EQ(TemporariesIn(cache_ + "/MapData_P2"), std::vector<std::string>{});
        const tagSCACHEUPD held = index.Find('j', kCrashZx, kCrashZy, 0);
        const uint16_t version = held.versions[0];
        EXPECT_TRUE(version == last || version == last + 1) << "committed " << last << ", index holds " << version;
        for (uint16_t v : held.versions) EXPECT_EQ(v, version);
        const uint32_t size = version == 0 || version % 3 == 0 ? 0 : kCluster * ((100u * version + kCluster - 1) / kCluster);
        EXPECT_EQ(held.size, size);
        EXPECT_EQ(index.Count(), version == 0 ? 2 : 3);
        EXPECT_EQ(index.Find('j', 1, 1, 0).versions[15], 11);
        EXPECT_EQ(index.Find('k', 2, 2, 1).versions[0], 22);
        EXPECT_EQ(index.Total(), 3 * kCluster + size);  // 5000 and 100 bytes take 2 and 1 clusters
        return !::testing::Test::HasFailure();
      });
  EXPECT_GE(result.committed, 100);
  EXPECT_GT(result.killed, 0);
  RecordProperty("rounds", result.rounds);
}

// A full cache: change n records frame n, and every 13th change passes the
// limit and evicts down to the newest five frames; every 7th also writes
// the index file. Loading after a kill gives exactly the frames after the
// last committed change or after the one in flight, never a recording
// without its eviction.
TEST_F(CacheCrash, EvictionsAndIndexWritesKeepTheOldOrTheNewFrames) {
  SCOPED_TRACE("seed " + std::to_string(seed_));
  constexpr uint32_t kKept = 5;
  constexpr uint32_t kLimit = 51200 + kKept * kCluster;  // evicts at 18 frames, down to 5
  auto frameOf = [](long long n) {
    return std::pair<uint16_t, uint16_t>(static_cast<uint16_t>(1 + n % 60000), static_cast<uint16_t>(1 + n / 60000));
  };
  // How many frames the index holds after change n.
  auto heldAfter = [](long long n) {
    uint32_t held = 0;
    for (long long i = 1; i <= n; ++i)
      if (++held * kCluster > kLimit) held = kKept;
    return held;
  };
  auto hooks = [](const uint32_t* clock) {
    CacheIndexHooks h = FixedHooks();
    h.now = [clock] { return *clock; };
    // As the engine's threads take a moment to pause, which gives kills a
    // chance to land between a recording and its eviction.
    h.pauseThreads = [](int pause) {
      if (pause != 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      return 0;
    };
    return h;
  };
  uint32_t clock = 0;
  std::unique_ptr<CCacheUpdInfo> childIndex;
  const pntest::ChangeLoopResult result = pntest::RunChangeLoop(
      Options(), box_.Path("commits.log"), 25, 100,
      [&](long long n) {
        if (!childIndex) {
          childIndex = std::make_unique<CCacheUpdInfo>(hooks(&clock));
          childIndex->SetFolder(cache_);
          if (childIndex->Load() != 0) return false;
          childIndex->SetLimit(kLimit);
        }
        clock = static_cast<uint32_t>(n);
        const auto [zx, zy] = frameOf(n);
        int out = 7;
        if (childIndex->Update('j', VersionsOf(zx, zy, static_cast<uint16_t>(n)).data(), kCluster, 0, 2, &out) != 0 ||
            out != 0)
          return false;
        return n % 7 != 0 || childIndex->Save() == 0;
      },
      [&](long long last) {
        CCacheUpdInfo index(hooks(&clock));
        index.SetFolder(cache_);
        EXPECT_EQ(index.Load(), 0);
        const auto count = static_cast<uint32_t>(index.Count());
        EXPECT_EQ(index.Total(), count * kCluster);
        // The state after the last committed change, or after the next
        // (which always holds another number of frames).
        const long long upTo = count == heldAfter(last) ? last : last + 1;
        EXPECT_EQ(count, heldAfter(upTo)) << "committed " << last;
        for (long long n = upTo - count + 1; n <= upTo; ++n) {
          const tagSCACHEUPD held = index.Find('j', frameOf(n).first, frameOf(n).second, 0);
          EXPECT_EQ(held.versions[15], static_cast<uint16_t>(n)) << "committed " << last << ", frame " << n;
          EXPECT_EQ(held.time, static_cast<uint32_t>(n));
        }
        return !::testing::Test::HasFailure();
      });
  EXPECT_GE(result.committed, 100);
  EXPECT_GT(result.killed, 0);
  RecordProperty("rounds", result.rounds);
}

TEST_F(CacheCrash, AFrameFileHoldsTheOldOrTheNewBlocks) {
  SCOPED_TRACE("seed " + std::to_string(seed_));
  const std::string path = FramePath(cache_);
  ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::DirName(path)));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(path, FrameAfter(0)));
  const pntest::ChangeLoopResult result = pntest::RunChangeLoop(
      Options(), box_.Path("commits.log"), 25, 100,
      [&](long long n) {
        // As the loading thread does: the cached frame, merged with a download.
        CMapFrame frame;
        int64_t size = 0;
        const std::string download = pntest::BuildFrameFile(
            {{.slot = 5, .version = static_cast<uint16_t>(n), .data = ChangeBlock(n)}});
        return frame.LoadFile(path.c_str(), kCrashZx, kCrashZy, &size) == 0 && frame.MergeImage(download) == 0 &&
               frame.SaveFile(path.c_str(), &size) == 0 && size > 0;
      },
      [&](long long last) {
        std::string now;
        EXPECT_TRUE(plat::fs::ReadFile(path, now));
        EXPECT_TRUE(now == FrameAfter(last) || now == FrameAfter(last + 1)) << "committed " << last;
        CMapFrame frame;
        int64_t size = 0;
        EXPECT_EQ(frame.LoadFile(path.c_str(), kCrashZx, kCrashZy, &size), 0);
        EXPECT_EQ(size, static_cast<int64_t>(now.size()));
        // The next write into the folder clears what the kill left behind.
        EXPECT_EQ(frame.SaveFile(path.c_str(), &size), 0);
        EXPECT_EQ(TemporariesIn(std::string(plat::fs::DirName(path))), std::vector<std::string>{});
        return !::testing::Test::HasFailure();
      });
  EXPECT_GE(result.committed, 100);
  EXPECT_GT(result.killed, 0);
  RecordProperty("rounds", result.rounds);
}

// What a writer killed before its rename leaves: its temporary file.
void KilledWrite(const std::function<void()>& write) {
  const pid_t child = pntest::SpawnChild([&] {
    plat::fs::SetFailBeforeRenameForTest(true);
    write();
  });
  ASSERT_EQ(pntest::WaitChild(child), 0);
}

TEST_F(CacheCrash, TemporariesOfKilledWritesAreNoDataAndGoWithTheNextWrite) {
  const std::string path = FramePath(cache_);
  const std::string frameFolder(plat::fs::DirName(path));
  {
    CCacheUpdInfo index(FixedHooks());
    index.SetFolder(cache_);
    ASSERT_EQ(index.Load(), 0);
    index.SetLimit(0xFFFFFFFF);
    ASSERT_EQ(index.Update('j', VersionsOf(1, 1, 11).data(), 5000, 0, 3, nullptr), 0);
  }
  // A killed download of a frame not cached yet, and an index whose write
  // of the index file on closing is killed.
  ASSERT_TRUE(plat::fs::MakeDirectories(frameFolder));
  KilledWrite([&] {
    CMapFrame frame;
    frame.LoadImage(FrameAfter(1), kCrashZx, kCrashZy);
    int64_t size = 0;
    frame.SaveFile(path.c_str(), &size);
  });
  KilledWrite([&] {
    CCacheUpdInfo index(FixedHooks());
    index.SetFolder(cache_);
    index.Load();
    index.SetLimit(0xFFFFFFFF);
    index.Update('j', VersionsOf(kCrashZx, kCrashZy, 1).data(), 30000, 0, 3, nullptr);
  });
  // (one for each attempt to save)
  ASSERT_FALSE(TemporariesIn(frameFolder).empty());
  ASSERT_FALSE(TemporariesIn(cache_ + "/MapData_P2").empty());

  // The frame is not there. The index lost nothing: its change was
  // committed to the log before the index file was written.
  CMapFrame frame;
  int64_t size = -1;
  EXPECT_EQ(frame.LoadFile(path.c_str(), kCrashZx, kCrashZy, &size), 6);
  EXPECT_EQ(size, 0);
  CCacheUpdInfo index(FixedHooks());
  index.SetFolder(cache_);
  EXPECT_EQ(index.Load(), 0);
  EXPECT_EQ(index.Count(), 2);
  EXPECT_EQ(index.Total(), (2 + 8) * kCluster);  // 5000 and 30000 bytes
  EXPECT_EQ(index.Find('j', kCrashZx, kCrashZy, 0).versions[0], 1);
  EXPECT_EQ(TemporariesIn(cache_ + "/MapData_P2"), std::vector<std::string>{});  // opening the index cleared it

  ASSERT_EQ(frame.LoadImage(FrameAfter(2), kCrashZx, kCrashZy), 0);
  EXPECT_EQ(frame.SaveFile(path.c_str(), &size), 0);
  EXPECT_EQ(TemporariesIn(frameFolder), std::vector<std::string>{});
  std::string now;
  EXPECT_TRUE(plat::fs::ReadFile(path, now));
  EXPECT_EQ(now, FrameAfter(2));
}

}  // namespace

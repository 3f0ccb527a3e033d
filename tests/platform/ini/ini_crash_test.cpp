// An ini file survives a writer killed at any moment: it holds the old or
// the new value of the change in flight, and every other line as it was.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/ini/ini.h"
#include "platform/text/sjis_literal.h"
#include "tests/support/kill_loop.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;

namespace {

// The file with change n in the loop's key (0: the value it starts with).
std::string FileWith(long long n) {
  return "; settings\r\n[Server]\r\nHost=127.0.0.1\r\n\r\n[Loop]\r\nCounter=" +
         (n == 0 ? std::string("none") : pntest::ChangePayload(n)) + "\r\nName=" + std::string("地図"_sjv) +
         "\r\n[Other]\r\nKey=1\r\n";
}

TEST(IniCrash, AKilledWriterLeavesTheOldOrTheNewFile) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.ok());
  const std::string path = box.Path("Serverinfo.ini");
  ASSERT_TRUE(box.WriteFile("Serverinfo.ini", FileWith(0)));

  const std::uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  const pntest::ChangeLoopResult result = pntest::RunChangeLoop(
      {.rounds = 200, .maxDelay = std::chrono::microseconds(20000), .seed = seed, .maxCommits = 8}, box.Path("commits.log"), 25, 100,
      [&](long long n) {
        return plat::ini::WritePrivateProfileString("Loop", "Counter", pntest::ChangePayload(n).c_str(), path.c_str());
      },
      [&](long long last) {
        const std::string now = box.ReadFile("Serverinfo.ini");
        EXPECT_TRUE(now == FileWith(last) || now == FileWith(last + 1)) << "committed " << last << ":\n" << now;
        // The next write clears what the killed one left.
        EXPECT_TRUE(plat::ini::WritePrivateProfileString("Other", "Key", "1", path.c_str()));
        std::vector<plat::fs::DirEntry> entries;
        EXPECT_TRUE(plat::fs::ListDirectory(box.root(), entries));
        for (const auto& e : entries) EXPECT_FALSE(plat::fs::IsAtomicTemporaryName(e.name)) << e.name;
        return !::testing::Test::HasFailure();
      });
  EXPECT_GE(result.committed, 100);
  EXPECT_GT(result.killed, 0);
  RecordProperty("rounds", result.rounds);
}

TEST(IniCrash, TheTemporaryOfAKilledWriteIsNoDataAndGoesWithTheNextWrite) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.ok());
  const std::string path = box.Path("Serverinfo.ini");
  ASSERT_TRUE(box.WriteFile("Serverinfo.ini", FileWith(0)));
  const pid_t child = pntest::SpawnChild([&] {
    plat::fs::SetFailBeforeRenameForTest(true);  // killed between writing and renaming
    plat::ini::WritePrivateProfileString("Loop", "Counter", "lost", path.c_str());
  });
  ASSERT_EQ(pntest::WaitChild(child), 0);
  auto temporaries = [&] {
    std::vector<plat::fs::DirEntry> entries;
    plat::fs::ListDirectory(box.root(), entries);
    int n = 0;
    for (const auto& e : entries) n += plat::fs::IsAtomicTemporaryName(e.name) ? 1 : 0;
    return n;
  };
  ASSERT_EQ(temporaries(), 1);
  EXPECT_EQ(box.ReadFile("Serverinfo.ini"), FileWith(0));
  EXPECT_TRUE(plat::ini::WritePrivateProfileString("Loop", "Counter", pntest::ChangePayload(1).c_str(), path.c_str()));
  EXPECT_EQ(temporaries(), 0);
  EXPECT_EQ(box.ReadFile("Serverinfo.ini"), FileWith(1));
}

}  // namespace

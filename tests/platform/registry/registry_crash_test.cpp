// The registry survives a writer killed at any moment: the hive holds the
// old or the new value of the change in flight, and nothing else changes.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "tests/support/kill_loop.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;
using plat::reg::Hive;
using plat::reg::RegKey;

namespace {

const char kCrashPcKey[] = "Software\\QUELMA\\XeltNet\\PC";
const char kLoopKey[] = "Software\\QUELMA\\XeltNet\\PC\\Loop";

int TemporariesIn(const std::string& folder) {
  std::vector<plat::fs::DirEntry> entries;
  plat::fs::ListDirectory(folder, entries);
  int n = 0;
  for (const auto& e : entries) n += plat::fs::IsAtomicTemporaryName(e.name) ? 1 : 0;
  return n;
}

TEST(RegistryCrash, AKilledWriterLeavesTheOldOrTheNewValue) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.ok());
  // Values of both hives written before the loop must come through untouched.
  std::optional<RegKey> pc = RegKey::Create(Hive::CurrentUser, kCrashPcKey);
  std::optional<RegKey> machine = RegKey::Create(Hive::LocalMachine, kCrashPcKey);
  ASSERT_TRUE(pc && machine);
  ASSERT_TRUE(pc->SetString("HomeName", "東京駅"_sj));
  ASSERT_TRUE(pc->SetDword("MapScale", 2500));
  ASSERT_TRUE(machine->SetString("InstallPath", "/opt/pelmaro/"));
  ASSERT_TRUE(RegKey::Create(Hive::CurrentUser, kLoopKey));

  const std::string folder(plat::fs::DirName(plat::reg::HiveFile(Hive::CurrentUser)));
  const std::uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  int leftovers = 0;  // rounds whose kill left a temporary file behind
  int checks = 0;

  const pntest::ChangeLoopResult result = pntest::RunChangeLoop(
      {.rounds = 200, .maxDelay = std::chrono::microseconds(20000), .seed = seed, .maxCommits = 8}, box.Path("commits.log"), 25, 100,
      [](long long n) {
        std::optional<RegKey> loop = RegKey::Open(Hive::CurrentUser, kLoopKey);
        return loop && loop->SetBinary("Counter", pntest::ChangePayload(n));
      },
      [&](long long last) {
        std::optional<RegKey> loop = RegKey::Open(Hive::CurrentUser, kLoopKey);
        EXPECT_TRUE(loop);
        if (!loop) return false;
        std::string bytes;
        const bool present = loop->QueryBinary("Counter", bytes);
        const std::optional<long long> held = present ? pntest::ParseChangePayload(bytes) : std::optional<long long>(0);
        EXPECT_TRUE(held == last || held == last + 1) << "committed " << last << ", hive holds " << bytes;
        std::string text;
        std::uint32_t scale = 0;
        EXPECT_TRUE(pc->QueryString("HomeName", text) && text == "東京駅"_sj);
        EXPECT_TRUE(pc->QueryDword("MapScale", scale) && scale == 2500);
        EXPECT_TRUE(machine->QueryString("InstallPath", text) && text == "/opt/pelmaro/");
        EXPECT_EQ(loop->EnumValueNames(), present ? std::vector<std::string>{"Counter"} : std::vector<std::string>{});
        // The next write clears what the killed one left (a changed value:
        // an unchanged one writes nothing).
        leftovers += TemporariesIn(folder) > 0 ? 1 : 0;
        EXPECT_TRUE(pc->SetDword("Checks", static_cast<std::uint32_t>(++checks)));
        EXPECT_EQ(TemporariesIn(folder), 0);
        return !::testing::Test::HasFailure();
      });
  EXPECT_GE(result.committed, 100);
  EXPECT_GT(result.killed, 0);
  RecordProperty("rounds", result.rounds);
  RecordProperty("leftover_rounds", leftovers);
}

TEST(RegistryCrash, TheTemporaryOfAKilledWriteIsNoDataAndGoesWithTheNextWrite) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.ok());
  std::optional<RegKey> pc = RegKey::Create(Hive::CurrentUser, kCrashPcKey);
  ASSERT_TRUE(pc && pc->SetDword("MapScale", 2500));
  const pid_t child = pntest::SpawnChild([&] {
    plat::fs::SetFailBeforeRenameForTest(true);  // killed between writing and renaming
    pc->SetDword("MapScale", 5000);
  });
  ASSERT_EQ(pntest::WaitChild(child), 0);
  const std::string folder(plat::fs::DirName(plat::reg::HiveFile(Hive::CurrentUser)));
  ASSERT_EQ(TemporariesIn(folder), 1);

  std::uint32_t scale = 0;
  EXPECT_TRUE(pc->QueryDword("MapScale", scale));
  EXPECT_EQ(scale, 2500u);
  EXPECT_TRUE(pc->SetDword("Longitude", 1));
  EXPECT_EQ(TemporariesIn(folder), 0);
  EXPECT_TRUE(pc->QueryDword("MapScale", scale));
  EXPECT_EQ(scale, 2500u);
}

}  // namespace

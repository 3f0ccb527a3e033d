// The registry survives a writer killed at any moment: the hive holds the
// old or the new value of the change in flight, and nothing else changes;
// a damaged hive being mended is never left missing or cut.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/registry/hive_format.h"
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

// A damaged user hive: values and a large binary one (its rewrite takes a
// while), then a line no writer makes.
std::string DamagedHive(int values) {
  std::string text = "PelmaroNavi Registry 1\r\n\r\n[Software\\QUELMA\\XeltNet\\PC]\r\n";
  text += "\"HomeName\"=\"" + std::string("東京駅"_sj) + "\"\r\n";
  text += "\"Window\"=hex:";
  for (int i = 0; i < 40000; ++i) text += (i == 0 ? "" : ",") + std::string(i % 2 ? "5a" : "a5");
  text += "\r\n";
  for (int i = 0; i < values; ++i) text += "\"Value" + std::to_string(i) + "\"=dword:" + std::to_string(10000000 + i) + "\r\n";
  return text + "garbage that is no line of a hive\r\n";
}

// What the hive holds of DamagedHive(values), read as the next start reads it.
void ExpectTheValuesOf(int values) {
  std::optional<RegKey> pc = RegKey::Open(Hive::CurrentUser, kCrashPcKey);
  ASSERT_TRUE(pc) << "the hive lost its key";
  std::string home;
  EXPECT_TRUE(pc->QueryString("HomeName", home) && home == "東京駅"_sj);
  EXPECT_EQ(pc->EnumValueNames().size(), static_cast<std::size_t>(values) + 2);
  std::string window;
  EXPECT_TRUE(pc->QueryBinary("Window", window) && window.size() == 40000);
  std::uint32_t last = 0;
  EXPECT_TRUE(pc->QueryDword("Value" + std::to_string(values - 1), last));
}

// The copies of the damaged hive kept so far.
std::vector<std::string> KeptCopies(const std::string& hive) {
  std::vector<std::string> kept;
  for (int n = 1; n < 10; ++n) {
    const std::string name = hive + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
    if (plat::fs::Exists(name)) kept.push_back(name);
  }
  return kept;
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

// A damaged hive is mended by a copy aside and a rewrite. A writer that
// dies between the two (its rewrite stops before the rename) leaves the
// hive where it was: the next start reads its values, keeps one copy of
// it and mends it.
TEST(RegistryCrash, AMendKilledBeforeItsRewriteLeavesTheHiveInPlace) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.ok());
  const std::string hive = plat::reg::HiveFile(Hive::CurrentUser);
  const std::string damaged = DamagedHive(3);
  ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::DirName(hive)));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(hive, damaged, 0600));
  const pid_t child = pntest::SpawnChild([] {
    plat::fs::SetFailBeforeRenameForTest(true);
    RegKey::Open(Hive::CurrentUser, kCrashPcKey);
  });
  ASSERT_EQ(pntest::WaitChild(child), 0);
  std::string bytes;
  ASSERT_TRUE(plat::fs::ReadFile(hive, bytes)) << "the hive is missing";
  EXPECT_EQ(bytes, damaged);

  ExpectTheValuesOf(3);
  EXPECT_EQ(KeptCopies(hive), std::vector<std::string>{hive + ".damaged"});
  std::string kept;
  EXPECT_TRUE(plat::fs::ReadFile(hive + ".damaged", kept) && kept == damaged);
  bool whole = false;
  ASSERT_TRUE(plat::fs::ReadFile(hive, bytes));
  plat::reg::detail::Parse(bytes, &whole);
  EXPECT_TRUE(whole) << "the hive was not mended";
  plat::reg::TakeHiveNotices();
}

// Writers killed at varied moments while they mend a damaged hive, half
// of them after the copy aside was made: after each kill the hive is
// there, as it was or mended whole, and every copy kept aside holds the
// damaged hive whole.
TEST(RegistryCrash, AMendKilledAtAnyMomentLeavesTheHiveWhole) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.ok());
  const std::string hive = plat::reg::HiveFile(Hive::CurrentUser);
  ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::DirName(hive)));
  constexpr int kValues = 200;
  const std::string damaged = DamagedHive(kValues);
  const std::uint32_t seed = std::random_device{}();
  SCOPED_TRACE("seed " + std::to_string(seed));
  int mended = 0;  // rounds whose kill came after the rewrite
  ASSERT_TRUE(plat::fs::WriteFileAtomic(hive, damaged, 0600));
  const int killed = pntest::RunKillLoop(
      {.rounds = 40, .maxDelay = std::chrono::microseconds(10000), .seed = seed, .maxCommits = 1},
      [&](int) { RegKey::Open(Hive::CurrentUser, kCrashPcKey); },
      [&](int, bool) {
        std::string bytes;
        EXPECT_TRUE(plat::fs::ReadFile(hive, bytes)) << "the hive is missing";
        if (bytes != damaged) {
          bool whole = false;
          plat::reg::detail::Parse(bytes, &whole);
          EXPECT_TRUE(whole) << "the hive is cut: " << bytes.size() << " bytes";
          ++mended;
        }
        for (const std::string& copy : KeptCopies(hive)) {
          std::string kept;
          EXPECT_TRUE(plat::fs::ReadFile(copy, kept) && kept == damaged) << copy << " is no whole copy";
        }
        ExpectTheValuesOf(kValues);
        // The next round starts from the damaged hive again.
        for (const std::string& copy : KeptCopies(hive)) EXPECT_TRUE(plat::fs::RemoveFile(copy));
        EXPECT_TRUE(plat::fs::WriteFileAtomic(hive, damaged, 0600));
        plat::reg::TakeHiveNotices();
        return !::testing::Test::HasFailure();
      },
      [&] { return plat::fs::Exists(hive + ".damaged") ? 1LL : 0LL; });
  EXPECT_GT(killed, 0);
  RecordProperty("mended_rounds", mended);
}

}  // namespace

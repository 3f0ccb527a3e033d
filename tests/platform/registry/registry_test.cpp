#include "platform/registry/registry.h"

#include <gtest/gtest.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <iterator>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using plat::reg::Hive;
using plat::reg::RegKey;
namespace stdfs = std::filesystem;

namespace {

const char kPcKey[] = "Software\\QUELMA\\XeltNet\\PC";

// A fresh registry folder for each test; the machine-hive variable is
// cleared and everything is restored afterwards.
class Registry : public ::testing::Test {
 protected:
  std::string dir;
  void SetUp() override {
    std::string tmpl = (stdfs::temp_directory_path() / "pn_reg_XXXXXX").string();
    dir = mkdtemp(tmpl.data());
    for (const char* n : {"PELMARO_REGISTRY_DIR", "PELMARO_MACHINE_HIVE", "PELMARO_SANDBOX"}) {
      if (const char* v = getenv(n)) saved_.emplace_back(n, v);
      unsetenv(n);
    }
    setenv("PELMARO_REGISTRY_DIR", (dir + "/reg").c_str(), 1);
    plat::reg::TakeHiveNotices();
  }
  void TearDown() override {
    plat::reg::TakeHiveNotices();
    plat::reg::SetHiveNoticeListener({});
    plat::reg::SetHiveLockWaitForTest(std::chrono::milliseconds(0));
    plat::fs::SetFullDiskForTest("");
    unsetenv("PELMARO_REGISTRY_DIR");
    unsetenv("PELMARO_MACHINE_HIVE");
    for (auto& [k, v] : saved_) setenv(k.c_str(), v.c_str(), 1);
    std::error_code ec;
    stdfs::permissions(dir + "/ro", stdfs::perms::owner_all, stdfs::perm_options::add, ec);
    stdfs::remove_all(dir, ec);
  }
  static std::string Slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
  }
  static void Put(const std::string& p, const std::string& content) {
    std::ofstream(p, std::ios::binary) << content;
  }
  // Points the machine hive at a file of the given text.
  void UseMachineFixture(const std::string& file, const std::string& content) {
    Put(file, content);
    setenv("PELMARO_MACHINE_HIVE", file.c_str(), 1);
  }

 private:
  std::vector<std::pair<std::string, std::string>> saved_;
};

unsigned ModeOf(const std::string& p) {
  struct stat st {};
  stat(p.c_str(), &st);
  return st.st_mode & 07777;
}

}  // namespace

TEST_F(Registry, TypedValuesRoundTripThroughTheFile) {
  using namespace std::string_literals;
  // Quote, backslash, a control byte, "表" (trail byte 0x5C) and a NUL.
  const std::string tricky = "say \"hi\" C:\\dir\\"s + "表示"_sj + "\n\0end"s;
  const std::string bytes = "\x00\x01\xff\x5c"s;
  auto key = RegKey::Create(Hive::CurrentUser, kPcKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetString("UserName", tricky));
  ASSERT_TRUE(key->SetString("", "default"));
  ASSERT_TRUE(key->SetDword("SearchArea", 0xDEADBEEF));
  ASSERT_TRUE(key->SetBinary("Password", bytes));
  ASSERT_TRUE(key->SetBinary("Empty", ""));

  const std::string file = dir + "/reg/user.reg";
  const std::string text = Slurp(file);
  EXPECT_NE(text.find("\"SearchArea\"=dword:deadbeef\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"Password\"=hex:00,01,ff,5c\n"), std::string::npos) << text;
  EXPECT_NE(text.find("@=\"default\"\n"), std::string::npos) << text;
  EXPECT_NE(text.find("\"UserName\"=\"say \\\"hi\\\" C:\\\\dir\\\\"s + "表示"_sj + "\\x0a\\x00end\"\n"),
            std::string::npos)
      << text;

  // The same file read as a fresh hive gives back every value and type.
  UseMachineFixture(dir + "/copy.reg", text);
  auto copy = RegKey::Open(Hive::LocalMachine, kPcKey);
  ASSERT_TRUE(copy);
  std::string s;
  std::uint32_t d = 0;
  EXPECT_TRUE(copy->QueryString("UserName", s));
  EXPECT_EQ(s, tricky);
  EXPECT_TRUE(copy->QueryString("", s));
  EXPECT_EQ(s, "default");
  EXPECT_TRUE(copy->QueryDword("SearchArea", d));
  EXPECT_EQ(d, 0xDEADBEEFu);
  EXPECT_TRUE(copy->QueryBinary("Password", s));
  EXPECT_EQ(s, bytes);
  EXPECT_TRUE(copy->QueryBinary("Empty", s));
  EXPECT_EQ(s, "");
  EXPECT_TRUE(copy->QueryBinary("SearchArea", s));  // raw bytes of any type
  EXPECT_EQ(s, "\xef\xbe\xad\xde");
  EXPECT_FALSE(copy->QueryString("SearchArea", s));  // wrong type
  EXPECT_FALSE(copy->QueryDword("Missing", d));
  EXPECT_EQ(copy->EnumValueNames(), (std::vector<std::string>{"UserName", "", "SearchArea", "Password", "Empty"}));
}

TEST_F(Registry, KeyAndValueNamesIgnoreCase) {
  auto key = RegKey::Create(Hive::CurrentUser, kPcKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetString("SkinName", "Blue"));
  auto again = RegKey::Open(Hive::CurrentUser, "software\\quelma\\XELTNET\\pc\\");
  ASSERT_TRUE(again);
  EXPECT_EQ(again->path(), kPcKey);
  std::string s;
  EXPECT_TRUE(again->QueryString("SKINNAME", s));
  EXPECT_EQ(s, "Blue");
  ASSERT_TRUE(again->SetString("skinname", "Red"));  // replaces, keeps the first spelling
  EXPECT_EQ(key->EnumValueNames(), std::vector<std::string>{"SkinName"});
  EXPECT_TRUE(key->QueryString("SkinName", s));
  EXPECT_EQ(s, "Red");

  auto created = RegKey::Create(Hive::CurrentUser, "SOFTWARE\\quelma\\New");
  ASSERT_TRUE(created);
  EXPECT_EQ(created->path(), "Software\\QUELMA\\New");  // existing parents keep their spelling
  EXPECT_EQ(RegKey::Open(Hive::CurrentUser, "Software\\Quelma")->EnumSubKeys(),
            (std::vector<std::string>{"New", "XeltNet"}));
  EXPECT_FALSE(RegKey::Open(Hive::CurrentUser, "Software\\QUELMA\\Absent"));
  EXPECT_FALSE(RegKey::Open(Hive::LocalMachine, kPcKey));  // the other hive is separate
  EXPECT_FALSE(RegKey::Create(Hive::CurrentUser, "\\\\"));
}

TEST_F(Registry, HandWrittenFixtureParsesAndBrokenLinesAreSkipped) {
  using namespace std::string_literals;
  UseMachineFixture(dir + "/machine.reg",
                    "PelmaroNavi Registry 1\r\n"
                    "; a comment\r\n"
                    "\"Orphan\"=\"before any section\"\r\n"
                    "[Software\\QUELMA\\XeltNet\\PC]\r\n"
                    "  \"InstallPath\" = \"C:\\\\Program Files\\\\"s + "表"_sj + "\"  \r\n"
                    "\"SysLayerVer\"=dword:0000000A\n"
                    "@=\"default\"\n"
                    "\"Bin\"=hex:01, 02,FF\n"
                    "\"NoClose\"=\"abc\n"
                    "\"BadDword\"=dword:xyz\n"
                    "\"LongDword\"=dword:123456789\n"
                    "\"OddHex\"=hex:1,2\n"
                    "\"BadEscape\"=\"a\\qb\"\n"
                    "\"Trailing\"=\"a\" junk\n"
                    "garbage line\n"
                    "\"Escaped\"=\"a\\\"b\\x01c\"\n"
                    "[Software\\QUELMA\\Broken\n"
                    "\"AfterBrokenSection\"=\"x\"\n"
                    "[Software\\Other]\n"
                    "\"Dup\"=\"1\"\n"
                    "\"DUP\"=\"2\"\n");
  auto pc = RegKey::Open(Hive::LocalMachine, kPcKey);
  ASSERT_TRUE(pc);
  EXPECT_EQ(pc->EnumValueNames(), (std::vector<std::string>{"InstallPath", "SysLayerVer", "", "Bin", "Escaped"}));
  std::string s;
  std::uint32_t d = 0;
  EXPECT_TRUE(pc->QueryString("InstallPath", s));
  EXPECT_EQ(s, std::string("C:\\Program Files\\") + "表"_sj);
  EXPECT_TRUE(pc->QueryDword("SysLayerVer", d));
  EXPECT_EQ(d, 10u);
  EXPECT_TRUE(pc->QueryBinary("Bin", s));
  EXPECT_EQ(s, "\x01\x02\xff");
  EXPECT_TRUE(pc->QueryString("Escaped", s));
  EXPECT_EQ(s, "a\"b\x01" "c");

  EXPECT_EQ(RegKey::Open(Hive::LocalMachine, "Software")->EnumSubKeys(),
            (std::vector<std::string>{"Other", "QUELMA"}));
  EXPECT_FALSE(RegKey::Open(Hive::LocalMachine, "Software\\QUELMA\\Broken"));
  auto other = RegKey::Open(Hive::LocalMachine, "Software\\Other");
  ASSERT_TRUE(other);
  EXPECT_EQ(other->EnumValueNames(), std::vector<std::string>{"Dup"});
  EXPECT_TRUE(other->QueryString("dup", s));
  EXPECT_EQ(s, "2");  // a later line wins, as on import
}

TEST_F(Registry, ReadOnlyMachineHiveKeepsReadingAndRefusesWrites) {
  stdfs::create_directory(dir + "/ro");
  const std::string file = dir + "/ro/machine.reg";
  const std::string content = "[Software\\QUELMA\\XeltNet\\PC]\n\"IconVer\"=dword:00000003\n";
  UseMachineFixture(file, content);
  chmod(file.c_str(), 0444);
  chmod((dir + "/ro").c_str(), 0555);

  auto key = RegKey::Create(Hive::LocalMachine, kPcKey);  // exists: opened for reading
  ASSERT_TRUE(key);
  std::uint32_t d = 0;
  EXPECT_TRUE(key->QueryDword("IconVer", d));
  EXPECT_EQ(d, 3u);
  EXPECT_FALSE(key->SetDword("IconVer", 4));
  EXPECT_FALSE(key->DeleteValue("IconVer"));
  EXPECT_FALSE(RegKey::Create(Hive::LocalMachine, "Software\\New"));
  EXPECT_FALSE(plat::reg::DeleteKey(Hive::LocalMachine, kPcKey));
  EXPECT_TRUE(key->QueryDword("IconVer", d));
  EXPECT_EQ(d, 3u);
  EXPECT_EQ(Slurp(file), content);
  EXPECT_TRUE(RegKey::Create(Hive::CurrentUser, kPcKey));  // the user hive is unaffected
}

TEST_F(Registry, DeleteValuesAndKeysWithTheirSubKeys) {
  for (const char* k : {"Software\\K\\C\\D", "Software\\K B", "Software\\K!", "Software\\L"})
    ASSERT_TRUE(RegKey::Create(Hive::CurrentUser, k));
  auto k = RegKey::Open(Hive::CurrentUser, "Software\\k");
  ASSERT_TRUE(k);
  EXPECT_EQ(k->EnumSubKeys(), std::vector<std::string>{"C"});
  ASSERT_TRUE(k->SetDword("X", 1));
  EXPECT_TRUE(k->DeleteValue("x"));
  EXPECT_FALSE(k->DeleteValue("x"));
  EXPECT_TRUE(k->EnumValueNames().empty());

  EXPECT_TRUE(plat::reg::DeleteKey(Hive::CurrentUser, "SOFTWARE\\K"));
  EXPECT_FALSE(plat::reg::DeleteKey(Hive::CurrentUser, "Software\\K"));
  EXPECT_FALSE(RegKey::Open(Hive::CurrentUser, "Software\\K\\C\\D"));
  EXPECT_FALSE(k->SetDword("X", 1));  // the key is gone
  EXPECT_EQ(RegKey::Open(Hive::CurrentUser, "Software")->EnumSubKeys(),
            (std::vector<std::string>{"K B", "K!", "L"}));
}

TEST_F(Registry, ReadsSeeChangesMadeByOthers) {
  auto key = RegKey::Create(Hive::CurrentUser, kPcKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetString("ServiceInfo", "1"));
  std::string s;
  ASSERT_TRUE(key->QueryString("ServiceInfo", s));
  // Another writer replaces the file with a value of the same length.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(dir + "/reg/user.reg",
                                        "[Software\\QUELMA\\XeltNet\\PC]\n\"ServiceInfo\"=\"2\"\n"));
  EXPECT_TRUE(key->QueryString("ServiceInfo", s));
  EXPECT_EQ(s, "2");
}

TEST_F(Registry, TwoProcessesWritingAtOnceLoseNothing) {
  ASSERT_TRUE(RegKey::Create(Hive::CurrentUser, kPcKey));
  constexpr int kWrites = 40;
  pid_t children[2];
  for (int c = 0; c < 2; ++c) {
    children[c] = fork();
    ASSERT_GE(children[c], 0);
    if (children[c] == 0) {
      auto key = RegKey::Open(Hive::CurrentUser, kPcKey);
      bool ok = key.has_value();
      for (int i = 0; ok && i < kWrites; ++i)
        ok = key->SetDword(std::string(1, static_cast<char>('A' + c)) + std::to_string(i), static_cast<uint32_t>(i));
      _exit(ok ? 0 : 1);
    }
  }
  for (pid_t child : children) {
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  auto key = RegKey::Open(Hive::CurrentUser, kPcKey);
  ASSERT_TRUE(key);
  EXPECT_EQ(key->EnumValueNames().size(), 2u * kWrites);
  for (char prefix : {'A', 'B'}) {
    for (int i = 0; i < kWrites; ++i) {
      std::uint32_t d = 999;
      EXPECT_TRUE(key->QueryDword(std::string(1, prefix) + std::to_string(i), d)) << prefix << i;
      EXPECT_EQ(d, static_cast<uint32_t>(i));
    }
  }
}

TEST_F(Registry, CrashBeforeRenameLeavesTheOldHive) {
  auto key = RegKey::Create(Hive::CurrentUser, kPcKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetString("UserName", "old"));
  const std::string file = dir + "/reg/user.reg";
  const std::string before = Slurp(file);
  plat::fs::SetFailBeforeRenameForTest(true);
  EXPECT_FALSE(key->SetString("UserName", "new"));
  plat::fs::SetFailBeforeRenameForTest(false);
  EXPECT_EQ(Slurp(file), before);
  std::string s;
  EXPECT_TRUE(key->QueryString("UserName", s));
  EXPECT_EQ(s, "old");
  EXPECT_TRUE(key->SetString("UserName", "newer"));  // the leftover temporary is no obstacle
  EXPECT_TRUE(key->QueryString("UserName", s));
  EXPECT_EQ(s, "newer");
}

// Setting a value to what it holds leaves the hive file as it is (the same
// file: the atomic write would replace it); a changed value or type
// replaces it.
TEST_F(Registry, UnchangedValuesAreNotWrittenAgain) {
  auto key = RegKey::Create(Hive::CurrentUser, kPcKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetString("SkinName", "Blue"));
  ASSERT_TRUE(key->SetDword("SearchArea", 7));
  const std::string file = dir + "/reg/user.reg";
  auto inode = [&] {
    struct stat st {};
    stat(file.c_str(), &st);
    return st.st_ino;
  };
  const struct {
    const char* name;
    std::function<bool()> set;
    bool rewritten;
  } cases[] = {
      {"same string", [&] { return key->SetString("skinname", "Blue"); }, false},
      {"same dword", [&] { return key->SetDword("SearchArea", 7); }, false},
      {"other string", [&] { return key->SetString("SkinName", "Red"); }, true},
      {"same bytes, other type", [&] { return key->SetBinary("SkinName", "Red"); }, true},
      {"other dword", [&] { return key->SetDword("SearchArea", 8); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto before = inode();
    EXPECT_TRUE(c.set());
    EXPECT_EQ(inode() != before, c.rewritten);
  }
  std::string s;
  EXPECT_TRUE(key->QueryBinary("SkinName", s));
  EXPECT_EQ(s, "Red");
}

TEST_F(Registry, UserHiveIsPrivate) {
  auto key = RegKey::Create(Hive::CurrentUser, kPcKey);
  ASSERT_TRUE(key);
  const std::string file = dir + "/reg/user.reg";
  EXPECT_EQ(ModeOf(file), 0600u);
  EXPECT_EQ(ModeOf(dir + "/reg"), 0700u);
  chmod(file.c_str(), 0644);  // loosened by hand
  ASSERT_TRUE(key->SetBinary("Password", "\x12\x34"));
  EXPECT_EQ(ModeOf(file), 0600u);
}

// A burst of sets inside a write batch reads back at once and reaches the
// file in one rewrite at the end, replayed over what another process wrote
// meanwhile; nested batches write once, at the outermost end; a read-only
// hive refuses a batched set at once.
TEST_F(Registry, ABatchWritesItsBurstOnceAndKeepsOtherWriters) {
  auto key = RegKey::Create(Hive::CurrentUser, kPcKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetString("UserName", "old"));
  const std::string file = dir + "/reg/user.reg";
  auto inode = [&] {
    struct stat st {};
    stat(file.c_str(), &st);
    return st.st_ino;
  };
  const auto before = inode();
  {
    plat::reg::WriteBatch batch;
    {
      plat::reg::WriteBatch inner;
      EXPECT_TRUE(key->SetString("UserName", "new"));
      EXPECT_TRUE(key->SetDword("WindowX", 10));
    }
    EXPECT_TRUE(key->SetDword("WindowY", 20));
    EXPECT_TRUE(key->DeleteValue("WindowX"));
    EXPECT_FALSE(key->DeleteValue("Missing"));
    EXPECT_EQ(inode(), before);  // nothing written yet, the inner batch included
    std::string s;
    EXPECT_TRUE(key->QueryString("UserName", s));
    EXPECT_EQ(s, "new");
    // Another writer adds a value meanwhile (the key's section is the
    // file's last).
    const std::string current = Slurp(file);
    ASSERT_NE(current.find("\"UserName\"=\"old\""), std::string::npos) << current;
    ASSERT_TRUE(plat::fs::WriteFileAtomic(file, current + "\"Other\"=\"kept\"\n"));
    EXPECT_TRUE(key->QueryString("UserName", s));  // the pending value still reads
    EXPECT_EQ(s, "new");
  }
  const std::string text = Slurp(file);
  EXPECT_NE(text.find("\"UserName\"=\"new\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"Other\"=\"kept\""), std::string::npos) << text;
  EXPECT_NE(text.find("\"WindowY\"=dword:00000014"), std::string::npos) << text;
  EXPECT_EQ(text.find("WindowX"), std::string::npos) << text;

  stdfs::create_directory(dir + "/ro");
  UseMachineFixture(dir + "/ro/machine.reg", "[Software\\QUELMA\\XeltNet\\PC]\n");
  chmod((dir + "/ro/machine.reg").c_str(), 0444);
  chmod((dir + "/ro").c_str(), 0555);
  auto machine = RegKey::Open(Hive::LocalMachine, kPcKey);
  ASSERT_TRUE(machine);
  plat::reg::WriteBatch batch;
  EXPECT_FALSE(machine->SetDword("IconVer", 4));
}

// A hive file that does not read whole is copied aside byte for byte under
// a name of its own and written again with what could be read; the user is
// told once, with the copy's name. A second damage never replaces the first
// copy.
TEST_F(Registry, DamagedHiveIsKeptAsideAndToldOnce) {
  std::string random(3000, '\0');
  unsigned seed = 7;
  for (char& c : random) c = static_cast<char>((seed = seed * 1103515245u + 12345u) >> 16);
  const std::string good =
      "PelmaroNavi Registry 1\n\n[Software\\QUELMA\\XeltNet\\PC]\n\"UserName\"=\"taro\"\n\"HomeLon\"=dword:00000010\n";
  struct Case {
    const char* name;
    std::string content;
    bool userNameKept;
  };
  const Case cases[] = {
      {"random bytes", random, false},
      {"cut in a line", good + "\"HomeName\"=\"ho", true},
      {"another version", "PelmaroNavi Registry 2\n" + good.substr(good.find('[')), true},
      {"empty", "", false},
  };
  const std::string file = dir + "/reg/user.reg";
  stdfs::create_directories(dir + "/reg");
  int told = 0;
  plat::reg::SetHiveNoticeListener([&told] { ++told; });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stdfs::remove(file + ".damaged");
    Put(file, c.content);
    auto key = RegKey::Open(Hive::CurrentUser, kPcKey);
    std::string s;
    EXPECT_EQ(key && key->QueryString("UserName", s), c.userNameKept);
    if (c.userNameKept) EXPECT_EQ(s, "taro");
    EXPECT_EQ(Slurp(file + ".damaged"), c.content);
    const std::vector<plat::reg::HiveNotice> notices = plat::reg::TakeHiveNotices();
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_EQ(notices[0].kind, plat::reg::HiveNotice::Kind::KeptAside);
    EXPECT_EQ(notices[0].file, file);
    EXPECT_EQ(notices[0].keptFile, file + ".damaged");
    // The hive goes on with what it read: it is whole now and is told no more.
    auto written = RegKey::Create(Hive::CurrentUser, kPcKey);
    ASSERT_TRUE(written);
    EXPECT_TRUE(written->SetString("After", "1"));
    EXPECT_EQ(Slurp(file).rfind("PelmaroNavi Registry 1\n", 0), 0u);
    EXPECT_TRUE(plat::reg::TakeHiveNotices().empty());
  }
  EXPECT_EQ(told, static_cast<int>(std::size(cases)));

  // Damaged again: the first copy stays, the second gets the next name.
  Put(file, "[Software]\ngarbage\n");
  Put(file + ".damaged", "first copy");
  EXPECT_TRUE(RegKey::Open(Hive::CurrentUser, "Software"));
  EXPECT_EQ(Slurp(file + ".damaged"), "first copy");
  EXPECT_EQ(Slurp(file + ".damaged2"), "[Software]\ngarbage\n");
  const std::vector<plat::reg::HiveNotice> notices = plat::reg::TakeHiveNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].keptFile, file + ".damaged2");
}

// A damaged hive that cannot be kept aside (every name for a kept file is
// taken) is left byte for byte as it was and never written; the user is
// told once, naming it, and its refused writes are no further news.
TEST_F(Registry, ADamagedHiveThatCannotBeKeptAsideIsToldOnceAndLeftAlone) {
  const std::string file = dir + "/reg/user.reg";
  stdfs::create_directories(dir + "/reg");
  const std::string damaged = "PelmaroNavi Registry 1\n\n[Software\\QUELMA\\XeltNet\\PC]\n\"UserName\"=\"taro\"\ngarbage\n";
  Put(file, damaged);
  for (int n = 1; n < 1000; ++n) Put(file + ".damaged" + (n == 1 ? std::string() : std::to_string(n)), "taken");
  int told = 0;
  plat::reg::SetHiveNoticeListener([&told] { ++told; });
  auto key = RegKey::Open(Hive::CurrentUser, kPcKey);
  ASSERT_TRUE(key);
  std::string s;
  EXPECT_TRUE(key->QueryString("UserName", s));
  EXPECT_FALSE(key->SetString("UserName", "jiro"));
  {
    plat::reg::WriteBatch batch;
    EXPECT_FALSE(key->SetDword("HomeLon", 5));
  }
  EXPECT_FALSE(RegKey::Create(Hive::CurrentUser, "Software\\Other"));
  EXPECT_EQ(Slurp(file), damaged);
  const std::vector<plat::reg::HiveNotice> notices = plat::reg::TakeHiveNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, plat::reg::HiveNotice::Kind::Unkept);
  EXPECT_EQ(notices[0].file, file);
  EXPECT_EQ(told, 1);
}

// A write that cannot replace the hive file (a full disk) fails and is
// told once for the run, with the file's path, whichever way it is written;
// a damaged hive is still kept aside on a full disk (a second name takes
// no room), stays where it is until it can be written again, and what was
// read stays in use.
TEST_F(Registry, AFailingWriteIsToldOncePerRun) {
  const std::string file = dir + "/reg/user.reg";
  auto key = RegKey::Create(Hive::CurrentUser, kPcKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetString("UserName", "taro"));
  plat::fs::SetFullDiskForTest(dir + "/reg");
  EXPECT_FALSE(key->SetString("UserName", "jiro"));
  EXPECT_FALSE(key->SetDword("HomeLon", 5));
  {
    plat::reg::WriteBatch batch;
    EXPECT_TRUE(key->SetDword("HomeLat", 6));  // kept until the batch ends
    EXPECT_FALSE(batch.Commit());
  }
  std::vector<plat::reg::HiveNotice> notices = plat::reg::TakeHiveNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, plat::reg::HiveNotice::Kind::WriteFailed);
  EXPECT_EQ(notices[0].file, file);
  EXPECT_NE(Slurp(file).find("\"UserName\"=\"taro\""), std::string::npos);

  const std::string damaged = Slurp(file) + "garbage\n";
  Put(file, damaged);
  std::string s;
  EXPECT_TRUE(key->QueryString("UserName", s));
  EXPECT_EQ(s, "taro");
  EXPECT_EQ(Slurp(file), damaged);
  EXPECT_NE(Slurp(file + ".damaged").find("garbage"), std::string::npos);
  notices = plat::reg::TakeHiveNotices();
  ASSERT_EQ(notices.size(), 1u);  // the failing rewrite was told already
  EXPECT_EQ(notices[0].kind, plat::reg::HiveNotice::Kind::KeptAside);
  EXPECT_TRUE(key->QueryString("UserName", s));
  EXPECT_EQ(s, "taro");

  plat::fs::SetFullDiskForTest("");
  EXPECT_TRUE(key->SetString("After", "1"));
  EXPECT_NE(Slurp(file).find("\"UserName\"=\"taro\""), std::string::npos);
  EXPECT_TRUE(plat::reg::TakeHiveNotices().empty());
}

// Another process holding the hive's lock (stopped, say) holds a write up
// only for the limit: the write fails and the user is told once, until a
// write gets through again. Once a wait has run out, the next writes do not
// wait the limit again: the holder here lets go after a minute at most,
// which a second write that waited its full (far longer) limit would see.
TEST_F(Registry, AWriteGivesUpOnALockHeldElsewhere) {
  auto key = RegKey::Create(Hive::CurrentUser, kPcKey);
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetDword("Before", 1));
  plat::reg::TakeHiveNotices();
  int toChild[2], fromChild[2];
  ASSERT_EQ(pipe(toChild), 0);
  ASSERT_EQ(pipe(fromChild), 0);
  const pid_t holder = fork();
  ASSERT_GE(holder, 0);
  if (holder == 0) {
    close(toChild[1]);  // the parent's end: a parent that dies ends the hold
    const int fd = open((dir + "/reg/user.reg.lock").c_str(), O_RDWR);
    const bool held = fd >= 0 && flock(fd, LOCK_EX) == 0;
    char c = held ? 'y' : 'n';
    if (write(fromChild[1], &c, 1) != 1) _exit(1);
    pollfd told{toChild[0], POLLIN, 0};
    (void)!poll(&told, 1, 60000);  // holds the lock until told, or a minute
    _exit(0);
  }
  char c = 0;
  ASSERT_EQ(read(fromChild[0], &c, 1), 1);
  ASSERT_EQ(c, 'y');
  plat::reg::SetHiveLockWaitForTest(std::chrono::milliseconds(300));
  EXPECT_FALSE(key->SetDword("During", 2));
  plat::reg::SetHiveLockWaitForTest(std::chrono::minutes(10));
  EXPECT_FALSE(key->SetDword("During", 3));
  EXPECT_FALSE(key->SetDword("During", 5));
  const std::vector<plat::reg::HiveNotice> notices = plat::reg::TakeHiveNotices();
  ASSERT_EQ(notices.size(), 1u);
  EXPECT_EQ(notices[0].kind, plat::reg::HiveNotice::Kind::Busy);
  EXPECT_EQ(notices[0].file, dir + "/reg/user.reg");
  std::uint32_t d = 0;
  EXPECT_FALSE(key->QueryDword("During", d));

  ASSERT_EQ(write(toChild[1], "x", 1), 1);
  int status = 0;
  ASSERT_EQ(waitpid(holder, &status, 0), holder);
  EXPECT_TRUE(key->SetDword("During", 4));
  EXPECT_TRUE(key->QueryDword("During", d));
  EXPECT_EQ(d, 4u);
  EXPECT_TRUE(plat::reg::TakeHiveNotices().empty());
  for (int fd : {toChild[0], toChild[1], fromChild[0], fromChild[1]}) close(fd);
}

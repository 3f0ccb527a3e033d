/*
 * Pins the exact text of single report lines and the results of the small parsers behind them.
 * Registry lines are made from values written to a sandbox registry, file lines from hand-made or
 * real file facts, and machine facts from literal text, so none of it depends on the computer
 * running the tests. The sandbox has to exist before a key is created or a file is written.
 * Expected strings are in Shift_JIS, and column widths count its bytes.
 */
#include "supporttool/report_lines.h"

#include <gtest/gtest.h>

#include "platform/text/sjis_literal.h"
#include "supporttool/machine_facts.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;
using plat::reg::Hive;
using plat::reg::RegKey;

namespace debrix {
namespace {

TEST(ReportLinesTest, RegistryLinesShowEachKindInItsFormat) {
  pntest::Sandbox box;
  std::optional<RegKey> key = RegKey::Create(Hive::CurrentUser, "Software\\Test");
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetDword("AllBits", 0xFFFFFFFFu));
  ASSERT_TRUE(key->SetDword("Small", 40));
  ASSERT_TRUE(key->SetString("Name", "Cool Black"));
  // The length is passed because the data contains a zero byte, at which a plain literal would
  // end.
  ASSERT_TRUE(key->SetBinary("ZeroFirst", std::string("\0\1\2", 3)));
  ASSERT_TRUE(key->SetBinary("Twenty", "ABCDEFGHIJKLMNOPQRST"));
  ASSERT_TRUE(key->SetBinary("StopsAtZero", std::string("AB\0CD", 5)));
  // Continuation lines start under the first byte: 1 leading space, 22 for the name and 2 for the
  // double-byte colon make 25.
  const std::string pad = std::string(25, ' ');
  struct Case {
    const char* name;
    ValueKind kind;
    std::string data;
  };
  // Numbers appear in hex and as signed decimal, so 0xffffffff is -1. Binary data ends at its
  // first zero byte: "AB\0CD" shows 41 42, and ZeroFirst shows nothing. Rows hold 16 bytes, so the
  // 20 of Twenty break into 16 and 4.
  const Case cases[] = {
      {"AllBits", ValueKind::Dword, "0xffffffff (-1)\n"},
      {"Small", ValueKind::Dword, "0x00000028 (40)\n"},
      {"Missing", ValueKind::Dword, "0x00000000 (0)\n"},
      {"Name", ValueKind::Text, "\"Cool Black\"\n"},
      {"Missing", ValueKind::Text, "\"\"\n"},
      {"ZeroFirst", ValueKind::Binary, "\n"},
      {"Missing", ValueKind::Binary, "\n"},
      {"StopsAtZero", ValueKind::Binary, "41 42 \n"},
      {"Twenty", ValueKind::Binary,
       "41 42 43 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 \n" + pad + "51 52 53 54 \n"},
  };
  for (const Case& c : cases) {
    std::string name(c.name);
    name.resize(22, ' ');
    EXPECT_EQ(RegistryLine(&*key, c.name, c.kind), " " + name + "："_sj + c.data) << c.name;
  }
  // A null key must read like a missing value. The 7 letters of "Missing" are replaced by "Small"
  // and two spaces, which keeps the column width.
  EXPECT_EQ(RegistryLine(nullptr, "Small", ValueKind::Dword), RegistryLine(&*key, "Missing", ValueKind::Dword).replace(1, 7, "Small  "));
}

TEST(ReportLinesTest, SecretsShowOnlyWhetherTheyAreStored) {
  pntest::Sandbox box;
  std::optional<RegKey> key = RegKey::Create(Hive::CurrentUser, "Software\\Test");
  ASSERT_TRUE(key);
  ASSERT_TRUE(key->SetBinary("Password", "\xd4\xc2\xc4"));
  // An entry that exists but is empty counts as not set.
  ASSERT_TRUE(key->SetBinary("Cleared", ""));
  ASSERT_TRUE(key->SetString("ProxyUserPasswd", "\xd7\xdf"));
  const std::string set = RegistryLine(&*key, "Password", ValueKind::SecretBinary);
  EXPECT_NE(set.find("(設定あり)\n"_sj), std::string::npos) << set;
  // The value must not leak as a raw byte, nor, in the next check, as the hex that a plain binary
  // line would print.
  EXPECT_EQ(set.find("\xd4"), std::string::npos);
  EXPECT_EQ(set.find("D4"), std::string::npos);
  EXPECT_NE(RegistryLine(&*key, "ProxyUserPasswd", ValueKind::SecretText).find("(設定あり)\n"_sj), std::string::npos);
  EXPECT_NE(RegistryLine(&*key, "Cleared", ValueKind::SecretBinary).find("(設定なし)\n"_sj), std::string::npos);
  EXPECT_NE(RegistryLine(&*key, "Missing", ValueKind::SecretText).find("(設定なし)\n"_sj), std::string::npos);
}

TEST(ReportLinesTest, FileLinesAndColumns) {
  FileFacts missing{"Layer00.inf", false, "", "", 0};
  EXPECT_EQ(FileLine(missing), " Layer00.inf            "_sj + std::string("存在しません。"_sj) + "  \n");
  FileFacts present{"PelmaroNavi.ini", true, "要調査"_sj, FileTimeText(2008, 4, 1, 9, 5, 7), 1234};
  // A one-digit day is padded with a space, hours and minutes with a zero, and the size is aligned
  // to the right.
  EXPECT_EQ(FileLine(present), " PelmaroNavi.ini        " + std::string("要調査"_sj) + "           2008/04/ 1 09:05:07" +
                                   "            1234\n");
  // A cut never splits a double-byte character.
  EXPECT_EQ(Column("ab地図"_sj, 4), "ab" + std::string("地"_sj));
  // The double-byte character would take bytes 4 and 5, so it is dropped whole and a space fills
  // byte 4.
  EXPECT_EQ(Column("abc地図"_sj, 4), "abc ");
  EXPECT_EQ(RightColumn("12", 4), "  12");
}

TEST(ReportLinesTest, FileFactsOfARealFile) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.WriteFile("Bin/PelmaroNavi.ini", "12345"));
  const FileFacts facts = ReadFileFacts(box.Path("Bin"), "PelmaroNavi.ini");
  EXPECT_TRUE(facts.exists);
  EXPECT_EQ(facts.size, 5);
  EXPECT_EQ(facts.version, std::string("要調査"_sj));
  // The time depends on when the file was written, so only its length is checked: 10 for the date,
  // 1 space and 8 for the clock.
  EXPECT_EQ(facts.time.size(), 19u);
  EXPECT_FALSE(ReadFileFacts(box.Path("Bin"), "Title.bmp").exists);
}

TEST(MachineFactsTest, TextSources) {
  EXPECT_EQ(OsReleaseValue("NAME=\"Debian\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n", "PRETTY_NAME"),
            "Debian GNU/Linux 12 (bookworm)");
  EXPECT_EQ(OsReleaseValue("ID=debian\n", "ID"), "debian");
  EXPECT_EQ(OsReleaseValue("ID=debian\n", "NAME"), "");
  // The source counts in kB and the result in bytes. A label that is not there gives -1, which
  // cannot be mistaken for a real 0.
  EXPECT_EQ(ProcBytes("MemTotal:       16314024 kB\nMemFree: 1 kB\n", "MemTotal"), 16314024LL * 1024);
  EXPECT_EQ(ProcBytes("MemTotal: 1 kB\n", "SwapTotal"), -1);

  const char* proxies[][2] = {
      {"http://user:pw@proxy.example:8080/", "http://proxy.example:8080/"},
      {"user:pw@proxy.example:8080", "proxy.example:8080"},
      {"http://proxy.example:3128", "http://proxy.example:3128"},
  };
  for (const auto& p : proxies) EXPECT_EQ(WithoutCredentials(p[0]), p[1]);
}

TEST(MachineFactsTest, DrivesOfTheMountTable) {
  // Of eight mounts three remain. The proc, loop and network entries go, as do the second mount of
  // /dev/sda1 and the stick that the callback calls removable. The root comes first although /home
  // is listed before it, and \040 is the table's octal escape for a space.
  const char* table =
      "proc /proc proc rw 0 0\n"
      "/dev/sda2 /home ext4 rw 0 0\n"
      "/dev/sda1 / ext4 rw 0 0\n"
      "/dev/sda1 /srv/bind ext4 rw 0 0\n"
      "/dev/sr0 /media/cd\\040rom iso9660 ro 0 0\n"
      "/dev/sdb1 /media/stick vfat rw 0 0\n"
      "/dev/loop3 /snap/core squashfs ro 0 0\n"
      "server:/export /net nfs rw 0 0\n";
  const auto removable = [](std::string_view device) { return device == "/dev/sdb1"; };
  const std::vector<DriveFacts> drives = DrivesOfMountTable(table, removable);
  ASSERT_EQ(drives.size(), 3u);
  EXPECT_EQ(drives[0].root, "/");
  EXPECT_EQ(drives[0].fileSystem, "ext4");
  EXPECT_EQ(drives[1].root, "/home");
  EXPECT_EQ(drives[2].root, "/media/cd rom");
  EXPECT_TRUE(drives[2].cdRom);
  EXPECT_FALSE(drives[0].cdRom);
}

TEST(ReportLinesTest, DriverFileVersionReadsTheDescriptionSafely) {
  pntest::Sandbox box;
  struct Case {
    const char* what;
    std::string content;
    std::string version;
  };
  // The version line stands behind 71680 filler bytes, so it is found only if the reader goes past
  // its limit.
  std::string late(70 * 1024, '%');
  late += "\n*FileVersion: \"9.9\"\n";
  // In the control byte case, dropping the two control bytes leaves "1[2J.0", 6 characters; 58 of
  // the 100 sevens follow, so the result is cut at 64.
  const Case cases[] = {
      {"version before name", "*PCFileName: \"A.PPD\"\r\n*FileVersion: \"2.0\"\r\n", "2.0"},
      {"name only", "*PPD-Adobe: \"4.3\"\n*PCFileName: \"A.PPD\"\n", "A.PPD"},
      {"neither", "*PPD-Adobe: \"4.3\"\n*ModelName: \"X\"\n", ""},
      {"first line counts", "*FileVersion: \"1\"\n*FileVersion: \"2\"\n", "1"},
      {"control bytes dropped, length kept", "*FileVersion: \"1\x1b[2J\x07.0" + std::string(100, '7') + "\"\n",
       "1[2J.0" + std::string(58, '7')},
      {"beyond the read limit", late, ""},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(box.WriteFile("d.ppd", c.content));
    EXPECT_EQ(DriverFileVersion(box.Path("d.ppd")), c.version) << c.what;
  }
  EXPECT_EQ(DriverFileVersion(box.Path("missing.ppd")), "");
  // A folder given in place of a file also yields an empty version.
  EXPECT_EQ(DriverFileVersion(box.root()), "");
}

}  // namespace
}  // namespace debrix

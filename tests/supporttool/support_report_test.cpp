/*
 * Builds whole support reports and checks their sections, line formats, printer table and import
 * folder test, and that no password gets into them. Install values come from a sandbox
 * installation, while the machine facts are fixed by SomeFacts, so the expected lines are the same
 * on every computer. ReadInstallValues has to run inside the sandbox before BuildReport, which
 * joins both sources into one text. That text still has plain \n line ends; the file the dialog
 * writes has CR LF.
 */
#include "supporttool/support_report.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "platform/fs/fs.h"
#include "platform/print/print.h"
#include "platform/text/sjis_literal.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;

namespace debrix {
namespace {

// Several expected lines depend on these values, so a change here needs a change there: 24 bits
// per pixel, for example, appear as 16777216 colours.
MachineFacts SomeFacts() {
  MachineFacts facts;
  facts.os.known = true;
  facts.os.name = "Debian GNU/Linux 12 (bookworm)";
  facts.os.major = 6;
  facts.os.minor = 1;
  facts.os.build = 55;
  facts.os.processorKeyFound = true;
  facts.os.processorIdentifier = "Some CPU";
  facts.os.processorVendor = "GenuineIntel";
  facts.os.processorMhz = 2400;
  facts.year = 2008, facts.month = 4, facts.day = 1;
  facts.japanTime = true;
  facts.screenWidth = 1024, facts.screenHeight = 768, facts.bitsPerPixel = 24;
  // Must not be empty, since a report without a browser version has one section fewer and other
  // section numbers.
  facts.browserVersion = "6.4.2";
  facts.proxyServer = "proxy.example:8080";
  facts.proxyEnable = 1;
  DriveFacts disk;
  disk.root = "/";
  disk.fileSystem = "ext4";
  // With a cluster size of 0 the drive line ends in 要調査 instead of a number.
  disk.total = 1000, disk.free = 500, disk.clusterSize = 0;
  facts.drives.push_back(disk);
  return facts;
}

// Collects the bracketed titles in the order they appear, so that a test can compare the whole
// sequence at once.
std::vector<std::string> Headers(const std::string& report) {
  std::vector<std::string> headers;
  for (std::size_t open = report.find("【"_sj); open != std::string::npos; open = report.find("【"_sj, open + 1)) {
    const std::size_t close = report.find("】"_sj, open);
    // The closing bracket takes 2 bytes in Shift_JIS, so the length runs to close + 2 to keep it
    // whole.
    headers.push_back(report.substr(open, close + 2 - open));
  }
  return headers;
}

TEST(SupportReportTest, EverySectionInOrderAndNoSecretOverTheSandboxInstall) {
  pntest::Sandbox box("install");
  ASSERT_TRUE(box.ok());
  InstallValues install;
  ASSERT_TRUE(ReadInstallValues(install));
  // The same value appears in the report as 0x00000226 (550).
  EXPECT_EQ(install.symbolVer, 0x226u);
  int steps = 0;
  const std::string report = BuildReport(install, SomeFacts(), [&] { ++steps; });
  // Ties the number of callbacks to the constant, so a step added to the report without adjusting
  // kReportSteps fails here.
  EXPECT_EQ(steps, kReportSteps - 1);

  const std::vector<std::string> expected = {
      "【1．マシン情報】"_sj,         "【2．時間情報】"_sj,
      "【3．カラー情報】"_sj,         "【4．メモリ情報】"_sj,
      "【5．システムフォルダ】"_sj,   "【6．WEB情報】"_sj,
      "【7．システムファイル情報】"_sj, "【8．ドライブ情報】"_sj,
      "【9．InstallShieldレジストリ情報】"_sj, "【10．InstallShieldファイル情報】"_sj,
      "【11．ペルマロNAVI(PC)レジストリ情報】"_sj, "【12．ペルマロNAVI(PC)ファイル情報】"_sj,
      "【13．プリンター情報】"_sj,    "【14．ImportData 出力フォルダ情報】"_sj,
  };
  // Comparing the whole lists catches a missing, an extra and a misplaced section alike.
  EXPECT_EQ(Headers(report), expected);
  EXPECT_EQ(report.rfind("【1．マシン情報】\n"_sj, 0), 0u);

  // Lines in their formats.
  const char* lines[] = {
      " OS              ：Debian GNU/Linux 12 (bookworm)\n"_sj,
      " Version         ：6.1\n BuildNumber     ：55\n PlatformId      ：0\n"_sj,
      " プロセッサ      ：Some CPU GenuineIntel ~2400 Mhz\n"_sj,
      " システムタイマー：2008/4/1\n タイムゾーン    ：日本\n"_sj,
      " デスクトップ領域：1024×768ピクセル\n カラーパレット  ：16777216色\n"_sj,
      " IEバージョン               ：6.4.2\n 自動設定スクリプトアドレス ：\n プロキシサーバを使用する   ：1\n"_sj
      " プロキシアドレス           ：proxy.example:8080\n"_sj,
      " /      HD      -       ext4                 1000             500 要調査\n"_sj,
      " SymbolVer             ：0x00000226 (550)\n"_sj,
      " SkinName              ：\"Cool Black\"\n"_sj,
      " MaxMyBox              ：0x000000c8 (200)\n"_sj,
      " GroupBoxDlgPos        ：0xffff0010 (-65520)\n"_sj,
      " Left                  ：0x00000000 (0)\n"_sj,
      " ApInfo                ：\n"_sj,
      " ServiceInfo           ：3B 20 73 65 72 76 69 63 65 20 74 61 62 6C 65 20 \n"_sj
      "                         6B 65 70 74 "_sj,
      " Password              ：(設定あり)\n"_sj,
      " DLP_Password          ：(設定あり)\n"_sj,
      " ProxyUserPasswd       ：(設定あり)\n"_sj,
      " \n [ HKEY_LOCAL_MACHINE\\SOFTWARE\\QUELMA\\XeltNet\\PC ]\n",
      " PelmaroNavi.ini        要調査"_sj,
      " Title.bmp              存在しません。  \n"_sj,
      "テストファイル出力チェック：成功\n"_sj,
  };
  // The entries are searched for as byte strings, some spanning several lines, which also fixes
  // the order within them. Registry numbers show the signed reading: 0xffff0010 is 65520 below
  // 2^32, hence -65520.
  for (const char* line : lines) {
    EXPECT_NE(report.find(line), std::string::npos) << line;
  }
  // Section 12 names every shared library the program runs with.
  const std::size_t files = report.find("【12．"_sj), printers = report.find("【13．"_sj);
  for (const char* library : {"libpn_platform_core.so", "libpn_platform_gui.so", "libpn_platform_web.so",
                              "libVistrel.so", "libParsora.so", "libStowen.so"}) {
    // The line start and the trailing space make the name match as a whole. A library that is not
    // found gives npos, the largest value, so the comparison below fails for it as well.
    const std::size_t at = report.find(std::string("\n ") + library + " ", files);
    EXPECT_LT(at, printers) << library;
  }
  // The report ends with the index line, without a line break.
  EXPECT_NE(report.find("インデックスファイル属性：存在しない"_sj), std::string::npos);
  EXPECT_NE(report.back(), '\n');

  // No password, scrambled or not, in any form.
  const std::string secrets[] = {"secret", "dlppw", "pxpass",
                                 "\xd4\xc2\xc4\xd5\xc2\xd3", "\xc3\xcb\xd7\xd7\xd0", "\xd7\xdf\xd7\xc6\xd4\xd4",
                                 "D4 C2 C4 D5 C2 D3", "C3 CB D7 D7 D0", "D7 DF D7 C6 D4 D4"};
  // Each password is looked for as plain text, as its stored scrambled bytes and as the hex that a
  // binary registry line would print.
  for (const std::string& secret : secrets) EXPECT_EQ(report.find(secret), std::string::npos) << secret;
}

TEST(SupportReportTest, WithoutABrowserVersionTheLaterSectionsMoveUp) {
  pntest::Sandbox box("install");
  InstallValues install;
  ASSERT_TRUE(ReadInstallValues(install));
  MachineFacts facts = SomeFacts();
  // Removes the heading of section 6 but not the proxy lines, which then follow section 5.
  facts.browserVersion.clear();
  // The step callback may be null.
  const std::string report = BuildReport(install, facts, nullptr);
  const std::vector<std::string> headers = Headers(report);
  // Asserted, because the checks below index up to 12.
  ASSERT_EQ(headers.size(), 13u);
  EXPECT_EQ(headers[5], std::string("【6．システムファイル情報】"_sj));
  EXPECT_EQ(headers[12], std::string("【13．ImportData 出力フォルダ情報】"_sj));
  // The proxy lines stand directly under section 5.
  EXPECT_NE(report.find("\n 自動設定スクリプトアドレス ："_sj), std::string::npos);
  // Together with the next check this places the proxy lines between the headings of sections 5
  // and 6.
  EXPECT_LT(report.find("【5．"_sj), report.find("自動設定"_sj));
  EXPECT_GT(report.find("【6．"_sj), report.find("自動設定"_sj));
}

TEST(SupportReportTest, PrinterSectionHasOneLinePerPrinterWithTheDefaultMarked) {
  pntest::Sandbox box("install");
  // The text in brackets is the file version if there is one, else the PCFileName, else nothing.
  // The three files cover this order: 1.5 wins over LASER.PPD although it comes later, ink gives
  // INK.PPD, and bare gives empty brackets.
  ASSERT_TRUE(box.WriteFile("ppd/laser.ppd", "*PPD-Adobe: \"4.3\"\r\n*PCFileName: \"LASER.PPD\"\r\n*FileVersion: \"1.5\"\r\n"));
  ASSERT_TRUE(box.WriteFile("ppd/ink.ppd", "*PPD-Adobe: \"4.3\"\n*PCFileName: \"INK.PPD\"\n"));
  ASSERT_TRUE(box.WriteFile("ppd/bare.ppd", "*PPD-Adobe: \"4.3\"\n"));
  const std::string laser = box.Path("ppd/laser.ppd"), ink = box.Path("ppd/ink.ppd"), bare = box.Path("ppd/bare.ppd");
  // 49 bytes whose last double-byte character straddles column 48, and 43
  // whose last one straddles column 42.
  std::string wide = "A", wideDefault = "B";
  // 1 + 24 × 2 = 49 bytes. A cut at 48 would split the last character, so 47 bytes stay and one
  // space fills the column.
  for (int i = 0; i < 24; ++i) wide += "ぷ"_sj;
  // 1 + 21 × 2 = 43 bytes. The default mark with its space needs 7 of the 48 columns; the name is
  // cut to 41, since byte 42 would be half a character.
  for (int i = 0; i < 21; ++i) wideDefault += "ぷ"_sj;

  struct Case {
    plat::print::InstalledPrinter printer;
    std::string line;
  };
  // Name columns are 48 wide, so "Laser 4000" gets 38 spaces and "Gone" 44. A driver path that
  // does not exist and an empty path give the same message.
  const Case cases[] = {
      {{"laser", "Laser 4000", laser, false}, " " + std::string("Laser 4000") + std::string(38, ' ') + " " + laser + "(1.5)"},
      {{"ink", wide, ink, false}, " " + wide.substr(0, 47) + "  " + ink + "(INK.PPD)"},
      {{"bare", wideDefault, bare, true}, " " + wideDefault.substr(0, 41) + " (標準)"_sj + " " + bare + "()"},
      {{"gone", "Gone", box.Path("ppd/gone.ppd"), false}, " Gone" + std::string(44, ' ') + " ファイルは存在しません。"_sj},
      {{"ipp", "ipp", "", false}, " ipp" + std::string(45, ' ') + " ファイルは存在しません。"_sj},
  };
  std::vector<plat::print::InstalledPrinter> printers;
  std::string expected = std::string(" プリンター名                                     ドライバで使用されるファイル\n"_sj) +
                         " ------------------------------------------------ ------------------------------------------------\n";
  for (const Case& c : cases) {
    printers.push_back(c.printer);
    expected += c.line + "\n";
  }
  InstallValues install;
  ASSERT_TRUE(ReadInstallValues(install));
  plat::print::SetInstalledPrintersForTest(printers);
  const std::string report = BuildReport(install, SomeFacts(), nullptr);
  // The real printer list comes back before the checks, because a failing ASSERT leaves the test
  // at once and would otherwise keep the made-up list for later tests.
  plat::print::SetInstalledPrintersForTest(std::nullopt);

  const std::size_t head = report.find("【13．プリンター情報】\n"_sj);
  ASSERT_NE(head, std::string::npos);
  const std::size_t begin = report.find('\n', head) + 1;
  // The search text starts with the line break of the empty line before section 14, so the slice
  // ends right after the last printer line and an extra line would show.
  const std::size_t end = report.find("\n【14．"_sj, begin);
  ASSERT_NE(end, std::string::npos);
  EXPECT_EQ(report.substr(begin, end - begin), expected);
}

TEST(SupportReportTest, ImportFolderWriteTest) {
  pntest::Sandbox box;
  const std::string appData = box.Path("AppData");
  // Makes AppData itself exist, so that the check has only the folders below it to create and
  // remove.
  ASSERT_TRUE(box.WriteFile("AppData/.keep", ""));
  // Fresh: every folder is made and removed again.
  std::string out = ImportFolderCheck(appData);
  EXPECT_EQ(out, "出力フォルダパス："_sj + appData + "\n" + "テストファイル出力チェック：成功\n"_sj +
                     "インデックスファイル属性：存在しない"_sj);
  EXPECT_FALSE(plat::fs::Exists(appData + "/QUELMA"));

  // An existing folder with a read-only index: only the test file comes and goes.
  ASSERT_TRUE(box.WriteFile("AppData/QUELMA/XELT/IMPORT/import.idx", "x"));
  // Mode 0444 is 0x124 in hex, the FileInfo value expected below; 0644, set further down, is
  // 0x1a4.
  ASSERT_EQ(chmod(box.Path("AppData/QUELMA/XELT/IMPORT/import.idx").c_str(), 0444), 0);
  out = ImportFolderCheck(appData);
  EXPECT_NE(out.find("成功"_sj), std::string::npos);
  EXPECT_NE(out.find("インデックスファイル属性：読み取り専用(FileInfo：0x124)"_sj), std::string::npos) << out;
  // The folder was there before the check, so it has to be there afterwards too.
  EXPECT_TRUE(plat::fs::IsDirectory(appData + "/QUELMA/XELT/IMPORT"));
  EXPECT_FALSE(plat::fs::Exists(appData + "/QUELMA/XELT/IMPORT/pelmaroNaviImportTextFile.txt"));
  ASSERT_EQ(chmod(box.Path("AppData/QUELMA/XELT/IMPORT/import.idx").c_str(), 0644), 0);
  EXPECT_NE(ImportFolderCheck(appData).find("読み取り専用ではない(FileInfo：0x1a4)"_sj), std::string::npos);

  // A folder that cannot be written: the first failure is named.
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(box.Path("AppData/QUELMA/XELT").c_str(), 0555), 0);
    // Creating a file needs write permission on the folder that holds it, so this mode makes the
    // test file fail. Root is left out because the mode would not stop it.
    ASSERT_EQ(chmod(box.Path("AppData/QUELMA/XELT/IMPORT").c_str(), 0555), 0);
    out = ImportFolderCheck(appData);
    EXPECT_NE(out.find("テストファイル出力チェック：失敗（"_sj + appData +
                       "/QUELMA/XELT/IMPORT/pelmaroNaviImportTextFile.txt ファイル（テスト用ファイル）作成失敗）\n"_sj),
              std::string::npos)
        << out;
  }
}

}  // namespace
}  // namespace debrix

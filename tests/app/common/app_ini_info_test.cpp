/*
 * Tests CAppIniInfo, which reads the program's ini file, its side lists, the skin folder and the
 * link file, against files in a sandbox. One test checks the installed fixture value by value; the
 * others write small files and check one rule each. They load an ini first and call ReadSkinList
 * or ReadBuyUrlFile on the same object afterwards, since those calls add to or replace what Load
 * gave. Texts are compared as CP932.
 */
#include "app/common/app_ini_info.h"

#include <gtest/gtest.h>

#include "app/common/setting_texts.h"
#include "platform/text/sjis_literal.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;

namespace {

class AppIniInfoTest : public testing::Test {
 protected:
  // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on a sandbox
  // that could not be set up.
  void SetUp() override { ASSERT_TRUE(sandbox_->ok()); }

  // Loads an ini text written to a folder without side files.
  CAppIniInfo LoadText(std::string_view text) {
    // Each call overwrites the same ini, but other files in "Other" stay for the rest of the test
    // and are picked up by the next load.
    sandbox_->WriteFile("Other/Test.ini", text);
    CAppIniInfo info;
    // EXPECT and not ASSERT, because the ASSERT macros return without a value and cannot stand in
    // a function that returns one.
    EXPECT_EQ(info.Load(sandbox_->Path("Other/Test.ini"), sandbox_->Path("Skin")), 1);
    return info;
  }
  CAppIniInfo LoadInstalled() {
    CAppIniInfo info;
    EXPECT_EQ(info.Load(sandbox_->Path("Bin/PelmaroNavi.ini"), sandbox_->Path("Skin")), 1);
    return info;
  }

  // GoogleTest builds a new fixture object for each test, so each one starts with its own sandbox.
  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
};

TEST_F(AppIniInfoTest, FixtureGivesEveryValueItsSpecifiedValue) {
  CAppIniInfo info = LoadInstalled();
  EXPECT_TRUE(info.GetMessages().empty());
  const AppIniValues& v = info.Values();
  EXPECT_EQ(v.toolTip, "ペルマロ会員ページ"_sj);
  EXPECT_EQ(v.homePage, "home.ini.example/member");
  EXPECT_EQ(v.dodeZezeHP, "dodezeze.ini.example/top");
  EXPECT_EQ(info.GetVersionText(), "6.14");
  // LayerName.inf replaces the ini's layer list; there is no ScaleName.inf.
  ASSERT_EQ(v.layerCount, 2);
  // Indexes count from 0 while the keys count from 1, so index 1 is the second layer. An index
  // equal to the count, or a negative one, gives null.
  EXPECT_EQ(*info.GetLayerFile(1), "Layer02.inf");
  EXPECT_EQ(info.GetLayerFile(2), nullptr);
  ASSERT_EQ(v.bandCount, 2);
  EXPECT_EQ(*info.GetBandName(1), "ブロードバンド"_sj);
  EXPECT_EQ(info.GetBandName(-1), nullptr);
  EXPECT_EQ(v.previewSizeX, 400);
  EXPECT_EQ(v.previewSizeY, 300);
  EXPECT_EQ(v.previewExtraKey, "extra");
  EXPECT_EQ(v.previewExtraTitle, "詳細情報"_sj);
  ASSERT_NE(info.GetImportFolder(), nullptr);
  // A relative folder is placed below the sandbox's "Bin".
  EXPECT_EQ(*info.GetImportFolder(), sandbox_->root() + "/Bin/Import");
  EXPECT_EQ(v.importMaxCount, 10000);  // 0 gives 10000
  EXPECT_EQ(v.importFileMaxCount, 500);
  EXPECT_EQ(v.importLogOutput, 1);
  EXPECT_EQ(v.exportFlags, kExportCsv | kExportPoix | kExportCoordinateOff | kExportUnit);
  EXPECT_EQ(v.internaviName, "インターナビ"_sj);
  EXPECT_EQ(v.internaviAddress, "internavi.ini.example");
  EXPECT_EQ(v.carwingsName, "");
  EXPECT_EQ(v.defaultSkin, "Cool Black");
  EXPECT_EQ(v.toolBarX, 120);
  EXPECT_EQ(v.toolBarY, 0);
  EXPECT_EQ(v.startURL, "start.ini.example/top");
  EXPECT_EQ(v.supportURL, "support.ini.example/help");
  EXPECT_EQ(v.dlpExpURL, "");
  EXPECT_EQ(v.firstBootupURL, "first.ini.example/welcome");
  EXPECT_EQ(info.GetOnlineHelpURL(), "help.ini.example/online");
  EXPECT_EQ(v.button1, "button1.ini.example");
  EXPECT_EQ(v.button2, "button2.ini.example");
  EXPECT_EQ(v.context, 0);
  EXPECT_EQ(v.dradrop, 1);
  EXPECT_EQ(v.dodezezeTab, 1);
  EXPECT_EQ(v.historyTab, 0);
  EXPECT_EQ(v.bpAutoRun, "auto");
  EXPECT_EQ(v.pedestrianFlag, 1);

  EXPECT_EQ(info.ReadSkinList(), 2);
  EXPECT_EQ(*info.GetSkinName(0), "Cool Black");
  EXPECT_EQ(*info.GetSkinName(1), "Simple");
  EXPECT_EQ(info.GetSkinName(2), nullptr);

  EXPECT_TRUE(info.ReadBuyUrlFile());
  EXPECT_EQ(info.Values().buyValid, 1);
  EXPECT_EQ(info.Values().buyURL, "buy.example/shop");  // spaces inside the address go too
  // The address is kept even though its flag is 0; flag and address are read independently.
  EXPECT_EQ(info.Values().passValid, 0);
  EXPECT_EQ(info.Values().passURL, "pass.example/reissue");
  // The ini gave home.ini.example/member above; the link file's member entry has replaced it.
  EXPECT_EQ(info.Values().homePage, "member.example/top");
}

TEST_F(AppIniInfoTest, MissingFileGivesDefaultsAndAMessage) {
  CAppIniInfo info;
  const std::string path = sandbox_->Path("Other/Missing.ini");
  // Load returns 1 for a missing file too, so the failure can be seen only in the messages.
  EXPECT_EQ(info.Load(path, sandbox_->Path("NoSkins")), 1);
  ASSERT_EQ(info.GetMessages().size(), 1u);
  EXPECT_EQ(info.GetMessages()[0], path + "の読み込みに失敗しました"_sj);
  const AppIniValues& v = info.Values();
  EXPECT_EQ(v.versionText, "?.?.?");
  EXPECT_EQ(v.layerCount, 0);
  EXPECT_EQ(v.importMaxCount, 10000);
  EXPECT_EQ(v.exportFlags, kExportCoordinate | kExportUnit);
  EXPECT_EQ(v.defaultSkin, "Cool Black");
  EXPECT_EQ(v.context, 1);
  EXPECT_EQ(v.historyTab, 1);
  EXPECT_EQ(info.ReadSkinList(), 0);  // no skin folder
  EXPECT_EQ(info.GetSkinName(0), nullptr);
}

TEST_F(AppIniInfoTest, ValueRules) {
  struct Case {
    const char* text;
    // A pointer to member lets each row name the field it checks, so one loop covers them all.
    int AppIniValues::*member;
    int expected;
  } cases[] = {
      {"[IMPORT]\nMaxCount=abc\n", &AppIniValues::importMaxCount, 10000},
      {"[IMPORT]\nMaxCount=\n", &AppIniValues::importMaxCount, 10000},
      {"[IMPORT]\nMaxCount=500\n", &AppIniValues::importMaxCount, 500},
      {"[IMPORT]\nFileMaxCount=0\n", &AppIniValues::importFileMaxCount, 10000},
      {"[IMPORT]\nLogOutput=5\n", &AppIniValues::importLogOutput, 1},
      {"[IMPORT]\nLogOutput=-1\n", &AppIniValues::importLogOutput, 0},
      {"[DEFAULT]\nToolBar=120\n", &AppIniValues::toolBarX, 120},
      {"[DEFAULT]\nToolBar=120\n", &AppIniValues::toolBarY, 0},
      {"[DEFAULT]\nToolBar=7,9\n", &AppIniValues::toolBarY, 9},
      {"[LAYER]\nLayerIniNum=x\n", &AppIniValues::layerCount, 0},
  };
  // The temporary object lives until the end of the full expression, so reading through the
  // reference from Values() is valid here.
  for (const Case& c : cases) EXPECT_EQ(LoadText(c.text).Values().*c.member, c.expected) << c.text;

  struct FlagCase {
    const char* text;
    unsigned expected;
  } flags[] = {
      {"[EXPORT]\nCoordinate=0\n", kExportCoordinateOff | kExportUnit},
      {"[EXPORT]\nCoordinate=3\nUnit=0\n", kExportCoordinate | kExportUnitOff},
      {"[EXPORT]\ncsv=1\nqpo=2\ng-xml=1\nmspoix=1\nmemstickpoix=1\njpeg=-1\n",
       kExportCsv | kExportQpo | kExportGXml | kExportMsPoix | kExportMemStickPoix | kExportCoordinate | kExportUnit},
  };
  // A switch that is absent keeps its default: the first row sets Coordinate alone and still
  // expects kExportUnit. In the last row qpo=2 counts as on, while jpeg=-1 adds no flag.
  for (const FlagCase& c : flags) EXPECT_EQ(LoadText(c.text).Values().exportFlags, c.expected) << c.text;
}

TEST_F(AppIniInfoTest, ListsWithMissingEntriesAndSideFiles) {
  CAppIniInfo info = LoadText("[LAYER]\nLayerIniNum=3\nLayerFile1=a.inf\nLayerFile3=c.inf\n[CONNECTIONBAND]\nBandNum=1\nBand1=x\n");
  ASSERT_EQ(info.Values().layers.size(), 3u);
  // LayerFile2 is missing, but its place is kept as an empty name, so LayerFile3 stays at index 2.
  EXPECT_EQ(*info.GetLayerFile(1), "");
  EXPECT_EQ(*info.GetLayerFile(2), "c.inf");
  EXPECT_EQ(info.GetLayerFile(3), nullptr);

  // A side file in the ini's folder replaces its list; the overlay's copy
  // wins over it.
  sandbox_->WriteFile("Other/ScaleName.inf", "[CONNECTIONBAND]\nBandNum=2\nBand1=p\nBand2=q\n");
  info = LoadText("[CONNECTIONBAND]\nBandNum=1\nBand1=x\n");
  EXPECT_EQ(info.Values().bandCount, 2);
  EXPECT_EQ(*info.GetBandName(1), "q");
  sandbox_->WriteFile("Overlay/ScaleName.inf", "[CONNECTIONBAND]\nBandNum=1\nBand1=overlay\n");
  info = LoadText("[CONNECTIONBAND]\nBandNum=1\nBand1=x\n");
  EXPECT_EQ(info.Values().bandCount, 1);
  EXPECT_EQ(*info.GetBandName(0), "overlay");
  // No LayerName.inf was written to "Other", so there is nothing to read.
  EXPECT_FALSE(info.ReadLayerNameFile(sandbox_->Path("Other/LayerName.inf")));

  // A count beyond reason is cut instead of read without bound.
  info = LoadText("[LAYER]\nLayerIniNum=2000000000\n");
  EXPECT_EQ(info.Values().layerCount, 1024);
}

TEST_F(AppIniInfoTest, ImportFolder) {
  // "0" means no import folder and gives null, while an empty value gives a pointer to an empty
  // text; callers have to keep the two apart.
  EXPECT_EQ(LoadText("[IMPORT]\nFolder=0\n").GetImportFolder(), nullptr);
  EXPECT_EQ(*LoadText("[IMPORT]\nFolder=\n").GetImportFolder(), "");
  EXPECT_EQ(*LoadText("[IMPORT]\nFolder=Import\n").GetImportFolder(), sandbox_->root() + "/Bin/Import");
  // A drive letter, a leading double backslash or a leading slash marks a full path, which is
  // returned unchanged.
  EXPECT_EQ(*LoadText("[IMPORT]\nFolder=D:\\Import\n").GetImportFolder(), "D:\\Import");
  EXPECT_EQ(*LoadText("[IMPORT]\nFolder=\\\\server\\share\n").GetImportFolder(), "\\\\server\\share");
  EXPECT_EQ(*LoadText("[IMPORT]\nFolder=/srv/import\n").GetImportFolder(), "/srv/import");
}

// The home page survives only with valid=1 under [member]: with an address it is replaced, without
// one the ini's page stays. In the other cases it ends up empty, even when there is no link file
// and the result is false.
TEST_F(AppIniInfoTest, LinkFileRules) {
  struct Case {
    std::optional<std::string> file;  // none: no link file
    bool result;
    int buyValid;
    std::string buyURL, homePage;
  } cases[] = {
      {std::nullopt, false, 0, "", ""},
      {"", false, 0, "", ""},
      {"[member]\r\nvalid=1\r\n", true, 0, "", "home.ini.example/member"},  // flag without address: ini page kept
      {"[member]\r\nURL=m.example\r\n", true, 0, "", ""},                     // no flag: no home page
      {"[MEMBER]\r\nvalid=1\r\nURL=m.example\r\n", true, 0, "", ""},          // not the member section
      {"[buy]\r\nvalid = 2\r\nvalid=11\r\nURL=\r\n", true, 0, "", ""},        // ignored lines
      {"[buy]\n\t valid\x81\x40=\x81\x40" "1 \nURL = a b .example\n", true, 1, "ab.example", ""},
      {"valid=1\nURL=x\n[buy]\n;valid=1\n", true, 0, "", ""},  // before a section; a comment
      {"[buy]\rvalid=1\r\r[other]\rURL=x\r[member]\nvalid=1\nURL=m\n", true, 1, "", "m"},
  };
  // In the last row a lone CR ends a line too: URL=x falls under [other], so the buy address stays
  // empty, while the member entry gives "m". The rows with 2 and 11 show that a flag must be
  // exactly 1.
  for (const Case& c : cases) {
    // The file of the previous row, or the fixture's own in the first one, has to be deleted for
    // the row without a link file.
    if (c.file) sandbox_->WriteFile("Windows/BUYURL.dat", *c.file); else std::remove(sandbox_->Path("Windows/BUYURL.dat").c_str());
    // Loaded anew for each row, because ReadBuyUrlFile changes the values in the object.
    CAppIniInfo info = LoadInstalled();
    const std::string label = c.file ? *c.file : "(none)";
    EXPECT_EQ(info.ReadBuyUrlFile(), c.result) << label;
    EXPECT_EQ(info.Values().buyValid, c.buyValid) << label;
    EXPECT_EQ(info.Values().buyURL, c.buyURL) << label;
    EXPECT_EQ(info.Values().homePage, c.homePage) << label;
  }
}

}  // namespace

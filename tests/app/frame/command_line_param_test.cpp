#include "app/frame/command_line_param.h"

#include <gtest/gtest.h>


#include "platform/text/sjis_literal.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;

namespace {

struct ParseCase {
  const char* text;
  int result;
  int type;
  std::int32_t lon1, lat1, lon2, lat2;
  char kind;
  const char* icon;
  int palette;
};

TEST(CommandLineParam, ParsesTheCommandsAndRefusesWhatCannotBeRead) {
  const ParseCase cases[] = {
      // Seconds are thousandths exact; digits past the third decimal are cut.
      {"1 tokyo second 500.5/400.25 k 1 0", 0, 1, 500500, 400250, 0, 0, 'k', "1", 0},
      {"1 tokyo second 1.0059/2 g", 0, 1, 1005, 2000, 0, 0, 'g', "0", 0},
      // Degrees, minutes, seconds: (m*60 + d*3600 + s) * 1000.
      {"1 tokyo dms 139,50,0.5/35,40,0", 0, 1, (50 * 60 + 139 * 3600) * 1000 + 500, (40 * 60 + 35 * 3600) * 1000, 0, 0,
       0, "0", 0},
      {"2 tokyo second 100/200 300/400 2/\"a b.ico\" 10", 0, 2, 100000, 200000, 300000, 400000, 0, "2/a b.ico", 10},
      {"1 wgs84 second 1/2", CCommandLineParam::kBadCoordinateSystem, 1, 0, 0, 0, 0, 0, "0", 0},
      {"1 tokyo minute 1/2", CCommandLineParam::kBadUnit, 1, 0, 0, 0, 0, 0, "0", 0},
      {"1 tokyo second 1/2/3", CCommandLineParam::kBadPosition, 1, 0, 0, 0, 0, 0, "0", 0},
      {"1 tokyo second 1x/2", CCommandLineParam::kBadPosition, 1, 0, 0, 0, 0, 0, "0", 0},
      {"1 tokyo second 1.2.3/2", CCommandLineParam::kBadPosition, 1, 0, 0, 0, 0, 0, "0", 0},
      {"1 tokyo dms 139,50/35,40,0", CCommandLineParam::kBadPosition, 1, 0, 0, 0, 0, 0, "0", 0},
      // Values past the 32-bit range are refused, never wrapped.
      {"1 tokyo second 2147483.647/1", 0, 1, 2147483647, 1000, 0, 0, 0, "0", 0},
      {"1 tokyo second 2147483.648/1", CCommandLineParam::kBadPosition, 1, 0, 0, 0, 0, 0, "0", 0},
      {"1 tokyo second 18446744073709551617/1", CCommandLineParam::kBadPosition, 1, 0, 0, 0, 0, 0, "0", 0},
      {"1 tokyo dms 596524,0,0/1,0,0", CCommandLineParam::kBadPosition, 1, 0, 0, 0, 0, 0, "0", 0},
      {"1 tokyo second 1/2 a", CCommandLineParam::kBadMapKind, 1, 1000, 2000, 0, 0, 0, "0", 0},
      {"1 tokyo second 1/2 r", CCommandLineParam::kBadMapKind, 1, 1000, 2000, 0, 0, 0, "0", 0},
      {"1 tokyo second 1/2 q 0 00", CCommandLineParam::kBadPalette, 1, 1000, 2000, 0, 0, 'q', "0", 0},
      {"1 tokyo second 1/2 q 0 x", CCommandLineParam::kBadPalette, 1, 1000, 2000, 0, 0, 'q', "0", 0},
      {"1 tokyo second 1/2 q 0 11", CCommandLineParam::kBadPalette, 1, 1000, 2000, 0, 0, 'q', "0", 0},
      {"9 7", 0, 9, 0, 0, 0, 0, 0, "0", 7},
      {"", 0, 0, 0, 0, 0, 0, 0, "0", 0},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    CCommandLineParam p;
    EXPECT_EQ(p.Parse(c.text), c.result);
    EXPECT_EQ(p.type, c.type);
    std::int32_t lon = -1, lat = -1;
    p.GetPosition(1, &lon, &lat);
    EXPECT_EQ(lon, c.lon1);
    EXPECT_EQ(lat, c.lat1);
    p.GetPosition(2, &lon, &lat);
    EXPECT_EQ(lon, c.lon2);
    EXPECT_EQ(lat, c.lat2);
    EXPECT_EQ(p.mapKind, c.kind);
    EXPECT_EQ(p.iconText, c.icon);
    EXPECT_EQ(p.palette, c.palette);
    p.GetPosition(3, &lon, &lat);
    EXPECT_EQ(lon, 0);
    EXPECT_EQ(lat, 0);
  }
  CCommandLineParam p;
  EXPECT_EQ(p.Parse(nullptr), CCommandLineParam::kNoText);
}

TEST(CommandLineParam, QuotedArgumentsStayWholeAndLoseTheirQuotes) {
  CCommandLineParam p;
  ASSERT_EQ(p.Parse("  7   \"/home/u/my points.csv\"  k  \"1/icon file.ico\" \"\" 10 "), 0);
  EXPECT_EQ(p.type, 7);
  EXPECT_EQ(p.text, "/home/u/my points.csv");
  EXPECT_EQ(p.mapKind, 'k');
  EXPECT_EQ(p.iconFile, "icon file.ico");
  // An argument of quotes only is an argument: it is the (empty) layer name.
  EXPECT_EQ(p.layerName, "");
  EXPECT_EQ(p.palette, 10);

  ASSERT_EQ(p.Parse("8 /data/points g Road 0"), 0);
  EXPECT_EQ(p.text, "/data/points");
  EXPECT_EQ(p.layerName, "Road");
  EXPECT_TRUE(p.iconFile.empty());  // the previous command's fields are cleared
  EXPECT_EQ(p.Parse((std::string("3 \"") + "東京駅"_sj + "\" h").c_str()), 0);
  EXPECT_EQ(p.text, std::string("東京駅"_sj));
}

TEST(CommandLineParam, TypeThousandListsTheNamedFilesThatExist) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.WriteFile("in/a b.csv", "x"));
  const std::string a = box.Path("in/a b.csv");
  const std::string cmd = "1000 \"" + a + "\" " + box.Path("in") + " " + box.Path("in/missing.csv");
  CCommandLineParam p;
  ASSERT_EQ(p.Parse(cmd.c_str()), 0);
  EXPECT_EQ(p.type, 1000);
  EXPECT_EQ(p.files, std::vector<std::string>{a});
}

// A command handed over by a later start names files relative to that
// start's working folder: the local paths are taken from there, URLs and
// absolute paths as they are.
TEST(CommandLineParam, RelativePathsAreTakenFromTheGivenWorkingFolder) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.WriteFile("sender/in/a.csv", "x"));
  ASSERT_TRUE(box.WriteFile("elsewhere/b.csv", "x"));
  const std::string sender = box.Path("sender");
  const std::string absolute = box.Path("elsewhere/b.csv");
  CCommandLineParam p;
  ASSERT_EQ(p.Parse("7 \"in/my points.csv\" k 1/in/mark.ico", sender), 0);
  EXPECT_EQ(p.text, sender + "/in/my points.csv");
  EXPECT_EQ(p.iconFile, sender + "/in/mark.ico");
  ASSERT_EQ(p.Parse("7 http://127.0.0.1/files/x.csv k http://127.0.0.1/files/x.ico", sender), 0);
  EXPECT_EQ(p.text, "http://127.0.0.1/files/x.csv");
  EXPECT_EQ(p.iconFile, "http://127.0.0.1/files/x.ico");
  ASSERT_EQ(p.Parse("8 in", sender), 0);
  EXPECT_EQ(p.text, sender + "/in");
  ASSERT_EQ(p.Parse(("1000 in/a.csv b.csv " + absolute).c_str(), sender), 0);
  EXPECT_EQ(p.files, (std::vector<std::string>{sender + "/in/a.csv", absolute}));
  ASSERT_EQ(p.Parse("1 tokyo second 1/2 k 2/in/mark.ico", sender), 0);
  EXPECT_EQ(p.iconText, "2/" + sender + "/in/mark.ico");
  ASSERT_EQ(p.Parse("3 in/a.csv k 2/http://127.0.0.1/m.ico", sender), 0);
  EXPECT_EQ(p.text, "in/a.csv");  // a search text, not a path
  EXPECT_EQ(p.iconText, "2/http://127.0.0.1/m.ico");
  // Without a working folder the paths stay as written.
  ASSERT_EQ(p.Parse("8 in"), 0);
  EXPECT_EQ(p.text, "in");
}

}  // namespace

#include "app/common/app_ini_values.h"
#include "app/frame/export_filter.h"

namespace {

TEST(ExportFilter, FiltersAndExtensionsFollowTheEnabledFormatsInOneOrder) {
  const unsigned all = kExportCsv | kExportQpo | kExportGXml | kExportPoix | kExportJpeg | kExportMsPoix |
                       kExportMemStickPoix;
  // Routes: CSV and POIX only; an empty filter when neither is enabled.
  EXPECT_EQ(ExportFilterText(all, 0, false),
            std::string("CSV ファイル (ｶﾝﾏ区切り) (*.csv)|*.csv|"_sj) + "POIX ファイル (*.poix;*.poi)|*.poix;*.poi||"_sj);
  EXPECT_EQ(ExportFilterText(kExportQpo | kExportMsPoix, 0, false), "");
  // The route dialogs pass their filter index + 1 with routes set.
  EXPECT_EQ(ExportExtension(all, 2, true), ".csv");
  EXPECT_EQ(ExportExtension(all, 3, true), ".poix");
  EXPECT_EQ(ExportExtension(kExportPoix, 2, true), ".poix");
  // Points: link list, CSV, package, POIX, the two XML formats; "g-xml"
  // and "jpeg" take no line, so each line's extension is its own.
  const std::string points = ExportFilterText(all, 1, false);
  EXPECT_LT(points.find("|*.txt|"), points.find("*.csv"));
  const char* expected[] = {".txt", ".csv", ".qpo", ".poix", ".xml", ".xml", ""};
  for (int i = 1; i <= 7; ++i) EXPECT_EQ(ExportExtension(all, i, false), expected[i - 1]) << i;
  // The import dialogs list every format.
  const std::string import = ExportFilterText(kExportCsv, 0, true);
  for (const char* pattern : {"*.csv", "*.qpo", "*.poix", "*.xml", "*.jpg", "*.pnv"})
    EXPECT_NE(import.find(pattern), std::string::npos) << pattern;
}

}  // namespace

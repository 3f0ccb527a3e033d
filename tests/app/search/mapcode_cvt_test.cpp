// The MapCode converter over a table of fictitious zones: the split of the
// digits into zone, block and unit, the cell arithmetic, the refinement
// digits, each failure reason, the table format and where it is looked up.
#include "app/search/mapcode_cvt.h"

#include <gtest/gtest.h>

#include "platform/fs/fs.h"
#include "tests/support/sandbox.h"

namespace {

// Zone 0 at 35°40′00″N 139°45′00″E, zone 12 one zone further east.
constexpr char kTable[] =
    "# fictitious zones for the tests\n"
    "0, 128400, 503100\n"
    "\n"
    "12 128400 504000\r\n"
    "123456,129300,503100\n";

constexpr long kSec = 1000;

TEST(MapCodeCvtTest, DigitsSplitIntoZoneBlockAndUnitCells) {
  CMapCodeCvt cvt;
  ASSERT_TRUE(cvt.SetTable(kTable));
  EXPECT_EQ(3u, cvt.ZoneCount());
  struct Case {
    const char* code;
    long latSec, lonSec;  // the lower-left corner of the 1" cell
  } cases[] = {
      {"000000", 128400, 503100},                      // no zone digits: zone 0, first block, first unit
      {"000001", 128400, 503101},                      // unit 1: one column east
      {"000030", 128401, 503100},                      // unit 30: one row north
      {"000899", 128400 + 29, 503100 + 29},            // the last unit
      {"001000", 128400, 503100 + 30},                 // block 1: 30" east
      {"031000", 128400 + 30, 503100 + 30},            // block 31: one block north and east
      {"12000000", 128400, 504000},                    // zone 12
      {"012000000", 128400, 504000},                   // a leading zero in the zone
      {"123456899899", 129300 + 29 * 30 + 29, 503100 + 29 * 30 + 29},
  };
  for (const Case& c : cases) {
    long lon = 0, lat = 0;
    ASSERT_EQ(1, cvt.MapcodeToPoint(c.code, &lon, &lat, 1)) << c.code;
    // The centre of the cell.
    EXPECT_EQ(c.lonSec * kSec + 500, lon) << c.code;
    EXPECT_EQ(c.latSec * kSec + 500, lat) << c.code;
  }
}

TEST(MapCodeCvtTest, RefinementDigitsCutTheUnitIntoNine) {
  CMapCodeCvt cvt;
  ASSERT_TRUE(cvt.SetTable(kTable));
  const long lon0 = 503100 * kSec, lat0 = 128400 * kSec;
  struct Case {
    const char* code;
    long lon, lat;
  } cases[] = {
      {"000000*0", lon0 + 167, lat0 + 167},          // lower-left ninth: centre at 1/6"
      {"000000*4", lon0 + 500, lat0 + 500},          // the middle ninth
      {"000000*2", lon0 + 833, lat0 + 167},          // lower right
      {"000000*6", lon0 + 167, lat0 + 833},          // upper left
      {"000000*88", lon0 + 944, lat0 + 944},         // upper right of upper right: 17/18"
      {"000000*", lon0 + 500, lat0 + 500},           // no digits: the whole unit
  };
  for (const Case& c : cases) {
    long lon = 0, lat = 0;
    ASSERT_EQ(1, cvt.MapcodeToPoint(c.code, &lon, &lat, 1)) << c.code;
    EXPECT_EQ(c.lon, lon) << c.code;
    EXPECT_EQ(c.lat, lat) << c.code;
  }
}

TEST(MapCodeCvtTest, FailuresGiveTheirReasons) {
  CMapCodeCvt cvt;
  ASSERT_TRUE(cvt.SetTable(kTable));
  struct Case {
    const char* code;
    int reason;
  } cases[] = {
      {"5000000", kMapCodeNoZone},        // zone 5 is not in the table
      {"000900", kMapCodeNoPosition},     // unit 900 is outside the 30 x 30 grid
      {"900000", kMapCodeNoPosition},     // block 900
      {"12345", kMapCodeNoPosition},      // too short to name a block and a unit
      {"000000*9", kMapCodeNoPosition},   // refinement digits run 0-8
      {"000000*123", kMapCodeLongHR},     // three refinement digits
      {"000000*1234", kMapCodeLongHR},
  };
  for (const Case& c : cases) {
    long lon = 7, lat = 7;
    EXPECT_EQ(0, cvt.MapcodeToPoint(c.code, &lon, &lat, 1)) << c.code;
    EXPECT_EQ(c.reason, CMapCodeCvt::LastError()) << c.code;
    EXPECT_EQ(7, lon) << c.code;
  }
}

TEST(MapCodeCvtTest, MalformedTableIsRefusedAndTheFileIsFoundPerUserFirst) {
  CMapCodeCvt cvt;
  long lon = 0, lat = 0;
  EXPECT_FALSE(cvt.SetTable("1,2\n"));
  EXPECT_FALSE(cvt.SetTable("1,2,x\n"));
  EXPECT_FALSE(cvt.SetTable("-1,2,3\n"));
  // A corner must lie where a zone of 900" x 900" fits on the globe's
  // northern and eastern quarter, and a zone number must be one a code
  // can name (12 digits): a table with any other value is refused whole.
  for (const char* outside : {"0,999999999999999999,503100\n", "0,128400,999999999999999999\n",
                              "0,-1,503100\n", "0,128400,-1\n", "0,323101,503100\n", "0,128400,647101\n",
                              "1000000000000,128400,503100\n"}) {
    EXPECT_FALSE(cvt.SetTable(std::string("0,128400,503100\n") + outside)) << outside;
    EXPECT_EQ(0u, cvt.ZoneCount()) << outside;
  }
  ASSERT_TRUE(cvt.SetTable("0,0,0\n999999999999,323100,647100\n"));
  EXPECT_EQ(1, cvt.MapcodeToPoint("999999999999899899*88", &lon, &lat, 1));
  EXPECT_EQ((647100 + 29 * 30 + 29) * kSec + 944, lon);
  EXPECT_EQ((323100 + 29 * 30 + 29) * kSec + 944, lat);
  EXPECT_TRUE(cvt.SetTable(""));
  EXPECT_EQ(0u, cvt.ZoneCount());
  EXPECT_EQ(0, cvt.MapcodeToPoint("000000", &lon, &lat, 1));
  EXPECT_EQ(kMapCodeNoZone, CMapCodeCvt::LastError());

  pntest::Sandbox sandbox;
  const std::string program = plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::Program), kMapCodeZoneFile);
  const std::string user = plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::UserData), kMapCodeZoneFile);
  EXPECT_EQ(0u, CMapCodeCvt().ZoneCount());  // no table anywhere
  ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::RootFolder(plat::fs::Root::Program)));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(program, "0,1,1\n1,1,1\n"));
  EXPECT_EQ(2u, CMapCodeCvt().ZoneCount());
  ASSERT_TRUE(plat::fs::WriteFileAtomic(user, kTable));
  EXPECT_EQ(3u, CMapCodeCvt().ZoneCount());
}

}  // namespace

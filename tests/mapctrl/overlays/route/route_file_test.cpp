// The car route file reader over files written by the fixture writer, and
// damaged files, which are refused whole.
#include "mapctrl/overlays/route/route_file.h"

#include <gtest/gtest.h>

#include <string>

#include "mapctrl/overlays/route/pedestrian_route_file.h"
#include "mapctrl/overlays/route/route_bytes.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/service/route_service.h"
#include "tests/support/route_file_writer.h"
#include "tests/support/sandbox.h"
#include "tests/support/street_network.h"

using namespace plat::literals;
using pntest::RouteFixture;
using pntest::RouteFixtureLink;

namespace {

// Describes routes as fixtures, lets the writer turn them into bytes, parses these and compares
// the result with what was described. Damaged input is made from a good file by cutting it or
// overwriting a few bytes, and must leave no links behind. Pictures inside guide records are
// written below the sandbox's cache folder and live as long as the parsed content that owns them.
// The last test does the same for pedestrian route files, which have their own parser but share
// the status codes.
constexpr int32_t kStartLon = 502920000, kStartLat = 128448000;

RouteFixtureLink Link(std::vector<POINT> pts, uint16_t metres, uint16_t flags = 0) {
  RouteFixtureLink l;
  l.points = std::move(pts);
  l.metres = metres;
  l.flags = flags;
  return l;
}

// The keys tie the sections together. The road in list 2 has key 77, so the turn of 90 and the
// first direction are the ones used; key 88 stands for a way not taken. The first road of list 0
// is the entering one, whose class affects the turn words and the name.
pntest::CrossingFixture FullCrossing() {
  pntest::CrossingFixture c;
  c.name = std::string("神宮前"_sjv);
  c.directions = {{77, std::string("渋谷"_sjv)}, {88, std::string("新宿方面"_sjv)}};
  c.turns = {{77, 90}, {88, 0x4000}};
  c.landmarks = {{100, 200}, {30000, 40000}};
  c.roads[0] = {{3, 11, {{0, 0}, {100, 100}}, true}};
  c.roads[1] = {{3, 12, {{100, 100}}, false}};
  c.roads[2] = {{5, 77, {{200, 200}, {300, 300}}, false}};
  c.roads[3] = {{6, 99, {}, false}};
  return c;
}

class RouteFileTest : public testing::Test {
 protected:
  std::string Cache() const { return sandbox_->Path("cache"); }
  // Parses bytes in memory with the cache folder and the picture folder in it, the same pair of
  // folders for each test.
  int Parse(const std::string& bytes, RouteFileContent& out, bool skipGuide = false) {
    return ParseRouteFile(bytes, skipGuide, Cache(), sandbox_->Path("cache/RouteResult"), out);
  }
  void SetUp() override {
    ASSERT_TRUE(sandbox_->ok());
    // The picture folder is made before any parse, since files with pictures are written there.
    ASSERT_TRUE(plat::fs::MakeDirectories(sandbox_->Path("cache/RouteResult")));
  }
  std::unique_ptr<pntest::Sandbox> sandbox_ = std::make_unique<pntest::Sandbox>();
};

TEST_F(RouteFileTest, HeaderLinksAndLayoutsOfTheFixedParts) {
  struct Case {
    const char* name;
    uint8_t headerLength, fixedBytes;
    bool extra6, extra4;
    uint16_t skipWords;
  } cases[] = {
      {"plain", 33, 14, false, false, 0},      {"fixed 0 means 14", 33, 0, false, false, 0},
      {"32-byte header", 32, 14, false, false, 0}, {"long fixed part", 33, 18, true, true, 3},
      {"extras 0x60", 33, 14, true, true, 0},  {"header cut to 33", 40, 16, false, true, 1},
  };
  // The route stays the same while the layout of the bytes changes, so a wrongly computed offset
  // shows up as a shifted point, a wrong length or a missing guide point.
  for (const Case& c : cases) {
    RouteFixture f;
    f.headerLength = c.headerLength;
    f.fixedBytes = c.fixedBytes;
    f.skipWords = c.skipWords;
    f.minutes = 42;
    f.toll = 120;
    // The flag 0x0400 is what UsesSecondColour is expected to report further down.
    f.links.push_back(Link({{kStartLon, kStartLat}, {kStartLon + 100, kStartLat + 50}, {kStartLon + 300, kStartLat - 20}}, 150, 0x0400));
    f.links.back().extra6 = c.extra6;
    f.links.back().extra4 = c.extra4;
    pntest::CrossingFixture crossing;
    crossing.name = "JCT-A";
    f.links.back().guides.push_back({1, pntest::CrossingRecord(crossing)});
    // Starts at the last point of the first link, as links of one route do, and carries the via
    // point flag to show that flags are kept per link.
    f.links.push_back(Link({{kStartLon + 300, kStartLat - 20}, {kStartLon + 310, kStartLat - 20}}, 10, kLinkViaPoint));
    RouteFileContent r;
    ASSERT_EQ(Parse(pntest::WriteRouteFile(f), r), kRouteOk) << c.name;
    EXPECT_EQ(r.header.Minutes(), 42) << c.name;
    EXPECT_EQ(r.header.Toll(), 120) << c.name;
    ASSERT_EQ(r.links.size(), 2u) << c.name;
    // Absolute positions are expected, whatever form the points have in the file; the third lies
    // south of the start, so a step may also be negative.
    const std::vector<POINT> want = {{kStartLon, kStartLat}, {kStartLon + 100, kStartLat + 50}, {kStartLon + 300, kStartLat - 20}};
    ASSERT_EQ(r.links[0].Points().size(), 3u) << c.name;
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(r.links[0].Points()[i].x, want[i].x) << c.name;
      EXPECT_EQ(r.links[0].Points()[i].y, want[i].y) << c.name;
    }
    EXPECT_TRUE(r.links[0].UsesSecondColour()) << c.name;
    EXPECT_EQ(r.links[1].Flags() & kLinkViaPoint, kLinkViaPoint) << c.name;
    EXPECT_EQ(r.links[0].Length(), 150) << c.name;
    ASSERT_EQ(r.guides.size(), 1u) << c.name;
    EXPECT_EQ(r.guides[0]->CrossName(), "JCT-A") << c.name;
    // The guide point hangs on the first link, so its index is 0 and its position is that link's
    // first point, not its last.
    EXPECT_EQ(r.guides[0]->LinkIndex(), 0) << c.name;
    EXPECT_EQ(r.guides[0]->Lon(), kStartLon) << c.name;
  }
}

TEST_F(RouteFileTest, CrossingSectionsAndTexts) {
  RouteFixture f;
  // A link of a single point and no length is valid and is enough to carry a guide record.
  f.links.push_back(Link({{kStartLon, kStartLat}}, 0));
  f.links.back().guides.push_back({1, pntest::CrossingRecord(FullCrossing())});
  RouteFileContent r;
  ASSERT_EQ(Parse(pntest::WriteRouteFile(f), r), kRouteOk);
  ASSERT_EQ(r.guides.size(), 1u);
  const CRouteGuidePoint& g = *r.guides[0];
  EXPECT_EQ(g.Names().Entries().size(), 2u);
  EXPECT_EQ(g.Landmarks().Entries().size(), 2u);
  EXPECT_EQ(g.Landmarks().Entries()[1].x, 30000);
  EXPECT_EQ(g.Roads().List(0).size(), 1u);
  // This road has no points of its own and must still be listed with its key.
  EXPECT_EQ(g.Roads().List(3).front().roadKey, 99);
  EXPECT_TRUE(g.Roads().List(0).front().HasSymbol());
  // The entering road has class 3, so the word for crossing is appended to the bare name.
  EXPECT_EQ(g.GetCrossingName(), std::string("神宮前交差点"_sjv));
  int code = 9;
  // The road taken has key 77, its turn is 90 degrees, and that gives the word for a right turn
  // with code 2.
  EXPECT_EQ(g.GetTurn(&code), std::string("右折"_sjv));
  EXPECT_EQ(code, 2);
  // The argument chooses between the crossing name with its suffix and the name as stored. Either
  // way two spaces follow, then the direction of key 77 with the word for "bound for" added, which
  // its stored text lacks.
  EXPECT_EQ(g.GetGuideText(true), std::string("神宮前交差点  渋谷方面"_sjv));
  EXPECT_EQ(g.GetGuideText(false), std::string("神宮前  渋谷方面"_sjv));
}

TEST_F(RouteFileTest, TurnWordsAndCrossingNames) {
  // The same angle can give different answers by the class of the entering road: 20 degrees is a
  // slight right for class 1 and no turn for class 5, and 300 degrees is left for class 1 but
  // slight left for class 5. Bit 0x4000 means following the road whatever the angle, so 90 with it
  // is not a right turn. An angle of 360 is out of range and gives code -1.
  struct Case {
    int enteringClass;
    uint16_t turn;
    int code;
    std::string_view word;
  } cases[] = {
      {1, 20, 1, "右斜め前方"_sjv}, {5, 20, 0, ""},           {1, 0, 0, ""},          {5, 340, 0, ""},
      {5, 300, 6, "左斜め前方"_sjv}, {1, 300, 5, "左折"_sjv}, {3, 200, 4, "左斜め後方"_sjv},
      {3, 0x4000 | 90, 0, "道なり"_sjv}, {3, 360, -1, ""},
  };
  for (const Case& c : cases) {
    // Only the class of the entering road and the turn of the road taken vary; the rest of the
    // full crossing stays, so a difference in the result comes from these two.
    pntest::CrossingFixture x = FullCrossing();
    x.roads[0][0].roadClass = c.enteringClass;
    x.turns = {{77, c.turn}};
    RouteFixture f;
    f.links.push_back(Link({{kStartLon, kStartLat}}, 0));
    f.links.back().guides.push_back({1, pntest::CrossingRecord(x)});
    RouteFileContent r;
    ASSERT_EQ(Parse(pntest::WriteRouteFile(f), r), kRouteOk);
    // No case expects 99, so a call that left the code unset would be noticed.
    int code = 99;
    EXPECT_EQ(r.guides[0]->GetTurn(&code), c.word) << c.enteringClass << " " << c.turn;
    EXPECT_EQ(code, c.code) << c.enteringClass << " " << c.turn;
    // Class 1 roads: the name stays without the suffix.
    if (c.enteringClass == 1) EXPECT_EQ(r.guides[0]->GetCrossingName(), std::string("神宮前"_sjv));
  }
  // A name that ends in IC, or already in the word for crossing, is shown as it is and gets no
  // second suffix.
  for (auto [name, shown] : {std::pair{"代々木IC"_sjv, "代々木IC"_sjv}, {"原宿交差点"_sjv, "原宿交差点"_sjv}}) {
    pntest::CrossingFixture x = FullCrossing();
    x.name = std::string(name);
    RouteFixture f;
    f.links.push_back(Link({{kStartLon, kStartLat}}, 0));
    f.links.back().guides.push_back({1, pntest::CrossingRecord(x)});
    RouteFileContent r;
    ASSERT_EQ(Parse(pntest::WriteRouteFile(f), r), kRouteOk);
    EXPECT_EQ(r.guides[0]->GetCrossingName(), shown);
  }
}

TEST_F(RouteFileTest, TollAndServiceAreaRecords) {
  pntest::TollFixture t;
  t.pointName = std::string("首都高"_sjv);
  t.exitName = "EXIT";
  t.facilities = 0x08;
  t.tolls = {50, 0xFFFF, 20};
  t.serviceArea = true;
  t.serviceText = "SA-TEXT!";
  t.serviceCodes = {3, 5, 7};
  RouteFixture f;
  // The toll in the route's header is set to 0xFFFF, while the guide point's toll must still come
  // from its own record: 50 + 20 = 70.
  f.toll = 0xFFFF;
  f.links.push_back(Link({{kStartLon, kStartLat}, {kStartLon + 10, kStartLat}}, 1));
  f.links.back().guides.push_back({2, pntest::TollRecord(t)});
  RouteFileContent r;
  ASSERT_EQ(Parse(pntest::WriteRouteFile(f), r), kRouteOk);
  const CRouteGuidePoint& g = *r.guides[0];
  EXPECT_EQ(g.Kind(), kGuideTollRecord);
  EXPECT_EQ(g.PointName(), std::string("首都高"_sjv));
  EXPECT_EQ(g.ExitName(), "EXIT");
  EXPECT_EQ(g.Toll(), 70u);  // 0xFFFF adds nothing
  EXPECT_EQ(g.FacilityFlags(), 0x08);
  EXPECT_EQ(g.SaPaText(), "SA-TEXT!");
  // The length is counted in words of two bytes, so the 8 characters make 4.
  EXPECT_EQ(g.SaPaTextWords(), 4);
  EXPECT_EQ(g.ServiceCodes(), (std::vector<uint16_t>{3, 5, 7}));
}

TEST_F(RouteFileTest, PicturesAreWrittenNumberedAndRemovedWithTheirGuidePoint) {
  pntest::CrossingFixture c = FullCrossing();
  // Two pictures of the same kind are numbered from 000 in order, which is why the second one is
  // expected as JCT001. They differ in content, so a mix-up would show when the file is read back.
  c.junctionPictures = {pntest::FixturePng(1), pntest::FixturePng(2, 30)};
  c.pictures[0] = {pntest::FixturePng(3)};
  c.pictures[1] = {pntest::FixturePng(4), pntest::FixturePng(5)};
  RouteFixture f;
  f.links.push_back(Link({{kStartLon, kStartLat}}, 0));
  f.links.back().guides.push_back({1, pntest::CrossingRecord(c)});
  const std::string bytes = pntest::WriteRouteFile(f);
  const std::string cross = Cache() + "/RouteResult/CrossImage/CROSS_IMAGE000.png";
  const std::string jct = Cache() + "/RouteResult/JCT001.png";
  {
    RouteFileContent first;
    ASSERT_EQ(Parse(bytes, first), kRouteOk);
    const CRouteGuidePoint& g = *first.guides[0];
    ASSERT_EQ(g.JctImages().Paths().size(), 2u);
    EXPECT_EQ(g.JctImages().Paths()[1], jct);
    std::string read;
    ASSERT_TRUE(plat::fs::ReadFile(jct, read));
    EXPECT_EQ(read, pntest::FixturePng(2, 30));
    // The lists of the fixture map to kinds: pictures[0] holds the crossing picture and
    // pictures[1] the two boards. Nothing was put in for the toll gate, so it must be absent.
    EXPECT_EQ(g.Images().Paths(CGuideImageSet::kCrossing), std::vector<std::string>{cross});
    EXPECT_EQ(g.Images().Paths(CGuideImageSet::kBoard).size(), 2u);
    EXPECT_FALSE(g.Images().Present(CGuideImageSet::kTollGate));
    // A second load while the first's pictures exist takes the next numbers.
    RouteFileContent second;
    ASSERT_EQ(Parse(bytes, second), kRouteOk);
    EXPECT_EQ(second.guides[0]->Images().Paths(CGuideImageSet::kCrossing)[0],
              Cache() + "/RouteResult/CrossImage/CROSS_IMAGE001.png");
  }
  // Both contents went out of scope with the block, and their guide points took their files with
  // them.
  EXPECT_FALSE(plat::fs::Exists(cross));
  EXPECT_FALSE(plat::fs::Exists(jct));
  RouteFileContent again;
  ASSERT_EQ(Parse(bytes, again), kRouteOk);
  // The numbers are free again, so the count restarts at 000 instead of going on from 002.
  EXPECT_EQ(again.guides[0]->Images().Paths(CGuideImageSet::kCrossing)[0], cross);
  // Without guide points nothing is written.
  RouteFileContent skipped;
  // Dropping the earlier content removes its files first; otherwise the check that the crossing
  // picture does not exist would find the one from that load.
  again = RouteFileContent();
  ASSERT_EQ(Parse(bytes, skipped, true), kRouteOk);
  EXPECT_TRUE(skipped.guides.empty());
  EXPECT_FALSE(plat::fs::Exists(cross));
}

// Every cut of a valid file, and files whose counts, offsets and lengths
// point past their end, are refused with nothing kept.
TEST_F(RouteFileTest, TruncatedAndCorruptedFilesAreRefused) {
  pntest::CrossingFixture c = FullCrossing();
  c.junctionPictures = {pntest::FixturePng(1)};
  c.pictures[2] = {pntest::FixturePng(6)};
  pntest::TollFixture t;
  t.pointName = "P";
  t.tolls = {1};
  t.serviceArea = true;
  t.serviceText = "AB";
  t.serviceCodes = {1};
  RouteFixture f;
  f.links.push_back(Link({{kStartLon, kStartLat}, {kStartLon + 10, kStartLat + 10}}, 1));
  f.links.back().guides.push_back({1, pntest::CrossingRecord(c)});
  f.links.back().guides.push_back({2, pntest::TollRecord(t)});
  const std::string good = pntest::WriteRouteFile(f);
  RouteFileContent r;
  // The untouched file must parse, or the refusals below would prove nothing about the damage.
  ASSERT_EQ(Parse(good, r), kRouteOk);
  r = RouteFileContent();
  // Starts at 1 because an empty input is no damaged file: it gives kRouteOk without links, as the
  // end of this test checks.
  for (std::size_t n = 1; n < good.size(); ++n) {
    RouteFileContent cut;
    ASSERT_EQ(Parse(good.substr(0, n), cut), kRouteUnreadable) << n;
    EXPECT_TRUE(cut.links.empty() && cut.guides.empty()) << n;
  }
  // Overwrites as many bytes as it is given, so the file's size and the other offsets stay as they
  // were and just the one field is wrong.
  auto patched = [&](std::size_t at, std::string bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  // Values are stored low byte first. The link offset becomes 0x7FFFFFF0, to which adding 16
  // already leaves the signed 32-bit range, so a bounds check must not rely on such a sum. The
  // first link starts at byte 34, which puts its shape count at 34 + 12 = 46 and the guide
  // record's length at 34 + 14 + 2 = 50, behind the 14 fixed bytes. The strings get explicit
  // lengths because a zero byte would end them early.
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"link count", patched(6, std::string("\xFF\xFF", 2))},
      {"link offset", patched(8, std::string("\xF0\xFF\xFF\x7F", 4))},
      {"guide offset", patched(20, std::string("\xF0\xFF\xFF\xFF", 4))},
      {"guide count above entries", patched(18, std::string("\x09\x00", 2))},
      {"skip words", patched(28, std::string("\xFF\xFF", 2))},
      {"fixed part below 14", patched(32, std::string("\x0A", 1))},
      {"shape count", patched(34 + 12, std::string("\xFF\x7F", 2))},
      {"guide record length", patched(34 + 14 + 2, std::string("\xFF\xFF", 2))},
  };
  for (const Case& k : cases) {
    RouteFileContent bad;
    EXPECT_EQ(Parse(k.file, bad), kRouteUnreadable) << k.name;
    EXPECT_TRUE(bad.links.empty()) << k.name;
  }
  RouteFileContent empty;
  EXPECT_EQ(Parse(std::string(), empty), kRouteOk);
  EXPECT_TRUE(empty.links.empty());
}

TEST_F(RouteFileTest, ReadFromAFile) {
  RouteFileContent r;
  // A null path and a missing file have different codes, and neither counts as an unreadable file.
  EXPECT_EQ(ReadRouteFile(nullptr, false, Cache(), r), kRouteBadArgument);
  EXPECT_EQ(ReadRouteFile(sandbox_->Path("none.dat").c_str(), false, Cache(), r), kRouteFileMissing);
  const std::vector<testservice::RoutePoint> points = {{kStartLon, kStartLat}, {kStartLon + 20000, kStartLat + 15000}};
  const std::string path = sandbox_->Path("cache/RouteResult/RouteResult.dat");
  ASSERT_TRUE(plat::fs::WriteFileAtomic(path, testservice::CarRouteBody(points)));
  ASSERT_EQ(ReadRouteFile(path.c_str(), false, Cache(), r), kRouteOk);
  // The test service's route follows the streets: every shape point is a
  // street node, and the length is the sum of its links.
  ASSERT_FALSE(r.links.empty());
  int32_t metres = 0;
  for (const CRouteLink& l : r.links) {
    metres += l.Length();
    for (const POINT& p : l.Points()) {
      // A shape point that is a street node is its own nearest node, so any difference means the
      // point is off the streets.
      const POINT n = pntest::NearestStreetNode(p);
      EXPECT_TRUE(n.x == p.x && n.y == p.y);
    }
  }
  EXPECT_EQ(metres, testservice::CarRouteLengthMetres(points));
  // Without this, the comparison above would also hold if both lengths were 0.
  EXPECT_GT(metres, 0);
  EXPECT_EQ(r.guides.front()->CrossName(), std::string("出発地"_sjv));
}

}  // namespace

TEST_F(RouteFileTest, PedestrianRouteFilesAreReadOrRefusedWhole) {
  pntest::PRouteFixture f;
  // The top four bits of the flags hold the class, so 0x3050 is class 3. The second link starts
  // where the first ends.
  f.links = {{{POINT{kStartLon, kStartLat}, POINT{kStartLon + 100, kStartLat}, POINT{kStartLon + 100, kStartLat + 50}}, 0x3050, 40},
             {{POINT{kStartLon + 100, kStartLat + 50}, POINT{kStartLon + 60, kStartLat + 50}}, 0x0040, 12}};
  // The sum of the two links, 40 + 12.
  f.metres = 52;
  const std::string good = pntest::WritePRouteFile(f);
  PRouteFileContent r;
  ASSERT_EQ(ParsePRouteFile(good, r), kRouteOk);
  ASSERT_EQ(r.links.size(), 2u);
  EXPECT_EQ(r.RouteLength(), 52);
  EXPECT_EQ(r.links[0].Points().size(), 3u);
  EXPECT_EQ(r.links[0].Points().back().y, kStartLat + 50);
  EXPECT_EQ(r.links[0].Class(), 3);
  EXPECT_EQ(r.links[0].Category2(), 0);
  EXPECT_TRUE(r.links[0].IsViaPoint());
  EXPECT_TRUE(r.links[1].UsesSecondColour());
  EXPECT_EQ(r.links[1].Length(), 12);
  for (std::size_t n = 1; n < good.size(); ++n) {
    PRouteFileContent cut;
    ASSERT_EQ(ParsePRouteFile(good.substr(0, n), cut), kRouteUnreadable) << n;
    EXPECT_TRUE(cut.links.empty()) << n;
  }
  auto patched = [&](std::size_t at, std::string bytes) {
    std::string b = good;
    b.replace(at, bytes.size(), bytes);
    return b;
  };
  // The header takes 20 bytes here, so the first link's shape count lies at 20 + 12 = 32. Byte 4
  // holds the header length, and 8 is less than the fields need.
  struct Case {
    const char* name;
    std::string file;
  } cases[] = {
      {"link count", patched(6, std::string("\xFF\xFF", 2))},
      {"link offset", patched(8, std::string("\xF0\xFF\xFF\x7F", 4))},
      {"shape count", patched(20 + 12, std::string("\xFF\x7F", 2))},
      {"header too short for its fields", patched(4, std::string("\x08", 1))},
  };
  for (const Case& k : cases) {
    PRouteFileContent bad;
    EXPECT_EQ(ParsePRouteFile(k.file, bad), kRouteUnreadable) << k.name;
    EXPECT_TRUE(bad.links.empty()) << k.name;
  }
  // A longer header is cut to the 20 bytes kept; the links follow its end.
  f.headerLength = 32;
  PRouteFileContent longer;
  EXPECT_EQ(ParsePRouteFile(pntest::WritePRouteFile(f), longer), kRouteOk);
  // Both links must be found although they now start 12 bytes later than in the good file.
  EXPECT_EQ(longer.links.size(), 2u);
  PRouteFileContent empty;
  // As with the car route, no bytes at all is a valid, empty route.
  EXPECT_EQ(ParsePRouteFile(std::string(), empty), kRouteOk);
  EXPECT_EQ(ReadPRouteFile(nullptr, empty), kRouteBadArgument);
  EXPECT_EQ(ReadPRouteFile(sandbox_->Path("none.dat").c_str(), empty), kRouteFileMissing);
}

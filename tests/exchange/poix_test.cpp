/*
 * Checks both directions of the POIX format: documents imported into points and routes, and
 * records exported to files. Import tests take fixture files or short documents put together from
 * string pieces; export tests hand records to the engine, export them and compare the text, the
 * file names in the output folder, or the result of importing the file again. A large share
 * concerns file names, since an export of several records makes one file for each and must neither
 * overwrite nor lose one. Import also has to give the same result however the input is cut into
 * pieces.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "exchange/poix_writer.h"
#include "exchange_fixture.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;
using namespace exchange_test;
using namespace parsora;

namespace {

// CP932 texts used in initialisers below. (clang 14 crashes on some
// initialisers that hold a _sjv literal themselves.)
constexpr std::string_view kGinza = "銀座"_sjv;
constexpr std::string_view kGinzaWithReading = "銀座：：ぎんざ"_sjv;
constexpr std::string_view kOnFoot = "徒歩"_sjv;
constexpr std::string_view kNewTitle = "新規タイトル"_sjv;
constexpr std::string_view kNoTitle = "タイトルなし"_sjv;
constexpr std::string_view kSlashed = "a／b"_sjv;
constexpr std::string_view kSlashedCaps = "A／B"_sjv;
constexpr std::string_view kColons = "：："_sjv;

// Wraps the given parts in a document. The format part stands outside the poi element and may be
// empty or doubled, which is how the tests below break the rules one at a time.
std::string Poix(const std::string& format, const std::string& poi, const std::string& version = "2.0") {
  return "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><poix version=\"" + version + "\">" + format + "<poi>" + poi +
         "</poi></poix>";
}
const std::string kTokyoDegree = "<format><datum>tokyo</datum><unit>degree</unit></format>";
const std::string kPos = "<pos><lat>35.5</lat><lon>139.5</lon></pos>";

// Returns the names as a set, so the order in which the directory lists them does not matter.
std::set<std::string> FilesIn(const std::string& folder) {
  std::vector<plat::fs::DirEntry> entries;
  plat::fs::ListDirectory(folder, entries);
  std::set<std::string> names;
  for (auto& e : entries) names.insert(e.name);
  return names;
}

// A point with just a position and a name; the other fields are zero, so a test sees nothing in
// the output that it did not set.
tagSREGPOINTDATA Named(const std::string& name) {
  tagSREGPOINTDATA p{};
  p.lon = kLonTokyo;
  p.lat = kLatTokyo;
  plat::text::CopyToField(p.name, sizeof p.name, name);
  return p;
}

// The middle point differs from both ends, so a file that wrote it or took it for an end would
// show.
tagSREGROUTEDATA Route(const std::string& name) {
  tagSREGROUTEDATA r{};
  plat::text::CopyToField(r.name, 201, name);
  r.pointCount = 3;
  r.points[0] = {kLonTokyo, kLatTokyo};
  r.points[1] = {500000000, 127000000};
  r.points[2] = {kLonOsaka, kLatOsaka};
  return r;
}

using PoixTest = ExchangeTest;

TEST_F(PoixTest, PointFixtureReadsWithoutItsDtd) {
  // The DOCTYPE names a DTD that cannot be reached; it is never loaded.
  ASSERT_EQ(engine_.AnalysisFile(Fixture("point.poix").c_str()), 0) << engine_.LastMessage();
  tagSHEADERINFO h = Header();
  EXPECT_EQ(h.kind, 0);  // "walk" is no way of travelling
  EXPECT_EQ(h.datum, 0);
  EXPECT_EQ(h.notation, 1);
  EXPECT_EQ(h.keepMode, 0);
  EXPECT_EQ(h.lineWidth, 0);
  EXPECT_EQ(h.lineColor, 0x663333);
  auto p = Points();
  ASSERT_EQ(p.size(), 1u);
  EXPECT_EQ(Str(p[0].name), S("銀座"_sjv));  // the reading is not read
  // 35*3600 + 41*60 + 0.5 = 128460.5 s, kept as milliseconds. This fixture has the notation in
  // degrees, minutes and seconds, so notation is 1.
  EXPECT_EQ(p[0].lat, 128460500);            // 35°41'0.5"
  EXPECT_EQ(p[0].lon, 502920250);            // 139°42'0.25"
  EXPECT_EQ(Str(p[0].phone), "03-1111-2222");
  EXPECT_EQ(Str(p[0].url), "http://example.jp/ginza");
  EXPECT_EQ(Str(p[0].comment), S("メモ & 注記"_sjv));
  EXPECT_EQ(Str(p[0].access), S("駅から2分"_sjv));
  EXPECT_EQ(Str(p[0].genre), S("ジャンルなし"_sjv));
  EXPECT_EQ(p[0].attachFlag, 0);
}

TEST_F(PoixTest, RouteFixtureGivesOneRoutePerCompleteAccess) {
  std::string path = Fixture("routes.poix");
  // The icon shares the document's base name, and the route receives it as its attachment.
  Put("routes.ico", "icon");
  ASSERT_EQ(engine_.AnalysisFile(path.c_str()), 0);
  EXPECT_EQ(Header().kind, 1);
  auto r = Routes();
  ASSERT_EQ(r.size(), 1u);  // the second access has no end
  // An access without an end still counts as met, so the number seen is larger than the number
  // stored.
  EXPECT_EQ(RoutesSeen(), 2);
  EXPECT_EQ(Str(r[0].name), S("道順"_sjv));
  EXPECT_EQ(r[0].pointCount, 2);
  EXPECT_EQ(r[0].points[0].lon, 502200000);
  EXPECT_EQ(r[0].points[0].lat, 127800000);
  EXPECT_EQ(r[0].points[1].lon, 503100000);
  EXPECT_EQ(r[0].points[1].lat, 128700000);
  EXPECT_EQ(r[0].attachFlag, 1);
  EXPECT_EQ(Bytes(Str(r[0].attachFolder) + "routes.ico"), "icon");
}

TEST_F(PoixTest, DocumentRules) {
  const std::string route = "<access><method>car</method><ipoint>" + kPos + "</ipoint><tpoint>" + kPos +
                            "</tpoint></access>";
  // The result and the counts are separate facts. A WGS 84 document gives a warning and still
  // stores its point, and when the first access lacks its start the import reports a data error
  // although the complete second one is stored. Breaches of the structure, such as a wrong
  // version, no format or a name without nb, give the form error and store nothing.
  struct Case {
    std::string name, xml;
    long result;
    int points, routes;
  } cases[] = {
      {"wgs84", Poix("<format><datum>wgs84</datum><unit>degree</unit></format>", "<point>" + kPos + "</point>"),
       kWarnDatum, 1, 0},
      {"version", Poix(kTokyoDegree, "<point>" + kPos + "</point>", "1.0"), kErrForm, 0, 0},
      {"no format", Poix("", "<point>" + kPos + "</point>"), kErrForm, 0, 0},
      {"access without method", Poix(kTokyoDegree, "<point>" + kPos + "</point><access><note>n</note></access>"),
       kErrForm, 0, 0},
      {"no position", Poix(kTokyoDegree, "<name><nb>x</nb></name>"), kErrData, 0, 0},
      {"empty poi", Poix(kTokyoDegree, ""), kErrData, 0, 0},
      {"no nb", Poix(kTokyoDegree, "<name><rt>x</rt></name><point>" + kPos + "</point>"), kErrForm, 0, 0},
      {"first access without ipoint",
       Poix(kTokyoDegree, "<access><method>car</method><tpoint>" + kPos + "</tpoint></access>" + route), kErrData, 0,
       1},
      {"not well-formed", "<poix version='2.0'><format>", kErrXmlForm, 0, 0},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine_.AnalysisFile(Put("doc.poi", c.xml).c_str()), c.result) << c.name;
    EXPECT_EQ(Points().size(), static_cast<std::size_t>(c.points)) << c.name;
    EXPECT_EQ(Routes().size(), static_cast<std::size_t>(c.routes)) << c.name;
  }
  // The first document is imported again because the loop left the engine holding the result of
  // the last one.
  ASSERT_EQ(engine_.AnalysisFile(Put("doc.poi", cases[0].xml).c_str()), kWarnDatum);
  EXPECT_EQ(Points()[0].lat, 127800000);  // as written, not converted
  EXPECT_EQ(Header().datum, 1);
}

// The file is read from the front a piece at a time, a file of routes
// twice: wherever the pieces end the result is that of one reading, also
// for a `format` that follows the routes and for the rules' failures.
TEST_F(PoixTest, ReadingsInPiecesGiveWhatOneReadingGives) {
  ExpectSameInPieces(Fixture("point.poix"));
  ExpectSameInPieces(Fixture("routes.poix"));
  const std::string route = "<access><method>car</method><ipoint>" + kPos + "</ipoint><tpoint>" + kPos +
                            "</tpoint></access>";
  // Here the format comes after the routes, so their datum and unit are not yet known when the
  // positions go by. Decimal positions under the unit dms are used only to compare the readings
  // with each other; the rewritten text below is also checked for its values.
  const std::string formatLast = "<?xml version=\"1.0\"?><poix version=\"2.0\"><poi><name><nb>r</nb></name>" + route +
                                 "<!-- c -->" + route + "</poi><format><datum>tokyo</datum><unit>dms</unit></format></poix>";
  ExpectSameInPieces(Put("last.poix", formatLast));
  std::string dms = formatLast;
  // Replaces all four positions, two in each access. The loop ends because the new text does not
  // contain the old one.
  for (std::size_t at; (at = dms.find(kPos)) != std::string::npos;)
    dms.replace(at, kPos.size(), "<pos><lat>35,30,0</lat><lon>139,30,0</lon></pos>");
  ASSERT_EQ(engine_.AnalysisFile(Put("last.poix", dms).c_str()), 0) << engine_.LastMessage();
  ASSERT_EQ(Routes().size(), 2u);
  // 35,30,0 is 126000 + 1800 = 127800 s, which proves that the unit at the end of the document was
  // applied to the routes before it.
  EXPECT_EQ(Routes()[1].points[1].lat, 127800000);
  // The three documents fail in different ways: an element opened after the root has closed, a
  // second format, and a second poi. The failure too must not depend on where a piece ends.
  for (const std::string& broken :
       {Poix(kTokyoDegree, route) + "<x>", Poix(kTokyoDegree + kTokyoDegree, route),
        "<poix version='2.0'>" + kTokyoDegree + "<poi>" + route + "</poi><poi/></poix>"})
    ExpectSameInPieces(Put("rules.poix", broken));
}

TEST_F(PoixTest, PointFileTextAndReadBack) {
  // The fields are chosen to be changed on the way out: the reading after the double colon is
  // dropped, the telephone becomes lower case, a link that is not http is left out, and the line
  // break in the comment disappears.
  tagSREGPOINTDATA p = Named(S(kGinzaWithReading));
  std::strcpy(p.phone, "03-ABC");
  std::strcpy(p.url, "ftp://not.a.link/");
  std::strcpy(p.comment, "one\r\ntwo & <three>");
  std::strcpy(p.access, S(kOnFoot).c_str());
  engine_.SetPointInfo(&p);
  std::string path = out_ + "/given.poix";
  ASSERT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_POIX, 1, 0), 0);  // one point: the given path
  std::string text = Bytes(path);
  EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>\r\n<!DOCTYPE poix PUBLIC "
                       "\"-//MOSTEC//POIXV2.0//EN\" \"",
                       0),
            0u);
  // Searches for fragments and not the whole text, since the file also holds the time of writing.
  const std::vector<std::string> lines = {
       std::string("<poix version=\"2.0\">\r\n\t<format>\r\n\t\t<datum>tokyo</datum>\r\n\t\t<unit>degree</unit>"),
        "\t\t\t\t<lat>35.700139</lat>\r\n\t\t\t\t<lon>139.700000</lon>\r\n",
        "\t\t<name>\r\n\t\t\t<nb>" + S(kGinza) + "</nb>\r\n\t\t</name>\r\n",
        "\t\t\t<method />\r\n\t\t\t<ipoint>\r\n\t\t\t\t<iclass />",
        "\t\t\t<note>" + S(kOnFoot) + "</note>\r\n\t\t</access>\r\n",
        std::string("\t\t<contact href=\"tel:03-abc\" />\r\n"),
        std::string("\t\t<note>onetwo &amp; &lt;three&gt;</note>\r\n\t</poi>\r\n</poix>\r\n")};
  for (const std::string& line : lines)
    EXPECT_NE(text.find(line), std::string::npos) << line;
  EXPECT_EQ(text.find("ftp://"), std::string::npos);

  ASSERT_EQ(engine_.AnalysisFile(path.c_str()), 0) << engine_.LastMessage();
  auto back = Points();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(Str(back[0].name), S("銀座"_sjv));
  EXPECT_EQ(Str(back[0].phone), "03-abc");
  EXPECT_EQ(Str(back[0].comment), "onetwo & <three>");
  EXPECT_EQ(Str(back[0].access), S("徒歩"_sjv));
  // Degrees are written with six decimals, a step of 0.0036 s or 3.6 ms. Rounding can therefore
  // move a position by up to 1.8 ms, hence the tolerance of 2.
  EXPECT_NEAR(back[0].lon, kLonTokyo, 2);
  EXPECT_NEAR(back[0].lat, kLatTokyo, 2);
}

TEST_F(PoixTest, RouteFileReadsBackWithItsEnds) {
  tagSREGROUTEDATA r = Route("R & D");
  // The ampersand in the name has to be escaped when written and restored when read.
  engine_.SetRouteInfo(&r);
  std::string path = out_ + "/route.poix";
  ASSERT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_POIX, 0, 1), 0);
  ASSERT_EQ(engine_.AnalysisFile(path.c_str()), 0);
  auto back = Routes();
  ASSERT_EQ(back.size(), 1u);
  EXPECT_EQ(Str(back[0].name), "R & D");
  EXPECT_EQ(back[0].pointCount, 2);  // intermediate points are not written
  EXPECT_NEAR(back[0].points[0].lon, kLonTokyo, 2);
  EXPECT_NEAR(back[0].points[1].lon, kLonOsaka, 2);
  EXPECT_NEAR(back[0].points[1].lat, kLatOsaka, 2);
}

// The written documents line by line, every element in its place: a point
// with every text the format carries (markup characters, the name cut
// before its reading, a telephone without "tel:", a comment over two
// lines) and a route of three points, of which only the ends are written.
// The time of writing and the document type's address are left out.
TEST_F(PoixTest, WrittenDocumentsHoldEveryLineInItsPlace) {
  // Cuts the text at CR LF and replaces the two lines that vary by fixed words, so the rest can be
  // compared exactly. A line break at the end adds no empty last line.
  auto lines = [](const std::string& text) {
    std::vector<std::string> out;
    for (std::size_t at = 0; at < text.size();) {
      std::size_t end = text.find("\r\n", at);
      if (end == std::string::npos) end = text.size();
      std::string line = text.substr(at, end - at);
      if (line.rfind("<!DOCTYPE poix PUBLIC \"-//MOSTEC//POIXV2.0//EN\" \"", 0) == 0) line = "DOCTYPE";
      // The replacement demands the full shape of the stamp: 8 characters of tag, 19 of date and
      // time, then 13 for "+09:00</time>", 40 in all. A stamp of another shape stays as it is and
      // fails the comparison.
      if (line.rfind("\t\t<time>", 0) == 0 && line.size() == 40 && line.compare(27, 13, "+09:00</time>") == 0 &&
          line[12] == '-' && line[15] == '-' && line[18] == 'T')
        line = "TIME";
      out.push_back(line);
      at = end + 2;
    }
    return out;
  };
  const std::vector<std::string> head = {"<?xml version=\"1.0\" encoding=\"Shift_JIS\" ?>", "DOCTYPE",
                                         "<poix version=\"2.0\">", "\t<format>", "\t\t<datum>tokyo</datum>",
                                         "\t\t<unit>degree</unit>", "TIME", "\t</format>", "\t<poi>"};
  const std::vector<std::string> tail = {"\t</poi>", "</poix>"};

  tagSREGPOINTDATA p = Named("R&D \"1\"" + S(kColons) + "r");
  std::strcpy(p.access, "bus <7>");
  std::strcpy(p.url, "http://e.jp/?a=1&b=2");
  std::strcpy(p.phone, "03-12-AB");
  std::strcpy(p.comment, "one\r\ntwo");
  engine_.SetPointInfo(&p);
  const std::string point = out_ + "/point.poix";
  ASSERT_EQ(engine_.ExportFile(point.c_str(), FILETYPE_POIX, 1, 0), 0);
  std::vector<std::string> want = head;
  // For a point the access element exists only to carry the note; the method and both positions in
  // it are written as empty elements, and their order counts.
  for (const char* line :
       {"\t\t<point>", "\t\t\t<pos>", "\t\t\t\t<lat>35.700139</lat>", "\t\t\t\t<lon>139.700000</lon>", "\t\t\t</pos>",
        "\t\t</point>", "\t\t<name>", "\t\t\t<nb>R&amp;D &quot;1&quot;</nb>", "\t\t</name>", "\t\t<access>",
        "\t\t\t<method />", "\t\t\t<ipoint>", "\t\t\t\t<iclass />", "\t\t\t\t<pos>", "\t\t\t\t\t<lat />",
        "\t\t\t\t\t<lon />", "\t\t\t\t</pos>", "\t\t\t</ipoint>", "\t\t\t<tpoint>", "\t\t\t\t<tclass />", "\t\t\t\t<pos>",
        "\t\t\t\t\t<lat />", "\t\t\t\t\t<lon />", "\t\t\t\t</pos>", "\t\t\t</tpoint>", "\t\t\t<note>bus &lt;7&gt;</note>",
        "\t\t</access>", "\t\t<contact href=\"http://e.jp/?a=1&amp;b=2\" />", "\t\t<contact href=\"tel:03-12-ab\" />",
        "\t\t<note>onetwo</note>"})
    want.push_back(line);
  want.insert(want.end(), tail.begin(), tail.end());
  const std::string text = Bytes(point);
  EXPECT_EQ(lines(text), want);
  // The split above hides whether the last line was closed, so the final nine bytes, "</poix>"
  // with CR LF, are checked here.
  EXPECT_EQ(text.substr(text.size() - 9), "</poix>\r\n");

  // The point must go before the route is exported, so that the engine holds nothing but the
  // route.
  engine_.Clear();
  tagSREGROUTEDATA r = Route("R & D");
  engine_.SetRouteInfo(&r);
  const std::string route = out_ + "/route.poix";
  ASSERT_EQ(engine_.ExportFile(route.c_str(), FILETYPE_POIX, 0, 1), 0);
  want = head;
  // The position at the top is the route's destination: the same 34.715000 and 135.494000 appear
  // again under tpoint. The middle point appears nowhere.
  for (const char* line :
       {"\t\t<point>", "\t\t\t<pos>", "\t\t\t\t<lat>34.715000</lat>", "\t\t\t\t<lon>135.494000</lon>", "\t\t\t</pos>",
        "\t\t</point>", "\t\t<name>", "\t\t\t<nb>R &amp; D</nb>", "\t\t</name>", "\t\t<access>",
        "\t\t\t<method>car</method>", "\t\t\t<ipoint>", "\t\t\t\t<iclass>others</iclass>", "\t\t\t\t<pos>",
        "\t\t\t\t\t<lat>35.700139</lat>", "\t\t\t\t\t<lon>139.700000</lon>", "\t\t\t\t</pos>", "\t\t\t</ipoint>",
        "\t\t\t<tpoint>", "\t\t\t\t<tclass>others</tclass>", "\t\t\t\t<pos>", "\t\t\t\t\t<lat>34.715000</lat>",
        "\t\t\t\t\t<lon>135.494000</lon>", "\t\t\t\t</pos>", "\t\t\t</tpoint>", "\t\t</access>"})
    want.push_back(line);
  want.insert(want.end(), tail.begin(), tail.end());
  EXPECT_EQ(lines(Bytes(route)), want);
}

TEST_F(PoixTest, PointsGoToTheChosenFolderUnderDistinctNames) {
  // Eight names must make eight files. The two empty ones are numbered, "a/b" and its full-width
  // twin become equal once the slash is replaced, and "A" and "a" are treated as equal, so the
  // second gets "(2)". The last name is all reading and no name, which leaves just the extension.
  const std::string names[] = {"", "", S(kGinzaWithReading), "a/b", S(kSlashed), "A", "a", S(kColons) + "x"};
  for (const std::string& n : names) {
    tagSREGPOINTDATA p = Named(n);
    engine_.SetPointInfo(&p);
  }
  // With several points the given path supplies only the folder; no file named "chosen.poix"
  // appears.
  ASSERT_EQ(engine_.ExportFile((out_ + "/chosen.poix").c_str(), FILETYPE_POIX, 1, 0), 0);
  const std::string title = S(kNewTitle);
  std::set<std::string> want = {title + "1.poix", title + "2.poix", S(kGinza) + ".poix",
                                S(kSlashed) + ".poix", S(kSlashed) + "(2).poix",
                                "A.poix", "a(2).poix", ".poix"};
  EXPECT_EQ(FilesIn(out_), want);
  // After a successful export the counter for unnamed points is back at 1.
  EXPECT_EQ(engine_.UntitledCounter(), 1);
  // The file name may be empty, but the name inside the document is replaced by a fixed title.
  EXPECT_NE(Bytes(out_ + "/.poix").find("<nb>" + S(kNoTitle) + "</nb>"), std::string::npos);
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  EXPECT_FALSE(plat::fs::Exists(std::string(cwd) + "/A.poix"));
}

TEST_F(PoixTest, RoutesAreNumberedWhileTheNameIsTaken) {
  // Unlike points, a single unnamed route gets the default title without a number. The slash is
  // replaced before the name is looked up, so the two equal names meet as equal file names.
  const char* names[] = {"A/B", "A/B", ""};
  for (const char* n : names) {
    tagSREGROUTEDATA r = Route(n);
    engine_.SetRouteInfo(&r);
  }
  ASSERT_EQ(engine_.ExportFile((out_ + "/x.poix").c_str(), FILETYPE_POIX, 0, 1), 0);
  EXPECT_EQ(FilesIn(out_), (std::set<std::string>{S(kSlashedCaps) + ".poix", S(kSlashedCaps) + "(2).poix",
                                                   S(kNewTitle) + ".poix"}));
  // A second export keeps the files of the first.
  ASSERT_EQ(engine_.ExportFile((out_ + "/x.poix").c_str(), FILETYPE_POIX, 0, 1), 0);
  // Three files from the first export and three new ones: names already in the folder count as
  // taken.
  EXPECT_EQ(FilesIn(out_).size(), 6u);
}

TEST_F(PoixTest, LongNamesStillMakeFiles) {
  std::string wide;
  // CP932 takes two bytes for each character and the file name three in UTF-8, so 300 bytes would
  // pass the 255 that common file systems allow. Two equal names are used because they must still
  // differ after being shortened.
  for (int i = 0; i < 100; ++i) wide += "あ"_sjv;  // 200 bytes here, 300 as a file name
  for (int i = 0; i < 2; ++i) {
    tagSREGPOINTDATA p = Named(wide);
    engine_.SetPointInfo(&p);
  }
  ASSERT_EQ(engine_.ExportFile((out_ + "/x.poix").c_str(), FILETYPE_POIX, 1, 0), 0);
  EXPECT_EQ(FilesIn(out_).size(), 2u);
}

TEST_F(PoixTest, FailuresAreNeverReportedAsSuccess) {
  std::string path = out_ + "/x.poix";
  EXPECT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_POIX, 1, 0), kErrCannotExport);  // no points
  tagSREGPOINTDATA a = Named(""), b = Named("");
  engine_.SetPointInfo(&a);
  engine_.SetPointInfo(&b);
  tagSREGROUTEDATA r = Route("r");
  engine_.SetRouteInfo(&r);
  // Exactly one kind may be exported at a time: asking for both is refused just like asking for
  // neither, and no file is left behind.
  EXPECT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_POIX, 1, 1), kErrCannotExport);
  EXPECT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_POIX, 0, 0), kErrCannotExport);
  EXPECT_TRUE(FilesIn(out_).empty());
  // A folder that does not exist is an open error and is not created.
  EXPECT_EQ(engine_.ExportFile((sandbox_ + "/missing/x.poix").c_str(), FILETYPE_POIX, 1, 0), kErrOpen);
  EXPECT_EQ(engine_.UntitledCounter(), 2);  // not reset after a failure
  // Called directly with null records, the writer must refuse before using them.
  EXPECT_EQ(WritePoixFile(path, 1, 0, nullptr, nullptr), kErrCannotExport);
}

TEST(PoixNames, CleaningKeepsDoubleByteCharacters) {
  // Each character that a file name may not hold, and the dot, turns into its full-width
  // counterpart, so the name stays readable and an extension can be added without confusion.
  EXPECT_EQ(CleanFileName("a.b/c:d<e>f|g*h?i\"j\\k"),
            std::string("a") + S("．"_sjv) + "b" + S("／"_sjv) + "c" + S("："_sjv) + "d" + S("＜"_sjv) + "e" + S("＞"_sjv) + "f" +
                S("｜"_sjv) + "g" + S("＊"_sjv) + "h" + S("？"_sjv) + "i" + S("”"_sjv) + "j" + S("￥"_sjv) + "k");
  // 0x95 0x5C is one character whose second byte is a backslash.
  EXPECT_EQ(CleanFileName("\x95\x5C"), "\x95\x5C");
}

}  // namespace

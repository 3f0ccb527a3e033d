#include <gtest/gtest.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "exchange/csv_reader.h"
#include "exchange/import_source.h"
#include "exchange_fixture.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using namespace exchange_test;
using namespace parsora;

namespace {

const std::string kNoGenre = S("ジャンルなし"_sjv);
const std::string kNoSubGenre = S("サブジャンルなし"_sjv);

using CsvTest = ExchangeTest;

TEST_F(CsvTest, PointFileReadsIntoRecords) {
  ASSERT_EQ(engine_.AnalysisFile(Fixture("points.csv").c_str()), 0);
  tagSHEADERINFO h = Header();
  EXPECT_EQ(h.kind, 0);
  EXPECT_EQ(h.datum, 0);
  EXPECT_EQ(h.notation, 0);
  EXPECT_EQ(h.keepMode, 2);
  EXPECT_EQ(h.expiry, 1167490800 + 86399);  // 23:59:59 on 31 December 2006, Japan time
  EXPECT_EQ(h.lineWidth, -1);
  EXPECT_EQ(h.lineColor, 0);
  auto p = Points();
  ASSERT_EQ(p.size(), 3u);
  EXPECT_EQ(PointsSeen(), 3);

  EXPECT_EQ(p[0].lon, 502920000);
  EXPECT_EQ(p[0].lat, 128520500);
  EXPECT_EQ(Str(p[0].genre), S("カフェ"_sjv));
  EXPECT_EQ(Str(p[0].subGenre), S("喫茶店"_sjv));
  EXPECT_EQ(Str(p[0].name), S("東京タワー前"_sjv));
  EXPECT_EQ(Str(p[0].comment), S("一行目\r\n二行目\r\n三行目"_sjv));  // quoted over three lines
  const std::string rest[] = {"105-0011",      "03-1234-5678",     S("港区芝公園"_sjv), "http://example.jp/a",
                              "9:00-18:00",    S("月曜"_sjv),      S("有"_sjv),         S("徒歩5分"_sjv),
                              S("1000円"_sjv), "20",               S("会社員"_sjv)};
  const char* got[] = {p[0].postalCode, p[0].phone,   p[0].address, p[0].url,    p[0].businessHours, p[0].holidays,
                       p[0].parking,    p[0].access,  p[0].budget,  p[0].seats,  p[0].customers};
  for (int i = 0; i < 11; ++i) EXPECT_EQ(Str(got[i]), rest[i]) << i;
  EXPECT_EQ(p[0].frameColor, -1);
  EXPECT_EQ(p[0].textColor, -1);
  EXPECT_EQ(p[0].outlineColor, -1);
  EXPECT_EQ(p[0].backColor, -1);
  EXPECT_EQ(p[0].fontSize, 255);
  EXPECT_EQ(p[0].keepMode, 2);
  EXPECT_EQ(p[0].expiry, h.expiry);
  EXPECT_EQ(p[0].attachFlag, 0);

  EXPECT_EQ(p[1].lon, kLonOsaka);  // only the two coordinates
  EXPECT_EQ(Str(p[1].genre), kNoGenre);
  EXPECT_EQ(Str(p[1].subGenre), kNoSubGenre);
  EXPECT_EQ(Str(p[1].name), "");

  EXPECT_EQ(Str(p[2].name), "Name, with \"comma\"");
  EXPECT_EQ(Str(p[2].comment), "note\r\nnext");  // backslash-n is a line break
}

TEST_F(CsvTest, RouteFileReadsWithUniqueNames) {
  ASSERT_EQ(engine_.AnalysisFile(Fixture("routes.pnv").c_str()), 0);
  EXPECT_EQ(Header().kind, 1);
  EXPECT_EQ(Header().notation, 1);
  auto r = Routes();
  ASSERT_EQ(r.size(), 3u);
  EXPECT_EQ(RoutesSeen(), 3);
  EXPECT_EQ(Str(r[0].name), "A");
  EXPECT_EQ(Str(r[1].name), "A(1)");
  EXPECT_EQ(Str(r[2].name), "A(2)");
  // 139°42'0" = 502,920 s; 35°41'0" = 128,460 s; 139°45'30.5"; 35°40'10.25".
  EXPECT_EQ(r[0].pointCount, 2);
  EXPECT_EQ(r[0].points[0].lon, 502920000);
  EXPECT_EQ(r[0].points[0].lat, 128460000);
  EXPECT_EQ(r[0].points[1].lon, 503130500);
  EXPECT_EQ(r[0].points[1].lat, 128410250);
  EXPECT_EQ(r[0].points[2].lon, 0);
  EXPECT_EQ(r[0].conditionA, 1);
  EXPECT_EQ(r[0].conditionB, 0);
  EXPECT_EQ(r[1].pointCount, 3);
  EXPECT_EQ(r[1].points[2].lat, 128460000);
  EXPECT_EQ(r[1].conditionB, 1);
  EXPECT_EQ(r[2].pointCount, 2);  // six columns: both conditions 0
  EXPECT_EQ(r[2].conditionA, 0);
}

TEST_F(CsvTest, LabelStylesOfKindTwo) {
  ASSERT_EQ(engine_.AnalysisFile(Fixture("styled.csv").c_str()), 0);
  tagSHEADERINFO h = Header();
  EXPECT_EQ(h.kind, 2);
  EXPECT_EQ(h.keepMode, 3);
  EXPECT_EQ(h.lineWidth, 1);
  EXPECT_EQ(h.lineColor, 255 + 128 * 65536);
  auto p = Points();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].frameColor, 10 + 20 * 256 + 30 * 65536);
  EXPECT_EQ(p[0].textColor, 0);  // black once a frame is set
  EXPECT_EQ(p[0].outlineColor, 1 + 2 * 256 + 3 * 65536);
  EXPECT_EQ(p[0].backColor, 4 + 5 * 256 + 6 * 65536);
  EXPECT_EQ(p[0].fontSize, 14);
  EXPECT_EQ(p[0].shadow, 1);
  EXPECT_EQ(p[0].offsetX, -5);
  EXPECT_EQ(p[0].offsetY, 7);
  EXPECT_EQ(p[1].frameColor, -1);
  EXPECT_EQ(p[1].textColor, -1);
  EXPECT_EQ(p[1].fontSize, 255);
}

TEST_F(CsvTest, BadRecordsAreSkippedAndAnUncleanLineStopsTheRead) {
  EXPECT_EQ(engine_.AnalysisFile(Fixture("bad_lines.csv").c_str()), kErrData);
  auto p = Points();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(Str(p[0].name), "first");
  EXPECT_EQ(Str(p[1].name), "second");
  EXPECT_EQ(PointsSeen(), 4);  // the unclean line and what follows are not met
  EXPECT_EQ(engine_.LastLine(), 6);
}

TEST_F(CsvTest, HeaderRules) {
  const std::string point = "\r\n502920.000,128520.500,,,x\r\n";
  struct Case {
    std::string header;
    long result;
  } cases[] = {
      {"PelmaroNaviImportCSV,1,0,0,0,0", 0},
      {"PelmaroNaviImportCSV,1.0,0,0,0,1", 0},
      {"PelmaroNaviImportCSV,1.000,0,0,0,2/20061231", 0},
      {"PelmaroNaviImportCSV,1.1,0,0,0,0", kErrForm},
      {"PelmaroNaviImportCSV,1.000,0,1,0,0", kErrForm},  // WGS84
      {"PelmaroNaviImportCSV,1.000,0,0,2,0", kErrForm},
      {"PelmaroNaviImportCSV,1.000,3,0,0,0", kErrForm},
      {"PelmaroNaviImportCSV,1.000,0,0,0,2/2006121", kErrForm},
      {"PelmaroNaviImportCSV,1.000,0,0,0,2", kErrForm},
      {"PelmaroNaviImportCSV,1.000,0,0,0", kErrForm},
      {"PelmaroNaviImportCSV,1.000,2,0,0,0,5", kErrForm},
      {"PelmaroNaviImportCSV,1.000,2,0,0,0,,bad", 0},  // a bad colour is ignored
      {"pelmaronaviimportcsv,1.000,0,0,0,0", kErrForm},
      {"PelmaroNaviImportCSV,1.000,0,0,0,0\x01", kErrForm},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(engine_.AnalysisFile(Put("h.csv", c.header + point).c_str()), c.result) << c.header;
    EXPECT_EQ(Points().size(), c.result == 0 ? 1u : 0u) << c.header;
  }
  ASSERT_EQ(engine_.AnalysisFile(Put("only.csv", "PelmaroNaviImportCSV,1.000,0,0,1,3\r\n").c_str()), 0);
  EXPECT_EQ(Points().size(), 0u);
  EXPECT_EQ(Header().notation, 1);
  EXPECT_EQ(Header().keepMode, 3);
  EXPECT_EQ(engine_.AnalysisFile(Put("blank.csv", "\r\n\r\n").c_str()), kErrData);
}

// A file kept to a day beyond what the 32-bit expiry can hold is kept
// to the field's largest value, never refused.
TEST_F(CsvTest, EveryExpiryDateIsKept) {
  const struct {
    const char* date;
    std::int32_t expiry;
  } cases[] = {
      {"20380118", 2147439599},  // 23:59:59 on 18 January 2038, Japan time
      {"20380119", INT32_MAX},
      {"20991231", INT32_MAX},
  };
  for (const auto& c : cases) {
    const std::string text =
        std::string("PelmaroNaviImportCSV,1.000,0,0,0,2/") + c.date + "\r\n502920.000,128520.500,,,x\r\n";
    ASSERT_EQ(engine_.AnalysisFile(Put("kept.csv", text).c_str()), 0) << c.date;
    EXPECT_EQ(Header().keepMode, 2) << c.date;
    EXPECT_EQ(Header().expiry, c.expiry) << c.date;
    ASSERT_EQ(Points().size(), 1u) << c.date;
    EXPECT_EQ(Points()[0].expiry, c.expiry) << c.date;
  }
}

TEST_F(CsvTest, RouteLineRules) {
  const std::string head = "PelmaroNaviImportCSV,1.000,1,0,0,0\r\n";
  const std::string a = "502920.000,128520.500", b = "487778.400,124974.000";
  struct Case {
    std::string line;
    bool stored;
  } cases[] = {
      {"R," + std::string("2,") + a + "," + b, true},
      {"R,1," + a + "," + b, true},  // the second position must be valid even here
      {"R,1," + a, false},
      {"," + std::string("2,") + a + "," + b, false},  // no name
      {"R,13," + a + "," + b, false},
      {"R,3," + a + "," + b, false},               // too few columns
      {"R,2," + a + ",370000.000,124974.000", false},  // west of the area
  };
  for (const Case& c : cases) {
    long rc = engine_.AnalysisFile(Put("r.csv", head + c.line + "\r\n").c_str());
    EXPECT_EQ(rc, c.stored ? 0 : kErrData) << c.line;
    EXPECT_EQ(Routes().size(), c.stored ? 1u : 0u) << c.line;
    EXPECT_EQ(RoutesSeen(), 1) << c.line;
  }
  ASSERT_EQ(engine_.AnalysisFile(Put("r.csv", head + "R,1," + a + "," + b + "\r\n").c_str()), 0);
  EXPECT_EQ(Routes()[0].pointCount, 1);
  EXPECT_EQ(Routes()[0].points[1].lon, 0);  // beyond the count stays zero
}

TEST_F(CsvTest, AnUnclosedQuoteDoesNotSwallowTheFile) {
  std::string text = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n502920.000,128520.500,,,a,\"never closed\r\n"
                     "502921.000,128520.500,,,b\r\n";
  ASSERT_EQ(engine_.AnalysisFile(Put("q.csv", text).c_str()), 0);
  auto p = Points();
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(Str(p[0].comment), "\"never closed");
  EXPECT_EQ(Str(p[1].name), "b");
}

TEST_F(CsvTest, IconsBesideTheFileAreCopiedTogether) {
  std::string csv = Fixture("points.csv", "shops.csv");
  Put("shops.ico", "1");
  Put("shops_2.ICO", "2");
  Put("other.ico", "3");
  Put("shops.txt", "4");
  ASSERT_EQ(engine_.AnalysisFile(csv.c_str()), 0);
  auto p = Points();
  ASSERT_EQ(p.size(), 3u);
  std::string folder = p[0].attachFolder;
  EXPECT_EQ(p[0].attachFlag, 1);
  EXPECT_EQ(folder.back(), '/');
  EXPECT_EQ(Str(p[2].attachFolder), folder);
  EXPECT_EQ(Bytes(folder + "shops.ico"), "1");
  EXPECT_EQ(Bytes(folder + "shops_2.ICO"), "2");
  EXPECT_FALSE(plat::fs::Exists(folder + "other.ico"));
  EXPECT_FALSE(plat::fs::Exists(folder + "shops.txt"));
  // A refused header removes the icons again.
  std::string bad = Put("shops.csv", "PelmaroNaviImportCSV,9,0,0,0,0\r\n");
  EXPECT_EQ(engine_.AnalysisFile(bad.c_str()), kErrForm);
  EXPECT_FALSE(plat::fs::Exists(folder));
  EXPECT_TRUE(AttachmentRoot().empty());
}

TEST_F(CsvTest, WriterFormat) {
  tagSREGPOINTDATA p{};
  p.lon = kLonTokyo;
  p.lat = kLatTokyo;
  std::strcpy(p.genre, kNoGenre.c_str());
  std::strcpy(p.subGenre, kNoSubGenre.c_str());
  std::strcpy(p.name, S("銀座：：ぎんざ"_sjv).c_str());
  engine_.SetPointInfo(&p);
  // One point a line: the comment's line breaks are removed, a field with
  // a comma is quoted.
  tagSREGPOINTDATA q = p;
  std::strcpy(q.name, "x");
  std::strcpy(q.comment, "one\r\ntwo\r\n\r\nthree");
  std::strcpy(q.address, "a,b\nc");
  engine_.SetPointInfo(&q);
  std::string path = out_ + "/p.csv";
  ASSERT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_CSV, 1, 0), 0);
  EXPECT_EQ(Bytes(path), "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n502920.000,128520.500,,," + S("銀座"_sjv) +
                             ",\"\",,,,,,,,,,,\r\n502920.000,128520.500,,,x,\"onetwothree\",,,\"a,bc\",,,,,,,,\r\n");
  tagSREGPOINTDATA after;
  engine_.GetPointInfo(0, &after);
  EXPECT_EQ(Str(after.genre), "");  // emptied in the array itself

  tagSREGROUTEDATA r{};
  std::strcpy(r.name, "R");
  r.pointCount = 2;
  r.points[0] = {kLonTokyo, kLatTokyo};
  r.points[1] = {kLonOsaka, kLatOsaka};
  r.conditionA = 1;
  engine_.SetRouteInfo(&r);
  std::string routes = out_ + "/r.csv";
  ASSERT_EQ(engine_.ExportFile(routes.c_str(), FILETYPE_CSV, 0, 1), 0);
  std::string empties;
  for (int i = 0; i < 10; ++i) empties += ",,";
  EXPECT_EQ(Bytes(routes), "PelmaroNaviImportCSV,1.000,1,0,0,0\r\nR,2,502920.000,128520.500,487778.400,124974.000," +
                               empties + "1,0\r\n");

  std::string none = out_ + "/none.csv";
  EXPECT_EQ(engine_.ExportFile(none.c_str(), FILETYPE_CSV, 1, 1), kErrCannotExport);
  EXPECT_EQ(engine_.ExportFile(none.c_str(), FILETYPE_CSV, 0, 0), kErrCannotExport);
  EXPECT_FALSE(plat::fs::Exists(none));
  EXPECT_EQ(engine_.ExportFile((sandbox_ + "/missing/x.csv").c_str(), FILETYPE_CSV, 1, 0), kErrOpen);
  engine_.ClearInfo();
  EXPECT_EQ(engine_.ExportFile(none.c_str(), FILETYPE_CSV, 1, 0), kErrCannotExport);
}

TEST_F(CsvTest, ExportReadsBackToTheSameRecords) {
  tagSREGPOINTDATA p{};
  p.lon = 524289977;  // a value whose seconds text reads back a millisecond short without care
  p.lat = 128520501;
  std::strcpy(p.genre, kNoGenre.c_str());
  std::strcpy(p.subGenre, "a,b");
  std::strcpy(p.name, " \"Quoted\", name ");
  std::strcpy(p.comment, "line one, \"two\"\r\n\r\nthree");
  std::strcpy(p.postalCode, "100-0001");
  std::strcpy(p.phone, "03\"1");
  std::strcpy(p.address, "first\nsecond");
  std::strcpy(p.url, "http://example.jp/?a=1,b=2");
  std::strcpy(p.customers, S("全員"_sjv).c_str());
  tagSREGPOINTDATA q{};
  q.lon = kLonOsaka;
  q.lat = kLatOsaka;
  std::strcpy(q.genre, "g");
  std::strcpy(q.subGenre, kNoSubGenre.c_str());
  engine_.SetPointInfo(&p);
  engine_.SetPointInfo(&q);
  std::string path = out_ + "/round.csv";
  ASSERT_EQ(engine_.ExportFile(path.c_str(), FILETYPE_CSV, 1, 0), 0);
  ASSERT_EQ(engine_.AnalysisFile(path.c_str()), 0) << engine_.LastMessage();
  auto back = Points();
  ASSERT_EQ(back.size(), 2u);
  const tagSREGPOINTDATA* want[] = {&p, &q};
  for (int i = 0; i < 2; ++i) {
    const tagSREGPOINTDATA& w = *want[i];
    const tagSREGPOINTDATA& g = back[i];
    EXPECT_EQ(g.lon, w.lon);
    EXPECT_EQ(g.lat, w.lat);
    EXPECT_EQ(Str(g.genre), i == 0 ? kNoGenre : "g");
    EXPECT_EQ(Str(g.subGenre), i == 0 ? "a,b" : kNoSubGenre);
    EXPECT_EQ(Str(g.name), Str(w.name));
    // Line breaks are not written: a point is one line.
    EXPECT_EQ(Str(g.comment), i == 0 ? "line one, \"two\"three" : "");
    EXPECT_EQ(Str(g.postalCode), Str(w.postalCode));
    EXPECT_EQ(Str(g.phone), Str(w.phone));
    EXPECT_EQ(Str(g.address), i == 0 ? "firstsecond" : "");
    EXPECT_EQ(Str(g.url), Str(w.url));
    EXPECT_EQ(Str(g.customers), Str(w.customers));
  }

  tagSREGROUTEDATA r{};
  std::strcpy(r.name, "to \"the\" sea, then home");
  r.pointCount = 3;
  r.points[0] = {kLonTokyo, kLatTokyo};
  r.points[1] = {502920001, 128520999};
  r.points[2] = {kLonOsaka, kLatOsaka};
  r.conditionA = 1;
  r.conditionB = 1;
  engine_.SetRouteInfo(&r);
  std::string routes = out_ + "/round_routes.csv";
  ASSERT_EQ(engine_.ExportFile(routes.c_str(), FILETYPE_CSV, 0, 1), 0);
  ASSERT_EQ(engine_.AnalysisFile(routes.c_str()), 0);
  auto rb = Routes();
  ASSERT_EQ(rb.size(), 1u);
  EXPECT_EQ(Str(rb[0].name), Str(r.name));
  EXPECT_EQ(rb[0].pointCount, 3);
  for (int k = 0; k < 3; ++k) {
    EXPECT_EQ(rb[0].points[k].lon, r.points[k].lon);
    EXPECT_EQ(rb[0].points[k].lat, r.points[k].lat);
  }
  EXPECT_EQ(rb[0].conditionA, 1);
  EXPECT_EQ(rb[0].conditionB, 1);
}

// The records a table of inputs gives, pinned byte for byte (every field,
// the bytes after each text's NUL included) by a digest: the result code,
// the header, the counts and every record. Identifiers and import times
// differ from run to run; they are checked for form and then left out.
class CsvPinned : public ExchangeTest {
 protected:
  static void Mix(std::uint64_t& h, const void* data, std::size_t n) {
    const auto* b = static_cast<const unsigned char*>(data);
    for (std::size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 0x100000001b3ULL;
  }
  static bool IsId(const char (&id)[33]) {
    for (int i = 0; i < 32; ++i)
      if (!std::isdigit(static_cast<unsigned char>(id[i])) && !(id[i] >= 'A' && id[i] <= 'F')) return false;
    return id[32] == '\0';
  }
  std::uint64_t Digest(const std::string& name, const std::string& text) {
    std::string path = Put(name, text);
    SetMtime(path, 1167490800);
    const std::int32_t before = static_cast<std::int32_t>(std::time(nullptr));
    long rc = engine_.AnalysisFile(path.c_str());
    const std::int32_t after = static_cast<std::int32_t>(std::time(nullptr));
    std::uint64_t h = 0xcbf29ce484222325ULL;
    Mix(h, &rc, sizeof rc);
    tagSHEADERINFO hd = Header();
    Mix(h, &hd, sizeof hd);
    int n = 0, seen = 0;
    engine_.GetPointInfoNum(&n, &seen);
    Mix(h, &n, sizeof n);
    Mix(h, &seen, sizeof seen);
    engine_.GetRouteInfoNum(&n, &seen);
    Mix(h, &n, sizeof n);
    Mix(h, &seen, sizeof seen);
    for (tagSREGPOINTDATA p : Points()) {
      EXPECT_TRUE(IsId(p.pointId)) << name;
      EXPECT_TRUE(p.date >= before && p.date <= after) << name;
      std::memset(p.pointId, 0, sizeof p.pointId);
      p.date = 0;
      Mix(h, &p, sizeof p);
    }
    for (tagSREGROUTEDATA r : Routes()) {
      EXPECT_TRUE(IsId(r.routeId)) << name;
      EXPECT_TRUE(r.date >= before && r.date <= after) << name;
      std::memset(r.routeId, 0, sizeof r.routeId);
      r.date = 0;
      Mix(h, &r, sizeof r);
    }
    return h;
  }
};

// Lines of bytes drawn from what the format gives meaning to (commas,
// quotes, blanks, line ends, backslash-n, digits, double-byte characters,
// stray bytes), behind a valid position, so most of them are read.
std::string NoisyLines(std::uint32_t seed, int lines, bool routes) {
  static const char* const kBits[] = {",",     "\"",     " ",        "\t",      "\r\n",     "\r",   "\n",
                                      "\\n",   "\\",     "1",        "0.5",     "/",        "12/34/56",
                                      "255/0/7", "-3/4",   "\x82\xa0", "\x88\x9f", "\x81\x41", "\xfc\xfc",
                                      "\xb1",   "abc",    "\"\"",     "\",",     "300",      "+7",
                                      "x"};
  std::uint32_t s = seed;
  auto next = [&] { return s = s * 1664525u + 1013904223u; };
  std::string text;
  for (int i = 0; i < lines; ++i) {
    if (routes) {
      // The point count is drawn before the route name, the order the
      // pinned digests were made in.
      const std::uint32_t count = 1 + (next() >> 16) % 4;
      const std::uint32_t name = (next() >> 16) % 3;
      text += "R" + std::to_string(name) + "," + std::to_string(count) + ",502920.000,128520.500,487778.400,124974.000";
    } else {
      text += "502920.000,128520.500";
    }
    text += ',';
    int pieces = static_cast<int>((next() >> 16) % 40);
    for (int k = 0; k < pieces; ++k) text += kBits[(next() >> 8) % (sizeof kBits / sizeof kBits[0])];
    text += "\r\n";
  }
  return text;
}

struct PinnedCase {
  const char* name;
  std::string text;
  std::uint64_t digest;
};

std::vector<PinnedCase> PinnedCases() {
  const std::string h0 = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n";
  const std::string a = "502920.000,128520.500", b = "487778.400,124974.000";
  const std::string ascii250(250, 'n'), ascii1100(1100, 'c');
  const std::string cutInChar = std::string(199, 'm') + S("地"_sjv) + "tail";  // 200 bytes end in half a character
  const std::string longJapanese = S("東京都千代田区丸の内一丁目東京都千代田区丸の内二丁目"_sjv);
  std::string allLong = a;
  for (int c = 2; c <= 16; ++c) allLong += "," + (c == 5 ? "\"" + ascii1100 + "\"" : ascii1100);
  return {
      {"header_only.csv", h0, 0x5c30cd050a2c4320ULL},
      {"empty_lines.csv", "\r\n\r\n", 0x572891cebcb6173aULL},
      {"plain.csv",
       h0 + a +
           ",genre,sub,name,comment,100-0001,03-1234,addr,http://x/"
           ",9-5,sun,yes,walk,1000,20,all,extra,more\r\n" +
           b + "\r\n" + a + ",,,,,\r\n" + a + ",g,s,n,\r\n",
       0xb96103afac556540ULL},
      {"cut.csv",
       h0 + a + "," + longJapanese + "," + longJapanese + "," + ascii250 + "\r\n" + a + ",,," + cutInChar + "\r\n" +
           allLong + "\r\n",
       0x5f05bf26c9b30591ULL},
      {"quotes.csv",
       h0 + a + ",,,q1,\"line one\r\n  line two, still\r\nend\",pc\r\n" + a + ",,,q2,\"say \"\"hi\"\"\",x\r\n" + a +
           ",,, \t padded \t ,\"a\\nb\\\\nc\" ,  tel  \r\n" + a + ",\"g,with\",\"s\"x\",n,c\r\n" + a +
           ",,,last,\"never closed\r\n" + b + ",,,after\r\n",
       0x2e99c64be1bfd6bdULL},
      {"line_ends.csv", "PelmaroNaviImportCSV,1.000,0,0,0,1\r" + a + ",,,cr\r\r\n\n" + b + ",,,lf\n" + a + ",,,end",
       0x97adf7cab5342fefULL},
      {"bad.csv",
       h0 + a +
           ",,,one\r\n0,128520.500,,,zero\r\n370000.000,128520.500,,,west\r\n-"
           "502920,128520.500\r\n" +
           a + ",,,two\r\n" + a + ",,,b\x07l\r\n" + a + ",,,never\r\n",
       0xdf0274d490f9eae5ULL},
      {"lead_at_end.csv", h0 + a + ",,,ok\r\n" + a + ",,,x\x82\r\n" + a + ",,,no\r\n", 0xae45168b8086fed5ULL},
      {"dms.csv",
       "PelmaroNaviImportCSV,1.0,0,0,1,2/"
       "20061231\r\n\"139,42,0\",\"35,42,0.5\",,,dms\r\n\"139,42,0,1\",\"35,42,"
       "0\"\r\n",
       0x7d1ef32826ee374dULL},
      {"styled.csv",
       "PelmaroNaviImportCSV,1,2,0,0,3,1,255/0/128\r\n" + a + ",,,s1,,,,,,,,,,,,,,10/20/30,,1/2/3,4/5/6,14,1,-5/7\r\n" +
           a + ",,,s2,,,,,,,,,,,,,,256/0/0,1/2,x/y/z,0/0/0,300,+2,3/4/5\r\n" + a +
           ",,,s3,,,,,,,,,,,,,,,9/9/9,,,,,200/-100\r\n" + a + ",,,s4\r\n",
       0x5c846045a4f980d5ULL},
      {"routes.pnv",
       "PelmaroNaviImportCSV,1.000,1,0,0,0\r\nA,2," + a + "," + b + ",,,,,,,,,,,,,,,,,,,,1,0\r\nA,3," + a + "," + b +
           "," + a + "\r\n" + ascii250 + ",2," + a + "\r\nA,2," + a + "," + b + "\r\n" + cutInChar + ",1," + a + "," +
           b + "\r\n" + cutInChar + ",1," + a + "," + b + "\r\n,2," + a + "," + b + "\r\nB,13," + a + "\r\n",
       0xe7f5c80c795434a9ULL},
      {"noise_points.csv", h0 + NoisyLines(1, 300, false), 0x02351f6a5876f2ebULL},
      {"noise_styled.csv", "PelmaroNaviImportCSV,1.000,2,0,0,0,0,1/2/3\r\n" + NoisyLines(2, 300, false),
       0xb97438a55925f2d3ULL},
      {"noise_routes.csv", "PelmaroNaviImportCSV,1.000,1,0,0,0\r\n" + NoisyLines(3, 300, true), 0x22063d0c23dd01fdULL},
  };
}

TEST_F(CsvPinned, RecordsOfATableOfInputsStayTheSame) {
  for (const PinnedCase& c : PinnedCases()) EXPECT_EQ(Digest(c.name, c.text), c.digest) << c.name;
}

// A large file is read in parts on several threads. Cut into any number of
// parts, every input gives the records, counts, result, message and line
// of one read from front to back: the pinned inputs, and inputs whose cuts
// fall inside quoted fields, among bare CRs, among empty lines, before an
// unclean line, and into an array that has room for its records only.
class CsvParts : public CsvPinned {
 protected:
  void TearDown() override {
    CsvReader::SetPartsForTest(0);
    CsvPinned::TearDown();
  }
  struct Outcome {
    std::uint64_t digest;
    std::string message;
    int line;
  };
  Outcome Read(const std::string& name, const std::string& text, int parts) {
    CsvReader::SetPartsForTest(parts);
    std::uint64_t digest = Digest(name, text);
    return {digest, engine_.LastMessage(), engine_.LastLine()};
  }
  void ExpectSameInParts(const std::string& name, const std::string& text) {
    const Outcome whole = Read(name, text, 1);
    for (int parts : {2, 3, 4, 7, 16}) {
      const Outcome cut = Read(name, text, parts);
      EXPECT_EQ(cut.digest, whole.digest) << name << " in " << parts;
      EXPECT_EQ(cut.message, whole.message) << name << " in " << parts;
      EXPECT_EQ(cut.line, whole.line) << name << " in " << parts;
    }
  }
};

// Past the engine's keep limit the records are counted and checked but
// not built: the file's valid points and records are known, the array
// holds the first ones only, and a bad line past the limit gives the result
// it gives anywhere. The kept ones are the file's first, in its order, in
// parts or not. Without a limit every point is read.
TEST_F(CsvParts, RecordsPastTheKeepLimitAreCountedNotKept) {
  std::string text = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n";
  for (int i = 0; i < 3000; ++i)
    text += std::string(i == 2500 ? "0,0" : "502920.000,128520.500") + ",,,p" + std::to_string(i) + "\r\n";
  const std::string path = Put("many.csv", text);
  for (int parts : {1, 4}) {
    SCOPED_TRACE(parts);
    CsvReader::SetPartsForTest(parts);
    engine_.SetPointKeepLimit(1000);
    EXPECT_EQ(engine_.AnalysisFile(path.c_str()), kErrData);  // the point skipped at line 2502
    EXPECT_EQ(engine_.LastLine(), 2502);
    int valid = 0, seen = 0;
    ASSERT_EQ(engine_.GetPointInfoNum(&valid, &seen), 0);
    EXPECT_EQ(valid, 2999);
    EXPECT_EQ(seen, 3000);
    EXPECT_EQ(engine_.Points().Count(), 1000);
    EXPECT_LE(engine_.Points().Capacity(), 1000);
    tagSREGPOINTDATA p;
    ASSERT_EQ(engine_.GetPointInfo(999, &p), 0);
    EXPECT_EQ(Str(p.name), "p999");
    EXPECT_EQ(engine_.GetPointInfo(1000, &p), kErrIndex);
    EXPECT_EQ(engine_.AnalysisProgress(), 1000);
  }
  // An unclean line past the limit stops the reading as it does anywhere.
  engine_.SetPointKeepLimit(10);
  const std::string unclean =
      Put("unclean.csv", text.substr(0, 2000) + "502920.000,128520.500,,,\x01\r\n" + text.substr(2000));
  EXPECT_EQ(engine_.AnalysisFile(unclean.c_str()), kErrData);
  EXPECT_EQ(engine_.Points().Count(), 10);
  engine_.SetPointKeepLimit(0);
  EXPECT_EQ(engine_.AnalysisFile(path.c_str()), kErrData);
  EXPECT_EQ(engine_.Points().Count(), 2999);
  EXPECT_EQ(engine_.LastLine(), 2502);
}

// Inputs whose records cross the places where a read is cut: quoted
// fields over several lines, bare CRs, empty lines, an unclean line late,
// a quote never closed.
struct CutInputs {
  std::string quoted, bareCr, emptyLines, unclean, open;
  CutInputs() {
    const std::string h0 = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n";
    const std::string a = "502920.000,128520.500", b = "487778.400,124974.000";
    quoted = bareCr = emptyLines = unclean = h0;
    open = h0 + a + ",,,open,\"never closed\r\n";
    for (int i = 0; i < 60; ++i) {
      const std::string n = std::to_string(i);
      quoted += a + ",,,q" + n + ",\"one\r\ntwo, " + n + "\r\n\r\nthree\"\"\r\n\",pc" + n + "\r\n";
      bareCr += (i % 3 ? a : b) + ",,,c" + n + (i % 4 ? "\r" : "\r\n");
      emptyLines += a + ",,,e" + n + "\r\n" + std::string(static_cast<std::size_t>(i % 5) * 2, i % 2 ? '\n' : '\r');
      unclean += (i % 7 == 3 ? "0,0" : a) + ",,,u" + n + (i == 50 ? "\x07" : "") + "\r\n";
      open += b + ",,,after" + n + "\r\n";
    }
  }
};

TEST_F(CsvParts, ReadsInPartsGiveTheRecordsOfOneRead) {
  for (const PinnedCase& c : PinnedCases()) ExpectSameInParts(c.name, c.text);

  const CutInputs in;
  const std::string &quoted = in.quoted, &emptyLines = in.emptyLines, &unclean = in.unclean;
  ExpectSameInParts("quoted.csv", quoted);
  ExpectSameInParts("bare_cr.csv", in.bareCr);
  ExpectSameInParts("empty_lines_between.csv", emptyLines);
  ExpectSameInParts("unclean_late.csv", unclean);
  ExpectSameInParts("open_quote.csv", in.open);
  ExpectSameInParts("bom.csv", "\xef\xbb\xbf" + quoted);

  // An array that cannot grow past one record a line (62 for the 61 lines
  // of "unclean"), or past fewer records than there are.
  engine_.Points().SetCapacityLimitForTest(62);
  ExpectSameInParts("limit_lines.csv", unclean);
  engine_.Points().SetCapacityLimitForTest(61);
  ExpectSameInParts("limit_quoted.csv", quoted);
  engine_.Points().SetCapacityLimitForTest(40);
  ExpectSameInParts("limit_short.csv", emptyLines);
}

// The file is read a piece at a time: pieces that end anywhere (inside a
// field, between a CR and its LF, inside a quoted field or a doubled
// quote) give the records, counts, result, message and line of one read,
// in parts or not.
TEST_F(CsvParts, ReadsInPiecesGiveTheRecordsOfOneRead) {
  const CutInputs in;
  std::vector<PinnedCase> cases = PinnedCases();
  for (const PinnedCase& c : {PinnedCase{"quoted.csv", in.quoted, 0}, PinnedCase{"bare_cr.csv", in.bareCr, 0},
                              PinnedCase{"empty_lines_between.csv", in.emptyLines, 0},
                              PinnedCase{"unclean_late.csv", in.unclean, 0}, PinnedCase{"open_quote.csv", in.open, 0}})
    cases.push_back(c);
  // Small pieces one record after the other; larger ones also in parts.
  const struct {
    std::size_t piece;
    int parts;
  } reads[] = {{1, 1}, {2, 1}, {7, 1}, {64, 3}, {4096, 3}};
  for (const PinnedCase& c : cases) {
    const Outcome whole = Read(c.name, c.text, 1);
    for (const auto& r : reads) {
      parsora::ImportSource::SetPieceForTest(r.piece);
      const Outcome cut = Read(c.name, c.text, r.parts);
      parsora::ImportSource::SetPieceForTest(0);
      EXPECT_EQ(cut.digest, whole.digest) << c.name << " in pieces of " << r.piece << ", parts " << r.parts;
      EXPECT_EQ(cut.message, whole.message) << c.name << " in pieces of " << r.piece;
      EXPECT_EQ(cut.line, whole.line) << c.name << " in pieces of " << r.piece;
    }
  }
}

// A record longer than a record may be (lines, or the lines a quoted field
// spans) is counted and skipped to the end of its line, with the data
// error and its line; the records after it are read. A quote that no later
// byte of the file closes is taken back as text, as in one read, however
// far the file goes on; one that a quote far on might close makes the
// record too long. Memory holds the window, never the long record.
TEST_F(CsvParts, RecordsLongerThanTheLimitAreSkippedToTheirLineEnd) {
  struct Reset {
    ~Reset() {
      CsvReader::SetRecordLimitForTest(0);
      parsora::ImportSource::SetPieceForTest(0);
    }
  } reset;
  const std::string h0 = "PelmaroNaviImportCSV,1.000,0,0,0,0\r\n";
  const std::string a = "502920.000,128520.500";
  const std::string longLine = a + ",,," + std::string(300, 'n') + "\r\n";
  const std::string stray = a + ",,,\"stray quote,comment\r\n";
  std::string tail;
  for (int i = 0; i < 40; ++i) tail += a + ",,,after" + std::to_string(i) + "\r\n";
  struct Case {
    const char* what;
    std::string text;
    long code;
    int line, valid, seen;
  } cases[] = {
      {"a long line", h0 + a + ",,,first\r\n" + longLine + tail, kErrData, 3, 41, 42},
      {"a long header", "PelmaroNaviImportCSV,1.000,0,0,0,0," + std::string(300, 'x') + "\r\n" + tail, kErrForm, 1, 0, 0},
      {"a stray quote nothing closes", h0 + stray + tail, 0, 0, 41, 41},
      {"a quoted field closed far on", h0 + a + ",,,\"open\r\n" + tail + "end\",x\r\n" + tail, kErrData, 2, 80, 82},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (std::size_t piece : {0, 5}) {
      parsora::ImportSource::SetPieceForTest(piece);
      CsvReader::SetRecordLimitForTest(200);
      const std::string path = Put("long.csv", c.text);
      EXPECT_EQ(engine_.AnalysisFile(path.c_str()), c.code) << engine_.LastMessage();
      EXPECT_EQ(engine_.LastLine(), c.line);
      int valid = 0, seen = 0;
      engine_.GetPointInfoNum(&valid, &seen);
      EXPECT_EQ(valid, c.valid);
      EXPECT_EQ(seen, c.seen);
      if (c.valid > 0) {
        tagSREGPOINTDATA last;
        ASSERT_EQ(engine_.GetPointInfo(valid - 1, &last), 0);
        EXPECT_EQ(Str(last.name), "after39");
      }
    }
  }
  // Without the limit the stray quote reads as in one read of the whole.
  CsvReader::SetRecordLimitForTest(0);
  parsora::ImportSource::SetPieceForTest(0);
  EXPECT_EQ(engine_.AnalysisFile(Put("stray.csv", h0 + stray + tail).c_str()), 0);
  tagSREGPOINTDATA first;
  ASSERT_EQ(engine_.GetPointInfo(0, &first), 0);
  EXPECT_EQ(Str(first.name), "\"stray quote");
  EXPECT_EQ(Str(first.comment), "comment");
}

}  // namespace

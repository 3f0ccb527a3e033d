/*
 * Exercises the helpers that turn the text of an import file into values: cutting lines into
 * fields, checking bytes and numbers, reading dates and coordinates, filling fresh records and
 * making route names distinct. Most tests walk a table of inputs and expected results, so a new
 * rule is usually one more row. Texts are CP932 bytes, which is why several rows hold a
 * double-byte character whose second byte looks like ASCII or like a lead byte. Dates depend on
 * the process time zone, so their test runs on a fixture that sets it.
 */
#include "exchange/import_helpers.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <climits>
#include <cstring>
#include <ctime>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using namespace parsora;

namespace {

using Fields = std::vector<std::string>;

TEST(SplitFields, CutsAtDelimitersOutsideQuotes) {
  // A delimiter at the very end closes the last field and opens no new one: "a,b," gives two
  // fields, "a,b,," gives three with the last empty. Blanks around a field are cut, while quotes
  // stay in the text for the caller to remove.
  struct Case {
    std::string line, delimiter;
    int result;
    Fields fields;
  } cases[] = {
      {"", ",", 0, {}},
      {",", ",", 1, {""}},
      {"a,,b", ",", 1, {"a", "", "b"}},
      {"a,b,", ",", 1, {"a", "b"}},
      {"a,b,,", ",", 1, {"a", "b", ""}},
      {" a ,\tb ", ",", 1, {"a", "b"}},
      {"\"x,y\",z", ",", 1, {"\"x,y\"", "z"}},
      {"a\"b,c", ",", 1, {"a\"b,c"}},                    // a quote anywhere opens
      {"\"a\"\"b\",c", ",", 1, {"\"a\"\"b\"", "c"}},    // a doubled quote stays two
      {"\"a\",\"b\",", ",", 1, {"\"a\"", "\"b\""}},     // the final comma is never seen
      {"255/0/128", "/", 1, {"255", "0", "128"}},
      {"2/", "/", 1, {"2"}},
  };
  for (const Case& c : cases) {
    // The list starts with an old entry, so the comparison also proves that it is emptied, even
    // for the empty line that returns 0.
    Fields out{"stale"};
    EXPECT_EQ(SplitFields(c.line, c.delimiter, out), c.result) << c.line;
    EXPECT_EQ(out, c.fields) << c.line;
  }
}

TEST(TextTests, ValidLinesNumbersAndBlanks) {
  // A lead byte needs a valid trail byte: 0x82 0xA0 passes, but 0x82 alone, 0x82 0x0A and 0x81
  // 0xFD fail. 0xB1 and 0xDF are single-byte katakana. Tab is the one control character accepted
  // here, so line ends must be gone before the check.
  struct Case {
    std::string text;
    int valid;
  } lines[] = {
      {"abc", 1},         {"", 1},        {"a\tb c", 1},       {"\x82\xA0", 1},      {"\xB1\xDF", 1},
      {"\x81\x46x", 1},   {"a\x01", 0},   {"\x82", 0},         {"\x80", 0},          {"\x82\x0A", 0},
      {"\x81\xFD", 0},    {"\xFF", 0},    {"a\r\nb", 0},       {"x\x7F", 0},
  };
  for (const Case& c : lines) EXPECT_EQ(IsValidLine(c.text), c.valid) << testing::PrintToString(c.text);
  // An empty text counts as a number, so a caller that needs a value must test for emptiness
  // itself. A minus sign and an exponent are refused here, although ToInteger below does read "
  // -5".
  EXPECT_EQ(IsNumber(""), 1);
  EXPECT_EQ(IsNumber("+12.5"), 1);
  EXPECT_EQ(IsNumber("-3"), 0);
  EXPECT_EQ(IsNumber("1e5"), 0);
  EXPECT_EQ(IsNotBlank(" \t\r\n"), 0);
  EXPECT_EQ(IsNotBlank(" x"), 1);
  EXPECT_EQ(ToInteger("12abc"), 12);
  EXPECT_EQ(ToInteger(" -5"), -5);
  EXPECT_EQ(ToInteger(""), 0);
  EXPECT_EQ(ToInteger("99999999999"), INT_MAX);
}

class LocalTime : public ::testing::Test {
 protected:
  // A date means midnight in the local zone, so the zone is fixed before each test; tzset makes
  // the C library take up the new TZ.
  void SetUp() override {
    ::setenv("TZ", "Asia/Tokyo", 1);
    ::tzset();
  }
};

TEST_F(LocalTime, DatesAreLocalMidnight) {
  struct Case {
    const char* text;
    int result;
    std::int32_t time;
  } cases[] = {
      // 13,513 days after 1 January 1970, less the nine hours of Japan time.
      {"20061231", 1, 1167490800},
      {"20060431", 1, 1146409200},  // the 31st of April is the 1st of May
      {"19691231", 0, 0},
      {"20380101", 1, 2145884400},
      // Past the signed 32-bit field: its largest value.
      {"20380120", 1, INT32_MAX},
      {"99991231", 1, INT32_MAX},
      {"2006121", 0, 0},
      {"20061301", 0, 0},
      {"2006123a", 0, 0},
  };
  for (const Case& c : cases) {
    std::int32_t t = 0;
    EXPECT_EQ(ParseDate(c.text, &t), c.result) << c.text;
    if (c.result) {
      EXPECT_EQ(t, c.time) << c.text;
    }
  }
}

TEST(Coordinates, UnitsToMilliseconds) {
  // Unit 0 is seconds, 1 is degrees, minutes and seconds, 2 is decimal degrees. "35,45,30.5" is
  // 35*3600 + 45*60 + 30.5 = 128730.5 s, and 35.5 degrees is 127800 s, each then times 1000.
  struct Case {
    const char* text;
    int unit;
    std::int32_t value;  // 0: no usable value
  } cases[] = {
      {"128712.5", 0, 128712500},
      {"35.5", 2, 127800000},
      {"\"35,45,30.5\"", 1, 128730500},
      {"35.9,45,30", 1, 128730000},   // degrees and minutes are whole numbers
      {"1.2.3", 0, 1200},
      {"+10", 0, 10000},
      {"502920.001", 0, 502920001},   // not one millisecond short
      {"139.767125", 2, 503161650},
      {"-1", 0, 0},
      {"", 0, 0},
      {"35,45", 1, 0},
      {"35,-45,1", 1, 0},
      {"1", 3, 0},
      {"99999999999", 0, 0},          // beyond 32 bits
  };
  for (const Case& c : cases) {
    std::int32_t v = -7;
    int ok = ParseCoordinate(c.text, c.unit, &v);
    // A refusal may show as a zero result or as a zero value; either passes. The start value of -7
    // exposes a success that stored nothing.
    if (c.value == 0)
      EXPECT_TRUE(ok == 0 || v == 0) << c.text;
    else
      EXPECT_TRUE(ok == 1 && v == c.value) << c.text << " gave " << v;
  }
}

TEST(Coordinates, ServiceAreaBoundsIncluded) {
  // Longitude comes first. The bounds are 104 to 168 degrees east and 12 to 55 degrees north: 104
  // * 3600000 = 374400000.
  EXPECT_EQ(IsInServiceArea(374400000, 43200000), 1);
  EXPECT_EQ(IsInServiceArea(604800000, 198000000), 1);
  EXPECT_EQ(IsInServiceArea(374399999, 100000000), 0);
  EXPECT_EQ(IsInServiceArea(604800001, 100000000), 0);
  EXPECT_EQ(IsInServiceArea(500000000, 43199999), 0);
  EXPECT_EQ(IsInServiceArea(500000000, 198000001), 0);
}

TEST(Records, FreshRecordsCarryHeaderAndNewIdentifiers) {
  tagSHEADERINFO h{};
  h.keepMode = 2;
  h.expiry = 1234;
  h.fileTime = 99;
  std::strcpy(h.fileName, "shops.csv");
  tagSREGPOINTDATA a, b;
  // The record is filled with 0x55 first, so a field that InitPointData forgot would show up as
  // garbage.
  std::memset(&a, 0x55, sizeof a);
  InitPointData(h, &a);
  InitPointData(h, &b);
  EXPECT_EQ(a.frameColor, -1);
  EXPECT_EQ(a.outlineColor, -1);
  EXPECT_EQ(a.backColor, -1);
  EXPECT_EQ(a.textColor, 0);
  EXPECT_EQ(a.keepMode, 2);
  EXPECT_EQ(a.expiry, 1234);
  EXPECT_EQ(a.date, 99);
  EXPECT_STREQ(a.origFileName, "shops.csv");
  EXPECT_EQ(a.name[0], '\0');
  std::regex hex32("[0-9A-F]{32}");
  EXPECT_TRUE(std::regex_match(a.pointId, hex32)) << a.pointId;
  EXPECT_TRUE(std::regex_match(b.pointId, hex32)) << b.pointId;
  EXPECT_STRNE(a.pointId, b.pointId);
  tagSREGROUTEDATA r;
  InitRouteData(h, &r);
  EXPECT_TRUE(std::regex_match(r.routeId, hex32));
  EXPECT_EQ(r.pointCount, 0);
  std::set<std::string> ids;
  for (int i = 0; i < 1000; ++i) ids.insert(NewRecordId());
  EXPECT_EQ(ids.size(), 1000u);
}

TEST(Records, RouteNamesMadeUniqueInFileOrder) {
  auto run = [](std::vector<std::string> names) {
    std::vector<tagSREGROUTEDATA> routes(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
      std::memset(&routes[i], 0, sizeof routes[i]);
      plat::text::CopyToField(routes[i].name, 201, names[i]);
    }
    EXPECT_EQ(MakeUniqueRouteNames(routes.data(), static_cast<int>(routes.size())), 1);
    std::vector<std::string> out;
    for (auto& r : routes) out.emplace_back(r.name);
    return out;
  };
  EXPECT_EQ(run({"A", "A", "A"}), (std::vector<std::string>{"A", "A(1)", "A(2)"}));
  EXPECT_EQ(run({"B", "A", "B", "A", "C"}), (std::vector<std::string>{"B", "A", "B(1)", "A(1)", "C"}));
  // A name holds 200 bytes and the terminator. The suffix "(1)" takes three, so 197 of the 199
  // letters remain.
  std::string x199(199, 'x');
  EXPECT_EQ(run({x199, x199})[1], std::string(197, 'x') + "(1)");
  // Cut before a double-byte character rather than through it.
  std::string wide;
  // 99 characters of two bytes and an "x" make 199 bytes. A cut at 197 would split the 99th
  // character, so 98 characters (196 bytes) stay before the suffix.
  for (int i = 0; i < 99; ++i) wide += "あ"_sjv;
  wide += "x";
  std::string expected;
  for (int i = 0; i < 98; ++i) expected += "あ"_sjv;
  EXPECT_EQ(run({wide, wide})[1], expected + "(1)");
}

TEST(Names, ReadingSplitsAtDoubleColonOnly) {
  std::string_view name = "銀座：：ぎんざ"_sjv;
  EXPECT_EQ(NamePart(name), "銀座"_sjv);
  EXPECT_EQ(ReadingPart(name), "ぎんざ"_sjv);
  EXPECT_EQ(NamePart("plain"), "plain");
  EXPECT_EQ(ReadingPart("plain"), "");
  // 0x88 0x81 is one character; the 0x81 inside it never starts a match.
  std::string tricky = "\x88\x81" "F" "\x81\x46";
  EXPECT_EQ(FindChars(tricky, "\x81\x46"), 3u);  // a byte search would stop at 1
  EXPECT_EQ(ToLowerAscii("ABC\x83\x41Z"), "abc\x83\x41z");  // the trail byte 0x41 stays
}

}  // namespace

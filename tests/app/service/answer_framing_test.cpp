#include "app/service/answer_framing.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <optional>

#include "app/service/dlp_facility.h"
#include "app/service/mybox_facility_wire.h"
#include "app/service/search_facility_answer.h"
#include "app/service/user_auth_facility.h"

namespace {

using FieldList = std::vector<std::string>;

TEST(FieldTokenizer, EmptyFieldsKeepTheirPlacesAndTheEndEndsTheLastField) {
  FieldTokenizer t;
  EXPECT_EQ(t.Next("a\x07\x07" "b", "\x07"), "a");
  EXPECT_EQ(t.Next(std::nullopt, "\x07"), "");
  EXPECT_EQ(t.Next(std::nullopt, "\x07"), "b");
  EXPECT_EQ(t.Next(std::nullopt, "\x07"), std::nullopt);
  EXPECT_EQ(t.Next(std::nullopt, "\x07"), std::nullopt);
  // A trailing delimiter gives one more, empty field; a new text starts over.
  EXPECT_EQ(t.Next("x\x07", "\x07"), "x");
  EXPECT_EQ(t.Next(std::nullopt, "\x07"), "");
  EXPECT_EQ(t.Next(std::nullopt, "\x07"), std::nullopt);
  FieldTokenizer fresh;
  EXPECT_EQ(fresh.Next(std::nullopt, ","), std::nullopt);  // nothing given yet
}

TEST(TokenReader, RunsOfDelimitersCollapseAndEachCallNamesItsOwn) {
  TokenReader r(",,a,,b;c,");
  EXPECT_EQ(r.Next(","), "a");
  EXPECT_EQ(r.Next(";"), ",b");  // one delimiter is used up with its token
  EXPECT_EQ(r.Next(","), "c");
  EXPECT_EQ(r.Next(","), std::nullopt);
}

TEST(DecimalValue, ReadsLikeTheCLibrary) {
  EXPECT_EQ(DecimalValue("03000000"), 3000000);
  EXPECT_EQ(DecimalValue(" \t-17xyz"), -17);
  EXPECT_EQ(DecimalValue("0\n"), 0);
  EXPECT_EQ(DecimalValue("abc"), 0);
  EXPECT_EQ(DecimalValue(""), 0);
  EXPECT_EQ(DecimalValue("99999999999"), INT_MAX);
}

TEST(V4Answer, SuccessReadsCountRecordsWithEmptyFieldsInPlace) {
  const std::string answer = std::string("v4mybox\x07" "03000000\x07" "12\x07" "2\x1b") +
                             "1\x07\x07" "name\x1b" "2\x07" "memo\x07" "\x1b";
  const V4Answer a = ReadV4Answer(answer, "v4mybox");
  EXPECT_EQ(a.code, "03000000");
  EXPECT_EQ(a.total, 12);
  EXPECT_EQ(a.count, 2);
  ASSERT_EQ(a.records.size(), 2u);
  EXPECT_EQ(a.records[0], (FieldList{"1", "", "name"}));
  EXPECT_EQ(a.records[1], (FieldList{"2", "memo", ""}));
}

TEST(V4Answer, FailuresAndShortAnswers) {
  struct Case {
    std::string answer;
    std::string code;
    int total, count;
    std::size_t records;
  };
  const Case cases[] = {
      // Another CGI name: a communication failure, no records.
      {"v4grbox\x07" "03000000\x07" "1\x07" "1\x1b" "a\x1b", "00000001", 0, 0, 0},
      // Count 3, two records: not the service's list.
      {"v4mybox\x07" "03000000\x07" "3\x07" "3\x1b" "a\x1b" "b\x1b", "00000001", 0, 0, 0},
      // A server code passes through; no records are read.
      {"v4mybox\x07" "03040001\x07" "0\x07" "1\x1b" "a\x1b", "03040001", 0, 1, 0},
      // No code at all is a failure, never a success.
      {"v4mybox", "00000001", 0, 0, 0},
      {"", "00000001", 0, 0, 0},
      // A head cut short is no success with 0 records, nor a code of its digits.
      {"v4mybox\x07" "03000000", "00000001", 0, 0, 0},
      {"v4grbox\x07" "0300", "00000001", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const V4Answer a = ReadV4Answer(c.answer, "v4mybox");
    EXPECT_EQ(a.code, c.code) << c.answer;
    EXPECT_EQ(a.total, c.total) << c.answer;
    EXPECT_EQ(a.count, c.count) << c.answer;
    EXPECT_EQ(a.records.size(), c.records) << c.answer;
  }
}

// A few MB announcing an endless count: refused without reading past the
// bound of records; up to the bound they are read, and the fields of a
// record stay within their bound, not the answer's.
TEST(V4Answer, AnAnswerKeepsBoundedRecordsAndFields) {
  const auto headOf = [](long count) { return "v4news\x07" "03000000\x07" "9\x07" + std::to_string(count) + "\x1b"; };
  std::string records;
  for (int i = 0; i < 1000000; ++i) records += "x\x1b";
  const V4Answer endless = ReadV4Answer(headOf(2147483647) + records, "v4news");
  EXPECT_EQ(endless.code, "00000001");
  EXPECT_TRUE(endless.records.empty());
  const V4Answer bounded = ReadV4Answer(headOf(kMaxV4Records) + records, "v4news");
  EXPECT_EQ(bounded.code, "03000000");
  EXPECT_EQ(bounded.records.size(), static_cast<std::size_t>(kMaxV4Records));

  const std::string wide = headOf(2) + "a" + std::string(1000000, '\x07') + "\x1b" + "b\x07" "c\x1b";
  const V4Answer fields = ReadV4Answer(wide, "v4news");
  ASSERT_EQ(fields.records.size(), 2u);
  EXPECT_EQ(fields.records[0].size(), kMaxV4RecordFields);
  EXPECT_EQ(fields.records[0][0], "a");
  EXPECT_EQ(fields.records[1], (FieldList{"b", "c"}));
}

TEST(SearchAnswer, HeadThenOneRecordPerLine) {
  const SearchAnswer a = ReadSearchAnswer("2110000\t5\n70000\nA\t\tC\nD\tE\n");
  EXPECT_EQ(a.code, 2110000);
  EXPECT_EQ(a.count, 5);
  EXPECT_EQ(a.total, 70000);
  ASSERT_EQ(a.records.size(), 2u);
  EXPECT_EQ(a.records[0], (FieldList{"A", "", "C"}));
  EXPECT_EQ(a.records[1], (FieldList{"D", "E"}));
  // 5 << 16 | (70000 & 0xFFFF) = 327680 + 4464.
  EXPECT_EQ(CountTotalLParam(a.count, a.total), 332144);

  const SearchAnswer empty = ReadSearchAnswer("");
  EXPECT_EQ(empty.code, kSearchCommFailure);
  EXPECT_TRUE(empty.records.empty());
}

TEST(LeReader, ReadsLittleEndianAndNeverPassesTheEnd) {
  const std::string bytes("\xfe\xff\xff\xff\x34\x12\x41\x42\x43", 9);
  LeReader r(bytes);
  std::int32_t v = 0;
  std::uint16_t u = 0;
  std::string_view b;
  ASSERT_TRUE(r.ReadInt32(v));
  EXPECT_EQ(v, -2);
  ASSERT_TRUE(r.ReadUInt16(u));
  EXPECT_EQ(u, 0x1234);
  EXPECT_FALSE(r.ReadInt32(v));  // three bytes left
  EXPECT_FALSE(r.ReadBytes(4, b));
  EXPECT_EQ(r.Remaining(), 3u);
  ASSERT_TRUE(r.ReadBytes(3, b));
  EXPECT_EQ(b, "ABC");
  EXPECT_FALSE(r.Skip(1));
  EXPECT_EQ(FixedFieldText(std::string_view("ab\0cd", 5)), "ab");
  EXPECT_EQ(FixedFieldText("abcd"), "abcd");
}

}  // namespace

namespace {

constexpr char kMaintenancePage[] =
    "<!DOCTYPE html>\n<html><head><title>Maintenance</title></head>\n"
    "<body>0\t1\t1\nThe service is under maintenance.</body></html>\n";

std::string LoginBytes(std::int32_t code) {
  std::string record(kLoginAnswerSize, '\0');
  for (int i = 0; i < 4; ++i) record[static_cast<std::size_t>(i)] = static_cast<char>((code >> (8 * i)) & 0xFF);
  record.replace(4, 7, "SESSION");
  return record;
}

// Whether a reader took an answer as the service's: what each client would
// go on to show.
struct Reader {
  const char* name;
  std::string whole;  // the service's answer
  std::function<bool(std::string_view)> taken;
};

}  // namespace

// A binary status whose high byte names its service is taken; text in its
// place, or a record cut short, is not.
TEST(BinaryStatus, TextOrAShortRecordIsNotTheServicesStatus) {
  const auto le = [](std::uint32_t v, std::size_t size) {
    std::string bytes(size, '\0');
    for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return bytes;
  };
  const struct {
    std::string bytes;
    std::optional<std::int32_t> status;
  } cases[] = {
      {le(0, 8), 0},
      {le(7, 8), 7},
      {le(0x3018001, 8), 0x3018001},
      {le(0x40200C0, 8), 0x40200C0},
      {le(0xFFFFFFFF, 8), -1},
      {le(0x3018001, 7), std::nullopt},
      {"<!DOCTYPE", std::nullopt},
      {"OK\r\n\r\n\r\n", std::nullopt},
      {"\xEF\xBB\xBF<html>", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(ReadBinaryStatus(c.bytes, 8), c.status) << testing::PrintToString(c.bytes);
}

// Every client's reading of an answer refuses what is not the service's:
// another server's page, an empty answer, and the service's own answer cut
// at any byte (a connection closed early, with no length to tell). Only
// the whole answer is taken.
TEST(ServiceAnswers, APageOrAnAnswerCutAtAnyByteIsAFailedExchange) {
  const std::string v4 = std::string("v4grbox\x07" "03000000\x07" "2\x07" "2\x1b") + "1\x07" "a\x1b" "2\x07" "b\x1b";
  const std::string search = "2310000\t2\t2\nA\t1\nB\t2\n";
  const std::string added = std::string("v4madd\x07" "03000000\x07" "0\x07" "0\x1b") + "12\x1b";
  const Reader readers[] = {
      {"v4 records", v4, [](std::string_view a) { return ReadV4Answer(a, "v4grbox").code == kV4Success; }},
      {"favourites list", v4,
       [](std::string_view a) {
         const MyBoxHead head = ReadMyBoxHead(a, "v4grbox");
         return head.code == kV4Success && ReadMyBoxDataList(head.rest, head.count).has_value();
       }},
      {"favourite added", added,
       [](std::string_view a) {
         const MyBoxHead head = ReadMyBoxHead(a, "v4madd");
         return head.code == kV4Success && ReadMyBoxToken(head.rest).has_value();
       }},
      {"search page", search,
       [](std::string_view a) { return ReadSearchPage(a, LineEnd::Lf, {2310000}).code != kSearchCommFailure; }},
      {"locator reference", "0\r\n", [](std::string_view a) { return ReadDLPReferenceAnswer(a) != kDLPFailure; }},
      // (The H/L, V and A lines a position may go without are left out.)
      {"locator positions", "0\r\n1\r\n20240101120000\r\n35.5\r\n139.25\r\n",
       [](std::string_view a) {
         std::vector<tagSDLPPOSITION> positions;
         return ReadDLPPositionAnswer(a, positions) != kDLPFailure;
       }},
      {"login", LoginBytes(0),
       [](std::string_view a) {
         std::optional<LoginRecord> record;
         return ReadLoginAnswerBytes(a, record) != -1;
       }},
      {"login refused", LoginBytes(100),
       [](std::string_view a) {
         std::optional<LoginRecord> record;
         return ReadLoginAnswerBytes(a, record) != -1;
       }},
  };
  for (const Reader& r : readers) {
    SCOPED_TRACE(r.name);
    EXPECT_TRUE(r.taken(r.whole));
    EXPECT_FALSE(r.taken(kMaintenancePage));
    EXPECT_FALSE(r.taken(""));
    for (std::size_t cut = 1; cut < r.whole.size(); ++cut) EXPECT_FALSE(r.taken(r.whole.substr(0, cut))) << "cut at " << cut;
  }
  // A page read as the locator's code would be 0: the phone being located.
  EXPECT_EQ(ReadDLPReferenceAnswer(kMaintenancePage), kDLPFailure);
  std::vector<tagSDLPPOSITION> positions;
  EXPECT_EQ(ReadDLPPositionAnswer(kMaintenancePage, positions), kDLPFailure);
  EXPECT_EQ(ReadDLPPositionAnswer("0\r\n1\r\n20240101120000\r\n35.5\r\n139.2", positions), kDLPFailure);
  EXPECT_TRUE(positions.empty());
}

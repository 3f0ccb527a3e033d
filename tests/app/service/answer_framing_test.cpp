#include "app/service/answer_framing.h"

#include <gtest/gtest.h>

#include <climits>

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
      {"v4grbox\x07" "03000000\x07" "1\x07" "1\x1b" "a\x1b", "00000001", 1, 1, 0},
      // Count 3, two records: two records.
      {"v4mybox\x07" "03000000\x07" "3\x07" "3\x1b" "a\x1b" "b\x1b", "03000000", 3, 3, 2},
      // A server code passes through; no records are read.
      {"v4mybox\x07" "03040001\x07" "0\x07" "1\x1b" "a\x1b", "03040001", 0, 1, 0},
      // No code at all is a failure, never a success; missing numbers read 0.
      {"v4mybox", "00000001", 0, 0, 0},
      {"", "00000001", 0, 0, 0},
      {"v4mybox\x07" "03000000", "03000000", 0, 0, 0},
  };
  for (const Case& c : cases) {
    const V4Answer a = ReadV4Answer(c.answer, "v4mybox");
    EXPECT_EQ(a.code, c.code) << c.answer;
    EXPECT_EQ(a.total, c.total) << c.answer;
    EXPECT_EQ(a.count, c.count) << c.answer;
    EXPECT_EQ(a.records.size(), c.records) << c.answer;
  }
}

// A few MB announcing an endless count: the records and the fields of a
// record stay within their bounds, not the answer's.
TEST(V4Answer, AnAnswerKeepsBoundedRecordsAndFields) {
  const std::string head = "v4news\x07" "03000000\x07" "9\x07" "2147483647\x1b";
  std::string many = head;
  for (int i = 0; i < 1000000; ++i) many += "x\x1b";
  const V4Answer records = ReadV4Answer(many, "v4news");
  EXPECT_EQ(records.code, "03000000");
  EXPECT_EQ(records.records.size(), static_cast<std::size_t>(kMaxV4Records));

  const std::string wide = head + "a" + std::string(1000000, '\x07') + "\x1b" + "b\x07" "c\x1b";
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

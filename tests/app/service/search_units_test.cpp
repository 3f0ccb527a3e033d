// The search client's pure parts: reading answers into records, and the
// nearby queue and drill-down stack.
#include <gtest/gtest.h>

#include <cstring>

#include "app/service/near_search_queue.h"
#include "app/service/search_facility_answer.h"
#include "app/service/search_req_stack.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

TEST(SearchAnswerTest, HeadsAndRecordLines) {
  struct Case {
    std::string answer;
    LineEnd end;
    int code, count, total;
    std::vector<AnswerFields> lines;
  };
  const Case cases[] = {
      {"", LineEnd::Lf, 2000000, 0, 0, {}},
      // A head cut inside or right after its code, count or total is no
      // page of none.
      {"2110000", LineEnd::Lf, 2000000, 0, 0, {}},
      {"2110", LineEnd::Lf, 2000000, 0, 0, {}},
      {"2110000\t", LineEnd::Lf, 2000000, 0, 0, {}},
      {"2110000\t0\t0", LineEnd::Lf, 2000000, 0, 0, {}},
      {"2110000\r\n", LineEnd::CrLf, 2000000, 0, 0, {}},
      {"2110000\t0\t0\n", LineEnd::Lf, 2110000, 0, 0, {}},
      // A code of no records needs no count.
      {"2119999\n", LineEnd::Lf, 2119999, 0, 0, {}},
      // Empty fields keep their places; empty lines are skipped; count caps the lines.
      {"2110000\t2\t5\nA\t\tC\n\n\tB\nD\n", LineEnd::Lf, 2110000, 2, 5, {{"A", "", "C"}, {"", "B"}}},
      // Cut short: the lines run out, or the last one has no end.
      {"2110000\t3\t3\nA\nB\n", LineEnd::Lf, 2000000, 0, 0, {}},
      {"2110000\t2\t2\nA\nB", LineEnd::Lf, 2000000, 0, 0, {}},
      {"2110000\t2\t2\r\nA\r\nB", LineEnd::CrLf, 2000000, 0, 0, {}},
      {"2110000\t2\t2\r\nA\tB\r\nC\r\n", LineEnd::CrLf, 2110000, 2, 2, {{"A", "B"}, {"C"}}},
      {"2110000\t1\t1\nA\tB\r\n", LineEnd::Lf, 2110000, 1, 1, {{"A", "B\r"}}},
      {"2119999\t1\t1\nA\n", LineEnd::Lf, 2119999, 1, 1, {}},  // not a record code: no lines
      // No result code first: another server's page, a failed exchange.
      {"x\t1\t1\nA\n", LineEnd::Lf, 2000000, 0, 0, {}},
      {"<html><body>\n2110000\t1\t1\nA\n</body></html>", LineEnd::Lf, 2000000, 0, 0, {}},
      {"-2110000\t1\t1\nA\n", LineEnd::Lf, 2000000, 0, 0, {}},
  };
  for (const Case& c : cases) {
    const SearchPage page = ReadSearchPage(c.answer, c.end, {2110000});
    EXPECT_EQ(page.code, c.code) << c.answer;
    EXPECT_EQ(page.count, c.count) << c.answer;
    EXPECT_EQ(page.total, c.total) << c.answer;
    EXPECT_EQ(page.lines, c.lines) << c.answer;
  }
}

// What a page keeps follows the client's own limits, not the answer's size:
// an answer of tiny lines announcing a huge count, or a line of nothing but
// TABs, would otherwise turn a few megabytes into gigabytes of records.
TEST(SearchAnswerTest, APageKeepsBoundedLinesAndFields) {
  std::string answer = "2110000\t2147483647\t2147483647\n" + std::string(1000000, '\t') + "\n";
  answer.reserve(answer.size() + 2 * 1000000);
  for (int i = 0; i < 1000000; ++i) answer += "A\n";
  const SearchPage page = ReadSearchPage(answer, LineEnd::Lf, {2110000});
  ASSERT_FALSE(page.lines.empty());
  EXPECT_EQ(page.lines.size(), kMaxPageLines);
  EXPECT_EQ(page.lines[0].size(), kMaxLineFields);  // the fields beyond every record's are dropped
  EXPECT_EQ(page.lines[1], AnswerFields{"A"});
}

TEST(SearchAnswerTest, RecordsTakeTheirFieldsCutAndKeepTheLongitudeFirst) {
  tagSADDRESSDATA address{};
  FillRecord({"***", "13", "101", "001", "002", "128000000", "503000000", "0011", "ADDR", "extra"}, address);
  EXPECT_STREQ(address.hitMarker, "***");
  EXPECT_STREQ(address.subDistrictCode, "002");
  EXPECT_EQ(address.longitude, 503000000);
  EXPECT_EQ(address.latitude, 128000000);
  EXPECT_STREQ(address.address, "ADDR");

  tagSNEARPOIDATA near{};
  FillRecord({"N1", "1", "2", "NAME"}, near);  // a short line: the rest empty or 0
  EXPECT_EQ(near.latitude, 1);
  EXPECT_EQ(near.longitude, 2);
  EXPECT_EQ(near.distance, 0);
  EXPECT_STREQ(near.genreCode1, "");

  tagSTPDATA tp{};
  FillRecord({"T", "10", "20", "", "", "", "", "13", "L", "x", "M", "y", "S", "z"}, tp);
  EXPECT_EQ(tp.latitude, 10);  // phone records keep the latitude first
  EXPECT_STREQ(tp.smallCode, "S");
  EXPECT_STREQ(tp.smallName, "z");

  // A long name is cut before the double-byte character that would not fit.
  tagSUNDERADDRESS4 block{};
  std::string name(41, 'a');
  name += "漢"_sj;
  FillRecord({"13", "101", "001", "001", "00001", name, "7", "8", "01"}, block);
  EXPECT_EQ(std::strlen(block.name), 41u);
  EXPECT_EQ(block.latitude, 7);
  EXPECT_EQ(block.longitude, 8);
  EXPECT_STREQ(block.levelFlags, "01");

  tagSUNDERADDRESS1 city{};
  FillRecord({"13", "101", "N", "S", "12", "1", "2", "1100"}, city);
  EXPECT_EQ(city.number, 12);
  EXPECT_STREQ(city.secondText, "S");
}

TEST(SearchAnswerTest, ChildNumbers) {
  const std::pair<const char*, int> cases[] = {{"", 0}, {"7", 7}, {"123", 123}, {"13", 13}, {"1a", -1}, {"-1", -1}, {" 1", -1}};
  for (const auto& [text, number] : cases) EXPECT_EQ(ChildNumber(text), number) << text;
}

tagSNEARSEARCHREQ Block(std::uint32_t id) {
  tagSNEARSEARCHREQ block{};
  block.requestId = id;
  return block;
}

TEST(NearSearchQueueTest, FirstInFirstOutWithReservedIdZero) {
  CNearSearchQueue queue;
  tagSNEARSEARCHREQ out = Block(99);
  EXPECT_EQ(queue.AddRequest(Block(1)), 0);  // without a lock nothing happens
  EXPECT_EQ(queue.GetFirst(&out), 0);
  EXPECT_EQ(out.requestId, 99u);
  EXPECT_EQ(queue.GetCount(), 0);

  queue.CreateLock();
  EXPECT_EQ(queue.GetFirst(&out), kQueueEmpty);
  EXPECT_EQ(out.requestId, 0u);
  EXPECT_EQ(queue.RemoveRequest(5), kQueueEmpty);
  for (std::uint32_t id : {1u, 2u, 3u, 2u}) EXPECT_EQ(queue.AddRequest(Block(id)), 0);
  EXPECT_EQ(queue.RemoveRequest(0), 0);
  EXPECT_EQ(queue.GetCount(), 4);
  EXPECT_TRUE(queue.TakeRequest(2));  // the first of that id
  EXPECT_FALSE(queue.TakeRequest(7));
  EXPECT_EQ(queue.RemoveRequest(1), 0);
  EXPECT_EQ(queue.GetFirst(&out), 0);
  EXPECT_EQ(out.requestId, 3u);
  EXPECT_EQ(queue.GetCount(), 2);
  queue.SetServing(1);
  EXPECT_EQ(queue.IsServing(), 1);
  queue.RemoveAll();
  EXPECT_EQ(queue.GetCount(), 0);
}

TEST(SearchReqStackTest, OnlyTheTopCounts) {
  CSearchReqStack stack;
  SearchReqMark out{5, 5};
  EXPECT_EQ(stack.Push(1, 9), 0);
  EXPECT_EQ(stack.Pop(&out), 0);
  EXPECT_EQ(out.value, 5u);  // without a lock: untouched

  stack.CreateLock();
  EXPECT_EQ(stack.GetTopValue(), 0u);
  EXPECT_EQ(stack.Pop(&out), kStackEmpty);
  EXPECT_EQ(out.kind, 0);
  for (int i = 0; i < 100; ++i) stack.Push(0, 0);  // stop marks pile up
  stack.Push(1, 42);
  EXPECT_EQ(stack.GetTopValue(), 42u);
  EXPECT_EQ(stack.GetCount(), 101);
  EXPECT_EQ(stack.Pop(&out), 0);
  EXPECT_EQ(out.kind, 1);
  EXPECT_EQ(out.value, 42u);
  EXPECT_EQ(stack.GetTopValue(), 0u);
  stack.RemoveAll();
  EXPECT_EQ(stack.GetCount(), 0);
}

}  // namespace

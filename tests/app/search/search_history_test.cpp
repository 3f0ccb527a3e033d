// The result history and its file SearchHistory.dat.
#include "app/search/search_history.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fs/fs.h"
#include "platform/sync/local_time.h"
#include "platform/text/sjis_literal.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;

namespace {

// The time source is a plain function that can carry no state, so the time lives in a global that
// the tests move on by hand.
plat::LocalTime g_now;
plat::LocalTime Clock() { return g_now; }

class SearchHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.ok());
    history_.SetFolder(box_.root());
    // The global outlives a single test, so it is set back here; otherwise a minute or second
    // changed by one test would leak into the next one's timestamps.
    g_now = {2024, 5, 1, 10, 0, 0};
    plat::SetLocalTimeSource(&Clock);
  }
  // Takes Clock out again so that tests running later in the same process do not see the frozen
  // time.
  void TearDown() override { plat::SetLocalTimeSource(nullptr); }

  pntest::Sandbox box_;
  CSearchHistory history_;
};

TEST_F(SearchHistoryTest, ShowingTheSameResultAgainMovesItToTheHeadWithTheNewTime) {
  EXPECT_EQ(0, history_.AddFull(2, "店"_sj, "03-1", "100-0001", "東京"_sj, 10, 20));
  EXPECT_EQ(0, history_.Add(1, "住所"_sj, 30, 40));
  g_now.minute = 5;
  // All fields equal those of the first call, so the entry is moved and not added: the count stays
  // at 2, and its time becomes 10:05:00.
  EXPECT_EQ(0, history_.AddFull(2, "店"_sj, "03-1", "100-0001", "東京"_sj, 10, 20));
  ASSERT_EQ(2, history_.GetCount(0));
  EXPECT_STREQ("店"_sj, history_.GetEntry(0, 0)->name);
  EXPECT_STREQ("20240501100500", history_.GetEntry(0, 0)->timestamp);
  EXPECT_EQ(1, history_.GetCount(2));
  EXPECT_STREQ("住所"_sj, history_.GetEntry(1, 0)->name);
  // The arguments are kind and index. Kind 1 holds a single entry, so index 1 is past its end and
  // gives null.
  EXPECT_EQ(nullptr, history_.GetEntry(1, 1));
  // A different field makes a new entry.
  EXPECT_EQ(0, history_.AddFull(2, "店"_sj, "03-1", "100-0001", "東京"_sj, 10, 21));
  EXPECT_EQ(3, history_.GetCount(0));
}

// Add returns 0 when it stores and 1 when it refuses. Kinds 1 to 6 are valid, so 0 and 7 mark both
// ends; a null name and negative coordinates are refused as well.
TEST_F(SearchHistoryTest, RefusedAddsLeaveTheStoreUnchanged) {
  struct Case {
    int kind;
    const char* name;
    long lon, lat;
  } cases[] = {{0, "a", 1, 1}, {7, "a", 1, 1}, {1, nullptr, 1, 1}, {1, "a", -1, 1}, {1, "a", 1, -1}};
  for (const Case& c : cases) EXPECT_EQ(1, history_.Add(c.kind, c.name, c.lon, c.lat));
  EXPECT_EQ(0, history_.Add(6, "phone", 1, 1));
  // Without the phone directory the kinds end at 5. The kind 6 entry stored before stays in the
  // list and is still counted under kind 0, but it can no longer be added to or removed by kind.
  history_.SetPhoneDirectory(false);
  EXPECT_EQ(1, history_.Add(6, "phone2", 1, 1));
  EXPECT_EQ(0, history_.RemoveKind(6));  // kind 6 is outside the kinds now
  EXPECT_EQ(1, history_.GetCount(0));
}

TEST_F(SearchHistoryTest, TheEntryBeyondTheMaximumRemovesTheOldest) {
  history_.SetMaxCount(300);
  // Names and coordinates differ on every round, as equal entries would be merged. The 301 adds
  // are p0 to p300, so one is too many and p0 goes; p300 is at index 0 and p1 at index 299.
  for (int i = 0; i < 301; ++i) history_.Add(4, ("p" + std::to_string(i)).c_str(), i, i);
  ASSERT_EQ(300, history_.GetCount(0));
  EXPECT_STREQ("p300", history_.GetEntry(0, 0)->name);
  EXPECT_STREQ("p1", history_.GetEntry(0, 299)->name);
}

TEST_F(SearchHistoryTest, SaveAndReloadKeepEveryFieldAndTheOrder) {
  history_.AddFull(6, "名前"_sj, "0120", "1234567", "住所\tなし"_sj, 100, 200);
  g_now.second = 1;
  history_.Add(1, "東京都千代田区"_sj, 503000000, 128000000);
  ASSERT_TRUE(history_.Save());
  const std::string file = box_.ReadFile("SearchHistory.dat");
  // The file starts with the entry count, then come the entries, newest first, each piece ended by
  // 0x0B and its fields by TAB. The literal is split after \x0B because the digits that follow
  // would be taken into the hex escape.
  EXPECT_EQ(0, file.rfind("2\x0B" "20240501100001\t1\t", 0)) << file;

  CSearchHistory again;
  again.SetFolder(box_.root());
  ASSERT_EQ(1, again.Load());
  ASSERT_EQ(2, again.GetCount(0));
  EXPECT_STREQ("東京都千代田区"_sj, again.GetEntry(0, 0)->name);
  EXPECT_EQ(503000000, again.GetEntry(0, 0)->lon);
  const tagSSEARCHHISTORY* e = again.GetEntry(6, 0);
  ASSERT_NE(nullptr, e);
  EXPECT_STREQ("1234567", e->zip);
  // Text is written without escaping, so the part after the TAB is read as the next field and
  // shifts those behind it. The zip code comes earlier in the line and is not affected.
  EXPECT_STREQ("住所"_sj, e->address);  // a TAB inside a field splits it, as the format has it
}

TEST_F(SearchHistoryTest, FilesLoadByTheirCountAndToleratePoorPieces) {
  // The leading count is an upper limit: pieces past it are ignored, and fewer pieces are
  // accepted. A count that is no number, or is negative, gives an empty history, yet Load still
  // returns 1 because the file was there.
  struct Case {
    const char* text;
    int count;
    const char* firstName;
  } cases[] = {
      {"3\x0B" "t1\t1\ta\t\t\t\t1\t2\t\x0B" "t2\t2\tb\t\t\t\t1\t2\t\x0B" "t3\t5\tc\t\t\t\t1\t2\t\x0B", 3, "a"},
      {"0\x0B", 0, ""},
      {"", 0, ""},
      {"\x0B\x0B" "1\x0B\x0B\x0B" "t\t1\tx\x0B", 1, "x"},  // runs of 0x0B are skipped
      {"5\x0B" "t\t1\tonly\x0B", 1, "only"},                  // fewer pieces than the count
      {"1\x0B" "t\t1\tfirst\x0B" "t\t1\textra\x0B", 1, "first"},
      {"x\x0B" "t\t1\ta\x0B", 0, ""},
      {"-4\x0B" "t\t1\ta\x0B", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    ASSERT_TRUE(box_.WriteFile("SearchHistory.dat", c.text));
    ASSERT_EQ(1, history_.Load());
    ASSERT_EQ(c.count, history_.GetCount(0));
    // An empty history has no entry 0, so its name may be read only when entries are expected.
    if (c.count > 0) {
      EXPECT_STREQ(c.firstName, history_.GetEntry(0, 0)->name);
    }
  }
  // A name longer than its field is cut at a character boundary.
  ASSERT_TRUE(box_.WriteFile("SearchHistory.dat", "1\x0Bt\t1\t" + std::string(600, 'n') + "\t\t\t\t1\t2\t\x0B"));
  ASSERT_EQ(1, history_.Load());
  // The 600 one-byte letters come back as 512.
  EXPECT_EQ(512u, std::string(history_.GetEntry(0, 0)->name).size());
}

// A file that does not read whole is kept aside byte for byte before a
// save can write over it; the entries read from it are saved in its place.
TEST_F(SearchHistoryTest, AFileThatDoesNotReadWholeIsKeptAsideBeforeTheSave) {
  const std::string whole = "1\x0B" "t1\t1\ta\t\t\t\t1\t2\t\x0B";
  // "cut" loses the last four bytes, that is the latitude with the separators around it, and
  // "count damaged" puts an x in place of the 1. An empty file counts as whole, so nothing is kept
  // for it.
  struct Case {
    const char* what;
    std::string text;
    bool kept;
  } cases[] = {
      {"whole", whole, false},
      {"empty", "", false},
      {"cut", whole.substr(0, whole.size() - 4), true},
      {"count damaged", "x" + whole.substr(1), true},
      {"an entry past the count", whole + "t2\t1\tb\t\t\t\t1\t2\t\x0B", true},
      {"random bytes", std::string("\x93\x01\xff\x0B\x7f\tq\x0B", 8), true},
  };
  const std::string path = plat::fs::Join(box_.root(), "SearchHistory.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(box_.WriteFile("SearchHistory.dat", c.text));
    history_.Load();
    ASSERT_EQ(0, history_.Add(1, "new", 3, 4));
    ASSERT_TRUE(history_.Save());
    std::string kept;
    // ReadFile returns false when there is no such file, so this one comparison covers both the
    // cases that keep a copy and those that must not.
    EXPECT_EQ(c.kept, plat::fs::ReadFile(path + ".damaged", kept));
    if (c.kept) EXPECT_EQ(c.text, kept);
    CSearchHistory again;
    again.SetFolder(box_.root());
    ASSERT_EQ(1, again.Load());
    EXPECT_STREQ("new", again.GetEntry(0, 0)->name);
    // A copy left behind would make the next case find a kept file it did not produce.
    plat::fs::RemoveFile(path + ".damaged");
  }
}

TEST_F(SearchHistoryTest, MissingFileOrFolderLoadsEmptyAndRemovingWorksByKind) {
  EXPECT_EQ(0, history_.Load());
  history_.Add(1, "a", 1, 1);
  history_.Add(5, "b", 1, 1);
  history_.Add(1, "c", 1, 1);
  // RemoveKind returns how many entries it removed, here "a" and "c"; "b" of kind 5 remains for
  // the single removal below.
  EXPECT_EQ(2, history_.RemoveKind(1));
  EXPECT_EQ(1, history_.GetCount(0));
  history_.Remove(history_.GetEntry(0, 0));
  EXPECT_EQ(0, history_.GetCount(0));
  CSearchHistory lost;
  lost.SetFolder(box_.Path("no/such/folder"));
  EXPECT_EQ(0, lost.Load());
  // Adding works in memory and needs no folder; the missing folder shows first when Save returns
  // false.
  lost.Add(1, "a", 1, 1);
  EXPECT_FALSE(lost.Save());
}

}  // namespace

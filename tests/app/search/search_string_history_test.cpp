// The keyword history over History.ini: loading, adding, the drop-down
// order, the limits, saving and reloading, damaged files.
#include "app/search/search_string_history.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fs/fs.h"
#include "platform/ini/ini.h"
#include "platform/sync/local_time.h"
#include "tests/support/sandbox.h"

namespace {

plat::LocalTime g_stringNow;
plat::LocalTime StringClock() { return g_stringNow; }

class SearchStringHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.ok());
    path_ = box_.Path("History.ini");
    g_stringNow = {2024, 5, 1, 10, 0, 0};
    plat::SetLocalTimeSource(&StringClock);
  }
  void TearDown() override { plat::SetLocalTimeSource(nullptr); }
  // Adds a word one second after the previous one.
  int Add(CSearchStringHistory& h, int kind, const std::string& word) {
    ++g_stringNow.second;
    return h.AddString(kind, word);
  }
  std::string Ini(const char* section, const char* key) {
    return plat::ini::GetPrivateProfileString(section, key, "<none>", path_);
  }

  pntest::Sandbox box_;
  std::string path_;
};

TEST_F(SearchStringHistoryTest, EleventhWordDropsTheOldestAndTheFileKeepsTen) {
  CSearchStringHistory h;
  h.Load(path_);
  for (int i = 0; i < 10; ++i) EXPECT_EQ(1, Add(h, 0, "w" + std::to_string(i)));
  EXPECT_EQ(0, Add(h, 0, "w10"));  // w0 has the oldest date
  ASSERT_EQ(10, h.GetCount(0));
  EXPECT_EQ("w1", h.GetAt(0, 0)->text);
  EXPECT_EQ("w10", h.GetAt(0, 9)->text);
  ASSERT_TRUE(h.Save());
  EXPECT_EQ("10", Ini("Address", "HistoryCount"));
  EXPECT_EQ("20240501100011", Ini("Address", "Date9"));

  CSearchStringHistory again;
  again.Load(path_);
  ASSERT_EQ(10, again.GetCount(0));
  for (int i = 0; i < 10; ++i) {
    EXPECT_EQ(h.GetAt(0, i)->text, again.GetAt(0, i)->text);
    EXPECT_STREQ(h.GetAt(0, i)->date, again.GetAt(0, i)->date);
    EXPECT_EQ(h.GetAt(0, i)->accessCount, again.GetAt(0, i)->accessCount);
  }
  EXPECT_EQ(0, again.GetCount(1));
}

TEST_F(SearchStringHistoryTest, DropDownOrderIsByUseThenNewestAndKeepsTheSelection) {
  CSearchStringHistory h;
  h.Load(path_);
  Add(h, 2, "a");
  Add(h, 2, "b");
  Add(h, 2, "c");
  Add(h, 2, "a");  // a: count 2
  EXPECT_EQ(2, h.GetAt(2, 0)->accessCount);
  EXPECT_STREQ("20240501100004", h.GetAt(2, 0)->date);
  SearchWordChoice choice = h.OrderForList(2, nullptr);
  ASSERT_EQ(3u, choice.items.size());
  EXPECT_EQ("a", choice.items[0]->text);
  EXPECT_EQ("c", choice.items[1]->text);  // equal counts: newest first
  EXPECT_EQ("b", choice.items[2]->text);
  EXPECT_EQ(0, choice.selected);  // nothing selected before: the newest
  choice = h.OrderForList(2, h.GetAt(2, 1));  // "b" was selected
  EXPECT_EQ(2, choice.selected);
  EXPECT_TRUE(h.OrderForList(10, nullptr).items.empty());
  EXPECT_EQ(-1, h.OrderForList(3, nullptr).selected);
}

TEST_F(SearchStringHistoryTest, ClearAllKeepsImportWordsAndRefusedWordsAreNotStored) {
  CSearchStringHistory h;
  h.Load(path_);
  Add(h, 6, "import.csv");
  Add(h, 0, "x");
  Add(h, 9, "y");
  EXPECT_EQ(0, h.AddString(10, "z"));
  EXPECT_EQ(0, h.AddString(-1, "z"));
  EXPECT_EQ(0, h.AddString(1, ""));
  h.ClearAll();
  EXPECT_EQ(1, h.GetCount(6));
  EXPECT_EQ(0, h.GetCount(0));
  EXPECT_EQ(0, h.GetCount(9));
  EXPECT_EQ(nullptr, h.GetAt(10, 0));
}

TEST_F(SearchStringHistoryTest, HandWrittenLongSectionLoadsWholeAndAddingKeepsItsLength) {
  std::string text = "[Pilot]\r\nHistoryCount=12\r\n";
  for (int i = 0; i < 12; ++i)
    text += "SearchString" + std::to_string(i) + "=s" + std::to_string(i) + "\r\nDate" + std::to_string(i) +
            "=2023010100" + std::to_string(1000 + i) + "\r\nAccessCount" +
            std::to_string(i) + "=1\r\n";
  ASSERT_TRUE(box_.WriteFile("History.ini", text));
  CSearchStringHistory h;
  h.Load(path_);
  ASSERT_EQ(12, h.GetCount(2));
  EXPECT_STREQ("20230101001000", h.GetAt(2, 0)->date);
  EXPECT_EQ(0, Add(h, 2, "new"));  // s0 (the oldest date) goes
  EXPECT_EQ(12, h.GetCount(2));
  EXPECT_EQ("s1", h.GetAt(2, 0)->text);
}

// Damaged files: each case is one [Zip] section and the words it yields.
TEST_F(SearchStringHistoryTest, MalformedSectionsLoadWhatTheyCan) {
  struct Case {
    const char* section;
    int count;
    const char* firstWord;
    const char* firstDate;
    int firstUses;
  } cases[] = {
      {"HistoryCount=abc\r\nSearchString0=x\r\n", 0, "", "", 0},
      {"HistoryCount=-5\r\nSearchString0=x\r\n", 0, "", "", 0},
      {"SearchString0=x\r\n", 0, "", "", 0},
      // Missing keys give empty fields; the date keeps 14 digits.
      {"HistoryCount=2\r\nDate0=2024010203040599\r\nAccessCount0=7x\r\n", 2, "", "20240102030405", 7},
      {"HistoryCount=1\r\nSearchString0=x\r\nAccessCount0=70000\r\n", 1, "x", "", 70000 & 0xFFFF},
      // A corrupt count is capped: the start-up does not read billions of keys.
      {"HistoryCount=2000000000\r\nSearchString0=x\r\n", kMaxLoadedWords, "x", "", 0},
      {"HistoryCount=99999999999999999999\r\n", kMaxLoadedWords, "", "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.section);
    ASSERT_TRUE(box_.WriteFile("History.ini", std::string("[Zip]\r\n") + c.section + "garbage line\r\n[x\r\n"));
    CSearchStringHistory h;
    h.Load(path_);
    ASSERT_EQ(c.count, h.GetCount(1));
    if (c.count > 0) {
      EXPECT_EQ(c.firstWord, h.GetAt(1, 0)->text);
      EXPECT_STREQ(c.firstDate, h.GetAt(1, 0)->date);
      EXPECT_EQ(c.firstUses, h.GetAt(1, 0)->accessCount);
    }
  }
}

// A file that does not read whole is renamed aside as it was, the words that
// read stay and the next save writes them to a new file; a whole file (with
// comments and blank lines) stays where it is. A file that cannot be kept
// aside is never written over.
TEST_F(SearchStringHistoryTest, AFileThatDoesNotReadWholeIsKeptAside) {
  const std::string words = "[Zip]\r\nHistoryCount=1\r\nSearchString0=100-0001\r\nDate0=20240101000000\r\n";
  struct Case {
    const char* damage;
    std::string text;
    bool whole;
  };
  const Case cases[] = {
      {"whole, with a comment and blank lines", "; words\r\n\r\n" + words + "\r\n", true},
      {"a line without a key", words + "kj3#\xff\x01 line\r\n", false},
      {"cut inside a key", words + "AccessCou", false},
      {"a NUL byte", words + std::string("AccessCount0=1\0\r\n", 17), false},
      {"a word missing below the count", "[Zip]\r\nHistoryCount=2\r\nSearchString0=100-0001\r\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.damage);
    ASSERT_TRUE(box_.WriteFile("History.ini", c.text));
    CSearchStringHistory h;
    h.Load(path_);
    ASSERT_GE(h.GetCount(1), 1);
    EXPECT_EQ("100-0001", h.GetAt(1, 0)->text);
    EXPECT_EQ(h.KeptFile(), c.whole ? std::string() : path_ + ".damaged");
    if (!c.whole) {
      EXPECT_EQ(box_.ReadFile("History.ini.damaged"), c.text);
      EXPECT_FALSE(plat::fs::Exists(path_));
    }
    ASSERT_TRUE(h.Save());
    EXPECT_EQ("100-0001", Ini("Zip", "SearchString0"));
    plat::fs::RemoveFile(path_ + ".damaged");
  }

  // Every name for a kept file taken: the file stays as it was.
  const std::string damaged = words + "garbage\r\n";
  ASSERT_TRUE(box_.WriteFile("History.ini", damaged));
  for (int n = 1; n < 1000; ++n)
    ASSERT_TRUE(box_.WriteFile("History.ini.damaged" + (n == 1 ? std::string() : std::to_string(n)), "x"));
  CSearchStringHistory held;
  held.Load(path_);
  EXPECT_TRUE(held.KeptFile().empty());
  EXPECT_EQ(1, held.GetCount(1));
  Add(held, 1, "200-0002");
  EXPECT_FALSE(held.Save());
  EXPECT_EQ(box_.ReadFile("History.ini"), damaged);
}

TEST_F(SearchStringHistoryTest, MissingFileLoadsEmptyAndSavingCreatesIt) {
  CSearchStringHistory h;
  EXPECT_EQ(1, h.Load(path_));
  for (int kind = 0; kind < kSearchWordKinds; ++kind) EXPECT_EQ(0, h.GetCount(kind));
  Add(h, 8, "03-1234-5678");
  ASSERT_TRUE(h.Save());
  EXPECT_EQ("03-1234-5678", Ini("DodeZezeTel", "SearchString0"));
  EXPECT_EQ("0", Ini("Address", "HistoryCount"));
}

TEST_F(SearchStringHistoryTest, SavingAShorterListLeavesOldKeysThatAreNotRead) {
  CSearchStringHistory h;
  h.Load(path_);
  Add(h, 3, "a");
  Add(h, 3, "b");
  ASSERT_TRUE(h.Save());
  h.ClearAll();
  Add(h, 3, "c");
  ASSERT_TRUE(h.Save());
  EXPECT_EQ("1", Ini("Station", "HistoryCount"));
  EXPECT_EQ("b", Ini("Station", "SearchString1"));
  CSearchStringHistory again;
  again.Load(path_);
  ASSERT_EQ(1, again.GetCount(3));
  EXPECT_EQ("c", again.GetAt(3, 0)->text);
}

}  // namespace

// The phone-position history and its file "VORN_DLP_<UniqueID>.dat".
#include "app/search/dlp_history.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fs/fs.h"
#include "tests/support/sandbox.h"

namespace {

// Exercises CDLPHistory, which keeps up to ten positions per phone, newest first, and stores them
// in one text file per user ID. Each fixture test points the history at its own sandbox folder, so
// files can be written, damaged and read back freely. Damaged input goes in as raw text through
// LoadText, while round trips use Save and a second history object, so nothing left in memory can
// hide a faulty file.
class DlpHistoryTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.ok());
    history_.SetFolder(box_.root().c_str());
  }
  // Loads a file of the given text for user "U1".
  int LoadText(const std::string& text) {
    // EXPECT rather than ASSERT, since a fatal assertion cannot be used in a function that returns
    // a value.
    EXPECT_TRUE(box_.WriteFile("VORN_DLP_U1.dat", text));
    return history_.Load("U1");
  }

  pntest::Sandbox box_;
  CDLPHistory history_;
};

TEST_F(DlpHistoryTest, TheEleventhPositionPushesOutTheOldest) {
  // Longitude and time both carry the number i, so after eleven additions index 0 holds 11, index
  // 9 holds "t2", and "t1" is gone.
  for (int i = 1; i <= 11; ++i)
    ASSERT_EQ(1, history_.AddPosition("09011112222", i, -i, ("t" + std::to_string(i)).c_str()));
  EXPECT_EQ(1, history_.GetCount());
  EXPECT_EQ(10, history_.GetPositionCount("09011112222"));
  EXPECT_EQ(11, history_.GetPosition("09011112222", 0)->lon);  // the newest first
  EXPECT_STREQ("t2", history_.GetPosition("09011112222", 9)->time);
  EXPECT_EQ(nullptr, history_.GetPosition("09011112222", 10));
  EXPECT_EQ(nullptr, history_.GetPosition("09011112222", -1));
  EXPECT_EQ(nullptr, history_.GetPosition("0000", 0));
  // An unknown phone gives -1 as its count, which keeps it distinct from a number of positions.
  EXPECT_EQ(-1, history_.GetPositionCount("0000"));
  EXPECT_EQ(0, history_.AddPosition(nullptr, 1, 1, "t"));
  EXPECT_EQ(0, history_.AddPosition("1", 1, 1, nullptr));
}

// The cut happens before the lookup: fifteen digits shrink to "09012345678", so the second call
// adds to the same record instead of creating another.
TEST_F(DlpHistoryTest, LongNumbersAreCutToElevenCharacters) {
  history_.AddPosition("090123456789999", 1, 2, "20240102030405");
  history_.AddPosition("09012345678", 3, 4, "20240102030406");  // the same phone once cut
  ASSERT_EQ(1, history_.GetCount());
  EXPECT_STREQ("09012345678", history_.GetAt(0)->phone);
  EXPECT_EQ(2, history_.GetAt(0)->count);
  EXPECT_EQ(nullptr, history_.GetAt(1));
  history_.AddPosition("0312345678", 5, 6, "1234567890123456789");  // time cut to 15
  EXPECT_STREQ("0312345678", history_.GetAt(1)->phone);
  EXPECT_STREQ("123456789012345", history_.GetAt(1)->positions[0].time);
}

TEST_F(DlpHistoryTest, SaveWritesTheFileAndLoadReadsItBack) {
  history_.AddPosition("09011112222", 100, 200, "20240101000000");
  history_.AddPosition("09011112222", 101, 201, "20240101000001");
  history_.AddPosition("0355556666", -5, 7, "20240101000002");
  history_.Save("U1");
  // Each record is a TEL line, a count line and that many "lon,lat,time" lines, newest first;
  // phones keep the order in which they were first added.
  EXPECT_EQ(
      "TEL=09011112222\r\n2\r\n101,201,20240101000001\r\n100,200,20240101000000\r\n"
      "TEL=0355556666\r\n1\r\n-5,7,20240101000002\r\n",
      box_.ReadFile("VORN_DLP_U1.dat"));
  CDLPHistory other;
  other.SetFolder(box_.root().c_str());
  ASSERT_EQ(1, other.Load("U1"));
  ASSERT_EQ(2, other.GetCount());
  EXPECT_EQ(101, other.GetPosition("09011112222", 0)->lon);
  EXPECT_STREQ("20240101000000", other.GetPosition("09011112222", 1)->time);
  // A load that finds no file still drops the two records read before it.
  EXPECT_EQ(0, other.Load("U2"));  // no file: empty
  EXPECT_EQ(0, other.GetCount());
  EXPECT_EQ(0, other.Load(nullptr));
}

// Load returns 1 for every row here, so callers learn of a shortfall from the records and not from
// the result. A bad count drops its own record and all later ones, whereas missing positions only
// lower the count to what was read, as with 3 announced and 2 found.
TEST_F(DlpHistoryTest, DamagedFilesAreReadAsFarAsTheyGo) {
  struct Case {
    const char* what;
    std::string text;
    int records;
    int lastCount;  // count of the last record
  };
  const Case cases[] = {
      {"count above 10 ends the file", "TEL=1\r\n1\r\n1,2,t\r\nTEL=2\r\n11\r\n1,2,t\r\nTEL=3\r\n1\r\n1,2,t\r\n", 1, 1},
      {"count 0 ends the file", "TEL=1\r\n1\r\n1,2,t\r\nTEL=2\r\n0\r\nTEL=3\r\n1\r\n1,2,t\r\n", 1, 1},
      {"a negative count ends the file", "TEL=1\r\n1\r\n1,2,t\r\nTEL=2\r\n-1\r\nTEL=3\r\n1\r\n1,2,t\r\n", 1, 1},
      {"a count that is no number ends the file", "TEL=1\r\n1\r\n1,2,t\r\nTEL=2\r\nx\r\n1,2,t\r\n", 1, 1},
      {"no count line", "TEL=1\r\n1\r\n1,2,t\r\nTEL=2", 1, 1},
      {"fewer positions than the count", "TEL=1\r\n3\r\n1,2,a\r\n3,4,b\r\n", 1, 2},
      {"empty lines are not counted", "TEL=1\r\n2\r\n\r\n1,2,a\r\n\r\n3,4,b\r\n", 1, 2},
      {"other keys and lines without = are skipped", "junk\r\nNAME=x\r\nTEL=1\r\n1\r\n1,2,a,extra\r\n", 1, 1},
      {"LF line ends", "TEL=1\n1\n1,2,a\n", 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(1, LoadText(c.text));
    ASSERT_EQ(c.records, history_.GetCount());
    EXPECT_EQ(c.lastCount, history_.GetAt(c.records - 1)->count);
  }
  LoadText("TEL=1\r\n3\r\n1,2,a\r\n3,4,b\r\n");
  EXPECT_EQ(nullptr, history_.GetPosition("1", 2));  // the third position was never read
  EXPECT_STREQ("b", history_.GetPosition("1", 1)->time);
  LoadText("TEL=1\r\n1\r\n1,2,a,extra\r\n");
  EXPECT_STREQ("a", history_.GetPosition("1", 0)->time);
}

// A file that does not read whole is kept aside byte for byte before a
// save can write over it, with the records after the damage.
TEST_F(DlpHistoryTest, AFileThatDoesNotReadWholeIsKeptAsideBeforeTheSave) {
  const std::string later = "TEL=3\r\n1\r\n5,6,c\r\n";
  // The saved column includes phone "0900", added after the load: the whole file gives phones 1
  // and 3 plus the new one, so 3. With a count of 11 nothing is read, so only the new record is
  // saved. After a short position line phone 1 is left out but phone 3 is still read, so 2.
  struct Case {
    const char* what;
    std::string text;
    bool kept;
    int saved;  // records the save wrote: those read whole or in part, and the new one
    int firstPositions;  // positions of phone "1" then (-1: no record of it)
  } cases[] = {
      {"whole", "TEL=1\r\n1\r\n1,2,a\r\n" + later, false, 3, 1},
      {"a count above 10", "TEL=1\r\n11\r\n1,2,a\r\n" + later, true, 1, -1},
      {"no count line", "TEL=1", true, 1, -1},
      {"a short position line", "TEL=1\r\n1\r\n1\r\n" + later, true, 2, -1},
      {"fewer positions than the count", "TEL=1\r\n2\r\n1,2,a\r\n", true, 2, 1},
      {"a file cut after 2 of 5 positions", "TEL=1\r\n5\r\n1,2,a\r\n3,4,b\r\n", true, 2, 2},
      {"a line of no record", "junk\r\nTEL=1\r\n1\r\n1,2,a\r\n", true, 2, 1},
  };
  const std::string path = plat::fs::Join(box_.root(), "VORN_DLP_U1.dat");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(1, LoadText(c.text));
    history_.AddPosition("0900", 7, 8, "t");
    history_.Save("U1");
    std::string kept;
    // ReadFile fails when there is no such file, so this also proves that a whole file leaves no
    // copy behind.
    EXPECT_EQ(c.kept, plat::fs::ReadFile(path + ".damaged", kept));
    if (c.kept) EXPECT_EQ(c.text, kept);
    // What was saved reads whole: no made-up position, no empty record.
    CDLPHistory again;
    again.SetFolder(box_.root().c_str());
    EXPECT_EQ(1, again.Load("U1"));
    EXPECT_EQ(1, again.GetPositionCount("0900"));
    // An empty KeptFile shows that the saved file was read without finding damage.
    EXPECT_EQ("", again.KeptFile());
    EXPECT_EQ(c.saved, again.GetCount());
    EXPECT_EQ(c.firstPositions, again.GetPositionCount("1"));
    // Removed so that a copy from this row cannot satisfy the check in the next one.
    plat::fs::RemoveFile(path + ".damaged");
  }
}

// The reader takes the line "TEL=2" as the third position of phone 1, finds it unusable and stops
// at two. It does not go back to that line, so phone 2 never gets a record.
TEST_F(DlpHistoryTest, ATelLineInPlaceOfAPositionIsUsedUp) {
  EXPECT_EQ(1, LoadText("TEL=1\r\n3\r\n1,2,a\r\n3,4,b\r\nTEL=2\r\n1\r\n5,6,c\r\n"));
  // "TEL=2" ended the positions of phone 1; its count line and position are skipped.
  ASSERT_EQ(1, history_.GetCount());
  EXPECT_STREQ("1", history_.GetAt(0)->phone);
  EXPECT_EQ(2, history_.GetAt(0)->count);
  EXPECT_EQ(-1, history_.GetPositionCount("2"));
}

TEST_F(DlpHistoryTest, RemoveKeepsTheNewestOrDeletes) {
  history_.AddPosition("111", 1, 1, "a");
  history_.AddPosition("111", 2, 2, "b");
  history_.AddPosition("222", 3, 3, "c");
  // The second argument is how many of the newest positions to keep: 1 leaves "b" with longitude
  // 2, and 0 deletes the whole record.
  history_.Remove("111", 1);
  EXPECT_EQ(1, history_.GetPositionCount("111"));
  EXPECT_EQ(2, history_.GetPosition("111", 0)->lon);
  // The slot that was freed is zeroed, not just hidden by the lower count.
  EXPECT_EQ(0, history_.GetAt(0)->positions[1].lon);
  history_.Remove("111", 0);
  EXPECT_EQ(-1, history_.GetPositionCount("111"));
  EXPECT_EQ(1, history_.GetCount());
  history_.Clear();
  EXPECT_EQ(0, history_.GetCount());
}

// Accepted IDs here use letters, digits, underscore and hyphen, up to 32 characters. For the
// others FilePath returns an empty string, and Save and Load must then do nothing.
TEST_F(DlpHistoryTest, OnlyUserIdsOfTheSafeAlphabetNameAFile) {
  // Gives Save something to write, so a missing file is due to the ID and not to an empty history.
  history_.AddPosition("111", 1, 1, "a");
  const std::string longest(32, 'a');
  for (const std::string& id : {std::string("U_1-b"), longest}) {
    SCOPED_TRACE(id);
    EXPECT_EQ(box_.Path("VORN_DLP_" + id + ".dat"), history_.FilePath(id.c_str()));
  }
  const std::string tooLong(33, 'a');
  for (const char* id : {"../x", "a/b", "a\\b", "", "..", "a.b", "a b", "a*", "\x82\xa0", tooLong.c_str()}) {
    SCOPED_TRACE(id);
    EXPECT_EQ("", history_.FilePath(id));
    history_.Save(id);
    EXPECT_EQ(0, history_.Load(id));
  }
  // Looks for traces of the "../x" ID both inside the sandbox and one folder above it.
  EXPECT_FALSE(plat::fs::Exists(box_.Path("x.dat")));
  EXPECT_FALSE(plat::fs::Exists(std::string(plat::fs::DirName(box_.root())) + "/x.dat"));
}

// Does not use the fixture, whose SetUp would already have set a folder. Only paths are built, so
// the real user folder is not written to and "/some/where" need not exist.
TEST(DlpHistoryFolder, WithoutAFolderThePerUserDataFolderIsUsed) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.ok());
  CDLPHistory history;
  EXPECT_EQ(plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::UserData), "VORN_DLP_U9.dat"), history.FilePath("U9"));
  history.SetFolder("/some/where");
  EXPECT_EQ("/some/where/VORN_DLP_U9.dat", history.FilePath("U9"));
}

}  // namespace

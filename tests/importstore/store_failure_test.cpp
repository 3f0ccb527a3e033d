// Failures in the middle of a change: whatever fails, the store keeps no
// record without an index line and loses no point.
#include <sys/stat.h>

#include "importstore/store_journal.h"
#include "importstore/store_txn.h"
#include "platform/text/text.h"
#include "store_fixture.h"

using namespace stowen;
using namespace stowen_test;

namespace {

class StoreFailureTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(engine_.Initialize(), kOk);
    // Two files, one of them with an attachment, over two primary meshes.
    tagSREGPOINTDATA a = MakePoint(1, kLonTokyo, kLatTokyo, "first.csv");
    a.attachFlag = 1;
    const std::string src = plat::fs::Join(sandbox_, "src") + "/";
    ASSERT_TRUE(plat::fs::MakeDirectories(src));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(src + "photo.jpg", "JPEG"));
    plat::text::CopyToField(a.attachFolder, sizeof a.attachFolder, src);
    ASSERT_EQ(Register({a, MakePoint(2, kLonOsaka, kLatOsaka, "first.csv")}), kOk);
    ASSERT_EQ(Register({MakePoint(3, kLonTokyo + 1, kLatTokyo, "second.csv")}), kOk);
    folder1_ = AttachFolderPath(save_, 5339, Id(1));
    Snapshot();
  }
  void Snapshot() {
    index_ = IndexText();
    tokyo_ = FileBytes(DataPath(533946));
    osaka_ = FileBytes(DataPath(523503));
  }
  // The store on disk is as it was at the last snapshot.
  void ExpectUnchanged() {
    EXPECT_EQ(IndexText(), index_);
    EXPECT_EQ(FileBytes(DataPath(533946)), tokyo_);
    EXPECT_EQ(FileBytes(DataPath(523503)), osaka_);
    EXPECT_FALSE(plat::fs::Exists(DataPath(533945)));
    EXPECT_EQ(FileBytes(folder1_ + "photo.jpg"), "JPEG");
    ExpectConsistent();
  }
  void SetIndexReadOnly(bool readOnly) {
    ASSERT_EQ(::chmod(plat::fs::ToNative(IndexPath()).c_str(), readOnly ? 0444 : 0644), 0);
  }

  std::string folder1_, index_, tokyo_, osaka_;
};

TEST_F(StoreFailureTest, FailedRegistrationLeavesNothingBehind) {
  tagSREGPOINTDATA p = MakePoint(4, kLonShinjuku, kLatShinjuku, "third.csv");
  p.attachFlag = 1;
  plat::text::CopyToField(p.attachFolder, sizeof p.attachFolder, plat::fs::Join(sandbox_, "src"));
  std::vector<tagSREGPOINTDATA> pts = {p, MakePoint(5, kLonTokyo + 2, kLatTokyo, "third.csv")};

  // The first write fails: the change's note, before anything else.
  plat::fs::SetFailBeforeRenameForTest(true);
  int registered = -1;
  EXPECT_EQ(Register(pts, 77, 0, &registered), kErrWrite);
  EXPECT_EQ(registered, 0);
  EXPECT_FALSE(plat::fs::Exists(AttachFolderPath(save_, 5339, Id(4))));
  std::vector<tagSREGPOINTDATA> plain = {MakePoint(6, kLonShinjuku, kLatShinjuku, "third.csv"),
                                         MakePoint(7, kLonTokyo + 3, kLatTokyo, "third.csv")};
  EXPECT_EQ(Register(plain, 77, 0, &registered), kErrWrite);
  plat::fs::SetFailBeforeRenameForTest(false);
  EXPECT_EQ(registered, 0);
  ExpectUnchanged();

  // The data files are written and the index write fails: the data files
  // get their old content back (the new one goes again).
  SetIndexReadOnly(true);
  EXPECT_EQ(Register(pts, 77, 0, &registered), kErrWrite);
  SetIndexReadOnly(false);
  EXPECT_EQ(registered, 0);
  EXPECT_FALSE(plat::fs::Exists(AttachFolderPath(save_, 5339, Id(4))));
  ExpectUnchanged();

  // Nothing of the failures stays in the way.
  EXPECT_EQ(Register(pts, 77, 0, &registered), kOk);
  EXPECT_EQ(registered, 2);
  ExpectConsistent();
}

TEST_F(StoreFailureTest, FailedReimportKeepsTheEarlierPoints) {
  std::vector<tagSREGPOINTDATA> again = {MakePoint(8, kLonTokyo + 5, kLatTokyo, "first.csv")};
  SetIndexReadOnly(true);
  EXPECT_EQ(Register(again, 99), kErrWrite);
  SetIndexReadOnly(false);
  ExpectUnchanged();
  plat::fs::SetFailBeforeRenameForTest(true);
  EXPECT_EQ(Register(again, 99), kErrWrite);
  plat::fs::SetFailBeforeRenameForTest(false);
  ExpectUnchanged();

  // A re-import that keeps the point's id brings other files for it: until
  // the change is written the point keeps its own.
  const std::string src = plat::fs::Join(sandbox_, "src2") + "/";
  ASSERT_TRUE(plat::fs::MakeDirectories(src));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(src + "photo.jpg", "NEW"));
  tagSREGPOINTDATA same = MakePoint(1, kLonTokyo + 9, kLatTokyo, "first.csv");
  same.attachFlag = 1;
  plat::text::CopyToField(same.attachFolder, sizeof same.attachFolder, src);
  SetIndexReadOnly(true);
  EXPECT_EQ(Register({same}, 99), kErrWrite);
  SetIndexReadOnly(false);
  ExpectUnchanged();
  std::vector<plat::fs::DirEntry> entries;
  ASSERT_TRUE(plat::fs::ListDirectory(MeshFolderPath(save_, 5339), entries));
  EXPECT_EQ(entries.size(), 2u) << "the data file and the point's folder, nothing waiting beside them";

  // Written, the folder holds the new files only.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(folder1_ + "icon.ico", "ICON"));
  EXPECT_EQ(Register({same}, 99), kOk);
  EXPECT_EQ(FileBytes(folder1_ + "photo.jpg"), "NEW");
  EXPECT_FALSE(plat::fs::Exists(folder1_ + "icon.ico"));
  ExpectConsistent();
}

TEST_F(StoreFailureTest, FailedUpdateKeepsThePointWhereItWas) {
  tagSREGPOINTDATA p{};
  ASSERT_EQ(engine_.GetPointDetails(Id(1).c_str(), &p), kOk);
  p.lon = kLonOsaka + 7;  // into another primary mesh: the folder would move
  p.lat = kLatOsaka;
  SetIndexReadOnly(true);
  EXPECT_EQ(engine_.UpdateData(Id(1).c_str(), &p), kErrWrite);
  SetIndexReadOnly(false);
  EXPECT_FALSE(plat::fs::Exists(AttachFolderPath(save_, 5235, Id(1))));
  ExpectUnchanged();

  p.lon = kLonShinjuku;  // same primary mesh, another data file
  p.lat = kLatShinjuku;
  plat::fs::SetFailBeforeRenameForTest(true);
  EXPECT_EQ(engine_.UpdateData(Id(1).c_str(), &p), kErrWrite);
  EXPECT_EQ(engine_.ChangeIcon(Id(1).c_str(), 5), kErrWrite);
  plat::fs::SetFailBeforeRenameForTest(false);
  ExpectUnchanged();
}

// A change of several files fails half-way and the files it wrote cannot
// be put back either: its journal stays, and opening the store carries the
// change out, so the store holds the new state whole.
TEST_F(StoreFailureTest, AChangeThatCannotBeUndoneIsCarriedForwardOnOpening) {
  tagSREGPOINTDATA p{};
  ASSERT_EQ(engine_.GetPointDetails(Id(1).c_str(), &p), kOk);
  p.lon = kLonShinjuku;  // writes the Shinjuku file, then the Tokyo file, then the index
  p.lat = kLatShinjuku;
  SetFailStepsAfterForTest(1);
  EXPECT_EQ(engine_.UpdateData(Id(1).c_str(), &p), kErrWrite);
  SetFailStepsAfterForTest(-1);
  EXPECT_TRUE(plat::fs::Exists(JournalPath(save_)));

  CStowenEngine reopened;
  ASSERT_EQ(reopened.Initialize(), kOk);
  EXPECT_FALSE(plat::fs::Exists(JournalPath(save_)));
  tagSREGPOINTDATA rec{};
  ASSERT_EQ(reopened.GetPointDetails(Id(1).c_str(), &rec), kOk);
  EXPECT_EQ(rec.lon, kLonShinjuku);
  EXPECT_EQ(ParseIndex(IndexText()).files[0].points[0].mesh, 533945);
  EXPECT_EQ(FileBytes(folder1_ + "photo.jpg"), "JPEG");
  ExpectConsistent();
}

TEST_F(StoreFailureTest, FailedDeletionsKeepEveryPoint) {
  plat::fs::SetFailBeforeRenameForTest(true);
  EXPECT_EQ(engine_.DeleteData(Id(3).c_str()), kErrWrite);
  EXPECT_EQ(engine_.DeleteDatas("second.csv"), kErrWrite);
  plat::fs::SetFailBeforeRenameForTest(false);
  ExpectUnchanged();

  // The index cannot be written: the records already taken out come back
  // (a data file emptied and deleted on the way is written again).
  SetIndexReadOnly(true);
  const std::string ids = Id(1) + "," + Id(2) + ",";
  EXPECT_EQ(engine_.DeleteDatas(ids.c_str(), 2), kErrWrite);
  EXPECT_EQ(engine_.DeleteData(Id(2).c_str()), kErrWrite);
  SetIndexReadOnly(false);
  ExpectUnchanged();

  // A read-only data file: the point stays, listed.
  ASSERT_EQ(::chmod(plat::fs::ToNative(DataPath(533946)).c_str(), 0444), 0);
  EXPECT_EQ(engine_.DeleteData(Id(3).c_str()), kErrWrite);
  ExpectUnchanged();

  // The retention pass stops at the first file it cannot delete (the
  // Tokyo data file is still read-only).
  std::vector<tagSREGPOINTDATA> once = {MakePoint(9, kLonOsaka + 3, kLatOsaka, "once.csv")};
  once[0].keepMode = 1;
  ASSERT_EQ(Register(once), kOk);
  std::string text = IndexText();
  const std::string line = "File=first.csv,2,77,0,0";
  ASSERT_NE(text.find(line), std::string::npos);
  text.replace(text.find(line), line.size(), "File=first.csv,2,77,1,0");  // first.csv: delete at the next pass
  ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), text));
  ASSERT_EQ(engine_.Initialize(), kOk);
  EXPECT_EQ(engine_.DeleteExpiredFiles(1, true), kErrWrite);
  EXPECT_NE(IndexText().find("first.csv"), std::string::npos);
  EXPECT_NE(IndexText().find("once.csv"), std::string::npos);
  ExpectConsistent();
  ASSERT_EQ(::chmod(plat::fs::ToNative(DataPath(533946)).c_str(), 0644), 0);
  EXPECT_EQ(engine_.DeleteExpiredFiles(1, true), kOk);
  EXPECT_EQ(IndexText(), "TotalNum=1\r\nFile=second.csv,1,77,0,0\r\n" + Id(3) + ",533946\r\n");
  EXPECT_FALSE(plat::fs::Exists(folder1_));
  ExpectConsistent();
}

TEST_F(StoreFailureTest, FoldersThatCannotBeMadeOrCopied) {
  // A file stands where the mesh folder 6441 would go.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(MeshFolderPath(save_, 6441), "not a folder"));
  std::vector<tagSREGPOINTDATA> pts = {MakePoint(10, kLonTokyo + 9, kLatTokyo, "f.csv"),
                                       MakePoint(11, 508875840, 155023560, "f.csv")};  // Sapporo, 644142
  EXPECT_EQ(Register(pts), kErrSaveFolder);
  ExpectUnchanged();

  tagSREGPOINTDATA p = MakePoint(12, kLonTokyo, kLatTokyo, "g.csv");
  p.attachFlag = 1;
  plat::text::CopyToField(p.attachFolder, sizeof p.attachFolder, plat::fs::Join(sandbox_, "no-such-folder/"));
  EXPECT_EQ(Register({p}), kErrCopyAttach);
  EXPECT_FALSE(plat::fs::Exists(AttachFolderPath(save_, 5339, Id(12))));
  ExpectUnchanged();

  // The save folder itself cannot be made.
  ASSERT_EQ(std::system(("rm -rf '" + sandbox_ + "/AppData/QUELMA'").c_str()), 0);
  ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::Join(sandbox_, "AppData/QUELMA"), "x"));
  EXPECT_EQ(engine_.Initialize(), kErrSaveFolder);
}

}  // namespace

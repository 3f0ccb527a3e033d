// Registration, update, deletion and retention of the point store.
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <unistd.h>

#include <climits>
#include <cstdio>
#include <ctime>
#include <filesystem>

#include "importstore/folder_helpers.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "store_fixture.h"

using namespace plat::literals;
using namespace stowen;
using namespace stowen_test;

namespace {

class StoreWriteTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(engine_.Initialize(), kOk);
  }
  // A folder of files as Parsora leaves them for a point.
  std::string MakeAttachments(const std::string& name) {
    std::string folder = plat::fs::Join(sandbox_, "parsora/" + name) + "/";
    EXPECT_TRUE(plat::fs::MakeDirectories(folder));
    EXPECT_TRUE(plat::fs::WriteFileAtomic(folder + "icon.ico", "ICON-" + name));
    EXPECT_TRUE(plat::fs::WriteFileAtomic(folder + "photo.jpg", "JPEG-" + name));
    return folder;
  }
};

// A write of another program cut short: part of a record at the file's end.
void CutShort(const std::string& dataFile) {
  plat::fs::OpenFile f;
  ASSERT_TRUE(f.OpenAppend(dataFile));
  ASSERT_TRUE(f.Append("cut short", 9));
}

TEST_F(StoreWriteTest, RegistersIntoAMissingOrEmptyIndex) {
  for (bool emptyFile : {false, true}) {
    SCOPED_TRACE(emptyFile ? "empty import.idx" : "no import.idx");
    plat::fs::RemoveFile(IndexPath());
    if (emptyFile) {
      ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), ""));
      ASSERT_EQ(engine_.Initialize(), kOk);
    } else {
      ASSERT_EQ(engine_.Initialize(), kOk);
      EXPECT_TRUE(plat::fs::IsFile(IndexPath()));  // made empty when missing
      plat::fs::RemoveFile(IndexPath());  // and gone again before the registration
    }
    // Three points of a file whose name holds a ',' (written as '*').
    std::vector<tagSREGPOINTDATA> pts = {MakePoint(1, kLonTokyo, kLatTokyo, "a,b.csv"),
                                         MakePoint(2, kLonOsaka, kLatOsaka, "a,b.csv"),
                                         MakePoint(3, kLonShinjuku, kLatShinjuku, "a,b.csv")};
    pts[0].keepMode = 2;
    pts[0].expiry = 5000;
    pts[1].keepMode = 2;
    pts[1].expiry = 5000;
    pts[2].keepMode = 2;
    pts[2].expiry = 5000;
    tagSHEADERINFO h = MakeHeader("a,b.csv", 1234);
    ASSERT_EQ(engine_.SetFileInfo(&h), kOk);
    int registered = -1;
    ASSERT_EQ(engine_.RegistData(pts.data(), 3, &registered), kOk);
    EXPECT_EQ(registered, 3);
    // Point lines in the order given; the record files by mesh.
    EXPECT_EQ(IndexText(), "TotalNum=3\r\nFile=a*b.csv,3,1234,2,5000\r\n" + Id(1) + ",533946\r\n" + Id(2) +
                               ",523503\r\n" + Id(3) + ",533945\r\n");
    EXPECT_EQ(Records(533946).size(), 1u);
    EXPECT_EQ(Records(523503).size(), 1u);
    // The caller's array is sorted by mesh code.
    EXPECT_EQ(std::string(RecordId(pts[0])), Id(2));
    EXPECT_EQ(std::string(RecordId(pts[1])), Id(3));
    EXPECT_EQ(std::string(RecordId(pts[2])), Id(1));
    char** names = nullptr;
    int n = 0;
    ASSERT_EQ(engine_.GetOrigFileList(&names, &n), kOk);
    ASSERT_EQ(n, 1);
    EXPECT_STREQ(names[0], "a,b.csv");
    ExpectConsistent();
    ASSERT_EQ(engine_.DeleteDatas("a,b.csv"), kOk);
  }
}

TEST_F(StoreWriteTest, StoresRecordsAsGivenAndTakesAttachmentsIntoTheStore) {
  tagSREGPOINTDATA p = MakePoint(7, kLonTokyo, kLatTokyo, "trip.pnv");
  plat::text::CopyToField(p.name, sizeof p.name, "東京駅丸の内口"_sj);
  plat::text::CopyToField(p.comment, sizeof p.comment, "line1\r\nline2");
  p.textColor = 0;
  p.fontSize = 255;
  p.offsetX = -3;
  p.attachFlag = 1;
  const std::string source = MakeAttachments("p7");
  plat::text::CopyToField(p.attachFolder, sizeof p.attachFolder, source);
  tagSREGPOINTDATA given = p;
  ASSERT_EQ(Register({p}), kOk);

  tagSREGPOINTDATA back{};
  ASSERT_EQ(engine_.GetPointDetails(Id(7).c_str(), &back), kOk);
  const std::string folder = AttachFolderPath(save_, 5339, Id(7));
  EXPECT_STREQ(back.attachFolder, folder.c_str());
  EXPECT_EQ(FileBytes(folder + "photo.jpg"), "JPEG-p7");
  EXPECT_EQ(FileBytes(folder + "icon.ico"), "ICON-p7");
  // Byte-identical apart from the attachment folder.
  std::memset(back.attachFolder, 0, sizeof back.attachFolder);
  std::memset(given.attachFolder, 0, sizeof given.attachFolder);
  EXPECT_EQ(std::memcmp(&back, &given, sizeof back), 0);

  // Deleting the point takes its folder with it; Parsora's folder stays.
  ASSERT_EQ(engine_.DeleteData(Id(7).c_str()), kOk);
  EXPECT_FALSE(plat::fs::Exists(folder));
  EXPECT_TRUE(plat::fs::Exists(source + "photo.jpg"));
  EXPECT_FALSE(plat::fs::Exists(DataPath(533946)));  // emptied data file deleted
  EXPECT_TRUE(plat::fs::IsDirectory(MeshFolderPath(save_, 5339)));  // its mesh folder stays
  EXPECT_EQ(IndexText(), "TotalNum=0\r\n");
}

// An importer leaves each point's files in the temporary folder and deletes
// them after the registration. A folder of one point's own is moved into
// the store whole; the files of a folder that several points share get
// second names (the same file, no bytes copied); anything else is copied.
TEST_F(StoreWriteTest, TakesTheTemporaryFolderFilesWithoutCopyingThem) {
  const std::string temp = plat::fs::RootFolder(plat::fs::Root::Temp);
  auto files = [](const std::string& folder, const std::string& tag) {
    EXPECT_TRUE(plat::fs::MakeDirectories(folder));
    EXPECT_TRUE(plat::fs::WriteFileAtomic(folder + "p.xml", "XML-" + tag));
    return folder;
  };
  auto inode = [](const std::string& path) {
    struct stat st {};
    return ::stat(plat::fs::ToNative(path).c_str(), &st) == 0 ? st.st_ino : 0;
  };
  const std::string own1 = files(temp + "imp/f/0/", "0"), own2 = files(temp + "imp/f/1/", "1");
  const std::string shared = files(temp + "imp/icons/", "s");
  const std::string outside = files(plat::fs::Join(sandbox_, "mine") + "/", "m");
  files(temp + "imp/f/2/", "2");  // named below through ".."
  struct Case {
    int id;
    std::string folder, bytes;
    enum { kMoved, kLinked, kCopied } how;
  };
  const std::vector<Case> cases = {{1, own1, "XML-0", Case::kMoved},    {2, own2, "XML-1", Case::kMoved},
                                   {3, shared, "XML-s", Case::kLinked}, {4, shared, "XML-s", Case::kLinked},
                                   {5, outside, "XML-m", Case::kCopied}, {6, temp + "imp/f/2/../2/", "XML-2", Case::kCopied}};
  std::vector<tagSREGPOINTDATA> pts;
  for (const Case& c : cases) {
    pts.push_back(MakePoint(c.id, kLonTokyo + c.id, kLatTokyo, "photos.xml"));
    pts.back().attachFlag = 1;
    plat::text::CopyToField(pts.back().attachFolder, sizeof pts.back().attachFolder, c.folder);
  }
  ASSERT_EQ(Register(pts), kOk);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    const std::string stored = AttachFolderPath(save_, 5339, Id(c.id)) + "p.xml";
    EXPECT_EQ(FileBytes(stored), c.bytes);
    const std::string source = c.folder + "p.xml";
    EXPECT_EQ(plat::fs::Exists(source), c.how != Case::kMoved);
    if (c.how != Case::kMoved) EXPECT_EQ(inode(source) == inode(stored), c.how == Case::kLinked);
  }
  ExpectConsistent();
  // The source goes as the importer deletes it: the stored files stay.
  ASSERT_TRUE(pn::folders::RemoveFolderTree(temp + "imp"));
  ASSERT_TRUE(pn::folders::RemoveFolderTree(outside));
  for (const Case& c : cases) EXPECT_EQ(FileBytes(AttachFolderPath(save_, 5339, Id(c.id)) + "p.xml"), c.bytes);
}

TEST_F(StoreWriteTest, ReimportReplacesTheEarlierPointsAndMovesTheBlockToTheEnd) {
  tagSREGPOINTDATA old1 = MakePoint(1, kLonTokyo, kLatTokyo, "spots.csv");
  old1.attachFlag = 1;
  plat::text::CopyToField(old1.attachFolder, sizeof old1.attachFolder, MakeAttachments("old"));
  ASSERT_EQ(Register({old1, MakePoint(2, kLonOsaka, kLatOsaka, "spots.csv")}, 10), kOk);
  ASSERT_EQ(Register({MakePoint(3, kLonShinjuku, kLatShinjuku, "other.csv")}, 20), kOk);
  ASSERT_EQ(Register({MakePoint(4, kLonTokyo, kLatTokyo, "spots.csv")}, 30), kOk);

  EXPECT_EQ(IndexText(), "TotalNum=2\r\nFile=other.csv,1,20,0,0\r\n" + Id(3) + ",533945\r\nFile=spots.csv,1,30,0,0\r\n" +
                             Id(4) + ",533946\r\n");
  EXPECT_FALSE(plat::fs::Exists(DataPath(523503)));
  ASSERT_EQ(Records(533946).size(), 1u);
  EXPECT_EQ(std::string(RecordId(Records(533946)[0])), Id(4));
  EXPECT_FALSE(plat::fs::Exists(AttachFolderPath(save_, 5339, Id(1))));
  ExpectConsistent();
  // The earlier point's folder is deleted, not only out of the store's way.
  ASSERT_EQ(engine_.Terminate(), kOk);
  std::vector<plat::fs::DirEntry> binned;
  ASSERT_TRUE(plat::fs::ListDirectory(BinFolderPath(save_), binned));
  EXPECT_TRUE(binned.empty());
}

// Points leaving a data file that keeps others: the records that stay are
// kept byte for byte and in their order, the re-imported ones after them; a
// part record at the file's end is not carried on; the folders of the
// points that go are deleted and the others kept; a search right after
// finds what the file now holds.
TEST_F(StoreWriteTest, RecordsThatStayAreKeptByteForByteWhenOthersLeave) {
  auto point = [&](int n, const char* file, bool attach) {
    tagSREGPOINTDATA p = MakePoint(n, kLonTokyo + n, kLatTokyo, file);
    if (attach) {
      p.attachFlag = 1;
      plat::text::CopyToField(p.attachFolder, sizeof p.attachFolder, MakeAttachments("p" + std::to_string(n)));
    }
    return p;
  };
  ASSERT_EQ(Register({point(1, "a.csv", true), point(2, "a.csv", true), point(3, "a.csv", false)}, 10), kOk);
  ASSERT_EQ(Register({point(4, "b.csv", false), point(5, "b.csv", true)}, 20), kOk);
  ASSERT_EQ(Register({point(6, "c.csv", false)}, 30), kOk);
  std::map<std::string, std::string> bytesOf;
  for (const tagSREGPOINTDATA& r : Records(533946))
    bytesOf[std::string(RecordId(r))] = std::string(reinterpret_cast<const char*>(&r), sizeof r);
  ASSERT_EQ(bytesOf.size(), 6u);
  auto expectFile = [&](const std::vector<int>& ids) {
    std::string expected;
    for (int n : ids) expected += bytesOf[Id(n)];
    EXPECT_TRUE(FileBytes(DataPath(533946)) == expected);
  };
  auto found = [&](const char* file) {
    int n = 0;
    std::vector<std::string> ids;
    if (engine_.SearchByOrigFileName(file, &n) != kOk) return ids;
    for (int i = 0; i < n; ++i) {
      tagSREGPOINTDATA r{};
      EXPECT_EQ(engine_.GetSearchResult(i, &r), kOk);
      ids.emplace_back(RecordId(r));
    }
    return ids;
  };

  // Records go from between the others.
  const std::string list = Id(2) + "," + Id(4) + ",";
  ASSERT_EQ(engine_.DeleteDatas(list.c_str(), 2), kOk);
  expectFile({1, 3, 5, 6});
  EXPECT_FALSE(pn::folders::PathExists(AttachFolderPath(save_, 5339, Id(2))));
  EXPECT_TRUE(pn::folders::PathExists(AttachFolderPath(save_, 5339, Id(1))));
  EXPECT_EQ(found("b.csv"), std::vector<std::string>{Id(5)});

  // A write cut short outside the store left part of a record at the end.
  CutShort(DataPath(533946));
  const std::string cut = FileBytes(DataPath(533946));
  ASSERT_EQ(Register({point(7, "a.csv", false), point(8, "a.csv", false)}, 40), kOk);
  // The file as it was is kept aside and told before it is written without the part.
  EXPECT_TRUE(FileBytes(DataPath(533946) + ".damaged") == cut);
  char kept[1024] = {};
  EXPECT_EQ(engine_.TakeKeptIndex(kept, sizeof kept), kOk);
  EXPECT_EQ(std::string(kept), DataPath(533946) + ".damaged");
  const std::vector<tagSREGPOINTDATA> now = Records(533946);
  ASSERT_EQ(FileBytes(DataPath(533946)).size(), 4 * sizeof(tagSREGPOINTDATA));
  ASSERT_EQ(now.size(), 4u);
  EXPECT_TRUE(std::memcmp(&now[0], bytesOf[Id(5)].data(), sizeof now[0]) == 0);
  EXPECT_TRUE(std::memcmp(&now[1], bytesOf[Id(6)].data(), sizeof now[1]) == 0);
  EXPECT_EQ(std::string(RecordId(now[2])), Id(7));
  EXPECT_EQ(std::string(RecordId(now[3])), Id(8));
  EXPECT_EQ(found("a.csv"), (std::vector<std::string>{Id(7), Id(8)}));
  EXPECT_EQ(found("c.csv"), std::vector<std::string>{Id(6)});
  WaitForBinDeletions();
  EXPECT_FALSE(pn::folders::PathExists(AttachFolderPath(save_, 5339, Id(1))));
  EXPECT_TRUE(pn::folders::PathExists(AttachFolderPath(save_, 5339, Id(5))));
  ExpectConsistent();
}

// A file whose points lie in many meshes, each shared with another file's
// point, is imported again and then deleted with few descriptors to spare:
// a change holds a bounded number of files open whatever its meshes.
// Points of a new file appended to a data file that a write outside the
// store cut short: the file as it was is kept aside byte for byte (its
// records are then cut to whole ones and appended to where they are, which
// a second name of the file would follow), and told.
TEST_F(StoreWriteTest, ADataFileCutShortKeepsItsCopyWhenPointsAreAppended) {
  ASSERT_EQ(Register({MakePoint(1, kLonTokyo + 1, kLatTokyo, "a.csv")}, 10), kOk);
  CutShort(DataPath(533946));
  const std::string cut = FileBytes(DataPath(533946));
  ASSERT_EQ(Register({MakePoint(2, kLonTokyo + 2, kLatTokyo, "b.csv")}, 20), kOk);
  EXPECT_TRUE(FileBytes(DataPath(533946) + ".damaged") == cut);
  char kept[1024] = {};
  EXPECT_EQ(engine_.TakeKeptIndex(kept, sizeof kept), kOk);
  EXPECT_EQ(std::string(kept), DataPath(533946) + ".damaged");
  EXPECT_EQ(FileBytes(DataPath(533946)).size(), 2 * sizeof(tagSREGPOINTDATA));
  ExpectConsistent();
}

// A cut refused (the file may only be appended to) leaves the damaged file
// as it was: its copy is not told then, and the change that does cut it
// tells it once.
TEST_F(StoreWriteTest, ACopyIsToldOnlyWhenItsFileWasCut) {
  ASSERT_EQ(Register({MakePoint(1, kLonTokyo + 1, kLatTokyo, "a.csv")}, 10), kOk);
  CutShort(DataPath(533946));
  const std::string cut = FileBytes(DataPath(533946));
  char kept[1024] = {};
  // The file may only be appended to (the file system's append-only flag):
  // the cut is refused.
  auto appendOnly = [&](bool on) {
    const int fd = ::open(DataPath(533946).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    int flags = 0;
    bool ok = ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_APPEND_FL) : (flags & ~FS_APPEND_FL);
    ok = ok && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    ::close(fd);
    return ok;
  };
  if (!appendOnly(true)) GTEST_SKIP() << "no append-only flag here (it needs the file system's support and root)";
  const long refused = Register({MakePoint(2, kLonTokyo + 2, kLatTokyo, "b.csv")}, 20);
  ASSERT_TRUE(appendOnly(false));
  EXPECT_NE(refused, kOk);
  EXPECT_TRUE(FileBytes(DataPath(533946)) == cut);
  EXPECT_EQ(engine_.TakeKeptIndex(kept, sizeof kept), kOk);
  EXPECT_STREQ(kept, "") << "told without a cut";
  ASSERT_EQ(Register({MakePoint(2, kLonTokyo + 2, kLatTokyo, "b.csv")}, 20), kOk);
  EXPECT_EQ(engine_.TakeKeptIndex(kept, sizeof kept), kOk);
  EXPECT_EQ(std::string(kept), DataPath(533946) + ".damaged");
  EXPECT_TRUE(FileBytes(DataPath(533946) + ".damaged") == cut);
  ExpectConsistent();
}

TEST_F(StoreWriteTest, AChangeOfManyMeshesFitsInFewDescriptors) {
  constexpr int kMeshes = 300;
  auto spread = [&](int base, const char* file) {
    std::vector<tagSREGPOINTDATA> points;
    for (int i = 0; i < kMeshes; ++i)
      points.push_back(MakePoint(base + i, kLonTokyo + (i % 20) * 450000, kLatTokyo + (i / 20) * 300000, file));
    return points;
  };
  ASSERT_EQ(Register(spread(1000, "wide.csv"), 10), kOk);
  ASSERT_EQ(Register(spread(2000, "other.csv"), 20), kOk);

  int open = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++open;
  rlimit before{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &before), 0);
  rlimit narrow = before;
  narrow.rlim_cur = static_cast<rlim_t>(open + 100);  // far fewer than two files a mesh
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &narrow), 0);
  const long again = Register(spread(3000, "wide.csv"), 30);
  const long gone = engine_.DeleteDatas("wide.csv");
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &before), 0);

  EXPECT_EQ(again, kOk);
  EXPECT_EQ(gone, kOk);
  int n = -1;
  if (engine_.SearchByOrigFileName("wide.csv", &n) == kOk) EXPECT_EQ(n, 0);
  ASSERT_EQ(engine_.SearchByOrigFileName("other.csv", &n), kOk);
  EXPECT_EQ(n, kMeshes);
  ExpectConsistent();
}

TEST_F(StoreWriteTest, LimitStoresOnlyWhatFits) {
  ASSERT_EQ(engine_.SetLimitNum(10), kOk);
  std::vector<tagSREGPOINTDATA> eight;
  for (int i = 0; i < 8; ++i) eight.push_back(MakePoint(100 + i, kLonTokyo + i, kLatTokyo, "eight.csv"));
  ASSERT_EQ(Register(eight), kOk);

  std::vector<tagSREGPOINTDATA> five;
  for (int i = 0; i < 5; ++i) five.push_back(MakePoint(200 + i, kLonOsaka + i, kLatOsaka, "five.csv"));
  int registered = -1;
  EXPECT_EQ(Register(five, 77, 0, &registered), kErrLimit);
  EXPECT_EQ(registered, 2);
  stowen::StoreIndex index = ParseIndex(IndexText());
  EXPECT_EQ(index.total, 10);
  ASSERT_EQ(index.files.size(), 2u);
  ASSERT_EQ(index.files[1].points.size(), 2u);  // the first two of the array
  EXPECT_EQ(std::string(index.files[1].points[0].id.data(), 32), Id(200));
  EXPECT_EQ(std::string(index.files[1].points[1].id.data(), 32), Id(201));

  // At the limit nothing is stored; a re-import that cannot fit keeps the
  // points it would have replaced.
  const std::string before = IndexText();
  EXPECT_EQ(Register({MakePoint(300, kLonTokyo, kLatTokyo, "more.csv")}, 77, 0, &registered), kErrLimit);
  EXPECT_EQ(registered, 0);
  ASSERT_EQ(engine_.SetLimitNum(1), kOk);
  EXPECT_EQ(Register({MakePoint(301, kLonTokyo, kLatTokyo, "five.csv")}, 77, 0, &registered), kErrLimit);
  EXPECT_EQ(IndexText(), before);
  ExpectConsistent();

  // Initialize puts the limit back at 10000.
  ASSERT_EQ(engine_.Initialize(), kOk);
  EXPECT_EQ(Register({MakePoint(302, kLonTokyo, kLatTokyo, "more.csv")}), kOk);
}

TEST_F(StoreWriteTest, AnnouncedHeaderGivesTheStyleLineAndTheDuplicateCheck) {
  tagSHEADERINFO h = MakeHeader("route.csv", 4242, 2);
  h.lineWidth = 1;
  h.lineColor = 0x8000FF;
  ASSERT_EQ(engine_.SetFileInfo(&h), kOk);
  std::vector<tagSREGPOINTDATA> pts = {MakePoint(1, kLonTokyo, kLatTokyo, "route.csv"),
                                       MakePoint(2, kLonShinjuku, kLatShinjuku, "route.csv")};
  int registered = 0;
  ASSERT_EQ(engine_.RegistData(pts.data(), 2, &registered), kOk);
  EXPECT_NE(IndexText().find("File=route.csv,2,4242,0,0\r\n1:255/0/128\r\n"), std::string::npos);

  tagSHEADERINFO info;
  ASSERT_EQ(engine_.GetFileInfo("route.csv", &info), kOk);
  EXPECT_EQ(info.kind, 2);
  EXPECT_EQ(info.lineWidth, 1);
  EXPECT_EQ(info.lineColor, 0x8000FF);
  EXPECT_STREQ(info.fileName, "route.csv");
  EXPECT_EQ(info.fileTime, 0);  // nothing else is rebuilt

  // The announcement served one registration: the next one has no header.
  std::vector<tagSREGPOINTDATA> plain = {MakePoint(3, kLonTokyo, kLatTokyo, "plain.csv")};
  ASSERT_EQ(engine_.RegistData(plain.data(), 1, &registered), kOk);
  EXPECT_NE(IndexText().find("File=plain.csv,1,0,0,0\r\n" + Id(3)), std::string::npos);
  ASSERT_EQ(engine_.GetFileInfo("plain.csv", &info), kOk);
  EXPECT_EQ(info.kind, 0);

  // Same name and time: refused; another time, or a name that only starts
  // the same way, is a different file.
  EXPECT_EQ(engine_.SetFileInfo(&h), kErrDuplicateFile);
  h.fileTime = 4243;
  EXPECT_EQ(engine_.SetFileInfo(&h), kOk);
  tagSHEADERINFO prefix = MakeHeader("route.cs", 4242);
  EXPECT_EQ(engine_.SetFileInfo(&prefix), kOk);
  EXPECT_EQ(engine_.GetFileInfo("route.cs", &info), kErrNoIndex);
}

TEST_F(StoreWriteTest, NamesAreMatchedWholeNotAsSubstrings) {
  ASSERT_EQ(Register({MakePoint(1, kLonTokyo, kLatTokyo, "spots.poix")}), kOk);
  ASSERT_EQ(Register({MakePoint(2, kLonTokyo, kLatTokyo, "spots.poi")}), kOk);  // no replacement
  EXPECT_EQ(ParseIndex(IndexText()).total, 2);
  int n = 0;
  ASSERT_EQ(engine_.SearchByOrigFileName("spots.poi", &n), kOk);
  ASSERT_EQ(n, 1);
  tagSREGPOINTDATA r;
  ASSERT_EQ(engine_.GetSearchResult(0, &r), kOk);
  EXPECT_EQ(std::string(RecordId(r)), Id(2));
  EXPECT_EQ(engine_.DeleteDatas("SPOTS.POI"), kOk);  // by file name: ASCII case ignored
  EXPECT_EQ(engine_.DeleteDatas("spots.po"), kErrDelete);
  EXPECT_EQ(ParseIndex(IndexText()).files[0].name, "spots.poix");
  ExpectConsistent();
}

// "a,b.csv" and "a*b.csv" are two files: importing one never replaces the
// points of the other, and each keeps its own name.
TEST_F(StoreWriteTest, NamesWithACommaOrAnAsteriskAreTwoFiles) {
  ASSERT_EQ(Register({MakePoint(1, kLonTokyo, kLatTokyo, "a,b.csv")}), kOk);
  ASSERT_EQ(Register({MakePoint(2, kLonOsaka, kLatOsaka, "a*b.csv")}), kOk);
  ASSERT_EQ(ParseIndex(IndexText()).total, 2);
  char** names = nullptr;
  int count = 0;
  ASSERT_EQ(engine_.GetOrigFileList(&names, &count), kOk);
  ASSERT_EQ(count, 2);
  EXPECT_STREQ(names[0], "a,b.csv");
  EXPECT_STREQ(names[1], "a*b.csv");
  for (const auto& [name, id] : {std::pair{"a,b.csv", 1}, std::pair{"a*b.csv", 2}}) {
    int n = 0;
    ASSERT_EQ(engine_.SearchByOrigFileName(name, &n), kOk) << name;
    ASSERT_EQ(n, 1) << name;
    tagSREGPOINTDATA r;
    ASSERT_EQ(engine_.GetSearchResult(0, &r), kOk);
    EXPECT_EQ(std::string(RecordId(r)), Id(id)) << name;
  }
  ASSERT_EQ(engine_.DeleteDatas("a*b.csv"), kOk);
  EXPECT_EQ(ParseIndex(IndexText()).total, 1);
  EXPECT_EQ(ParseIndex(IndexText()).files[0].name, "a*b.csv");  // the written form of "a,b.csv"
  ExpectConsistent();
}

TEST_F(StoreWriteTest, UpdateWithinAndAcrossMeshes) {
  tagSREGPOINTDATA a = MakePoint(1, kLonTokyo, kLatTokyo, "u.csv");
  a.attachFlag = 1;
  plat::text::CopyToField(a.attachFolder, sizeof a.attachFolder, MakeAttachments("a"));
  ASSERT_EQ(Register({a, MakePoint(2, kLonTokyo + 10, kLatTokyo, "u.csv")}), kOk);
  const std::string tokyoFolder = AttachFolderPath(save_, 5339, Id(1));

  // Same mesh: replaced in place, dated now (the caller's record too).
  tagSREGPOINTDATA edit{};
  ASSERT_EQ(engine_.GetPointDetails(Id(1).c_str(), &edit), kOk);
  std::snprintf(edit.name, sizeof edit.name, "renamed");
  const std::time_t before = std::time(nullptr);
  ASSERT_EQ(engine_.UpdateData(Id(1).c_str(), &edit), kOk);
  EXPECT_GE(edit.date, before);
  ASSERT_EQ(Records(533946).size(), 2u);
  EXPECT_STREQ(Records(533946)[0].name, "renamed");
  EXPECT_EQ(Records(533946)[0].date, edit.date);

  // Another mesh of the same primary mesh: the folder stays where it is.
  edit.lon = kLonShinjuku;
  edit.lat = kLatShinjuku;
  ASSERT_EQ(engine_.UpdateData(Id(1).c_str(), &edit), kOk);
  EXPECT_NE(IndexText().find(Id(1) + ",533945\r\n"), std::string::npos);
  EXPECT_EQ(Records(533946).size(), 1u);
  EXPECT_EQ(Records(533945).size(), 1u);
  EXPECT_TRUE(plat::fs::Exists(tokyoFolder + "photo.jpg"));

  // Another primary mesh: the folder moves with the point.
  edit.lon = kLonOsaka;
  edit.lat = kLatOsaka;
  ASSERT_EQ(engine_.UpdateData(Id(1).c_str(), &edit), kOk);
  const std::string osakaFolder = AttachFolderPath(save_, 5235, Id(1));
  EXPECT_STREQ(edit.attachFolder, osakaFolder.c_str());
  EXPECT_EQ(FileBytes(osakaFolder + "photo.jpg"), "JPEG-a");
  EXPECT_FALSE(plat::fs::Exists(tokyoFolder));
  EXPECT_FALSE(plat::fs::Exists(DataPath(533945)));
  tagSREGPOINTDATA back{};
  ASSERT_EQ(engine_.GetPointDetails(Id(1).c_str(), &back), kOk);
  EXPECT_STREQ(back.attachFolder, osakaFolder.c_str());

  // Icon change: in place, dated now.
  ASSERT_EQ(engine_.ChangeIcon(Id(2).c_str(), 2018), kOk);
  ASSERT_EQ(engine_.GetPointDetails(Id(2).c_str(), &back), kOk);
  EXPECT_EQ(back.iconId, 2018);
  EXPECT_GE(back.date, before);
  ExpectConsistent();
}

TEST_F(StoreWriteTest, UpdateTakesTheIdFromTheRecordItself) {
  // Callers hand in the id field of the record they update: the id must be
  // read before anything writes into that record.
  struct Case {
    const char* what;
    std::int32_t lon, lat, mesh;
  } const cases[] = {
      {"same mesh", kLonTokyo + 30, kLatTokyo, 533946},
      {"neighbouring mesh", kLonShinjuku, kLatShinjuku, 533945},
      {"another primary mesh", kLonOsaka, kLatOsaka, 523503},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    tagSREGPOINTDATA a = MakePoint(1, kLonTokyo, kLatTokyo, "self.csv");
    a.attachFlag = 1;
    plat::text::CopyToField(a.attachFolder, sizeof a.attachFolder, MakeAttachments(c.what));
    ASSERT_EQ(Register({a, MakePoint(2, kLonTokyo, kLatTokyo, "self.csv")}), kOk);
    tagSREGPOINTDATA edit{};
    ASSERT_EQ(engine_.GetPointDetails(Id(1).c_str(), &edit), kOk);
    edit.lon = c.lon;
    edit.lat = c.lat;
    std::snprintf(edit.name, sizeof edit.name, "moved");
    ASSERT_EQ(engine_.UpdateData(edit.pointId, &edit), kOk);
    EXPECT_EQ(std::string(edit.pointId), Id(1));
    EXPECT_NE(IndexText().find(Id(1) + "," + MeshText(c.mesh) + "\r\n"), std::string::npos);
    tagSREGPOINTDATA back{};
    ASSERT_EQ(engine_.GetPointDetails(Id(1).c_str(), &back), kOk);
    EXPECT_STREQ(back.name, "moved");
    EXPECT_EQ(back.lon, c.lon);
    EXPECT_EQ(FileBytes(std::string(back.attachFolder) + "photo.jpg"), std::string("JPEG-") + c.what);
    ExpectConsistent();
    ASSERT_EQ(engine_.DeleteDatas("self.csv"), kOk);
  }
}

TEST_F(StoreWriteTest, DeletingPointsDropsEmptiedFilesAndBlocks) {
  ASSERT_EQ(Register({MakePoint(1, kLonTokyo, kLatTokyo, "k2.csv"), MakePoint(2, kLonOsaka, kLatOsaka, "k2.csv")}, 5, 2),
            kOk);
  ASSERT_EQ(Register({MakePoint(3, kLonTokyo, kLatTokyo, "b.csv"), MakePoint(4, kLonTokyo, kLatTokyo, "b.csv"),
                      MakePoint(5, kLonShinjuku, kLatShinjuku, "b.csv")}),
            kOk);
  ASSERT_EQ(engine_.DeleteData(Id(1).c_str()), kOk);
  EXPECT_NE(IndexText().find("File=k2.csv,1,5,0,0\r\n0:0/0/0\r\n"), std::string::npos);
  ASSERT_EQ(engine_.DeleteData(Id(2).c_str()), kOk);  // the file's last point
  EXPECT_EQ(IndexText().find("k2.csv"), std::string::npos);
  EXPECT_EQ(IndexText().find("0:0/0/0"), std::string::npos);
  EXPECT_EQ(engine_.DeleteData(Id(2).c_str()), kErrNoId);

  // A list: unknown ids are skipped; 33 characters per id.
  const std::string list = Id(3) + "," + Id(99) + "," + Id(5) + ",";
  ASSERT_EQ(engine_.DeleteDatas(list.c_str(), 3), kOk);
  EXPECT_EQ(IndexText(), "TotalNum=1\r\nFile=b.csv,1,77,0,0\r\n" + Id(4) + ",533946\r\n");
  EXPECT_FALSE(plat::fs::Exists(DataPath(533945)));
  const std::string unchanged = IndexText();
  EXPECT_EQ(engine_.DeleteDatas((Id(98) + ",").c_str(), 1), kOk);
  EXPECT_EQ(IndexText(), unchanged);
  // A list shorter than its count is read only up to its end.
  EXPECT_EQ(engine_.DeleteDatas(Id(4).c_str(), 50), kOk);
  EXPECT_EQ(IndexText(), "TotalNum=0\r\n");
  ExpectConsistent();
}

TEST_F(StoreWriteTest, RetentionPassDeletesFlaggedAndExpiredFiles) {
  auto file = [](int id, const char* name, int mode, int expiry) {
    tagSREGPOINTDATA p = MakePoint(id, kLonTokyo, kLatTokyo, name);
    p.keepMode = mode;
    p.expiry = expiry;
    return p;
  };
  ASSERT_EQ(Register({file(1, "keep.csv", 0, 0)}), kOk);
  ASSERT_EQ(Register({file(2, "once.csv", 1, 0)}), kOk);
  ASSERT_EQ(Register({file(3, "old.csv", 2, 1000)}), kOk);
  ASSERT_EQ(Register({file(4, "later.csv", 2, 3000)}), kOk);

  EXPECT_EQ(engine_.DeleteExpiredFiles(0, true), kErrBadArg);  // DeleteDate(0)
  ASSERT_EQ(engine_.DeleteExpiredFiles(0, false), kOk);        // DeleteQuitFlag(0): mode 1 only
  EXPECT_EQ(IndexText().find("once.csv"), std::string::npos);
  EXPECT_NE(IndexText().find("old.csv"), std::string::npos);
  ASSERT_EQ(engine_.DeleteExpiredFiles(1000, true), kOk);  // the expiry must be before now
  EXPECT_NE(IndexText().find("old.csv"), std::string::npos);
  ASSERT_EQ(engine_.DeleteExpiredFiles(2000, true), kOk);
  stowen::StoreIndex index = ParseIndex(IndexText());
  ASSERT_EQ(index.files.size(), 2u);
  EXPECT_EQ(index.files[0].name, "keep.csv");
  EXPECT_EQ(index.files[1].name, "later.csv");
  ExpectConsistent();
}

TEST_F(StoreWriteTest, CodesBeforeInitializeAndAfterTerminate) {
  CStowenEngine fresh;
  tagSREGPOINTDATA p = MakePoint(1, kLonTokyo, kLatTokyo, "f.csv");
  tagSHEADERINFO h{};
  int n = 0;
  char** names = nullptr;
  EXPECT_EQ(fresh.RegistData(&p, 1, &n), kErrNotInit);
  EXPECT_EQ(fresh.SetFileInfo(&h), kErrNotInit);
  EXPECT_EQ(fresh.GetPointDetails(Id(1).c_str(), &p), kErrNotInit);
  EXPECT_EQ(fresh.DeleteDatas("f.csv"), kErrNotInit);
  EXPECT_EQ(fresh.SearchByDate(0L, 0L, &n), kErrNotInit);
  EXPECT_EQ(fresh.GetOrigFileList(&names, &n), kErrNotInit);
  EXPECT_EQ(fresh.SetLimitNum(5), kOk);
  EXPECT_EQ(fresh.ClearInfo(), kOk);
  EXPECT_EQ(fresh.Terminate(), kOk);

  ASSERT_EQ(Register({p}), kOk);
  ASSERT_EQ(engine_.Terminate(), kOk);
  EXPECT_EQ(engine_.GetPointDetails(Id(1).c_str(), &p), kErrNoIndex);
  EXPECT_EQ(engine_.DeleteDatas("f.csv"), kErrNoIndex);
  EXPECT_EQ(engine_.GetOrigFileList(&names, &n), kErrNoIndex);
  EXPECT_EQ(engine_.RegistData(&p, 1, &n), kErrNoIndex);  // import.idx has text the engine no longer holds
  ASSERT_EQ(engine_.Initialize(), kOk);
  EXPECT_EQ(engine_.GetPointDetails(Id(1).c_str(), &p), kOk);
}

// A store whose save folder cannot be made did not open: it refuses every
// operation on its files with that code, and writes nothing anywhere else
// (the working folder above all), until an Initialize opens it.
TEST_F(StoreWriteTest, AStoreThatDidNotOpenRefusesEveryOperation) {
  ASSERT_EQ(Register({MakePoint(1, kLonTokyo, kLatTokyo, "kept.csv")}), kOk);
  const std::string quelma = plat::fs::Join(plat::fs::RootFolder(plat::fs::Root::AppData), "QUELMA");
  const std::string aside = quelma + ".aside";
  ASSERT_EQ(std::rename(quelma.c_str(), aside.c_str()), 0);
  ASSERT_TRUE(plat::fs::WriteFileAtomic(quelma, "a file where the folder belongs"));
  const std::string work = plat::fs::Join(sandbox_, "work");
  ASSERT_TRUE(plat::fs::MakeDirectories(work));
  char cwd[4096];
  ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
  ASSERT_EQ(::chdir(work.c_str()), 0);

  EXPECT_EQ(engine_.Initialize(), kErrSaveFolder);
  tagSREGPOINTDATA p = MakePoint(2, kLonTokyo, kLatTokyo, "new.csv");
  tagSHEADERINFO h = MakeHeader("new.csv", 77);
  tagSREGGENREDATA* genres = nullptr;
  tagSREGRECTDATA* rect = nullptr;
  char** names = nullptr;
  int n = -1;
  EXPECT_EQ(engine_.SetFileInfo(&h), kErrSaveFolder);
  EXPECT_EQ(engine_.RegistData(&p, 1, &n), kErrSaveFolder);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(engine_.UpdateData(Id(1).c_str(), &p), kErrSaveFolder);
  EXPECT_EQ(engine_.ChangeIcon(Id(1).c_str(), 5), kErrSaveFolder);
  EXPECT_EQ(engine_.DeleteData(Id(1).c_str()), kErrSaveFolder);
  EXPECT_EQ(engine_.DeleteDatas((Id(1) + ",").c_str(), 1), kErrSaveFolder);
  EXPECT_EQ(engine_.DeleteDatas("kept.csv"), kErrSaveFolder);
  EXPECT_EQ(engine_.DeleteExpiredFiles(100, true), kErrSaveFolder);
  EXPECT_EQ(engine_.GetPointDetails(Id(1).c_str(), &p), kErrSaveFolder);
  EXPECT_EQ(engine_.GetFileInfo("kept.csv", &h), kErrSaveFolder);
  EXPECT_EQ(engine_.GetOrigFileList(&names, &n), kErrSaveFolder);
  EXPECT_EQ(engine_.SearchByDate(0L, 0L, &n), kErrSaveFolder);
  EXPECT_EQ(engine_.SearchByDate(0L, 1, &n), kErrSaveFolder);
  EXPECT_EQ(engine_.SearchByOrigFileName("kept.csv", &n), kErrSaveFolder);
  EXPECT_EQ(engine_.SearchGenreByKeyword("point", &n, &genres), kErrSaveFolder);
  EXPECT_EQ(engine_.SearchByRect({0, 0}, {INT32_MAX, INT32_MAX}, &rect, &n), kErrSaveFolder);
  EXPECT_EQ(rect, nullptr);
  std::vector<plat::fs::DirEntry> written;
  EXPECT_TRUE(plat::fs::ListDirectory(work, written));
  EXPECT_TRUE(written.empty()) << written.front().name;
  ASSERT_EQ(::chdir(cwd), 0);

  // Once the folder can be had again, the store opens as it was.
  ASSERT_TRUE(plat::fs::RemoveFile(quelma));
  ASSERT_EQ(std::rename(aside.c_str(), quelma.c_str()), 0);
  ASSERT_EQ(engine_.Initialize(), kOk);
  EXPECT_EQ(engine_.GetPointDetails(Id(1).c_str(), &p), kOk);
  EXPECT_EQ(Register({MakePoint(2, kLonTokyo, kLatTokyo, "new.csv")}), kOk);
  ExpectConsistent();
}

TEST_F(StoreWriteTest, RefusesInputThatWouldBreakTheStore) {
  auto refused = [&](tagSREGPOINTDATA p, const char* why) {
    int n = -1;
    EXPECT_EQ(engine_.RegistData(&p, 1, &n), kErrBadArg) << why;
    EXPECT_EQ(n, 0) << why;
  };
  tagSREGPOINTDATA p = MakePoint(1, kLonTokyo, kLatTokyo, "ok.csv");
  tagSREGPOINTDATA bad = p;
  std::snprintf(bad.pointId, sizeof bad.pointId, "../../../../../../../../etc/x123");
  refused(bad, "id that would name a folder outside the store");
  bad = p;
  std::snprintf(bad.pointId, sizeof bad.pointId, "ABC");
  refused(bad, "short id");
  bad = p;
  bad.lon = 0;
  bad.lat = 0;
  refused(bad, "position without a mesh code");
  bad = p;
  std::snprintf(bad.origFileName, sizeof bad.origFileName, "x.csv\r\nFile=evil,1,0,0,0");
  refused(bad, "file name that would add index lines");
  bad = p;
  std::snprintf(bad.origFileName, sizeof bad.origFileName, "a/b.csv");
  refused(bad, "file name with a folder, written as that of a*b.csv");
  tagSREGPOINTDATA twice[2] = {p, p};
  int n = 0;
  EXPECT_EQ(engine_.RegistData(twice, 2, &n), kErrBadArg);
  EXPECT_EQ(engine_.RegistData(nullptr, 1, &n), kErrBadArg);
  EXPECT_EQ(engine_.RegistData(&p, 0, &n), kErrBadArg);
  EXPECT_EQ(IndexText(), "");

  ASSERT_EQ(Register({p}), kOk);
  tagSREGPOINTDATA other = MakePoint(1, kLonOsaka, kLatOsaka, "other.csv");
  EXPECT_EQ(engine_.RegistData(&other, 1, &n), kErrBadArg);  // id taken by another file
  tagSREGPOINTDATA nowhere = p;
  nowhere.lon = nowhere.lat = 0;
  EXPECT_EQ(engine_.UpdateData(Id(1).c_str(), &nowhere), kErrBadArg);
  EXPECT_EQ(engine_.UpdateData(nullptr, &p), kErrBadArg);
  EXPECT_EQ(engine_.UpdateData(Id(2).c_str(), &p), kErrNoId);
  EXPECT_EQ(engine_.ChangeIcon("ABC", 1), kErrBadArg);
  EXPECT_EQ(engine_.DeleteData((Id(1) + "0").c_str()), kErrBadArg);  // 33 characters
  ExpectConsistent();
}

TEST_F(StoreWriteTest, ARecordsFolderFieldNeverDeletesOutsideTheStore) {
  // The folder field of a stored record may name anything (an update hands
  // it in as the caller has it); deletion only ever removes the point's own
  // folder in the store.
  const std::string victim = plat::fs::Join(sandbox_, "victim") + "/";
  ASSERT_TRUE(plat::fs::MakeDirectories(victim));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(victim + "keep.txt", "mine"));
  ASSERT_EQ(Register({MakePoint(1, kLonTokyo, kLatTokyo, "v.csv"), MakePoint(2, kLonTokyo, kLatTokyo, "v.csv")}), kOk);
  tagSREGPOINTDATA p{};
  ASSERT_EQ(engine_.GetPointDetails(Id(1).c_str(), &p), kOk);
  std::snprintf(p.attachFolder, sizeof p.attachFolder, "%s", victim.c_str());
  ASSERT_EQ(engine_.UpdateData(Id(1).c_str(), &p), kOk);
  ASSERT_EQ(engine_.DeleteData(Id(1).c_str()), kOk);
  ASSERT_EQ(engine_.GetPointDetails(Id(2).c_str(), &p), kOk);
  std::snprintf(p.attachFolder, sizeof p.attachFolder, "%s", victim.c_str());
  ASSERT_EQ(engine_.UpdateData(Id(2).c_str(), &p), kOk);
  p.lon = kLonOsaka;
  p.lat = kLatOsaka;
  ASSERT_EQ(engine_.UpdateData(Id(2).c_str(), &p), kOk);  // a move deletes the old record's folder
  ASSERT_EQ(engine_.DeleteDatas("v.csv"), kOk);
  EXPECT_EQ(FileBytes(victim + "keep.txt"), "mine");
}

}  // namespace

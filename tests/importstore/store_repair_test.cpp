// Opening a store that a killed process left: the journal of the change in
// flight, temporary files of killed writes, and index and data files that
// disagree.
#include <unistd.h>

#include <functional>

#include "importstore/store_journal.h"
#include "store_fixture.h"

using namespace stowen;
using namespace stowen_test;

namespace {

class StoreRepairTest : public StoreTest {
 protected:
  // r.csv: point 1 in Tokyo, point 2 in Osaka; s.csv: point 3 in Tokyo.
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(engine_.Initialize(), kOk);
    ASSERT_EQ(Register({MakePoint(1, kLonTokyo, kLatTokyo, "r.csv"), MakePoint(2, kLonOsaka, kLatOsaka, "r.csv")}),
              kOk);
    ASSERT_EQ(Register({MakePoint(3, kLonTokyo + 5, kLatTokyo, "s.csv")}), kOk);
  }
  void WriteRecords(std::int32_t mesh, const std::vector<tagSREGPOINTDATA>& records) {
    if (records.empty()) {
      ASSERT_TRUE(plat::fs::RemoveFile(DataPath(mesh)));
      return;
    }
    ASSERT_TRUE(plat::fs::MakeDirectories(MeshFolderPath(save_, PrimaryMesh(mesh))));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(
        DataPath(mesh), std::string_view(reinterpret_cast<const char*>(records.data()), records.size() * kRecordSize)));
  }
  // "id,mesh" of every point line, in index order.
  std::vector<std::string> Lines() const {
    std::vector<std::string> out;
    for (const IndexFile& f : ParseIndex(IndexText()).files)
      for (const IndexPoint& p : f.points) out.push_back(std::string(p.id.data(), 32) + "," + MeshText(p.mesh));
    return out;
  }
  static std::string Line(int n, std::int32_t mesh) { return Id(n) + "," + MeshText(mesh); }
};

TEST_F(StoreRepairTest, OpeningBringsDataFilesAndIndexInLine) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::vector<std::string> lines;  // expected point lines after the repair
  };
  const Case cases[] = {
      {"a record without an index line is dropped",
       [this] {
         auto tokyo = Records(533946);
         tokyo.push_back(MakePoint(9, kLonTokyo, kLatTokyo, "r.csv"));
         WriteRecords(533946, tokyo);
       },
       {Line(1, 533946), Line(2, 523503), Line(3, 533946)}},
      {"an index line without its record is removed",
       [this] { WriteRecords(523503, {}); },
       {Line(1, 533946), Line(3, 533946)}},
      {"a record found only in another mesh is filed by its position",
       [this] {
         auto tokyo = Records(533946);
         tagSREGPOINTDATA moved = tokyo[0];
         moved.lon = kLonShinjuku;
         moved.lat = kLatShinjuku;
         tokyo.erase(tokyo.begin());
         WriteRecords(533946, tokyo);
         WriteRecords(523503, {Records(523503)[0], moved});  // neither its line's mesh nor its own
       },
       {Line(1, 533945), Line(2, 523503), Line(3, 533946)}},
      {"a second copy of a record is dropped, the one its line names stays",
       [this] { WriteRecords(533945, {Records(533946)[0]}); },
       {Line(1, 533946), Line(2, 523503), Line(3, 533946)}},
      {"a line with a negative mesh code gets the mesh of its record",
       [this] {
         std::string text = IndexText();
         text.replace(text.find(Line(2, 523503)), 39, Id(2) + ",-23503");
         ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), text));
       },
       {Line(1, 533946), Line(2, 523503), Line(3, 533946)}},
      {"a second line of one id is removed",
       [this] {
         std::string text = IndexText() + Line(1, 533946) + "\r\n";
         ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), text));
       },
       {Line(1, 533946), Line(2, 523503), Line(3, 533946)}},
  };
  const std::string clean = IndexText();
  const std::string tokyo = FileBytes(DataPath(533946)), osaka = FileBytes(DataPath(523503));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), clean));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(DataPath(533946), tokyo));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(DataPath(523503), osaka));
    plat::fs::RemoveFile(DataPath(533945));
    c.damage();
    ASSERT_EQ(engine_.Initialize(), kOk);
    EXPECT_EQ(Lines(), c.lines);
    EXPECT_EQ(IndexText().find('-'), std::string::npos);
    ExpectConsistent();
    for (const std::string& line : c.lines) {
      tagSREGPOINTDATA rec{};
      EXPECT_EQ(engine_.GetPointDetails(line.substr(0, 32).c_str(), &rec), kOk) << line;
    }
  }
}

// A registration appends its records to the data files before it writes
// the index that lists them; killed in between, it leaves records past the
// listed ones (and perhaps a part record). Opening cuts them off again and
// keeps every listed record as it was.
TEST_F(StoreRepairTest, OpeningCutsRecordsAppendedForAnUnwrittenIndex) {
  const std::string tokyo = FileBytes(DataPath(533946));
  const std::string index = IndexText();
  const tagSREGPOINTDATA extra[] = {MakePoint(7, kLonTokyo + 9, kLatTokyo, "t.csv"),
                                    MakePoint(8, kLonTokyo + 8, kLatTokyo, "t.csv")};
  {
    plat::fs::OpenFile file;
    ASSERT_TRUE(file.OpenAppend(DataPath(533946)));
    ASSERT_TRUE(file.Append(extra, sizeof extra));
    ASSERT_TRUE(file.Append(extra, 100));  // a write cut short
  }
  ASSERT_TRUE(plat::fs::MakeDirectories(MeshFolderPath(save_, 5339)));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(DataPath(533945), std::string_view(reinterpret_cast<const char*>(extra), kRecordSize)));

  ASSERT_EQ(engine_.Initialize(), kOk);
  EXPECT_EQ(FileBytes(DataPath(533946)), tokyo);
  EXPECT_FALSE(plat::fs::Exists(DataPath(533945)));
  EXPECT_EQ(IndexText(), index);
  ExpectConsistent();

  // The next registration appends after the listed records.
  ASSERT_EQ(Register({MakePoint(7, kLonTokyo + 9, kLatTokyo, "t.csv")}), kOk);
  EXPECT_EQ(FileBytes(DataPath(533946)).substr(0, tokyo.size()), tokyo);
  EXPECT_EQ(Records(533946).size(), 3u);
  ExpectConsistent();
}

TEST_F(StoreRepairTest, ALineWithANegativeMeshIsNeverWritten) {
  StoreIndex index = ParseIndex(IndexText());
  ASSERT_EQ(index.files.size(), 2u);
  index.files[0].points[1].mesh = -23503;
  const std::string text = RenderIndex(index);
  EXPECT_EQ(text.find('-'), std::string::npos);
  // The counts are those of the lines written.
  const StoreIndex back = ParseIndex(text);
  EXPECT_EQ(back.total, 2);
  EXPECT_EQ(back.files[0].count, 1);
  EXPECT_EQ(back.files[1].count, 1);
  // A block whose every line goes is not written at all.
  index.files[1].points[0].mesh = -1;
  EXPECT_EQ(ParseIndex(RenderIndex(index)).files.size(), 1u);
  EXPECT_EQ(ParseIndex("TotalNum=1\r\nFile=x,1,0,0,0\r\n" + Id(5) + ",-00001\r\n").files[0].points[0].mesh, -1);
}

TEST_F(StoreRepairTest, OpeningCarriesOutAJournalledChange) {
  // The change: point 2 leaves Osaka for Shinjuku.
  tagSREGPOINTDATA rec = Records(523503)[0];
  rec.lon = kLonShinjuku;
  rec.lat = kLatShinjuku;
  std::string index = IndexText();
  index.replace(index.find(Line(2, 523503)), 39, Line(2, 533945));
  const std::string record(reinterpret_cast<const char*>(&rec), kRecordSize);
  const std::string journal = EncodeJournal({{'W', 533945, record}, {'D', 523503, {}}, {'W', -1, index}});
  const std::string before = IndexText();

  // Cut short, it was never the commit point: nothing happens.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(JournalPath(save_), journal.substr(0, journal.size() - 1)));
  ASSERT_EQ(engine_.Initialize(), kOk);
  EXPECT_EQ(IndexText(), before);
  EXPECT_FALSE(plat::fs::Exists(JournalPath(save_)));

  ASSERT_TRUE(plat::fs::WriteFileAtomic(JournalPath(save_), journal));
  ASSERT_EQ(engine_.Initialize(), kOk);
  EXPECT_EQ(IndexText(), index);
  EXPECT_FALSE(plat::fs::Exists(DataPath(523503)));
  ASSERT_EQ(Records(533945).size(), 1u);
  EXPECT_EQ(Records(533945)[0].lon, kLonShinjuku);
  EXPECT_FALSE(plat::fs::Exists(JournalPath(save_)));
  ExpectConsistent();
}

TEST_F(StoreRepairTest, AJournalRemovesOnlyAPointsOwnFolder) {
  const std::string victim = plat::fs::Join(sandbox_, "victim/" + Id(7)) + "/";
  const std::string own = AttachFolderPath(save_, 5339, Id(1));
  ASSERT_TRUE(plat::fs::MakeDirectories(victim));
  ASSERT_TRUE(plat::fs::MakeDirectories(own));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(JournalPath(save_), EncodeJournal({{'F', 0, victim}, {'F', 0, own}})));
  ASSERT_EQ(engine_.Initialize(), kOk);
  EXPECT_TRUE(plat::fs::Exists(victim));
  EXPECT_FALSE(plat::fs::Exists(own));
  std::vector<JournalEntry> entries;
  EXPECT_FALSE(DecodeJournal(EncodeJournal({{'W', -2, "x"}}), entries)) << "a target outside the store";
  EXPECT_FALSE(DecodeJournal(EncodeJournal({{'D', -1, {}}}), entries)) << "the index is never deleted";
}

TEST_F(StoreRepairTest, OpeningRemovesTemporariesOfKilledWrites) {
  // Left by a writer that is gone (pid 999999999 is above any pid_max).
  const std::string dead = ".999999999-4-0123abcd.tmp";
  const std::string attach = AttachFolderPath(save_, 5339, Id(1));
  ASSERT_TRUE(plat::fs::MakeDirectories(attach));
  const std::vector<std::string> leftovers = {plat::fs::Join(save_, ".import.idx" + dead),
                                              plat::fs::Join(MeshFolderPath(save_, 5339), ".533946.dat" + dead),
                                              attach + ".photo.jpg" + dead};
  const std::vector<std::string> kept = {
      plat::fs::Join(save_, "notes.tmp"),  // not a temporary of ours
      plat::fs::Join(MeshFolderPath(save_, 5339),
                     ".533946.dat." + std::to_string(::getpid()) + "-1-0123abcd.tmp")};  // a live writer
  for (const std::string& path : leftovers) ASSERT_TRUE(plat::fs::WriteFileAtomic(path, "half"));
  for (const std::string& path : kept) ASSERT_TRUE(plat::fs::WriteFileAtomic(path, "x"));
  ASSERT_EQ(engine_.Initialize(), kOk);
  for (const std::string& path : leftovers) EXPECT_FALSE(plat::fs::Exists(path)) << path;
  for (const std::string& path : kept) EXPECT_TRUE(plat::fs::Exists(path)) << path;
  std::vector<std::int32_t> meshes;
  ASSERT_TRUE(ListDataFiles(save_, meshes));
  EXPECT_EQ(meshes, (std::vector<std::int32_t>{523503, 533946}));
  ExpectConsistent();

  // Nor is one taken for an attached file.
  const std::string source = plat::fs::Join(sandbox_, "parsora") + "/";
  ASSERT_TRUE(plat::fs::MakeDirectories(source));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(source + "photo.jpg", "JPEG"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(source + ".photo.jpg" + dead, "half"));
  tagSREGPOINTDATA p = MakePoint(4, kLonOsaka, kLatOsaka, "t.csv");
  p.attachFlag = 1;
  std::snprintf(p.attachFolder, sizeof p.attachFolder, "%s", source.c_str());
  ASSERT_EQ(Register({p}), kOk);
  const std::string stored = AttachFolderPath(save_, 5235, Id(4));
  EXPECT_EQ(FileBytes(stored + "photo.jpg"), "JPEG");
  EXPECT_FALSE(plat::fs::Exists(stored + ".photo.jpg" + dead));
}

// The first registration into a store appends its records (and makes its
// points' folders) while the index is still empty; killed before it writes
// the index, it leaves records that nothing lists. An empty index lists no
// point: opening drops them, and the index stays empty.
TEST_F(StoreRepairTest, OpeningWithAnEmptyIndexDropsWhatAKilledFirstRegistrationLeft) {
  const std::string folder = AttachFolderPath(save_, 5339, Id(1));
  ASSERT_TRUE(plat::fs::MakeDirectories(folder));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(folder + "photo.jpg", "JPEG"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), ""));

  ASSERT_EQ(engine_.Initialize(), kOk);
  EXPECT_EQ(IndexText(), "");
  std::vector<std::int32_t> meshes;
  ASSERT_TRUE(ListDataFiles(save_, meshes));
  EXPECT_EQ(meshes, std::vector<std::int32_t>{});
  EXPECT_FALSE(plat::fs::Exists(folder));
  tagSREGPOINTDATA rec{};
  EXPECT_EQ(engine_.GetPointDetails(Id(1).c_str(), &rec), kErrNoIndex);

  // The store then fills as a new one.
  ASSERT_EQ(Register({MakePoint(4, kLonTokyo, kLatTokyo, "t.csv")}), kOk);
  EXPECT_EQ(Lines(), std::vector<std::string>{Line(4, 533946)});
  ExpectConsistent();
}

TEST_F(StoreRepairTest, OpeningRemovesFoldersThatNoRecordNames) {
  // A registration killed before its commit leaves the folder it made; a
  // deletion or a move to another primary mesh killed after it leaves the
  // folder of the point as it was.
  const std::string named = AttachFolderPath(save_, 5339, Id(1));
  const std::string unlisted = AttachFolderPath(save_, 5235, Id(8));
  const std::string movedFrom = AttachFolderPath(save_, 5235, Id(1));
  const std::string other = plat::fs::Join(MeshFolderPath(save_, 5339), "not-a-point") + "/";
  for (const std::string& folder : {named, unlisted, movedFrom, other}) {
    ASSERT_TRUE(plat::fs::MakeDirectories(folder));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(folder + "photo.jpg", "JPEG"));
  }
  tagSREGPOINTDATA p{};
  ASSERT_EQ(engine_.GetPointDetails(Id(1).c_str(), &p), kOk);
  p.attachFlag = 1;
  std::snprintf(p.attachFolder, sizeof p.attachFolder, "%s", named.c_str());
  ASSERT_EQ(engine_.UpdateData(Id(1).c_str(), &p), kOk);

  ASSERT_EQ(engine_.Initialize(), kOk);
  EXPECT_TRUE(plat::fs::Exists(named + "photo.jpg"));
  EXPECT_FALSE(plat::fs::Exists(unlisted));
  EXPECT_FALSE(plat::fs::Exists(movedFrom));
  EXPECT_TRUE(plat::fs::Exists(other + "photo.jpg"));
}

// The store's folder moved with everything in it (another data home, a
// restored backup): the records carry their folders' old paths. Opening
// keeps every point's files and points its record at them where they are.
TEST_F(StoreRepairTest, AMovedDataRootKeepsEveryAttachment) {
  const std::string source = plat::fs::Join(sandbox_, "parsora") + "/";
  ASSERT_TRUE(plat::fs::MakeDirectories(source));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(source + "photo.jpg", "JPEG"));
  std::vector<tagSREGPOINTDATA> points = {MakePoint(4, kLonTokyo + 7, kLatTokyo, "a.csv"),
                                          MakePoint(5, kLonOsaka + 7, kLatOsaka, "a.csv")};
  for (tagSREGPOINTDATA& p : points) {
    p.attachFlag = 1;
    std::snprintf(p.attachFolder, sizeof p.attachFolder, "%s", source.c_str());
  }
  ASSERT_EQ(Register(points), kOk);

  const std::string moved = sandbox_ + "-moved";
  ASSERT_EQ(std::rename(sandbox_.c_str(), moved.c_str()), 0);
  sandbox_ = moved;
  ::setenv("PELMARO_SANDBOX", sandbox_.c_str(), 1);
  save_ = SaveFolderPath(plat::fs::RootFolder(plat::fs::Root::AppData));
  CStowenEngine reopened;
  ASSERT_EQ(reopened.Initialize(), kOk);
  for (auto [n, primary] : {std::pair{4, 5339}, std::pair{5, 5235}}) {
    const std::string folder = AttachFolderPath(save_, primary, Id(n));
    EXPECT_EQ(FileBytes(folder + "photo.jpg"), "JPEG") << n;
    tagSREGPOINTDATA rec{};
    ASSERT_EQ(reopened.GetPointDetails(Id(n).c_str(), &rec), kOk);
    EXPECT_EQ(std::string(rec.attachFolder), folder);
    EXPECT_EQ(rec.attachFlag, 1);
  }
  ExpectConsistent();
  // The points go with their folders as before.
  ASSERT_EQ(reopened.DeleteData(Id(4).c_str()), kOk);
  EXPECT_FALSE(plat::fs::Exists(AttachFolderPath(save_, 5339, Id(4))));
  EXPECT_TRUE(plat::fs::Exists(AttachFolderPath(save_, 5235, Id(5)) + "photo.jpg"));
}

}  // namespace

// Opening a store that a killed process left: the journal of the change in
// flight, temporary files of killed writes, and index and data files that
// disagree.
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

#include "importstore/store_journal.h"
#include "platform/fs/unflushed_write.h"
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
  // Each block of an index text in order: its file line, its style line and
  // its point lines (in no particular order).
  static std::vector<std::pair<std::string, std::set<std::string>>> Blocks(const std::string& text) {
    std::vector<std::pair<std::string, std::set<std::string>>> out;
    for (const IndexFile& f : ParseIndex(text).files) {
      std::set<std::string> points;
      for (const IndexPoint& p : f.points) points.insert(std::string(p.id.data(), 32) + "," + MeshText(p.mesh));
      out.emplace_back("File=" + f.name + "," + std::to_string(f.count) + "," + std::to_string(f.time) + "," +
                           std::to_string(f.keepMode) + "," + std::to_string(f.expiry) + " " + f.style,
                       std::move(points));
    }
    return out;
  }
};

TEST_F(StoreRepairTest, OpeningBringsDataFilesAndIndexInLine) {
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::vector<std::string> lines;  // expected point lines after the repair
  };
  const Case cases[] = {
      {"a record without an index line is listed again in its file's block",
       [this] {
         auto tokyo = Records(533946);
         tokyo.push_back(MakePoint(9, kLonTokyo, kLatTokyo, "r.csv"));
         WriteRecords(533946, tokyo);
       },
       {Line(1, 533946), Line(2, 523503), Line(9, 533946), Line(3, 533946)}},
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

// An index lost, or cut inside a file line, is rebuilt with each file's
// line as it was: its source time, not the time of its import that the
// records carry, so the unchanged file imported again is still refused.
TEST_F(StoreRepairTest, ARebuiltIndexKeepsEachFilesTime) {
  const std::string clean = IndexText();
  auto fileLines = [](const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t at = text.find("File="); at != std::string::npos; at = text.find("File=", at + 1))
      lines.push_back(text.substr(at, text.find("\r\n", at) - at));
    return lines;
  };
  ASSERT_EQ(fileLines(clean), (std::vector<std::string>{"File=r.csv,2,77,0,0", "File=s.csv,1,77,0,0"}));
  const std::size_t s = clean.find("File=s.csv");
  const struct {
    const char* what;
    std::string text;  // the index left; none: lost
  } cases[] = {{"lost", ""}, {"cut after a count", clean.substr(0, s + 12)}, {"cut in a time", clean.substr(0, s + 14)}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.text.empty())
      ASSERT_TRUE(plat::fs::RemoveFile(IndexPath()));
    else
      ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), c.text));
    ASSERT_EQ(engine_.Initialize(), kOk);
    std::vector<std::string> lines = fileLines(IndexText());
    std::sort(lines.begin(), lines.end());
    EXPECT_EQ(lines, fileLines(clean));
    for (const char* name : {"r.csv", "s.csv"}) {
      const tagSHEADERINFO again = MakeHeader(name, 77);
      EXPECT_EQ(engine_.SetFileInfo(&again), kErrDuplicateFile) << name;
    }
    ExpectConsistent();
  }
  // A time noted for another import of the file (one whose index never
  // reached the disk, say) is not taken: the time of the import stays.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::Join(save_, "import.tim"), "s.csv,1002,55\r\n"));
  ASSERT_TRUE(plat::fs::RemoveFile(IndexPath()));
  ASSERT_EQ(engine_.Initialize(), kOk);
  EXPECT_NE(IndexText().find("File=s.csv,1,1003,0,0\r\n"), std::string::npos) << IndexText();
}

// A registration notes what it makes before its commit point, then appends
// its records and makes its points' folders; killed before it writes the
// index, it leaves them with the note. Opening cuts the records off again
// (a part record too), removes the data file and the folder it made, and
// keeps every listed record as it was.
TEST_F(StoreRepairTest, OpeningUndoesWhatAChangeNotedButNeverCommitted) {
  const std::string tokyo = FileBytes(DataPath(533946));
  const std::string index = IndexText();
  const std::string folder = AttachFolderPath(save_, 5339, Id(7));
  PendingChange note = PendingFor(index + Line(7, 533946) + "\r\n");  // an index never written
  note.files = {{533946, static_cast<std::int64_t>(tokyo.size())}, {533945, -1}};
  note.folders = {folder};
  ASSERT_TRUE(plat::fs::WriteFileAtomic(PendingPath(save_), EncodePending(note)));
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
  ASSERT_TRUE(plat::fs::MakeDirectories(folder));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(folder + "photo.jpg", "JPEG"));

  ASSERT_EQ(engine_.Initialize(), kOk);
  EXPECT_EQ(FileBytes(DataPath(533946)), tokyo);
  EXPECT_FALSE(plat::fs::Exists(DataPath(533945)));
  EXPECT_FALSE(plat::fs::Exists(folder));
  EXPECT_FALSE(plat::fs::Exists(PendingPath(save_)));
  EXPECT_EQ(IndexText(), index);
  ExpectConsistent();

  // The next registration appends after the listed records.
  ASSERT_EQ(Register({MakePoint(7, kLonTokyo + 9, kLatTokyo, "t.csv")}), kOk);
  EXPECT_EQ(FileBytes(DataPath(533946)).substr(0, tokyo.size()), tokyo);
  EXPECT_EQ(Records(533946).size(), 3u);
  EXPECT_FALSE(plat::fs::Exists(PendingPath(save_)));
  ExpectConsistent();

  // A note whose index was written belongs to a change that reached its
  // commit point (and died before it removed the note): nothing goes.
  const std::string after = FileBytes(DataPath(533946));
  note = PendingFor(IndexText());
  note.files = {{533946, static_cast<std::int64_t>(tokyo.size())}};
  note.folders = {AttachFolderPath(save_, 5339, Id(1))};
  ASSERT_TRUE(plat::fs::MakeDirectories(note.folders[0]));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(PendingPath(save_), EncodePending(note)));
  ASSERT_EQ(engine_.Initialize(), kOk);
  EXPECT_EQ(FileBytes(DataPath(533946)), after);
  EXPECT_TRUE(plat::fs::Exists(note.folders[0]));
  EXPECT_FALSE(plat::fs::Exists(PendingPath(save_)));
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

// The journal of a killed writer names the temporary files that hold the
// new contents: opening renames them over their files before it removes
// what dead writers left, and a file whose temporary is gone was renamed
// already (opening again changes nothing).
TEST_F(StoreRepairTest, OpeningCarriesOutAJournalFromItsTemporaryFiles) {
  tagSREGPOINTDATA rec = Records(523503)[0];
  rec.lon = kLonShinjuku;
  rec.lat = kLatShinjuku;
  std::string index = IndexText();
  index.replace(index.find(Line(2, 523503)), 39, Line(2, 533945));
  const std::string record(reinterpret_cast<const char*>(&rec), kRecordSize);
  const std::string dead = ".999999999-7-0123abcd.tmp";  // the writer is gone
  ASSERT_TRUE(plat::fs::MakeDirectories(MeshFolderPath(save_, 5339)));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::Join(MeshFolderPath(save_, 5339), ".533945.dat" + dead), record));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::Join(save_, ".import.idx" + dead), index));
  const std::string journal =
      EncodeJournal({{'R', 533945, ".533945.dat" + dead}, {'D', 523503, {}}, {'R', -1, ".import.idx" + dead}});
  for (int opening = 0; opening < 2; ++opening) {
    SCOPED_TRACE(opening);
    ASSERT_TRUE(plat::fs::WriteFileAtomic(JournalPath(save_), journal));
    ASSERT_EQ(engine_.Initialize(), kOk);
    EXPECT_EQ(IndexText(), index);
    EXPECT_FALSE(plat::fs::Exists(DataPath(523503)));
    ASSERT_EQ(Records(533945).size(), 1u);
    EXPECT_EQ(Records(533945)[0].lon, kLonShinjuku);
    EXPECT_FALSE(plat::fs::Exists(JournalPath(save_)));
    EXPECT_FALSE(plat::fs::Exists(plat::fs::Join(save_, ".import.idx" + dead)));
    ExpectConsistent();
  }

  // Only a temporary file beside its target is ever renamed.
  std::vector<JournalEntry> entries;
  for (const char* name : {"import.idx", "../import.idx", "5339/.533945.dat.999999999-7-0123abcd.tmp",
                           "..\\.x.999999999-7-0123abcd.tmp", ""}) {
    EXPECT_FALSE(DecodeJournal(EncodeJournal({{'R', -1, name}}), entries)) << name;
  }
  EXPECT_TRUE(DecodeJournal(EncodeJournal({{'R', -1, ".import.idx" + dead}}), entries));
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

TEST_F(StoreRepairTest, OpeningEmptiesTheBinAProcessLeft) {
  // Folders of removed points that a process moved into the bin and ended
  // before it had deleted them; the points' own folders stay.
  const std::string bin = BinFolderPath(save_);
  const std::string attach = AttachFolderPath(save_, 5339, Id(1));
  const std::vector<std::string> left = {plat::fs::Join(bin, "change-a1b2c3/" + Id(7)),
                                         plat::fs::Join(bin, "change-d4e5f6/" + Id(8))};
  for (const std::string& folder : left) {
    ASSERT_TRUE(plat::fs::MakeDirectories(folder));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(plat::fs::Join(folder, "photo.jpg"), "JPEG"));
  }
  ASSERT_TRUE(plat::fs::MakeDirectories(attach));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(attach + "photo.jpg", "JPEG-1"));
  ASSERT_EQ(engine_.Initialize(), kOk);
  WaitForBinDeletions();
  std::vector<plat::fs::DirEntry> entries;
  ASSERT_TRUE(plat::fs::ListDirectory(bin, entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(FileBytes(attach + "photo.jpg"), "JPEG-1");
  ExpectConsistent();
}

// Damaged stores: the index missing, emptied, cut within a block or
// between blocks, a data file missing. Opening keeps every data file and
// every point's folder as they were and lists every record again, each in
// the block of the file it was imported from; the points whose data file
// went are gone, their folders stay.
TEST_F(StoreRepairTest, ADamagedStoreKeepsEveryFileAndListsEveryRecord) {
  const std::string source = plat::fs::Join(sandbox_, "parsora") + "/";
  ASSERT_TRUE(plat::fs::MakeDirectories(source));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(source + "photo.jpg", "JPEG"));
  auto withPhoto = [&](tagSREGPOINTDATA p) {
    p.attachFlag = 1;
    std::snprintf(p.attachFolder, sizeof p.attachFolder, "%s", source.c_str());
    return p;
  };
  ASSERT_EQ(Register({withPhoto(MakePoint(11, kLonTokyo + 11, kLatTokyo, "a.csv")),
                      withPhoto(MakePoint(12, kLonOsaka + 12, kLatOsaka, "a.csv")),
                      MakePoint(13, kLonShinjuku, kLatShinjuku, "a.csv")}),
            kOk);
  ASSERT_EQ(Register({MakePoint(14, kLonTokyo + 14, kLatTokyo, "b.csv"),
                      withPhoto(MakePoint(15, kLonOsaka + 15, kLatOsaka, "b.csv"))}),
            kOk);
  const std::string clean = IndexText();
  // Every file of the store but its index and lock, with its bytes.
  auto files = [&] {
    std::map<std::string, std::string> out;
    std::function<void(const std::string&)> walk = [&](const std::string& folder) {
      std::vector<plat::fs::DirEntry> entries;
      plat::fs::ListDirectory(folder, entries);
      for (const plat::fs::DirEntry& e : entries) {
        const std::string path = plat::fs::Join(folder, e.name);
        if (e.isDirectory)
          walk(path);
        else if (e.name != "import.idx" && e.name != "import.lock" && e.name.rfind("import.idx.damaged", 0) != 0)
          out[path] = FileBytes(path);
      }
    };
    walk(save_);
    return out;
  };
  const std::map<std::string, std::string> before = files();
  using Blocks = std::map<std::string, std::set<int>>;  // file name: its points
  const Blocks all = {{"r.csv", {1, 2}}, {"s.csv", {3}}, {"a.csv", {11, 12, 13}}, {"b.csv", {14, 15}}};
  struct Case {
    const char* what;
    std::function<void()> damage;
    std::string goneFile;  // a data file the damage took away
    Blocks blocks;         // what the store lists afterwards
  };
  const std::size_t secondBlock = clean.find("File=s.csv");
  const Case cases[] = {
      {"index missing", [&] { ASSERT_TRUE(plat::fs::RemoveFile(IndexPath())); }, "", all},
      {"index empty", [&] { ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), "")); }, "", all},
      {"index cut in a point line",
       [&] { ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), clean.substr(0, clean.find(Id(12)) + 20))); }, "",
       all},
      {"index cut between blocks",
       [&] { ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), clean.substr(0, secondBlock))); }, "", all},
      {"a data file missing", [&] { ASSERT_TRUE(plat::fs::RemoveFile(DataPath(523503))); }, DataPath(523503),
       {{"r.csv", {1}}, {"s.csv", {3}}, {"a.csv", {11, 13}}, {"b.csv", {14}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    for (const auto& [path, bytes] : before) ASSERT_TRUE(plat::fs::WriteFileAtomic(path, bytes));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), clean));
    c.damage();
    CStowenEngine opened;
    ASSERT_EQ(opened.Initialize(), kOk);

    std::map<std::string, std::string> expected = before;
    expected.erase(c.goneFile);
    EXPECT_EQ(files(), expected) << "a file of the store changed or went";
    Blocks listed;
    for (const IndexFile& f : ParseIndex(IndexText()).files)
      for (const IndexPoint& p : f.points) listed[DecodeFileName(f.name)].insert(std::stoi(std::string(p.id.data(), 32), nullptr, 16));
    EXPECT_EQ(listed, c.blocks);
    ExpectConsistent();
    for (const auto& [file, points] : c.blocks) {
      int n = 0;
      EXPECT_EQ(opened.SearchByOrigFileName(file.c_str(), &n), kOk) << file;
      EXPECT_EQ(n, static_cast<int>(points.size())) << file;
      for (int point : points) {
        tagSREGPOINTDATA rec{};
        ASSERT_EQ(opened.GetPointDetails(Id(point).c_str(), &rec), kOk) << point;
        EXPECT_EQ(rec.origFileName, file);
        if (rec.attachFlag) EXPECT_EQ(FileBytes(std::string(rec.attachFolder) + "photo.jpg"), "JPEG") << point;
      }
    }
  }
}

// A data file that does not read whole (cut short, or one record overwritten
// with random bytes) is kept aside as it is before the store writes it again
// with the records that read; the copy is told once, and the next opening
// finds nothing to tell.
TEST_F(StoreRepairTest, ADamagedDataFileIsKeptAsideAndToldOnce) {
  const std::string clean = IndexText();
  const std::string tokyo = FileBytes(DataPath(533946)), osaka = FileBytes(DataPath(523503));
  ASSERT_EQ(tokyo.size(), 2 * kRecordSize);  // points 1 and 3
  std::string randomRecord;
  for (unsigned x = 3; randomRecord.size() < kRecordSize;) randomRecord += static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  const struct {
    const char* damage;
    std::string bytes;
    std::vector<std::string> lines;  // what the index lists afterwards
  } cases[] = {
      {"cut by 100 bytes", tokyo.substr(0, tokyo.size() - 100), {Line(1, 533946), Line(2, 523503)}},
      {"shorter than one record", tokyo.substr(0, 100), {Line(2, 523503)}},
      {"a record of random bytes", tokyo.substr(0, kRecordSize) + randomRecord, {Line(1, 533946), Line(2, 523503)}},
      {"a record of random bytes added", tokyo + randomRecord,
       {Line(1, 533946), Line(2, 523503), Line(3, 533946)}},
  };
  const std::string copy = DataPath(533946) + ".damaged";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), clean));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(DataPath(523503), osaka));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(DataPath(533946), c.bytes));
    CStowenEngine opened;
    ASSERT_EQ(opened.Initialize(), kOk);
    char kept[300] = "unset";
    EXPECT_EQ(opened.TakeKeptIndex(kept, sizeof kept), kOk);
    EXPECT_EQ(std::string(kept), copy);
    EXPECT_TRUE(FileBytes(copy) == c.bytes) << "the damaged file was not kept whole";
    EXPECT_EQ(opened.TakeKeptIndex(kept, sizeof kept), kOk);
    EXPECT_EQ(std::string(kept), "") << "told twice";
    EXPECT_EQ(Lines(), c.lines);
    ExpectConsistent();
    EXPECT_EQ(FileBytes(DataPath(533946)).size() % kRecordSize, 0u) << "a part record stayed";
    for (const std::string& line : c.lines) {
      tagSREGPOINTDATA rec{};
      EXPECT_EQ(opened.GetPointDetails(line.substr(0, 32).c_str(), &rec), kOk) << line;
    }
    // What reads is kept byte for byte: point 1's record stays as it was.
    if (c.lines.front() == Line(1, 533946)) EXPECT_TRUE(FileBytes(DataPath(533946)).substr(0, kRecordSize) == tokyo.substr(0, kRecordSize));

    CStowenEngine again;
    ASSERT_EQ(again.Initialize(), kOk);
    EXPECT_EQ(again.TakeKeptIndex(kept, sizeof kept), kOk);
    EXPECT_EQ(std::string(kept), "");
    EXPECT_FALSE(plat::fs::Exists(copy + "2"));
    ASSERT_TRUE(plat::fs::RemoveFile(copy));
  }
}

// Point folders that no record names are kept (the store cannot tell them
// from the user's); only the staging folder of a change that never reached
// its commit goes.
TEST_F(StoreRepairTest, OpeningKeepsFoldersThatNoRecordNames) {
  const std::string named = AttachFolderPath(save_, 5339, Id(1));
  const std::string unlisted = AttachFolderPath(save_, 5235, Id(8));
  const std::string beside = AttachFolderPath(save_, 5235, Id(1));
  const std::string other = plat::fs::Join(MeshFolderPath(save_, 5339), "not-a-point") + "/";
  const std::string staging = StagingFolderPath(named);
  for (const std::string& folder : {named, unlisted, beside, other, staging}) {
    ASSERT_TRUE(plat::fs::MakeDirectories(folder));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(folder + "photo.jpg", "JPEG"));
  }
  tagSREGPOINTDATA p{};
  ASSERT_EQ(engine_.GetPointDetails(Id(1).c_str(), &p), kOk);
  p.attachFlag = 1;
  std::snprintf(p.attachFolder, sizeof p.attachFolder, "%s", named.c_str());
  ASSERT_EQ(engine_.UpdateData(Id(1).c_str(), &p), kOk);

  ASSERT_EQ(engine_.Initialize(), kOk);
  for (const std::string& folder : {named, unlisted, beside, other}) EXPECT_TRUE(plat::fs::Exists(folder + "photo.jpg")) << folder;
  EXPECT_FALSE(plat::fs::Exists(staging));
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

// An index that does not read whole is kept under a name of its own
// before the store writes it again, and its repair keeps what it can
// account for: the files in the order they were imported, each kind-2
// file's style line, every point. The copy's name is given once; the
// mended index opens without another copy.
TEST_F(StoreRepairTest, ADamagedIndexIsKeptAsideAndRebuiltInItsOrder) {
  // After r.csv and s.csv: k.csv, a file of kind 2, and t.csv.
  tagSHEADERINFO styled = MakeHeader("k.csv", 88, 2);
  styled.lineWidth = 1;
  styled.lineColor = 0x332211;
  ASSERT_EQ(engine_.SetFileInfo(&styled), kOk);
  tagSREGPOINTDATA k[] = {MakePoint(21, kLonOsaka + 21, kLatOsaka, "k.csv"), MakePoint(22, kLonTokyo + 22, kLatTokyo, "k.csv")};
  int n = 0;
  ASSERT_EQ(engine_.RegistData(k, 2, &n), kOk);
  ASSERT_EQ(Register({MakePoint(31, kLonShinjuku, kLatShinjuku, "t.csv")}), kOk);
  const std::string clean = IndexText();
  ASSERT_NE(clean.find("File=k.csv,2,88,0,0\r\n1:17/34/51\r\n"), std::string::npos) << clean;
  const std::vector<std::string> order = {"r.csv", "s.csv", "k.csv", "t.csv"};

  std::string randomBytes;
  for (unsigned x = 7; randomBytes.size() < 30000;) randomBytes += static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  std::string huge = clean;
  huge.insert(clean.find("File=k.csv"), std::string(4 << 20, 'x') + "\r\n");
  std::string otherVersion = "IndexVersion=2\r\n" + clean;  // lines of a form this store does not write
  for (std::size_t at = otherVersion.find(",5"); at != std::string::npos; at = otherVersion.find(",5", at + 9))
    otherVersion.insert(at + 1, "00");
  std::string styleGone = clean;
  styleGone.replace(styleGone.find("1:17/34/51"), 10, "1;17/34/51");
  const struct {
    const char* damage;
    std::string text;
  } cases[] = {
      {"cut inside a point line", clean.substr(0, clean.find(Id(22)) + 10)},
      {"cut at a line's end", clean.substr(0, clean.find(Id(22)))},
      {"the first file line garbled", std::string(12, '\x81') + clean.substr(clean.find("File=r.csv") + 8)},
      {"random bytes", randomBytes},
      {"emptied", ""},
      {"a huge line", huge},
      {"another version", otherVersion},
      {"a style line garbled", styleGone},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), c.text));
    CStowenEngine opened;
    ASSERT_EQ(opened.Initialize(), kOk);
    char kept[300] = "unset";
    EXPECT_EQ(opened.TakeKeptIndex(kept, sizeof kept), kOk);
    EXPECT_EQ(std::string(kept), IndexPath() + ".damaged");
    EXPECT_TRUE(FileBytes(IndexPath() + ".damaged") == c.text) << "the damaged index was not kept whole";
    EXPECT_EQ(opened.TakeKeptIndex(kept, sizeof kept), kOk);
    EXPECT_EQ(std::string(kept), "") << "told twice";

    char** names = nullptr;
    int count = 0;
    ASSERT_EQ(opened.GetOrigFileList(&names, &count), kOk);
    EXPECT_EQ(std::vector<std::string>(names, names + count), order);
    tagSHEADERINFO info{};
    ASSERT_EQ(opened.GetFileInfo("k.csv", &info), kOk);
    EXPECT_EQ(info.kind, 2);
    EXPECT_EQ(info.lineWidth, 1);
    EXPECT_EQ(info.lineColor, 0x332211);
    EXPECT_EQ(Blocks(IndexText()), Blocks(clean));
    ExpectConsistent();

    CStowenEngine again;
    ASSERT_EQ(again.Initialize(), kOk);
    EXPECT_EQ(again.TakeKeptIndex(kept, sizeof kept), kOk);
    EXPECT_EQ(std::string(kept), "");
    EXPECT_FALSE(plat::fs::Exists(IndexPath() + ".damaged2"));
    ASSERT_TRUE(plat::fs::RemoveFile(IndexPath() + ".damaged"));
  }
}

// A damaged index that cannot be kept aside (every name for a copy is
// taken) is never written over: the store opens with what reads, tells
// that it could not open whole, and refuses changes.
TEST_F(StoreRepairTest, ADamagedIndexThatCannotBeKeptIsNeverWrittenOver) {
  const std::string damaged = IndexText().substr(0, IndexText().find(Id(3)) + 5);
  ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), damaged));
  for (int n = 1; n < 1000; ++n)
    ASSERT_TRUE(plat::fs::WriteFileAtomicUnflushed(IndexPath() + ".damaged" + (n == 1 ? std::string() : std::to_string(n)), "x"));
  CStowenEngine opened;
  EXPECT_EQ(opened.Initialize(), kErrOpen);
  EXPECT_EQ(Register({MakePoint(41, kLonTokyo + 41, kLatTokyo, "u.csv")}), kErrOpen);
  EXPECT_EQ(opened.DeleteData(Id(1).c_str()), kErrOpen);
  EXPECT_EQ(IndexText(), damaged);
  tagSREGPOINTDATA rec{};
  EXPECT_EQ(opened.GetPointDetails(Id(1).c_str(), &rec), kOk);  // what reads stays readable
}

}  // namespace

namespace {

// The index is the only record of the points of a data file that went
// behind the store's back: it is kept aside before the lines go, and told.
TEST_F(StoreRepairTest, AnIndexThatListsAMissingDataFileIsKeptAside) {
  const std::string clean = IndexText();
  ASSERT_TRUE(plat::fs::RemoveFile(DataPath(523503)));
  CStowenEngine opened;
  ASSERT_EQ(opened.Initialize(), kOk);
  char kept[300] = "unset";
  EXPECT_EQ(opened.TakeKeptIndex(kept, sizeof kept), kOk);
  EXPECT_EQ(std::string(kept), IndexPath() + ".damaged");
  EXPECT_TRUE(FileBytes(IndexPath() + ".damaged") == clean) << "the index was not kept whole";
  EXPECT_EQ(Lines(), (std::vector<std::string>{Line(1, 533946), Line(3, 533946)}));
  ExpectConsistent();
}

// Two files whose names differ only in case, the file line of one lost or
// garbled: each record goes back to the block of the file it names, not to
// the block its line follows.
TEST_F(StoreRepairTest, ADamagedIndexFilesEachRecordUnderItsOwnFile) {
  ASSERT_EQ(Register({MakePoint(41, kLonTokyo + 41, kLatTokyo, "a.csv"), MakePoint(42, kLonOsaka + 42, kLatOsaka, "a.csv")}),
            kOk);
  ASSERT_EQ(Register({MakePoint(43, kLonTokyo + 43, kLatTokyo, "A.csv"), MakePoint(44, kLonShinjuku, kLatShinjuku, "A.csv")}),
            kOk);
  const std::string clean = IndexText();
  const std::size_t line = clean.find("File=A.csv");
  ASSERT_NE(line, std::string::npos) << clean;
  std::string gone = clean, garbled = clean;
  gone.erase(line, clean.find("\r\n", line) + 2 - line);
  garbled.replace(line, 5, "Fxle=");
  for (const std::string& text : {gone, garbled}) {
    ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), text));
    CStowenEngine opened;
    ASSERT_EQ(opened.Initialize(), kOk);
    for (const auto& [file, count] : {std::pair{"a.csv", 2}, std::pair{"A.csv", 2}, std::pair{"r.csv", 2}}) {
      int n = 0;
      EXPECT_EQ(opened.SearchByOrigFileName(file, &n), kOk) << file;
      EXPECT_EQ(n, count) << file;
    }
    for (const IndexFile& f : ParseIndex(IndexText()).files)
      for (const IndexPoint& p : f.points) {
        tagSREGPOINTDATA rec{};
        ASSERT_EQ(opened.GetPointDetails(std::string(p.id.data(), 32).c_str(), &rec), kOk);
        EXPECT_EQ(EncodeFileName(rec.origFileName), f.name);
      }
    ExpectConsistent();
    char kept[300] = "";
    while (opened.TakeKeptIndex(kept, sizeof kept) == kOk && kept[0]) ASSERT_TRUE(plat::fs::RemoveFile(kept));
  }
}

}  // namespace

namespace {

// The file times beside the index, damaged, are kept aside as they were and
// told, and written again with the lines that read; so are they when they
// are damaged while the store is open and a registration writes them.
TEST_F(StoreRepairTest, DamagedFileTimesAreKeptAsideAndTold) {
  const std::string path = plat::fs::Join(save_, "import.tim");
  const std::string clean = FileBytes(path);
  ASSERT_EQ(clean, "r.csv,1001,77\r\ns.csv,1003,77\r\n");
  std::string random;
  for (unsigned x = 5; random.size() < 200;) random += static_cast<char>((x = x * 1103515245u + 12345u) >> 16);
  const struct {
    const char* damage;
    std::string bytes;
    std::string after;  // what is written again
  } cases[] = {
      {"the first 200 bytes random", random + clean.substr(15), ""},
      {"a time garbled", "r.csv,10x1,77\r\ns.csv,1003,77\r\n", "s.csv,1003,77\r\n"},
      {"cut in a line", clean.substr(0, 22), "r.csv,1001,77\r\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.damage);
    ASSERT_TRUE(plat::fs::WriteFileAtomic(path, c.bytes));
    CStowenEngine opened;
    ASSERT_EQ(opened.Initialize(), kOk);
    char kept[300] = "unset";
    EXPECT_EQ(opened.TakeKeptIndex(kept, sizeof kept), kOk);
    EXPECT_EQ(std::string(kept), path + ".damaged");
    EXPECT_TRUE(FileBytes(path + ".damaged") == c.bytes) << "the damaged file was not kept whole";
    if (!c.after.empty()) EXPECT_EQ(FileBytes(path), c.after);
    EXPECT_EQ(opened.TakeKeptIndex(kept, sizeof kept), kOk);
    EXPECT_EQ(std::string(kept), "") << "told twice";
    ASSERT_TRUE(plat::fs::RemoveFile(path + ".damaged"));
  }
  // Damaged under an open store: the registration that writes it keeps it.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(path, random));
  ASSERT_EQ(Register({MakePoint(51, kLonTokyo + 51, kLatTokyo, "u.csv")}), kOk);
  char kept[300] = "unset";
  EXPECT_EQ(engine_.TakeKeptIndex(kept, sizeof kept), kOk);
  EXPECT_EQ(std::string(kept), path + ".damaged");
  EXPECT_TRUE(FileBytes(path + ".damaged") == random);
}

}  // namespace

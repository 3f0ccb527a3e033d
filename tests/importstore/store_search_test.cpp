// The searches of the point store: by date, by file, by keyword and by
// rectangle.
#include <climits>
#include <cstdlib>

#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "store_fixture.h"

using namespace plat::literals;
using namespace stowen;
using namespace stowen_test;

namespace {

class StoreSearchTest : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    ASSERT_EQ(engine_.Initialize(), kOk);
  }
  // The ids of the last date or file search, in order.
  std::vector<std::string> Results(int n) {
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) {
      tagSREGPOINTDATA r{};
      EXPECT_EQ(engine_.GetSearchResult(i, &r), kOk);
      ids.emplace_back(RecordId(r));
    }
    return ids;
  }
  std::vector<std::string> Rect(POINT a, POINT b, long* code = nullptr) {
    tagSREGRECTDATA* block = nullptr;
    int n = -1;
    long rc = engine_.SearchByRect(a, b, &block, &n);
    if (code) *code = rc;
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) ids.emplace_back(block[i].pointId);
    std::free(block);
    return ids;
  }
  static tagSREGPOINTDATA Dated(int id, std::int32_t date, const char* name, const char* file = "d.csv") {
    tagSREGPOINTDATA p = MakePoint(id, kLonTokyo + id, kLatTokyo, file, name);
    p.date = date;
    return p;
  }
};

TEST_F(StoreSearchTest, DateSearchesExcludeTheirBoundsAndListNewestFirst) {
  ASSERT_EQ(Register({Dated(1, 100, "p100"), Dated(2, 200, "p200"), Dated(3, 300, "c"), Dated(4, 300, "a"),
                      Dated(5, 300, "b")}),
            kOk);
  tagSREGPOINTDATA osaka = Dated(6, 250, "other", "e.csv");  // in another data file
  osaka.lon = kLonOsaka;
  osaka.lat = kLatOsaka;
  ASSERT_EQ(Register({osaka}), kOk);
  int n = -1;
  ASSERT_EQ(engine_.SearchByDate(100L, 300L, &n), kOk);
  EXPECT_EQ(Results(n), (std::vector<std::string>{Id(6), Id(2)}));
  EXPECT_EQ(engine_.SearchByDate(300L, 100L, &n), kErrBadArg);
  ASSERT_EQ(engine_.SearchByDate(0L, 0L, &n), kOk);
  ASSERT_EQ(n, 6);
  std::vector<std::string> all = Results(n);
  EXPECT_EQ(std::vector<std::string>(all.begin() + 3, all.end()), (std::vector<std::string>{Id(6), Id(2), Id(1)}));

  // Before or after a time: newest first, equal dates by name.
  ASSERT_EQ(engine_.SearchByDate(250L, 0, &n), kOk);
  EXPECT_EQ(Results(n), (std::vector<std::string>{Id(4), Id(5), Id(3)}));
  ASSERT_EQ(engine_.SearchByDate(250L, 1, &n), kOk);
  EXPECT_EQ(Results(n), (std::vector<std::string>{Id(2), Id(1)}));
  ASSERT_EQ(engine_.SearchByDate(0L, 1, &n), kOk);  // time 0 with "before": everything
  EXPECT_EQ(n, 6);

  // Results are read only inside the last search's block.
  tagSREGPOINTDATA r;
  EXPECT_EQ(engine_.GetSearchResult(6, &r), kErrBadArg);
  EXPECT_EQ(engine_.GetSearchResult(-1, &r), kErrBadArg);
  ASSERT_EQ(engine_.ClearInfo(), kOk);
  EXPECT_EQ(engine_.GetSearchResult(0, &r), kErrBadArg);
}

TEST_F(StoreSearchTest, FileSearchKeepsTheOrderOfTheImportedFile) {
  ASSERT_EQ(Register({MakePoint(1, kLonOsaka, kLatOsaka, "f.csv"), MakePoint(2, kLonTokyo, kLatTokyo, "f.csv"),
                      MakePoint(3, kLonShinjuku, kLatShinjuku, "f.csv"), MakePoint(4, kLonTokyo + 1, kLatTokyo, "f.csv")}),
            kOk);
  ASSERT_EQ(Register({MakePoint(5, kLonTokyo + 2, kLatTokyo, "f.csvx")}), kOk);
  int n = -1;
  ASSERT_EQ(engine_.SearchByOrigFileName("f.csv", &n), kOk);
  EXPECT_EQ(Results(n), (std::vector<std::string>{Id(1), Id(2), Id(3), Id(4)}));
  // A name spelt in other case finds the one file it names; a name of no
  // file finds none.
  ASSERT_EQ(engine_.SearchByOrigFileName("F.CSV", &n), kOk);
  EXPECT_EQ(Results(n), (std::vector<std::string>{Id(1), Id(2), Id(3), Id(4)}));
  EXPECT_EQ(engine_.SearchByOrigFileName("f.cs", &n), kErrNoIndex);
  EXPECT_EQ(n, 0);

  // A point listed in the index but missing from its data file is left out.
  std::vector<tagSREGPOINTDATA> tokyo = Records(533946);
  tokyo.erase(tokyo.begin());
  ASSERT_TRUE(plat::fs::WriteFileAtomic(DataPath(533946), std::string(reinterpret_cast<char*>(tokyo.data()),
                                                                       tokyo.size() * sizeof(tagSREGPOINTDATA))));
  ASSERT_EQ(engine_.SearchByOrigFileName("f.csv", &n), kOk);
  EXPECT_EQ(Results(n), (std::vector<std::string>{Id(1), Id(3), Id(4)}));
}

TEST_F(StoreSearchTest, KeywordSearchMatchesCharactersAndSortsByGenre) {
  auto point = [](int id, std::string name, std::string comment, std::string access, const char* genre,
                  const char* sub) {
    tagSREGPOINTDATA p = MakePoint(id, kLonTokyo + id, kLatTokyo, "k.csv");
    plat::text::CopyToField(p.name, sizeof p.name, name);
    plat::text::CopyToField(p.comment, sizeof p.comment, comment);
    plat::text::CopyToField(p.access, sizeof p.access, access);
    plat::text::CopyToField(p.genre, sizeof p.genre, genre);
    plat::text::CopyToField(p.subGenre, sizeof p.subGenre, sub);
    return p;
  };
  ASSERT_EQ(Register({point(1, "表示板"_sj, "アイス"_sj, "", "G2", "S1"), point(2, "cafe", "", "", "G1", "S2"),
                      point(3, "x", "good cafe\r\nopen", "", "G1", "S1"), point(4, "y", "", "駅からカフェ"_sj, "G0", "S9"),
                      point(5, "ソフト\\"_sj, "", "", "G3", "S0")}),
            kOk);
  struct Case {
    std::string keywords;
    std::vector<std::string> ids;  // in genre, sub-genre order
  } cases[] = {
      {"cafe", {Id(3), Id(2)}},
      {"  cafe   カフェ "_sj, {Id(4), Id(3), Id(2)}},
      {"\\", {Id(5)}},  // never the trail byte of 表 or ソ
      {"示"_sj, {Id(1)}},
      {"A", {}},  // never the trail byte of ア (0x83 0x41)
      {"   ", {}},
      {"カフェ　cafe"_sj, {}},  // a full-width space is part of the keyword
  };
  for (const Case& c : cases) {
    int n = -1;
    tagSREGGENREDATA* block = nullptr;
    ASSERT_EQ(engine_.SearchGenreByKeyword(c.keywords.c_str(), &n, &block), kOk) << c.keywords;
    ASSERT_NE(block, nullptr);
    std::vector<std::string> ids;
    for (int i = 0; i < n; ++i) ids.emplace_back(block[i].pointId);
    EXPECT_EQ(ids, c.ids) << c.keywords;
  }
  int n = 0;
  tagSREGGENREDATA* block = nullptr;
  ASSERT_EQ(engine_.SearchGenreByKeyword("open", &n, &block), kOk);
  ASSERT_EQ(n, 1);
  EXPECT_STREQ(block[0].comment, "good cafe\r\nopen");
  EXPECT_STREQ(block[0].origFileName, "k.csv");
  EXPECT_EQ(block[0].lon, kLonTokyo + 3);
  EXPECT_EQ(block[0].date, 1003);
  EXPECT_EQ(engine_.SearchGenreByKeyword(nullptr, &n, &block), kErrBadArg);
}

TEST_F(StoreSearchTest, TheWalkReadsOnlyTheStoresDataFiles) {
  tagSREGPOINTDATA p = MakePoint(1, kLonTokyo, kLatTokyo, "w.csv");
  ASSERT_EQ(Register({p}), kOk);
  // Record-sized files that are not the store's own: a photo named ".dat" in
  // a point folder, a backup, a temporary file of an interrupted write.
  const std::string record(reinterpret_cast<const char*>(&p), sizeof p);
  const std::string mesh = MeshFolderPath(save_, 5339);
  ASSERT_TRUE(plat::fs::MakeDirectories(mesh + "/" + Id(9)));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(mesh + "/" + Id(9) + "/photo.dat", record));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(mesh + "/533946.dat.bak", record));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(mesh + "/.533946.dat.1-2-3.tmp", record));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(mesh + "/533946.dat~", ""));
  int n = -1;
  ASSERT_EQ(engine_.SearchByDate(0L, 0L, &n), kOk);
  EXPECT_EQ(n, 1);
  tagSREGGENREDATA* block = nullptr;
  ASSERT_EQ(engine_.SearchGenreByKeyword("point", &n, &block), kOk);
  EXPECT_EQ(n, 1);
}

TEST_F(StoreSearchTest, RectangleTakesPointsStrictlyInsideInMeshOrder) {
  const std::int32_t l = kLonTokyo - 1000, r = kLonTokyo + 1000, t = kLatTokyo - 1000, b = kLatTokyo + 1000;
  ASSERT_EQ(Register({MakePoint(1, kLonTokyo, kLatTokyo, "r.csv"), MakePoint(2, l, kLatTokyo, "r.csv"),
                      MakePoint(3, r, kLatTokyo, "r.csv"), MakePoint(4, kLonTokyo, t, "r.csv"),
                      MakePoint(5, kLonTokyo, b, "r.csv"), MakePoint(6, l + 1, t + 1, "r.csv"),
                      MakePoint(7, r - 1, b - 1, "r.csv")}),
            kOk);
  const std::vector<std::string> inside = {Id(1), Id(6), Id(7)};
  EXPECT_EQ(Rect({l, t}, {r, b}), inside);
  EXPECT_EQ(Rect({r, b}, {l, t}), inside);
  EXPECT_EQ(Rect({l, b}, {r, t}), inside);
  EXPECT_EQ(Rect({r, t}, {l, b}), inside);

  // Across the corner of four primary meshes: by p, u, q, v.
  const std::int32_t lonA = 503172000, latA = 127152000;  // 523976
  ASSERT_EQ(Register({MakePoint(11, lonA, 127368000, "c.csv"), MakePoint(12, 500364000, 127368000, "c.csv"),
                      MakePoint(13, lonA, latA, "c.csv"), MakePoint(14, 503064000, latA, "c.csv")}),
            kOk);
  EXPECT_EQ(Rect({500328000, 127116000}, {503208000, 127404000}),
            (std::vector<std::string>{Id(14), Id(13), Id(12), Id(11)}));

  // Nothing there, and a rectangle beyond every mesh.
  long code = -1;
  EXPECT_TRUE(Rect({400000000, 40000000}, {400100000, 40100000}, &code).empty());
  EXPECT_EQ(code, kOk);
  EXPECT_EQ(Rect({INT_MIN, INT_MIN}, {INT_MAX, INT_MAX}, &code).size(), 11u);
  EXPECT_EQ(code, kOk);

  ASSERT_EQ(engine_.Terminate(), kOk);
  Rect({l, t}, {r, b}, &code);
  EXPECT_EQ(code, kErrNoIndex);
}

// The searches know where records lie from what they have read before; a
// data file changed since (replaced, appended to, removed) is read again.
TEST_F(StoreSearchTest, SearchesFollowDataFilesChangedSinceTheyWereRead) {
  const POINT tl{kLonTokyo - 1000, kLatTokyo - 1000}, br{kLonTokyo + 1000, kLatTokyo + 1000};
  ASSERT_EQ(Register({Dated(1, 100, "a"), Dated(2, 200, "b"), Dated(3, 300, "c")}), kOk);
  ASSERT_EQ(Rect(tl, br), (std::vector<std::string>{Id(1), Id(2), Id(3)}));
  int n = 0;
  ASSERT_EQ(engine_.SearchByDate(150L, 400L, &n), kOk);
  ASSERT_EQ(Results(n), (std::vector<std::string>{Id(3), Id(2)}));

  auto write = [&](std::vector<tagSREGPOINTDATA> records) {
    ASSERT_TRUE(plat::fs::WriteFileAtomic(
        DataPath(533946), std::string_view(reinterpret_cast<const char*>(records.data()), records.size() * kRecordSize)));
  };
  // Same size, other order, one point moved out of the rectangle, dates changed.
  std::vector<tagSREGPOINTDATA> recs = Records(533946);
  std::swap(recs[0], recs[2]);
  recs[1].lon = kLonTokyo + 5000;
  recs[0].date = 50;
  write(recs);
  EXPECT_EQ(Rect(tl, br), (std::vector<std::string>{Id(3), Id(1)}));
  ASSERT_EQ(engine_.SearchByDate(150L, 400L, &n), kOk);
  EXPECT_EQ(Results(n), (std::vector<std::string>{Id(2)}));

  // Appended to in place, and listed by the index only afterwards (as a
  // writer of another process does): taken once it is listed.
  const tagSREGPOINTDATA more = Dated(4, 250, "d");
  {
    plat::fs::OpenFile file;
    ASSERT_TRUE(file.OpenAppend(DataPath(533946)));
    ASSERT_TRUE(file.Append(&more, sizeof more));
  }
  EXPECT_EQ(Rect(tl, br), (std::vector<std::string>{Id(3), Id(1)}));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(IndexPath(), IndexText() + Id(4) + ",533946\r\n"));
  EXPECT_EQ(Rect(tl, br), (std::vector<std::string>{Id(3), Id(1), Id(4)}));

  // Removed.
  ASSERT_TRUE(plat::fs::RemoveFile(DataPath(533946)));
  long code = -1;
  EXPECT_TRUE(Rect(tl, br, &code).empty());
  EXPECT_EQ(code, kOk);
}

TEST_F(StoreSearchTest, RectangleTakesFilesOfKindTwoWhole) {
  const POINT tl{kLonTokyo - 1000, kLatTokyo - 1000}, br{kLonTokyo + 1000, kLatTokyo + 1000};
  ASSERT_EQ(Register({MakePoint(1, kLonTokyo + 5, kLatTokyo, "plain.csv")}), kOk);
  // One point inside, two far away: the whole file is drawn, in its order.
  ASSERT_EQ(Register({MakePoint(21, kLonOsaka, kLatOsaka, "line.csv"), MakePoint(22, kLonTokyo, kLatTokyo, "line.csv"),
                      MakePoint(23, kLonShinjuku, kLatShinjuku, "line.csv")},
                     5, 2),
            kOk);
  // A file of kind 2 away from the rectangle, and one of a single point.
  ASSERT_EQ(Register({MakePoint(31, kLonOsaka, kLatOsaka, "far.csv"), MakePoint(32, kLonOsaka + 9, kLatOsaka + 9, "far.csv")},
                     5, 2),
            kOk);
  ASSERT_EQ(Register({MakePoint(41, kLonTokyo + 7, kLatTokyo + 7, "one.csv")}, 5, 2), kOk);
  EXPECT_EQ(Rect(tl, br), (std::vector<std::string>{Id(21), Id(22), Id(23), Id(1)}));
}

TEST_F(StoreSearchTest, RectangleRecordsCarryTheFieldsWhole) {
  tagSREGPOINTDATA p = MakePoint(1, kLonTokyo, kLatTokyo, "n.csv");
  std::string name;
  for (int i = 0; i < 100; ++i) name += "地"_sj;  // 200 bytes
  plat::text::CopyToField(p.name, sizeof p.name, name);
  p.textColor = 0;
  p.fontSize = 255;
  p.offsetY = -5;
  p.keepMode = 2;
  ASSERT_EQ(Register({p}), kOk);
  tagSREGRECTDATA* block = nullptr;
  int n = 0;
  ASSERT_EQ(engine_.SearchByRect({kLonTokyo - 1, kLatTokyo - 1}, {kLonTokyo + 1, kLatTokyo + 1}, &block, &n), kOk);
  ASSERT_EQ(n, 1);
  const char* bytes = reinterpret_cast<const char*>(block);
  EXPECT_EQ(std::string(bytes + 8, 200), name);
  EXPECT_EQ(bytes[208], '\0');
  EXPECT_EQ(block[0].frameColor, -1);
  EXPECT_EQ(block[0].backColor, -1);
  EXPECT_EQ(block[0].textColor, 0);
  EXPECT_EQ(block[0].fontSize, 255);
  EXPECT_EQ(block[0].offsetY, -5);
  EXPECT_EQ(block[0].keepMode, 2);
  EXPECT_EQ(block[0].iconId, 1);
  std::free(block);
}

TEST_F(StoreSearchTest, RectangleSearchLeavesOtherCallersStateAlone) {
  ASSERT_EQ(Register({MakePoint(1, kLonTokyo, kLatTokyo, "a.csv", "cafe")}), kOk);
  int n = 0;
  tagSREGGENREDATA* genre = nullptr;
  ASSERT_EQ(engine_.SearchGenreByKeyword("cafe", &n, &genre), kOk);
  ASSERT_EQ(n, 1);

  // The drawing thread's search between an announcement and its
  // registration, and while a keyword result is being read.
  tagSHEADERINFO h = MakeHeader("k2.csv", 55, 2);
  h.lineWidth = 1;
  ASSERT_EQ(engine_.SetFileInfo(&h), kOk);
  EXPECT_EQ(Rect({kLonTokyo - 9, kLatTokyo - 9}, {kLonTokyo + 9, kLatTokyo + 9}).size(), 1u);
  EXPECT_STREQ(genre[0].name, "cafe");
  std::vector<tagSREGPOINTDATA> pts = {MakePoint(2, kLonTokyo, kLatTokyo, "k2.csv"),
                                       MakePoint(3, kLonShinjuku, kLatShinjuku, "k2.csv")};
  ASSERT_EQ(engine_.RegistData(pts.data(), 2, &n), kOk);
  EXPECT_NE(IndexText().find("File=k2.csv,2,55,0,0\r\n1:0/0/0\r\n"), std::string::npos);
}

}  // namespace

// The import manager over the real exchange-file library and imported-point
// store: imports with their limits and retention rules, the searches, and
// exports read back in again.
#include "app/favorites/imports/import_manager.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "app/favorites/imports/export_rules.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/imports/import_route_rules.h"
#include "app/favorites/imports/import_run.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "tests/exchange/exif_builder.h"

using namespace plat::literals;

namespace {

using fav::FieldView;

// Results of ImportFile that the tests compare against. kCut and kFull do not mean that nothing
// was stored: a file can register part of its points and still return them, so the tests read the
// counts beside the code.
constexpr long kCut = 0x200000b, kExpired = 0x1000006, kDuplicate = 0x2000009, kFull = 0x2000007;

// One record of a point file. The members stand in the order the tests fill them in, which is not
// the column order: Csv writes the position first, then genre, sub, name and comment.
struct CsvPoint {
  std::string name, genre, sub, comment;
  // Whole seconds of arc: 502920 / 3600 is 139.7 degrees east and 128520 / 3600 is 35.7 degrees
  // north. The manager gives positions back in thousandths of a second, so these return as
  // 502920000 and 128520000.
  int lonSec = 502920, latSec = 128520;
};

// Builds the text of a point file. The last header field is the retention: "0" keeps the points,
// "1" drops them at the next DeleteExpired, and "2/YYYYMMDD" keeps them up to that date. Fields
// are written without quotes or escapes, so a comma in a name would shift the columns after it.
std::string Csv(const std::string& retention, const std::vector<CsvPoint>& points) {
  std::string text = "PelmaroNaviImportCSV,1.000,0,0,0," + retention + "\r\n";
  for (const CsvPoint& p : points)
    text += std::to_string(p.lonSec) + ".000," + std::to_string(p.latSec) + ".000," + p.genre + "," + p.sub + "," +
            p.name + "," + p.comment + "\r\n";
  return text;
}

// Makes n points named prefix0, prefix1 and so on, without a genre. Each lies one second of arc
// further in both directions, so no two share a position, and the first one has the default
// position.
std::vector<CsvPoint> Named(const std::string& prefix, int n) {
  std::vector<CsvPoint> v;
  for (int i = 0; i < n; ++i) v.push_back({prefix + std::to_string(i), "", "", "", 502920 + i, 128520 + i});
  return v;
}

// Builds a JPEG whose EXIF block holds a GPS position and nothing else: 35 degrees 39 minutes 29
// seconds north, 139 degrees 44 minutes 28 seconds east. Tags 1 and 3 give the hemisphere, 2 and 4
// the degrees, minutes and seconds as three fractions.
std::string Photo() {
  using namespace exif_test;
  ExifBuilder b(false);
  std::vector<Entry> ifd0, gps;
  gps.push_back(b.Ascii(1, "N"));
  gps.push_back(b.Rationals(2, {{35, 1}, {39, 1}, {29, 1}}));
  gps.push_back(b.Ascii(3, "E"));
  gps.push_back(b.Rationals(4, {{139, 1}, {44, 1}, {28, 1}}));
  return Jpeg(b.Tiff(ifd0, gps), App0());
}

// A genre table of two genres with one sub-genre each.
class TwoGenres : public CImportGenreTable {
 public:
  TwoGenres() {
    // The sizes given to snprintf count the closing zero: "A0100" needs 6 bytes and "01" needs 3.
    std::snprintf(subs_[0].gnrcd, 6, "A0100");
    std::snprintf(subs_[0].subgnr, 3, "01");
    std::snprintf(subs_[0].name, 41, "cafe");
    std::snprintf(subs_[1].gnrcd, 6, "A0200");
    std::snprintf(subs_[1].subgnr, 3, "02");
    std::snprintf(subs_[1].name, 41, "inn");
    // Each genre takes the code of its sub-genre, so the two arrays cannot disagree. The icons
    // become "10" and "11".
    for (int i = 0; i < 2; ++i) {
      std::snprintf(genres_[i].gnrcd, 6, "%s", subs_[i].gnrcd);
      std::snprintf(genres_[i].name, 41, "%s", i == 0 ? "food" : "stay");
      std::snprintf(genres_[i].mkid, 5, "%d", 10 + i);
      genres_[i].subCount = 1;
      // Points into this same object. A copy of the table would still refer to the sub-genres of
      // the original, so the fixture keeps one table and hands out its address.
      genres_[i].subgenres = &subs_[i];
    }
  }
  int GenreCount() const override { return 2; }
  // An index outside 0 and 1 gives a null pointer instead of reading past the array.
  const tagSMYBOXGENRE* Genre(int i) const override { return i >= 0 && i < 2 ? &genres_[i] : nullptr; }

 private:
  tagSMYBOXGENRE genres_[2]{};
  tagSMYBOXSUBGENRE subs_[2]{};
};

// Gives each test a new temporary folder and a new manager, so no points, routes or search lists
// carry over from one test to the next.
class ImportManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "import-manager-XXXXXX";
    // mkdtemp writes the folder's real name over the X characters in place, so it needs the
    // writable buffer of tmpl, and the name is taken from tmpl afterwards.
    ASSERT_NE(::mkdtemp(tmpl.data()), nullptr);
    sandbox_ = tmpl;
    ::setenv("PELMARO_SANDBOX", sandbox_.c_str(), 1);
    ASSERT_TRUE(plat::fs::MakeDirectories(sandbox_ + "/in"));
    mgr_ = std::make_unique<CImportManager>();
    // Hands over the address of a member, so genres_ has to live at least as long as the manager.
    mgr_->SetGenreTable(&genres_);
  }
  void TearDown() override {
    // The manager goes before its folder is removed, so it is not alive over a deleted store.
    mgr_.reset();
    if (std::system(("rm -rf '" + sandbox_ + "'").c_str()) != 0) ADD_FAILURE();
  }
  // Writes an input file and returns its full path for ImportFile. The bare name is what the
  // manager later lists and searches as the source file.
  std::string Put(const std::string& name, const std::string& bytes) {
    const std::string path = sandbox_ + "/in/" + name;
    EXPECT_TRUE(plat::fs::WriteFileAtomic(path, bytes));
    return path;
  }
  // The registered and read counts of the last import.
  std::pair<int, int> Counts() {
    // The counts start at -1, so a call that fills nothing in cannot pass for an import of zero
    // points.
    int reg = -1, read = -1, routes = -1, routesRead = -1;
    mgr_->GetImportCount(&reg, &read, &routes, &routesRead);
    return {reg, read};
  }
  // Searches by source file and copies the hits. The search also replaces the list that
  // GetFileListItem reads, and some tests rely on that list afterwards. A failed search gives an
  // empty vector and an item that cannot be fetched is left out, so callers check the size.
  std::vector<tagSIMPORTLISTDATA> FilePoints(const std::string& file) {
    int n = 0;
    std::vector<tagSIMPORTLISTDATA> out;
    if (mgr_->SearchByOrigFileName(file.c_str(), &n) != 0) return out;
    for (int i = 0; i < n; ++i) {
      tagSIMPORTLISTDATA e{};
      if (mgr_->GetFileListItem(i, &e) == 0) out.push_back(e);
    }
    return out;
  }
  // Collects the source files that have points in the store. The set makes comparisons independent
  // of the order in which the manager lists them.
  std::set<std::string> Files() {
    std::set<std::string> names;
    const int n = mgr_->GetOrigFileList();
    for (int i = 0; i < n; ++i) {
      char name[260] = {};
      mgr_->GetOrigFileName(i, name);
      names.insert(name);
    }
    return names;
  }
  // Joins the ids with commas, as SetExportPoints takes them: two points give "id1,id2". The last
  // comma is dropped, and no entries give an empty string.
  std::string Ids(const std::vector<tagSIMPORTLISTDATA>& entries) {
    std::string ids;
    for (const auto& e : entries) ids += std::string(FieldView(e.pointId)) + ",";
    if (!ids.empty()) ids.pop_back();
    return ids;
  }

  std::string sandbox_;
  TwoGenres genres_;
  // Declared last and so destroyed first, before the genre table it points to, even if TearDown
  // has not reset it.
  std::unique_ptr<CImportManager> mgr_;
};

// All steps work on one store, so the counts add up: a.csv leaves 3 points, then once.csv,
// later.csv and photo.JPG one each. The limit of 7 further down depends on that sum of 6.
TEST_F(ImportManagerTest, ImportHonoursLimitsRetentionAndDuplicates) {
  mgr_->SetFileMaxCount(3);
  const std::string a = Put("a.csv", Csv("0", Named("a", 50)));
  EXPECT_EQ(mgr_->ImportFile(a.c_str()), kCut);
  EXPECT_EQ(Counts(), std::make_pair(3, 50));  // read: the file's records
  // The exchange library reads no more points into memory than one file
  // may register: the others are only counted.
  CParsora reader;
  ASSERT_EQ(reader.AnalysisFile(a.c_str()), 0);
  int valid = 0, seen = 0;
  ASSERT_EQ(reader.GetPointInfoNum(&valid, &seen), 0);
  EXPECT_EQ(valid, 50);
  EXPECT_EQ(seen, 50);
  tagSREGPOINTDATA kept{};
  EXPECT_EQ(reader.GetPointInfo(2, &kept), 0);
  // Indexes 0 to 2 are held and index 3 is not, although 50 points were counted. This reader was
  // given no limit of its own here, so the one set through the manager reaches it too.
  EXPECT_NE(reader.GetPointInfo(3, &kept), 0);
  reader.Clear();
  int first[2] = {};
  ASSERT_EQ(mgr_->GetFirstPosition(first), 0);
  EXPECT_EQ(first[0], 502920000);
  EXPECT_EQ(first[1], 128520000);
  // The same name with the same file time is refused as a whole, before any record counts as read:
  // both counts are 0.
  EXPECT_EQ(mgr_->ImportFile(a.c_str()), kDuplicate);
  EXPECT_EQ(Counts(), std::make_pair(0, 0));

  // Kept until yesterday: refused; removed at the next pass: imported.
  EXPECT_EQ(mgr_->ImportFile(Put("old.csv", Csv("2/20000101", Named("o", 1))).c_str()), kExpired);
  EXPECT_EQ(Counts(), std::make_pair(0, 0));
  // Retention "1" does not stop the import. The point stays in the store until DeleteExpired runs
  // at the end of this test.
  EXPECT_EQ(mgr_->ImportFile(Put("once.csv", Csv("1", Named("t", 1))).c_str()), 0);
  EXPECT_EQ(mgr_->ImportFile(Put("later.csv", Csv("2/20301231", Named("l", 1))).c_str()), 0);

  // The extension is in capitals to show that the file type is recognised without regard to case.
  EXPECT_EQ(mgr_->ImportFile(Put("photo.JPG", Photo()).c_str()), 0);
  const auto photo = FilePoints("photo.JPG");
  ASSERT_EQ(photo.size(), 1u);
  // The photo names no genre, and neither icon of the genre table, 10 or 11, is used for its
  // point.
  EXPECT_STREQ(photo[0].item.mkid, "2018");

  // The store takes what fits, then nothing more.
  mgr_->SetLimitNum(7);
  EXPECT_EQ(mgr_->ImportFile(Put("full.csv", Csv("0", Named("f", 2))).c_str()), kFull);
  EXPECT_EQ(Counts(), std::make_pair(1, 2));
  EXPECT_EQ(mgr_->ImportFile(Put("none.csv", Csv("0", Named("n", 2))).c_str()), kFull);
  EXPECT_EQ(Counts(), std::make_pair(0, 2));
  ASSERT_EQ(mgr_->GetFirstPosition(first), 0);
  // An import that registers nothing resets the first position to 0 and does not keep that of the
  // file before.
  EXPECT_EQ(first[0], 0);

  // old.csv and none.csv are absent because a file is listed through its points and neither
  // registered one.
  EXPECT_EQ(Files(), (std::set<std::string>{"a.csv", "once.csv", "later.csv", "photo.JPG", "full.csv"}));
  EXPECT_EQ(mgr_->DeleteExpired(), 0);
  EXPECT_EQ(Files(), (std::set<std::string>{"a.csv", "later.csv", "photo.JPG", "full.csv"}));
}

// The examples of the user's page on point files import as the page says,
// and the page shows each text example as the file holds it.
TEST_F(ImportManagerTest, TheUsersPageExamplesImport) {
  const std::string examples = std::string(PN_SOURCE_ROOT) + "/docs/examples/";
  std::string page;
  ASSERT_TRUE(plat::fs::ReadFile(std::string(PN_SOURCE_ROOT) + "/docs/point-files.md", page));
  // The expected counts for each example. One number serves for both registered and read, since
  // the examples have to import whole.
  const struct {
    const char* file;
    int points, routes;
    bool shown;  // a text the page shows
  } cases[] = {
      {"shops.csv", 2, 0, true},   {"event.csv", 1, 0, true},    {"drive.pnv", 0, 2, true},
      {"spots.xml", 1, 0, true},   {"station.poix", 1, 0, true}, {"station.jpg", 1, 0, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    std::string bytes;
    ASSERT_TRUE(plat::fs::ReadFile(examples + c.file, bytes));
    EXPECT_EQ(mgr_->ImportFile(Put(c.file, bytes).c_str()), 0);
    int reg = -1, read = -1, routes = -1, routesRead = -1;
    mgr_->GetImportCount(&reg, &read, &routes, &routesRead);
    EXPECT_EQ(std::make_tuple(reg, read, routes, routesRead), std::make_tuple(c.points, c.points, c.routes, c.routes));
    if (c.shown) {
      // The page is UTF-8 with plain line ends, so the example is converted and its carriage
      // returns dropped before the two are compared. The match includes both code fences, so a
      // missing or extra line at either end fails too.
      std::string text = plat::text::ToUtf8(bytes);
      std::erase(text, '\r');
      EXPECT_NE(page.find("```\n" + text + "```"), std::string::npos) << "the page does not show the file as it is";
    }
  }
  mgr_->ClearRoutes();
  const auto photo = FilePoints("station.jpg");
  ASSERT_EQ(photo.size(), 1u);
  EXPECT_EQ(FieldView(photo[0].item.title), "Tokyo station");
  const auto held = FilePoints("event.csv");
  ASSERT_EQ(held.size(), 1u);
  EXPECT_NE(held[0].noEdit, 0);  // kept to a date: not editable, not exported
}

// Two points per file and four in the store. a.csv registers 2 of 3, its repeat none, b.csv 1, and
// c.csv finds one place left for its 2 points. The store is then full when d.csv comes up.
TEST_F(ImportManagerTest, RunListsEveryFileAndSkipsTheFilesAfterAFullStore) {
  mgr_->SetFileMaxCount(2);
  mgr_->SetLimitNum(4);
  const std::string a = Put("a.csv", Csv("0", Named("a", 3)));
  const std::vector<std::string> paths = {
      a, a, Put("b.csv", Csv("0", Named("b", 1))), Put("c.csv", Csv("0", Named("c", 2))),
      Put("d.csv", Csv("0", Named("d", 1)))};
  // a.csv twice: the same name and file time the second time.
  const ImportRunOutcome run = RunImport(*mgr_, paths);
  ASSERT_EQ(run.lines.size(), 5u);
  // Each row is read, registered, code. The last row shows that RunImport does not read a file
  // once the store is full: it counts 0 read, where a direct ImportFile into a full store still
  // counts the records.
  const std::vector<std::tuple<int, int, std::uint32_t>> expected = {
      {3, 2, kCut}, {0, 0, kDuplicate}, {1, 1, 0}, {2, 1, kFull}, {0, 0, kFull}};
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(std::make_tuple(run.lines[i].read, run.lines[i].registered, run.lines[i].code), expected[i]);
  }
  EXPECT_TRUE(run.ShowCounts());
  // a.csv stands here once although it was given twice, and d.csv is left out because it
  // registered nothing.
  EXPECT_EQ(run.filesWithPoints, (std::vector<std::string>{"a.csv", "b.csv", "c.csv"}));
  EXPECT_TRUE(run.moveMap);
  // Named starts each file at the same place, so this position holds whichever file moves the map.
  EXPECT_EQ(std::make_pair(run.lon, run.lat), std::make_pair(502920000, 128520000));
  EXPECT_FALSE(run.routesRead);
  EXPECT_EQ(Files(), (std::set<std::string>{"a.csv", "b.csv", "c.csv"}));
}

TEST_F(ImportManagerTest, RoutesAreListedUntilCleared) {
  std::string routes;
  ASSERT_TRUE(plat::fs::ReadFile(std::string(PN_SOURCE_ROOT) + "/tests/exchange/fixtures/routes.pnv",
                                 routes));
  EXPECT_EQ(mgr_->ImportFile(Put("r.pnv", routes).c_str()), 0);
  int count = 0;
  ASSERT_EQ(mgr_->GetRouteCount(&count), 0);
  ASSERT_GT(count, 0);
  tagSREGROUTEDATA r{};
  EXPECT_EQ(mgr_->GetRoute(0, &r), 0);
  EXPECT_EQ(r.pointCount, 2);
  // The valid indexes run from 0 to count - 1, so count itself is the first one refused.
  EXPECT_EQ(mgr_->GetRoute(count, &r), 0x1000004);
  EXPECT_EQ(Files(), std::set<std::string>{});  // a route file registers no points
  // Routes are held by the manager until this call, apart from the stored points, which is why the
  // list of files stays empty throughout.
  mgr_->ClearRoutes();
  ASSERT_EQ(mgr_->GetRouteCount(&count), 0);
  EXPECT_EQ(count, 0);
}

TEST_F(ImportManagerTest, SearchesByFileDateAndKeyword) {
  // Five of the six match "kw": two under food and three under stay, one of these through its
  // comment. "other" must stay out of the results.
  std::vector<CsvPoint> pts = {
      {"kw1", "food", "cafe", ""}, {"kw2", "food", "cafe", ""}, {"kw3", "stay", "inn", ""},
      {"x", "stay", "inn", "kw in comment"}, {"kw5", "stay", "inn", ""}, {"other", "stay", "inn", ""}};
  ASSERT_EQ(mgr_->ImportFile(Put("g.csv", Csv("0", pts)).c_str()), 0);
  ASSERT_EQ(mgr_->ImportFile(Put("h.csv", Csv("0", Named("h", 2))).c_str()), 0);

  const auto g = FilePoints("g.csv");
  ASSERT_EQ(g.size(), 6u);
  std::set<std::string> codes;
  // The file gives genre names and the store holds codes, looked up in the genre table: "food" and
  // "cafe" become A0100 and 01, joined here as A010001.
  for (const auto& e : g) codes.insert(std::string(FieldView(e.item.gnrcd)) + FieldView(e.item.subgnr).data());
  EXPECT_EQ(codes, (std::set<std::string>{"A010001", "A020002"}));
  EXPECT_EQ(FieldView(g[0].srcFile), "g.csv");
  EXPECT_EQ(FieldView(g[0].pointId).size(), 32u);

  int n = 0;
  // Two null dates mean no bounds, so all 6 + 2 points are found. A single null date is refused
  // further down.
  ASSERT_EQ(mgr_->SearchByDate(nullptr, nullptr, &n), 0);
  EXPECT_EQ(n, 8);
  char today[16], yesterday[16];
  // Goes back two days, in spite of the name of the buffer below. On a day of 25 hours, 86400
  // seconds back from late evening would still fall on the same date; two days cannot.
  const std::time_t now = std::time(nullptr), before = now - 86400 * 2;
  // Local time is used because the points are searched by their local import date. localtime may
  // reuse one buffer, so each result is formatted before the next call.
  std::strftime(today, sizeof today, "%Y%m%d", std::localtime(&now));
  std::strftime(yesterday, sizeof yesterday, "%Y%m%d", std::localtime(&before));
  ASSERT_EQ(mgr_->SearchByDate(today, today, &n), 0);
  EXPECT_EQ(n, 8);
  ASSERT_EQ(mgr_->SearchByDate(yesterday, yesterday, &n), 0);
  EXPECT_EQ(n, 0);
  EXPECT_EQ(mgr_->SearchByDate(today, nullptr, &n), 0x2000002);

  int groups = 0;
  ASSERT_EQ(mgr_->SearchGenreByKeyword("kw", &groups), 0);
  ASSERT_EQ(groups, 2);
  tagSIMPORTGROUPDATA g0{}, g1{};
  ASSERT_EQ(mgr_->GetKeywordGroup(0, &g0), 0);
  ASSERT_EQ(mgr_->GetKeywordGroup(1, &g1), 0);
  // g1 already holds the second group here and is checked and used below, so a refused call has to
  // leave it unchanged.
  EXPECT_EQ(mgr_->GetKeywordGroup(2, &g1), 0x2000002);
  // The matches are laid out group after group, and first is where a group begins: food takes
  // places 0 and 1, stay takes 2 to 4.
  EXPECT_EQ(std::make_pair(g0.first, g0.count), std::make_pair(0, 2));
  EXPECT_EQ(std::make_pair(g1.first, g1.count), std::make_pair(2, 3));
  EXPECT_STREQ(g1.genre, "stay");

  std::vector<tagSIMPORTLISTDATA> page;
  int total = 0, copied = 0;
  // Asks for one entry from offset 1, the middle one of the three. total counts the whole group
  // and copied the entries handed over.
  ASSERT_EQ(mgr_->GetKeywordPage(&g1, 1, 1, &total, &copied, &page), 0);
  EXPECT_EQ(std::make_pair(total, copied), std::make_pair(3, 1));
  const std::string victim(FieldView(page[0].pointId));

  int fromDate = -1, fromFile = -1;
  // Fills the file list again, so that the delete has an entry to take out of it and reports 1 for
  // it. The closing comma in the id list below is accepted.
  ASSERT_EQ(mgr_->SearchByOrigFileName("g.csv", &n), 0);
  ASSERT_EQ(mgr_->DeletePoints(1, (victim + ",").c_str(), &fromDate, &fromFile), 0);
  EXPECT_EQ(std::make_pair(fromDate, fromFile), std::make_pair(0, 1));  // the last date search found nothing
  // No new keyword search is made: the delete also took the point out of the results held. g1
  // still says 3, but total is now 2, and asking for 10 copies just those.
  ASSERT_EQ(mgr_->GetKeywordPage(&g1, 0, 10, &total, &copied, &page), 0);
  EXPECT_EQ(std::make_pair(total, copied), std::make_pair(2, 2));
  for (const auto& e : page) EXPECT_NE(FieldView(e.pointId), victim);
  EXPECT_EQ(FilePoints("g.csv").size(), 5u);

  // Fills the date list with the 7 points left, so that deleting h.csv has its 2 entries to
  // report.
  ASSERT_EQ(mgr_->SearchByDate(nullptr, nullptr, &n), 0);
  ASSERT_EQ(mgr_->DeleteFilePoints("h.csv", &fromDate), 0);
  EXPECT_EQ(fromDate, 2);
  EXPECT_EQ(Files(), std::set<std::string>{"g.csv"});
}

TEST_F(ImportManagerTest, ChangedPointsUpdateTheLists) {
  ASSERT_EQ(mgr_->ImportFile(Put("u.csv", Csv("0", Named("u", 2))).c_str()), 0);
  const auto before = FilePoints("u.csv");
  ASSERT_EQ(before.size(), 2u);
  const std::string id(FieldView(before[0].pointId));
  // The new icon must show in the list that FilePoints left behind, without another search. Icon 0
  // is refused below.
  ASSERT_EQ(mgr_->ChangeIcon(id.c_str(), 42), 0);
  tagSIMPORTLISTDATA e{};
  ASSERT_EQ(mgr_->GetFileListItem(0, &e), 0);
  EXPECT_STREQ(e.item.mkid, "42");
  EXPECT_EQ(mgr_->ChangeIcon(id.c_str(), 0), 0x2000002);

  tagSREGPOINTDATA p{};
  // Fetches the whole record, changes one field and writes it all back. UpdatePoint gets no
  // separate id, so the record has to come from GetPointDetails and not be built from nothing.
  ASSERT_EQ(mgr_->GetPointDetails(id.c_str(), &p), 0);
  std::snprintf(p.name, sizeof p.name, "renamed");
  ASSERT_EQ(mgr_->UpdatePoint(p), 0);
  ASSERT_EQ(mgr_->GetFileListItem(0, &e), 0);
  EXPECT_STREQ(e.item.title, "renamed");
  ASSERT_EQ(mgr_->GetListItem(id.c_str(), &e), 0);
  EXPECT_STREQ(e.item.title, "renamed");
}

// Every exchange format that the export writes, and the readable ones read
// back in as the same points.
TEST_F(ImportManagerTest, ExportedSelectionsReadBackAsTheSamePoints) {
  std::vector<CsvPoint> pts = {{"one", "food", "cafe", "first"}, {"two", "stay", "inn", "second", 487778, 124974}};
  ASSERT_EQ(mgr_->ImportFile(Put("src.csv", Csv("0", pts)).c_str()), 0);
  const std::string ids = Ids(FilePoints("src.csv"));
  // A third point that is not in the import store but is handed to the export as a record. Its
  // position is 139 degrees east and 35 degrees north.
  tagSMYBOXDETAIL favourite{};
  favourite.lon = 500400000;
  favourite.lat = 126000000;
  std::snprintf(favourite.gnrcd, 6, "A0200");
  std::snprintf(favourite.subgnr, 6, "02");
  std::snprintf(favourite.title, sizeof favourite.title, "fav");
  std::snprintf(favourite.cmt, sizeof favourite.cmt, "mine");

  ::setenv("PELMARO_PROGRAM_DIR", (std::string(PN_SOURCE_ROOT) + "/data/Bin").c_str(), 1);
  // The variable is needed just while ProgramFile builds the path of the style sheet, and is taken
  // away again so that later tests do not see it.
  mgr_->SetMSPoixExportInfo(plat::fs::ProgramFile("style.xsl").c_str());
  ::unsetenv("PELMARO_PROGRAM_DIR");
  struct Format {
    const char* file;
    EFILETYPE kind;
    bool readable;
    bool genres;  // the format carries genre names
  };
  for (const Format& f : {Format{"x.csv", FILETYPE_CSV, true, true}, Format{"x.qpo", FILETYPE_QPO, true, true},
                          Format{"x.poix", FILETYPE_POIX, true, false},
                          Format{"x.txt", FILETYPE_MOBILELINK, false, false},
                          Format{"x.xml", FILETYPE_XML, true, false}}) {
    SCOPED_TRACE(f.file);
    // Each format into a folder of its own: a POIX export of several points
    // writes one file per point, named by its title.
    const std::string folder = sandbox_ + "/" + std::to_string(f.kind);
    ASSERT_TRUE(plat::fs::MakeDirectories(folder));
    // Empties the selection, so each format starts with the favourite and the two stored points
    // and nothing from the round before.
    ASSERT_EQ(mgr_->ClearExport(), 0);
    ASSERT_EQ(mgr_->SetExportMyBox(&favourite), 0);
    ASSERT_EQ(mgr_->SetExportPoints(ids.c_str()), 0);
    // The last two arguments switch points and routes on: 1, 0 writes points, and the route test
    // passes 0, 1.
    ASSERT_EQ(mgr_->ExportFile((folder + "/" + f.file).c_str(), f.kind, 1, 0), 0);
    std::string bytes;
    std::vector<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      std::string one;
      ASSERT_TRUE(plat::fs::ReadFile(entry.path().string(), one));
      bytes += one;
      written.push_back(entry.path().filename().string());
    }
    // Looks for the names in the bytes of all files together. This is the whole check for the
    // format that cannot be read back.
    for (const char* name : {"one", "two", "fav"}) EXPECT_NE(bytes.find(name), std::string::npos) << name;
    if (!f.readable) continue;
    std::set<std::string> got;
    for (const std::string& file : written) {
      ASSERT_EQ(mgr_->ImportFile((folder + "/" + file).c_str()), 0) << file;
      for (const auto& e : FilePoints(file))
        got.insert(std::string(FieldView(e.item.title)) + "/" + std::string(FieldView(e.item.gnrcd)) + "/" +
                   std::to_string(e.item.lon) + "/" + std::to_string(e.item.lat));
      // Takes the points read back out of the store again, so they do not pile up beside src.csv
      // over the formats. The count of removed list entries is not wanted, hence the null.
      mgr_->DeleteFilePoints(file.c_str(), nullptr);
    }
    // A format without genre names gives points with an empty code, as in
    // "one//502920000/128520000". Positions must come back exact in all cases.
    const std::string a = f.genres ? "A0100" : "", b = f.genres ? "A0200" : "";
    EXPECT_EQ(got, (std::set<std::string>{"fav/" + b + "/500400000/126000000", "one/" + a + "/502920000/128520000",
                                          "two/" + b + "/487778000/124974000"}));
  }
}

// The export selection lists the editable points of every file and leaves
// the file page's list on the file it shows.
TEST_F(ImportManagerTest, ExportChoiceKeepsTheFilePageList) {
  ASSERT_EQ(mgr_->ImportFile(Put("p.csv", Csv("0", Named("p", 2))).c_str()), 0);
  ASSERT_EQ(mgr_->ImportFile(Put("q.csv", Csv("0", Named("q", 3))).c_str()), 0);
  ASSERT_EQ(mgr_->ImportFile(Put("t.csv", Csv("2/20301231", Named("t", 1))).c_str()), 0);
  int n = 0;
  // Puts the two points of p.csv into the file list before the export rows are collected.
  ASSERT_EQ(mgr_->SearchByOrigFileName("p.csv", &n), 0);
  std::vector<tagSIMPORTLISTDATA> rows;
  ASSERT_EQ(CollectExportPoints(*mgr_, &rows), 0);
  std::set<std::string> titles;
  for (const auto& e : rows) titles.insert(e.item.title);
  // t.csv is kept to a date and so not editable: its point t0 must not appear among the rows.
  EXPECT_EQ(titles, (std::set<std::string>{"p0", "p1", "q0", "q1", "q2"}));
  tagSIMPORTLISTDATA e{};
  ASSERT_EQ(mgr_->GetFileListItem(1, &e), 0);
  EXPECT_STREQ(e.item.title, "p1");
  // Were the list now on q.csv with its three points, index 2 would be found. The refusal shows
  // that it still holds the two of p.csv.
  EXPECT_EQ(mgr_->GetFileListItem(2, &e), 0x2000006);
}

TEST_F(ImportManagerTest, FailedExportLeavesNothingForTheNextFile) {
  ASSERT_EQ(mgr_->ImportFile(Put("s.csv", Csv("0", Named("s", 2))).c_str()), 0);
  const std::string ids = Ids(FilePoints("s.csv"));
  ASSERT_EQ(mgr_->SetExportPoints(ids.c_str()), 0);
  // The folder does not exist, so the write fails after the points have been selected.
  EXPECT_NE(mgr_->ExportFile((sandbox_ + "/missing/dir/out.csv").c_str(), FILETYPE_CSV, 1, 0), 0);
  // Selects again without ClearExport. Points left over from the failed export would be written a
  // second time, giving 4 in out.csv where 2 are expected.
  ASSERT_EQ(mgr_->SetExportPoints(ids.c_str()), 0);
  const std::string out = sandbox_ + "/out.csv";
  ASSERT_EQ(mgr_->ExportFile(out.c_str(), FILETYPE_CSV, 1, 0), 0);
  ASSERT_EQ(mgr_->ImportFile(out.c_str()), 0);
  EXPECT_EQ(FilePoints("out.csv").size(), 2u);
}

// The export selection's whole export: a failed selection and a failed
// write are told with their codes, and the next export writes each chosen
// point once.
TEST_F(ImportManagerTest, ChosenExportAfterFailuresWritesEachPointOnce) {
  ASSERT_EQ(mgr_->ImportFile(Put("c.csv", Csv("0", Named("c", 2))).c_str()), 0);
  ExportChoice choice;
  choice.pointIds = Ids(FilePoints("c.csv"));
  choice.type = FILETYPE_CSV;
  choice.path = sandbox_ + "/missing/out.csv";
  ExportOutcome out = ExportChosen(*mgr_, choice);
  EXPECT_NE(out.code, 0);
  // The selection worked and the write failed. The two are told apart because the failure text
  // depends on it.
  EXPECT_FALSE(out.selectionFailed);

  ExportChoice bad = choice;
  // Two good ids come before one that is not in the store, so the selection fails after points may
  // have been taken. None of them may reach the next export.
  bad.pointIds += ",FFFFFFFFFFFFFFFFFFFFFFFFFFFFFFFF";
  out = ExportChosen(*mgr_, bad);
  EXPECT_TRUE(out.selectionFailed);
  char hex[16];
  // The code follows the text in small hexadecimal digits without a prefix, so 0x2000002 would
  // read "[2000002]".
  std::snprintf(hex, sizeof hex, "[%lx]", out.code);
  EXPECT_EQ(ExportFailureText(out), std::string("エクスポートデータの選択に失敗しました。"_sj) + hex);

  choice.path = sandbox_ + "/out.csv";
  ASSERT_EQ(ExportChosen(*mgr_, choice).code, 0);
  ASSERT_EQ(mgr_->ImportFile(choice.path.c_str()), 0);
  EXPECT_EQ(FilePoints("out.csv").size(), 2u);
}

// A route record holds 12 points, start and end included. With 11 via points a route needs 13 and
// is refused; with 10 it fits exactly.
TEST_F(ImportManagerTest, RouteThatDoesNotFitTheRecordIsRefused) {
  tagSROUTECOND cond{};
  cond.stx = 502920000, cond.sty = 128520000, cond.edx = 502930000, cond.edy = 128530000;
  // The two conditions get different values, so a swap on the way out or back would show in the
  // comparisons below.
  cond.chg = 1, cond.str = 0;
  for (int i = 0; i < kRouteMaxVia; ++i) cond.via[i] = {502921000 + i * 100, 128521000 + i * 100};
  cond.viaCount = 11;
  ASSERT_EQ(mgr_->ClearExport(), 0);
  EXPECT_EQ(mgr_->SetExportRoute("long", &cond), 0x1000004);
  cond.viaCount = 10;
  ASSERT_EQ(mgr_->SetExportRoute("ten", &cond), 0);
  const std::string out = sandbox_ + "/route.csv";
  ASSERT_EQ(mgr_->ExportFile(out.c_str(), FILETYPE_CSV, 0, 1), 0);
  ASSERT_EQ(mgr_->ImportFile(out.c_str()), 0);
  int count = 0;
  ASSERT_EQ(mgr_->GetRouteCount(&count), 0);
  ASSERT_EQ(count, 1);
  tagSREGROUTEDATA r{};
  ASSERT_EQ(mgr_->GetRoute(0, &r), 0);
  EXPECT_STREQ(r.name, "ten");
  EXPECT_EQ(r.pointCount, 12);
  EXPECT_EQ(r.points[11].lon, 502930000);
  // Via points follow the start, so via[9] lands at index 10: 502921000 + 9 * 100 = 502921900. The
  // end takes index 11.
  EXPECT_EQ(r.points[10].lon, 502921900);
  EXPECT_EQ(std::make_pair(r.conditionA, r.conditionB), std::make_pair(0, 1));
  // Read back, the route gives the conditions it was written from.
  tagSROUTECOND back{};
  ASSERT_TRUE(MakeRouteCond(&r, &back));
  EXPECT_EQ(back.viaCount, 10);
  EXPECT_EQ(std::make_pair(back.edx, back.edy), std::make_pair(cond.edx, cond.edy));
  EXPECT_EQ(back.via[9].lon, cond.via[9].lon);
  EXPECT_EQ(std::make_pair(back.chg, back.str), std::make_pair(cond.chg, cond.str));
}

}  // namespace

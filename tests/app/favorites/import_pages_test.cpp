// The favourites palette's imported-data pages and command buttons over a
// real imported-point store of a few hundred points: paging by 200, the
// jump, deletion with its confirmations, the keyword page's genre groups,
// the button states by selection and the calls the commands make of the
// main frame.
#include "app/favorites/palette/import_pages.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "app/common/registered_messages.h"
#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/store/local_contents.h"
#include "app/ui/controls/icon_painter.h"
#include "platform/controls/control_messages.h"
#include "platform/dialog/dialog.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_image.h"
#include "tests/app/favorites/favorites_fixture.h"
#include "tests/support/links/mybox_palette_host_double.h"

using namespace plat::literals;
using namespace import_ids;

namespace favtest {
namespace {

struct CsvPoint {
  std::string name, genre, sub;
};

// Builds an import file: a header line ending in the retention value, then one CRLF line per
// point. Each point lies one second of arc further on both axes, so no two share a position.
// Fields are not quoted, so a comma in a name or genre would shift the columns.
std::string Csv(const std::string& retention, const std::vector<CsvPoint>& points) {
  std::string text = "PelmaroNaviImportCSV,1.000,0,0,0," + retention + "\r\n";
  int i = 0;
  for (const CsvPoint& p : points) {
    text += std::to_string(502920 + i) + ".000," + std::to_string(128520 + i) + ".000," + p.genre + "," + p.sub + "," +
            p.name + ",note\r\n";
    ++i;
  }
  return text;
}

// Numbers the names from 0, so Named("p", 3) gives p0, p1 and p2. Genre and sub-genre stay empty
// unless given.
std::vector<CsvPoint> Named(const std::string& prefix, int n, const std::string& genre = "",
                            const std::string& sub = "") {
  std::vector<CsvPoint> v;
  for (int i = 0; i < n; ++i) v.push_back({prefix + std::to_string(i), genre, sub});
  return v;
}

plat::LocalTime Today() {
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  // The C structure counts years from 1900 and months from 0, so March 2024 arrives as 124 and 2.
  return plat::LocalTime{tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

using Call = linkstest::RecordingMyBoxPaletteHost::Call;

// Wires a palette to the fixture's store, an import manager and a recording host, all inside a
// real frame window. Tests put data in with Import, bring up a page with ShowImported, and then
// compare the page, the buttons and the host's recorded calls and messages.
class ImportPagesTest : public StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    TestClock::now = Today();
    manager_ = std::make_unique<CImportManager>();
    // The host holds a plain pointer to the manager, so it is filled in before the palette that
    // works through the host is built.
    host_.manager = manager_.get();
    ASSERT_TRUE(frame_.Create(0, RECT{0, 0, 300, 700}, WS_OVERLAPPED));
    palette_ = std::make_unique<CMyBoxPalette>(frame_.Handle(), host_);
    ASSERT_TRUE(palette_->Create());
    palette_->MoveWindow(RECT{0, 0, 300, 700});
    frame_.Show(true);
    palette_->ShowWindow(true);
    // Handles what showing the windows has queued, so a test starts from a settled palette.
    plat::Application::ProcessPendingEvents();
  }
  void TearDown() override {
    // The palette goes first because it can still reach the manager through the host and has its
    // window in the frame; the store fixture closes last.
    palette_.reset();
    manager_.reset();
    frame_.Destroy();
    StoreFixture::TearDown();
  }
  // Imports a file and hands it to the file page as the main frame does.
  void Import(const std::string& name, const std::string& bytes) {
    // Importing fills the store, and AddImportFile then tells the palette about the file; both
    // steps are needed for it to appear in the tree. A failed assertion leaves only this helper,
    // and the test body runs on.
    const std::string path = sandbox_->Path("in/" + name);
    ASSERT_TRUE(sandbox_->WriteFile("in/" + name, bytes));
    ASSERT_EQ(manager_->ImportFile(path.c_str()), 0);
    palette_->AddImportFile(path.c_str(), 0);
  }
  void ShowImported(int tab) {
    // Setting one radio button does not clear the other here, so both are set by hand. The events
    // are processed before a tab is chosen, so that the change to the imported set has taken
    // effect.
    palette_->ImportRadio().SetCheckState(1);
    palette_->FavouritesRadio().SetCheckState(0);
    plat::Application::ProcessPendingEvents();
    palette_->ShowImportTab(tab);
  }
  // Sends the click notice straight to the page and returns when it is handled. The button itself
  // is bypassed, so its enabled state has to be checked separately.
  void Click(CSkinDlg& page, int id) { page.SendMessage(WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(id), BN_CLICKED), 0); }
  void Jump(CImportListPage& page, const std::string& text) {
    page.PageEdit().SetWindowText(text);
    Click(page, kJump);
  }
  void SelectRows(CImportListPage& page, std::vector<int> rows) {
    // Index -1 addresses all rows, so this clears the old selection first. An empty list of rows
    // therefore means nothing selected.
    page.List().SetSel(-1, false);
    // The caret follows the last row selected: the first of the rows.
    for (auto r = rows.rbegin(); r != rows.rend(); ++r) page.List().SetSel(*r, true);
    // Selecting rows from code sends no change notice, as in Win32, so it is sent here; without it
    // the page and the buttons would not follow the new selection.
    page.SendMessage(WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(page.List().GetDlgCtrlID()), LBN_SELCHANGE), 0);
  }
  // Searches the rows now in the list, so a point on another page gives -1. Row data is a pointer
  // to the record and may be null, as in the blank row left after a group is emptied.
  int RowOf(CImportListPage& page, std::string_view title) {
    for (int row = 0; row < page.List().GetCount(); ++row) {
      const auto* r = reinterpret_cast<const tagSIMPORTLISTDATA*>(page.List().GetItemData(row));
      if (r != nullptr && fav::FieldView(r->item.title) == title) return row;
    }
    return -1;
  }
  bool Enabled(int id) { return palette_->Button(id).IsEnabled(); }
  // The order is change, organise, map, details, delete; the expected vectors in the tests rely on
  // it.
  std::vector<bool> Buttons() {
    using namespace mybox_ids;
    return {Enabled(kChange), Enabled(kOrganize), Enabled(kShowMap), Enabled(kDetails), Enabled(kDelete)};
  }
  // The order is previous, next, jump.
  std::vector<bool> Paging(CImportListPage& page) {
    return {page.PageButton(kPrev).IsEnabled(), page.PageButton(kNext).IsEnabled(), page.PageButton(kJump).IsEnabled()};
  }

  plat::Window frame_;
  // Declared before the manager and the palette, so it is destroyed after both.
  linkstest::RecordingMyBoxPaletteHost host_{store_};
  std::unique_ptr<CImportManager> manager_;
  std::unique_ptr<CMyBoxPalette> palette_;
};

TEST_F(ImportPagesTest, FilePagePagesBy200AndJumpsWithinRange) {
  // 401 points are two full pages of 200 and a third page with a single row, which makes an error
  // of one at the page limits visible.
  Import("many.csv", Csv("0", Named("p", 401)));
  Import("other.csv", Csv("0", Named("o", 2)));
  ShowImported(CMyBoxPalette::kFileTab);
  CImportFilePage& page = *palette_->FilePage();

  page.ToggleItem(page.FindFile("many.csv"));
  EXPECT_EQ(page.OpenedFile(), "many.csv");
  EXPECT_EQ(page.ResultCount(), 401);
  EXPECT_EQ(page.List().GetCount(), 200);
  EXPECT_EQ(page.CountLabel().GetWindowText(), " 401 件"_sj);
  EXPECT_EQ(page.PageCountLabel().GetWindowText(), "/3 ﾍﾟｰｼﾞ"_sj);
  EXPECT_EQ(Paging(page), (std::vector<bool>{false, true, true}));

  Click(page, kNext);
  Click(page, kNext);
  EXPECT_EQ(page.CurrentPage(), 3);
  EXPECT_EQ(page.List().GetCount(), 1);
  EXPECT_EQ(page.PageEdit().GetWindowText(), "3");
  EXPECT_EQ(Paging(page), (std::vector<bool>{true, false, true}));

  // One number above the last page, one below the first and one text that is no number: each is
  // refused with the same message and the page stays.
  for (const char* bad : {"4", "0", "x"}) {
    Jump(page, bad);
    EXPECT_EQ(page.CurrentPage(), 3) << bad;
  }
  EXPECT_EQ(host_.messages, std::vector<std::string>(3, "1 から 3 の数値で指定してください。"_sj));
  Jump(page, "2");
  EXPECT_EQ(page.CurrentPage(), 2);
  EXPECT_EQ(page.List().GetCount(), 200);

  // Opening the other file closes the first; closing it empties the list.
  page.ToggleItem(page.FindFile("other.csv"));
  EXPECT_FALSE(page.IsOpened(page.FindFile("many.csv")));
  EXPECT_EQ(page.ResultCount(), 2);
  // Two points fit on one page, so there is nowhere to go and the jump is off along with the other
  // two.
  EXPECT_EQ(Paging(page), (std::vector<bool>{false, false, false}));
  page.ToggleItem(page.FindFile("other.csv"));
  EXPECT_EQ(page.List().GetCount(), 0);
  EXPECT_EQ(page.OpenedFile(), "");
  EXPECT_EQ(page.GetOpenedFile(1), "");
}

// A file imported again replaces its points in the store: the tree keeps
// one item for it, and the opened file lists its new points, not the
// points that are gone.
TEST_F(ImportPagesTest, AFileImportedAgainKeepsItsOneItemAndShowsItsNewPoints) {
  Import("again.csv", Csv("0", Named("old", 3)));
  Import("other.csv", Csv("0", Named("o", 2)));
  ShowImported(CMyBoxPalette::kFileTab);
  CImportFilePage& page = *palette_->FilePage();
  page.ToggleItem(page.FindFile("again.csv"));
  ASSERT_EQ(page.ResultCount(), 3);

  const std::string path = sandbox_->Path("in/again.csv");
  ASSERT_TRUE(sandbox_->WriteFile("in/again.csv", Csv("0", Named("new", 2))));
  // Another file time: the store takes the file as a new version.
  std::error_code error;
  // Moves the file time on by an hour, since a rewrite shortly after the first import might not
  // change it enough to be noticed.
  std::filesystem::last_write_time(plat::fs::ToNative(path),
                                   std::filesystem::last_write_time(plat::fs::ToNative(path)) + std::chrono::hours(1),
                                   error);
  ASSERT_FALSE(error);
  // Runs the import with both values of the palette's second argument. The file time is moved
  // again at the end of each pass, so the second pass also counts as a new version.
  for (bool open : {false, true}) {
    ASSERT_EQ(manager_->ImportFile(path.c_str()), 0) << open;
    palette_->AddImportFile(path.c_str(), open ? 1 : 0);
    std::vector<std::string> items;
    // Walks the top level of the tree only, which holds one item per file; a second item for the
    // same file would show up in the comparison.
    for (HTREEITEM item = page.Tree().GetRootItem(); item != 0; item = page.Tree().GetNextSiblingItem(item))
      items.push_back(page.Tree().GetItemText(item));
    EXPECT_EQ(items, (std::vector<std::string>{"again.csv", "other.csv"})) << open;
    EXPECT_EQ(page.OpenedFile(), "again.csv") << open;
    EXPECT_EQ(page.ResultCount(), 2) << open;
    EXPECT_NE(RowOf(page, "new0"), -1) << open;
    EXPECT_EQ(RowOf(page, "old0"), -1) << open;
    std::filesystem::last_write_time(plat::fs::ToNative(path),
                                     std::filesystem::last_write_time(plat::fs::ToNative(path)) + std::chrono::hours(1),
                                     error);
  }
}

// A search that is refused or finds nothing leaves no page to go to and
// nothing to act on: the paging controls and the point buttons go off.
TEST_F(ImportPagesTest, DatePageListsNewestFirstAndRefusesAnInvertedRange) {
  Import("a.csv", Csv("0", Named("a", 201)));
  ShowImported(CMyBoxPalette::kImportDateTab);
  CImportDatePage& page = *palette_->ImportDatePage();
  EXPECT_EQ(page.ResultCount(), 201);  // the first showing searched
  // The search selects the first row by itself, so the buttons are on before the test has selected
  // anything.
  EXPECT_EQ(page.List().GetSelItems(), std::vector<int>{0});
  EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, true, true, true}));
  EXPECT_EQ(Paging(page), (std::vector<bool>{false, true, true}));

  page.RangeRadio().SetCheckState(1);
  page.RecentRadio().SetCheckState(0);
  plat::Application::ProcessPendingEvents();
  // The year lists run upward from 2001, so index 0 is the earliest year and the last index the
  // latest.
  page.Combo(kFromYear).SetCurSel(0);  // 2001 .. today finds them
  Click(page, kSearch);
  EXPECT_EQ(page.ResultCount(), 201);
  EXPECT_EQ(Paging(page), (std::vector<bool>{false, true, true}));

  // Puts the start in the latest year and the end in the earliest. The refused search also drops
  // the 201 points found before, so no old result is left to act on.
  page.Combo(kFromYear).SetCurSel(page.Combo(kFromYear).GetCount() - 1);
  page.Combo(kToYear).SetCurSel(0);
  Click(page, kSearch);
  EXPECT_EQ(host_.messages, std::vector<std::string>{"検索終了時間が開始時間よりも以前に設定されています。"_sj});
  EXPECT_EQ(page.ResultCount(), 0);
  EXPECT_FALSE(page.CountLabel().IsVisible());
  EXPECT_EQ(Paging(page), (std::vector<bool>{false, false, false}));
  EXPECT_FALSE(page.PageEdit().IsEnabled());
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, false, false}));

  // A valid range first brings the points back; otherwise the empty search that follows could pass
  // merely because the list was already empty.
  page.Combo(kFromYear).SetCurSel(0);
  page.Combo(kToYear).SetCurSel(page.Combo(kToYear).GetCount() - 1);
  Click(page, kSearch);
  ASSERT_EQ(page.ResultCount(), 201);
  page.Combo(kToYear).SetCurSel(0);  // a day of 2001: nothing
  Click(page, kSearch);
  EXPECT_EQ(page.ResultCount(), 0);
  EXPECT_EQ(Paging(page), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, false, false}));
}

// February lists the days of the year chosen when the month was chosen:
// a change of the year alone keeps them, the next month change refills.
TEST_F(ImportPagesTest, DateRangeDaysFollowTheMonthChosenInItsYear) {
  ShowImported(CMyBoxPalette::kImportDateTab);
  CImportDatePage& page = *palette_->ImportDatePage();
  plat::ctl::ComboBox& year = page.Combo(kFromYear);
  plat::ctl::ComboBox& month = page.Combo(kFromMonth);
  // Looks an entry up by its number, not its index, and sends the change notice itself because
  // SetCurSel does not. atoi stops at the first character that is no digit, so text after the
  // number does no harm.
  auto choose = [&](plat::ctl::ComboBox& box, int id, int number) {
    int at = -1;
    for (int i = 0; i < box.GetCount() && at < 0; ++i)
      if (std::atoi(box.GetLBText(i).c_str()) == number) at = i;
    ASSERT_GE(at, 0) << number;
    box.SetCurSel(at);
    page.SendMessage(WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(id), CBN_SELCHANGE), 0);
  };
  choose(year, kFromYear, 2004);
  choose(month, kFromMonth, 2);
  EXPECT_EQ(page.Combo(kFromDay).GetCount(), 29);
  choose(year, kFromYear, 2005);
  EXPECT_EQ(page.Combo(kFromDay).GetCount(), 29);
  // Going through March makes the return to February a real change of month, and that refills the
  // days for 2005: 28 where 2004 gave 29.
  choose(month, kFromMonth, 3);
  choose(month, kFromMonth, 2);
  EXPECT_EQ(page.Combo(kFromDay).GetCount(), 28);
}

TEST_F(ImportPagesTest, DeletingOnTheDateTabAsksOnceAndKeepsThePageInRange) {
  Import("many.csv", Csv("0", Named("p", 401)));
  ShowImported(CMyBoxPalette::kImportDateTab);
  CImportDatePage& page = *palette_->ImportDatePage();
  ASSERT_EQ(page.ResultCount(), 401);

  // Three rows, one question: Cancel keeps them, OK deletes all three.
  SelectRows(page, {0, 1, 2});
  // Several selected rows leave only the delete button on; the other four commands work on a
  // single point.
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, false, true}));
  host_.answers = {IDCANCEL};
  palette_->OnDelete();
  EXPECT_EQ(page.ResultCount(), 401);
  host_.answers = {IDOK};
  palette_->OnDelete();
  // Two messages for two calls of OnDelete: the question is asked per command, not per selected
  // row.
  EXPECT_EQ(host_.messages, std::vector<std::string>(2, "インポートデータを削除してもよろしいですか？"_sj));
  EXPECT_EQ(page.ResultCount(), 398);
  EXPECT_EQ(host_.calls.back(), (Call{"redraw", 0, 0}));
}

TEST_F(ImportPagesTest, LastPageOfThreeMovesToPageTwoAfterDeletingAPage) {
  Import("many.csv", Csv("0", Named("p", 401)));
  ShowImported(CMyBoxPalette::kImportDateTab);
  CImportDatePage& page = *palette_->ImportDatePage();
  std::vector<int> all;
  for (int i = 0; i < 200; ++i) all.push_back(i);
  SelectRows(page, all);
  int n = 0;
  // The ids come back as one comma-separated string, with their count in n. They are taken on page
  // 1 and stay valid after the jump, so points can be deleted that are not on the page shown.
  const std::string ids = page.GetSelectedIds(&n);
  Jump(page, "3");
  ASSERT_EQ(page.CurrentPage(), 3);
  palette_->DeleteImportFile(n, ids.c_str(), false);
  // 401 - 200 leaves 201 points, which is two pages. Page 3 no longer exists, so the page moves
  // back to the new last one, with its single row.
  EXPECT_EQ(page.ResultCount(), 201);
  EXPECT_EQ(page.CurrentPage(), 2);
  EXPECT_EQ(page.List().GetCount(), 1);
}

TEST_F(ImportPagesTest, FileTabDeletesSelectedPointsOrTheWholeFile) {
  Import("a.csv", Csv("0", Named("a", 5)));
  Import("b.csv", Csv("0", Named("b", 3)));
  ShowImported(CMyBoxPalette::kFileTab);
  CImportFilePage& page = *palette_->FilePage();
  page.ToggleItem(page.FindFile("a.csv"));
  ASSERT_EQ(page.ResultCount(), 5);

  SelectRows(page, {0, 1});
  // The host returns this value as the user's choice in the delete question: nothing, the selected
  // points or the whole checked file.
  host_.deleteAnswer = kDeleteNothing;
  palette_->OnDelete();
  EXPECT_EQ(page.ResultCount(), 5);
  host_.deleteAnswer = kDeleteSelectedPoints;
  palette_->OnDelete();
  EXPECT_EQ(page.ResultCount(), 3);
  EXPECT_EQ(page.OpenedFile(), "a.csv");

  // Every point selected with "選択した地点情報": the whole file goes.
  SelectRows(page, {0, 1, 2});
  palette_->OnDelete();
  EXPECT_EQ(page.FindFile("a.csv"), 0u);
  EXPECT_EQ(page.OpenedFile(), "");
  EXPECT_EQ(page.List().GetCount(), 0);
  palette_->ShowImportTab(CMyBoxPalette::kImportDateTab);
  // The date page lists points from all files, so a count of 3 shows that the points of the
  // deleted file have left the store as well as the tree.
  EXPECT_EQ(palette_->ImportDatePage()->ResultCount(), 3);  // b.csv's points

  // "チェックしたファイル" deletes the opened file with all its points.
  palette_->ShowImportTab(CMyBoxPalette::kFileTab);
  page.ToggleItem(page.FindFile("b.csv"));
  // One row is selected, yet all three points go: with this answer the opened file decides, not
  // the selection.
  SelectRows(page, {0});
  host_.deleteAnswer = kDeleteCheckedFile;
  palette_->OnDelete();
  EXPECT_EQ(page.FindFile("b.csv"), 0u);
  EXPECT_EQ(palette_->ImportDatePage()->ResultCount(), 0);
}

TEST_F(ImportPagesTest, RetainedPointsAreNotEditableAndTheButtonsFollowTheSelection) {
  // The retention field in the header is what differs between the two files; with the value given
  // here the point becomes read-only.
  Import("kept.csv", Csv("2/20301231", Named("k", 1)));
  Import("free.csv", Csv("0", Named("f", 2)));
  ShowImported(CMyBoxPalette::kFileTab);
  CImportFilePage& page = *palette_->FilePage();
  page.ToggleItem(page.FindFile("kept.csv"));
  ASSERT_EQ(page.List().GetCount(), 1);
  const auto* record = reinterpret_cast<const tagSIMPORTLISTDATA*>(page.List().GetItemData(0));
  EXPECT_NE(ImportResultRowText(*record).find("    ( 編集不可 )\r\n  note"_sj), std::string::npos);
  // The selection state is 1 for a single editable point, 2 for a single read-only one and 3 for
  // several. State 2 turns off change and organise but leaves map, details and delete on. The row
  // was selected by opening the file.
  EXPECT_EQ(page.GetSelectionState(), 2);
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, true, true, true}));

  page.ToggleItem(page.FindFile("free.csv"));
  EXPECT_EQ(page.GetSelectionState(), 1);
  EXPECT_EQ(Buttons(), (std::vector<bool>{true, true, true, true, true}));
  SelectRows(page, {0, 1});
  EXPECT_EQ(page.GetSelectionState(), 3);
  EXPECT_EQ(Buttons(), (std::vector<bool>{false, false, false, false, true}));

  // Back to the favourites set: the organise button reads its own text.
  palette_->FavouritesRadio().SetCheckState(1);
  palette_->ImportRadio().SetCheckState(0);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(palette_->Button(mybox_ids::kOrganize).GetWindowText(), "お気に入りの整理"_sj);
  EXPECT_FALSE(palette_->ImportSetShown());
}

// Paints each genre icon as a square in a colour of its code while it is
// installed.
class SquareIconPainter : public CIconPainter {
 public:
  // Installs itself on construction and removes itself on destruction, so a test needs just a
  // local object that lives until the tree has been rendered.
  SquareIconPainter() { SetIconPainter(this); }
  ~SquareIconPainter() override { SetIconPainter(nullptr); }
  // The remainder keeps the code within one colour byte: 2017 % 251 is 9, which gives RGB(9, 30,
  // 200).
  static COLORREF ColourOf(unsigned code) { return RGB(code % 251, 30, 200); }
  int DrawIcon(HDC dc, int x, int y, unsigned code, double, double) override {
    // The square is half-open and centred on the given point, so an icon fills exactly 10 x 10
    // pixels.
    dc->FillRect(RECT{x - 5, y - 5, x + 5, y + 5}, plat::draw::Brush::Solid(ColourOf(code)));
    return 1;
  }
};

TEST_F(ImportPagesTest, KeywordPageGroupsBySubGenreAndPagesTheCheckedGroup) {
  SquareIconPainter painter;
  // The coffee points share the genre and sub-genre of the first 450 but lack the keyword. The
  // checked group has to show 450 points, not 453.
  std::vector<CsvPoint> points = Named("tea", 450, "food", "cafe");
  for (const CsvPoint& p : Named("tea house ", 2, "stay", "inn")) points.push_back(p);
  for (const CsvPoint& p : Named("coffee", 3, "food", "cafe")) points.push_back(p);
  Import("k.csv", Csv("0", points));
  ShowImported(CMyBoxPalette::kImportKeywordTab);
  CImportKeywordPage& page = *palette_->ImportKeywordPage();

  // Three words are one too many: the search is refused with a message and the tree stays empty.
  page.Keyword().SetWindowText("a b c");
  page.OnSearch();
  EXPECT_EQ(host_.messages, std::vector<std::string>{"検索キーワードは、2つまでしか指定できません。"_sj});
  EXPECT_EQ(page.Tree().GetCount(), 0);

  // Outer blanks are dropped and runs of blanks become one, and the cleaned text goes back into
  // the edit. No point contains the second word, so a match on either word is enough.
  page.Keyword().SetWindowText("  tea   zzz ");
  page.OnSearch();
  EXPECT_EQ(page.Keyword().GetWindowText(), "tea zzz");
  const HTREEITEM food = page.Tree().GetRootItem();
  ASSERT_NE(food, 0u);
  EXPECT_EQ(page.Tree().GetItemText(food), "　　food"_sj);
  const HTREEITEM cafe = page.Tree().GetChildItem(food);
  EXPECT_EQ(page.Tree().GetItemText(cafe), "cafe");
  EXPECT_EQ(page.Tree().GetItemText(page.Tree().GetNextSiblingItem(food)), "　　stay"_sj);
  // Each genre row shows the icon of its genre, here one the genre list
  // does not know (2017), in the room its two leading spaces keep.
  plat::WindowImage tree;
  ASSERT_TRUE(plat::RenderWindow(page.Tree().Handle(), &tree));
  RECT foodRow{};
  ASSERT_TRUE(page.Tree().GetItemRect(food, &foodRow, true));
  EXPECT_EQ(tree.Pixel(foodRow.left + 9, foodRow.top + 8), SquareIconPainter::ColourOf(2017));
  // Two genre rows with an icon of 100 pixels each. Both genres are unknown to the list, so they
  // share the code and the colour.
  EXPECT_EQ(std::count(tree.pixels.begin(), tree.pixels.end(), SquareIconPainter::ColourOf(2017)), 2 * 10 * 10);

  page.CheckGroup(cafe, true);
  EXPECT_TRUE(page.IsChecked(cafe));
  EXPECT_EQ(page.ResultCount(), 450);
  EXPECT_EQ(page.CountLabel().GetWindowText(), "450 件"_sj);
  EXPECT_EQ(Paging(page), (std::vector<bool>{false, true, true}));
  // 450 points make pages of 200, 200 and 50, so page 3 is the last and the next button is off.
  Jump(page, "3");
  EXPECT_EQ(page.List().GetCount(), 50);
  EXPECT_EQ(Paging(page), (std::vector<bool>{true, false, true}));

  // Deleting every point shown on page 3 shows page 2.
  std::vector<int> rows;
  for (int i = 0; i < 50; ++i) rows.push_back(i);
  SelectRows(page, rows);
  int n = 0;
  const std::string ids = page.GetSelectedIds(&n);
  // Takes 50 of the 450 points away. The 400 left fill exactly two pages, so page 3 is gone and
  // the page shown moves to 2.
  palette_->DeleteImportFile(n, ids.c_str(), true);
  EXPECT_EQ(page.CurrentPage(), 2);
  EXPECT_EQ(page.List().GetCount(), 200);
  EXPECT_EQ(page.ResultCount(), 400);

  // A second click on the checked group unchecks it and empties the list.
  page.CheckGroup(cafe, true);
  EXPECT_FALSE(page.IsChecked(cafe));
  EXPECT_EQ(page.List().GetCount(), 0);
  EXPECT_EQ(page.CurrentGroup(), nullptr);

  // The only point of a one-page group deleted: a blank row, total 0.
  const HTREEITEM inn = page.Tree().GetChildItem(page.Tree().GetNextSiblingItem(food));
  page.CheckGroup(inn, true);
  ASSERT_EQ(page.ResultCount(), 2);
  SelectRows(page, {0, 1});
  const std::string both = page.GetSelectedIds(&n);
  palette_->DeleteImportFile(n, both.c_str(), true);
  EXPECT_EQ(page.List().GetCount(), 1);
  // The placeholder row carries no record, so code that reads row data has to test for null before
  // using it.
  EXPECT_EQ(page.List().GetItemData(0), 0u);
  EXPECT_EQ(page.ResultCount(), 0);

  page.Keyword().SetWindowText("nothing");
  page.OnSearch();
  EXPECT_EQ(page.Tree().GetItemText(page.Tree().GetRootItem()), "キーワードを含むデータはありません。"_sj);
  // The notice sits in the tree as an ordinary item, and its null user data shows that no group
  // stands behind it.
  EXPECT_EQ(page.Tree().GetItemUserData(page.Tree().GetRootItem()), nullptr);
}

TEST_F(ImportPagesTest, DeleteConfirmationAnswersByItsButtons) {
  for (const auto& [button, expected] : std::vector<std::pair<int, int>>{
           {kDeleteFile, kDeleteCheckedFile}, {IDOK, kDeleteSelectedPoints}, {IDCANCEL, kDeleteNothing}}) {
    // The responder runs in place of the modal loop and presses one button by message. The button
    // is copied into a capture of its own because a structured binding cannot be captured directly
    // before C++20.
    plat::dlg::SetModalDialogResponder([button = button](plat::dlg::Dialog& d) {
      d.SendMessage(WM_COMMAND, MakeWParam(static_cast<std::uint16_t>(button), BN_CLICKED), 0);
      return -1;
    });
    EXPECT_EQ(RunImportDeleteDialog(frame_.Handle()), expected) << button;
  }
  // The responder is global, so leaving it set would answer dialogs opened by later tests.
  plat::dlg::SetModalDialogResponder(nullptr);
}

TEST_F(ImportPagesTest, ImportedCommandsCallTheFrameForTheSelectedPoint) {
  // The first name has a part before and a part after the double full-width colon; adding the
  // point to the favourites further down registers the first part only.
  Import("a.csv", Csv("0", {{"shop：：branch"_sj, "", ""}, {"second", "", ""}}));
  ShowImported(CMyBoxPalette::kImportDateTab);
  CImportDatePage& page = *palette_->ImportDatePage();
  ASSERT_EQ(page.ResultCount(), 2);
  const int shop = RowOf(page, "shop：：branch"_sj);  // at the file's first position
  ASSERT_GE(shop, 0);
  SelectRows(page, {shop});
  // The file gives seconds of arc and the frame gets milliseconds: 502920.000 becomes 502920000.
  const int lon = 502920000, lat = 128520000;

  host_.calls.clear();
  palette_->OnShowOnMap();
  EXPECT_EQ(host_.calls, (std::vector<Call>{{"centre", lon, lat}, {"focus"}}));

  // Change: the route tool closed first, then the register dialog edits the point.
  host_.calls.clear();
  // Makes the host report an open route tool. That is why the expected list starts with a tool
  // call, ahead of the marker and the dialog. The whole vector is compared, so the order of the
  // calls is part of the check.
  host_.routeVisible = true;
  palette_->OnChange();
  EXPECT_EQ(host_.calls, (std::vector<Call>{{"tool", 2, 0},
                                            {"change-marker", 1},
                                            {"regist-dialog", 1},
                                            {"icon", 1},
                                            {"icon-position", lon, lat},
                                            {"tool", 31, 5},
                                            {"centre", lon, lat}}));
  host_.routeVisible = false;

  // Add to favourites: a CSV point asks the loss question first.
  host_.calls.clear();
  host_.registered.clear();
  // Only one answer is queued. The first attempt uses it up and stops; the second gets the host's
  // default answer, which lets the registration go ahead.
  host_.answers = {IDCANCEL};
  palette_->OnOrganize();
  EXPECT_EQ(host_.messages.back(), "お気に入りに追加すると一部の情報が欠落\nする可能性があります。よろしいですか？"_sj);
  EXPECT_EQ(host_.registered, "");
  palette_->OnOrganize();
  EXPECT_EQ(host_.registered, "shop");
  // Looks for single calls instead of comparing the whole list, so other calls around them do not
  // matter here.
  EXPECT_NE(std::find(host_.calls.begin(), host_.calls.end(), Call{"regist-dialog", 0}), host_.calls.end());
  EXPECT_NE(std::find(host_.calls.begin(), host_.calls.end(), Call{"import-registration"}), host_.calls.end());

  // Several points: adding does nothing, export passes them framed.
  SelectRows(page, {0, 1});
  host_.calls.clear();
  // Messages from the earlier steps are still recorded, so the test notes their number and checks
  // that no new one is added.
  const std::size_t asked = host_.messages.size();
  palette_->OnOrganize();
  EXPECT_TRUE(host_.calls.empty());
  EXPECT_EQ(host_.messages.size(), asked);
  int n = 0;
  const std::string ids = page.GetSelectedIds(&n);
  palette_->OnExport();
  // The first string holds favourite ids and the second imported ids. The commas around the list
  // delimit the first and last id like those between.
  EXPECT_EQ(host_.exported, std::make_pair(std::string(), "," + ids + ","));

  // Details of one point: the detail page without a picture.
  SelectRows(page, {shop});
  palette_->OnDetail();
  EXPECT_EQ(host_.picture, "");
  EXPECT_EQ(host_.calls.back(), (Call{"detail-marker", 0}));
}

TEST_F(ImportPagesTest, DetailPictureIsThePhotoInTheAttachmentFolderOnly) {
  struct Case {
    const char* folder;
    const char* file;
    std::string picture;
  };
  // A folder that ends in a slash is joined as it is, and one without gets a backslash. Directory
  // steps in the file name are dropped, leaving its last part, so the third row stays inside the
  // folder. The extension decides whether there is a picture: JPG in capitals and jpeg pass, csv
  // gives an empty path.
  const std::vector<Case> cases = {
      {"/att/", "IMG_1.JPG", "/att/IMG_1.JPG"},
      {"/att", "p.jpeg", "/att\\p.jpeg"},
      {"/att/", "..\\..\\up.jpg", "/att/up.jpg"},
      {"/att/", "points.csv", ""},
  };
  for (const Case& c : cases) {
    tagSREGPOINTDATA point{};
    point.attachFlag = 1;
    Set(point.attachFolder, c.folder);
    Set(point.origFileName, c.file);
    palette_->WriteImportDetailPage(point);
    EXPECT_EQ(host_.picture, c.picture) << c.file;
  }
}

TEST_F(ImportPagesTest, NothingSelectedIsRefusedWithAMessage) {
  ShowImported(CMyBoxPalette::kFileTab);
  palette_->OnChange();
  palette_->OnDetail();
  palette_->OnShowOnMap();
  palette_->OnDelete();
  // Each of the four commands gives its own refusal, and the empty call list shows that they stop
  // before asking the frame for anything.
  EXPECT_EQ(host_.messages, std::vector<std::string>(4, "データが選択されていません。"_sj));
  EXPECT_TRUE(host_.calls.empty());
}

TEST_F(ImportPagesTest, ImportChoosesFilesAndShowsTheImportedSet) {
  // The host has no file filter yet, so the command ends with a message before any file is chosen.
  palette_->OnImport();
  EXPECT_EQ(host_.messages, std::vector<std::string>{"インポート可能なファイルの種別が指定されていません。"_sj});

  // Cancelled: the favourites set stays.
  host_.filter = "CSV|*.csv";
  palette_->OnImport();
  EXPECT_FALSE(palette_->ImportSetShown());
  EXPECT_EQ(palette_->FavouritesRadio().GetCheckState(), 1);

  ASSERT_TRUE(sandbox_->WriteFile("in/x.csv", "x"));
  // Of the three entries only the existing file is passed on; the empty path and the folder are
  // left out.
  host_.chosen = {sandbox_->Path("in/x.csv"), "", sandbox_->Path("in")};
  palette_->OnImport();
  EXPECT_TRUE(palette_->ImportSetShown());
  EXPECT_EQ(palette_->ImportRadio().GetCheckState(), 1);
  EXPECT_EQ(palette_->Button(mybox_ids::kOrganize).GetWindowText(), "お気に入りに追加"_sj);
  EXPECT_EQ(host_.imported, std::vector<std::string>{sandbox_->Path("in/x.csv")});
}

TEST_F(ImportPagesTest, FavouriteCommandsAskTheStoreAndTheFrame) {
  // The clock is set before each insertion so that the two records differ by a day. The list shows
  // the newer one first, which puts the memo in row 1.
  TestClock::now = plat::LocalTime{2024, 4, 1, 0, 0, 0};
  ASSERT_EQ(store_.AddObject(Place("memo", "A0400")), 1);
  TestClock::now = plat::LocalTime{2024, 4, 2, 0, 0, 0};
  ASSERT_EQ(store_.AddObject(Place("cafe")), 1);
  window_.Take();
  palette_->ShowTab(CMyBoxPalette::kDateTab);
  palette_->DatePage()->OnSearch();
  store_.SetNotifyWindow(0);
  // The test calls the palette's result handler directly, in place of a notice from the store, so
  // that the list is filled before it is read.
  palette_->OnSearchMyBox(0, 1);
  CMyBoxListBox& list = palette_->DatePage()->List();
  ASSERT_EQ(list.GetCount(), 2);
  list.SetSel(-1, false);
  list.SetSel(1, true);
  list.SetCurSel(1);  // the memo

  host_.calls.clear();
  palette_->OnChange();
  // Fatal, because the lines below index the first three calls.
  ASSERT_GE(host_.calls.size(), 3u);
  EXPECT_EQ(host_.calls[0], (Call{"change-marker", 1}));
  EXPECT_EQ(host_.calls[1].what, "centre");
  EXPECT_EQ(host_.calls[2], (Call{"memo", 12, 34}));

  // Adds row 0 to the selection and keeps row 1, so two ids come back with one comma between them.
  list.SetSel(0, true);
  const std::string ids = palette_->GetSelectedMyBoxIds(nullptr);
  EXPECT_EQ(std::count(ids.begin(), ids.end(), ','), 1);
  palette_->OnExport();
  // Here the favourite ids fill the first string and the imported side stays empty, the reverse of
  // the export from the imported pages.
  EXPECT_EQ(host_.exported, std::make_pair("," + ids + ",", std::string()));

  // The cancelled call must not reach the host's deletion. With the queue used up, the next call
  // gets the default answer and passes on the ids without the framing commas that the export adds.
  host_.answers = {IDCANCEL};
  palette_->OnDelete();
  EXPECT_EQ(host_.deleted, "");
  palette_->OnDelete();
  EXPECT_EQ(host_.messages.back(), "お気に入りデータを削除してもよろしいですか？"_sj);
  EXPECT_EQ(host_.deleted, ids);

  palette_->OnOrganize();
  EXPECT_EQ(host_.calls.back(), (Call{"organiser"}));
  // The organise button goes off once the organiser has been called for.
  EXPECT_FALSE(palette_->Button(mybox_ids::kOrganize).IsEnabled());
}

TEST_F(ImportPagesTest, DeleteKeyInTheListPressesTheEnabledDeleteButton) {
  Import("a.csv", Csv("0", Named("a", 2)));
  ShowImported(CMyBoxPalette::kImportDateTab);
  CImportDatePage& page = *palette_->ImportDatePage();
  SelectRows(page, {0});
  // Two answers are queued although one question is expected: a second question would also be
  // cancelled and would then show up in the message list.
  host_.answers = {IDCANCEL, IDCANCEL};
  plat::ctl::MSG key{page.List().Handle(), WM_KEYDOWN, VK_DELETE, 0};
  // A true result means the page has consumed the key. The delete command itself runs only when
  // the queued events are processed, so the message can be checked only after that.
  EXPECT_TRUE(page.PreTranslateMessage(key));
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(host_.messages, std::vector<std::string>{"インポートデータを削除してもよろしいですか？"_sj});

  // With nothing selected the delete button is off, so the same key has no effect and the message
  // count stays at one.
  SelectRows(page, {});
  ASSERT_FALSE(Enabled(mybox_ids::kDelete));
  page.PreTranslateMessage(key);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(host_.messages.size(), 1u);
}

}  // namespace
}  // namespace favtest

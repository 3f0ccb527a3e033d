// The place-search pages driven through their windows: typing into the
// entries, pressing the buttons, clicking check boxes and list lines, and
// what the controls then show, against the local test service.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/common/registered_messages.h"
#include "app/search/facility_search_page.h"
#include "app/search/latlon_search_page.h"
#include "app/search/mapcode_search_page.h"
#include "app/search/near_facility_page.h"
#include "app/search/station_search_page.h"
#include "app/search/tp_name_page.h"
#include "app/search/tp_tel_page.h"
#include "app/search/zip_search_page.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/window_image.h"
#include "platform/window/virtual_keys.h"
#include "tests/app/search/page_fixture.h"

using namespace plat::literals;
using testservice::RecordedRequest;
using testservice::Reply;
using testservice::SearchService;

namespace servicetest {
namespace {

// Helpers that work the controls as a user would, by messages and mouse positions, and read back
// what the controls show. Most go through the page's child windows by control id, so a test also
// covers the wiring between a control and its page.
class PageWindowsTest : public SearchPageTest {
 protected:
  // Visibility checks, clicks at coordinates and painted images need a palette that is on show.
  void SetUp() override {
    SearchPageTest::SetUp();
    palette_->Show(true);
  }
  plat::ctl::Control& Item(plat::Window& page, int id) {
    plat::ctl::Control* control = plat::ctl::ControlFromHandle(plat::ctl::FindChildById(page, id));
    // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that returns a
    // value.
    EXPECT_NE(nullptr, control) << id;
    return *control;
  }
  template <typename T>
  T& ItemAs(plat::Window& page, int id) {
    // A control of another class makes the reference cast throw std::bad_cast, which fails the
    // test at once.
    return dynamic_cast<T&>(Item(page, id));
  }
  // Sends the page the command a clicked button would send, without asking whether the button is
  // enabled; tests check IsEnabled themselves. The page has handled the command when this returns,
  // but a search it started may still be running.
  void Press(plat::Window& page, int id) {
    plat::SendMessage(page.Handle(), WM_COMMAND, MakeWParam(id, BN_CLICKED),
                      static_cast<LPARAM>(Item(page, id).Handle()));
  }
  // A click on the check box of a tree item (left of its label).
  static void ClickCheckBox(plat::ctl::TreeView& tree, HTREEITEM item) {
    // An item inside a collapsed branch has no rectangle, so it is brought into view before it is
    // measured.
    tree.EnsureVisible(item);
    RECT label{};
    ASSERT_TRUE(tree.GetItemRect(item, &label, true));
    // The rectangle covers just the label, so 8 pixels to its left at half height falls on the
    // check box. A label from x=40 and y=20 to 36 is clicked at (32, 28).
    const LPARAM at = MakeLParam(label.left - 8, (label.top + label.bottom) / 2);
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    tree.SendMessage(WM_LBUTTONUP, 0, at);
  }
  // Depth-first search that tests an item before its children and its children before its next
  // sibling, so a heading wins over a leaf with the same text below it. Returns 0 when nothing
  // matches.
  static HTREEITEM FindItem(plat::ctl::TreeView& tree, std::string_view text, HTREEITEM parent = TVI_ROOT) {
    for (HTREEITEM item = tree.GetChildItem(parent); item != 0; item = tree.GetNextSiblingItem(item)) {
      if (tree.GetItemText(item) == text) return item;
      if (const HTREEITEM found = FindItem(tree, text, item)) return found;
    }
    return 0;
  }
  // Goes one level deep: grandchildren are not listed.
  static std::vector<std::string> Children(plat::ctl::TreeView& tree, HTREEITEM parent) {
    std::vector<std::string> texts;
    for (HTREEITEM item = tree.GetChildItem(parent); item != 0; item = tree.GetNextSiblingItem(item))
      texts.push_back(tree.GetItemText(item));
    return texts;
  }
  // The state image index is kept in bits 12 to 15 of the item state, so a state of 0x2000 gives
  // image 2.
  static int CheckImage(plat::ctl::TreeView& tree, HTREEITEM item) {
    return static_cast<int>(tree.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12);
  }
  // The item data of a row is a pointer to its text. LB_ERR, the answer for a row that does not
  // exist, must be caught before the cast and reads as an empty string.
  static std::string RowText(CGridListBox& list, int row) {
    const auto data = list.GetItemData(row);
    return data == static_cast<std::uintptr_t>(LB_ERR) ? std::string() : reinterpret_cast<const char*>(data);
  }
  // ラーメン is the one genre with a picture name, so a test can tell a heading with a picture from
  // one with a ball.
  void LoadGenres() {
    search_->SetIconGenres({{"01000", "飲食"_sj, "01001", "ラーメン"_sj, "i7.bmp"},
                            {"01000", "飲食"_sj, "01002", "カフェ"_sj, ""},
                            {"02000", "交通"_sj, "02001", "駐車場"_sj, ""}});
    ASSERT_EQ(0, palette_->LoadGenreList());
  }
};

TEST_F(PageWindowsTest, ZipPageSearchesPagesAndShowsThroughItsControls) {
  // Serves 75 places in pages of 50, starting at the asked pos. From pos 1, last is min(75, 50) =
  // 50, giving 50 lines and the code 2310001; from pos 51, last is 75, giving 25 lines and
  // 2310000.
  service_.Route("POST", SearchService::PathOf("Zip"), [](const RecordedRequest& r) {
    const int pos = std::stoi(Value(r, "pos"));
    const int last = std::min(75, pos + 49);
    std::string body = std::string(last < 75 ? "2310001" : "2310000") + "\t" + std::to_string(last - pos + 1) + "\t75\n";
    for (int i = pos; i <= last; ++i) body += "128400000\t503100000\tplace" + std::to_string(i) + "\n";
    return Reply(200, body);
  });
  palette_->ShowPage(kPageZip);
  CZipSearchPage& page = *palette_->ZipPage();
  auto& entry = ItemAs<plat::ctl::ComboBox>(page, zip_ids::kEntry);
  auto& search = Item(page, zip_ids::kSearchButton);
  auto& list = ItemAs<CGridListBox>(page, zip_ids::kList);
  EXPECT_FALSE(search.IsEnabled());
  // Six digits leave the button off; seven digits with the hyphen turn it on.
  entry.UserType("123456");
  EXPECT_FALSE(search.IsEnabled());
  entry.UserType("123-4567");
  EXPECT_TRUE(search.IsEnabled());

  // With the answer held back, the page stays in its searching state long enough to look at the
  // button and the entry.
  HoldRoute("Zip");
  Press(page, zip_ids::kSearchButton);
  EXPECT_EQ("中止"_sjv, search.GetWindowText());
  EXPECT_FALSE(entry.IsEnabled());
  Press(page, zip_ids::kSearchButton);  // stops
  EXPECT_EQ("検索"_sjv, search.GetWindowText());
  EXPECT_TRUE(entry.IsEnabled());
  // Lets the late answer of the stopped search go out and gives it 200 ms to arrive: it must not
  // fill the list.
  release_ = true;
  PumpFor(200);
  EXPECT_EQ(0, list.GetCount());

  // The held route took the place of the paging one for this path, so the paging route is set
  // again.
  service_.Route("POST", SearchService::PathOf("Zip"), [](const RecordedRequest& r) {
    const int pos = std::stoi(Value(r, "pos"));
    const int last = std::min(75, pos + 49);
    std::string body = std::string(last < 75 ? "2310001" : "2310000") + "\t" + std::to_string(last - pos + 1) + "\t75\n";
    for (int i = pos; i <= last; ++i) body += "128400000\t503100000\tplace" + std::to_string(i) + "\n";
    return Reply(200, body);
  });
  Press(page, zip_ids::kSearchButton);
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  EXPECT_EQ(50, list.GetCount());
  EXPECT_EQ("place1", RowText(list, 0));
  // 75 places at 50 to a page make two pages.
  EXPECT_EQ("75 件 (1/2 ﾍﾟｰｼﾞ)"_sjv, Item(page, zip_ids::kCountText).GetWindowText());
  EXPECT_TRUE(Item(page, zip_ids::kNextButton).IsEnabled());
  EXPECT_FALSE(Item(page, zip_ids::kPrevButton).IsEnabled());
  EXPECT_EQ(1, entry.GetCount());  // the code went into the entry's history list

  // The second page holds places 51 to 75, so 25 lines, and the two page buttons swap their
  // states.
  Press(page, zip_ids::kNextButton);
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  EXPECT_EQ(25, list.GetCount());
  EXPECT_EQ("place51", RowText(list, 0));
  EXPECT_TRUE(Item(page, zip_ids::kPrevButton).IsEnabled());
  EXPECT_FALSE(Item(page, zip_ids::kNextButton).IsEnabled());
  // Choosing a line by a double-click shows it.
  list.SetCurSel(1);
  // Setting the selection from code notifies nobody, so the page gets by hand the two
  // notifications that a real double-click brings.
  plat::SendMessage(page.Handle(), WM_COMMAND, MakeWParam(zip_ids::kList, LBN_SELCHANGE), 0);
  plat::SendMessage(page.Handle(), WM_COMMAND, MakeWParam(zip_ids::kList, LBN_DBLCLK), 0);
  // The second number of a reply line is the longitude; the first, 128400000, is the latitude.
  EXPECT_EQ(503100000, host_.lon);
  // The place is kept under the code that was typed, not under the name from the reply.
  EXPECT_EQ("123-4567", std::string_view(history_.GetEntry(5, 0)->name));

  Press(page, zip_ids::kClearButton);
  EXPECT_EQ(0, list.GetCount());
  EXPECT_EQ("", entry.GetWindowText());
  EXPECT_FALSE(search.IsEnabled());
}

// Follows a code from typing to the map: blank input, a code with a wrong character, then a good
// one. The button only asks for something other than spaces; the characters are judged when it is
// pressed.
TEST_F(PageWindowsTest, MapCodePageConvertsTheTypedCode) {
  palette_->ShowPage(kPageMapCode);
  CMapCodeSearchPage& page = *palette_->MapCodePage();
  auto& entry = ItemAs<plat::ctl::ComboBox>(page, mapcode_ids::kEntry);
  auto& show = Item(page, mapcode_ids::kShowButton);
  entry.UserType("   ");
  EXPECT_FALSE(show.IsEnabled());
  entry.UserType("12-345");
  ASSERT_TRUE(show.IsEnabled());
  Press(page, mapcode_ids::kShowButton);
  // The hyphen gets past the button and is refused with a message, and the map stays where it was.
  EXPECT_EQ(std::vector<std::string>{"マップコードでは使用しない文字が含まれています。"_sj}, host_.messages);
  EXPECT_EQ(0, host_.mapUpdates);

  host_.messages.clear();
  // Gives the converter a table with a single row, for codes starting with 12, so the result
  // depends on no other data.
  ASSERT_TRUE(page.Converter().SetTable("12,128400,504000\n"));
  // An odd scale shows that the move leaves the scale alone: the host takes over a new one
  // whenever it is given a value above zero.
  host_.scale = 777.0;
  entry.UserType("12000031");
  Press(page, mapcode_ids::kShowButton);
  // The streamed messages[0] is evaluated only when the assertion fails, that is, when there is a
  // message to read.
  ASSERT_TRUE(host_.messages.empty()) << host_.messages[0];
  // From the row's 504000 and 128400 the expected position is 504001500 and 128401500.
  EXPECT_EQ((504000 + 1) * 1000L + 500, host_.lon);
  EXPECT_EQ((128400 + 1) * 1000L + 500, host_.lat);
  EXPECT_EQ(777.0, host_.scale);
  ASSERT_EQ(1, entry.GetCount());  // the code went into the entry's list
  EXPECT_EQ("12000031", entry.GetLBText(0));
  EXPECT_EQ("12000031", entry.GetWindowText());
  EXPECT_EQ(0, entry.GetCurSel());  // shown selected
}

// Each keyword entry shows the newest word of its history (not the most
// used one listed first) once its list is filled; the MapCode entry starts
// empty.
TEST_F(PageWindowsTest, KeywordEntriesStartWithTheNewestWordOfTheirHistory) {
  // Gives each section the same two words, with use and age pulling apart: "old" has 5 uses but
  // the earlier date, "new" has 1 use and the later date. An entry that showed the most used word
  // would therefore show "old".
  std::string ini;
  for (const char* section : {"Zip", "Pilot", "Station", "MapCode", "DodeZeze", "DodeZezeTel", "DodeZezeGenre"})
    ini += std::string("[") + section +
           "]\r\nHistoryCount=2\r\nSearchString0=old\r\nDate0=20200101000000\r\nAccessCount0=5\r\n"
           "SearchString1=new\r\nDate1=20240101000000\r\nAccessCount1=1\r\n";
  ASSERT_TRUE(sandbox_->WriteFile("UserData/History.ini", ini));
  host_.words.Load(sandbox_->Path("UserData/History.ini"));
  // Makes sure the file was read as two words before the entries are blamed for what they show.
  ASSERT_EQ(2, host_.words.GetCount(1));
  // The palette from SetUp was built before the words were loaded, so a new one is made from the
  // filled history.
  ASSERT_NO_FATAL_FAILURE(MakePalette());
  struct Entry {
    plat::Window* page;
    int id;
    const char* shown;
  } entries[] = {{palette_->ZipPage(), zip_ids::kEntry, "new"},
                 {palette_->FacilityPage(), facility_ids::kKeywordCombo, "new"},
                 {palette_->StationPage(), station_ids::kKeywordCombo, "new"},
                 {palette_->TPNamePage(), tpname_ids::kFacilityCombo, "new"},
                 {palette_->TPNamePage(), tpname_ids::kBusinessCombo, "new"},
                 {palette_->TPTelPage(), tptel_ids::kNumber, "new"},
                 {palette_->MapCodePage(), mapcode_ids::kEntry, ""}};
  for (const Entry& e : entries) {
    ASSERT_NE(nullptr, e.page);
    auto& combo = ItemAs<plat::ctl::ComboBox>(*e.page, e.id);
    SCOPED_TRACE(e.id);
    ASSERT_EQ(2, combo.GetCount());
    EXPECT_EQ("old", combo.GetLBText(0));  // the most used first
    EXPECT_EQ(e.shown, combo.GetWindowText());
    // "new" is the second line of the list, so index 1 is selected; an entry that starts empty has
    // no selection, -1.
    EXPECT_EQ(*e.shown != 0 ? 1 : -1, combo.GetCurSel());
  }
}

// The prefecture range is usable exactly on the pages whose searches take
// it, whether the page is opened by a click on its tab or by program.
TEST_F(PageWindowsTest, ThePrefectureRangeFollowsTheShownPage) {
  // Pages with and without the range mostly take turns, so a state left over from the page before
  // shows up as a failure.
  const struct {
    int kind;
    bool range;
  } cases[] = {{kPageFacility, true}, {kPageZip, false},   {kPageStation, true}, {kPageNearby, false},
               {kPageTPName, true},   {kPageMapCode, false}, {kPageAddress, false}};  // the address page lists
  // The kinds are in tab order, so the position of a kind in this list is also its tab index.
  const std::vector<int>& kinds = palette_->TabKinds();
  // Both ways run over the same pages. The second round begins at the facility page with the
  // address page still open, so its first step is a real change too.
  for (bool byTab : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::to_string(c.kind) + (byTab ? " tab" : " program"));
      if (byTab) {
        const auto at = std::find(kinds.begin(), kinds.end(), c.kind);
        ASSERT_NE(at, kinds.end());
        RECT tab{};
        ASSERT_TRUE(palette_->Tabs().GetItemRect(static_cast<int>(at - kinds.begin()), &tab));
        const LPARAM centre = MakeLParam((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
        palette_->Tabs().SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, centre);
        palette_->Tabs().SendMessage(WM_LBUTTONUP, 0, centre);
      } else {
        ASSERT_TRUE(palette_->ShowPage(c.kind));
      }
      EXPECT_EQ(c.kind, palette_->CurrentKind());
      EXPECT_EQ(c.range, palette_->PrefectureCombo().IsEnabled());
    }
  }
}

// The chosen tab's row stands next to the page, whichever row it was in,
// and every tab is painted on its face colour (no row is left unpainted).
TEST_F(PageWindowsTest, TheChosenTabsRowStandsNextToThePage) {
  CSkinTabCtrl& tabs = palette_->Tabs();
  // With a single row nothing could move, and the test would prove nothing.
  ASSERT_GT(tabs.GetRowCount(), 1);
  const std::vector<int>& kinds = palette_->TabKinds();
  // Each click starts from the row order that the one before it left behind.
  for (int kind : {kPageStation, kPageLatLon, kPageAddress, kPageTPTel}) {
    SCOPED_TRACE(kind);
    const auto at = std::find(kinds.begin(), kinds.end(), kind);
    ASSERT_NE(at, kinds.end());
    const int index = static_cast<int>(at - kinds.begin());
    RECT tab{};
    ASSERT_TRUE(tabs.GetItemRect(index, &tab));
    const LPARAM centre = MakeLParam((tab.left + tab.right) / 2, (tab.top + tab.bottom) / 2);
    tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, centre);
    tabs.SendMessage(WM_LBUTTONUP, 0, centre);
    ASSERT_EQ(kind, palette_->CurrentKind());
    // The rows may have changed places on the click, so the rectangle from before it no longer
    // counts.
    ASSERT_TRUE(tabs.GetItemRect(index, &tab));
    plat::WindowImage image;
    ASSERT_TRUE(plat::RenderWindow(tabs.Handle(), &image));
    // Tab 0's face stands for the ordinary colour; tabs with another face are left out of the
    // pixel check below.
    const COLORREF plainFace = tabs.FaceColor(0);
    for (int i = 0; i < tabs.GetItemCount(); ++i) {
      RECT r{};
      ASSERT_TRUE(tabs.GetItemRect(i, &r));
      // No tab may reach lower than the chosen one. Tabs in the same row share its bottom edge,
      // hence less or equal.
      EXPECT_LE(r.bottom, tab.bottom) << i;
      // Reads the picture 3 pixels in from the tab's top left corner, where the face should show.
      if (tabs.FaceColor(i) == plainFace) EXPECT_EQ(plainFace, image.Pixel(r.left + 3, r.top + 3)) << i;
    }
  }
}

// Tabs change by mouse or by program only: the arrow keys, Home and End at
// the tab control change no page.
TEST_F(PageWindowsTest, KeysAtTheTabsChangeNoPage) {
  ASSERT_TRUE(palette_->ShowPage(kPageFacility));
  const HWND tabs = palette_->Tabs().Handle();
  const int tab = palette_->Tabs().GetCurSel();
  // The state is checked after every single key, so that a step right and the step back left
  // cannot cancel out unnoticed.
  for (WPARAM key : {VK_RIGHT, VK_LEFT, VK_HOME, VK_END, VK_DOWN, VK_UP}) {
    for (UINT msg : {WM_KEYDOWN, WM_KEYUP}) plat::ctl::DispatchKeyMessage(plat::ctl::MSG{tabs, msg, key, 0});
    plat::Application::ProcessPendingEvents();  // what the keys posted
    EXPECT_EQ(kPageFacility, palette_->CurrentKind()) << key;
    EXPECT_EQ(tab, palette_->Tabs().GetCurSel()) << key;
  }
}

// In the narrowest palette (the map view's column is at least 283 pixels
// wide) the entry rows of the MapCode, lat/lon and phone-directory name
// pages stay whole inside their page, and the MapCode label has room for
// its text.
TEST_F(PageWindowsTest, EntryRowsFitTheNarrowestPalette) {
  palette_->Move(RECT{0, 0, 283, 540});
  // The controls of a row are listed from left to right, since each one is compared with the one
  // before it.
  const struct {
    int kind;
    std::vector<std::vector<int>> rows;  // each row left to right
  } pages[] = {
      {kPageMapCode, {{mapcode_ids::kLabel, mapcode_ids::kEntry, mapcode_ids::kShowButton}}},
      {kPageLatLon, {{latlon_ids::kCopyButton, latlon_ids::kShowButton}}},
      {kPageTPName,
       {{tpname_ids::kFacilityCombo, tpname_ids::kSearchButton}, {tpname_ids::kBusinessCombo, tpname_ids::kFilterButton}}},
  };
  for (const auto& p : pages) {
    SCOPED_TRACE(p.kind);
    palette_->ShowPage(p.kind);
    plat::Window& page = *palette_->Page(p.kind);
    const int width = RectWidth(page.GetClientRect());
    ASSERT_GT(width, 0);
    for (const std::vector<int>& row : p.rows) {
      // Starting at 0 makes the first control's check a check against the page's left edge. After
      // a control that ends at 80, the next must begin at 80 or beyond.
      int lastRight = 0;
      for (int id : row) {
        const RECT r = searchpage::RectInParent(page, Item(page, id));
        EXPECT_GE(r.left, lastRight) << id;  // not overlapping its left neighbour
        EXPECT_LE(r.right, width) << id;
        lastRight = r.right;
      }
    }
  }
  auto& label = ItemAs<CSkinStatic>(*palette_->MapCodePage(), mapcode_ids::kLabel);
  EXPECT_LE(label.GetTextWidth(), RectWidth(label.GetClientRect()));
}

// Runs a position through the eight boxes both ways: set by program and read as text, then edited
// as text and read back as a position.
TEST_F(PageWindowsTest, LatLonPageShowsTheCentreAndReadsTheTypedBoxes) {
  palette_->ShowPage(kPageLatLon);
  CLatLonSearchPage& page = *palette_->LatLonPage();
  // Positions are in milliseconds of arc: 139°45′30.25″ is 500400000 + 2700000 + 30000 + 250 =
  // 503130250.
  constexpr long kLon = 139 * 3600000L + 45 * 60000 + 30 * 1000 + 250;
  constexpr long kLat = 35 * 3600000L + 40 * 60000 + 20 * 1000 + 100;
  page.SetLonLat(kLon, kLat);
  // Four boxes for the longitude come first, then four for the latitude. The last of each four
  // holds hundredths of a second, so 250 ms shows as 25 and 100 ms as 10.
  const char* const shown[8] = {"139", "45", "30", "25", "35", "40", "20", "10"};
  for (int f = 0; f < 8; ++f) EXPECT_EQ(shown[f], Item(page, latlon_ids::kBoxes[f]).GetWindowText()) << f;
  // The signs °, ′ and ． are 5 pixels wide; ″ keeps its width.
  EXPECT_EQ(5, RectWidth(Item(page, latlon_ids::kSigns[0]).GetWindowRect()));
  EXPECT_GT(RectWidth(Item(page, latlon_ids::kSigns[3]).GetWindowRect()), 5);

  // Typed boxes: a bad minute is refused with its message, a good position moves the map.
  Item(page, latlon_ids::kBoxes[1]).SetWindowText("60");
  // The page takes over the text as soon as the box changes, before any button is pressed.
  EXPECT_EQ("60", page.GetView().fields[1]);
  Press(page, latlon_ids::kShowButton);
  EXPECT_EQ(std::vector<std::string>{"0から59までの数値を入力してください。"_sj}, host_.messages);
  // The focus goes to the refused box, index 1, the minutes of the longitude.
  EXPECT_EQ(1, page.GetView().focus);
  EXPECT_EQ(0, host_.mapUpdates);
  Item(page, latlon_ids::kBoxes[1]).SetWindowText("45");
  Press(page, latlon_ids::kShowButton);
  // Nothing is lost on the way through the boxes, because both values are whole multiples of 10
  // ms.
  EXPECT_EQ(kLon, host_.lon);
  EXPECT_EQ(kLat, host_.lat);
  Press(page, latlon_ids::kCopyButton);
  EXPECT_EQ("E139°45′30.25″N35°40′20.10″"_sjv, host_.clipboard);
}

// Searches first by a ticked genre of the full tree, then by keyword and a ticked genre among the
// matches, and ends by showing a line of the second result page on the map.
TEST_F(PageWindowsTest, FacilityPageSearchesByNameAndByGenreThroughItsControls) {
  LoadGenres();
  palette_->ShowPage(kPageFacility);
  CFacilitySearchPage& page = *palette_->FacilityPage();
  auto& keyword = ItemAs<plat::ctl::ComboBox>(page, facility_ids::kKeywordCombo);
  auto& matched = page.TreeControl(CFacilitySearchPage::kMatchedTree);
  auto& genres = page.TreeControl(CFacilitySearchPage::kGenreTree);
  auto& list = page.ListControl();
  // Genre mode at start: the full tree with its check boxes, no keyword.
  EXPECT_TRUE(genres.IsWindowVisible());
  EXPECT_FALSE(matched.IsWindowVisible());
  EXPECT_FALSE(keyword.IsEnabled());
  const HTREEITEM cafe = FindItem(genres, "カフェ"_sj);
  ASSERT_NE(0u, cafe);
  EXPECT_EQ(searchpage::kUncheckedImage, CheckImage(genres, cafe));
  ClickCheckBox(genres, cafe);
  // Checked before the events are pumped: the box changes on the click itself and does not wait
  // for the results.
  EXPECT_EQ(searchpage::kCheckedImage, CheckImage(genres, cafe));
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  EXPECT_GT(list.GetCount(), 0);
  // Compares the drawn list with the page's own view, so the test does not depend on the names the
  // service makes up.
  EXPECT_EQ(page.GetView().lines[0], RowText(list, 0));
  EXPECT_EQ(page.GetView().countText, Item(page, facility_ids::kCountText).GetWindowText());
  ClickCheckBox(genres, cafe);  // unchecking empties the list
  EXPECT_EQ(searchpage::kUncheckedImage, CheckImage(genres, cafe));
  EXPECT_EQ(0, list.GetCount());

  // By name: the radio button, the typed keyword, the matched genres, a checked one.
  auto& nameRadio = ItemAs<CSkinRadioButton>(page, facility_ids::kSkinNameRadio);
  nameRadio.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(2, 2));
  nameRadio.SendMessage(WM_LBUTTONUP, 0, MakeLParam(2, 2));
  // The mode may change some time after the click, so the test waits for it and then runs the
  // remaining events before it looks at which tree is visible.
  ASSERT_TRUE(Pump([&] { return page.Mode() == 0; }));
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(matched.IsWindowVisible());
  EXPECT_FALSE(genres.IsWindowVisible());
  ASSERT_TRUE(keyword.IsEnabled());
  // Typed in half-width kana, while the genre is named in full-width: the match has to bridge the
  // two forms.
  keyword.UserType("ﾗｰﾒﾝ"_sj);
  ASSERT_TRUE(Item(page, facility_ids::kSearchButton).IsEnabled());
  Press(page, facility_ids::kSearchButton);
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  EXPECT_EQ("該当ｼﾞｬﾝﾙ"_sjv, Item(page, facility_ids::kCaption).GetWindowText());
  const HTREEITEM ramen = FindItem(matched, "ラーメン"_sj);
  ASSERT_NE(0u, ramen);
  ClickCheckBox(matched, ramen);
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  // 120 results at 50 to a page make three pages, the first one full.
  EXPECT_EQ(50, list.GetCount());
  EXPECT_EQ("120 件 (1/3 ﾍﾟｰｼﾞ)"_sjv, Item(page, facility_ids::kCountText).GetWindowText());
  Press(page, facility_ids::kNextButton);
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  EXPECT_EQ("120 件 (2/3 ﾍﾟｰｼﾞ)"_sjv, Item(page, facility_ids::kCountText).GetWindowText());
  EXPECT_TRUE(Item(page, facility_ids::kPrevButton).IsEnabled());
  // Enter-free choice: select the second line and press 地図表示.
  list.SetCurSel(1);
  plat::SendMessage(page.Handle(), WM_COMMAND, MakeWParam(facility_ids::kList, LBN_SELCHANGE), 0);
  Press(page, facility_ids::kShowButton);
  // Results() is read with the same index as the list line, here the second line of the page on
  // show.
  EXPECT_EQ(page.Results()[1].longitude, host_.lon);
  EXPECT_EQ(1, history_.GetCount(2));
}

// The same page shows a flat list for a name search and a tree for a search around the map centre.
// Both modes share the search button, so the radio button decides which search it starts.
TEST_F(PageWindowsTest, StationPageListsByNameAndTreesAroundTheCentre) {
  host_.lon = SearchService::kCentreLon;
  host_.lat = SearchService::kCentreLat;
  palette_->ShowPage(kPageStation);
  CStationSearchPage& page = *palette_->StationPage();
  auto& keyword = ItemAs<plat::ctl::ComboBox>(page, station_ids::kKeywordCombo);
  keyword.UserType("駅"_sj);
  Press(page, station_ids::kSearchButton);
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  EXPECT_EQ(7, page.ListControl().GetCount());
  // A find result of 0 means that the line begins with this name; more text may follow it.
  EXPECT_EQ(0u, RowText(page.ListControl(), 0).find("東京駅"_sj));

  auto& around = ItemAs<CSkinRadioButton>(page, station_ids::kSkinAroundRadio);
  around.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(2, 2));
  around.SendMessage(WM_LBUTTONUP, 0, MakeLParam(2, 2));
  // Waits for the mode first, since visibility and the keyword entry are checked against the new
  // mode.
  ASSERT_TRUE(Pump([&] { return page.Mode() == 1; }));
  plat::Application::ProcessPendingEvents();
  EXPECT_FALSE(page.ListControl().IsWindowVisible());
  EXPECT_TRUE(page.TreeControl().IsWindowVisible());
  EXPECT_FALSE(keyword.IsEnabled());
  EXPECT_EQ("5", Item(page, station_ids::kValueCombo).GetWindowText());
  Press(page, station_ids::kSearchButton);
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  plat::ctl::TreeView& tree = page.TreeControl();
  const HTREEITEM heading = tree.GetRootItem();
  ASSERT_NE(0u, heading);
  EXPECT_EQ("鉄道"_sjv, tree.GetItemText(heading));
  const std::vector<std::string> children = Children(tree, heading);
  // There must be one child for each result before the first of each are compared.
  ASSERT_EQ(page.AroundResults().size(), children.size());
  EXPECT_EQ(page.AroundResults()[0].line, children[0]);
  // A double-click on a station frames it with the centre.
  tree.SelectItem(tree.GetChildItem(heading));
  // The notification names no item, so the page has to go by the tree's selection, which is why
  // the station is selected first. The header is a local, which is fine for a sent message because
  // it is handled before the call returns.
  NMHDR dbl{tree.Handle(), station_ids::kTree, NM_DBLCLK};
  plat::SendMessage(page.Handle(), WM_NOTIFY, station_ids::kTree, reinterpret_cast<LPARAM>(&dbl));
  // The host records a frame as two corners, x1, y1, x2, y2, and the list is empty until a frame
  // is asked for. The station's longitude is expected in the first corner.
  ASSERT_EQ(4u, host_.framed.size());
  EXPECT_EQ(page.AroundResults()[0].lon, host_.framed[0]);
}

// Ticks two genres, checks how their results are grouped in the second tree, shows one result,
// then clears the page and changes the method.
TEST_F(PageWindowsTest, NearPageChecksGenresIntoBallGroupsAndClears) {
  LoadGenres();
  host_.lon = SearchService::kCentreLon;
  host_.lat = SearchService::kCentreLat;
  palette_->ShowPage(kPageNearby);
  CNearPoiSearchPage& page = *palette_->NearPage();
  searchpage::CCheckTree& genres = page.GenreTreeControl();
  CIconTree& results = page.ResultTreeControl();
  EXPECT_EQ("10", Item(page, near_ids::kValueCombo).GetWindowText());
  // The second genre is ticked without waiting for the first one's results, so the page has to
  // cope with overlapping requests.
  for (const char* genre : {"ラーメン"_sj, "カフェ"_sj}) {
    const HTREEITEM item = FindItem(genres, genre);
    ASSERT_NE(0u, item) << genre;
    ClickCheckBox(genres, item);
    EXPECT_EQ(searchpage::kCheckedImage, CheckImage(genres, item));
  }
  // Being idle is not enough; both ticks must have produced their group.
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0 && page.Groups().size() == 2; }));
  plat::Application::ProcessPendingEvents();
  // One heading per group with its results below it: ラーメン's downloaded
  // picture in place of its ball, カフェ with the second ball.
  std::vector<int> balls;
  // The headings are the top-level siblings, so this visits each group once and in order.
  for (HTREEITEM h = results.GetRootItem(); h != 0; h = results.GetNextSiblingItem(h)) {
    balls.push_back(CheckImage(results, h));
    EXPECT_FALSE(Children(results, h).empty());
  }
  // Image 0 means that no ball is set, and 2 is the second ball. カフェ keeps the ball of its place
  // although the first heading shows none.
  EXPECT_EQ((std::vector<int>{0, 2}), balls);
  EXPECT_EQ(page.Groups()[0].results[0].line, results.GetItemText(results.GetChildItem(results.GetRootItem())));
    // Choosing a result frames it with the centre.
  results.SelectItem(results.GetChildItem(results.GetRootItem()));
  Press(page, near_ids::kShowButton);
  ASSERT_EQ(4u, host_.framed.size());
  EXPECT_EQ(page.Groups()[0].results[0].lon, host_.framed[0]);

  Press(page, near_ids::kClearButton);
  EXPECT_EQ(0, results.GetCount());
  EXPECT_EQ(searchpage::kUncheckedImage, CheckImage(genres, FindItem(genres, "ラーメン"_sj)));
  // The method combo refills the values.
  auto& method = ItemAs<plat::ctl::ComboBox>(page, near_ids::kMethodCombo);
  // The second method counts in metres: the value list is refilled and starts at 1000 instead of
  // 10, and the unit label changes with it.
  method.UserChoose(1);
  EXPECT_EQ("1000", Item(page, near_ids::kValueCombo).GetWindowText());
  EXPECT_TRUE(Item(page, near_ids::kMetreUnit).IsWindowVisible());
  EXPECT_FALSE(Item(page, near_ids::kCountUnit).IsWindowVisible());
}

// Drags the bar between two panes on the facility and the nearby page, first by a little, then
// past both ends, and finally resizes the palette. The sum to keep in mind is that what one pane
// loses the other gains, while the outer edges stay put.
TEST_F(PageWindowsTest, SplitterBarsMoveBetweenTheirPanes) {
  struct Case {
    const char* name;
    int kind;
    plat::Window* page;
    int bar;
    plat::ctl::Control* upper;
    plat::ctl::Control* lower;
  } cases[] = {
      {"facility", kPageFacility, palette_->FacilityPage(), facility_ids::kSplitter,
       &palette_->FacilityPage()->TreeControl(CFacilitySearchPage::kGenreTree), &palette_->FacilityPage()->ListControl()},
      {"nearby", kPageNearby, palette_->NearPage(), near_ids::kSplitter, &palette_->NearPage()->GenreTreeControl(),
       &palette_->NearPage()->ResultTreeControl()},
  };
  for (const Case& c : cases) {
    palette_->ShowPage(c.kind);
    plat::Window& page = *c.page;
    auto& bar = dynamic_cast<CSplitterBar&>(Item(page, c.bar));
    // Measures at the moment of the call, so the same expression gives the place before and after
    // a drag.
    auto rect = [&](plat::ctl::Control& control) { return searchpage::RectInParent(page, control); };
    // A separator a third of its template height, across the page.
    EXPECT_EQ(1, bar.separatorMode) << c.name;
    EXPECT_EQ(RectWidth(page.GetClientRect()), RectWidth(rect(bar))) << c.name;
    // Keeps the starting layout; the later checks are worked out from these rectangles, not from
    // the previous step.
    const RECT upper = rect(*c.upper), lower = rect(*c.lower), at = rect(bar);
    // Presses on the bar, moves in two steps and releases. Both steps are offsets from the point
    // of the press, so they do not add up: with dy = -30 the moves go to -15 and -30, and the bar
    // ends 30 pixels higher, not 45.
    auto drag = [&](int dy) {
      bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 0));
      EXPECT_TRUE(bar.Dragging()) << c.name;
      bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(5, dy / 2));
      bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(5, dy));
      bar.SendMessage(WM_LBUTTONUP, 0, MakeLParam(5, dy));
      EXPECT_FALSE(bar.Dragging()) << c.name;
    };
    drag(-30);
    // For a drag of -30 the upper pane is 30 shorter with its top unmoved, and the lower pane
    // begins 30 higher with its bottom unmoved.
    EXPECT_EQ(RectHeight(upper) - 30, RectHeight(rect(*c.upper))) << c.name;
    EXPECT_EQ(upper.top, rect(*c.upper).top) << c.name;
    EXPECT_EQ(at.top - 30, rect(bar).top) << c.name;
    EXPECT_EQ(lower.top - 30, rect(*c.lower).top) << c.name;
    EXPECT_EQ(lower.bottom, rect(*c.lower).bottom) << c.name;
    // Far beyond either end: each pane keeps 10 pixels.
    drag(-1000);
    EXPECT_EQ(10, RectHeight(rect(*c.upper))) << c.name;
    drag(2000);
    EXPECT_EQ(10, RectHeight(rect(*c.lower))) << c.name;
    EXPECT_EQ(lower.bottom, rect(*c.lower).bottom) << c.name;
    // Back to 30 above the middle; a taller palette shares its growth out.
    drag(RectHeight(upper) - 30 - RectHeight(rect(*c.upper)));
    // The drag just above is the wanted height minus the present one. With an upper pane of 200 at
    // the start and 390 now, it is 200 - 30 - 390 = -220, which leaves 170.
    ASSERT_EQ(RectHeight(upper) - 30, RectHeight(rect(*c.upper))) << c.name;
    palette_->Move(RECT{0, 0, 350, 580});
    // The palette grew from 540 to 580, and each pane gets half of the 40 pixels on top of its
    // height after the drag. The lower pane's height also carries the 30 it gained from the upper
    // one.
    EXPECT_EQ(RectHeight(upper) - 30 + 20, RectHeight(rect(*c.upper))) << c.name;
    EXPECT_EQ(RectHeight(lower) + 30 + 20, RectHeight(rect(*c.lower))) << c.name;
    // Goes back to the first size so that the next page is measured under the same conditions.
    palette_->Move(RECT{0, 0, 350, 540});
  }
}

}  // namespace
}  // namespace servicetest

// The phone-directory pages driven through their windows: typing into the
// entries, pressing the buttons and keys, choosing list lines, and what the
// controls then show, against the local test service.
#include <gtest/gtest.h>

#include "app/search/tp_name_page.h"
#include "app/search/tp_near_page.h"
#include "app/search/tp_tel_page.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_image.h"
#include "tests/app/search/page_fixture.h"

using namespace plat::literals;
using testservice::RecordedRequest;
using testservice::Reply;
using testservice::SearchService;

namespace servicetest {
namespace {

class TPWindowsTest : public SearchPageTest {
 protected:
  void SetUp() override {
    SearchPageTest::SetUp();
    palette_->Show(true);
  }
  void TearDown() override {
    CSearchPalette::SetPrefectureIndex(0);
    SearchPageTest::TearDown();
  }
  plat::ctl::Control& Item(plat::Window& page, int id) {
    plat::ctl::Control* control = plat::ctl::ControlFromHandle(plat::ctl::FindChildById(page, id));
    EXPECT_NE(nullptr, control) << id;
    return *control;
  }
  template <typename T>
  T& ItemAs(plat::Window& page, int id) {
    return dynamic_cast<T&>(Item(page, id));
  }
  void Press(plat::Window& page, int id) {
    plat::SendMessage(page.Handle(), WM_COMMAND, MakeWParam(id, BN_CLICKED),
                      static_cast<LPARAM>(Item(page, id).Handle()));
  }
  // Enter pressed in a control of a page, as the message loop hands it over.
  static bool Enter(plat::ctl::Control& page, plat::ctl::Control& control) {
    plat::ctl::MSG msg{};
    msg.hwnd = control.Handle();
    msg.message = WM_KEYDOWN;
    msg.wParam = VK_RETURN;
    return page.PreTranslateMessage(msg);
  }
  // A click on the check box of a tree item (left of its label).
  static void ClickCheckBox(plat::ctl::TreeView& tree, HTREEITEM item) {
    tree.EnsureVisible(item);
    RECT label{};
    ASSERT_TRUE(tree.GetItemRect(item, &label, true));
    const LPARAM at = MakeLParam(label.left - 8, (label.top + label.bottom) / 2);
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    tree.SendMessage(WM_LBUTTONUP, 0, at);
  }
  static HTREEITEM FindItem(plat::ctl::TreeView& tree, std::string_view text, HTREEITEM parent = TVI_ROOT) {
    for (HTREEITEM item = tree.GetChildItem(parent); item != 0; item = tree.GetNextSiblingItem(item)) {
      if (tree.GetItemText(item) == text) return item;
      if (const HTREEITEM found = FindItem(tree, text, item)) return found;
    }
    return 0;
  }
  static int CheckImage(plat::ctl::TreeView& tree, HTREEITEM item) {
    return static_cast<int>(tree.GetItemState(item, TVIS_STATEIMAGEMASK) >> 12);
  }
  // A user's click on a skinned radio button: it checks itself, unchecks
  // its partners and tells the page.
  void ClickRadio(plat::Window& page, int id) {
    ItemAs<CSkinRadioButton>(page, id).SendMessage(WM_LBUTTONUP, 0, MakeLParam(2, 2));
    plat::Application::ProcessPendingEvents();
  }
  // Whether the keyboard focus is in a control, once the events ran.
  bool Focused(plat::Window& control) {
    plat::Application::ProcessPendingEvents();
    return searchpage::HoldsFocus(control);
  }
  // A double-click on the label of a tree item.
  static void DoubleClick(plat::ctl::TreeView& tree, HTREEITEM item) {
    tree.EnsureVisible(item);
    RECT label{};
    ASSERT_TRUE(tree.GetItemRect(item, &label, true));
    const LPARAM at = MakeLParam(label.left + 4, (label.top + label.bottom) / 2);
    tree.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, at);
    tree.SendMessage(WM_LBUTTONUP, 0, at);
    tree.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, at);
    tree.SendMessage(WM_LBUTTONUP, 0, at);
  }
  static std::string RowText(CGridListBox& list, int row) {
    const auto data = list.GetItemData(row);
    return data == static_cast<std::uintptr_t>(LB_ERR) ? std::string() : reinterpret_cast<const char*>(data);
  }
  // The telephone CGI with total hits, paged by pos and cnt; hit n lies at (n, n).
  void AnswerTel(int total) {
    service_.Route("POST", SearchService::PathOf("t_telpoi"), [total](const RecordedRequest& r) {
      const int first = std::max(1, std::atoi(Value(r, "pos").c_str()));
      const int last = std::min(total, first + std::atoi(Value(r, "cnt").c_str()) - 1);
      std::string lines;
      for (int n = first; n <= last; ++n)
        lines += "id" + std::to_string(n) + "\t" + std::to_string(n) + "\t" + std::to_string(n) + "\tshop" +
                 std::to_string(n) + "\taddress" + std::to_string(n) + "\t1000001\t03-0000-" + std::to_string(n) +
                 "\r\n";
      const int code = total == 0 ? 3321000 : last < total ? 3320001 : 3320000;
      return Reply(200, std::to_string(code) + "\t" + std::to_string(std::max(0, last - first + 1)) + "\t" +
                            std::to_string(total) + "\r\n" + lines);
    });
  }
};

TEST_F(TPWindowsTest, TelPageSearchesPagesStopsAndShowsThroughItsControls) {
  palette_->ShowPage(kPageTPTel);
  CDodeZezeTelSearchPage& page = *palette_->TPTelPage();
  using namespace tptel_ids;
  auto& number = ItemAs<plat::ctl::ComboBox>(page, kNumber);
  auto& search = Item(page, kSearchButton);
  auto& list = ItemAs<CGridListBox>(page, kList);
  EXPECT_FALSE(search.IsEnabled());
  EXPECT_FALSE(Item(page, kCaption).IsVisible());
  number.UserType("03-12-34-5678");  // three hyphens
  EXPECT_FALSE(search.IsEnabled());
  number.UserType("03-1234-5678");
  EXPECT_TRUE(search.IsEnabled());

  // Stop: the late answer is not shown.
  HoldRoute("t_telpoi");
  Press(page, kSearchButton);
  EXPECT_EQ("中止"_sjv, search.GetWindowText());
  EXPECT_FALSE(number.IsEnabled());
  EXPECT_EQ("検索中"_sjv, Item(page, kCaption).GetWindowText());
  Press(page, kSearchButton);
  EXPECT_EQ("検索"_sjv, search.GetWindowText());
  EXPECT_TRUE(number.IsEnabled());
  release_ = true;
  PumpFor(200);
  EXPECT_EQ(0, list.GetCount());

  // Enter in the number searches; two pages.
  AnswerTel(51);
  EXPECT_TRUE(Enter(page, number));
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  page.Sync();
  EXPECT_EQ(50, list.GetCount());
  EXPECT_EQ(0u, RowText(list, 0).find("shop1\r\n  ℡03-0000-1   address1"_sj));
  EXPECT_EQ("51 件 (1/2 ﾍﾟｰｼﾞ)"_sjv, Item(page, kCountText).GetWindowText());
  EXPECT_TRUE(Item(page, kNextButton).IsEnabled());
  EXPECT_FALSE(Item(page, kPrevButton).IsEnabled());
  EXPECT_EQ(1, number.GetCount());  // the number went into the history list
  EXPECT_EQ(0, host_.mapUpdates);

  Press(page, kNextButton);
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  page.Sync();
  EXPECT_EQ(1, list.GetCount());
  EXPECT_TRUE(Item(page, kPrevButton).IsEnabled());
  EXPECT_FALSE(Item(page, kNextButton).IsEnabled());
  // Enter in the list shows the chosen listing.
  list.SetCurSel(0);
  plat::SendMessage(page.Handle(), WM_COMMAND, MakeWParam(kList, LBN_SELCHANGE), 0);
  EXPECT_TRUE(Enter(page, list));
  EXPECT_EQ(51, host_.lon);
  EXPECT_EQ(1, history_.GetCount(6));

  Press(page, kClearButton);
  EXPECT_EQ(0, list.GetCount());
  EXPECT_EQ("", number.GetWindowText());
  EXPECT_FALSE(search.IsEnabled());
  EXPECT_FALSE(Item(page, kShowButton).IsEnabled());
}

TEST_F(TPWindowsTest, NamePageFindsKindsByWordAndListingsByTickedKinds) {
  CSearchPalette::SetPrefectureIndex(13);
  palette_->ShowPage(kPageTPName);
  CDodeZezeSearchPage& page = *palette_->TPNamePage();
  using namespace tpname_ids;
  auto& facility = ItemAs<plat::ctl::ComboBox>(page, kFacilityCombo);
  auto& search = Item(page, kSearchButton);
  auto& matchTree = ItemAs<plat::ctl::TreeView>(page, kMatchTree);
  auto& genreTree = ItemAs<plat::ctl::TreeView>(page, kGenreTree);
  auto& list = ItemAs<CGridListBox>(page, kList);
  // The complete kind list first, the word entries closed.
  EXPECT_TRUE(genreTree.IsVisible());
  EXPECT_FALSE(matchTree.IsVisible());
  EXPECT_FALSE(facility.IsEnabled());
  EXPECT_NE(HTREEITEM{0}, FindItem(genreTree, "イタリア料理"_sj));

  ClickRadio(page, kSkinFacilityRadio);
  EXPECT_EQ(0, page.Mode());
  EXPECT_TRUE(facility.IsEnabled());
  EXPECT_TRUE(matchTree.IsVisible());
  EXPECT_FALSE(genreTree.IsVisible());
  EXPECT_FALSE(search.IsEnabled());
  facility.UserType("　"_sj);  // blanks only
  EXPECT_FALSE(search.IsEnabled());
  facility.UserType("寿司"_sj);
  ASSERT_TRUE(search.IsEnabled());
  EXPECT_TRUE(Enter(page, facility));
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  page.Sync();
  EXPECT_EQ("該当業種"_sjv, Item(page, kCaption).GetWindowText());
  const HTREEITEM sushi = FindItem(matchTree, "寿司"_sj);
  ASSERT_NE(HTREEITEM{0}, sushi);
  EXPECT_EQ(1, CheckImage(matchTree, sushi));

  // Ticking the kind lists its listings; a double-click shows one.
  ClickCheckBox(matchTree, sushi);
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  page.Sync();
  EXPECT_EQ(2, CheckImage(matchTree, sushi));
  EXPECT_EQ("10101", Value(RequestsTo("t_frepoi").back(), "sjnrd"));
  ASSERT_EQ(1, list.GetCount());
  EXPECT_EQ(0u, RowText(list, 0).find("寿司太郎\r\n"_sj));
  list.SetCurSel(0);
  plat::SendMessage(page.Handle(), WM_COMMAND, MakeWParam(kList, LBN_SELCHANGE), 0);
  plat::SendMessage(page.Handle(), WM_COMMAND, MakeWParam(kList, LBN_DBLCLK), 0);
  EXPECT_EQ(page.Listings()[0].longitude, host_.lon);
  EXPECT_EQ(1, history_.GetCount(6));

  // Back to the complete list: a ticked kind searches without a word.
  ClickRadio(page, kSkinListRadio);
  EXPECT_EQ(2, page.Mode());
  EXPECT_TRUE(genreTree.IsVisible());
  EXPECT_EQ(0, list.GetCount());
  const HTREEITEM soba = FindItem(genreTree, "そば"_sj);
  ASSERT_NE(HTREEITEM{0}, soba);
  ClickCheckBox(genreTree, soba);
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  page.Sync();
  EXPECT_EQ(2, CheckImage(genreTree, soba));
  EXPECT_EQ("", Value(RequestsTo("t_frepoi").back(), "frewd"));
  EXPECT_TRUE(Item(page, kClearButton).IsEnabled());

  Press(page, kClearButton);
  EXPECT_EQ(0, list.GetCount());
  EXPECT_EQ(1, CheckImage(genreTree, soba));
}

TEST_F(TPWindowsTest, NearPageTicksKindsIntoColouredBranchesAndShowsAListing) {
  host_.lon = SearchService::kCentreLon;
  host_.lat = SearchService::kCentreLat;
  palette_->ShowPage(kPageTPNear);  // loads the kind list
  CDodeZezeNearSearchPage& page = *palette_->TPNearPage();
  using namespace tpnear_ids;
  auto& method = ItemAs<plat::ctl::ComboBox>(page, kMethodCombo);
  auto& kinds = ItemAs<plat::ctl::TreeView>(page, kKindTree);
  auto& results = ItemAs<plat::ctl::TreeView>(page, kResultTree);
  EXPECT_TRUE(Item(page, kCountUnit).IsVisible());
  EXPECT_EQ("5", Item(page, kValueCombo).GetWindowText());
  method.SetCurSel(1);
  plat::SendMessage(page.Handle(), WM_COMMAND, MakeWParam(kMethodCombo, CBN_SELCHANGE), 0);
  EXPECT_TRUE(Item(page, kMetreUnit).IsVisible());
  EXPECT_FALSE(Item(page, kCountUnit).IsVisible());
  EXPECT_EQ("1000", Item(page, kValueCombo).GetWindowText());

  const HTREEITEM sushi = FindItem(kinds, "寿司"_sj);
  const HTREEITEM clinic = FindItem(kinds, "内科医院"_sj);
  ASSERT_NE(HTREEITEM{0}, sushi);
  ASSERT_NE(HTREEITEM{0}, clinic);
  ClickCheckBox(kinds, sushi);
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  ClickCheckBox(kinds, clinic);
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  page.Sync();
  EXPECT_EQ(2, CheckImage(kinds, sushi));
  EXPECT_EQ("1000", Value(RequestsTo("t_nearpoi").back(), "rad"));
  // One branch per kind, its ball in the colour of its icons.
  HTREEITEM branch = results.GetChildItem(TVI_ROOT);
  ASSERT_NE(HTREEITEM{0}, branch);
  EXPECT_EQ("寿司"_sjv, results.GetItemText(branch));
  EXPECT_EQ(1, CheckImage(results, branch));
  const HTREEITEM listing = results.GetChildItem(branch);
  EXPECT_EQ("寿司太郎  ℡03-1234-5678   東京都千代田区丸の内"_sjv, results.GetItemText(listing));
  branch = results.GetNextSiblingItem(branch);
  ASSERT_NE(HTREEITEM{0}, branch);
  EXPECT_EQ(2, CheckImage(results, branch));
  EXPECT_EQ("2 件"_sjv, Item(page, kCountText).GetWindowText());

  // Enter on a listing frames it with the search centre and keeps it.
  results.SelectItem(listing);
  EXPECT_TRUE(Enter(page, results));
  EXPECT_EQ(1, history_.GetCount(6));
  EXPECT_FALSE(host_.framed.empty());

  // Unticking a kind removes its branch.
  ClickCheckBox(kinds, sushi);
  page.Sync();
  EXPECT_EQ(1, CheckImage(kinds, sushi));
  EXPECT_EQ(HTREEITEM{0}, FindItem(results, "寿司"_sj));
  EXPECT_EQ("1 件"_sjv, Item(page, kCountText).GetWindowText());

  Press(page, kClearButton);
  EXPECT_EQ(HTREEITEM{0}, results.GetChildItem(TVI_ROOT));
  EXPECT_EQ(1, CheckImage(kinds, clinic));
  EXPECT_TRUE(method.IsEnabled());
}

TEST_F(TPWindowsTest, TelPageFocusFollowsShowingAnswersAndTheSingleHit) {
  palette_->ShowPage(kPageTPTel);
  CDodeZezeTelSearchPage& page = *palette_->TPTelPage();
  using namespace tptel_ids;
  auto& number = ItemAs<plat::ctl::ComboBox>(page, kNumber);
  auto& list = ItemAs<CGridListBox>(page, kList);
  // Hidden while the focus is inside: the entry has it when the page is back.
  list.SetFocus();
  ASSERT_TRUE(Focused(list));
  palette_->ShowPage(kPageTPName);
  palette_->ShowPage(kPageTPTel);
  EXPECT_TRUE(Focused(number));

  // An answer with listings focuses the list.
  AnswerTel(2);
  number.SetFocus();
  number.UserType("03-1234-5678");
  EXPECT_TRUE(Enter(page, number));
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  EXPECT_TRUE(Focused(list));
  EXPECT_EQ(0, host_.focused);
  Press(page, kClearButton);
  EXPECT_TRUE(Focused(number));

  // A single hit is shown at once: the main window has the focus, not the list.
  AnswerTel(1);
  number.UserType("03-1234-5678");
  EXPECT_TRUE(Enter(page, number));
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  EXPECT_EQ(1, host_.focused);
  EXPECT_FALSE(Focused(list));
}

TEST_F(TPWindowsTest, NamePageFocusFollowsModesAnswersAndAMissingPrefecture) {
  palette_->ShowPage(kPageTPName);
  CDodeZezeSearchPage& page = *palette_->TPNamePage();
  using namespace tpname_ids;
  auto& facility = ItemAs<plat::ctl::ComboBox>(page, kFacilityCombo);
  auto& business = ItemAs<plat::ctl::ComboBox>(page, kBusinessCombo);
  auto& matchTree = ItemAs<plat::ctl::TreeView>(page, kMatchTree);
  auto& genreTree = ItemAs<plat::ctl::TreeView>(page, kGenreTree);
  auto& list = ItemAs<CGridListBox>(page, kList);

  // Without a prefecture a ticked kind is refused and the tree keeps the focus.
  const HTREEITEM soba = FindItem(genreTree, "そば"_sj);
  ASSERT_NE(HTREEITEM{0}, soba);
  ClickCheckBox(genreTree, soba);
  EXPECT_EQ(1u, host_.messages.size());
  EXPECT_TRUE(Focused(genreTree));

  CSearchPalette::SetPrefectureIndex(13);
  ClickRadio(page, kSkinBusinessRadio);
  EXPECT_TRUE(Focused(business));
  business.UserType("そば"_sj);
  EXPECT_TRUE(Enter(page, business));  // filtered here: the first kind is chosen and focused
  EXPECT_TRUE(Focused(matchTree));
  EXPECT_EQ(matchTree.GetChildItem(TVI_ROOT), matchTree.GetSelectedItem());

  ClickRadio(page, kSkinFacilityRadio);
  EXPECT_TRUE(Focused(facility));
  facility.UserType("寿司"_sj);
  EXPECT_TRUE(Enter(page, facility));
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  EXPECT_TRUE(Focused(matchTree));
  EXPECT_EQ(matchTree.GetChildItem(TVI_ROOT), matchTree.GetSelectedItem());
  ClickCheckBox(matchTree, FindItem(matchTree, "寿司"_sj));
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  EXPECT_TRUE(Focused(list));
  Press(page, kClearButton);
  EXPECT_TRUE(Focused(facility));

  ClickRadio(page, kSkinListRadio);
  EXPECT_TRUE(Focused(genreTree));
  EXPECT_EQ(genreTree.GetChildItem(TVI_ROOT), genreTree.GetSelectedItem());
}

TEST_F(TPWindowsTest, NearPageFocusGoesToTheNewBranchAndOnToTheMapAfterADoubleClick) {
  host_.lon = SearchService::kCentreLon;
  host_.lat = SearchService::kCentreLat;
  palette_->ShowPage(kPageTPNear);
  CDodeZezeNearSearchPage& page = *palette_->TPNearPage();
  using namespace tpnear_ids;
  auto& kinds = ItemAs<plat::ctl::TreeView>(page, kKindTree);
  auto& results = ItemAs<plat::ctl::TreeView>(page, kResultTree);
  ClickCheckBox(kinds, FindItem(kinds, "寿司"_sj));
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  ClickCheckBox(kinds, FindItem(kinds, "内科医院"_sj));
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0; }));
  // The second answer's branch has its first listing chosen, in the focused tree.
  EXPECT_TRUE(Focused(results));
  const HTREEITEM second = results.GetNextSiblingItem(results.GetChildItem(TVI_ROOT));
  ASSERT_NE(HTREEITEM{0}, second);
  EXPECT_EQ(results.GetChildItem(second), results.GetSelectedItem());

  // A double-click on a branch only opens or closes it.
  DoubleClick(results, second);
  EXPECT_EQ(0, host_.focused);
  kinds.SetFocus();
  results.SetFocus();
  EXPECT_TRUE(Focused(results));
  EXPECT_EQ(0, host_.focused);

  // A double-click on a listing shows it; the next time the tree takes the
  // focus it passes it on to the main window, once.
  const HTREEITEM listing = results.GetChildItem(results.GetChildItem(TVI_ROOT));
  DoubleClick(results, listing);
  EXPECT_EQ(1, host_.focused);
  EXPECT_EQ(1, history_.GetCount(6));
  kinds.SetFocus();
  results.SetFocus();
  EXPECT_TRUE(Pump([&] { return host_.focused == 2; }));
  kinds.SetFocus();
  results.SetFocus();
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(2, host_.focused);
}

// The splitter bar between the upper and the lower pane of a page, dragged
// with the mouse as the bar receives it (positions in the bar's client
// coordinates).
TEST_F(TPWindowsTest, SplitterBarsDragWithinTheirLimitsAndResizeThePanes) {
  struct Case {
    int page;
    int upper, lower;  // the panes' control ids (the name page's two trees move together)
  };
  for (const Case& c : {Case{kPageTPName, tpname_ids::kGenreTree, tpname_ids::kList},
                        Case{kPageTPNear, tpnear_ids::kKindTree, tpnear_ids::kResultTree}}) {
    SCOPED_TRACE(c.page);
    palette_->ShowPage(c.page);
    CSkinDlg& page = c.page == kPageTPName ? static_cast<CSkinDlg&>(*palette_->TPNamePage())
                                           : static_cast<CSkinDlg&>(*palette_->TPNearPage());
    CSplitterBar& bar = c.page == kPageTPName ? palette_->TPNamePage()->Splitter()
                                                          : palette_->TPNearPage()->Splitter();
    auto rect = [&](plat::ctl::Control& control) { return searchpage::RectInParent(page, control); };
    auto& upper = Item(page, c.upper);
    auto& lower = Item(page, c.lower);
    const RECT upper0 = rect(upper), lower0 = rect(lower), bar0 = rect(bar);
    ASSERT_EQ(bar0.top, upper0.bottom);
    EXPECT_EQ(bar.LimitTop(), upper0.top + 10);

    // Over the bar the sizing cursor.
    bar.SendMessage(WM_SETCURSOR, static_cast<WPARAM>(bar.Handle()), MakeLParam(HTCLIENT, WM_MOUSEMOVE));
    EXPECT_EQ(plat::LoadStandardCursor(IDC_SIZENS), plat::GetCursor());

    // Pressed and moved up 30 pixels: a dark line follows, the panes wait.
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(20, 1));
    ASSERT_TRUE(bar.Dragging());
    EXPECT_EQ(bar0.top, bar.LineTop());
    bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(20, -29));
    EXPECT_EQ(bar0.top - 30, bar.LineTop());
    EXPECT_EQ(upper0.bottom, rect(upper).bottom);
    plat::WindowImage shot;
    ASSERT_TRUE(plat::RenderWindow(page.Handle(), &shot));
    EXPECT_EQ(CSplitterBar::kLineColor, shot.Pixel(page.GetClientRect().right / 2, bar0.top - 30));
    EXPECT_EQ(CSplitterBar::kLineColor, shot.Pixel(2, bar0.top - 30));
    bar.SendMessage(WM_LBUTTONUP, 0, MakeLParam(20, -29));
    EXPECT_FALSE(bar.Dragging());
    EXPECT_EQ(bar0.top - 30, rect(bar).top);
    EXPECT_EQ(bar0.top - 30, rect(upper).bottom);
    EXPECT_EQ(lower0.top - 30, rect(lower).top);
    EXPECT_EQ(lower0.bottom, rect(lower).bottom);
    if (c.page == kPageTPName)
      EXPECT_EQ(bar0.top - 30, rect(Item(page, tpname_ids::kMatchTree)).bottom);

    // Far up and far down: the line stops at the limits, the panes keep 10 pixels.
    for (int y : {-5000, 5000}) {
      bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(20, 1));
      bar.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(20, y));
      EXPECT_EQ(y < 0 ? bar.LimitTop() : bar.LimitBottom(), bar.LineTop());
      bar.SendMessage(WM_LBUTTONUP, 0, MakeLParam(20, y));
      const RECT pane = rect(y < 0 ? upper : lower);
      EXPECT_EQ(10, pane.bottom - pane.top) << y;
    }

    // A taller page shares the change half and half, the odd pixel below.
    const RECT before = rect(upper), lowerBefore = rect(lower);
    const RECT at = searchpage::RectInParent(*palette_, page);
    page.Move(RECT{at.left, at.top, at.right, at.bottom + 21});
    EXPECT_EQ(10, (rect(upper).bottom - rect(upper).top) - (before.bottom - before.top));
    EXPECT_EQ(11, (rect(lower).bottom - rect(lower).top) - (lowerBefore.bottom - lowerBefore.top));
  }
}

}  // namespace
}  // namespace servicetest

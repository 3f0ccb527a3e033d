// The report list view: columns inserted and deleted with the rows' texts;
// the multiple selection by presses and keys, column-title presses and
// sorting.
#include "platform/controls/list_view.h"

#include <functional>
#include <string>
#include <vector>

#include "platform/controls/system_metrics.h"
#include "platform/controls/tree_view.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_image.h"
#include "tests/platform/controls/controls_test_util.h"

namespace plat::testing {
namespace {

class ListViewTest : public ControlsTest {};

TEST_F(ListViewTest, DeletingAColumnTakesItsCellsAlong) {
  ParentWindow parent;
  ASSERT_TRUE(parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, 0, 0));
  ctl::ListView list;
  ASSERT_TRUE(list.Create(WS_VISIBLE, RECT{0, 0, 300, 200}, parent.Handle(), 7));
  list.InsertColumn(0, "A", LVCFMT_LEFT, 40);
  list.InsertColumn(1, "B", LVCFMT_LEFT, 50);
  list.InsertColumn(2, "C", LVCFMT_LEFT, 60);
  const int row = list.InsertItem(-1, "a");
  list.SetItemText(row, 1, "b");
  list.SetItemText(row, 2, "c");

  EXPECT_FALSE(list.DeleteColumn(3));
  EXPECT_FALSE(list.DeleteColumn(-1));
  ASSERT_TRUE(list.DeleteColumn(1));
  ASSERT_EQ(list.GetColumnCount(), 2);
  EXPECT_EQ(list.GetColumnTitle(0), "A");
  EXPECT_EQ(list.GetColumnTitle(1), "C");
  EXPECT_EQ(list.GetColumnTitle(2), "");
  EXPECT_EQ(list.GetColumnWidth(1), 60);
  EXPECT_EQ(list.GetItemText(row, 0), "a");
  EXPECT_EQ(list.GetItemText(row, 1), "c");
  ASSERT_TRUE(list.DeleteColumn(0));
  ASSERT_TRUE(list.DeleteColumn(0));
  EXPECT_EQ(list.GetColumnCount(), 0);
  // Columns again over the row that stayed.
  list.InsertColumn(0, "D", LVCFMT_LEFT, 40);
  EXPECT_EQ(list.GetItemCount(), 1);
}

// Five rows "r0".."r4" under two columns of 50 pixels each.
class ListViewRowsTest : public ListViewTest {
 protected:
  void SetUp() override {
    ListViewTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300}, 0, 0));
    ASSERT_TRUE(list_.Create(WS_VISIBLE, RECT{0, 0, 300, 300}, parent_.Handle(), 7));
    list_.InsertColumn(0, "A", LVCFMT_LEFT, 50);
    list_.InsertColumn(1, "B", LVCFMT_LEFT, 50);
    for (int i = 0; i < 5; ++i) list_.SetItemData(list_.InsertItem(-1, "r" + std::to_string(i)), 100 + i);
  }
  void Press(int row, UINT keys) {
    const int y = list_.GetHeaderHeight() + row * list_.GetRowHeight() + 1;
    list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MakeLParam(5, y));
  }
  void Key(UINT vk, unsigned modifiers) {
    ctl::MSG msg{list_.Handle(), WM_KEYDOWN, vk, 0};
    ctl::DispatchKeyMessage(msg, modifiers);
  }
  std::string Selected() const {
    std::string s;
    for (int i = list_.GetNextItem(-1, LVNI_SELECTED); i >= 0; i = list_.GetNextItem(i, LVNI_SELECTED))
      s += std::to_string(i);
    return s;
  }
  std::vector<NMLISTVIEW> Notes(UINT code) const {
    std::vector<NMLISTVIEW> out;
    for (const NMLISTVIEW& nm : parent_.notes)
      if (nm.hdr.code == code) out.push_back(nm);
    return out;
  }
  // The notifications' records live only while they are sent: kept here.
  class Parent : public ParentWindow {
   public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
      if (msg == WM_NOTIFY && lParam != 0) {
        NMLISTVIEW nm{};
        nm.hdr = *reinterpret_cast<const NMHDR*>(lParam);
        if (nm.hdr.code != NM_DBLCLK) nm = *reinterpret_cast<const NMLISTVIEW*>(lParam);
        notes.push_back(nm);
      }
      return ParentWindow::WindowProc(msg, wParam, lParam);
    }
    std::vector<NMLISTVIEW> notes;
  };
  Parent parent_;
  ctl::ListView list_;
};

// With grid lines a line of the button face colour runs under every row
// place, rows or not, and at the right edge of every column; without them
// the same pixels are the window's colour.
TEST_F(ListViewRowsTest, GridLinesRuleRowsAndColumnsDownToTheBottom) {
  const int header = list_.GetHeaderHeight(), h = list_.GetRowHeight();
  const int below = header + 7 * h - 1;  // under the seventh row place: past the five rows
  ASSERT_LT(below, 300);
  for (bool grid : {false, true}) {
    SCOPED_TRACE(grid ? "grid lines" : "none");
    list_.SetExtendedStyle(grid ? LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT : 0);
    WindowImage image;
    ASSERT_TRUE(RenderWindow(list_.Handle(), &image));
    const COLORREF line = grid ? ctl::GetSysColor(COLOR_BTNFACE) : ctl::GetSysColor(COLOR_WINDOW);
    EXPECT_EQ(image.Pixel(200, header + h - 1), line) << "under the first row, past the columns";
    EXPECT_EQ(image.Pixel(30, below), line) << "under an empty row place";
    EXPECT_EQ(image.Pixel(49, below - h / 2), line) << "the first column's edge";
    EXPECT_EQ(image.Pixel(99, 290), line) << "the second column's edge at the bottom";
    EXPECT_EQ(image.Pixel(200, below - h / 2), ctl::GetSysColor(COLOR_WINDOW)) << "between the lines";
  }
}

// Each step acts on the state the steps before it left: the rows selected
// afterwards and the selection mark.
TEST_F(ListViewRowsTest, MultipleSelectionByPressesAndKeys) {
  list_.SetMultipleSelection(true);
  struct Step {
    const char* what;
    std::function<void()> act;
    const char* selected;
    int mark;
  };
  const std::vector<Step> steps = {
      {"press", [&] { Press(1, 0); }, "1", 1},
      {"shift press extends from the last plain press", [&] { Press(3, MK_SHIFT); }, "123", 3},
      {"ctrl press flips a row", [&] { Press(2, MK_CONTROL); }, "13", 2},
      {"ctrl press adds a row", [&] { Press(4, MK_CONTROL); }, "134", 4},
      {"shift up runs from the ctrl-pressed row", [&] { Key(VK_UP, MK_SHIFT); }, "34", 3},
      {"shift home", [&] { Key(VK_HOME, MK_SHIFT); }, "01234", 0},
      {"down alone", [&] { Key(VK_DOWN, 0); }, "1", 1},
      {"shift end", [&] { Key(VK_END, MK_SHIFT); }, "1234", 4},
      {"plain press", [&] { Press(0, 0); }, "0", 0},
      {"program selects another row too", [&] { list_.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED); }, "02", 2},
      {"program deselects one", [&] { list_.SetItemState(0, 0, LVIS_SELECTED); }, "2", 2},
  };
  for (const Step& s : steps) {
    s.act();
    EXPECT_EQ(Selected(), s.selected) << s.what;
    EXPECT_EQ(list_.GetSelectedCount(), static_cast<int>(std::string(s.selected).size())) << s.what;
    EXPECT_EQ(list_.GetSelectionMark(), s.mark) << s.what;
  }
  // Every user step told the parent; the program's did not.
  EXPECT_EQ(Notes(LVN_ITEMCHANGED).size(), 9u);
  EXPECT_EQ(list_.GetItemState(2, LVIS_SELECTED | LVIS_FOCUSED), LVIS_SELECTED | LVIS_FOCUSED);
  EXPECT_EQ(list_.GetItemState(3, LVIS_SELECTED), 0u);
}

// Without multiple selection modifier keys change nothing: one row at a time.
TEST_F(ListViewRowsTest, SingleSelectionIgnoresModifiers) {
  Press(1, 0);
  Press(3, MK_SHIFT);
  EXPECT_EQ(Selected(), "3");
  Press(2, MK_CONTROL);
  Key(VK_DOWN, MK_SHIFT);
  EXPECT_EQ(Selected(), "3");
  list_.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
  EXPECT_EQ(Selected(), "0");
  EXPECT_EQ(list_.GetSelectedCount(), 1);
}

// A press on a column title tells the parent the column (and selects
// nothing); sorting carries texts, data, the selection and the mark along
// and keeps equal rows in their order.
TEST_F(ListViewRowsTest, ColumnTitlePressAndSorting) {
  list_.SetMultipleSelection(true);
  list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(70, 2));
  list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(10, 2));
  list_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(200, 2));  // right of the titles
  const std::vector<NMLISTVIEW> clicks = Notes(LVN_COLUMNCLICK);
  ASSERT_EQ(clicks.size(), 2u);
  EXPECT_EQ(clicks[0].iSubItem, 1);
  EXPECT_EQ(clicks[1].iSubItem, 0);
  EXPECT_EQ(clicks[0].hdr.idFrom, 7u);
  EXPECT_EQ(Selected(), "");

  const char* keys[] = {"b", "a", "b", "c", "a"};
  for (int i = 0; i < 5; ++i) list_.SetItemText(i, 1, keys[i]);
  Press(1, 0);
  Press(3, MK_CONTROL);  // rows r1 (a) and r3 (c), mark on r3
  list_.SortItems([&](int a, int b) { return list_.GetItemText(a, 1).compare(list_.GetItemText(b, 1)); });
  std::string order, data;
  for (int i = 0; i < 5; ++i) {
    order += list_.GetItemText(i, 0) + " ";
    data += std::to_string(list_.GetItemData(i)) + " ";
  }
  EXPECT_EQ(order, "r1 r4 r0 r2 r3 ");
  EXPECT_EQ(data, "101 104 100 102 103 ");
  EXPECT_EQ(Selected(), "04");
  EXPECT_EQ(list_.GetSelectionMark(), 4);
  // The run of a Shift press starts at the moved anchor.
  Press(2, MK_SHIFT);
  EXPECT_EQ(Selected(), "234");
  // A double click is told as such and changes nothing itself.
  list_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(5, list_.GetHeaderHeight() + 1));
  EXPECT_EQ(Notes(NM_DBLCLK).size(), 1u);
  EXPECT_EQ(Selected(), "234");
}

}  // namespace
}  // namespace plat::testing

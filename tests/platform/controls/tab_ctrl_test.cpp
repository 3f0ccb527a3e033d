#include "platform/controls/tab_ctrl.h"

#include "tests/platform/controls/controls_test_util.h"

namespace plat::testing {
namespace {

using TabCtrlTest = ControlsTest;

// Eleven tabs in a control narrower than their row: one row that runs past
// the right edge, or with TCS_MULTILINE rows that each fit, in order, turned
// round so that the selected tab's row is the lowest.
TEST_F(TabCtrlTest, MultiLineTabsWrapIntoRowsThatFitTheWidth) {
  ParentWindow parent;
  ASSERT_TRUE(parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 400, 300}, 0, 0));
  for (const bool multi : {false, true}) {
    SCOPED_TRACE(multi ? "multi-line" : "one row");
    ctl::TabCtrl tabs;
    ASSERT_TRUE(tabs.Create(WS_VISIBLE | (multi ? TCS_MULTILINE : 0u), RECT{0, 0, 200, 200}, parent.Handle(), 5));
    for (int i = 0; i < 11; ++i) tabs.InsertItem(i, "tab " + std::to_string(i));
    RECT first{}, last{};
    ASSERT_TRUE(tabs.GetItemRect(0, &first));
    ASSERT_TRUE(tabs.GetItemRect(10, &last));
    if (!multi) {
      EXPECT_EQ(1, tabs.GetRowCount());
      EXPECT_GT(last.right, 200);
      continue;
    }
    const int rows = tabs.GetRowCount();
    EXPECT_GT(rows, 1);
    // The first tab is selected: its row is the lowest, the last tab's row
    // stands right above it.
    for (int i = 1; i < 11; ++i) {
      RECT r{};
      ASSERT_TRUE(tabs.GetItemRect(i, &r));
      EXPECT_LE(r.bottom, first.bottom) << i;
    }
    EXPECT_EQ(last.bottom, first.top);
    // A press on a tab of an upper row selects it and brings its row down,
    // next to the page: the rows stand in their order again.
    tabs.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam((last.left + last.right) / 2, (last.top + last.bottom) / 2));
    EXPECT_EQ(10, tabs.GetCurSel());
    ASSERT_TRUE(tabs.GetItemRect(0, &first));
    ASSERT_TRUE(tabs.GetItemRect(10, &last));
    EXPECT_EQ(2, first.top);
    int row = 0;
    RECT previous = first;
    for (int i = 0; i < 11; ++i) {
      RECT r{};
      ASSERT_TRUE(tabs.GetItemRect(i, &r));
      EXPECT_LE(r.right, 200 - 2) << i;
      EXPECT_EQ(RectHeight(first), RectHeight(r)) << i;
      if (i > 0 && r.top != previous.top) {
        ++row;
        EXPECT_EQ(previous.bottom, r.top) << i;  // the next row starts below
        EXPECT_EQ(2, r.left) << i;
      } else if (i > 0) {
        EXPECT_EQ(previous.right, r.left) << i;
      }
      previous = r;
    }
    EXPECT_EQ(rows, row + 1);
    EXPECT_EQ(2 + rows * RectHeight(first), last.bottom);
    // Wider, the rows become fewer.
    tabs.Move(RECT{0, 0, 390, 200});
    EXPECT_LT(tabs.GetRowCount(), rows);
  }
}

}  // namespace
}  // namespace plat::testing

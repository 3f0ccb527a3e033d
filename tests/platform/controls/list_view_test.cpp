// The report list view: columns inserted and deleted with the rows' texts.
#include "platform/controls/list_view.h"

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

}  // namespace
}  // namespace plat::testing

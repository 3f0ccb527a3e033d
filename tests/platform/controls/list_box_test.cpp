// The list box: measuring and drawing requests, selection by mouse and
// keys with notifications, scrolling, item data and removal.
#include "platform/controls/list_box.h"

#include "platform/text/sjis_literal.h"
#include "platform/window/virtual_keys.h"
#include "tests/platform/controls/controls_test_util.h"

using namespace plat::literals;

namespace plat::testing {
namespace {

// Answers WM_MEASUREITEM with 20 pixels and keeps a copy of each request.
class DrawParent : public ParentWindow {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg == WM_MEASUREITEM) {
      auto* m = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      // Copied before the height is filled in, so the copy shows the request as the list sent it.
      measured.push_back(*m);
      // Writing through lParam is the answer itself; the rows of 20 pixels are what the
      // coordinates in the tests below rely on.
      m->itemHeight = 20;
    }
    if (msg == WM_DRAWITEM) {
      const auto* d = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      // Checked while the request is being handled; the tests later read just the plain fields of
      // the copies.
      EXPECT_NE(d->hDC, nullptr);
      drawn.push_back(*d);
    }
    return ParentWindow::WindowProc(msg, wParam, lParam);
  }
  std::vector<MEASUREITEMSTRUCT> measured;
  std::vector<DRAWITEMSTRUCT> drawn;
};

class ListBoxTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 300}, 0, 0));
  }
  // Eight items in a list 100 pixels high: five in view.
  void Make(ctl::ListBox& lb, std::uint32_t style) {
    ASSERT_TRUE(lb.Create(WS_VISIBLE | style, RECT{10, 10, 110, 110}, parent_.Handle(), 9));
    for (int i = 0; i < 8; ++i) {
      // The items are "A" to "H" with data 100 to 107, so an item can be recognised after its
      // index has shifted. A failed ASSERT here leaves Make but not the test that called it.
      ASSERT_EQ(lb.AddString(std::string(1, static_cast<char>('A' + i))), i);
      lb.SetItemData(i, static_cast<std::uintptr_t>(100 + i));
    }
  }
  // Clears the old requests, then forces a repaint at once, so the result holds the requests of
  // this pass.
  std::vector<DRAWITEMSTRUCT> Paint(ctl::ListBox& lb) {
    parent_.drawn.clear();
    lb.Invalidate(true);
    lb.Update();
    return parent_.drawn;
  }
  // Lists every WM_COMMAND code in order without looking at the control id. Clearing parent_.seen
  // starts a new count.
  std::vector<UINT> Notes() const {
    std::vector<UINT> out;
    for (const Seen& s : parent_.Of(WM_COMMAND)) out.push_back(HiWord(s.wParam));
    return out;
  }
  DrawParent parent_;
};

TEST_F(ListBoxTest, MeasuresAtCreationAndDrawsTheItemsInView) {
  ctl::ListBox lb;
  Make(lb, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
  // One request serves the whole list, although eight items were added.
  ASSERT_EQ(parent_.measured.size(), 1u);
  EXPECT_EQ(parent_.measured[0].CtlType, ODT_LISTBOX);
  EXPECT_EQ(parent_.measured[0].CtlID, 9u);
  EXPECT_EQ(parent_.measured[0].itemID, 0u);
  EXPECT_EQ(lb.GetItemHeight(), 20);

  lb.SetCurSel(2);
  auto drawn = Paint(lb);
  ASSERT_EQ(drawn.size(), 5u);
  for (UINT i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(drawn[i].CtlType, ODT_LISTBOX);
    EXPECT_EQ(drawn[i].CtlID, 9u);
    EXPECT_EQ(drawn[i].itemID, i);
    EXPECT_EQ(drawn[i].itemAction, ODA_DRAWENTIRE);
    EXPECT_EQ(drawn[i].hwndItem, lb.Handle());
    EXPECT_EQ(drawn[i].itemData, 100u + i);
    const RECT r = drawn[i].rcItem;
    // Rectangles are relative to the list, not the parent: item 3 spans 60 to 80 and the full
    // width of 100.
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{0, int(20 * i), 100, int(20 * i + 20)}));
    // Masked, because the focus bit is the subject of the next check.
    EXPECT_EQ(drawn[i].itemState & ODS_SELECTED, i == 2 ? ODS_SELECTED : 0u);
  }

  // With the focus the selected item also gets ODS_FOCUS.
  lb.SetFocus();
  // Whether the list gets the focus depends on the window being active, so this part runs only if
  // it did.
  if (lb.HasFocus()) {
    drawn = Paint(lb);
    ASSERT_EQ(drawn.size(), 5u);
    EXPECT_EQ(drawn[2].itemState, ODS_SELECTED | ODS_FOCUS);
    EXPECT_EQ(drawn[1].itemState, 0u);
  }

  // Scrolled to the last page: items 3..7; the top index stops there.
  EXPECT_EQ(lb.SetTopIndex(6), 0);
  // Eight items with five in view give 8 - 5 = 3 as the highest top index, so the 6 asked for is
  // cut to 3.
  EXPECT_EQ(lb.GetTopIndex(), 3);
  drawn = Paint(lb);
  ASSERT_EQ(drawn.size(), 5u);
  EXPECT_EQ(drawn[0].itemID, 3u);
  EXPECT_EQ(drawn[0].rcItem.top, 0);
  EXPECT_EQ(drawn[4].itemID, 7u);
}

TEST_F(ListBoxTest, ClicksAndKeysSelectAndNotify) {
  ctl::ListBox lb;
  Make(lb, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY);
  lb.SetCurSel(1);  // by the program: nobody is told
  EXPECT_TRUE(Notes().empty());

  // Row 2 covers y 40 to 59, so 45 hits it. The release that follows must not notify a second
  // time.
  lb.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 45));
  lb.SendMessage(WM_LBUTTONUP, 0, MakeLParam(5, 45));
  EXPECT_EQ(lb.GetCurSel(), 2);
  EXPECT_EQ(Notes(), std::vector<UINT>{LBN_SELCHANGE});
  EXPECT_EQ(parent_.Of(WM_COMMAND)[0].lParam, static_cast<LPARAM>(lb.Handle()));
  EXPECT_EQ(LoWord(parent_.Of(WM_COMMAND)[0].wParam), 9);

  struct Step {
    UINT vk;
    int sel, top;
  };
  // The steps build on one another, starting from item 2 with top index 0. A page moves by four,
  // one less than the five in view: 3 + 4 = 7, and at the end 7 - 4 = 3. The view scrolls just as
  // far as the selection needs, so going up to 6 leaves the top at 3.
  const Step steps[] = {{VK_DOWN, 3, 0}, {VK_NEXT, 7, 3}, {VK_UP, 6, 3}, {VK_HOME, 0, 0}, {VK_END, 7, 3}, {VK_PRIOR, 3, 3}};
  for (const Step& s : steps) {
    SCOPED_TRACE(s.vk);
    parent_.seen.clear();
    lb.SendMessage(WM_KEYDOWN, s.vk, 1);
    EXPECT_EQ(lb.GetCurSel(), s.sel);
    EXPECT_EQ(lb.GetTopIndex(), s.top);
    EXPECT_EQ(Notes(), std::vector<UINT>{LBN_SELCHANGE});
  }
  parent_.seen.clear();
  lb.SendMessage(WM_KEYDOWN, VK_PRIOR, 1);  // page up from 3: four items up
  lb.SendMessage(WM_KEYDOWN, VK_UP, 1);     // already the first item: no change
  EXPECT_EQ(lb.GetCurSel(), 0);
  // Two keys but one notification: the first stops at item 0 instead of going to -1, and the
  // second finds nothing to change.
  EXPECT_EQ(Notes(), std::vector<UINT>{LBN_SELCHANGE});

  parent_.seen.clear();
  // y 25 is row 1 while item 0 is selected, so the change is told before the double click.
  lb.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(5, 25));
  EXPECT_EQ(lb.GetCurSel(), 1);
  EXPECT_EQ(Notes(), (std::vector<UINT>{LBN_SELCHANGE, LBN_DBLCLK}));

  // Below the last item: nothing happens.
  parent_.seen.clear();
  lb.ResetContent();
  lb.AddString("x");
  // y 85 would be row 4, but the list now holds one item.
  lb.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(5, 85));
  EXPECT_EQ(lb.GetCurSel(), -1);
  EXPECT_TRUE(Notes().empty());
}

TEST_F(ListBoxTest, ExtendedSelectionByCtrlAndShiftPresses) {
  ctl::ListBox lb;
  Make(lb, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS | LBS_NOTIFY | LBS_EXTENDEDSEL);
  // Aims five pixels into the row. This holds while the top index is 0, as it stays in this test.
  auto press = [&](int row, UINT keys) { lb.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON | keys, MakeLParam(5, row * 20 + 5)); };
  press(1, 0);
  press(3, MK_SHIFT);  // the run 1-3
  EXPECT_EQ((std::vector<int>{1, 2, 3}), lb.GetSelItems());
  press(2, MK_CONTROL);  // flips 2
  EXPECT_EQ((std::vector<int>{1, 3}), lb.GetSelItems());
  // The caret goes to the pressed row even though the press deselected it.
  EXPECT_EQ(2, lb.GetCurSel());  // the caret
  EXPECT_EQ(2, lb.SendMessage(LB_GETSELCOUNT, 0, 0));
  int items[4] = {};
  // wParam is the room in the buffer: two items are selected, one is copied, and the result is the
  // number copied.
  EXPECT_EQ(1, lb.SendMessage(LB_GETSELITEMS, 1, reinterpret_cast<LPARAM>(items)));
  EXPECT_EQ(1, items[0]);
  // Each of the three presses notifies once, including the one that deselected an item.
  EXPECT_EQ(3u, Notes().size());
  // Every selected item is drawn selected.
  int selectedDrawn = 0;
  for (const DRAWITEMSTRUCT& d : Paint(lb)) selectedDrawn += (d.itemState & ODS_SELECTED) != 0 ? 1 : 0;
  EXPECT_EQ(2, selectedDrawn);
  // A plain press or the program's choice selects one item alone, and
  // removal keeps the selection with its items.
  press(0, 0);
  EXPECT_EQ(std::vector<int>{0}, lb.GetSelItems());
  // Index -1 addresses all items.
  lb.SetSel(-1, true);
  EXPECT_EQ(8u, lb.GetSelItems().size());
  lb.SetSel(4, false);
  lb.DeleteString(0);
  // With item 0 gone, the deselected item 4 is now 3 and the still selected item 5 is now 4.
  EXPECT_FALSE(lb.GetSel(3));
  EXPECT_TRUE(lb.GetSel(4));
  lb.SetCurSel(5);
  EXPECT_EQ(std::vector<int>{5}, lb.GetSelItems());
  // Here wParam is the new state and lParam the index; 9 is past the seven items left.
  EXPECT_EQ(LB_ERR, lb.SendMessage(LB_SETSEL, 1, 9));
}

TEST_F(ListBoxTest, WheelScrollsThreeItemsANotchWithoutNotifying) {
  ctl::ListBox lb;
  Make(lb, LBS_OWNERDRAWFIXED | LBS_NOTIFY);
  // The distance is in the high word, and a negative one scrolls down: from 0 to 3, already the
  // last possible top index.
  lb.SendMessage(WM_MOUSEWHEEL, MakeWParam(0, -WHEEL_DELTA), MakeLParam(50, 50));
  EXPECT_EQ(lb.GetTopIndex(), 3);
  lb.SendMessage(WM_MOUSEWHEEL, MakeWParam(0, -WHEEL_DELTA), MakeLParam(50, 50));
  EXPECT_EQ(lb.GetTopIndex(), 3);  // the last page is in view
  lb.SendMessage(WM_MOUSEWHEEL, MakeWParam(0, WHEEL_DELTA / 2), MakeLParam(50, 50));
  EXPECT_EQ(lb.GetTopIndex(), 3);  // half a notch waits for the other half
  lb.SendMessage(WM_MOUSEWHEEL, MakeWParam(0, WHEEL_DELTA / 2), MakeLParam(50, 50));
  EXPECT_EQ(lb.GetTopIndex(), 0);
  EXPECT_TRUE(Notes().empty());
}

TEST_F(ListBoxTest, ItemDataTextDeleteAndReset) {
  ctl::ListBox lb;
  Make(lb, LBS_OWNERDRAWFIXED | LBS_HASSTRINGS);
  EXPECT_EQ(lb.GetCount(), 8);
  EXPECT_EQ(lb.SendMessage(LB_GETITEMDATA, 5, 0), 105);
  EXPECT_EQ(lb.SetItemData(5, 0xDEADBEEF), 0);
  EXPECT_EQ(lb.GetItemData(5), 0xDEADBEEFu);
  // The eight items end at index 7, so 8 is the first invalid one.
  EXPECT_EQ(lb.SendMessage(LB_GETITEMDATA, 8, 0), LB_ERR);
  EXPECT_EQ(lb.SetItemData(-1, 1), LB_ERR);

  EXPECT_EQ(lb.InsertString(1, "東京都"_sj), 1);
  char buffer[16];
  // Three characters of two bytes each; the length leaves out the terminator.
  EXPECT_EQ(lb.SendMessage(LB_GETTEXT, 1, reinterpret_cast<LPARAM>(buffer)), 6);
  EXPECT_EQ(std::string(buffer), "東京都"_sj);
  EXPECT_EQ(lb.SendMessage(LB_GETTEXTLEN, 1, 0), 6);
  // The new item starts with data 0 and does not take over the 101 of "B", which moved to index 2.
  EXPECT_EQ(lb.GetItemData(1), 0u);
  // An index beyond the end is refused, not turned into an append.
  EXPECT_EQ(lb.InsertString(20, "x"), LB_ERR);

  lb.SetCurSel(4);  // "D"
  // The result is the number of items left, 9 - 1 = 8.
  EXPECT_EQ(lb.DeleteString(1), 8);  // an item above the selection: it moves up with its item
  EXPECT_EQ(lb.GetCurSel(), 3);
  EXPECT_EQ(lb.GetText(3), "D");
  EXPECT_EQ(lb.GetItemData(3), 103u);
  EXPECT_EQ(lb.DeleteString(3), 7);  // the selected item: no selection left
  EXPECT_EQ(lb.GetCurSel(), -1);
  EXPECT_EQ(lb.GetText(3), "E");
  // Seven items remain, so the last valid index is 6.
  EXPECT_EQ(lb.DeleteString(7), LB_ERR);

  // With seven items the top index can reach 2, so the reset below has a scrolled view to undo.
  lb.SetTopIndex(2);
  lb.ResetContent();
  EXPECT_EQ(lb.GetCount(), 0);
  EXPECT_EQ(lb.GetCurSel(), -1);
  EXPECT_EQ(lb.GetTopIndex(), 0);
  EXPECT_TRUE(Paint(lb).empty());

  // Owner-drawn without LBS_HASSTRINGS: the "string" is the item data.
  ctl::ListBox raw;
  ASSERT_TRUE(raw.Create(WS_VISIBLE | LBS_OWNERDRAWFIXED, RECT{120, 10, 220, 110}, parent_.Handle(), 10));
  // Without strings lParam is kept as a number and not read as a pointer to text.
  EXPECT_EQ(raw.SendMessage(LB_ADDSTRING, 0, 0x1234), 0);
  EXPECT_EQ(raw.GetItemData(0), 0x1234u);
  EXPECT_EQ(raw.GetText(0), "");
}

}  // namespace
}  // namespace plat::testing

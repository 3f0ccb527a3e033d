// The tree view: stable item ids, the user's expand and drag gestures, and
// the rich edit's CP932 positions.
#include <QApplication>
#include <QTest>

#include <functional>

#include "platform/controls/rich_edit.h"
#include "platform/controls/tree_view.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/window/virtual_keys.h"
#include "tests/platform/controls/controls_test_util.h"

using namespace plat::literals;

namespace plat::testing {
namespace {

// Keeps a copy of every tree notification while it is valid.
class TreeParent : public ParentWindow {
 public:
  // The order of the branches matters: messages that carry a structure other than NMTREEVIEW must
  // be dealt with before the copy into `notes`. The flags below then decide the answer; a nonzero
  // result refuses the change the tree is about to make.
  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    if (msg == WM_NOTIFY && l != 0) {
      // Every WM_NOTIFY structure begins with an NMHDR, so the code can be read before the full
      // type is known.
      const UINT code = reinterpret_cast<const NMHDR*>(l)->code;
      // The answer goes back through the sender's own structure. Returning here keeps these
      // queries out of `notes`, so a test that counts entries is not disturbed by how often the
      // tree asks.
      if (code == TVN_GETDISPINFO) {
        reinterpret_cast<NMTVDISPINFO*>(l)->item.cChildren = childrenAnswer;
        return 0;
      }
      // Copying an NMTREEVIEW from a bare NMHDR would read past its end, so double clicks are only
      // counted. Another notification with a smaller structure would need its own branch here too.
      if (code == NM_DBLCLK) ++doubleClicks;  // an NMHDR alone
      else notes.push_back(*reinterpret_cast<const NMTREEVIEW*>(l));
      // The note is already stored by now, so a refused attempt still shows up in `notes`.
      if (code == TVN_SELCHANGING) return keepSelection ? 1 : 0;
      if (code == TVN_ITEMEXPANDING && refuseExpanding) return 1;
      // Fills the item while the tree is still in the middle of opening it, so the tree is
      // re-entered here. The check for a first child keeps a second opening from adding another
      // "filled".
      if (code == TVN_ITEMEXPANDING && fillOnExpanding && tree != nullptr) {
        const HTREEITEM item = reinterpret_cast<const NMTREEVIEW*>(l)->itemNew.hItem;
        if (tree->GetChildItem(item) == 0) tree->InsertItem("filled", item);
      }
    }
    return ParentWindow::WindowProc(msg, w, l);
  }
  // In order of arrival, from the last clear() on. The copies are shallow: codes, handles, actions
  // and points stay usable, but a text pointer inside must not be followed later.
  std::vector<NMTREEVIEW> notes;
  int doubleClicks = 0;
  bool keepSelection = false;
  bool refuseExpanding = false;
  bool fillOnExpanding = false;
  // The count given for items inserted with I_CHILDRENCALLBACK; 0 means no children and so no
  // button.
  int childrenAnswer = 0;
  // Not owned; the fixture points it at its own tree once that exists.
  ctl::TreeView* tree = nullptr;
};

// Fixture with one visible tree inside a recording parent. Tests act on `tree_` through messages
// or calls, then read what the parent was told through Notes(). GoogleTest builds a new fixture
// for each test, so flags set on `parent_` need no reset.
class TreeViewTest : public ControlsTest {
 protected:
  void SetUp() override {
    ControlsTest::SetUp();
    ASSERT_TRUE(parent_.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, 0, 0));
    // Items at the root get a button only with TVS_LINESATROOT beside TVS_HASBUTTONS; the tests
    // that press the button of a root item depend on both.
    ASSERT_TRUE(tree_.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, RECT{0, 0, 200, 160}, parent_.Handle(), 7));
    parent_.tree = &tree_;
  }
  // The child window goes before its parent, and both before the base fixture ends.
  void TearDown() override {
    tree_.Destroy();
    parent_.Destroy();
    ControlsTest::TearDown();
  }
  // Filters by code and returns copies, so call it again after each new action. Tests clear
  // `parent_.notes` first when earlier steps have already announced something.
  std::vector<NMTREEVIEW> Notes(UINT code) {
    std::vector<NMTREEVIEW> out;
    for (const NMTREEVIEW& nm : parent_.notes) {
      if (nm.hdr.code == code) out.push_back(nm);
    }
    return out;
  }
  // In client coordinates, as mouse messages want them. The `true` asks for the label's rectangle
  // instead of the whole row's.
  POINT LabelCentre(HTREEITEM item) {
    RECT r{};
    EXPECT_TRUE(tree_.GetItemRect(item, &r, true));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // The button stands in the indent step just left of the label, so half a step back from the
  // label's edge is its middle: a label at 40 with an indent of 20 gives x = 30.
  POINT ButtonCentre(HTREEITEM item) {
    RECT r{};
    EXPECT_TRUE(tree_.GetItemRect(item, &r, true));
    return POINT{r.left - tree_.GetIndent() / 2, (r.top + r.bottom) / 2};
  }
  // Row number counted from the top of the view: with rows 16 high, a top of 48 gives 3. An item
  // inside a shut parent has no rectangle and gives -1; a row scrolled a full height or more above
  // the view is negative as well.
  int RowOfLeaf(HTREEITEM item) {
    RECT r{};
    return tree_.GetItemRect(item, &r, false) ? r.top / tree_.GetItemHeight() : -1;
  }

  // Declared before `tree_`, so that it is destroyed after it.
  TreeParent parent_;
  ctl::TreeView tree_;
};

TEST_F(TreeViewTest, DeletedIdsAreNeverReusedAndCallsNamingThemAreDropped) {
  const HTREEITEM a = tree_.InsertItem("a");
  const HTREEITEM child = tree_.InsertItem("child", a);
  ASSERT_NE(a, 0u);
  ASSERT_NE(child, 0u);
  // The count of 0 below shows that the child went with its parent, so both ids are dead from here
  // on.
  ASSERT_TRUE(tree_.DeleteItem(a));  // with its child
  EXPECT_EQ(tree_.GetCount(), 0);
  const HTREEITEM b = tree_.InsertItem("b");
  const HTREEITEM c = tree_.InsertItem("c");
  EXPECT_NE(b, a);
  EXPECT_NE(b, child);
  EXPECT_NE(c, child);
  // Every call that names the deleted items does nothing.
  EXPECT_FALSE(tree_.SetItemText(a, "x"));
  EXPECT_FALSE(tree_.SetItemData(child, 5));
  EXPECT_FALSE(tree_.SelectItem(child));
  EXPECT_FALSE(tree_.SetItemState(a, TVIS_EXPANDED, TVIS_EXPANDED));
  EXPECT_FALSE(tree_.DeleteItem(child));
  EXPECT_EQ(tree_.InsertItem("under a", a), 0u);
  // A dead insert-after item makes the insert fail; the new item is not put at the end instead.
  // The count of 2 below confirms that neither failed insert left anything behind.
  EXPECT_EQ(tree_.InsertItem("after child", TVI_ROOT, child), 0u);
  EXPECT_EQ(tree_.GetItemText(a), "");
  EXPECT_EQ(tree_.GetCount(), 2);
  EXPECT_EQ(tree_.GetSelectedItem(), 0u);
}

TEST_F(TreeViewTest, ButtonExpandsWithNotificationsAndAVetoKeepsItShut) {
  const HTREEITEM a = tree_.InsertItem("a");
  const HTREEITEM child = tree_.InsertItem("child", a);
  // A shut item's children are not rows, so 0 here means "shut" (there is no other root item to
  // follow). The same check after each press tells whether the item opened or closed.
  EXPECT_EQ(tree_.GetNextVisibleItem(a), 0u);
  RECT row{};
  ASSERT_TRUE(tree_.GetItemRect(a, &row, false));
  RECT label{};
  ASSERT_TRUE(tree_.GetItemRect(a, &label, true));
  // Also used for the second tree below: its first item has the same depth and the same styles, so
  // its button lies at the same point.
  const POINT button{label.left - tree_.GetIndent() / 2, (row.top + row.bottom) / 2};
  UINT where = 0;
  EXPECT_EQ(tree_.HitTest(button, &where), a);
  EXPECT_EQ(where, TVHT_ONITEMBUTTON);

  tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(button.x, button.y));
  EXPECT_EQ(tree_.GetNextVisibleItem(a), child);
  ASSERT_EQ(Notes(TVN_ITEMEXPANDED).size(), 1u);
  EXPECT_EQ(Notes(TVN_ITEMEXPANDED)[0].action, TVE_EXPAND);
  EXPECT_EQ(Notes(TVN_ITEMEXPANDED)[0].itemNew.hItem, a);

  // Collapse, then a parent that vetoes: the item stays shut.
  tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(button.x, button.y));
  EXPECT_EQ(tree_.GetNextVisibleItem(a), 0u);
  // Refuses the opening through the return value alone, and records nothing.
  class Veto : public ParentWindow {
    LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
      if (msg == WM_NOTIFY && reinterpret_cast<const NMHDR*>(l)->code == TVN_ITEMEXPANDING) return 1;
      return ParentWindow::WindowProc(msg, w, l);
    }
  } veto;
  ASSERT_TRUE(veto.CreateEx(0, "", WS_POPUP, RECT{0, 0, 100, 100}, 0, 0));
  // Declared after `veto`, so it is destroyed before its parent when the test ends.
  ctl::TreeView other;
  ASSERT_TRUE(other.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, RECT{0, 0, 100, 100}, veto.Handle(), 8));
  const HTREEITEM x = other.InsertItem("x");
  other.InsertItem("y", x);
  other.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(button.x, button.y));
  EXPECT_EQ(other.GetItemState(x, TVIS_EXPANDED), 0u);
}

TEST_F(TreeViewTest, SelectionChangesNameTheOldItemAndCanBeRefused) {
  const HTREEITEM a = tree_.InsertItem("apple");
  const HTREEITEM b = tree_.InsertItem("banana");
  tree_.SelectItem(a);
  parent_.notes.clear();
  parent_.keepSelection = true;
  const POINT p = LabelCentre(b);
  // The press is refused, so the selection must still be the old item afterwards.
  tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x, p.y));
  EXPECT_EQ(tree_.GetSelectedItem(), a);
  EXPECT_FALSE(tree_.SelectItem(b));  // the program is refused as well
  EXPECT_EQ(tree_.GetSelectedItem(), a);
  // One note for the refused click and one for the refused call; SelectItem(a) above is not
  // counted because the notes were cleared after it.
  ASSERT_EQ(Notes(TVN_SELCHANGING).size(), 2u);
  EXPECT_EQ(Notes(TVN_SELCHANGING)[0].itemOld.hItem, a);
  EXPECT_EQ(Notes(TVN_SELCHANGING)[0].itemNew.hItem, b);
  EXPECT_TRUE(Notes(TVN_SELCHANGED).empty());
  parent_.keepSelection = false;
  // Now allowed, the double-click message selects the item by itself, without a plain press before
  // it, and is also reported once as NM_DBLCLK.
  tree_.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(p.x, p.y));
  EXPECT_EQ(tree_.GetSelectedItem(), b);
  ASSERT_EQ(Notes(TVN_SELCHANGED).size(), 1u);
  EXPECT_EQ(Notes(TVN_SELCHANGED)[0].itemOld.hItem, a);
  EXPECT_EQ(parent_.doubleClicks, 1);
}

// Every change of the selection is announced with its cause: the user's
// click and key, the program's call, and a collapse that hides the
// selected item (which moves the selection to the collapsed item).
TEST_F(TreeViewTest, EveryChangeOfTheSelectionIsAnnouncedWithItsCause) {
  const HTREEITEM a = tree_.InsertItem("apple");
  const HTREEITEM a1 = tree_.InsertItem("apple one", a);
  const HTREEITEM b = tree_.InsertItem("banana");
  // Opened so that the rows are apple, apple one, banana; the Up key from banana then lands on the
  // child.
  tree_.Expand(a, TVE_EXPAND);
  // The cases run in order on one tree, each starting from the selection the one before left:
  // `from` is always the previous `to`. Moving or removing a case means adjusting its neighbours.
  const struct {
    const char* how;
    std::function<void()> act;
    HTREEITEM from, to;
    UINT cause;
  } cases[] = {
      {"program", [&] { tree_.SelectItem(a1); }, 0, a1, TVC_UNKNOWN},
      {"click", [&] { const POINT p = LabelCentre(b); tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x, p.y)); },
       a1, b, TVC_BYMOUSE},
      {"key", [&] { tree_.SendMessage(WM_KEYDOWN, VK_UP, 0); }, b, a1, TVC_BYKEYBOARD},
      {"collapse by code", [&] { tree_.Expand(a, TVE_COLLAPSE); }, a1, a, TVC_UNKNOWN},
      {"program again", [&] { tree_.SelectItem(a1); }, a, a1, TVC_UNKNOWN},  // opens its parent
      {"collapse by key", [&] { tree_.SendMessage(WM_KEYDOWN, VK_LEFT, 0); }, a1, a, TVC_BYKEYBOARD},
      {"program to nothing", [&] { tree_.SelectItem(0); }, a, 0, TVC_UNKNOWN},
  };
  for (const auto& c : cases) {
    parent_.notes.clear();
    c.act();
    EXPECT_EQ(tree_.GetSelectedItem(), c.to) << c.how;
    // Filtered by code because some cases also open or close the parent, and those notices land in
    // the same list.
    const std::vector<NMTREEVIEW> changing = Notes(TVN_SELCHANGING), changed = Notes(TVN_SELCHANGED);
    ASSERT_EQ(changing.size(), 1u) << c.how;
    ASSERT_EQ(changed.size(), 1u) << c.how;
    EXPECT_EQ(changed[0].itemOld.hItem, c.from) << c.how;
    EXPECT_EQ(changed[0].itemNew.hItem, c.to) << c.how;
    EXPECT_EQ(changing[0].action, c.cause) << c.how;
    EXPECT_EQ(changed[0].action, c.cause) << c.how;
  }
  // Selecting the selected item again announces nothing.
  parent_.notes.clear();
  // The last case left nothing selected, so 0 is the current selection here.
  tree_.SelectItem(0);
  EXPECT_TRUE(parent_.notes.empty());
}

// Selecting or showing an item inside collapsed parents opens each of them
// as the user would, outermost first, so the parent can fill it; a parent
// that refuses leaves the item hidden.
TEST_F(TreeViewTest, ReachingAHiddenItemOpensEachParentWithItsNotices) {
  // Three calls that must each bring a hidden leaf into view by the same path.
  const struct {
    const char* how;
    std::function<bool(HTREEITEM)> reach;
  } ways[] = {
      {"SelectItem", [&](HTREEITEM i) { return tree_.SelectItem(i); }},
      {"EnsureVisible", [&](HTREEITEM i) { return tree_.EnsureVisible(i); }},
      {"SelectSetFirstVisible", [&](HTREEITEM i) { return tree_.SelectSetFirstVisible(i); }},
  };
  for (const auto& way : ways) {
    // Each way starts from shut parents again. The notes are cleared only after the tree is
    // rebuilt, so nothing from the clean-up or the inserts is counted.
    tree_.DeleteAllItems();
    const HTREEITEM top = tree_.InsertItem("top");
    const HTREEITEM middle = tree_.InsertItem("middle", top);
    const HTREEITEM leaf = tree_.InsertItem("leaf", middle);
    parent_.notes.clear();
    EXPECT_TRUE(way.reach(leaf)) << way.how;
    EXPECT_GE(RowOfLeaf(leaf), 0) << way.how;
    std::vector<std::pair<UINT, HTREEITEM>> seen;
    for (const NMTREEVIEW& nm : parent_.notes) {
      // SelectItem announces the change of selection as well; only the openings are compared here.
      if (nm.hdr.code == TVN_ITEMEXPANDING || nm.hdr.code == TVN_ITEMEXPANDED) {
        EXPECT_EQ(nm.action, TVE_EXPAND) << way.how;
        seen.emplace_back(nm.hdr.code, nm.itemNew.hItem);
      }
    }
    // The outer parent must be finished before the inner one starts, since a parent that fills
    // items on demand may only then have the inner one ready.
    const std::vector<std::pair<UINT, HTREEITEM>> expected = {
        {TVN_ITEMEXPANDING, top}, {TVN_ITEMEXPANDED, top}, {TVN_ITEMEXPANDING, middle}, {TVN_ITEMEXPANDED, middle}};
    EXPECT_EQ(seen, expected) << way.how;
  }
  // A refused expansion: the parent stays shut and the leaf hidden.
  tree_.DeleteAllItems();
  const HTREEITEM top = tree_.InsertItem("top");
  const HTREEITEM leaf = tree_.InsertItem("leaf", top);
  parent_.refuseExpanding = true;
  // The result is not checked, only that the item stayed shut and the leaf has no row.
  tree_.EnsureVisible(leaf);
  EXPECT_EQ(tree_.GetItemState(top, TVIS_EXPANDED), 0u);
  EXPECT_EQ(RowOfLeaf(leaf), -1);
}

// An item with children announced shows its button before they are
// inserted; opening it lets the parent fill it. The count may also come
// from the parent, asked each time.
TEST_F(TreeViewTest, AnnouncedChildrenShowTheButtonBeforeTheyAreInserted) {
  TVINSERTSTRUCT flagged;
  flagged.item.mask = TVIF_TEXT | TVIF_CHILDREN;
  flagged.item.pszText = "flagged";
  // Claims a child that does not exist yet: enough for a button, while GetChildItem still finds
  // nothing until the parent fills the item.
  flagged.item.cChildren = 1;
  const HTREEITEM a = tree_.InsertItem(flagged);
  TVINSERTSTRUCT asked = flagged;
  asked.item.pszText = "asked";
  // No count is kept for this item; the tree asks the parent with TVN_GETDISPINFO, which answers
  // `childrenAnswer`.
  asked.item.cChildren = I_CHILDRENCALLBACK;
  const HTREEITEM b = tree_.InsertItem(asked);
  const HTREEITEM plain = tree_.InsertItem("plain");
  parent_.childrenAnswer = 1;
  for (const HTREEITEM item : {a, b}) {
    UINT where = 0;
    const POINT button = ButtonCentre(item);
    EXPECT_EQ(tree_.HitTest(button, &where), item);
    EXPECT_EQ(where, TVHT_ONITEMBUTTON);
    parent_.fillOnExpanding = true;
    tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(button.x, button.y));
    // The child was inserted during TVN_ITEMEXPANDING, so it is already there, and shown, when the
    // press returns.
    ASSERT_NE(tree_.GetChildItem(item), 0u);
    EXPECT_EQ(tree_.GetNextVisibleItem(item), tree_.GetChildItem(item));
  }
  UINT where = 0;
  tree_.HitTest(ButtonCentre(plain), &where);
  EXPECT_NE(where, TVHT_ONITEMBUTTON);
  // By now `b` holds the inserted "filled", yet its button must go: for a callback item the
  // parent's answer counts, not the children present.
  parent_.childrenAnswer = 0;  // the parent found none after all
  tree_.Expand(b, TVE_COLLAPSE);
  tree_.HitTest(ButtonCentre(b), &where);
  EXPECT_NE(where, TVHT_ONITEMBUTTON);
  TVITEM read;
  read.mask = TVIF_CHILDREN;
  read.hItem = b;
  ASSERT_TRUE(tree_.GetItem(read));
  // Reading gives back the callback marker as it was set, not the 0 the parent would answer.
  EXPECT_EQ(read.cChildren, I_CHILDRENCALLBACK);
}

// The rows shown and both scroll ranges follow every change: inserts under
// an open, a shut and a hidden parent, opening and shutting, deletions and
// a longer label. Each is checked against a tree built afresh with the same
// items, shown the same way.
TEST_F(TreeViewTest, RowsAndScrollRangesFollowEveryChange) {
  // Follows the shown items from the root until 0, so children of shut items do not appear.
  const auto rows = [](const ctl::TreeView& t) {
    std::vector<std::string> out;
    for (HTREEITEM i = t.GetRootItem(); i != 0; i = t.GetNextVisibleItem(i)) out.push_back(t.GetItemText(i));
    return out;
  };
  // Only range and page of each bar; the scroll position is left out, as it depends on the path
  // taken and not on the items.
  const auto ranges = [](const ctl::TreeView& t) {
    SCROLLINFO v{}, h{};
    t.GetScrollInfo(SB_VERT, &v);
    t.GetScrollInfo(SB_HORZ, &h);
    return std::vector<int>{v.nMax, static_cast<int>(v.nPage), h.nMax, static_cast<int>(h.nPage)};
  };
  // The same items in a second tree, whose rows and widths are then all
  // walked again (a shown item deleted).
  const auto fresh = [&](const std::function<void(ctl::TreeView&)>& build) {
    // Size and styles must match `tree_`, or pages and ranges would differ for that reason alone.
    // It shares the parent, whose notes this test does not read.
    ctl::TreeView t;
    EXPECT_TRUE(t.Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, RECT{0, 0, 200, 160}, parent_.Handle(), 8));
    build(t);
    t.DeleteItem(t.InsertItem("extra"));
    const std::pair<std::vector<std::string>, std::vector<int>> out{rows(t), ranges(t)};
    t.Destroy();
    return out;
  };
  // `tree_` has been changed step by step while the other tree is new, so a row count or width
  // that was not kept up to date shows as a difference at the step that caused it.
  const auto same = [&](const std::function<void(ctl::TreeView&)>& build, const char* step) {
    const auto want = fresh(build);
    EXPECT_EQ(rows(tree_), want.first) << step;
    EXPECT_EQ(ranges(tree_), want.second) << step;
  };
  const std::string longName(60, 'w');
  // Handles in `tree_`, set only by the live build; handles of the comparison trees mean nothing
  // here.
  HTREEITEM open = 0, shut = 0, inner = 0;
  // The steps up to `upTo`, on a tree by the handles it gives.
  const auto build = [&](ctl::TreeView& t, std::size_t upTo, bool live) {
    // Cumulative: upTo = 3 performs steps 1, 2 and 3. Each line must do exactly what the case of
    // the same number does in the switch below, or the comparison fails without a fault in the
    // tree.
    HTREEITEM o = t.InsertItem("open");
    HTREEITEM s = t.InsertItem("shut");
    HTREEITEM in = t.InsertItem("inner", s);
    t.Expand(o, TVE_EXPAND);
    if (live) open = o, shut = s, inner = in;
    for (int i = 0; i < 12 && upTo >= 1; ++i) t.InsertItem("row " + std::to_string(i), o);
    if (upTo >= 2) t.InsertItem("hidden", in);
    if (upTo >= 3) t.InsertItem(longName, s);
    if (upTo >= 4) t.Expand(s, TVE_EXPAND);
    if (upTo >= 5) t.Expand(in, TVE_EXPAND);
    if (upTo >= 6) t.InsertItem(longName + "x", in, TVI_FIRST);
    // Removes "row 0", so the first child that step 8 renames is "row 1".
    if (upTo >= 7) t.DeleteItem(t.GetChildItem(o));
    if (upTo >= 8) t.SetItemText(t.GetChildItem(o), longName + longName);
    if (upTo >= 9) t.Expand(o, TVE_COLLAPSE);
    // Takes the two rows inside along. With "open" shut since step 9, the rows left are "open",
    // "shut" and the long one.
    if (upTo >= 10) t.DeleteItem(in);
  };
  build(tree_, 0, true);
  ASSERT_NE(inner, 0u);
  same([&](ctl::TreeView& t) { build(t, 0, false); }, "start");
  // Indexed by step number; the loop starts at 1, so the first entry only holds the place.
  const char* names[] = {"", "rows under an open item", "a row under a hidden item", "a long row under a shut item",
                         "the shut item opened", "the inner item opened", "a longer row first", "a row deleted",
                         "a label made longer", "the open item shut", "a shown sub-tree deleted"};
  for (std::size_t step = 1; step <= 10; ++step) {
    switch (step) {
      case 1: for (int i = 0; i < 12; ++i) tree_.InsertItem("row " + std::to_string(i), open); break;
      case 2: tree_.InsertItem("hidden", inner); break;
      case 3: tree_.InsertItem(longName, shut); break;
      case 4: tree_.Expand(shut, TVE_EXPAND); break;
      case 5: tree_.Expand(inner, TVE_EXPAND); break;
      case 6: tree_.InsertItem(longName + "x", inner, TVI_FIRST); break;
      case 7: tree_.DeleteItem(tree_.GetChildItem(open)); break;
      case 8: tree_.SetItemText(tree_.GetChildItem(open), longName + longName); break;
      case 9: tree_.Expand(open, TVE_COLLAPSE); break;
      case 10: tree_.DeleteItem(inner); break;
      default: break;
    }
    same([&](ctl::TreeView& t) { build(t, step, false); }, names[step]);
  }
}

// Home and End go to the first and the last shown item, Page Up and Page
// Down a page of shown rows (one row kept in view), each change announced
// as a key's; the hidden children of a collapsed item are passed over.
TEST_F(TreeViewTest, HomeEndAndThePageKeysMoveTheSelection) {
  // Keys below are sent to the widget that has Qt's focus, which needs an active window.
  QWidget* top = WidgetOf(parent_.Handle())->window();
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  std::vector<HTREEITEM> rows;
  for (int i = 0; i < 30; ++i) {
    rows.push_back(tree_.InsertItem("item " + std::to_string(i)));
    // This child is not put in `rows`, so a page step that counted it would land one item short of
    // the expected one.
    if (i == 5) tree_.InsertItem("hidden", rows.back());
  }
  // One row of overlap: if 10 rows fit, a page is 9, so Page Down from item 3 reaches item 12 and
  // Page Up from item 29 reaches item 20.
  const int page = tree_.GetVisibleCount() - 1;
  ASSERT_GT(page, 1);
  // Selected before the focus arrives, since a tree without a selection picks its first item on
  // focus.
  tree_.SelectItem(rows[3]);
  tree_.SetFocus();
  ASSERT_EQ(GetFocus(), tree_.Handle());
  const struct {
    const char* name;
    Qt::Key key;
    HTREEITEM to;
  } cases[] = {
      {"Page Down", Qt::Key_PageDown, rows[static_cast<std::size_t>(3 + page)]},
      {"End", Qt::Key_End, rows.back()},
      {"Page Down at the end", Qt::Key_PageDown, rows.back()},
      {"Page Up", Qt::Key_PageUp, rows[static_cast<std::size_t>(29 - page)]},
      {"Home", Qt::Key_Home, rows.front()},
      {"Page Up at the top", Qt::Key_PageUp, rows.front()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const HTREEITEM from = tree_.GetSelectedItem();
    parent_.notes.clear();
    QTest::keyClick(QApplication::focusWidget(), c.key);
    EXPECT_EQ(tree_.GetSelectedItem(), c.to);
    const std::vector<NMTREEVIEW> changed = Notes(TVN_SELCHANGED);
    // At either end the key has nowhere to go, and no change may be announced.
    if (c.to == from) {
      EXPECT_TRUE(changed.empty());
      continue;
    }
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0].action, TVC_BYKEYBOARD);
    EXPECT_EQ(changed[0].itemNew.hItem, c.to);
    RECT r{};
    // The whole row must lie inside the client area, so the move has to scroll as well as select.
    EXPECT_TRUE(tree_.GetItemRect(c.to, &r, false));
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.bottom, tree_.GetClientRect().bottom) << "the new selection is out of view";
  }
}

// With nothing selected, the first shown item becomes the current item as
// the tree takes the focus, or as a key reaches it, so the key acts on it.
TEST_F(TreeViewTest, TheFirstItemIsCurrentWhenTheTreeTakesTheKeys) {
  QWidget* top = WidgetOf(parent_.Handle())->window();
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  tree_.SetFocus();  // empty yet: nothing to select
  ASSERT_EQ(GetFocus(), tree_.Handle());
  const HTREEITEM a = tree_.InsertItem("apple");
  const HTREEITEM b = tree_.InsertItem("banana");
  EXPECT_EQ(tree_.GetSelectedItem(), 0u);
  QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
  EXPECT_EQ(tree_.GetSelectedItem(), b);  // the first was current, Down moved on
  tree_.SelectItem(0);
  // Takes the focus away, so that giving it back to the first tree is a real change of focus.
  ctl::TreeView other;
  ASSERT_TRUE(other.Create(WS_VISIBLE | WS_TABSTOP, RECT{200, 0, 300, 100}, parent_.Handle(), 8));
  other.SetFocus();
  // Cleared after the other tree has had the focus, so that only the return to the first tree is
  // counted.
  parent_.notes.clear();
  tree_.SetFocus();
  EXPECT_EQ(tree_.GetSelectedItem(), a);
  ASSERT_EQ(Notes(TVN_SELCHANGED).size(), 1u);
  EXPECT_EQ(Notes(TVN_SELCHANGED)[0].itemNew.hItem, a);
  other.Destroy();
}

TEST_F(TreeViewTest, PressAndMoveOnAnItemBeginsOneDrag) {
  const HTREEITEM a = tree_.InsertItem("apple");
  tree_.InsertItem("banana");
  const POINT p = LabelCentre(a);
  tree_.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x, p.y));
  EXPECT_EQ(tree_.GetSelectedItem(), a);
  tree_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(p.x + 2, p.y));  // not far enough
  EXPECT_TRUE(Notes(TVN_BEGINDRAG).empty());
  // Ten pixels from the press is far enough to start the drag; the further move after it belongs
  // to the same drag and must not announce another.
  tree_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(p.x, p.y + 10));
  tree_.SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(p.x, p.y + 20));
  ASSERT_EQ(Notes(TVN_BEGINDRAG).size(), 1u);
  EXPECT_EQ(Notes(TVN_BEGINDRAG)[0].itemNew.hItem, a);
  // The point reported is where the button went down, not where the move was noticed 10 pixels
  // lower.
  EXPECT_EQ(Notes(TVN_BEGINDRAG)[0].ptDrag.y, p.y);
  std::unique_ptr<ctl::DragImage> picture = tree_.CreateDragImage(a);
  ASSERT_NE(picture, nullptr);
  EXPECT_GT(picture->Picture().Width(), 10);
  EXPECT_EQ(tree_.CreateDragImage(0), nullptr);
}

TEST_F(TreeViewTest, RichEditPositionsAreCp932ByteOffsetsOfItsText) {
  ctl::RichEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE, RECT{0, 0, 200, 100}, parent_.Handle(), 9));
  // Byte offsets: the two kanji take 0-1 and 2-3, "ab" 4-5, CR LF 6-7 and "cd" 8-9. So 4 to 6
  // selects "ab", and 2 to 4 the second kanji.
  const std::string text = std::string("日本"_sj) + "ab\r\ncd";
  edit.SetWindowText(text);
  EXPECT_EQ(edit.GetWindowText(), text);
  edit.SetSel(4, 6);
  EXPECT_EQ(edit.GetSelText(), "ab");
  edit.SetSel(2, 4);
  EXPECT_EQ(edit.GetSelText(), "本"_sjv);
  EXPECT_EQ(edit.GetLineCount(), 2);
  EXPECT_EQ(edit.LineIndex(1), 8);  // after CR LF
  // Four bytes of kanji and two letters; the line break is not counted.
  EXPECT_EQ(edit.LineLength(0), 6);
  EXPECT_GT(edit.PosFromChar(8).y, edit.PosFromChar(0).y);
  EXPECT_GT(edit.PosFromChar(2).x, edit.PosFromChar(0).x);
  edit.Destroy();
}

TEST_F(TreeViewTest, RichEditLimitsTypingButNotSetText) {
  ctl::RichEdit edit;
  ASSERT_TRUE(edit.Create(WS_VISIBLE, RECT{0, 0, 200, 100}, parent_.Handle(), 9));
  // The limit counts characters while positions count bytes: "ab" and two kanji are 4 characters
  // but 6 bytes.
  edit.LimitText(4);
  edit.SetWindowText("abcdef");  // not limited
  EXPECT_EQ(edit.GetWindowText(), "abcdef");
  edit.SetWindowText("ab");
  edit.SetSel(2, 2);
  edit.ReplaceSel("日本"_sj);  // two characters: within the limit
  EXPECT_EQ(edit.GetWindowText(), std::string("ab") + "日本"_sj);
  // Byte 4 lies between the two kanji, not at the end, so the refused character must also leave
  // the text on both sides of it whole.
  edit.SetSel(4, 4);
  edit.ReplaceSel("x");  // a fifth character is taken back
  EXPECT_EQ(edit.GetWindowText(), std::string("ab") + "日本"_sj);
  // Read-only holds off the user's editing; the program can still set the text.
  edit.SetReadOnly(true);
  edit.SetBackgroundColor(RGB(255, 255, 150));
  edit.SetWindowText("still settable");
  EXPECT_EQ(edit.GetWindowText(), "still settable");
  edit.Destroy();
}

}  // namespace
}  // namespace plat::testing

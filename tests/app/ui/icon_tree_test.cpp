// The icon tree: drop rules, auto-scroll on the timer, the end-of-drag
// message, records, and downloaded icons that cannot be drawn.
#include "app/common/registered_messages.h"
#include "app/ui/controls/icon_painter.h"
#include "app/ui/controls/icon_tree.h"
#include "tests/app/ui/test_dialogs.h"
#include "tests/app/ui/ui_test_util.h"

namespace uitest {
namespace {

// A tree whose pointer position the test sets.
class TestTree : public CIconTree {
 public:
  // In screen coordinates, as the auto-scroll test derives it from the window rectangle.
  POINT cursor{0, 0};

 protected:
  // Replaces the real pointer, so timer ticks give the same result wherever the mouse is.
  POINT CursorPos() const override { return cursor; }
};

// Records what the tree asks to have drawn.
class RecordingPainter : public CIconPainter {
 public:
  // Notes the icon number and reports success, so a test can compare the exact list of icons
  // drawn.
  int DrawIcon(HDC, int, int, unsigned code, double, double) override {
    icons.push_back(static_cast<int>(code));
    return 1;
  }
  // Reports failure for each bitmap file, as for a picture that cannot be drawn.
  int DrawBitmapFile(HDC, int, int, const char*, int, int, double, double) override {
    ++bitmaps;
    return 0;
  }
  std::vector<int> icons;
  int bitmaps = 0;
};

// State image 1 marks an item as a folder in these tests; plain items are added with state 0.
constexpr UINT kFolder = IndexToStateImageMask(1);

class IconTreeTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    RegisterTestTemplates();
    ASSERT_TRUE(dlg_.Create());
  }
  void TearDown() override {
    // The tree is a child of the dialog, so it goes first, and the base class is torn down last.
    tree_.reset();
    dlg_.Destroy();
    UiTest::TearDown();
  }
  // F1 (folder) { A, B (folder) { C } }, F2 (folder), P; all open.
  void Build(std::uint32_t style) {
    // Replaces any earlier tree. The style is set before Create, and the branches are expanded
    // only after their children exist. Handles from an earlier Build are no longer valid.
    tree_ = std::make_unique<TestTree>();
    tree_->SetStyle(style);
    ASSERT_TRUE(tree_->Create(WS_VISIBLE | TVS_HASBUTTONS | TVS_LINESATROOT, RECT{0, 0, 220, 130}, dlg_.Handle(), 400));
    f1 = Add("F1", kFolder, TVI_ROOT);
    a = Add("A", 0, f1);
    b = Add("B", kFolder, f1);
    c = Add("C", 0, b);
    f2 = Add("F2", kFolder, TVI_ROOT);
    p = Add("P", 0, TVI_ROOT);
    tree_->Expand(f1, TVE_EXPAND);
    tree_->Expand(b, TVE_EXPAND);
  }
  // The text pointer doubles as the item's user data. The callers pass literals, which live as
  // long as the program, so a test can read the record back and see that it moved with its item.
  HTREEITEM Add(const char* text, UINT state, HTREEITEM parent) {
    names_.push_back(text);
    return tree_->InsertIconItem(TVIF_TEXT | TVIF_STATE, text, 0, 0, state, TVIS_STATEIMAGEMASK,
                                 const_cast<char*>(text), parent, TVI_LAST);
  }
  // The centre of the label alone, not of the whole row. The item has to be visible, that is, with
  // all its parents expanded; otherwise it has no rectangle and the expectation fails.
  POINT Centre(HTREEITEM item) {
    RECT r{};
    EXPECT_TRUE(tree_->GetItemRect(item, &r, true));
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  void Send(UINT msg, UINT flags, POINT pt) { tree_->SendMessage(msg, flags, MakeLParam(pt.x, pt.y)); }
  // Presses on the label and moves 6 pixels sideways, enough to count as a drag rather than a
  // click. The height stays the same, so the pointer is still on the item's row.
  void StartDrag(HTREEITEM item) {
    const POINT from = Centre(item);
    Send(WM_LBUTTONDOWN, MK_LBUTTON, from);
    Send(WM_MOUSEMOVE, MK_LBUTTON, POINT{from.x + 6, from.y});
  }
  // Drags the item to the point and drops it there; returns the number of
  // IconTree_EndDrag messages the dialog got.
  int DragTo(HTREEITEM item, POINT to) {
    StartDrag(item);
    Send(WM_MOUSEMOVE, MK_LBUTTON, to);
    Send(WM_LBUTTONUP, 0, to);
    return EndDrags();
  }
  // The message is posted, so pending events are processed before counting. The list is cleared
  // afterwards, and the next call counts only what came since.
  int EndDrags() {
    plat::Application::ProcessPendingEvents();
    int n = 0;
    for (UINT m : dlg_.registered) n += m == IconTree_EndDrag ? 1 : 0;
    dlg_.registered.clear();
    return n;
  }
  // Searches direct children only; parent 0 stands for the root. Returns 0 when no child has the
  // text.
  HTREEITEM Named(HTREEITEM parent, const char* text) {
    for (HTREEITEM i = tree_->GetChildItem(parent == 0 ? TVI_ROOT : parent); i != 0; i = tree_->GetNextSiblingItem(i)) {
      if (tree_->GetItemText(i) == text) return i;
    }
    return 0;
  }
  // Walks the siblings to the end; 0 for a parent without children. Parent 0 stands for the root
  // here too.
  HTREEITEM LastChild(HTREEITEM parent) {
    HTREEITEM last = 0;
    for (HTREEITEM i = tree_->GetChildItem(parent == 0 ? TVI_ROOT : parent); i != 0; i = tree_->GetNextSiblingItem(i)) last = i;
    return last;
  }

  RecordingDlg dlg_;
  std::unique_ptr<TestTree> tree_;
  std::vector<std::string> names_;
  // Refreshed by each Build. After a move, the handles of the dragged item and its children are
  // stale.
  HTREEITEM f1 = 0, a = 0, b = 0, c = 0, f2 = 0, p = 0;
};

TEST_F(IconTreeTest, DropRules) {
  struct Case {
    const char* name;
    const char* dragged;  // "A" or "B"
    const char* onto;     // an item, or "" for empty space
    const char* newParent;  // nullptr: nothing moves; "" the root
  };
  const Case cases[] = {
      {"onto itself", "A", "A", nullptr},
      {"onto its parent", "A", "F1", nullptr},
      {"onto its own descendant", "B", "C", nullptr},
      {"onto a folder: last child of the folder", "A", "F2", "F2"},
      {"onto a plain top-level item: last top-level item", "A", "P", ""},
      {"onto a plain item in a folder: last child of that folder", "A", "C", "B"},
      {"onto empty space: last top-level item", "A", "", ""},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    // A drop changes the tree, so each case starts from a fresh one.
    Build(0xF);
    const std::map<std::string, HTREEITEM> items{{"A", a}, {"B", b}, {"C", c}, {"F1", f1}, {"F2", f2}, {"P", p}};
    const HTREEITEM dragged = items.at(k.dragged);
    const HTREEITEM oldParent = tree_->GetParentItem(dragged);
    // The point for empty space has to lie below the six rows and still inside the tree's height
    // of 130.
    const POINT to = *k.onto != 0 ? Centre(items.at(k.onto)) : POINT{100, 125};
    const int posted = DragTo(dragged, to);
    // nullptr and the empty string differ: the first expects no move at all, the second a move to
    // the top level.
    if (k.newParent == nullptr) {
      EXPECT_EQ(posted, 0);
      EXPECT_TRUE(tree_->ItemExists(dragged));
      EXPECT_EQ(tree_->GetParentItem(dragged), oldParent);
    } else {
      EXPECT_EQ(posted, 1);  // once
      // A move inserts a new item and deletes the old one, so the old handle must be dead and the
      // new one comes from MovedItem. For A dropped on C, the new item is the last child of B, the
      // folder that holds C.
      EXPECT_FALSE(tree_->ItemExists(dragged));
      // An empty name becomes 0, which LastChild reads as the root.
      const HTREEITEM parent = *k.newParent != 0 ? items.at(k.newParent) : 0;
      const HTREEITEM moved = tree_->MovedItem();
      EXPECT_EQ(LastChild(parent), moved);
      EXPECT_EQ(tree_->GetItemText(moved), k.dragged);
      // The string_view makes this compare the characters and not the two pointers.
      EXPECT_EQ(static_cast<const char*>(tree_->GetItemUserData(moved)), std::string_view(k.dragged));
      EXPECT_EQ(tree_->OldParent(), oldParent);
      EXPECT_EQ(tree_->GetSelectedItem(), moved);
    }
    EXPECT_FALSE(tree_->Dragging());
    tree_.reset();
  }
}

TEST_F(IconTreeTest, DraggedSubTreeMovesWithItsRecords) {
  Build(0xF);
  const int posted = DragTo(b, Centre(f2));
  EXPECT_EQ(posted, 1);
  const HTREEITEM movedB = Named(f2, "B");
  ASSERT_NE(movedB, 0u);
  const HTREEITEM movedC = Named(movedB, "C");
  ASSERT_NE(movedC, 0u);
  EXPECT_EQ(static_cast<const char*>(tree_->GetItemUserData(movedC)), std::string_view("C"));
  // Levels count from 1: F2 is 1, the moved B is 2 and its child C is 3.
  EXPECT_EQ(tree_->GetItemLevel(movedC), 3);
  // The children are made anew as well, so the old handle of C is gone, not just that of B.
  EXPECT_FALSE(tree_->ItemExists(c));
}

TEST_F(IconTreeTest, TopLevelItemsOfAFixedTreeOnlySelect) {
  Build(0xF);
  EXPECT_EQ(DragTo(f2, Centre(p)), 0);
  EXPECT_TRUE(tree_->ItemExists(f2));
  EXPECT_EQ(tree_->GetSelectedItem(), f2);
  EXPECT_EQ(tree_->GetParentItem(f2), 0u);
  // No drag picture was made, so the press and moves ended as a plain selection.
  EXPECT_EQ(tree_->DragPicture(), nullptr);
}

TEST_F(IconTreeTest, ADropWhoseItemWasDeletedDuringTheDragMovesNothing) {
  Build(0xF);
  StartDrag(a);
  ASSERT_TRUE(tree_->Dragging());
  EXPECT_TRUE(tree_->DeleteIconItem(a, false));  // an answer removed it meanwhile
  // Taken after the deletion, because the rows below the deleted item have moved up.
  const POINT to = Centre(f2);
  Send(WM_MOUSEMOVE, MK_LBUTTON, to);
  Send(WM_LBUTTONUP, 0, to);
  EXPECT_EQ(EndDrags(), 0);
  // F2 stays empty: the drop must not bring the deleted item back.
  EXPECT_EQ(tree_->GetChildItem(f2), 0u);
  EXPECT_FALSE(tree_->Dragging());
}

TEST_F(IconTreeTest, PointerHeldBelowTheTreeMovesTheDropTargetOneItemPerTick) {
  Build(0x2);
  // Makes 18 rows, more than the tree's 130 pixels can show, so there is something to scroll.
  for (int i = 0; i < 12; ++i) Add("more", 0, TVI_ROOT);
  StartDrag(a);
  ASSERT_TRUE(tree_->Dragging());
  Send(WM_MOUSEMOVE, MK_LBUTTON, Centre(b));
  ASSERT_EQ(tree_->GetDropHilightItem(), b);
  const RECT window = tree_->GetWindowRect();
  // 15 pixels below the window. The tree compares this position with the one at its last tick and
  // steps only when the two are equal.
  tree_->cursor = POINT{window.left + 20, window.bottom + 15};
  tree_->SendMessage(WM_TIMER, 1, 0);  // the pointer moved since the last tick: nothing yet
  EXPECT_EQ(tree_->GetDropHilightItem(), b);
  tree_->SendMessage(WM_TIMER, 1, 0);
  EXPECT_EQ(tree_->GetDropHilightItem(), c);
  tree_->SendMessage(WM_TIMER, 1, 0);
  EXPECT_EQ(tree_->GetDropHilightItem(), f2);
  const HTREEITEM firstBefore = tree_->GetFirstVisibleItem();
  // From F2, eight ticks pass P and seven of the added items, which makes row 13 of 18 the target.
  for (int i = 0; i < 8; ++i) tree_->SendMessage(WM_TIMER, 1, 0);
  EXPECT_NE(tree_->GetFirstVisibleItem(), firstBefore);  // scrolled with the target
  RECT r{};
  ASSERT_TRUE(tree_->GetItemRect(tree_->GetDropHilightItem(), &r, false));
  // The target itself has to be fully in view, not just some other row scrolled.
  EXPECT_LE(r.bottom, tree_->GetClientRect().bottom);
  // A pointer that moves does not scroll.
  const HTREEITEM target = tree_->GetDropHilightItem();
  // A shift of 5 pixels is enough for the next tick to count as movement and leave the target
  // alone.
  tree_->cursor.x += 5;
  tree_->SendMessage(WM_TIMER, 1, 0);
  EXPECT_EQ(tree_->GetDropHilightItem(), target);
  Send(WM_LBUTTONUP, 0, POINT{-5, -5});  // outside: nothing moves
  EXPECT_EQ(EndDrags(), 0);
  EXPECT_EQ(tree_->GetDropHilightItem(), 0u);
}

TEST_F(IconTreeTest, DownloadedIconMissingFromTheListFallsBackToTheGenreIcon) {
  RecordingPainter painter;
  SetIconPainter(&painter);
  Build(0x1);
  ASSERT_EQ(tree_->SetItemIcon(a, 31, 20001, 16, 16), 1);
  // Item 0 is refused with 0.
  EXPECT_EQ(tree_->SetItemIcon(0, 31, 0, 0, 0), 0);
  Render(dlg_.FrameHandle() != 0 ? dlg_.FrameHandle() : dlg_.Handle());
  EXPECT_TRUE(painter.icons.empty());  // first paint: tried as a download, not found
  // The failed attempt is remembered from the first paint, and only a second paint can show the
  // fallback.
  tree_->Invalidate();
  Render(dlg_.FrameHandle() != 0 ? dlg_.FrameHandle() : dlg_.Handle());
  // Exactly one entry: A is the only item with an icon, and it is drawn once.
  EXPECT_EQ(painter.icons, std::vector<int>{31});
  RECT r{};
  EXPECT_EQ(tree_->GetItemDrawRect(a, &r, 0), 19);  // one icon: 16 + 3
  EXPECT_EQ(tree_->GetItemDrawRect(b, &r, 0), 0 + 0);
  SetIconPainter(nullptr);
}

// Paints sprite cells as squares of a colour per cell.
class CellPainter : public CIconPainter {
 public:
  // Cells 1 and 2 differ only in red, 40 against 80, which is enough to tell them apart by one
  // pixel.
  static COLORREF ColourOf(int cell) { return RGB(40 * cell, 90, 160); }
  int DrawSprite(HDC dc, int sheet, int cell, int x, int y) override {
    if (sheet != 0) return 0;
    dc->FillRect(RECT{x, y, x + 16, y + 16}, plat::draw::Brush::Solid(ColourOf(cell)));
    return 1;
  }
};

// The folder picture left of the label follows the folder: closed (cell 1)
// once collapsed, open (cell 2) once expanded, read from the tree's pixels.
TEST_F(IconTreeTest, ExpandingAFolderShowsItOpen) {
  CellPainter painter;
  SetIconPainter(&painter);
  Build(0xF);
  RECT label{};
  ASSERT_TRUE(tree_->GetItemRect(f1, &label, true));
  // Left of the label comes the folder picture, 16 wide, and left of that the expand button in the
  // middle of one indent. With label.left = 40 and an indent of 20, x is 40 - 16 - 10 = 14.
  const POINT button{label.left - 16 - tree_->GetIndent() / 2, (label.top + label.bottom) / 2};
  // Renders anew on each call and reads one pixel near the middle of the 16 x 16 picture.
  const auto folderPicture = [&] {
    const plat::WindowImage image = Render(tree_->Handle());
    return image.Pixel(label.left - 8, label.top + 8);
  };
  // Build left F1 expanded, so the first press collapses it. The checks come before the button-up,
  // so the change has to happen on the press.
  Send(WM_LBUTTONDOWN, MK_LBUTTON, button);  // collapse
  EXPECT_EQ(tree_->GetItemState(f1, TVIS_STATEIMAGEMASK), IndexToStateImageMask(1));
  EXPECT_EQ(folderPicture(), CellPainter::ColourOf(1));
  Send(WM_LBUTTONUP, 0, button);
  Send(WM_LBUTTONDOWN, MK_LBUTTON, button);  // expand
  EXPECT_EQ(tree_->GetItemState(f1, TVIS_STATEIMAGEMASK), IndexToStateImageMask(2));
  EXPECT_EQ(folderPicture(), CellPainter::ColourOf(2));
  Send(WM_LBUTTONUP, 0, button);
  SetIconPainter(nullptr);
}

}  // namespace
}  // namespace uitest

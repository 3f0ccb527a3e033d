// TreeView: items, layout, painting, the user's clicks and keys, and the
// drag picture.
#include "platform/controls/tree_view.h"

#include <algorithm>

#include "platform/controls/paint_util.h"
#include "platform/controls/system_metrics.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

namespace plat::ctl {

namespace {

// Pixels the pointer must move along one axis from the press before a drag begins: a move of (3,
// 3) is still a click, (4, 0) starts the drag.
constexpr int kDragDistance = 4;
// Odd, so that the button has a middle pixel for its plus or minus sign: 9 / 2 = 4 pixels on
// either side of it.
constexpr int kButtonSize = 9;

// Item handles of every tree of the process: never reused.
HTREEITEM NextItemId() {
  // The first handle given out is 1, which keeps 0 free to mean "no item" or, as a parent, "top
  // level". The counter has no lock, so items must be inserted on one thread.
  static HTREEITEM next = 0;
  return ++next;
}

}  // namespace

TreeView::TreeView() = default;
// The window is destroyed here, while the members and overrides of TreeView still exist; from a
// base class destructor virtual calls would no longer reach them.
TreeView::~TreeView() { Destroy(); }

bool TreeView::Create(std::uint32_t style, const RECT& rect, HWND parent, int id) {
  return CreateEx(0, "", style | WS_CHILD, rect, parent, id);
}

// Gives nullptr for 0 and for the handle of a deleted item. Since handles are not reused, looking
// a handle up again after a call to the parent tells whether the item survived it.
const TreeView::Node* TreeView::Find(HTREEITEM item) const {
  const auto it = nodes_.find(item);
  return it == nodes_.end() ? nullptr : &it->second;
}

TreeView::Node* TreeView::Find(HTREEITEM item) {
  const auto it = nodes_.find(item);
  return it == nodes_.end() ? nullptr : &it->second;
}

// The parent must be 0 or an existing item: operator[] would quietly add an empty node for an
// unknown handle. InsertItem checks this first, and DeleteItem passes the parent stored in a live
// node.
std::vector<HTREEITEM>& TreeView::Siblings(HTREEITEM parent) { return parent == 0 ? roots_ : nodes_[parent].children; }

// Returns 0 and changes nothing when the parent is unknown or when the item to insert after is not
// one of that parent's children. An insert position of 0 counts as TVI_LAST.
HTREEITEM TreeView::InsertItem(UINT mask, std::string_view text, int image, int selectedImage, UINT state,
                               UINT stateMask, LPARAM param, HTREEITEM parent, HTREEITEM after) {
  if (parent == TVI_ROOT) parent = 0;
  if (parent != 0 && Find(parent) == nullptr) return 0;
  std::vector<HTREEITEM>& siblings = Siblings(parent);
  auto at = siblings.end();
  if (after == TVI_FIRST) {
    at = siblings.begin();
  } else if (after != TVI_LAST && after != 0) {
    const auto it = std::find(siblings.begin(), siblings.end(), after);
    if (it == siblings.end()) return 0;
    // The new item goes behind the named one: with children 5 and 7, inserting after 5 gives the
    // place before 7.
    at = it + 1;
  }
  // Items under a collapsed parent change no row and no width shown. A
  // shown one adds a row and perhaps a wider label: the count and the widest
  // label are kept up to date here, the row order is walked again only when
  // it is next asked for.
  const bool shown = parent == 0 || ((Find(parent)->state & TVIS_EXPANDED) != 0 && Shown(parent));
  // The count is taken before the item goes in. If it had to be worked out by a walk afterwards,
  // the walk would include the new item and the + 1 below would count it twice.
  const int count = shown ? RowCount() : 0;
  const HTREEITEM id = NextItemId();
  Node node;
  node.parent = parent;
  if ((mask & TVIF_TEXT) != 0) node.text = std::string(text);
  if ((mask & TVIF_IMAGE) != 0) node.image = image;
  if ((mask & TVIF_SELECTEDIMAGE) != 0) node.selectedImage = selectedImage;
  // Selection and drop highlight are held in selected_ and dropTarget_, not in the node, so their
  // bits are kept out of the stored state.
  if ((mask & TVIF_STATE) != 0) node.state = state & stateMask & ~(TVIS_SELECTED | TVIS_DROPHILITED);
  if ((mask & TVIF_PARAM) != 0) node.param = param;
  siblings.insert(at, id);
  nodes_.emplace(id, std::move(node));
  Invalidate(true);
  if (shown) {
    rowsKept_ = false;
    rowCount_ = count + 1;
    // Checked before widest_ is used, because a changed font or indent makes the kept width void.
    // A widest_ of -1 is left alone here and measured in full by WidestRow when next needed.
    CheckMeasures();
    if (widest_ >= 0) widest_ = std::max(widest_, ContentLeft(id) + LabelWidth(id));
    UpdateScrollBars();
  }
  return id;
}

HTREEITEM TreeView::InsertItem(const TVINSERTSTRUCT& insert) {
  const TVITEM& t = insert.item;
  const HTREEITEM id = InsertItem(t.mask, t.pszText != nullptr ? std::string_view(t.pszText) : std::string_view(), t.iImage,
                                  t.iSelectedImage, t.state, t.stateMask, t.lParam, insert.hParent, insert.hInsertAfter);
  // The longer overload has no argument for the child count, so it is stored afterwards. Any
  // negative count becomes I_CHILDRENCALLBACK, which makes ItemHasChildren ask the parent.
  if (id != 0 && (t.mask & TVIF_CHILDREN) != 0) {
    Find(id)->cChildren = t.cChildren < 0 ? I_CHILDRENCALLBACK : t.cChildren;
    Invalidate(true);
  }
  return id;
}

// The plain fields are stored first and the state last, because SetItemState can notify the
// parent, whose handler may delete the item. That path does its own scrolling and repainting,
// hence the early return.
bool TreeView::SetItem(const TVITEM& t) {
  Node* n = Find(t.hItem);
  if (n == nullptr) return false;
  if ((t.mask & TVIF_TEXT) != 0) {
    n->text = t.pszText != nullptr ? t.pszText : "";
    n->width = -1;
    // The widest row is measured again rather than raised, since the changed label may have been
    // the widest and may now be shorter.
    widest_ = -1;
  }
  if ((t.mask & TVIF_IMAGE) != 0) n->image = t.iImage;
  if ((t.mask & TVIF_SELECTEDIMAGE) != 0) n->selectedImage = t.iSelectedImage;
  if ((t.mask & TVIF_PARAM) != 0) n->param = t.lParam;
  if ((t.mask & TVIF_CHILDREN) != 0) n->cChildren = t.cChildren < 0 ? I_CHILDRENCALLBACK : t.cChildren;
  if ((t.mask & TVIF_STATE) != 0) return SetItemState(t.hItem, t.state, t.stateMask);
  Invalidate(true);
  UpdateScrollBars();
  return true;
}

// Removes the item with all its descendants, or the whole tree for TVI_ROOT. A selection that
// disappears is set to 0 directly rather than through ChangeSelection, so no TVN_SELCHANGED is
// sent for it.
bool TreeView::DeleteItem(HTREEITEM item) {
  if (item == TVI_ROOT) {
    nodes_.clear();
    roots_.clear();
    RowsChanged();
    selected_ = dropTarget_ = pressed_ = 0;
    top_ = scrollX_ = 0;
    Invalidate(true);
    UpdateScrollBars();
    return true;
  }
  const Node* node = Find(item);
  if (node == nullptr) return false;
  // Rows change only when the item was shown.
  if (Shown(item)) RowsChanged();
  std::vector<HTREEITEM>& siblings = Siblings(node->parent);
  siblings.erase(std::find(siblings.begin(), siblings.end(), item));
  // The item with its sub-tree, in one pass.
  std::vector<HTREEITEM> gone{item};
  // The list grows while it is walked, so it is indexed: an insert can move the storage and void
  // iterators. For item 3 with children 4 and 6, and 5 under 4, it becomes 3, 4, 6, 5.
  for (std::size_t i = 0; i < gone.size(); ++i) {
    const auto it = nodes_.find(gone[i]);
    gone.insert(gone.end(), it->second.children.begin(), it->second.children.end());
  }
  for (const HTREEITEM g : gone) {
    nodes_.erase(g);
    if (selected_ == g) selected_ = 0;
    if (dropTarget_ == g) dropTarget_ = 0;
    if (pressed_ == g) pressed_ = 0;
  }
  // With fewer rows the old top row may lie past the last allowed one; scrolling to the same row
  // clamps it.
  ScrollToRow(top_);
  Invalidate(true);
  return true;
}

// The text pointer refers to the node's own string and holds until the text changes or the item is
// deleted. For an unknown handle, such as 0 when the selection is cleared, just the mask and the
// handle are filled in.
TVITEM TreeView::Describe(HTREEITEM item) const {
  TVITEM t;
  t.mask = TVIF_HANDLE | TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM | TVIF_CHILDREN;
  t.hItem = item;
  if (const Node* n = Find(item)) {
    t.pszText = n->text.c_str();
    t.iImage = n->image;
    t.iSelectedImage = n->selectedImage;
    t.state = GetItemState(item, 0xFFFFFFFF);
    t.stateMask = 0xFFFFFFFF;
    // Without an explicit count the answer comes from the list of children and is 0 or 1, not
    // their number.
    t.cChildren = n->cChildren == kChildrenFromList ? (n->children.empty() ? 0 : 1) : n->cChildren;
    t.lParam = n->param;
  }
  return t;
}

// Fills in the fields named in the mask and leaves the others as they were. The text is not copied
// into a buffer of the caller: pszText is pointed at the tree's string, with the lifetime
// described at Describe.
bool TreeView::GetItem(TVITEM& item) const {
  if (Find(item.hItem) == nullptr) return false;
  const TVITEM all = Describe(item.hItem);
  if ((item.mask & TVIF_TEXT) != 0) item.pszText = all.pszText;
  if ((item.mask & TVIF_IMAGE) != 0) item.iImage = all.iImage;
  if ((item.mask & TVIF_SELECTEDIMAGE) != 0) item.iSelectedImage = all.iSelectedImage;
  if ((item.mask & TVIF_STATE) != 0) item.state = all.state & item.stateMask;
  if ((item.mask & TVIF_PARAM) != 0) item.lParam = all.lParam;
  if ((item.mask & TVIF_CHILDREN) != 0) item.cChildren = all.cChildren;
  return true;
}

std::string TreeView::GetItemText(HTREEITEM item) const {
  const Node* n = Find(item);
  return n != nullptr ? n->text : std::string();
}

bool TreeView::SetItemText(HTREEITEM item, std::string_view text) {
  Node* n = Find(item);
  if (n == nullptr) return false;
  n->text = std::string(text);
  n->width = -1;
  widest_ = -1;
  Invalidate(true);
  UpdateScrollBars();
  return true;
}

// An unknown item gives 0, which cannot be told from an item whose data is 0.
LPARAM TreeView::GetItemData(HTREEITEM item) const {
  const Node* n = Find(item);
  return n != nullptr ? n->param : 0;
}

bool TreeView::SetItemData(HTREEITEM item, LPARAM data) {
  Node* n = Find(item);
  if (n == nullptr) return false;
  n->param = data;
  return true;
}

// Adds the selected and drop highlight bits from selected_ and dropTarget_ to the stored state, so
// each of them is reported for one item at most.
UINT TreeView::GetItemState(HTREEITEM item, UINT mask) const {
  const Node* n = Find(item);
  if (n == nullptr) return 0;
  UINT state = n->state;
  if (item == selected_) state |= TVIS_SELECTED;
  if (item == dropTarget_) state |= TVIS_DROPHILITED;
  return state & mask;
}

// Selection and drop highlight are routed to their own methods and the remaining bits are written
// to the node. An expansion set this way sends no TVN_ITEMEXPANDING or TVN_ITEMEXPANDED.
bool TreeView::SetItemState(HTREEITEM item, UINT state, UINT mask) {
  Node* n = Find(item);
  if (n == nullptr) return false;
  // Clearing the selected bit deselects when this item is the selected one; for another item the
  // current selection is passed again and stays.
  if ((mask & TVIS_SELECTED) != 0) SelectItem((state & TVIS_SELECTED) != 0 ? item : (selected_ == item ? 0 : selected_));
  if ((mask & TVIS_DROPHILITED) != 0) SelectDropTarget((state & TVIS_DROPHILITED) != 0 ? item : 0);
  // Looked up again because SelectItem can run handlers in the parent, which may have deleted the
  // item and left the earlier pointer dangling.
  n = Find(item);
  if (n == nullptr) return false;  // the parent deleted it meanwhile
  mask &= ~(TVIS_SELECTED | TVIS_DROPHILITED);
  // The exclusive or finds a real change of the expanded bit; setting it to the value it has keeps
  // the cached rows.
  if ((mask & TVIS_EXPANDED) != 0 && ((n->state ^ state) & TVIS_EXPANDED) != 0) RowsChanged();
  n->state = (n->state & ~mask) | (state & mask);
  ScrollToRow(top_);
  Invalidate(true);
  return true;
}

bool TreeView::GetItemImage(HTREEITEM item, int& image, int& selectedImage) const {
  const Node* n = Find(item);
  if (n == nullptr) return false;
  image = n->image;
  selectedImage = n->selectedImage;
  return true;
}

// The answer has three sources: the list of children, a count set by the program, or the parent
// through TVN_GETDISPINFO. The parent's answer is not stored, so it is asked again on each call,
// painting and hit tests included. With no parent window the answer is no.
bool TreeView::ItemHasChildren(HTREEITEM item) const {
  const Node* n = Find(item);
  if (n == nullptr) return false;
  if (n->cChildren == kChildrenFromList) return !n->children.empty();
  if (n->cChildren != I_CHILDRENCALLBACK) return n->cChildren > 0;
  const HWND parent = GetParentWindow();
  if (parent == 0) return false;
  NMTVDISPINFO info{};
  info.hdr = NMHDR{Handle(), static_cast<UINT_PTR>(GetDlgCtrlID()), TVN_GETDISPINFO};
  info.item.mask = TVIF_CHILDREN;
  info.item.hItem = item;
  info.item.lParam = n->param;
  plat::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&info));
  return info.item.cChildren > 0;
}

HTREEITEM TreeView::GetParentItem(HTREEITEM item) const {
  const Node* n = Find(item);
  return n != nullptr ? n->parent : 0;
}

// Both TVI_ROOT and 0 stand for the invisible top, whose first child is the first root item.
HTREEITEM TreeView::GetChildItem(HTREEITEM item) const {
  if (item == TVI_ROOT || item == 0) return GetRootItem();
  const Node* n = Find(item);
  return n != nullptr && !n->children.empty() ? n->children.front() : 0;
}

HTREEITEM TreeView::GetNextSiblingItem(HTREEITEM item) const {
  const Node* n = Find(item);
  if (n == nullptr) return 0;
  // The parent's node is there whenever the child's is, because DeleteItem removes whole
  // sub-trees. For the same reason the search below finds the item in its list.
  const std::vector<HTREEITEM>& s = n->parent == 0 ? roots_ : Find(n->parent)->children;
  const auto it = std::find(s.begin(), s.end(), item);
  return it + 1 < s.end() ? *(it + 1) : 0;
}

HTREEITEM TreeView::GetPrevSiblingItem(HTREEITEM item) const {
  const Node* n = Find(item);
  if (n == nullptr) return 0;
  const std::vector<HTREEITEM>& s = n->parent == 0 ? roots_ : Find(n->parent)->children;
  const auto it = std::find(s.begin(), s.end(), item);
  return it > s.begin() ? *(it - 1) : 0;
}

// Counts the item and its ancestors: 1 for a root item, 2 for its child, 0 for an unknown handle.
// The loop ends because Find(0) gives nullptr.
int TreeView::Level(HTREEITEM item) const {
  int level = 0;
  for (const Node* n = Find(item); n != nullptr; n = Find(n->parent)) ++level;
  return level;
}

// Gives the items not hidden by a collapsed ancestor, top to bottom, whether scrolled into view or
// not. The reference is to the cache, which is rebuilt after a change; code that calls the parent
// while it uses the rows should hold a copy.
const std::vector<HTREEITEM>& TreeView::Rows() const {
  if (rowsKept_) return rows_;
  rows_.clear();
  // A depth-first walk with its own stack. Lists are pushed backwards so that the first entry is
  // popped first: with roots A and B, and C and D under an open A, the stack B, A yields A, C, D,
  // B.
  std::vector<HTREEITEM> stack(roots_.rbegin(), roots_.rend());
  while (!stack.empty()) {
    const HTREEITEM item = stack.back();
    stack.pop_back();
    rows_.push_back(item);
    const Node* n = Find(item);
    if ((n->state & TVIS_EXPANDED) != 0) stack.insert(stack.end(), n->children.rbegin(), n->children.rend());
  }
  rowsKept_ = true;
  rowCount_ = static_cast<int>(rows_.size());
  return rows_;
}

// The count can be right while the row list is out of date, as after InsertItem; then it is
// returned without a walk. A count of -1 means unknown and forces one.
int TreeView::RowCount() const { return rowsKept_ || rowCount_ < 0 ? static_cast<int>(Rows().size()) : rowCount_; }

// To be called when items appear among or vanish from the rows. The widest label goes too, because
// it is taken over the rows shown.
void TreeView::RowsChanged() {
  rowsKept_ = false;
  rowCount_ = -1;
  widest_ = -1;
}

// True when each ancestor is expanded; the item's own expanded bit does not matter, nor does the
// scroll position.
bool TreeView::Shown(HTREEITEM item) const {
  const Node* n = Find(item);
  if (n == nullptr) return false;
  for (HTREEITEM p = n->parent; p != 0; p = n->parent) {
    n = Find(p);
    if (n == nullptr || (n->state & TVIS_EXPANDED) == 0) return false;
  }
  return true;
}

// The cheap look at the ancestors comes first, so a hidden item gives -1 without building or
// searching the row list.
int TreeView::RowOf(HTREEITEM item) const {
  if (!Shown(item)) return -1;
  const std::vector<HTREEITEM>& rows = Rows();
  const auto it = std::find(rows.begin(), rows.end(), item);
  return it == rows.end() ? -1 : static_cast<int>(it - rows.begin());
}

// Counts whole rows: a height of 105 with rows of 16 gives 6. The result is at least 1, so page
// steps and scroll limits work in a window of no height.
int TreeView::GetVisibleCount() const { return std::max(1, RectHeight(GetClientRect()) / std::max(1, itemHeight_)); }

HTREEITEM TreeView::GetFirstVisibleItem() const {
  const std::vector<HTREEITEM>& rows = Rows();
  return top_ < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(top_)] : 0;
}

// The next item in row order, which may be a child, a sibling or an ancestor's sibling, and may
// lie outside the window. Gives 0 at the end or for a hidden item.
HTREEITEM TreeView::GetNextVisibleItem(HTREEITEM item) const {
  const std::vector<HTREEITEM>& rows = Rows();
  const auto it = std::find(rows.begin(), rows.end(), item);
  return it != rows.end() && it + 1 < rows.end() ? *(it + 1) : 0;
}

HTREEITEM TreeView::GetPrevVisibleItem(HTREEITEM item) const {
  const std::vector<HTREEITEM>& rows = Rows();
  const auto it = std::find(rows.begin(), rows.end(), item);
  return it != rows.end() && it > rows.begin() ? *(it - 1) : 0;
}

void TreeView::ScrollToRow(int top) {
  const int rows = RowCount();
  // The last allowed top row fills the window: 20 rows with 6 visible allow 0 to 14. Other methods
  // call ScrollToRow(top_) just for this clamp after the rows, the row height or the window size
  // changed.
  top = std::clamp(top, 0, std::max(0, rows - GetVisibleCount()));
  if (top != top_) {
    top_ = top;
    Invalidate(true);
  }
  UpdateScrollBars();
  // The sideways offset is clamped again as well, since the widest row or the client width may
  // have changed with the rest.
  ScrollSideways(scrollX_);
}

void TreeView::ScrollSideways(int pixels) {
  // The right end of the widest row can reach the right edge but not pass it: 300 pixels in a
  // client width of 200 allow offsets 0 to 100.
  pixels = std::clamp(pixels, 0, std::max(0, WidestRow() - RectWidth(GetClientRect())));
  if (pixels == scrollX_) return;
  scrollX_ = pixels;
  Invalidate(true);
  UpdateScrollBars();
}

// Measured over the rows shown and kept until widest_ is set to -1. CheckMeasures runs first
// because it may be what voids the kept value.
int TreeView::WidestRow() const {
  CheckMeasures();
  if (widest_ >= 0) return widest_;
  int widest = 0;
  for (const HTREEITEM item : Rows()) widest = std::max(widest, ContentLeft(item) + LabelWidth(item));
  widest_ = widest;
  return widest;
}

// A bar that is not needed has its record left untouched, so the caller must set defaults
// beforehand.
void TreeView::GetScrollRanges(int clientWidth, int clientHeight, SCROLLINFO* horz, SCROLLINFO* vert) const {
  const int rows = RowCount();
  if (rows > 0) {
    // nMax is the last row, not the count. The furthest position is nMax - nPage + 1, so 20 rows
    // and a page of 6 give 19 - 6 + 1 = 14, the same limit as in ScrollToRow.
    vert->nMax = rows - 1;
    vert->nPage = static_cast<UINT>(std::max(1, clientHeight / std::max(1, itemHeight_)));
    vert->nPos = top_;
  }
  if (const int widest = WidestRow(); widest > clientWidth) {
    horz->nMax = widest - 1;
    horz->nPage = static_cast<UINT>(std::max(0, clientWidth));
    horz->nPos = scrollX_;
  }
}

void TreeView::OnScroll(int bar, int code, int pos) {
  if (bar == SB_VERT) {
    // The node count includes hidden items and can exceed the number of rows; ScrollToRow clamps
    // the result.
    ScrollToRow(ScrollTarget(code, top_, 1, GetVisibleCount(), pos, static_cast<int>(nodes_.size())));
  } else {
    ScrollSideways(ScrollTarget(code, scrollX_, kSidewaysLinePixels, std::max(1, RectWidth(GetClientRect())), pos, WidestRow()));
  }
}

void TreeView::WheelSideways(int delta) {
  if (const int notches = WheelNotches(sideRest_, delta); notches != 0)
    ScrollSideways(scrollX_ + notches * kWheelNotchLines * kSidewaysLinePixels);
}

// Scrolls as little as needed: a row above becomes the top row, a row below becomes the last whole
// one. With 6 rows visible from 0, row 12 gives a top of 12 - 6 + 1 = 7. An item under a collapsed
// parent is left alone.
void TreeView::ScrollIntoView(HTREEITEM item) {
  const int row = RowOf(item);
  if (row < 0) return;
  if (row < top_) ScrollToRow(row);
  if (row >= top_ + GetVisibleCount()) ScrollToRow(row - GetVisibleCount() + 1);
}

// Opens the collapsed ancestors from the outermost inwards. Each goes through UserExpand, so the
// parent window is told and may refuse. Gives false when an ancestor stays closed or the item is
// gone afterwards.
bool TreeView::OpenParents(HTREEITEM item) {
  std::vector<HTREEITEM> parents;
  for (HTREEITEM p = GetParentItem(item); p != 0; p = GetParentItem(p)) parents.push_back(p);
  for (auto it = parents.rbegin(); it != parents.rend(); ++it) {
    const Node* p = Find(*it);
    if (p == nullptr) return false;
    if ((p->state & TVIS_EXPANDED) != 0) continue;
    UserExpand(*it, TVE_EXPAND);
    // The handlers called by UserExpand may have deleted this ancestor, so the pointer from before
    // is not used again.
    p = Find(*it);
    if (p == nullptr || (p->state & TVIS_EXPANDED) == 0) return false;
  }
  return Find(item) != nullptr;
}

// True says that the item was found, not that it can be seen: when the parent refuses to open an
// ancestor, nothing is scrolled and the result is still true.
bool TreeView::EnsureVisible(HTREEITEM item) {
  if (Find(item) == nullptr) return false;
  if (OpenParents(item)) ScrollIntoView(item);
  Invalidate(true);
  return true;
}

// Order: ask with TVN_SELCHANGING, open the ancestors, store the selection, tell with
// TVN_SELCHANGED. With mayRefuse false the question is still sent but its answer is ignored, which
// Expand needs when it collapses around the selection. Item 0 clears the selection.
bool TreeView::ChangeSelection(HTREEITEM item, UINT cause, bool mayRefuse) {
  if (item != 0 && Find(item) == nullptr) return false;
  if (item == selected_) {
    if (item != 0) EnsureVisible(item);
    return true;
  }
  const HTREEITEM old = Find(selected_) != nullptr ? selected_ : 0;
  if (Notify(TVN_SELCHANGING, item, cause, POINT{0, 0}, old) != 0 && mayRefuse) return false;
  // A refusal to open the ancestors does not stop the selection; it is given up here when the item
  // itself was deleted meanwhile.
  if (item != 0 && !OpenParents(item) && Find(item) == nullptr) return false;
  // Read again, because the handlers that ran since may have changed the selection or deleted the
  // old item, and Describe would then report the wrong one.
  const HTREEITEM was = Find(selected_) != nullptr ? selected_ : 0;
  selected_ = item;
  if (item != 0) ScrollIntoView(item);
  Invalidate(false);
  Notify(TVN_SELCHANGED, item, cause, POINT{0, 0}, was);
  return true;
}

bool TreeView::SelectItem(HTREEITEM item) { return ChangeSelection(item, TVC_UNKNOWN); }

// The drop target is separate from the selection and sends no notification. It may be 0 to clear
// it.
bool TreeView::SelectDropTarget(HTREEITEM item) {
  if (item != 0 && Find(item) == nullptr) return false;
  dropTarget_ = item;
  Invalidate(false);
  return true;
}

bool TreeView::SelectSetFirstVisible(HTREEITEM item) {
  if (!EnsureVisible(item)) return false;
  ScrollToRow(RowOf(item));
  return true;
}

// Changes the item without asking the parent; UserExpand is the variant that sends the expanding
// notices. A code other than TVE_TOGGLE and TVE_EXPAND counts as collapse, and a state already
// reached is a success.
bool TreeView::Expand(HTREEITEM item, UINT code) {
  Node* n = Find(item);
  if (n == nullptr) return false;
  const bool open = (n->state & TVIS_EXPANDED) != 0;
  const bool want = code == TVE_TOGGLE ? !open : code == TVE_EXPAND;
  if (want == open) return true;
  n->state = want ? n->state | TVIS_EXPANDED : n->state & ~TVIS_EXPANDED;
  // Must precede the change of selection, which looks up rows and has to see the collapsed tree.
  RowsChanged();
  // A selection inside a collapsed sub-tree moves up to the collapsed item.
  if (!want) {
    bool inside = false;
    // The search starts at the parent of the selection, so a collapsed item that is itself
    // selected keeps the selection without a notification.
    for (HTREEITEM p = GetParentItem(selected_); p != 0 && !inside; p = GetParentItem(p)) inside = p == item;
    if (inside) ChangeSelection(item, TVC_UNKNOWN, false);
  }
  ScrollToRow(top_);
  Invalidate(true);
  return true;
}

// Distance from the left edge of the unscrolled content to the label. With an indent of 20, state
// images 16 wide and TVS_LINESATROOT, an item on level 2 gives 20 + 20 + 16 = 56; without the
// style, 36.
int TreeView::ContentLeft(HTREEITEM item) const {
  int x = (Level(item) - 1) * indent_ + ((GetStyle() & TVS_LINESATROOT) != 0 ? indent_ : 0);
  if (stateWidth_ > 0) x += stateWidth_;
  return x;
}

int TreeView::LabelLeft(HTREEITEM item) const { return ContentLeft(item) - scrollX_; }

void TreeView::CheckMeasures() const {
  // The widths measured stay while the font stays; the widest row also
  // while the indents before the labels stay.
  const draw::FontSpec& font = GetFont() ? GetFont().Spec() : draw::FontSpec{};
  // Everything the cached widths depend on is put into one string, so a single comparison finds a
  // change. A new input to ContentLeft or LabelWidth must be added here, or old widths would go on
  // being used.
  const std::string key = font.face + "/" + std::to_string(font.height) + "/" + std::to_string(font.weight) + "/" +
                          std::to_string(GetStyle() & TVS_LINESATROOT) + "/" + std::to_string(stateWidth_) + "/" +
                          std::to_string(indent_);
  if (key == measuredFont_) return;
  measuredFont_ = key;
  for (const auto& [id, node] : nodes_) node.width = -1;
  widest_ = -1;
}

int TreeView::LabelWidth(HTREEITEM item) const {
  const Node* n = Find(item);
  if (n == nullptr) return 4;
  CheckMeasures();
  if (n->width < 0) {
    const std::unique_ptr<draw::DC> dc = draw::DC::CreateMemory();
    SelectControlFont(*this, *dc);
    // The 4 pixels are room beside the text, which OnPaint starts 2 pixels into the label. The
    // result is kept in the node until its text or the measures change.
    n->width = dc->GetTextExtent(n->text).cx + 4;
  }
  return n->width;
}

// Fails for an item hidden by a collapsed parent but not for one scrolled away: row 2 with top row
// 5 and a height of 16 gives a y of -48.
bool TreeView::GetItemRect(HTREEITEM item, RECT* rect, bool textOnly) const {
  if (rect == nullptr) return false;
  const int row = RowOf(item);
  if (row < 0) return false;
  const int y = (row - top_) * itemHeight_;
  if (textOnly) {
    const int left = LabelLeft(item);
    *rect = RECT{left, y, left + LabelWidth(item), y + itemHeight_};
  } else {
    *rect = RECT{0, y, GetClientRect().right, y + itemHeight_};
  }
  return true;
}

// The row follows from y alone, so a point beside the label still returns its item; the flags tell
// which part was hit. Outside the client area or below the last row the result is 0 and
// TVHT_NOWHERE.
HTREEITEM TreeView::HitTest(POINT pt, UINT* flags) const {
  if (flags != nullptr) *flags = TVHT_NOWHERE;
  const RECT client = GetClientRect();
  if (pt.x < 0 || pt.y < 0 || pt.x >= client.right || pt.y >= client.bottom) return 0;
  const std::vector<HTREEITEM>& rows = Rows();
  const int row = top_ + pt.y / std::max(1, itemHeight_);
  if (row >= static_cast<int>(rows.size())) return 0;
  const HTREEITEM item = rows[static_cast<std::size_t>(row)];
  if (flags != nullptr) {
    const int left = LabelLeft(item);
    // The parts lie right to left from the label. With the label at 56, state images 16 wide and
    // an indent of 20, the image covers 40 to 55 and the button column 20 to 39.
    const int buttonRight = left - stateWidth_;
    if (pt.x >= left + LabelWidth(item)) {
      *flags = TVHT_ONITEMRIGHT;
    } else if (pt.x >= left) {
      *flags = TVHT_ONITEMLABEL;
    } else if (pt.x >= buttonRight) {
      *flags = TVHT_ONITEMSTATEICON;
    } else if (pt.x >= buttonRight - indent_ && (GetStyle() & TVS_HASBUTTONS) != 0 && ItemHasChildren(item)) {
      *flags = TVHT_ONITEMBUTTON;
    } else {
      *flags = TVHT_ONITEMINDENT;
    }
  }
  return item;
}

void TreeView::SetItemHeight(int height) {
  itemHeight_ = std::max(1, height);
  ScrollToRow(top_);
  Invalidate(true);
}

void TreeView::SetStateImages(const draw::Bitmap& strip, int cellWidth) {
  stateImages_ = strip;
  stateWidth_ = std::max(0, cellWidth);
  Invalidate(true);
  // The new width shifts the labels and so changes the measuring key; scrolling to the same place
  // measures the rows again and clamps both offsets.
  ScrollToRow(top_);
}

// Sends the notification at once and returns the parent's answer, in which nonzero refuses a
// change that is being asked about. Without a parent the answer is 0, which is consent. The text
// pointers in the record refer to the nodes and are not for the handler to keep.
LRESULT TreeView::Notify(UINT code, HTREEITEM item, UINT action, POINT pt, HTREEITEM old) {
  const HWND parent = GetParentWindow();
  if (parent == 0) return 0;
  NMTREEVIEW nm{};
  nm.hdr = NMHDR{Handle(), static_cast<UINT_PTR>(GetDlgCtrlID()), code};
  nm.action = action;
  nm.itemNew = Describe(item);
  if (old != 0) nm.itemOld = Describe(old);
  nm.ptDrag = pt;
  return plat::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

// Returns true when the change was carried out, and false when there are no children, the item is
// already in that state, the parent refused or the item was deleted. OnKeyDown relies on this to
// decide whether Left moves to the parent item.
bool TreeView::UserExpand(HTREEITEM item, UINT code) {
  const Node* n = Find(item);
  if (n == nullptr || !ItemHasChildren(item)) return false;
  const bool open = (n->state & TVIS_EXPANDED) != 0;
  // A toggle is resolved first, so that the parent is told of an expansion or a collapse, not of a
  // toggle.
  const UINT action = code == TVE_TOGGLE ? (open ? TVE_COLLAPSE : TVE_EXPAND) : code;
  if ((action == TVE_EXPAND) == open) return false;
  if (Notify(TVN_ITEMEXPANDING, item, action) != 0) return false;
  if (Find(item) == nullptr) return false;  // the parent deleted it meanwhile
  Expand(item, action);
  // Expand may move the selection and so run more handlers; the item is looked up once more before
  // the closing notice.
  if (Find(item) != nullptr) Notify(TVN_ITEMEXPANDED, item, action);
  return true;
}

// Ignores 0 and the current item, so the key handling can pass on the result of a lookup that
// found no neighbour.
void TreeView::UserSelect(HTREEITEM item, UINT cause) {
  if (item == 0 || item == selected_ || Find(item) == nullptr) return;
  ChangeSelection(item, cause);
}

void TreeView::SelectFirstWhenNone() {
  if (Find(selected_) != nullptr) return;
  if (const HTREEITEM first = GetFirstVisibleItem(); first != 0) ChangeSelection(first, TVC_UNKNOWN);
}

void TreeView::OnSetFocus(HWND) {
  // During a click the selection is left to the mouse handler; otherwise the first item would be
  // selected, and announced, just before the one clicked.
  if (!clicking_) SelectFirstWhenNone();
  Invalidate(false);
}

LRESULT TreeView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS | DLGC_WANTCHARS;
  // A key acts on the current item: with none, the first shown item is.
  if (msg == WM_KEYDOWN) SelectFirstWhenNone();
  switch (msg) {
    case WM_SIZE: {
      const LRESULT r = Control::WindowProc(msg, wParam, lParam);
      // Comes after the base class has handled the new size, because a taller or wider window
      // lowers the largest offsets allowed.
      ScrollToRow(top_);
      return r;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: OnScroll(msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LoWord(wParam), HiWord(wParam)); return 0;
    case WM_MOUSEHWHEEL: WheelSideways(GetWheelDelta(wParam)); return 0;
    default: break;
  }
  return Control::WindowProc(msg, wParam, lParam);
}

void TreeView::OnPaint(PaintContext& pc) {
  draw::DC& dc = *pc.dc;
  const RECT client = GetClientRect();
  dc.FillRect(client, draw::Brush::Solid(GetSysColor(COLOR_WINDOW)));
  SelectControlFont(*this, dc);
  dc.SetBkMode(TRANSPARENT);
  // A copy, since ItemHasChildren below may call the parent, and the row cache could be rebuilt
  // under the loop.
  const std::vector<HTREEITEM> rows = Visible();
  const bool focus = HasFocus();
  const draw::Pen grey = draw::Pen::Create(PS_SOLID, 1, GetSysColor(COLOR_BTNSHADOW));
  const draw::Pen black = draw::Pen::Create(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
  std::unique_ptr<draw::DC> strip;
  if (stateImages_) {
    strip = draw::DC::CreateMemory(&dc);
    strip->SelectBitmap(stateImages_);
  }
  for (int row = top_, y = 0; row < static_cast<int>(rows.size()) && y < client.bottom; ++row, y += itemHeight_) {
    const HTREEITEM item = rows[static_cast<std::size_t>(row)];
    const Node& n = *Find(item);
    const int left = LabelLeft(item);
    const int buttonRight = left - stateWidth_;
    // The button is left out when its column would begin left of the window. This also covers root
    // items without TVS_LINESATROOT, which have no indent to hold one.
    if ((GetStyle() & TVS_HASBUTTONS) != 0 && ItemHasChildren(item) && buttonRight - indent_ >= 0) {
      const int cx = buttonRight - indent_ / 2 - 1, cy = y + itemHeight_ / 2;
      const int h = kButtonSize / 2;
      dc.SelectPen(grey);
      dc.SelectBrush(draw::Brush::Solid(GetSysColor(COLOR_WINDOW)));
      // Right and bottom are exclusive: a centre of 29 gives 25 to 34, which is 9 pixels. LineTo
      // likewise stops short of its end, so the strokes are 5 pixels long.
      dc.Rectangle(cx - h, cy - h, cx + h + 1, cy + h + 1);
      dc.SelectPen(black);
      dc.MoveTo(cx - 2, cy);
      dc.LineTo(cx + 3, cy);
      if ((n.state & TVIS_EXPANDED) == 0) {
        dc.MoveTo(cx, cy - 2);
        dc.LineTo(cx, cy + 3);
      }
    }
    // The number counts from 1, and 0 means no image. With cells 16 wide, image 2 is taken from x
    // = (2 - 1) * 16 = 16 of the strip.
    const int stateImage = static_cast<int>((n.state & TVIS_STATEIMAGEMASK) >> 12);
    if (strip && stateImage > 0) {
      dc.BitBlt(buttonRight, y, stateWidth_, std::min(itemHeight_, stateImages_.Height()), *strip,
                (stateImage - 1) * stateWidth_, 0, SRCCOPY);
    }
    const RECT label{left, y, left + LabelWidth(item), y + itemHeight_};
    // While there is a drop target it takes the highlight over from the selected item. The drop
    // target is highlighted even without the focus, the selection just with it.
    const bool hot = item == dropTarget_ || (item == selected_ && dropTarget_ == 0);
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    if (hot && (focus || item == dropTarget_)) {
      dc.FillRect(label, draw::Brush::Solid(GetSysColor(COLOR_HIGHLIGHT)));
      text = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else if (item == selected_ && (GetStyle() & TVS_SHOWSELALWAYS) != 0) {
      dc.FillRect(label, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));
    }
    dc.SetTextColor(text);
    RECT textRect{label.left + 2, label.top, label.right, label.bottom};
    dc.DrawText(n.text, textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    if (item == selected_ && focus) DrawDottedRect(dc, label, GetSysColor(COLOR_WINDOWTEXT));
  }
}

void TreeView::OnLButtonDown(UINT, POINT pt) {
  UINT where = 0;
  // The hit test comes before SetFocus, so it uses the layout the user clicked on. Handlers run by
  // the focus change may delete the item, hence the second lookup below.
  const HTREEITEM item = HitTest(pt, &where);
  clicking_ = true;
  SetFocus();
  clicking_ = false;
  pressed_ = 0;
  if (item == 0 || Find(item) == nullptr) return;
  if (where == TVHT_ONITEMBUTTON) {
    UserExpand(item, TVE_TOGGLE);
    return;
  }
  UserSelect(item, TVC_BYMOUSE);
  // Remembered for OnMouseMove as the item a drag would take. A press on the button returns
  // earlier and so cannot start a drag.
  pressed_ = item;
  pressPoint_ = pt;
}

void TreeView::OnLButtonUp(UINT, POINT) { pressed_ = 0; }

void TreeView::OnLButtonDblClk(UINT flags, POINT pt) {
  // Taken before the press is handled, because selecting or expanding can scroll another row under
  // the point.
  const HTREEITEM item = HitTest(pt);
  OnLButtonDown(flags, pt);
  if (item != 0) UserExpand(item, TVE_TOGGLE);
  pressed_ = 0;
  if (const HWND parent = GetParentWindow(); parent != 0) {
    NMHDR hdr{Handle(), static_cast<UINT_PTR>(GetDlgCtrlID()), NM_DBLCLK};
    plat::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&hdr));
  }
}

void TreeView::OnMouseMove(UINT flags, POINT pt) {
  if (pressed_ == 0 || (flags & MK_LBUTTON) == 0 || (GetStyle() & TVS_DISABLEDRAGDROP) != 0) return;
  if (std::abs(pt.x - pressPoint_.x) < kDragDistance && std::abs(pt.y - pressPoint_.y) < kDragDistance) return;
  const HTREEITEM item = pressed_;
  // Cleared before the notice, so one press starts one drag at most, even if the handler lets
  // further mouse moves in. The notice carries the point of the press, not the current one.
  pressed_ = 0;
  if (Find(item) != nullptr) Notify(TVN_BEGINDRAG, item, 0, pressPoint_);
}

// Takes the focus but leaves the selection as it is; clicking_ keeps OnSetFocus from selecting the
// first item.
void TreeView::OnRButtonDown(UINT, POINT) {
  clicking_ = true;
  SetFocus();
  clicking_ = false;
}

void TreeView::OnMouseWheel(UINT flags, int delta, POINT) {
  if ((flags & MK_SHIFT) != 0 && WidestRow() > RectWidth(GetClientRect())) {
    WheelSideways(-delta);  // Shift turns the wheel sideways: away from the user is left
    return;
  }
  // A positive count moves the top row up. The sideways wheel has a remainder of its own, so the
  // two directions do not mix.
  if (const int notches = WheelNotches(wheelRest_, delta); notches != 0) ScrollToRow(top_ - notches * kWheelNotchLines);
}

void TreeView::OnKeyDown(UINT vk, UINT, UINT) {
  // WindowProc has already tried to select the first item, so nothing selected here means there is
  // none to act on.
  if (selected_ == 0) return;
  switch (vk) {
    case VK_UP: UserSelect(GetPrevVisibleItem(selected_), TVC_BYKEYBOARD); break;
    case VK_DOWN: UserSelect(GetNextVisibleItem(selected_), TVC_BYKEYBOARD); break;
    case VK_LEFT:
      // When the item cannot be collapsed, or the parent window refuses it, the selection moves to
      // the parent item. A root item has 0 there, which UserSelect ignores.
      if (!UserExpand(selected_, TVE_COLLAPSE)) UserSelect(GetParentItem(selected_), TVC_BYKEYBOARD);
      break;
    case VK_RIGHT: UserExpand(selected_, TVE_EXPAND); break;
    case VK_HOME:
    case VK_END:
    case VK_PRIOR:
    case VK_NEXT: {
      // The first or last shown item, or a page of shown rows on (one row
      // of the old page stays in view).
      const std::vector<HTREEITEM> rows = Visible();
      if (rows.empty()) break;
      const int last = static_cast<int>(rows.size()) - 1;
      // With 10 whole rows visible a page is 9. From row 3 Page Down goes to 12, and with 14 as
      // the last row the next press is clamped from 21 to 14.
      const int page = std::max(1, GetVisibleCount() - 1);
      int row = std::max(0, RowOf(selected_));
      if (vk == VK_HOME) row = 0;
      else if (vk == VK_END) row = last;
      else row = std::clamp(row + (vk == VK_NEXT ? page : -page), 0, last);
      UserSelect(rows[static_cast<std::size_t>(row)], TVC_BYKEYBOARD);
      break;
    }
    default: break;
  }
}

// Draws the label alone, without indent, button or state image, in a bitmap as wide as the label
// and one row high. The caller owns the result; nullptr means an unknown item or that no bitmap
// could be made.
std::unique_ptr<DragImage> TreeView::CreateDragImage(HTREEITEM item) {
  if (Find(item) == nullptr) return nullptr;
  const int width = LabelWidth(item);
  const std::unique_ptr<draw::DC> screen = draw::DC::CreateMemory();
  draw::Bitmap picture = draw::Bitmap::CreateDibSection(width, itemHeight_);
  if (!picture) return nullptr;
  const std::unique_ptr<draw::DC> dc = draw::DC::CreateMemory(screen.get());
  dc->SelectBitmap(picture);
  dc->FillRect(RECT{0, 0, width, itemHeight_}, draw::Brush::Solid(GetSysColor(COLOR_WINDOW)));
  SelectControlFont(*this, *dc);
  dc->SetBkMode(TRANSPARENT);
  dc->SetTextColor(GetSysColor(COLOR_GRAYTEXT));
  RECT r{2, 0, width, itemHeight_};
  dc->DrawText(GetItemText(item), r, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  // An empty bitmap is selected in place of the picture, so that the drawing context no longer
  // uses it when DragImage takes it over.
  dc->SelectBitmap(draw::Bitmap());
  return std::make_unique<DragImage>(picture);
}

// The drag picture's own window: a frameless popup that shows the picture.
class DragImage::Popup : public Window {
 public:
  explicit Popup(const draw::Bitmap& picture) : picture_(picture) {}

 protected:
  void OnPaint(PaintContext& pc) override {
    const std::unique_ptr<draw::DC> src = draw::DC::CreateMemory(pc.dc);
    src->SelectBitmap(picture_);
    pc.dc->BitBlt(0, 0, picture_.Width(), picture_.Height(), *src, 0, 0, SRCCOPY);
  }

 private:
  draw::Bitmap picture_;
};

DragImage::DragImage(const draw::Bitmap& picture) : picture_(picture) {}

DragImage::~DragImage() { EndDrag(); }

// Shows nothing yet: the picture appears with DragEnter. The other calls, apart from DragLeave and
// EndDrag, do nothing until this one was made.
void DragImage::BeginDrag(POINT hotSpot) {
  hotSpot_ = hotSpot;
  dragging_ = true;
}

// The one spot where position and visibility reach the window. The hot spot stays under the
// pointer: at (200, 100) with a hot spot of (10, 8) the corner is at (190, 92).
void DragImage::Place() {
  if (!popup_ || !picture_) return;
  const int x = position_.x - hotSpot_.x, y = position_.y - hotSpot_.y;
  popup_->Move(RECT{x, y, x + picture_.Width(), y + picture_.Height()});
  popup_->Show(shown_);
}

void DragImage::DragEnter(POINT screen) {
  if (!dragging_) return;
  position_ = screen;
  // The window is made at the first entry and used again at later ones. If it cannot be created,
  // the drag goes on without a picture and the next entry tries again.
  if (!popup_ && picture_) {
    popup_ = std::make_unique<Popup>(picture_);
    if (!popup_->Create(0, RECT{0, 0, picture_.Width(), picture_.Height()}, WS_POPUP)) popup_.reset();
  }
  shown_ = true;
  Place();
}

// Follows the pointer without changing visibility, so a picture hidden by DragShowNolock stays
// hidden but keeps its position up to date.
void DragImage::DragMove(POINT screen) {
  if (!dragging_) return;
  position_ = screen;
  Place();
}

void DragImage::DragShowNolock(bool show) {
  if (!dragging_) return;
  shown_ = show;
  Place();
}

// Hides the picture and keeps both the window and the drag, so that DragEnter can bring it back.
void DragImage::DragLeave() {
  shown_ = false;
  Place();
}

// Ends the drag and destroys the window. It may be called repeatedly, as the destructor calls it
// again; a new drag needs BeginDrag and DragEnter.
void DragImage::EndDrag() {
  dragging_ = false;
  shown_ = false;
  popup_.reset();
}

}  // namespace plat::ctl

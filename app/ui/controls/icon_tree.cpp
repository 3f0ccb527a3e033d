/*
 * Paints icons over a tree view's rows and lets the user move a sub-tree with the mouse. The item
 * data of an inserted item points to its record in records_, and painting, icon changes and user
 * data lookups go through that pointer. A drag begins with TVN_BEGINDRAG, which sets up the
 * picture, dragging_ and a timer; mouse moves and timer ticks then change the drop target or
 * scroll. Releasing the button removes the picture, copies the sub-tree under its new parent,
 * deletes the source and posts a message to the parent window.
 */
#include "app/ui/controls/icon_tree.h"

#include <algorithm>

#include "app/common/registered_messages.h"
#include "app/ui/controls/icon_painter.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"

namespace {

// The state image index sits in bits 12 to 15 of an item's state, so these are indices 1 and 2;
// OnPaint shifts them back, 0x2000 >> 12 = 2.
constexpr UINT kStateFolderClosed = 0x1000;
constexpr UINT kStateFolderOpen = 0x2000;

bool Inside(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

}  // namespace

CIconTree::CIconTree() = default;

// Destroy has to run here: once the base destructor is running, virtual calls no longer reach this
// class's WindowProc, which ends the drag and frees the records.
CIconTree::~CIconTree() { Destroy(); }

void CIconTree::SetStyle(std::uint32_t style) {
  style_ = style;
  // The folder pictures are drawn in the room the tree keeps for state images.
  SetStateImages(plat::draw::Bitmap(), (style & kIconTreeFolders) != 0 ? 16 : 0);
}

// Gives nullptr for a deleted item and for one whose item data is 0. Any other item data is taken
// for a record pointer as it is, so items must come from InsertIconItem or CopyItemTree.
tagSICONTREEITEM* CIconTree::Record(HTREEITEM item) const {
  if (!ItemExists(item)) return nullptr;
  return reinterpret_cast<tagSICONTREEITEM*>(GetItemData(item));
}

HTREEITEM CIconTree::InsertIconItem(UINT mask, const char* text, int image, int selectedImage, UINT state,
                                    UINT stateMask, void* userData, HTREEITEM parent, HTREEITEM insertAfter) {
  auto record = std::make_unique<tagSICONTREEITEM>();
  *record = tagSICONTREEITEM{};
  const HTREEITEM item = InsertItem(mask | TVIF_PARAM, text != nullptr ? text : "", image, selectedImage, state,
                                    stateMask, reinterpret_cast<LPARAM>(record.get()), parent, insertAfter);
  // On failure the unique_ptr frees the record. On success, moving it into the list leaves the
  // record's address unchanged, so the pointer held by the item stays valid.
  if (item == 0) return 0;
  record->userData = userData;
  records_.push_back(std::move(record));
  return item;
}

// OnPaint looks at the downloaded icon only when genreIcon is above 0, so an iconId alone shows
// nothing.
int CIconTree::SetItemIcon(HTREEITEM item, int genreIcon, int iconId, int width, int height) {
  tagSICONTREEITEM* r = Record(item);
  if (r == nullptr) return 0;
  r->genreIcon = genreIcon;
  r->downloadedIconId = iconId;
  r->iconWidth = width;
  r->iconHeight = height;
  // The icon list is read when a downloaded icon is first asked for, and again on later calls
  // while the map is still empty.
  if (iconId >= kFirstDownloadedIconId && downloaded_.empty()) ReadIconList(GetIconListFile(), downloaded_);
  return 1;
}

void* CIconTree::GetItemUserData(HTREEITEM item) const {
  const tagSICONTREEITEM* r = Record(item);
  return r != nullptr ? r->userData : nullptr;
}

// Counts the item and its ancestors: a top-level item gives 1, its child 2, a missing item 0.
int CIconTree::GetItemLevel(HTREEITEM item) const {
  int level = 0;
  for (HTREEITEM i = ItemExists(item) ? item : 0; i != 0; i = GetParentItem(i)) ++level;
  return level;
}

// Frees at most the record of the item itself; records of its children stay in records_ until
// WM_DESTROY. With keepData the item's own record stays too.
bool CIconTree::DeleteIconItem(HTREEITEM item, bool keepData) {
  if (!keepData) {
    if (const tagSICONTREEITEM* r = Record(item)) {
      records_.remove_if([r](const std::unique_ptr<tagSICONTREEITEM>& p) { return p.get() == r; });
      SetItemData(item, 0);
    }
  }
  return DeleteItem(item);
}

// The copies take over the source's record pointers, so afterwards the source must go through
// DeleteItem, which leaves records_ alone. newParent must not lie in the source's sub-tree, or the
// child loop would reach the copy itself and never end; Drop checks this first.
HTREEITEM CIconTree::CopyItemTree(HTREEITEM item, HTREEITEM newParent) {
  TVITEM src;
  src.mask = TVIF_TEXT | TVIF_IMAGE | TVIF_SELECTEDIMAGE | TVIF_STATE | TVIF_PARAM | TVIF_CHILDREN;
  src.hItem = item;
  src.stateMask = 0xFFFFFFFF;
  if (!GetItem(src)) return 0;
  const std::string text = src.pszText != nullptr ? src.pszText : "";
  const HTREEITEM copy = InsertItem(src.mask & ~TVIF_CHILDREN, text, src.iImage, src.iSelectedImage, src.state,
                                    0xFFFFFFFF, src.lParam, newParent == 0 ? TVI_ROOT : newParent, TVI_LAST);
  if (copy == 0) return 0;
  if ((src.state & TVIS_SELECTED) != 0) SelectItem(copy);
  for (HTREEITEM child = GetChildItem(item); child != 0; child = GetNextSiblingItem(child)) CopyItemTree(child, copy);
  return copy;
}

// Leaves dragging_ as it is: OnLButtonDown calls this and then still asks whether a drag was on.
// Without a picture it does nothing.
void CIconTree::EndDrag() {
  if (dragImage_) {
    dragImage_->DragLeave();
    dragImage_->EndDrag();
  }
  dragImage_.reset();
}

int CIconTree::GetItemDrawRect(HTREEITEM item, RECT* rect, int mode) {
  if (item == 0 || rect == nullptr) return 0;
  const tagSICONTREEITEM* r = Record(item);
  if (r == nullptr || !GetItemRect(item, rect, true)) return 0;
  // 35 is two icons of 16 pixels and a gap of 3. Fitted room is 35 for two icons, 19 for one and 0
  // for none, so 0 can also come back with a valid rectangle.
  int room = 35;
  if ((style_ & kIconTreeFitRoom) != 0) {
    room = (r->genreIcon > 0 ? 16 : 0) + (r->secondIcon > 0 ? 16 : 0);
    if (room > 0) room += 3;
  }
  rect->right += room;
  if (mode == 1) rect->left -= 16;
  return room;
}

void CIconTree::OnPaint(plat::PaintContext& pc) {
  // The base paints the rows first; the icons would be covered otherwise.
  TreeView::OnPaint(pc);
  CIconPainter& painter = GetIconPainter();
  const RECT client = GetClientRect();
  const int offset = (style_ & kIconTreeDragSource) != 0 ? -16 : 0;
  for (HTREEITEM item = GetFirstVisibleItem(); item != 0; item = GetNextVisibleItem(item)) {
    RECT rc;
    // A return of 0 may only mean no icons, so the plain label rectangle is tried before the item
    // is skipped.
    if (GetItemDrawRect(item, &rc, 0) == 0 && !GetItemRect(item, &rc, true)) continue;
    if (rc.top >= client.bottom) break;
    tagSICONTREEITEM* r = Record(item);
    const int left = rc.left, top = rc.top;
    if (r != nullptr && rc.right > 0 && rc.bottom > 0 && rc.left < client.right) {
      if (r->genreIcon > 0) {
        if (r->downloadedIconId >= kFirstDownloadedIconId) {
          const auto it = downloaded_.find(r->downloadedIconId);
          const int size = it != downloaded_.end() ? it->second.width : 0;
          // The size test comes first: it keeps an unknown id from reaching the end iterator and
          // the division from using 0. A 32 pixel file shown at width 16 is scaled by 0.5.
          if (size <= 0 || painter.DrawBitmapFile(pc.dc, left + 9 + offset, top + 8, it->second.path.c_str(), size,
                                                  size, static_cast<double>(r->iconWidth) / size,
                                                  static_cast<double>(r->iconHeight) / size) == 0) {
            r->downloadedIconId = 0;  // from now on the genre icon
          }
        } else {
          painter.DrawIcon(pc.dc, left + 9 + offset, top + 8, static_cast<unsigned>(r->genreIcon), 0.75, 0.75);
        }
      }
      if (r->secondIcon > 0) painter.DrawIcon(pc.dc, left + 25 + offset, top + 8, static_cast<unsigned>(r->secondIcon), 1.0, 1.0);
    }
    if ((style_ & kIconTreeFolders) != 0) {
      const UINT state = GetItemState(item, TVIS_STATEIMAGEMASK) >> 12;
      if (state == 1 || state == 2) painter.DrawSprite(pc.dc, 0, static_cast<int>(state), left - 16, top);
    }
  }
}

bool CIconTree::BeginDragPicture(HTREEITEM item, POINT client) {
  // dragging_ is set only once a picture exists, so a failed start leaves no drag for OnMouseMove
  // or OnLButtonUp to act on.
  dragImage_ = CreateDragImage(item);
  if (!dragImage_) return false;
  dragging_ = true;
  dragImage_->BeginDrag(POINT{0, 0});
  dragImage_->DragEnter(ClientToScreen(client));
  return true;
}

bool CIconTree::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_NOTIFY && lParam != 0) {
    const auto* nm = reinterpret_cast<const NMTREEVIEW*>(lParam);
    if (nm->hdr.code == TVN_BEGINDRAG) {
      *result = 0;
      const HTREEITEM item = HitTest(nm->ptDrag);
      if (item == 0) return true;
      beginDragItem_ = item;
      if ((style_ & kIconTreeFixedTop) != 0 && IsTopLevel(item)) {
        beginDragItem_ = 0;
        return true;
      }
      if (!dragImage_ && BeginDragPicture(item, nm->ptDrag)) {
        // A pointer resting outside the window sends no mouse moves, so the timer keeps the
        // scrolling going.
        SetTimer(kScrollTimer, 100);
        timer_ = true;
        lastCursor_ = ClientToScreen(nm->ptDrag);
      }
      // With the capture, moves and the button release reach the tree even outside its window.
      plat::SetCapture(Handle());
      SelectItem(item);
      dragSource_ = item;
      return true;
    }
    // Besides choosing the picture, a state other than 0 marks the item as a folder that Drop may
    // put things into.
    if (nm->hdr.code == TVN_ITEMEXPANDED && (style_ & kIconTreeFolders) != 0) {
      SetItemState(nm->itemNew.hItem, nm->action == TVE_EXPAND ? kStateFolderOpen : kStateFolderClosed,
                   TVIS_STATEIMAGEMASK);
      *result = 0;
      return true;
    }
  }
  return TreeView::OnChildNotify(msg, wParam, lParam, result);
}

void CIconTree::OnLButtonDown(UINT flags, POINT pt) {
  const HTREEITEM item = HitTest(pt);
  const bool fixed = (style_ & kIconTreeFixedTop) != 0 && IsTopLevel(item);
  if ((style_ & kIconTreeDragSource) != 0 && !fixed) {
    EndDrag();
    // dragging_ still set means the last drag saw no button release; the picture is made anew for
    // the item now clicked.
    if (dragging_ && item != 0) {
      if (BeginDragPicture(item, pt)) SelectItem(item);
    }
    if (item != 0) {
      plat::SetCapture(Handle());
      dragSource_ = item;
      oldParent_ = movedItem_ = 0;
    }
    TreeView::OnLButtonDown(flags, pt);
    return;
  }
  SelectItem(item);
  TreeView::OnLButtonDown(flags, pt);
}

void CIconTree::OnMouseMove(UINT flags, POINT pt) {
  if (dragging_ && dragImage_) {
    const POINT screen = ClientToScreen(pt);
    dragImage_->DragMove(screen);
    if (const HTREEITEM item = HitTest(pt)) {
      // The picture is hidden while the highlight changes, so the redrawn rows and the picture do
      // not spoil each other.
      dragImage_->DragShowNolock(false);
      SelectDropTarget(item);
      dragImage_->DragShowNolock(true);
    } else {
      AutoScroll(screen);
    }
  }
  TreeView::OnMouseMove(flags, pt);
}

// Moves one item per call and only above or below the window; a pointer beside it scrolls nothing.
// Upwards it stops at the root item, downwards when no item follows the drop target.
void CIconTree::AutoScroll(POINT screen) {
  const RECT window = GetWindowRect();
  if (screen.y >= window.top && screen.y < window.bottom) return;
  if (screen.y < window.top) {
    const HTREEITEM first = GetFirstVisibleItem();
    if (first == 0 || first == GetRootItem()) return;
    const HTREEITEM prev = GetPrevVisibleItem(first);
    SelectSetFirstVisible(prev);
    SelectItem(prev);
    return;
  }
  const HTREEITEM target = GetDropHilightItem();
  const HTREEITEM next = target != 0 ? GetNextVisibleItem(target) : GetFirstVisibleItem();
  if (next == 0) return;
  SelectItem(next);
  SelectDropTarget(next);
}

POINT CIconTree::CursorPos() const {
  POINT p{0, 0};
  plat::GetCursorPos(&p);
  return p;
}

void CIconTree::OnTimer(UINT_PTR id) {
  if (id == kScrollTimer && dragging_) {
    const POINT cursor = CursorPos();
    const RECT window = GetWindowRect();
    // Scrolls only if the pointer has not moved since the last tick; a moving pointer is served by
    // OnMouseMove.
    if (!Inside(window, cursor) && cursor.x == lastCursor_.x && cursor.y == lastCursor_.y) AutoScroll(cursor);
    lastCursor_ = cursor;
  }
  TreeView::OnTimer(id);
}

void CIconTree::Drop(POINT pt) {
  // The dragged item may have been deleted during the drag: nothing to move.
  if (!ItemExists(dragSource_)) return;
  const RECT client = GetClientRect();
  if (!Inside(client, pt)) return;
  const HTREEITEM target = HitTest(pt);  // 0: the root
  const HTREEITEM sourceParent = GetParentItem(dragSource_);
  // Dropping on the item itself or its present parent changes nothing. For a top-level item the
  // parent is 0, so empty space counts as its parent.
  if (target == dragSource_ || target == sourceParent) return;
  for (HTREEITEM p = GetParentItem(target); p != 0; p = GetParentItem(p)) {
    if (p == dragSource_) return;  // inside the dragged sub-tree
  }
  HTREEITEM newParent = 0;
  // A target with a state image takes the item as its last child; for any other target the item
  // goes to the end of that target's parent.
  if (target != 0) newParent = GetItemState(target, TVIS_STATEIMAGEMASK) != 0 ? target : GetParentItem(target);
  oldParent_ = sourceParent;
  movedItem_ = CopyItemTree(dragSource_, newParent);
  if (newParent != 0) Expand(newParent, TVE_EXPAND);
  // DeleteIconItem would free the record that the copy now uses.
  DeleteItem(dragSource_);  // its records now belong to the copies
  SelectItem(movedItem_);
  const HWND parent = GetParentWindow();
  // Posted, not sent, so the owner reads OldParent and MovedItem after the button handling is
  // over. The moved item has a new handle.
  if (parent != 0) plat::PostMessage(parent, IconTree_EndDrag, 0, 0);
}

void CIconTree::OnLButtonUp(UINT flags, POINT pt) {
  if (plat::GetCapture() == Handle()) plat::ReleaseCapture();
  if (dragging_) {
    // The picture goes before the rows change, and dragSource_ is cleared only after Drop has used
    // it.
    EndDrag();
    SelectDropTarget(0);
    Drop(pt);
    dragSource_ = 0;
  }
  if (timer_) KillTimer(kScrollTimer);
  timer_ = false;
  lastCursor_ = POINT{-1, -1};
  SelectDropTarget(0);
  dragging_ = false;
  TreeView::OnLButtonUp(flags, pt);
}

void CIconTree::OnRButtonDown(UINT flags, POINT pt) {
  SelectItem(HitTest(pt));
  TreeView::OnRButtonDown(flags, pt);
}

LRESULT CIconTree::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CREATE) {
    const LRESULT r = TreeView::WindowProc(msg, wParam, lParam);
    // Needs the created window, hence after the base. OnPaint's centre at top + 8 relies on this
    // height of 16.
    if (r != -1) SetItemHeight(16);
    return r;
  }
  if (msg == WM_DESTROY) {
    EndDrag();
    // Items go before the records their item data points to.
    DeleteAllItems();
    records_.clear();
    downloaded_.clear();
  }
  return TreeView::WindowProc(msg, wParam, lParam);
}

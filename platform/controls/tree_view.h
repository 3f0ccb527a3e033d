// The tree view: items in a hierarchy with text, a value, image numbers and
// state bits, drawn by the control itself, with expand buttons, selection,
// a drop-target highlight, state images and drag notifications.
//
// Item handles (HTREEITEM) are ids that are never reused while the process
// runs. A call that names an item that no longer exists (deleted, or from
// another tree) does nothing: it answers 0, false or an empty text. So an
// answer that arrives late for a deleted item is dropped.
//
// Rows are GetItemHeight() pixels high (16 at first). An item of level n
// (1 for a top-level item) starts (n - 1) x indent pixels in, one indent
// more with TVS_LINESATROOT; with TVS_HASBUTTONS an item with children has a
// box with + or - in the indent column before it. Then, when state images
// are set (SetStateImages), their room; an item whose state bits
// (TVIS_STATEIMAGEMASK) name image n >= 1 shows cell n - 1 of the strip in it.
// Then the label: the text with 2 pixels on each side.
//
// A vertical scroll bar shows while the rows shown do not fit, a horizontal
// one while a label shown reaches past the client area; the view scrolls by
// them (WM_VSCROLL in rows, WM_HSCROLL in pixels), by the wheel, and
// sideways by the horizontal wheel and the wheel with Shift.
//
// The parent gets WM_NOTIFY with NMTREEVIEW:
// - TVN_SELCHANGING (a non-zero answer keeps the old item) and
//   TVN_SELCHANGED for every change of the selection, with the old and the
//   new item and the cause in `action`: TVC_BYMOUSE and TVC_BYKEYBOARD for
//   the user's, TVC_UNKNOWN for one made by the program (SelectItem,
//   SetItemState) and for a collapse that hides the selected item, which
//   moves the selection to the collapsed item (no veto then). When the tree
//   takes the focus, or a key reaches it, with nothing selected, its first
//   shown item becomes the selection (TVC_UNKNOWN), so the keys act on it.
//   Deleting the selected item leaves nothing selected and notifies nobody.
// - TVN_ITEMEXPANDING (a non-zero answer vetoes) and TVN_ITEMEXPANDED when
//   the user expands or collapses an item (button, double click, arrow
//   keys), and for each collapsed parent that SelectItem, EnsureVisible or
//   SelectSetFirstVisible opens on the way to an item (a veto leaves the
//   item hidden); Expand called by code sends none.
// - NM_DBLCLK (an NMHDR) after a double click.
// - TVN_BEGINDRAG when the pointer moves 4 pixels or more with the left
//   button held after a press on an item (not with TVS_DISABLEDRAGDROP).
// - TVN_GETDISPINFO (NMTVDISPINFO, mask TVIF_CHILDREN) for an item inserted
//   with cChildren I_CHILDRENCALLBACK whenever the tree needs to know
//   whether it has children; the answer goes into item.cChildren.
// An item inserted with TVIF_CHILDREN shows its expand button by that count
// (1: children announced before they are inserted) rather than by the
// children it holds. A dialog parent reflects the notifications to the
// control (OnChildNotify).
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/control.h"

using HTREEITEM = std::uint32_t;
inline constexpr HTREEITEM TVI_ROOT = 0xFFFF0000u;
inline constexpr HTREEITEM TVI_FIRST = 0xFFFF0001u;
inline constexpr HTREEITEM TVI_LAST = 0xFFFF0002u;

inline constexpr std::uint32_t TVS_HASBUTTONS = 0x0001;
inline constexpr std::uint32_t TVS_HASLINES = 0x0002;
inline constexpr std::uint32_t TVS_LINESATROOT = 0x0004;
inline constexpr std::uint32_t TVS_DISABLEDRAGDROP = 0x0010;
inline constexpr std::uint32_t TVS_SHOWSELALWAYS = 0x0020;

inline constexpr UINT TVIF_TEXT = 0x0001;
inline constexpr UINT TVIF_IMAGE = 0x0002;
inline constexpr UINT TVIF_PARAM = 0x0004;
inline constexpr UINT TVIF_STATE = 0x0008;
inline constexpr UINT TVIF_HANDLE = 0x0010;
inline constexpr UINT TVIF_SELECTEDIMAGE = 0x0020;
inline constexpr UINT TVIF_CHILDREN = 0x0040;

inline constexpr UINT TVIS_SELECTED = 0x0002;
inline constexpr UINT TVIS_DROPHILITED = 0x0008;
inline constexpr UINT TVIS_EXPANDED = 0x0020;
inline constexpr UINT TVIS_STATEIMAGEMASK = 0xF000;
constexpr UINT IndexToStateImageMask(int i) { return static_cast<UINT>(i) << 12; }

inline constexpr UINT TVE_COLLAPSE = 0x0001;
inline constexpr UINT TVE_EXPAND = 0x0002;
inline constexpr UINT TVE_TOGGLE = 0x0003;

inline constexpr UINT TVHT_NOWHERE = 0x0001;
inline constexpr UINT TVHT_ONITEMSTATEICON = 0x0040;
inline constexpr UINT TVHT_ONITEMLABEL = 0x0004;
inline constexpr UINT TVHT_ONITEMINDENT = 0x0008;
inline constexpr UINT TVHT_ONITEMBUTTON = 0x0010;
inline constexpr UINT TVHT_ONITEMRIGHT = 0x0020;
inline constexpr UINT TVHT_ONITEM = TVHT_ONITEMLABEL | TVHT_ONITEMSTATEICON;

inline constexpr UINT TVN_SELCHANGING = static_cast<UINT>(-401);
inline constexpr UINT TVN_SELCHANGED = static_cast<UINT>(-402);
inline constexpr UINT NM_DBLCLK = static_cast<UINT>(-3);
inline constexpr UINT TVN_ITEMEXPANDING = static_cast<UINT>(-405);
inline constexpr UINT TVN_ITEMEXPANDED = static_cast<UINT>(-406);
inline constexpr UINT TVN_BEGINDRAG = static_cast<UINT>(-407);
inline constexpr UINT TVN_GETDISPINFO = static_cast<UINT>(-403);

// Causes of a selection change (NMTREEVIEW::action of TVN_SELCHANGING and
// TVN_SELCHANGED).
inline constexpr UINT TVC_UNKNOWN = 0;
inline constexpr UINT TVC_BYMOUSE = 1;
inline constexpr UINT TVC_BYKEYBOARD = 2;

// TVITEM::cChildren: the parent answers TVN_GETDISPINFO.
inline constexpr int I_CHILDRENCALLBACK = -1;

struct TVITEM {
  UINT mask = 0;
  HTREEITEM hItem = 0;
  UINT state = 0;
  UINT stateMask = 0;
  const char* pszText = nullptr;  // valid during the notification only
  int iImage = 0;
  int iSelectedImage = 0;
  int cChildren = 0;
  LPARAM lParam = 0;
};

struct NMTREEVIEW {
  NMHDR hdr;
  UINT action;  // TVE_ of an expansion, TVC_ of a selection change
  TVITEM itemOld;
  TVITEM itemNew;
  POINT ptDrag;  // client coordinates
};

struct NMTVDISPINFO {
  NMHDR hdr;
  TVITEM item;
};

struct TVINSERTSTRUCT {
  HTREEITEM hParent = TVI_ROOT;
  HTREEITEM hInsertAfter = TVI_LAST;
  TVITEM item;  // pszText is copied
};

namespace plat::ctl {

class DragImage;

class TreeView : public Control {
 protected:
  // Takes the keys by a click, as the control of its kind does.
  bool TakesFocusOnClick() const override { return true; }

 public:
  TreeView();
  ~TreeView() override;

  // A child tree view (WS_CHILD is added).
  bool Create(std::uint32_t style, const RECT& rect, HWND parent, int id);

  // Inserts under `parent` (TVI_ROOT or 0: top level) after `after`
  // (TVI_FIRST, TVI_LAST or a child of parent); 0 when parent or after
  // does not exist. The mask says which of the values are taken.
  HTREEITEM InsertItem(UINT mask, std::string_view text, int image, int selectedImage, UINT state, UINT stateMask,
                       LPARAM param, HTREEITEM parent, HTREEITEM after);
  HTREEITEM InsertItem(std::string_view text, HTREEITEM parent = TVI_ROOT, HTREEITEM after = TVI_LAST) {
    return InsertItem(TVIF_TEXT, text, 0, 0, 0, 0, 0, parent, after);
  }
  // As above, with every field of the item (TVIF_CHILDREN included).
  HTREEITEM InsertItem(const TVINSERTSTRUCT& insert);
  // Deletes the item with its sub-tree (TVI_ROOT: everything).
  bool DeleteItem(HTREEITEM item);
  bool DeleteAllItems() { return DeleteItem(TVI_ROOT); }
  bool ItemExists(HTREEITEM item) const { return nodes_.count(item) != 0; }
  int GetCount() const { return static_cast<int>(nodes_.size()); }

  // Reads the fields the mask names into `item` (item.hItem says which).
  // cChildren is the count the item was given (I_CHILDRENCALLBACK for a
  // callback), else 1 or 0 by its children.
  bool GetItem(TVITEM& item) const;
  // Sets the fields the mask names (TVIS_SELECTED as SetItemState does).
  bool SetItem(const TVITEM& item);
  std::string GetItemText(HTREEITEM item) const;
  bool SetItemText(HTREEITEM item, std::string_view text);
  LPARAM GetItemData(HTREEITEM item) const;
  bool SetItemData(HTREEITEM item, LPARAM data);
  UINT GetItemState(HTREEITEM item, UINT mask) const;
  bool SetItemState(HTREEITEM item, UINT state, UINT mask);
  bool GetItemImage(HTREEITEM item, int& image, int& selectedImage) const;
  bool ItemHasChildren(HTREEITEM item) const;

  HTREEITEM GetRootItem() const { return roots_.empty() ? 0 : roots_.front(); }
  HTREEITEM GetParentItem(HTREEITEM item) const;
  HTREEITEM GetChildItem(HTREEITEM item) const;  // TVI_ROOT: the first top-level item
  HTREEITEM GetNextSiblingItem(HTREEITEM item) const;
  HTREEITEM GetPrevSiblingItem(HTREEITEM item) const;
  HTREEITEM GetFirstVisibleItem() const;
  HTREEITEM GetNextVisibleItem(HTREEITEM item) const;
  HTREEITEM GetPrevVisibleItem(HTREEITEM item) const;
  int GetVisibleCount() const;  // rows that fit wholly in the client area

  HTREEITEM GetSelectedItem() const { return selected_; }
  // Selects (0: nothing) and brings the item into view, opening its
  // parents, with the notifications above (TVC_UNKNOWN); false when the
  // item does not exist or the parent refused the change.
  bool SelectItem(HTREEITEM item);
  HTREEITEM GetDropHilightItem() const { return dropTarget_; }
  bool SelectDropTarget(HTREEITEM item);  // 0 clears the highlight
  // Scrolls so that the item is the first row shown (as far as possible).
  bool SelectSetFirstVisible(HTREEITEM item);
  // Opens the item's parents (notifying) and scrolls it into view.
  bool EnsureVisible(HTREEITEM item);
  // Expands or collapses without the expansion notifications; a collapse
  // that hides the selected item moves the selection to the item (notifying).
  bool Expand(HTREEITEM item, UINT code);

  // The item at a client point (0 for none) and where on it (TVHT_).
  HTREEITEM HitTest(POINT pt, UINT* flags = nullptr) const;
  // The row (textOnly false) or the label of a shown item; false when the
  // item is not shown (collapsed parent).
  bool GetItemRect(HTREEITEM item, RECT* rect, bool textOnly) const;

  int GetItemHeight() const { return itemHeight_; }
  void SetItemHeight(int height);
  int GetIndent() const { return indent_; }
  // State images: a strip of cells `cellWidth` wide, one per state image.
  void SetStateImages(const draw::Bitmap& strip, int cellWidth);

  // A picture of the item's label for dragging (null for no item).
  std::unique_ptr<DragImage> CreateDragImage(HTREEITEM item);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  void OnPaint(PaintContext& pc) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnLButtonDblClk(UINT flags, POINT pt) override;
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnRButtonDown(UINT flags, POINT pt) override;
  void OnMouseWheel(UINT flags, int delta, POINT pt) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnSetFocus(HWND) override;
  void OnKillFocus(HWND) override { Invalidate(false); }
  void GetScrollRanges(int clientWidth, int clientHeight, SCROLLINFO* horz, SCROLLINFO* vert) const override;

 private:
  static constexpr int kChildrenFromList = -2;
  struct Node {
    HTREEITEM parent = 0;  // 0 for a top-level item
    std::vector<HTREEITEM> children;
    std::string text;
    int image = 0, selectedImage = 0;
    UINT state = 0;
    int cChildren = kChildrenFromList;  // as given with TVIF_CHILDREN
    LPARAM param = 0;
    mutable int width = -1;  // of the label, -1 until measured
  };
  const Node* Find(HTREEITEM item) const;
  Node* Find(HTREEITEM item);
  std::vector<HTREEITEM>& Siblings(HTREEITEM parent);
  int Level(HTREEITEM item) const;
  // The items shown, in row order: kept until the rows change, so a burst
  // of inserts pays for one walk of the tree, not one per insert.
  const std::vector<HTREEITEM>& Rows() const;
  std::vector<HTREEITEM> Visible() const { return Rows(); }  // a copy that outlives notifications
  int RowCount() const;
  int RowOf(HTREEITEM item) const;  // in Visible(), -1 when not shown
  // Whether the item's parents are all open (a top-level item always is).
  bool Shown(HTREEITEM item) const;
  // The rows shown or their labels changed: the kept rows and widths go.
  void RowsChanged();
  // Drops the label widths when the font or the layout they were measured
  // for changed.
  void CheckMeasures() const;
  int ContentLeft(HTREEITEM item) const;  // of the label, before scrolling sideways
  int LabelLeft(HTREEITEM item) const;    // in client coordinates
  int LabelWidth(HTREEITEM item) const;
  void ScrollToRow(int top);  // also updates the scroll bars
  void ScrollSideways(int pixels);
  int WidestRow() const;  // the right end of the widest label shown, unscrolled
  void OnScroll(int bar, int code, int pos);  // a WM_VSCROLL or WM_HSCROLL
  void WheelSideways(int delta);
  TVITEM Describe(HTREEITEM item) const;
  LRESULT Notify(UINT code, HTREEITEM item, UINT action = 0, POINT pt = POINT{0, 0}, HTREEITEM old = 0);
  // Expands or collapses with the notifications; false when nothing changed.
  bool UserExpand(HTREEITEM item, UINT code);
  // Opens the collapsed parents of the item, outermost first, with the
  // notifications; false when one stays shut or the item went meanwhile.
  bool OpenParents(HTREEITEM item);
  void ScrollIntoView(HTREEITEM item);
  // Moves the selection with its notifications and cause; false when the
  // parent refused (unless `mayRefuse` is false) or the item went.
  bool ChangeSelection(HTREEITEM item, UINT cause, bool mayRefuse = true);
  void UserSelect(HTREEITEM item, UINT cause);
  // With nothing selected, the first shown item becomes the selection.
  void SelectFirstWhenNone();

  std::map<HTREEITEM, Node> nodes_;
  std::vector<HTREEITEM> roots_;
  HTREEITEM selected_ = 0;
  HTREEITEM dropTarget_ = 0;
  int top_ = 0;  // first row shown
  int scrollX_ = 0;  // horizontal scroll position in pixels
  int sideRest_ = 0;
  mutable std::string measuredFont_;  // the font and layout the label widths were measured with
  mutable std::vector<HTREEITEM> rows_;  // valid while rowsKept_
  mutable bool rowsKept_ = false;
  mutable int rowCount_ = -1;  // the number of rows, -1 when unknown
  mutable int widest_ = -1;    // WidestRow(), -1 when unknown
  int itemHeight_ = 16;
  int indent_ = 19;
  draw::Bitmap stateImages_;
  int stateWidth_ = 0;
  HTREEITEM pressed_ = 0;  // item of a left press that may begin a drag
  POINT pressPoint_{0, 0};
  int wheelRest_ = 0;
  bool clicking_ = false;  // a click takes the focus and selects what it hits
};

// A picture that follows the pointer during a drag, above every window.
// Positions are screen coordinates; the hot spot is the point of the
// picture that lies under the pointer.
class DragImage {
 public:
  explicit DragImage(const draw::Bitmap& picture);
  ~DragImage();
  DragImage(const DragImage&) = delete;
  DragImage& operator=(const DragImage&) = delete;

  void BeginDrag(POINT hotSpot);
  // Shows the picture with its hot spot at the point.
  void DragEnter(POINT screen);
  void DragMove(POINT screen);
  void DragShowNolock(bool show);
  void DragLeave();
  void EndDrag();

  bool Dragging() const { return dragging_; }
  bool Shown() const { return shown_; }
  POINT Position() const { return position_; }  // of the hot spot
  const draw::Bitmap& Picture() const { return picture_; }

 private:
  class Popup;
  void Place();

  draw::Bitmap picture_;
  std::unique_ptr<Popup> popup_;
  POINT hotSpot_{0, 0};
  POINT position_{0, 0};
  bool dragging_ = false;
  bool shown_ = false;
};

}  // namespace plat::ctl

// The icon tree: a tree view whose items carry a genre icon (or an icon
// downloaded by the search client), a second icon and, on request, an open
// or closed folder picture, drawn over the tree. It owns one record per
// item that also carries the owner's pointer, and lets the user move an
// item with its sub-tree by dragging it; after a move it posts
// IconTree_EndDrag (0, 0) to its parent, once.
//
// Item handles are the tree's ids: never reused. A drop whose dragged item
// was deleted meanwhile (by an answer that arrived during the drag) moves
// nothing and posts nothing.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>

#include "app/common/icon_list.h"
#include "platform/controls/tree_view.h"

struct tagSICONTREEITEM {
  int genreIcon;         // icon code; 0 or less: none
  int secondIcon;        // icon code; 0 or less: none
  void* userData;        // the owner's
  int reserved;
  int downloadedIconId;  // 20000 and up: an icon of the icon list file
  int iconWidth;
  int iconHeight;
};

// Style bits (SetStyle).
inline constexpr std::uint32_t kIconTreeFitRoom = 0x1;        // room right of the label fitted to the icons
inline constexpr std::uint32_t kIconTreeDragSource = 0x2;     // a left click captures and remembers the item
inline constexpr std::uint32_t kIconTreeFixedTop = 0x4;       // top-level items cannot be dragged
inline constexpr std::uint32_t kIconTreeFolders = 0x8;        // folder pictures as state images 1 and 2

class CIconTree : public plat::ctl::TreeView {
 public:
  CIconTree();
  ~CIconTree() override;

  void SetStyle(std::uint32_t style);
  std::uint32_t IconStyle() const { return style_; }

  HTREEITEM InsertIconItem(UINT mask, const char* text, int image, int selectedImage, UINT state, UINT stateMask,
                           void* userData, HTREEITEM parent, HTREEITEM insertAfter);
  int SetItemIcon(HTREEITEM item, int genreIcon, int iconId, int width, int height);
  void* GetItemUserData(HTREEITEM item) const;
  int GetItemLevel(HTREEITEM item) const;
  bool DeleteIconItem(HTREEITEM item, bool keepData);
  HTREEITEM CopyItemTree(HTREEITEM item, HTREEITEM newParent);
  void EndDrag();
  // The label rectangle widened by the icons' room (mode 1: also 16 pixels
  // further left); returns the room, 0 without item, rectangle or record.
  int GetItemDrawRect(HTREEITEM item, RECT* rect, int mode);
  void AutoScroll(POINT screen);

  // Read by the owner on IconTree_EndDrag.
  HTREEITEM OldParent() const { return oldParent_; }
  HTREEITEM MovedItem() const { return movedItem_; }

  bool Dragging() const { return dragging_; }
  HTREEITEM DragSource() const { return dragSource_; }
  const plat::ctl::DragImage* DragPicture() const { return dragImage_.get(); }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  void OnPaint(plat::PaintContext& pc) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnRButtonDown(UINT flags, POINT pt) override;
  void OnTimer(UINT_PTR id) override;
  // Where the pointer is, in screen coordinates (tests stand in for it).
  virtual POINT CursorPos() const;

 private:
  static constexpr UINT_PTR kScrollTimer = 1;
  tagSICONTREEITEM* Record(HTREEITEM item) const;
  bool IsTopLevel(HTREEITEM item) const { return item != 0 && GetParentItem(item) == 0; }
  bool BeginDragPicture(HTREEITEM item, POINT client);
  void Drop(POINT pt);

  std::list<std::unique_ptr<tagSICONTREEITEM>> records_;
  std::uint32_t style_ = 0;
  HTREEITEM dragSource_ = 0;
  bool dragging_ = false;
  std::unique_ptr<plat::ctl::DragImage> dragImage_;
  HTREEITEM beginDragItem_ = 0;
  bool timer_ = false;
  POINT lastCursor_{-1, -1};
  HTREEITEM oldParent_ = 0;
  HTREEITEM movedItem_ = 0;
  IconListMap downloaded_;
};

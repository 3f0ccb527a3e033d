// The list view in report mode: rows of column texts under a header of
// column titles, with a value per row, single selection and a horizontal
// scroll position. With LVS_OWNERDRAWFIXED the parent draws each row
// (WM_DRAWITEM, CtlType ODT_LISTVIEW, reflected to the control first by a
// dialog parent); rcItem spans the row from the first column's left edge to
// the last column's right edge, moved left by the horizontal scroll
// position.
//
// Rows are as high as the font's cell + 2, or the small image list's image
// height when that is larger (SetImageList). A press on a row selects it
// and focuses it, the up, down, Home and End keys move the selection, the
// wheel scrolls three rows a notch. A vertical scroll bar shows while the
// rows do not fit, a horizontal one while the columns are wider than the
// client area; the view scrolls sideways by that bar, the left and right
// arrow keys, the horizontal wheel and the wheel with Shift. The parent gets WM_NOTIFY
// LVN_ITEMCHANGED (NMLISTVIEW) when the user changes the selection, and
// LVN_COLUMNCLICK (NMLISTVIEW, iSubItem the column) when the user presses
// a column title, and NM_DBLCLK (an NMHDR; the tree view's code) after a
// double click.
//
// With LVS_EX_GRIDLINES the rows and columns are ruled in the button face
// colour: a line under every row place down to the bottom of the list and
// one at the right edge of every column.
//
// Multiple selection (SetMultipleSelection): a press selects the row
// alone, with Ctrl it flips the row, with Shift it selects the run from the
// last plain press to it; Shift with the arrow, Home and End keys extends
// the run the same way. The selection mark (GetSelectionMark) is the row
// pressed or moved to last. SetItemState then selects or deselects rows
// one by one. The control starts with one row at a time (lists written for
// a single selection keep it); the Win32 control's default is the
// multiple selection unless LVS_SINGLESEL.
//
// SortItems reorders the rows (texts, data and selection) by a comparison
// of two row indices taken before the sort.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/control.h"

inline constexpr std::uint32_t LVS_REPORT = 0x0001;
inline constexpr std::uint32_t LVS_SINGLESEL = 0x0004;
inline constexpr std::uint32_t LVS_SHOWSELALWAYS = 0x0008;
inline constexpr std::uint32_t LVS_OWNERDRAWFIXED = 0x0400;
inline constexpr std::uint32_t LVS_NOCOLUMNHEADER = 0x4000;

// Extended styles (SetExtendedStyle). Rows are always selected whole,
// whichever column is pressed.
inline constexpr std::uint32_t LVS_EX_GRIDLINES = 0x0001;
inline constexpr std::uint32_t LVS_EX_FULLROWSELECT = 0x0020;

inline constexpr UINT ODT_LISTVIEW = 102;
inline constexpr UINT LVIS_FOCUSED = 0x0001;
inline constexpr UINT LVIS_SELECTED = 0x0002;
inline constexpr int LVSIL_SMALL = 1;
inline constexpr int LVCFMT_LEFT = 0;
inline constexpr UINT LVN_ITEMCHANGED = static_cast<UINT>(-101);
inline constexpr UINT LVN_COLUMNCLICK = static_cast<UINT>(-108);
inline constexpr UINT LVNI_ALL = 0x0000;
inline constexpr UINT LVNI_SELECTED = 0x0002;

struct NMLISTVIEW {
  NMHDR hdr;
  int iItem;
  int iSubItem;
  UINT uNewState;
  UINT uOldState;
  UINT uChanged;
  POINT ptAction;
  LPARAM lParam;
};

namespace plat::ctl {

// Size of the images of an image list: a list view takes its row height
// from the small one.
struct ImageListSize {
  int cx = 0;
  int cy = 0;
};

class ListView : public Control {
 protected:
  // Takes the keys by a click, as the control of its kind does.
  bool TakesFocusOnClick() const override { return true; }

 public:
  // A child list view (WS_CHILD and LVS_REPORT are added).
  bool Create(std::uint32_t style, const RECT& rect, HWND parent, int id);

  int InsertColumn(int index, std::string_view title, int format, int width);
  int GetColumnCount() const { return static_cast<int>(columns_.size()); }
  bool DeleteColumn(int column);  // false for a bad index
  std::string GetColumnTitle(int column) const;  // empty for a bad index
  int GetColumnWidth(int column) const;
  bool SetColumnWidth(int column, int width);

  int InsertItem(int index, std::string_view text);  // -1 or past the end: at the end
  bool SetItemText(int item, int subItem, std::string_view text);
  std::string GetItemText(int item, int subItem) const;
  bool SetItemData(int item, LPARAM data);
  LPARAM GetItemData(int item) const;
  bool DeleteItem(int item);
  bool DeleteAllItems();
  int GetItemCount() const { return static_cast<int>(rows_.size()); }

  int GetSelectionMark() const { return selected_; }  // -1: none
  void SetMultipleSelection(bool multiple) { multiple_ = multiple; }
  bool HasMultipleSelection() const { return multiple_; }
  int GetSelectedCount() const;
  // The next row after `start` (-1: from the first) with the flags
  // (LVNI_SELECTED: selected rows only); -1 when none.
  int GetNextItem(int start, UINT flags) const;
  // Stable: rows that compare equal keep their order. compare(a, b) < 0
  // puts row a first.
  void SortItems(const std::function<int(int a, int b)>& compare);
  UINT GetItemState(int item, UINT mask) const;
  bool SetItemState(int item, UINT state, UINT mask);
  bool GetItemRect(int item, RECT* rect) const;
  int HitTest(POINT pt) const;  // row under a client point, -1 for none
  int GetTopIndex() const { return top_; }
  bool EnsureVisible(int item);
  int GetHeaderHeight() const;
  int GetRowHeight() const;

  // The horizontal scroll position in pixels (0 at the left edge).
  int GetScrollPosH() const { return scrollX_; }
  void SetScrollPosH(int pixels);

  void SetImageList(const ImageListSize& size, int which);

  std::uint32_t GetExtendedStyle() const { return exStyle_; }
  void SetExtendedStyle(std::uint32_t style);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // A reflected WM_DRAWITEM goes to DrawItem.
  bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  // For a derived list that draws its own rows; false leaves it to the parent.
  virtual bool DrawItem(const DRAWITEMSTRUCT&) { return false; }

  void OnPaint(PaintContext& pc) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonDblClk(UINT flags, POINT pt) override;
  void OnMouseWheel(UINT flags, int delta, POINT pt) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnSetFocus(HWND) override { Invalidate(false); }
  void OnKillFocus(HWND) override { Invalidate(false); }
  void GetScrollRanges(int clientWidth, int clientHeight, SCROLLINFO* horz, SCROLLINFO* vert) const override;

 private:
  struct Column {
    std::string title;
    int width = 0;
  };
  struct Row {
    std::vector<std::string> texts;
    LPARAM data = 0;
    bool selected = false;  // multiple selection
  };
  bool IsSelected(int item) const;
  void SelectRun(int item, bool extend, bool flip);
  void NotifyColumnClick(int column);
  void NotifyItemChanged(int item);
  void DrawGridLines(draw::DC& dc, const RECT& client, int header);
  int TotalWidth() const;
  int VisibleRows() const;
  int RowsIn(int clientHeight) const;
  void OnScroll(int bar, int code, int pos);  // a WM_VSCROLL or WM_HSCROLL
  void WheelSideways(int delta);
  void ScrollTo(int top);
  void UserSelect(int item);

  std::vector<Column> columns_;
  std::vector<Row> rows_;
  int selected_ = -1;
  int top_ = 0;
  int scrollX_ = 0;
  ImageListSize small_;
  int wheelRest_ = 0;
  int sideRest_ = 0;
  bool multiple_ = false;
  int anchor_ = 0;  // multiple selection: the start of a Shift run
  std::uint32_t exStyle_ = 0;
};

}  // namespace plat::ctl

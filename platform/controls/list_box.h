// The list box: a single-selection list of items, each with CP932 text and
// a value (item data), drawn by the control or, with LBS_OWNERDRAWFIXED,
// by its parent through WM_DRAWITEM.
//
// Owner-drawn: the parent gets WM_MEASUREITEM (itemID 0) while the control
// is created and answers the height of every item; each paint sends one
// WM_DRAWITEM (ODA_DRAWENTIRE) per item in view, with ODS_SELECTED on the
// selected item and ODS_FOCUS on it while the control has the focus, a DC
// valid during the call and rcItem in client coordinates. Without
// LBS_HASSTRINGS an owner-drawn list keeps no text: the lParam of
// LB_ADDSTRING / LB_INSERTSTRING becomes the item data and LB_GETTEXT
// copies the item data (sizeof(uintptr_t) bytes).
//
// A press on an item selects it; the up, down, page, Home and End keys move
// the selection; the wheel scrolls three items a notch. With LBS_NOTIFY
// the parent gets WM_COMMAND (id, LBN_SELCHANGE, list) when the user
// changes the selection and LBN_DBLCLK on a double click; LB_SETCURSEL
// notifies nobody. The parent is asked for colours with
// WM_CTLCOLORLISTBOX. Items are kept in the order added (no LBS_SORT).
//
// Scrolling: with WS_VSCROLL a vertical scroll bar shows while the items do
// not fit; a horizontal extent (LB_SETHORIZONTALEXTENT) wider than the
// client area shows a horizontal one, and the rows then scroll sideways by
// the bar, the left and right arrow keys, the horizontal wheel and the
// wheel with Shift. The bars send the list WM_VSCROLL (in items) and
// WM_HSCROLL (in pixels), which it scrolls by; LB_SETTOPINDEX scrolls too.
//
// LBS_OWNERDRAWVARIABLE: as owner-drawn, but the parent is asked for the
// height of each item when it is added (WM_MEASUREITEM with itemID the
// index and itemData the item data); rcItem of WM_DRAWITEM is as high as
// that item, and as wide as the horizontal extent (LB_SETHORIZONTALEXTENT)
// when that is wider than the client area.
//
// LBS_EXTENDEDSEL: any number of items can be selected. A press selects
// the item alone, with Ctrl it flips the item, with Shift it selects the
// run from the last plain press to it; the arrow keys move the caret and
// select it alone. The caret (LB_GETCARETINDEX, also LB_GETCURSEL) is the
// item pressed last; LB_SETCURSEL selects one item alone and LB_SETSEL
// (wParam select, lParam index or -1 for all) changes items without
// notifying. Every selected item is drawn with ODS_SELECTED, the caret
// with ODS_FOCUS while the control has the focus.
//
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/control.h"

inline constexpr std::uint32_t LBS_NOTIFY = 0x0001;
inline constexpr std::uint32_t LBS_OWNERDRAWFIXED = 0x0010;
inline constexpr std::uint32_t LBS_OWNERDRAWVARIABLE = 0x0020;
inline constexpr std::uint32_t LBS_HASSTRINGS = 0x0040;
inline constexpr std::uint32_t LBS_NOINTEGRALHEIGHT = 0x0100;
inline constexpr std::uint32_t LBS_EXTENDEDSEL = 0x0800;

inline constexpr UINT LB_ADDSTRING = 0x0180;     // lParam const char*; returns the index
inline constexpr UINT LB_INSERTSTRING = 0x0181;  // wParam index (-1: at the end)
inline constexpr UINT LB_DELETESTRING = 0x0182;  // returns the count left
inline constexpr UINT LB_RESETCONTENT = 0x0184;
inline constexpr UINT LB_SETSEL = 0x0185;        // wParam select, lParam index (-1: all); extended lists
inline constexpr UINT LB_SETCURSEL = 0x0186;     // wParam index (-1: none)
inline constexpr UINT LB_GETSEL = 0x0187;        // wParam index; 1 when selected
inline constexpr UINT LB_GETCURSEL = 0x0188;
inline constexpr UINT LB_GETTEXT = 0x0189;       // wParam index, lParam char* buffer; returns the length
inline constexpr UINT LB_GETTEXTLEN = 0x018A;
inline constexpr UINT LB_GETCOUNT = 0x018B;
inline constexpr UINT LB_GETTOPINDEX = 0x018E;
inline constexpr UINT LB_GETSELCOUNT = 0x0190;   // extended lists; LB_ERR for others
inline constexpr UINT LB_GETSELITEMS = 0x0191;   // wParam room, lParam int*; returns the count written
inline constexpr UINT LB_GETHORIZONTALEXTENT = 0x0193;
inline constexpr UINT LB_SETHORIZONTALEXTENT = 0x0194;  // wParam width in pixels
inline constexpr UINT LB_SETTOPINDEX = 0x0197;
inline constexpr UINT LB_GETITEMDATA = 0x0199;
inline constexpr UINT LB_SETITEMDATA = 0x019A;   // wParam index, lParam data
inline constexpr UINT LB_GETCARETINDEX = 0x019F;
inline constexpr UINT LB_SETITEMHEIGHT = 0x01A0; // wParam index (variable), lParam height (1..255)
inline constexpr UINT LB_GETITEMHEIGHT = 0x01A1; // wParam index (variable)
inline constexpr LRESULT LB_ERR = -1;

inline constexpr UINT LBN_SELCHANGE = 1;
inline constexpr UINT LBN_DBLCLK = 2;

namespace plat::ctl {

class ListBox : public Control {
 protected:
  // Takes the keys by a click, as the control of its kind does.
  bool TakesFocusOnClick() const override { return true; }

 public:
  // A child list box (WS_CHILD is added).
  bool Create(std::uint32_t style, const RECT& rect, HWND parent, int id);

  int AddString(std::string_view text) { return InsertString(-1, text); }
  int InsertString(int index, std::string_view text);
  int DeleteString(int index) { return static_cast<int>(SendMessage(LB_DELETESTRING, static_cast<WPARAM>(index), 0)); }
  void ResetContent() { SendMessage(LB_RESETCONTENT, 0, 0); }
  int GetCount() const { return static_cast<int>(items_.size()); }
  int GetCurSel() const { return cur_; }
  // Extended lists: whether item `index` is selected, and the selected items in order.
  bool GetSel(int index) const;
  std::vector<int> GetSelItems() const;
  int SetSel(int index, bool select) { return static_cast<int>(SendMessage(LB_SETSEL, select ? 1 : 0, index)); }
  int SetCurSel(int index) { return static_cast<int>(SendMessage(LB_SETCURSEL, static_cast<WPARAM>(index), 0)); }
  std::uintptr_t GetItemData(int index) const;  // LB_ERR as uintptr_t for a bad index
  int SetItemData(int index, std::uintptr_t data);
  std::string GetText(int index) const;  // empty for a bad index
  int GetTopIndex() const { return top_; }
  int SetTopIndex(int index) { return static_cast<int>(SendMessage(LB_SETTOPINDEX, static_cast<WPARAM>(index), 0)); }
  int GetItemHeight() const { return itemHeight_; }
  int SetItemHeight(int height) { return static_cast<int>(SendMessage(LB_SETITEMHEIGHT, 0, height)); }
  int GetItemHeightAt(int index) const;  // the item's own height in a variable list
  int GetHorizontalExtent() const { return extent_; }
  void SetHorizontalExtent(int width) { SendMessage(LB_SETHORIZONTALEXTENT, static_cast<WPARAM>(width), 0); }

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // A reflected WM_DRAWITEM / WM_MEASUREITEM goes to DrawItem / MeasureItem.
  bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 protected:
  // For a derived list that draws its own items; false leaves the request
  // to the parent.
  virtual bool DrawItem(const DRAWITEMSTRUCT&) { return false; }
  virtual bool MeasureItem(MEASUREITEMSTRUCT&) { return false; }

  void OnPaint(PaintContext& pc) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonDblClk(UINT flags, POINT pt) override;
  void OnMouseWheel(UINT flags, int delta, POINT pt) override;
  void OnKeyDown(UINT vk, UINT repeat, UINT flags) override;
  void OnSetFocus(HWND) override { Invalidate(false); }
  void OnKillFocus(HWND) override { Invalidate(false); }
  void GetScrollRanges(int clientWidth, int clientHeight, SCROLLINFO* horz, SCROLLINFO* vert) const override;

 private:
  struct Item {
    std::string text;
    std::uintptr_t data = 0;
    int height = 0;  // variable lists: as measured
    bool selected = false;  // extended lists
  };
  bool Extended() const { return (GetStyle() & LBS_EXTENDEDSEL) != 0; }
  // Extended lists: selects the run from the anchor to `index` (alone
  // without a run), or flips `index`, as a press with flags does.
  void ExtendedPress(int index, UINT flags);
  bool OwnerDrawn() const { return (GetStyle() & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
  bool Variable() const { return (GetStyle() & LBS_OWNERDRAWVARIABLE) != 0; }
  bool KeepsText() const { return !OwnerDrawn() || (GetStyle() & LBS_HASSTRINGS) != 0; }
  int VisibleCount() const;  // items wholly in view, at least 1
  int FitFrom(int top, int height) const;  // items from `top` wholly in `height`, at least 1
  int ItemAt(POINT pt) const;
  void ScrollTo(int top);
  void ScrollSideways(int pixels);  // to a horizontal position, kept in range
  void OnScroll(int bar, int code, int pos);  // a WM_VSCROLL or WM_HSCROLL
  void WheelSideways(int delta);
  // Selects `index` as the user did: brings it into view and notifies.
  void UserSelect(int index);
  void NotifyParent(UINT code);

  std::vector<Item> items_;
  int cur_ = -1;
  int top_ = 0;
  int itemHeight_ = 16;
  int wheelRest_ = 0;  // part of a notch not scrolled yet
  int sideRest_ = 0;   // the same, sideways
  int extent_ = 0;     // horizontal extent
  int hpos_ = 0;       // horizontal scroll position in pixels
  int anchor_ = 0;     // extended lists: the start of a Shift run
};

}  // namespace plat::ctl

// ListView: columns, rows, selection, the header and the owner-draw requests.
#include "platform/controls/list_view.h"

#include <algorithm>

#include "platform/controls/paint_util.h"
#include "platform/controls/system_metrics.h"
#include "platform/controls/tree_view.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

namespace plat::ctl {

// WS_CHILD and LVS_REPORT are forced on whatever the caller passes, since the layout and painting
// below handle columns and rows only.
bool ListView::Create(std::uint32_t style, const RECT& rect, HWND parent, int id) {
  return CreateEx(0, "", style | WS_CHILD | LVS_REPORT, rect, parent, id);
}

// An index that is negative or past the end appends, and the return value is the index actually
// used, which callers need for later column calls.
int ListView::InsertColumn(int index, std::string_view title, int, int width) {
  const int at = index < 0 || index > GetColumnCount() ? GetColumnCount() : index;
  columns_.insert(columns_.begin() + at, Column{std::string(title), std::max(0, width)});
  for (Row& r : rows_) {
    // Rows hold only as many texts as were set, so a row too short to reach the new column needs
    // no shift. With texts {a, b}, inserting at 1 gives {a, "", b}, while inserting at 2 leaves
    // the row alone and the new cell reads as empty.
    if (static_cast<int>(r.texts.size()) > at) r.texts.insert(r.texts.begin() + at, std::string());
  }
  Invalidate(true);
  // Passing the current position back in looks idle, but it clamps the position against the new
  // total width and refreshes the scroll bars.
  SetScrollPosH(scrollX_);
  return at;
}

bool ListView::DeleteColumn(int column) {
  if (column < 0 || column >= GetColumnCount()) return false;
  columns_.erase(columns_.begin() + column);
  for (Row& r : rows_) {
    // The texts move left together with the columns; without this each later column would show its
    // neighbour's text.
    if (static_cast<int>(r.texts.size()) > column) r.texts.erase(r.texts.begin() + column);
  }
  Invalidate(true);
  SetScrollPosH(scrollX_);
  return true;
}

std::string ListView::GetColumnTitle(int column) const {
  return column >= 0 && column < GetColumnCount() ? columns_[static_cast<std::size_t>(column)].title : std::string();
}

int ListView::GetColumnWidth(int column) const {
  return column >= 0 && column < GetColumnCount() ? columns_[static_cast<std::size_t>(column)].width : 0;
}

bool ListView::SetColumnWidth(int column, int width) {
  if (column < 0 || column >= GetColumnCount()) return false;
  // A negative width becomes 0, which hides the column but keeps its texts, so widening it again
  // brings them back.
  columns_[static_cast<std::size_t>(column)].width = std::max(0, width);
  Invalidate(true);
  SetScrollPosH(scrollX_);
  return true;
}

// A new row starts with the text of column 0 only; SetItemText adds the others.
int ListView::InsertItem(int index, std::string_view text) {
  const int at = index < 0 || index > GetItemCount() ? GetItemCount() : index;
  Row row;
  row.texts.emplace_back(text);
  rows_.insert(rows_.begin() + at, std::move(row));
  // The mark follows its row: with row 4 selected, an insert at 2 makes it 5. A mark of -1 stays
  // as it is, because the insert position is at least 0.
  if (selected_ >= at) ++selected_;
  Invalidate(true);
  UpdateScrollBars();
  return at;
}

bool ListView::SetItemText(int item, int subItem, std::string_view text) {
  if (item < 0 || item >= GetItemCount() || subItem < 0) return false;
  std::vector<std::string>& texts = rows_[static_cast<std::size_t>(item)].texts;
  // Grows the row on demand, so columns can be filled in any order: setting subitem 3 on a row
  // with one text makes four entries, with 1 and 2 empty. The subitem is not checked against the
  // column count.
  if (static_cast<int>(texts.size()) <= subItem) texts.resize(static_cast<std::size_t>(subItem) + 1);
  texts[static_cast<std::size_t>(subItem)] = std::string(text);
  Invalidate(false);
  return true;
}

std::string ListView::GetItemText(int item, int subItem) const {
  if (item < 0 || item >= GetItemCount() || subItem < 0) return {};
  const std::vector<std::string>& texts = rows_[static_cast<std::size_t>(item)].texts;
  return subItem < static_cast<int>(texts.size()) ? texts[static_cast<std::size_t>(subItem)] : std::string();
}

bool ListView::SetItemData(int item, LPARAM data) {
  if (item < 0 || item >= GetItemCount()) return false;
  rows_[static_cast<std::size_t>(item)].data = data;
  return true;
}

// Returns 0 for a bad index as well as for a row whose data is 0, so the result alone can't tell
// the two apart.
LPARAM ListView::GetItemData(int item) const {
  return item >= 0 && item < GetItemCount() ? rows_[static_cast<std::size_t>(item)].data : 0;
}

bool ListView::DeleteItem(int item) {
  if (item < 0 || item >= GetItemCount()) return false;
  rows_.erase(rows_.begin() + item);
  // Deleting the marked row leaves no mark, and the -1 set here can't pass the next test. A mark
  // further down moves up with its row, so 5 becomes 4 when row 2 goes.
  if (selected_ == item) selected_ = -1;
  if (selected_ > item) --selected_;
  // With fewer rows the old top may lie past the last valid one; ScrollTo clamps it and updates
  // the bars.
  ScrollTo(top_);
  Invalidate(true);
  return true;
}

bool ListView::DeleteAllItems() {
  rows_.clear();
  selected_ = -1;
  anchor_ = 0;
  top_ = 0;
  Invalidate(true);
  UpdateScrollBars();
  return true;
}

// Multiple-selection lists keep a flag in each row, while single-selection lists are described by
// selected_ alone. Go through this method rather than reading the row flag, which stays unset in
// single mode.
bool ListView::IsSelected(int item) const {
  if (item < 0 || item >= GetItemCount()) return false;
  return multiple_ ? rows_[static_cast<std::size_t>(item)].selected : item == selected_;
}

UINT ListView::GetItemState(int item, UINT mask) const {
  if (item < 0 || item >= GetItemCount()) return 0;
  UINT state = 0;
  if (IsSelected(item)) state |= LVIS_SELECTED;
  // The mark counts as focused whether or not the control has the keyboard focus. In a multiple
  // list it may be unselected, for example after Ctrl has flipped it off.
  if (item == selected_) state |= LVIS_FOCUSED | (multiple_ ? 0 : LVIS_SELECTED);
  return state & mask;
}

// Changes the selection from code: unlike UserSelect it sends no notification and doesn't scroll.
// Only the LVIS_SELECTED bit is acted on, and in a multiple list the other rows keep their flags.
bool ListView::SetItemState(int item, UINT state, UINT mask) {
  if (item < 0 || item >= GetItemCount()) return false;
  if ((mask & LVIS_SELECTED) != 0) {
    const bool on = (state & LVIS_SELECTED) != 0;
    if (multiple_) rows_[static_cast<std::size_t>(item)].selected = on;
    if (on) {
      selected_ = item;
      // The anchor moves too, so a later Shift press extends from the row selected here.
      anchor_ = item;
    } else if (selected_ == item && !multiple_) {
      selected_ = -1;
    }
  }
  Invalidate(false);
  return true;
}

int ListView::GetSelectedCount() const {
  int n = 0;
  for (int i = 0; i < GetItemCount(); ++i) n += IsSelected(i) ? 1 : 0;
  return n;
}

// The search begins after start, so -1 begins at row 0 and passing each result back in walks all
// matches until -1 comes back. Without LVNI_SELECTED it simply gives the next row.
int ListView::GetNextItem(int start, UINT flags) const {
  for (int i = std::max(-1, start) + 1; i < GetItemCount(); ++i)
    if ((flags & LVNI_SELECTED) == 0 || IsSelected(i)) return i;
  return -1;
}

// Sorts a list of indices first and moves the rows afterwards. The callback gets row indices from
// before the sort and can look up their text or data, because rows_ stays untouched until sorting
// is done. Equal rows keep their order.
void ListView::SortItems(const std::function<int(int a, int b)>& compare) {
  if (!compare || rows_.size() < 2) return;
  std::vector<int> order(rows_.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(a, b) < 0; });
  std::vector<Row> sorted;
  sorted.reserve(rows_.size());
  int mark = -1, anchor = 0;
  for (std::size_t i = 0; i < order.size(); ++i) {
    sorted.push_back(std::move(rows_[static_cast<std::size_t>(order[i])]));
    // The mark and anchor are carried to the new places of their rows. If the order comes out as
    // {2, 0, 1} and row 0 was marked, the mark becomes 1.
    if (order[i] == selected_) mark = static_cast<int>(i);
    if (order[i] == anchor_) anchor = static_cast<int>(i);
  }
  rows_ = std::move(sorted);
  selected_ = mark;
  anchor_ = anchor;
  Invalidate(false);
}

int ListView::GetHeaderHeight() const {
  if ((GetStyle() & LVS_NOCOLUMNHEADER) != 0) return 0;
  const std::unique_ptr<draw::DC> dc = draw::DC::CreateMemory();
  // The font has to be selected before the metrics are read. Measuring on each call, rather than
  // caching, means a changed font takes effect in layout and hit testing at once.
  SelectControlFont(*this, *dc);
  return dc->GetTextMetrics().height + 6;
}

int ListView::GetRowHeight() const {
  const std::unique_ptr<draw::DC> dc = draw::DC::CreateMemory();
  SelectControlFont(*this, *dc);
  // A row must fit both the text with two spare pixels and the small image, so setting a taller
  // image list makes every row taller.
  return std::max(dc->GetTextMetrics().height + 2, small_.cy);
}

int ListView::TotalWidth() const {
  int w = 0;
  for (const Column& c : columns_) w += c.width;
  return w;
}

int ListView::VisibleRows() const { return RowsIn(RectHeight(GetClientRect())); }

// Counts whole rows only: a height of 200 with a header of 20 and rows of 18 gives 10. The minimum
// of 1 keeps paging and the scroll limits working in a window too small for one row.
int ListView::RowsIn(int clientHeight) const {
  return std::max(1, (clientHeight - GetHeaderHeight()) / std::max(1, GetRowHeight()));
}

// Works from the size passed in, not the current client area, so the ranges can be asked for at
// another size. With 100 rows and a page of 10 the last position is 90, the same limit ScrollTo
// clamps to. An axis that needs no range is left as the caller set it.
void ListView::GetScrollRanges(int clientWidth, int clientHeight, SCROLLINFO* horz, SCROLLINFO* vert) const {
  if (GetItemCount() > 0) {
    vert->nMax = GetItemCount() - 1;
    vert->nPage = static_cast<UINT>(RowsIn(clientHeight));
    vert->nPos = top_;
  }
  if (TotalWidth() > clientWidth) {
    horz->nMax = TotalWidth() - 1;
    horz->nPage = static_cast<UINT>(std::max(0, clientWidth));
    horz->nPos = scrollX_;
  }
}

void ListView::OnScroll(int bar, int code, int pos) {
  if (bar == SB_VERT) {
    // The target may fall outside the list, since ScrollTo and SetScrollPosH clamp whatever they
    // are given.
    ScrollTo(ScrollTarget(code, top_, 1, VisibleRows(), pos, GetItemCount()));
  } else {
    SetScrollPosH(ScrollTarget(code, scrollX_, kSidewaysLinePixels, std::max(1, RectWidth(GetClientRect())), pos, TotalWidth()));
  }
}

void ListView::WheelSideways(int delta) {
  // Small deltas from fine wheels may not make a whole notch yet; sideRest_ is kept apart from
  // wheelRest_ so the two directions don't mix their remainders.
  if (const int notches = WheelNotches(sideRest_, delta); notches != 0)
    SetScrollPosH(scrollX_ + notches * kWheelNotchLines * kSidewaysLinePixels);
}

// The rectangle spans all columns and isn't clipped to the view: rows above the top get a y above
// the header's lower edge, and a sideways scroll makes left negative.
bool ListView::GetItemRect(int item, RECT* rect) const {
  if (rect == nullptr || item < 0 || item >= GetItemCount()) return false;
  const int h = GetRowHeight();
  const int y = GetHeaderHeight() + (item - top_) * h;
  *rect = RECT{-scrollX_, y, TotalWidth() - scrollX_, y + h};
  return true;
}

int ListView::HitTest(POINT pt) const {
  if (!PointInRect(GetClientRect(), pt) || pt.y < GetHeaderHeight()) return -1;
  // Inverse of GetItemRect. With a header of 20, rows of 18 and top 5, y = 60 gives 5 + 40 / 18 =
  // 7, whose rectangle runs from 56 to 74. The earlier header test keeps the difference from being
  // negative.
  const int item = top_ + (pt.y - GetHeaderHeight()) / std::max(1, GetRowHeight());
  return item < GetItemCount() && pt.x < TotalWidth() - scrollX_ ? item : -1;
}

void ListView::ScrollTo(int top) {
  // The last top still fills the view: 20 rows with 8 visible allow at most 12, and a list that
  // fits stays at 0.
  top = std::clamp(top, 0, std::max(0, GetItemCount() - VisibleRows()));
  if (top != top_) {
    top_ = top;
    Invalidate(true);
  }
  // Runs even when the top didn't move, because callers also come here after the row count, row
  // height or window size changed.
  UpdateScrollBars();
}

bool ListView::EnsureVisible(int item) {
  if (item < 0 || item >= GetItemCount()) return false;
  if (item < top_) ScrollTo(item);
  // Scrolls just far enough to make the row the last whole one: row 15 with 8 visible gives top 8,
  // showing 8 to 15.
  if (item >= top_ + VisibleRows()) ScrollTo(item - VisibleRows() + 1);
  return true;
}

void ListView::SetScrollPosH(int pixels) {
  pixels = std::clamp(pixels, 0, std::max(0, TotalWidth() - RectWidth(GetClientRect())));
  if (pixels != scrollX_) {
    scrollX_ = pixels;
    Invalidate(true);
  }
  UpdateScrollBars();
}

void ListView::SetImageList(const ImageListSize& size, int which) {
  if (which == LVSIL_SMALL) small_ = size;
  ScrollTo(top_);
  // Needed besides ScrollTo, which repaints only when the top moves, while a new image size can
  // change the height of all rows.
  Invalidate(true);
}

void ListView::UserSelect(int item) {
  // Must come before the clamp, whose upper bound would be -1 in an empty list, below its lower
  // bound.
  if (GetItemCount() == 0) return;
  item = std::clamp(item, 0, GetItemCount() - 1);
  if (multiple_) {
    SelectRun(item, false, false);
    return;
  }
  // Comes before the check for an unchanged row, so choosing the selected row again still scrolls
  // it back into view, though without a notification.
  EnsureVisible(item);
  if (item == selected_) return;
  selected_ = item;
  Invalidate(false);
  NotifyItemChanged(item);
}

void ListView::NotifyItemChanged(int item) {
  const HWND parent = GetParentWindow();
  if (parent == 0) return;
  NMLISTVIEW nm{};
  nm.hdr = NMHDR{Handle(), static_cast<UINT_PTR>(GetDlgCtrlID()), LVN_ITEMCHANGED};
  nm.iItem = item;
  // Read from the list at this point, so callers must change the selection first. Both do, and
  // notify as their last step, so a parent that queries the list in its handler sees the finished
  // state.
  nm.uNewState = GetItemState(item, LVIS_SELECTED | LVIS_FOCUSED);
  nm.uChanged = 0x8;  // state
  nm.lParam = GetItemData(item);
  // The structure lives on the stack and is valid only during this call; a parent must copy what
  // it wants to keep.
  plat::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

// Multiple selection: flip one row (Ctrl), or select the run from the
// anchor (Shift) or the row alone; the row becomes the selection mark.
void ListView::SelectRun(int item, bool extend, bool flip) {
  if (GetItemCount() == 0) return;
  item = std::clamp(item, 0, GetItemCount() - 1);
  // Tested first, so Ctrl wins when Shift is held too. A flip leaves the other rows alone.
  if (flip) {
    rows_[static_cast<std::size_t>(item)].selected = !rows_[static_cast<std::size_t>(item)].selected;
    anchor_ = item;
  } else {
    if (!extend) anchor_ = item;
    // Rows may have been deleted since the anchor was set, so it is brought back into range. It
    // stays put while Shift extends: from anchor 3, row 6 selects 3 to 6, and then row 1 selects 1
    // to 3.
    anchor_ = std::clamp(anchor_, 0, GetItemCount() - 1);
    const int lo = std::min(anchor_, item), hi = std::max(anchor_, item);
    for (int i = 0; i < GetItemCount(); ++i) rows_[static_cast<std::size_t>(i)].selected = i >= lo && i <= hi;
  }
  selected_ = item;
  EnsureVisible(item);
  Invalidate(false);
  NotifyItemChanged(item);
}

void ListView::NotifyColumnClick(int column) {
  const HWND parent = GetParentWindow();
  if (parent == 0) return;
  NMLISTVIEW nm{};
  nm.hdr = NMHDR{Handle(), static_cast<UINT_PTR>(GetDlgCtrlID()), LVN_COLUMNCLICK};
  nm.iItem = -1;
  nm.iSubItem = column;
  plat::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

LRESULT ListView::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    // Claims the arrow keys, which a dialog would otherwise use to move between its controls.
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SIZE: {
      // The base class handles the new size first; then both positions are clamped again, as a
      // larger window allows less scrolling.
      const LRESULT r = Control::WindowProc(msg, wParam, lParam);
      ScrollTo(top_);
      SetScrollPosH(scrollX_);
      return r;
    }
    case WM_VSCROLL:
    case WM_HSCROLL: OnScroll(msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LoWord(wParam), HiWord(wParam)); return 0;
    case WM_MOUSEHWHEEL: WheelSideways(GetWheelDelta(wParam)); return 0;
    default: return Control::WindowProc(msg, wParam, lParam);
  }
}

// Gives a derived list the first chance to draw its own items. Returning false leaves the request
// to the parent; result is written only when DrawItem took it.
bool ListView::OnChildNotify(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
  if (msg != WM_DRAWITEM || lParam == 0) return false;
  if (!DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam))) return false;
  *result = 1;
  return true;
}

void ListView::OnPaint(PaintContext& pc) {
  draw::DC& dc = *pc.dc;
  const RECT client = GetClientRect();
  dc.FillRect(client, draw::Brush::Solid(GetSysColor(COLOR_WINDOW)));
  SelectControlFont(*this, dc);
  dc.SetBkMode(TRANSPARENT);
  const int header = GetHeaderHeight();
  if (header > 0) {
    int x = -scrollX_;
    for (const Column& c : columns_) {
      const RECT cell{x, 0, x + c.width, header};
      dc.FillRect(cell, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));
      DrawEdgeRing(dc, cell, 0, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
      dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
      RECT text{cell.left + 4, cell.top, cell.right - 2, cell.bottom};
      dc.DrawText(c.title, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      x += c.width;
    }
    // Fills the header strip to the right of the last column, so it reads as one bar across the
    // window.
    if (x < client.right) dc.FillRect(RECT{x, 0, client.right, header}, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));
  }
  const HWND parent = GetParentWindow();
  const bool owner = (GetStyle() & LVS_OWNERDRAWFIXED) != 0;
  for (int i = top_; i < GetItemCount(); ++i) {
    RECT rc{};
    GetItemRect(i, &rc);
    // Stops at the first row starting below the window. A row cut off by the lower edge is still
    // drawn, although VisibleRows doesn't count it.
    if (rc.top >= client.bottom) break;
    UINT state = 0;
    if (IsSelected(i)) state |= ODS_SELECTED;
    if (i == selected_ && HasFocus()) state |= ODS_FOCUS;
    if (!IsEnabled()) state |= ODS_DISABLED;
    const Row& row = rows_[static_cast<std::size_t>(i)];
    if (owner) {
      // The clip is set afresh for each row, since the parent draws on this same DC and may have
      // changed it. The new clip keeps that drawing off the header.
      dc.SelectClipRgn(draw::Region());
      dc.IntersectClipRect(0, header, client.right, client.bottom);
      DRAWITEMSTRUCT dis{ODT_LISTVIEW, static_cast<UINT>(GetDlgCtrlID()), static_cast<UINT>(i), ODA_DRAWENTIRE, state,
                         Handle(), &dc, rc, static_cast<std::uintptr_t>(row.data)};
      if (parent != 0) plat::SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    const bool selected = (state & ODS_SELECTED) != 0;
    if (selected) dc.FillRect(rc, draw::Brush::Solid(GetSysColor(COLOR_HIGHLIGHT)));
    dc.SetTextColor(GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    int x = rc.left;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      RECT cell{x + 2, rc.top, x + columns_[c].width - 2, rc.bottom};
      // A row may have fewer texts than there are columns; the remaining cells stay blank.
      if (c < row.texts.size()) dc.DrawText(row.texts[c], cell, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
      x += columns_[c].width;
    }
  }
  if ((exStyle_ & LVS_EX_GRIDLINES) != 0) DrawGridLines(dc, client, header);
}

void ListView::DrawGridLines(draw::DC& dc, const RECT& client, int header) {
  // Drops the clip left by owner-drawn rows before the lines are drawn.
  dc.SelectClipRgn(draw::Region());
  const draw::Brush line = draw::Brush::Solid(GetSysColor(COLOR_BTNFACE));
  const int h = std::max(1, GetRowHeight());
  // Each line takes the last pixel row of an item: with a header of 20 and rows of 18 they lie at
  // 37, 55 and so on. They continue below the last item down to the window's edge.
  for (int y = header + h - 1; y < client.bottom; y += h) dc.FillRect(RECT{client.left, y, client.right, y + 1}, line);
  int x = -scrollX_;
  for (const Column& c : columns_) {
    x += c.width;
    if (x - 1 >= client.right) break;
    dc.FillRect(RECT{x - 1, header, x, client.bottom}, line);
  }
}

void ListView::SetExtendedStyle(std::uint32_t style) {
  if (style == exStyle_) return;
  exStyle_ = style;
  Invalidate(true);
}

void ListView::OnLButtonDown(UINT flags, POINT pt) {
  SetFocus();
  if (pt.y >= 0 && pt.y < GetHeaderHeight()) {
    int x = -scrollX_;
    for (std::size_t c = 0; c < columns_.size(); ++c) {
      if (pt.x >= x && pt.x < x + columns_[c].width) {
        // Returns straight after notifying, so the parent may sort rows or change columns in its
        // handler without disturbing this loop.
        NotifyColumnClick(static_cast<int>(c));
        return;
      }
      x += columns_[c].width;
    }
    return;
  }
  const int item = HitTest(pt);
  // A press on empty space takes the focus but keeps the selection.
  if (item < 0) return;
  if (multiple_) {
    SelectRun(item, (flags & MK_SHIFT) != 0, (flags & MK_CONTROL) != 0);
  } else {
    UserSelect(item);
  }
}

void ListView::OnLButtonDblClk(UINT, POINT) {
  const HWND parent = GetParentWindow();
  if (parent == 0) return;
  // Carries no row or position; a parent that needs the row can ask for the selection.
  NMHDR hdr{Handle(), static_cast<UINT_PTR>(GetDlgCtrlID()), NM_DBLCLK};
  plat::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&hdr));
}

void ListView::OnMouseWheel(UINT flags, int delta, POINT) {
  // When all columns fit there is nothing to move sideways, so Shift is ignored and the wheel
  // scrolls the rows.
  if ((flags & MK_SHIFT) != 0 && TotalWidth() > RectWidth(GetClientRect())) {
    WheelSideways(-delta);  // Shift turns the wheel sideways: away from the user is left
    return;
  }
  if (const int notches = WheelNotches(wheelRest_, delta); notches != 0) ScrollTo(top_ - notches * kWheelNotchLines);
}

void ListView::OnKeyDown(UINT vk, UINT, UINT) {
  // With no mark, the first up or down key selects the top row in view instead of stepping past
  // it.
  const int from = selected_ < 0 ? top_ : selected_;
  const bool extend = multiple_ && (KeyModifiers() & MK_SHIFT) != 0;
  // Steps may run off either end, such as -1 from row 0; UserSelect and SelectRun clamp them and
  // ignore an empty list. Shift extends the run only in a multiple list.
  const auto move = [&](int item) {
    if (extend) {
      SelectRun(item, true, false);
    } else {
      UserSelect(item);
    }
  };
  switch (vk) {
    case VK_UP: move(selected_ < 0 ? from : from - 1); break;
    case VK_DOWN: move(selected_ < 0 ? from : from + 1); break;
    case VK_HOME: move(0); break;
    case VK_END: move(GetItemCount() - 1); break;
    case VK_LEFT: SetScrollPosH(scrollX_ - kSidewaysLinePixels); break;
    case VK_RIGHT: SetScrollPosH(scrollX_ + kSidewaysLinePixels); break;
    default: break;
  }
}

}  // namespace plat::ctl

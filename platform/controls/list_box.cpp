// ListBox: items, selection, scrolling and the owner-draw requests.
#include "platform/controls/list_box.h"

#include <algorithm>
#include <cstring>

#include "platform/controls/paint_util.h"
#include "platform/controls/system_metrics.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

namespace plat::ctl {

// Keeps a vector of items and turns messages, keys, clicks and wheel turns into changes of the
// selection, of top_ (the first item shown) and of hpos_ (pixels scrolled sideways). The program's
// changes arrive as LB_ messages in WindowProc and send no LBN_SELCHANGE; the user's run through
// UserSelect or ExtendedPress, which do. With Extended() the items' own flags are the selection
// and cur_ is the item last acted on; otherwise cur_ alone is the selection, -1 for none. ScrollTo
// and ScrollSideways enforce the scroll limits, so deleting items, changing heights and resizing
// call them again.
bool ListBox::Create(std::uint32_t style, const RECT& rect, HWND parent, int id) {
  return CreateEx(0, "", style | WS_CHILD, rect, parent, id);
}

int ListBox::InsertString(int index, std::string_view text) {
  // The message carries a bare pointer, so the view is copied to get a terminating NUL; text after
  // an embedded NUL is lost.
  const std::string copy(text);
  return static_cast<int>(SendMessage(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(copy.c_str())));
}

std::uintptr_t ListBox::GetItemData(int index) const {
  if (index < 0 || index >= GetCount()) return static_cast<std::uintptr_t>(LB_ERR);
  return items_[static_cast<std::size_t>(index)].data;
}

int ListBox::SetItemData(int index, std::uintptr_t data) {
  return static_cast<int>(SendMessage(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data)));
}

std::string ListBox::GetText(int index) const {
  if (index < 0 || index >= GetCount()) return {};
  return items_[static_cast<std::size_t>(index)].text;
}

bool ListBox::GetSel(int index) const {
  return index >= 0 && index < GetCount() && (Extended() ? items_[static_cast<std::size_t>(index)].selected : index == cur_);
}

std::vector<int> ListBox::GetSelItems() const {
  std::vector<int> out;
  for (int i = 0; i < GetCount(); ++i)
    if (GetSel(i)) out.push_back(i);
  return out;
}

// The index must be valid, since it is used unchecked. Ctrl is tested first, so Ctrl+Shift acts as
// Ctrl alone: it flips one item and moves the anchor there. Shift keeps the anchor and selects the
// range from it: with anchor 2, a press on 5 selects 2 to 5, and a following one on 1 selects 1 to
// 2. A plain press is a range of one item.
void ListBox::ExtendedPress(int index, UINT flags) {
  if ((flags & MK_CONTROL) != 0) {
    items_[static_cast<std::size_t>(index)].selected = !items_[static_cast<std::size_t>(index)].selected;
    anchor_ = index;
  } else {
    if ((flags & MK_SHIFT) == 0) anchor_ = index;
    const int lo = std::min(anchor_, index), hi = std::max(anchor_, index);
    for (int i = 0; i < GetCount(); ++i) items_[static_cast<std::size_t>(i)].selected = i >= lo && i <= hi;
  }
  cur_ = index;
  if (index < top_) ScrollTo(index);
  // Puts the item on the last fully visible row: index 12 with 5 visible gives top 8, showing 8 to
  // 12.
  if (index >= top_ + VisibleCount()) ScrollTo(index - VisibleCount() + 1);
  Invalidate(false);
  // Sent last, when the state is complete, because the parent's handler runs inside this call and
  // may query the list.
  NotifyParent(LBN_SELCHANGE);
}

int ListBox::GetItemHeightAt(int index) const {
  if (index < 0 || index >= GetCount()) return itemHeight_;
  return Variable() ? items_[static_cast<std::size_t>(index)].height : itemHeight_;
}

// Counts the whole items that fit from `top`; a partly visible one is left out. Heights 20, 30 and
// 40 in 60 pixels give 2, as the third would end at 90. The result is at least 1, so paging moves
// even in a window lower than one item.
int ListBox::FitFrom(int top, int height) const {
  if (!Variable()) return std::max(1, height / std::max(1, itemHeight_));
  int n = 0;
  for (int i = top, y = 0; i < GetCount(); ++i) {
    y += GetItemHeightAt(i);
    if (y > height) break;
    ++n;
  }
  return std::max(1, n);
}

int ListBox::VisibleCount() const { return FitFrom(top_, RectHeight(GetClientRect())); }

// Vertical units are items, horizontal ones pixels. A range that does not apply is left as the
// caller set it. Ten items with 4 fitting give nMax 9 and nPage 4, so the last position is 6, the
// same limit that ScrollTo uses.
void ListBox::GetScrollRanges(int clientWidth, int clientHeight, SCROLLINFO* horz, SCROLLINFO* vert) const {
  if ((GetStyle() & WS_VSCROLL) != 0 && GetCount() > 0) {
    vert->nMax = GetCount() - 1;
    vert->nPage = static_cast<UINT>(FitFrom(top_, clientHeight));
    vert->nPos = top_;
  }
  if (extent_ > clientWidth) {
    horz->nMax = extent_ - 1;
    horz->nPage = static_cast<UINT>(std::max(0, clientWidth));
    horz->nPos = hpos_;
  }
}

// Walks down from the top item adding heights, so a partly visible last item can still be hit.
// Points outside the client area or below the last item give -1.
int ListBox::ItemAt(POINT pt) const {
  if (!PointInRect(GetClientRect(), pt)) return -1;
  for (int i = top_, y = 0; i < GetCount(); ++i) {
    const int h = GetItemHeightAt(i);
    if (pt.y < y + h) return i;
    y += h;
  }
  return -1;
}

void ListBox::ScrollTo(int top) {
  top = std::clamp(top, 0, std::max(0, GetCount() - VisibleCount()));
  if (top != top_) {
    top_ = top;
    Invalidate(true);
  }
  // Refreshed even when top_ stays, because callers also come here after the item count, a height
  // or the window size has changed.
  UpdateScrollBars();
}

void ListBox::ScrollSideways(int pixels) {
  // With an extent of 500 in a 200 pixel window the largest offset is 300; an extent that fits
  // forces 0.
  pixels = std::clamp(pixels, 0, std::max(0, extent_ - RectWidth(GetClientRect())));
  if (pixels != hpos_) {
    hpos_ = pixels;
    Invalidate(true);
  }
  UpdateScrollBars();
}

void ListBox::OnScroll(int bar, int code, int pos) {
  if (bar == SB_VERT) {
    ScrollTo(ScrollTarget(code, top_, 1, std::max(1, VisibleCount()), pos, GetCount()));
  } else {
    ScrollSideways(ScrollTarget(code, hpos_, kSidewaysLinePixels, std::max(1, RectWidth(GetClientRect())), pos, extent_));
  }
}

void ListBox::WheelSideways(int delta) {
  // The sideways remainder is kept apart from wheelRest_, so the two directions do not mix.
  if (const int notches = WheelNotches(sideRest_, delta); notches != 0)
    ScrollSideways(hpos_ + notches * kWheelNotchLines * kSidewaysLinePixels);
}

void ListBox::NotifyParent(UINT code) {
  const HWND parent = GetParentWindow();
  if (parent != 0 && (GetStyle() & LBS_NOTIFY) != 0) {
    plat::SendMessage(parent, WM_COMMAND, MakeWParam(GetDlgCtrlID(), static_cast<int>(code)), static_cast<LPARAM>(Handle()));
  }
}

// The common path for keys and single-selection clicks. Out-of-range targets are clamped, so
// callers may pass cur_ - 1 or a whole page beyond the end.
void ListBox::UserSelect(int index) {
  if (GetCount() == 0) return;
  index = std::clamp(index, 0, GetCount() - 1);
  if (Extended()) {
    // Only Shift is passed on: with Ctrl, an arrow key would toggle the item it reaches.
    ExtendedPress(index, KeyModifiers() & MK_SHIFT);
    return;
  }
  if (index < top_) ScrollTo(index);
  if (index >= top_ + VisibleCount()) ScrollTo(index - VisibleCount() + 1);
  // Checked after the scrolling, so choosing the current item again brings it back into view
  // without notifying the parent.
  if (index == cur_) return;
  cur_ = index;
  Invalidate(false);
  NotifyParent(LBN_SELCHANGE);
}

LRESULT ListBox::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // For most LB_ messages wParam is the index, and the cast turns a passed -1 back into -1.
  // LB_SETSEL takes its index from lParam and checks it itself.
  const int index = static_cast<int>(wParam);
  const bool valid = index >= 0 && index < GetCount();
  switch (msg) {
    case WM_CREATE: {
      const LRESULT r = Control::WindowProc(msg, wParam, lParam);
      if (r == -1) return r;
      const std::unique_ptr<draw::DC> dc = draw::DC::CreateMemory();
      SelectControlFont(*this, *dc);
      // The font's height is the default, and also what the parent finds in the structure; an
      // answer of 0 keeps it, and larger ones are capped at 255.
      itemHeight_ = std::max(1, dc->GetTextMetrics().height);
      if (OwnerDrawn() && GetParentWindow() != 0) {
        MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID()), 0, static_cast<UINT>(RectWidth(GetClientRect())),
                              static_cast<UINT>(itemHeight_), 0};
        plat::SendMessage(GetParentWindow(), WM_MEASUREITEM, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&mis));
        if (mis.itemHeight > 0) itemHeight_ = static_cast<int>(std::min<UINT>(mis.itemHeight, 255));
      }
      return r;
    }
    case WM_SIZE: {
      const LRESULT r = Control::WindowProc(msg, wParam, lParam);
      // A larger window can leave room below the last item: 10 items at top 6 move to top 2 when 8
      // fit instead of 4.
      ScrollTo(top_);
      ScrollSideways(hpos_);
      return r;
    }
    case WM_VSCROLL:
    case WM_HSCROLL:
      OnScroll(msg == WM_VSCROLL ? SB_VERT : SB_HORZ, LoWord(wParam), HiWord(wParam));
      return 0;
    case WM_MOUSEHWHEEL:
      WheelSideways(GetWheelDelta(wParam));
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case LB_INSERTSTRING:
    case LB_ADDSTRING: {
      // A negative index appends, and so does LB_ADDSTRING whatever its wParam; an index equal to
      // the count is still allowed.
      int at = msg == LB_ADDSTRING || index < 0 ? GetCount() : index;
      if (at > GetCount()) return LB_ERR;
      Item item;
      if (KeepsText()) {
        item.text = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      } else {
        item.data = static_cast<std::uintptr_t>(lParam);
      }
      item.height = itemHeight_;
      if (Variable() && GetParentWindow() != 0) {
        // The parent is asked before the item is in the list, so it must measure from the
        // structure's data and not look the index up here.
        MEASUREITEMSTRUCT mis{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID()), static_cast<UINT>(at),
                              static_cast<UINT>(RectWidth(GetClientRect())), static_cast<UINT>(itemHeight_), item.data};
        plat::SendMessage(GetParentWindow(), WM_MEASUREITEM, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&mis));
        item.height = static_cast<int>(std::clamp<UINT>(mis.itemHeight, 1, 255));
      }
      items_.insert(items_.begin() + at, std::move(item));
      // Keeps cur_ on the same item: with cur_ 3, inserting at 3 makes it 4 and inserting at 5
      // leaves it. As `at` is never negative, -1 stays -1.
      if (cur_ >= at) ++cur_;
      Invalidate(true);
      UpdateScrollBars();
      return at;
    }
    case LB_DELETESTRING:
      if (!valid) return LB_ERR;
      items_.erase(items_.begin() + index);
      if (cur_ == index) {
        cur_ = -1;
      } else if (cur_ > index) {
        --cur_;
      }
      Invalidate(true);
      // With fewer items top_ may lie past the new limit; this clamps it and updates the scroll
      // bar.
      ScrollTo(top_);
      return GetCount();
    case LB_RESETCONTENT:
      // The horizontal extent and offset survive a reset.
      items_.clear();
      cur_ = -1;
      top_ = 0;
      anchor_ = 0;
      Invalidate(true);
      UpdateScrollBars();
      return 0;
    case LB_GETCOUNT: return GetCount();
    case LB_GETCURSEL:
    case LB_GETCARETINDEX: return cur_;
    case LB_GETSEL: return valid ? (GetSel(index) ? 1 : 0) : LB_ERR;
    case LB_GETSELCOUNT: return Extended() ? static_cast<LRESULT>(GetSelItems().size()) : LB_ERR;
    case LB_GETSELITEMS: {
      if (!Extended() || lParam == 0) return LB_ERR;
      const std::vector<int> sel = GetSelItems();
      // wParam is the room in the caller's int array; further selected items are dropped, and the
      // count written is returned.
      const std::size_t n = std::min<std::size_t>(sel.size(), wParam);
      std::copy_n(sel.begin(), n, reinterpret_cast<int*>(lParam));
      return static_cast<LRESULT>(n);
    }
    case LB_SETSEL: {
      if (!Extended()) return LB_ERR;
      const int at = static_cast<int>(lParam);
      if (at < -1 || at >= GetCount()) return LB_ERR;
      // Index -1 sets or clears all items and leaves cur_ and the anchor where they were.
      for (int i = 0; i < GetCount(); ++i)
        if (at == -1 || i == at) items_[static_cast<std::size_t>(i)].selected = wParam != 0;
      if (at >= 0 && wParam != 0) cur_ = anchor_ = at;
      Invalidate(false);
      return 0;
    }
    case LB_SETCURSEL:
      // Flags are cleared before the index is checked, so an invalid index also ends with nothing
      // selected. Only -1 counts as a successful request for that.
      if (Extended())
        for (Item& item : items_) item.selected = false;
      if (!valid) {
        cur_ = -1;
        Invalidate(false);
        return index == -1 ? 0 : LB_ERR;
      }
      cur_ = anchor_ = index;
      if (Extended()) items_[static_cast<std::size_t>(index)].selected = true;
      if (index < top_) ScrollTo(index);
      if (index >= top_ + VisibleCount()) ScrollTo(index - VisibleCount() + 1);
      Invalidate(false);
      return index;
    case LB_GETTEXTLEN:
      if (!valid) return LB_ERR;
      // The length excludes the NUL that LB_GETTEXT also writes, so a text buffer needs one byte
      // more. Without kept text the item's data value is copied instead, with no terminator.
      return KeepsText() ? static_cast<LRESULT>(items_[index].text.size()) : static_cast<LRESULT>(sizeof(std::uintptr_t));
    case LB_GETTEXT:
      if (!valid || lParam == 0) return LB_ERR;
      if (!KeepsText()) {
        std::memcpy(reinterpret_cast<void*>(lParam), &items_[index].data, sizeof(std::uintptr_t));
        return sizeof(std::uintptr_t);
      }
      std::memcpy(reinterpret_cast<char*>(lParam), items_[index].text.c_str(), items_[index].text.size() + 1);
      return static_cast<LRESULT>(items_[index].text.size());
    case LB_GETITEMDATA: return valid ? static_cast<LRESULT>(items_[index].data) : LB_ERR;
    case LB_SETITEMDATA:
      if (!valid) return LB_ERR;
      items_[index].data = static_cast<std::uintptr_t>(lParam);
      return 0;
    case LB_GETTOPINDEX: return top_;
    case LB_SETTOPINDEX:
      if (!valid) return LB_ERR;
      ScrollTo(index);
      return 0;
    case LB_GETITEMHEIGHT: return Variable() && valid ? items_[index].height : itemHeight_;
    case LB_GETHORIZONTALEXTENT: return extent_;
    case LB_SETHORIZONTALEXTENT:
      extent_ = static_cast<int>(wParam);
      Invalidate(true);
      UpdateScrollBars();
      // A smaller extent can leave hpos_ too far right: offset 300 becomes 200 for an extent of
      // 400 in a 200 pixel window.
      ScrollSideways(hpos_);
      return 0;
    case LB_SETITEMHEIGHT:
      if (lParam <= 0 || lParam > 255) return LB_ERR;
      // With variable heights only the indexed item changes; otherwise the index is ignored and
      // the common height is replaced.
      if (Variable()) {
        if (!valid) return LB_ERR;
        items_[index].height = static_cast<int>(lParam);
        Invalidate(true);
        ScrollTo(top_);
        return 0;
      }
      itemHeight_ = static_cast<int>(lParam);
      ScrollTo(top_);
      Invalidate(true);
      return 0;
    default: break;
  }
  return Control::WindowProc(msg, wParam, lParam);
}

// Gives DrawItem and MeasureItem the chance to answer owner-draw requests in the control itself;
// *result is written only when one of them did.
bool ListBox::OnChildNotify(UINT msg, WPARAM, LPARAM lParam, LRESULT* result) {
  if (lParam == 0) return false;
  bool handled = false;
  if (msg == WM_DRAWITEM) handled = DrawItem(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
  if (msg == WM_MEASUREITEM) handled = MeasureItem(*reinterpret_cast<MEASUREITEMSTRUCT*>(lParam));
  if (handled) *result = 1;
  return handled;
}

void ListBox::OnPaint(PaintContext& pc) {
  draw::DC& dc = *pc.dc;
  const RECT client = GetClientRect();
  SelectControlFont(*this, dc);
  dc.SetTextColor(GetSysColor(COLOR_WINDOWTEXT));
  dc.SetBkColor(GetSysColor(COLOR_WINDOW));
  draw::Brush back = draw::Brush::Solid(GetSysColor(COLOR_WINDOW));
  const HWND parent = GetParentWindow();
  if (parent != 0) {
    // Asked after the default colours are set, so that the parent can replace them in the DC. The
    // answer is a pointer to a brush, copied here; 0 keeps the window colour.
    const LRESULT r = plat::SendMessage(parent, WM_CTLCOLORLISTBOX, reinterpret_cast<WPARAM>(&dc), static_cast<LPARAM>(Handle()));
    if (r != 0) back = *reinterpret_cast<HBRUSH>(r);
  }
  dc.FillRect(client, back);
  const bool focus = HasFocus();
  // The height is added before i advances, so y grows by the item just drawn.
  for (int i = top_, y = 0; i < GetCount() && y < client.bottom; y += GetItemHeightAt(i), ++i) {
    // The rectangle spans the full scrolled width: extent 500, client 200 and offset 120 give -120
    // to 380.
    const RECT rc{-hpos_, y, std::max<int>(client.right, extent_) - hpos_, y + GetItemHeightAt(i)};
    UINT state = 0;
    if (GetSel(i)) state |= ODS_SELECTED;
    if (i == cur_ && focus) state |= ODS_FOCUS;
    if (!IsEnabled()) state |= ODS_DISABLED;
    const Item& item = items_[static_cast<std::size_t>(i)];
    // The parent draws the whole item, selection and focus marks included, guided by the state
    // bits.
    if (OwnerDrawn()) {
      if (parent == 0) continue;
      DRAWITEMSTRUCT dis{ODT_LISTBOX, static_cast<UINT>(GetDlgCtrlID()), static_cast<UINT>(i), ODA_DRAWENTIRE, state,
                         Handle(), &dc, rc, item.data};
      plat::SendMessage(parent, WM_DRAWITEM, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&dis));
      continue;
    }
    const bool selected = (state & ODS_SELECTED) != 0;
    if (selected) dc.FillRect(rc, draw::Brush::Solid(GetSysColor(COLOR_HIGHLIGHT)));
    const COLORREF saved = dc.SetTextColor(selected ? GetSysColor(COLOR_HIGHLIGHTTEXT) : GetSysColor(COLOR_WINDOWTEXT));
    dc.SetBkMode(TRANSPARENT);
    RECT textRect{rc.left + 2, rc.top, rc.right, rc.bottom};
    dc.DrawText(item.text, textRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
    dc.SetTextColor(saved);
    if ((state & ODS_FOCUS) != 0) DrawDottedRect(dc, rc, GetSysColor(COLOR_WINDOWTEXT));
  }
}

void ListBox::OnLButtonDown(UINT flags, POINT pt) {
  SetFocus();
  const int index = ItemAt(pt);
  // Uses the click's own flags, Ctrl included, which UserSelect would drop.
  if (index >= 0 && Extended()) ExtendedPress(index, flags);
  else if (index >= 0) UserSelect(index);
}

void ListBox::OnLButtonDblClk(UINT flags, POINT pt) {
  OnLButtonDown(flags, pt);
  // The press has already notified the parent, which may have changed the list, so the item under
  // the point is looked up again.
  if (ItemAt(pt) >= 0) NotifyParent(LBN_DBLCLK);
}

void ListBox::OnMouseWheel(UINT flags, int delta, POINT) {
  if ((flags & MK_SHIFT) != 0 && extent_ > RectWidth(GetClientRect())) {
    WheelSideways(-delta);  // Shift turns the wheel sideways: away from the user is left
    return;
  }
  // A turn away from the user has a positive delta and moves towards the first item, hence the
  // minus.
  if (const int notches = WheelNotches(wheelRest_, delta); notches != 0) ScrollTo(top_ - notches * kWheelNotchLines);
}

void ListBox::OnKeyDown(UINT vk, UINT, UINT) {
  // One item less than a full page, so a row stays in sight: with 6 visible, Page Down from 10
  // goes to 15.
  const int page = std::max(1, VisibleCount() - 1);
  const int from = cur_ < 0 ? top_ : cur_;
  switch (vk) {
    // With no current item, the first Up or Down selects the top visible item itself instead of
    // stepping past it.
    case VK_UP: UserSelect(cur_ < 0 ? from : from - 1); break;
    case VK_DOWN: UserSelect(cur_ < 0 ? from : from + 1); break;
    case VK_PRIOR: UserSelect(from - page); break;
    case VK_NEXT: UserSelect(from + page); break;
    case VK_HOME: UserSelect(0); break;
    case VK_END: UserSelect(GetCount() - 1); break;
    case VK_LEFT: ScrollSideways(hpos_ - kSidewaysLinePixels); break;
    case VK_RIGHT: ScrollSideways(hpos_ + kSidewaysLinePixels); break;
    default: break;
  }
}

}  // namespace plat::ctl

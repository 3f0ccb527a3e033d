// TabCtrl: the tabs' layout, the user's choice and the standard look.
#include "platform/controls/tab_ctrl.h"

#include <algorithm>

#include "platform/controls/paint_util.h"
#include "platform/controls/system_metrics.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

namespace plat::ctl {

// Keeps a list of tab texts with one selected index, and derives the tabs' places from them anew
// whenever they are needed. Layout is the one source of geometry: painting, hit testing, row
// counting and GetItemRect all use it, so they agree. Presses, arrow keys and SelectNext go
// through UserSelect, which asks and tells the parent; SetCurSel only changes the selection and
// repaints.
bool TabCtrl::Create(std::uint32_t style, const RECT& rect, HWND parent, int id) {
  return CreateEx(0, "", style | WS_CHILD, rect, parent, id);
}

int TabCtrl::InsertItem(int index, std::string_view text) {
  const int at = index < 0 || index > GetItemCount() ? GetItemCount() : index;
  tabs_.insert(tabs_.begin() + at, std::string(text));
  // The first tab inserted becomes the selected one. Later the index follows its tab: with tab 1
  // selected, an insertion at 0 or 1 makes it 2, and one at 2 leaves it. The parent is not told.
  if (cur_ < 0) {
    cur_ = 0;
  } else if (cur_ >= at) {
    ++cur_;
  }
  Invalidate(true);
  return at;
}

bool TabCtrl::DeleteAllItems() {
  tabs_.clear();
  cur_ = -1;
  Invalidate(true);
  return true;
}

std::string TabCtrl::GetItemText(int index) const {
  return index >= 0 && index < GetItemCount() ? tabs_[static_cast<std::size_t>(index)] : std::string();
}

// While there are tabs one of them is selected, so -1 can only mean that the index was refused.
int TabCtrl::SetCurSel(int index) {
  if (index < 0 || index >= GetItemCount()) return -1;
  const int old = cur_;
  cur_ = index;
  Invalidate(true);
  return old;
}

// Works in two passes: the first places the tabs from left to right and notes each one's row, the
// second turns the rows into heights. The selection must be known for the second, so selecting
// another tab can move them all.
std::vector<RECT> TabCtrl::Layout() const {
  std::vector<RECT> rects;
  if (tabs_.empty()) return rects;
  const std::unique_ptr<draw::DC> dc = draw::DC::CreateMemory();
  SelectControlFont(*this, *dc);
  const int h = dc->GetTextMetrics().height + 6;
  const bool multi = (GetStyle() & TCS_MULTILINE) != 0;
  const int right = GetClientRect().right - 2;
  int x = 2, row = 0;
  std::vector<int> rows;
  for (const std::string& text : tabs_) {
    const int w = std::max(minWidth_, dc->GetTextExtent(text).cx + 12);
    // The test x > 2 keeps a tab that is too wide from leaving an empty row before it. In a client
    // 200 wide the limit is 198: tabs of 80 stand at 2 and 82, and the third, which would end at
    // 242, starts the next row.
    if (multi && x > 2 && x + w > right) {
      x = 2;
      ++row;
    }
    rects.push_back(RECT{x, 0, x + w, h});
    rows.push_back(row);
    x += w;
  }
  // The rows turn round so that the selected tab's row is the last one,
  // next to the page area; the others keep their order.
  const int count = row + 1;
  const int selected = cur_ >= 0 && cur_ < static_cast<int>(rows.size()) ? rows[static_cast<std::size_t>(cur_)] : count - 1;
  for (std::size_t i = 0; i < rects.size(); ++i) {
    // With 3 rows and row 1 selected, row 2 gets place 0, row 0 place 1 and row 1 place 2. Adding
    // 2 * count keeps the left side of % from being negative.
    const int place = (rows[i] - selected - 1 + 2 * count) % count;
    rects[i].top = 2 + place * h;
    rects[i].bottom = rects[i].top + h;
  }
  return rects;
}

bool TabCtrl::GetItemRect(int index, RECT* rect) const {
  if (rect == nullptr || index < 0 || index >= GetItemCount()) return false;
  *rect = Layout()[static_cast<std::size_t>(index)];
  return true;
}

// Tabs of one row follow each other in the layout and share a top, so each change of top is a new
// row. Tops begin at 2, so -1 makes the first tab count.
int TabCtrl::GetRowCount() const {
  int rows = 0, top = -1;
  for (const RECT& r : Layout())
    if (r.top != top) {
      top = r.top;
      ++rows;
    }
  return rows;
}

void TabCtrl::SetMinTabWidth(int width) {
  minWidth_ = std::max(0, width);
  Invalidate(true);
}

int TabCtrl::HitTest(POINT pt) const {
  const std::vector<RECT> rects = Layout();
  for (std::size_t i = 0; i < rects.size(); ++i)
    if (PointInRect(rects[i], pt)) return static_cast<int>(i);
  return -1;
}

// During TCN_SELCHANGING the parent still reads the old selection, and during TCN_SELCHANGE the
// new one. Bad indexes and the current tab end here without a message, so callers may pass a
// missed hit test's -1 or a step past either end.
void TabCtrl::UserSelect(int index) {
  if (index < 0 || index >= GetItemCount() || index == cur_) return;
  const HWND parent = GetParentWindow();
  NMHDR nm{Handle(), static_cast<UINT_PTR>(GetDlgCtrlID()), TCN_SELCHANGING};
  if (parent != 0 && plat::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm)) != 0) {
    return;
  }
  SetCurSel(index);
  nm.code = TCN_SELCHANGE;
  if (parent != 0) plat::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

// Going back is done by adding n - 1: from tab 0 of 3 this gives 2. Leaving early for fewer than
// two tabs also keeps n = 0 away from the %.
void TabCtrl::SelectNext(bool previous) {
  const int n = GetItemCount();
  if (n < 2) return;
  UserSelect(((cur_ < 0 ? 0 : cur_) + (previous ? n - 1 : 1)) % n);
}

LRESULT TabCtrl::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Tells the dialog to leave the arrow keys to this control instead of moving the focus with
  // them.
  if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS;
  return Control::WindowProc(msg, wParam, lParam);
}

void TabCtrl::OnPaint(PaintContext& pc) {
  draw::DC& dc = *pc.dc;
  const RECT client = GetClientRect();
  dc.FillRect(client, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));
  SelectControlFont(*this, dc);
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
  int bottom = 0;
  const std::vector<RECT> rects = Layout();
  for (int i = 0; i < GetItemCount(); ++i) {
    const RECT r = rects[static_cast<std::size_t>(i)];
    bottom = std::max<int>(bottom, r.bottom);
    DrawEdgeRing(dc, RECT{r.left, r.top, r.right, r.bottom + 1}, 0, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    RECT text = r;
    dc.DrawText(tabs_[static_cast<std::size_t>(i)], text, DT_SINGLELINE | DT_VCENTER | DT_CENTER | DT_NOPREFIX);
    if (i == cur_ && HasFocus()) DrawDottedRect(dc, RECT{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2}, GetSysColor(COLOR_BTNTEXT));
  }
  // Without tabs there is no strip, and the page area gets no frame either.
  if (bottom > 0) {
    DrawEdgeRing(dc, RECT{0, bottom, client.right, client.bottom}, 0, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  }
}

void TabCtrl::OnLButtonDown(UINT, POINT pt) {
  SetFocus();
  UserSelect(HitTest(pt));
}

// Unlike SelectNext, the arrows stop at the first and last tab.
void TabCtrl::OnKeyDown(UINT vk, UINT, UINT) {
  if (vk == VK_LEFT) UserSelect(cur_ - 1);
  if (vk == VK_RIGHT) UserSelect(cur_ + 1);
}

}  // namespace plat::ctl

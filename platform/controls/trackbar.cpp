// The trackbar: range and position, geometry, mouse and keys, custom draw.
#include "platform/controls/trackbar.h"

#include <algorithm>

#include "platform/controls/paint_util.h"
#include "platform/controls/system_metrics.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

namespace plat::ctl {

namespace {

// Holds a position within a range and turns it into pixels and back. ChannelRect is the base of
// the geometry: XOfPos and PosOfX map along it, and the thumb is placed by XOfPos, so drawing and
// dragging agree. Mouse and key input goes through UserMove, which stores, repaints and tells the
// parent with WM_HSCROLL; the TBM_ messages change the state without telling it. Painting first
// offers the parent a custom draw and then does the default look unless told to skip it.
constexpr int kThumbHalf = 5;  // the thumb is 2 * 5 + 1 pixels wide
// The space above the thumb is left for the tic marks, which PaintDefault draws between 1 and 8.
constexpr int kThumbTop = 10;
constexpr int kChannelInset = 8;

}  // namespace

bool TrackBar::Create(std::uint32_t style, const RECT& rect, HWND parent, int id) {
  return CreateEx(0, "", style | WS_CHILD, rect, parent, id);
}

// std::clamp needs its low bound not above the high one; a range set the wrong way round therefore
// shrinks to min_.
int TrackBar::Clamp(int pos) const { return std::clamp(pos, min_, std::max(min_, max_)); }

// Centred on the thumb's height: a client 30 high has the thumb from 10 to 28, so the middle is 19
// and the channel runs from 17 to 21. The least width keeps the thumb's last centre from falling
// left of its first in a very narrow control.
RECT TrackBar::ChannelRect() const {
  const RECT c = GetClientRect();
  const RECT t{0, kThumbTop, 0, std::max(kThumbTop + 6, c.bottom - 2)};
  const int mid = (t.top + t.bottom) / 2;
  return RECT{kChannelInset, mid - 2, std::max(kChannelInset + 2 * kThumbHalf + 2, c.right - kChannelInset), mid + 2};
}

// Answers the thumb's centre, which stays half a thumb inside the channel at both ends. In a
// client 200 wide the centres run from 13 to 186, so position 50 of 0 to 100 is 13 + 50 * 173 /
// 100 = 99. The product is taken in long long, as a wide range could overflow int.
int TrackBar::XOfPos(int pos) const {
  const RECT ch = ChannelRect();
  const int first = ch.left + kThumbHalf;
  const int last = ch.right - kThumbHalf - 1;
  if (max_ <= min_) return first;
  return first + static_cast<int>(static_cast<long long>(Clamp(pos) - min_) * (last - first) / (max_ - min_));
}

// The inverse of XOfPos, rounded to the nearest position by adding half the span: with the same
// sizes x = 99 gives (86 * 100 + 86) / 173 = 50. A point beyond either end answers that end, so a
// drag may leave the control.
int TrackBar::PosOfX(int x) const {
  const RECT ch = ChannelRect();
  const int first = ch.left + kThumbHalf;
  const int last = ch.right - kThumbHalf - 1;
  if (max_ <= min_ || last <= first) return min_;
  const long long span = last - first;
  const long long d = std::clamp(x - first, 0, last - first);
  return Clamp(min_ + static_cast<int>((d * (max_ - min_) + span / 2) / span));
}

RECT TrackBar::ThumbRect() const {
  const RECT c = GetClientRect();
  const int x = XOfPos(pos_);
  return RECT{x - kThumbHalf, kThumbTop, x + kThumbHalf + 1, std::max(kThumbTop + 6, c.bottom - 2)};
}

// The position is stored before the message goes out, so a parent that answers with TBM_GETPOS
// reads the new one. The message is sent even if nothing moved, because the closing codes such as
// TB_ENDTRACK are sent this way with the position unchanged.
void TrackBar::UserMove(int pos, UINT code) {
  pos_ = Clamp(pos);
  Invalidate(true);
  const HWND parent = GetParentWindow();
  if (parent != 0) {
    plat::SendMessage(parent, WM_HSCROLL, MakeWParam(static_cast<int>(code), pos_), static_cast<LPARAM>(Handle()));
  }
}

LRESULT TrackBar::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case TBM_GETPOS: return pos_;
    case TBM_GETRANGEMIN: return min_;
    case TBM_GETRANGEMAX: return max_;
    case TBM_SETPOS:
      pos_ = Clamp(static_cast<int>(lParam));
      if (wParam != 0) Invalidate(true);
      return 0;
    case TBM_SETRANGE:
      // Each bound is a signed 16-bit half of lParam; the cast to short brings back negative ones,
      // so 0xFFF6 is -10. Wider bounds need TBM_SETRANGEMIN and TBM_SETRANGEMAX.
      min_ = static_cast<short>(LoWord(lParam));
      max_ = static_cast<short>(HiWord(lParam));
      pos_ = Clamp(pos_);
      if (wParam != 0) Invalidate(true);
      return 0;
    case TBM_SETRANGEMIN:
    case TBM_SETRANGEMAX:
      (msg == TBM_SETRANGEMIN ? min_ : max_) = static_cast<int>(lParam);
      // Moving one bound can leave the position outside the range, so it is pulled back in.
      pos_ = Clamp(pos_);
      if (wParam != 0) Invalidate(true);
      return 0;
    case TBM_GETPTICS: return 0;
    case TBM_GETNUMTICS: {
      if ((GetStyle() & TBS_AUTOTICKS) == 0 || max_ <= min_) return 2;
      // Counts the tics strictly between the ends; the 2 added are the ends themselves. For 0 to
      // 100 with a step of 10 this is 99 / 10 = 9, and 11 in all. The -1 keeps a tic that falls on
      // the maximum from counting twice.
      const int inner = (max_ - min_ - 1) / std::max(1, ticFreq_);
      return inner + 2;
    }
    case TBM_GETTICPOS: {
      const int k = static_cast<int>(wParam);
      if ((GetStyle() & TBS_AUTOTICKS) == 0 || k < 0) return -1;
      // Index 0 is the first tic after the minimum, not the minimum: with 0 to 100 and a step of
      // 10, index 0 is at 10 and index 8 at 90, while index 9 reaches the end and answers -1.
      const int pos = min_ + (k + 1) * std::max(1, ticFreq_);
      if (pos >= max_) return -1;
      return XOfPos(pos);
    }
    case TBM_SETTICFREQ: ticFreq_ = std::max(1, static_cast<int>(wParam)); Invalidate(true); return 0;
    case TBM_SETPAGESIZE: { const int old = page_; page_ = static_cast<int>(lParam); return old; }
    case TBM_GETPAGESIZE: return page_;
    case TBM_SETLINESIZE: { const int old = line_; line_ = static_cast<int>(lParam); return old; }
    case TBM_GETTHUMBRECT:
      if (lParam != 0) *reinterpret_cast<RECT*>(lParam) = ThumbRect();
      return 0;
    case TBM_GETCHANNELRECT:
      if (lParam != 0) *reinterpret_cast<RECT*>(lParam) = ChannelRect();
      return 0;
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    default: break;
  }
  return Control::WindowProc(msg, wParam, lParam);
}

// A press on the thumb starts a drag, which OnMouseMove and OnLButtonUp carry on. A press
// elsewhere moves one page towards the pointer and ends at once with TB_ENDTRACK.
void TrackBar::OnLButtonDown(UINT, POINT pt) {
  SetFocus();
  const RECT t = ThumbRect();
  if (pt.x >= t.left && pt.x < t.right && pt.y >= t.top && pt.y < t.bottom) {
    dragging_ = true;
    // With the capture the moves and the release still arrive when the pointer leaves the control.
    SetCapture(Handle());
    // The dragging state is part of what a custom-drawing parent is told, so the look may change
    // before the first move.
    Invalidate(false);
    return;
  }
  const int x = XOfPos(pos_);
  if (pt.x < x) {
    UserMove(pos_ - page_, TB_PAGEUP);
  } else if (pt.x > x) {
    UserMove(pos_ + page_, TB_PAGEDOWN);
  }
  UserMove(pos_, TB_ENDTRACK);
}

void TrackBar::OnMouseMove(UINT, POINT pt) {
  if (!dragging_) return;
  const int pos = PosOfX(pt.x);
  // Many pixels can stand for one position; the parent hears only of real changes.
  if (pos != pos_) UserMove(pos, TB_THUMBTRACK);
}

void TrackBar::OnLButtonUp(UINT, POINT) {
  if (!dragging_) return;
  // Cleared before the messages go out, so that a repaint or a mouse move during them no longer
  // counts as dragging.
  dragging_ = false;
  // Another window may have taken the capture meanwhile, and it must keep it.
  if (GetCapture() == Handle()) ReleaseCapture();
  UserMove(pos_, TB_THUMBPOSITION);
  UserMove(pos_, TB_ENDTRACK);
}

// Steps past an end are cut by UserMove. Other keys return before the closing TB_ENDTRACK, so the
// parent hears nothing of them.
void TrackBar::OnKeyDown(UINT vk, UINT, UINT) {
  switch (vk) {
    case VK_LEFT:
    case VK_UP: UserMove(pos_ - line_, TB_LINEUP); break;
    case VK_RIGHT:
    case VK_DOWN: UserMove(pos_ + line_, TB_LINEDOWN); break;
    case VK_PRIOR: UserMove(pos_ - page_, TB_PAGEUP); break;
    case VK_NEXT: UserMove(pos_ + page_, TB_PAGEDOWN); break;
    case VK_HOME: UserMove(min_, TB_TOP); break;
    case VK_END: UserMove(max_, TB_BOTTOM); break;
    default: return;
  }
  UserMove(pos_, TB_ENDTRACK);
}

// The structure and the DC pointer in it hold only during the call, so the parent must draw before
// it answers. Without a parent the default look is used.
LRESULT TrackBar::CustomDraw(std::uint32_t stage, draw::DC& dc) {
  const HWND parent = GetParentWindow();
  if (parent == 0) return CDRF_DODEFAULT;
  NMCUSTOMDRAW nm{};
  nm.hdr = NMHDR{Handle(), static_cast<UINT_PTR>(GetDlgCtrlID()), NM_CUSTOMDRAW};
  nm.dwDrawStage = stage;
  nm.hdc = &dc;
  nm.rc = GetClientRect();
  nm.uItemState = (HasFocus() ? CDIS_FOCUS : 0u) | (dragging_ ? CDIS_SELECTED : 0u);
  return plat::SendMessage(parent, WM_NOTIFY, static_cast<WPARAM>(GetDlgCtrlID()), reinterpret_cast<LPARAM>(&nm));
}

// The answer to the first stage decides both the default drawing and whether the parent is called
// again to draw on top of it.
void TrackBar::OnPaint(PaintContext& pc) {
  const LRESULT answer = CustomDraw(CDDS_PREPAINT, *pc.dc);
  if ((answer & CDRF_SKIPDEFAULT) == 0) PaintDefault(*pc.dc);
  if ((answer & CDRF_NOTIFYPOSTPAINT) != 0) CustomDraw(CDDS_POSTPAINT, *pc.dc);
}

void TrackBar::PaintDefault(draw::DC& dc) {
  const RECT c = GetClientRect();
  dc.FillRect(c, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));
  const RECT ch = ChannelRect();
  dc.FillRect(ch, draw::Brush::Solid(GetSysColor(COLOR_WINDOW)));
  DrawEdgeRing(dc, ch, 0, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  const draw::Pen pen = draw::Pen::Create(0, 1, GetSysColor(COLOR_BTNTEXT));
  const draw::Pen old = dc.SelectPen(pen);
  // Asked through the control's own messages, so the tics painted are those reported to others.
  // The count includes the two ends, which the loop leaves out and the next one draws longer.
  const int tics = static_cast<int>(SendMessage(TBM_GETNUMTICS, 0, 0));
  for (int k = 0; k + 2 < tics; ++k) {
    const int x = static_cast<int>(SendMessage(TBM_GETTICPOS, static_cast<WPARAM>(k), 0));
    dc.MoveTo(x, 3);
    dc.LineTo(x, 7);
  }
  for (int x : {XOfPos(min_), XOfPos(max_)}) {
    dc.MoveTo(x, 1);
    dc.LineTo(x, 8);
  }
  // The old pen goes back once the tics are done, so the DC does not keep the local one selected.
  dc.SelectPen(old);
  // Drawn after the channel, which it covers in part.
  const RECT t = ThumbRect();
  dc.FillRect(t, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));
  DrawEdgeRing(dc, t, 0, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  DrawEdgeRing(dc, t, 1, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_BTNSHADOW));
  if (HasFocus()) DrawDottedRect(dc, c, GetSysColor(COLOR_BTNTEXT));
}

}  // namespace plat::ctl

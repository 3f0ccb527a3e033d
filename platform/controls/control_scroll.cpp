// The scroll bars of a control: their room outside the client area, their
// parts, drawing, and the presses, drags and repeats that scroll.
#include <algorithm>

#include "platform/controls/control.h"
#include "platform/controls/control_internal.h"
#include "platform/controls/paint_util.h"
#include "platform/controls/paint_util.h"
#include "platform/controls/system_metrics.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"

namespace plat::ctl {

namespace {

constexpr UINT_PTR kScrollRepeatTimer = 0xFFFF5C01;  // out of the range controls use
// The long first wait lets a single click scroll one step; RepeatScroll then switches to the short
// interval, about 20 steps a second.
constexpr unsigned kScrollFirstRepeatMs = 400;
constexpr unsigned kScrollRepeatMs = 50;
// Also the shortest track that gets a thumb, which keeps the limits of the clamp in LayOutBar in
// order.
constexpr int kScrollMinThumb = 8;

// The order matters: the kCodes tables in PressScrollBar and RepeatScroll are indexed by these
// values.
enum BarPart { kPartNone, kPartLineUp, kPartPageUp, kPartThumb, kPartPageDown, kPartLineDown };

int BarThickness() { return GetSystemMetrics(SM_CXVSCROLL); }

// Whether a range is larger than its page, so there is something to scroll.
bool RangeScrolls(const SCROLLINFO& si) {
  if (si.nMax <= si.nMin) return false;
  // Both ends of the range belong to it, so 0 to 99 is 100 positions: a page of 100 doesn't
  // scroll, a page of 99 does. A page of 0 means no page size is known, and any range of more than
  // one position scrolls. The wide type keeps extreme limits from overflowing.
  const long long range = static_cast<long long>(si.nMax) - si.nMin + 1;
  return si.nPage == 0 || range > static_cast<long long>(si.nPage);
}

// The highest position the thumb's top may reach.
int ThumbMaxPos(const SCROLLINFO& si) { return std::max(si.nMin, si.nMax - std::max<int>(static_cast<int>(si.nPage), 1) + 1); }

// For a range of 0 to 99 and a page of 10 the last position is 90, where the page shows 90 to 99.
// ThumbMaxPos never falls below nMin, so the clamp's bounds are in order even for an empty range.
int ClampScrollPos(const SCROLLINFO& si, int pos) { return std::clamp(pos, si.nMin, ThumbMaxPos(si)); }

// Along the bar: the arrows, the track and the thumb, from the bar's start.
struct BarLayout {
  int length = 0;        // of the bar
  int arrow = 0;         // length of each arrow button
  // Measured from the start of the bar, arrow included, not from the start of the track.
  int thumbStart = 0, thumbEnd = 0;  // empty without a thumb
  int TrackStart() const { return arrow; }
  int TrackEnd() const { return length - arrow; }
  bool HasThumb() const { return thumbEnd > thumbStart; }
};

// Drawing, hit testing and dragging share this layout, so they must pass the same length. With
// arrows of 16, a length of 200, a range of 0 to 99, page 10 and position 45: the track is 168,
// the thumb 168 * 10 / 100 = 16, the offset (168 - 16) * 45 / 90 = 76, and the thumb runs from 92
// to 108.
BarLayout LayOutBar(const SCROLLINFO& si, int length, bool enabled) {
  BarLayout l;
  l.length = length;
  // On a bar too short for two full arrows, each takes half and the track shrinks to nothing or
  // one pixel.
  l.arrow = std::min(BarThickness(), length / 2);
  const int track = l.TrackEnd() - l.TrackStart();
  if (!enabled || !RangeScrolls(si) || track < kScrollMinThumb) return l;
  const long long range = static_cast<long long>(si.nMax) - si.nMin + 1;
  // Without a page size there is no proportion to show, so the thumb is as long as the bar is
  // thick.
  int thumb = si.nPage == 0 ? BarThickness() : static_cast<int>(track * static_cast<long long>(si.nPage) / range);
  thumb = std::clamp(thumb, kScrollMinThumb, track);
  const int span = ThumbMaxPos(si) - si.nMin;
  const int offset = span > 0 ? static_cast<int>(static_cast<long long>(track - thumb) * (ClampScrollPos(si, si.nPos) - si.nMin) / span) : 0;
  l.thumbStart = l.TrackStart() + offset;
  l.thumbEnd = l.thumbStart + thumb;
  return l;
}

BarPart BarPartAt(const BarLayout& l, int along) {
  if (along < 0 || along >= l.length) return kPartNone;
  if (along < l.TrackStart()) return kPartLineUp;
  if (along >= l.TrackEnd()) return kPartLineDown;
  // Without a thumb there is nothing to page towards, so the track is no part at all, while the
  // arrows are still found.
  if (!l.HasThumb()) return kPartNone;
  if (along < l.thumbStart) return kPartPageUp;
  if (along >= l.thumbEnd) return kPartPageDown;
  return kPartThumb;
}

// A rectangle across the bar from `from` to `to` along it.
RECT AcrossBar(const RECT& bar, bool vertical, int from, int to) {
  return vertical ? RECT{bar.left, bar.top + from, bar.right, bar.top + to}
                  : RECT{bar.left + from, bar.top, bar.left + to, bar.bottom};
}

void DrawRaisedBox(draw::DC& dc, const RECT& r) {
  dc.FillRect(r, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));
  // Two rings need two pixels on each side; a smaller box stays flat.
  if (RectWidth(r) < 4 || RectHeight(r) < 4) return;
  DrawEdgeRing(dc, r, 0, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
  DrawEdgeRing(dc, r, 1, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
}

void DrawScrollArrow(draw::DC& dc, const RECT& r, bool vertical, bool towardsStart, bool pushed, bool enabled) {
  if (pushed) {
    dc.FillRect(r, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));
    DrawEdgeRing(dc, r, 0, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNSHADOW));
  } else {
    DrawRaisedBox(dc, r);
  }
  const int cx = (r.left + r.right) / 2 + (pushed ? 1 : 0), cy = (r.top + r.bottom) / 2 + (pushed ? 1 : 0);
  const auto glyph = [&](int dx, int dy, COLORREF color) {
    const draw::Brush ink = draw::Brush::Solid(color);
    for (int i = 0; i < 4; ++i) {  // a triangle 7 wide and 4 deep
      // Line i is 2i + 1 wide, so i = 0 is the tip and i = 3 the base of 7. Towards the start the
      // depth runs from -2 to 1, with the tip first; otherwise it runs from 1 to -2, which turns
      // the triangle over.
      const int depth = towardsStart ? i - 2 : 1 - i;
      if (vertical) {
        dc.FillRect(RECT{cx - i + dx, cy + depth + dy, cx + i + 1 + dx, cy + depth + 1 + dy}, ink);
      } else {
        dc.FillRect(RECT{cx + depth + dx, cy - i + dy, cx + depth + 1 + dx, cy + i + 1 + dy}, ink);
      }
    }
  };
  if (enabled) {
    glyph(0, 0, GetSysColor(COLOR_BTNTEXT));
  } else {
    glyph(1, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    glyph(0, 0, GetSysColor(COLOR_GRAYTEXT));
  }
}

// The track: the classic dither of the highlight and the face colours.
const draw::Brush& ScrollTrackBrush() {
  // Built on first use and kept: a 2 by 2 cell, light on one diagonal and face on the other,
  // repeated as a pattern.
  static const draw::Brush brush = [] {
    draw::Bitmap cells = draw::Bitmap::CreateDibSection(2, 2);
    const std::unique_ptr<draw::DC> dc = draw::DC::CreateMemory();
    dc->SelectBitmap(cells);
    const draw::Brush light = draw::Brush::Solid(GetSysColor(COLOR_BTNHIGHLIGHT));
    const draw::Brush face = draw::Brush::Solid(GetSysColor(COLOR_BTNFACE));
    dc->FillRect(RECT{0, 0, 1, 1}, light);
    dc->FillRect(RECT{1, 1, 2, 2}, light);
    dc->FillRect(RECT{1, 0, 2, 1}, face);
    dc->FillRect(RECT{0, 1, 1, 2}, face);
    // Takes the cells out of the drawing context before the brush is made from them.
    dc->SelectBitmap(draw::Bitmap());
    return draw::Brush::Pattern(cells);
  }();
  return brush;
}

}  // namespace

// The result isn't limited to the range: paging up by 10 from position 3 gives -7, so the caller
// must clamp it. SB_TOP assumes positions that start at 0. Codes without a target, such as
// SB_ENDSCROLL, keep the current position.
int ScrollTarget(int code, int current, int line, int page, int thumb, int last) {
  switch (code) {
    case SB_LINEUP: return current - line;
    case SB_LINEDOWN: return current + line;
    case SB_PAGEUP: return current - page;
    case SB_PAGEDOWN: return current + page;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: return thumb;
    case SB_TOP: return 0;
    case SB_BOTTOM: return last;
    default: return current;
  }
}

// Collects small wheel movements until they make a full notch of 120. Three deltas of 50 return 0,
// 0 and 1 and leave 30 in `rest`. Division rounds towards zero, so -150 returns -1 and leaves -30;
// the caller must keep `rest` between calls.
int WheelNotches(int& rest, int delta) {
  rest += delta;
  const int notches = rest / WHEEL_DELTA;
  rest -= notches * WHEEL_DELTA;
  return notches;
}

// Created on first need, so a control that never scrolls has none. Code that only reads must test
// bars_ instead of calling this.
Control::ScrollBars& Control::Bars() {
  if (!bars_) bars_ = std::make_unique<ScrollBars>();
  return *bars_;
}

bool Control::GetScrollInfo(int bar, SCROLLINFO* info) const {
  if (info == nullptr || (bar != SB_HORZ && bar != SB_VERT)) return false;
  SCROLLINFO si{};
  if (bars_) {
    si = bars_->info[bar];
    // During a thumb drag on this bar the track position is where the drag has got to, while nPos
    // remains the control's own position. At other times the two are equal.
    si.nTrackPos = bars_->bar == bar && bars_->part == kPartThumb ? bars_->trackPos : si.nPos;
  }
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  *info = si;
  return true;
}

int Control::GetScrollPos(int bar) const {
  SCROLLINFO si{};
  return GetScrollInfo(bar, &si) ? si.nPos : 0;
}

bool Control::ScrollBarShown(int bar) const { return bars_ && (bar == SB_HORZ || bar == SB_VERT) && bars_->shown[bar]; }

RECT Control::ScrollBarRect(int bar) const {
  if (!ScrollBarShown(bar)) return RECT{0, 0, 0, 0};
  const RECT whole = Window::GetWindowRect();
  const int w = RectWidth(whole), h = RectHeight(whole), t = BarThickness();
  // When both bars show, each stops one thickness short and leaves the corner free. For 200 by 100
  // and a thickness of 16, the vertical bar is x 184 to 200, y 0 to 84, and the horizontal one x 0
  // to 184, y 84 to 100.
  if (bar == SB_VERT) return RECT{w - t, 0, w, h - (bars_->shown[SB_HORZ] ? t : 0)};
  return RECT{0, h - t, w - (bars_->shown[SB_VERT] ? t : 0), h};
}

bool Control::GetScrollBarInfo(int bar, SCROLLBARINFO* info) const {
  if (info == nullptr || !ScrollBarShown(bar)) return false;
  const RECT r = ScrollBarRect(bar);
  const bool vertical = bar == SB_VERT;
  const BarLayout l = LayOutBar(bars_->info[bar], vertical ? RectHeight(r) : RectWidth(r), IsEnabled());
  // The bar's rectangle is given in screen coordinates, but the arrow and thumb values below are
  // distances from the bar's start.
  const POINT origin = ClientToScreen(POINT{r.left, r.top});
  info->rcScrollBar = RECT{origin.x, origin.y, origin.x + RectWidth(r), origin.y + RectHeight(r)};
  info->dxyLineButton = l.arrow;
  info->xyThumbTop = l.thumbStart;
  info->xyThumbBottom = l.thumbEnd;
  return true;
}

// Asks GetScrollRanges for the content at a given client size, decides which bars are needed,
// stores the result and then changes the client area. Must run again whenever content, size or
// position changes, because painting and hit testing read only what is stored here.
void Control::UpdateScrollBars() {
  if (Handle() == 0) return;
  ScrollBars& b = Bars();
  // Changing the client area can send WM_SIZE, whose handler may call this again. The inner call
  // only leaves a note, and the outer loop runs another round, at most four in all.
  if (b.updating) {
    b.again = true;
    return;
  }
  b.updating = true;
  const HWND self = Handle();
  for (int round = 0; round < 4 && Handle() == self; ++round) {
    b.again = false;
    const RECT whole = Window::GetWindowRect();
    const int w = RectWidth(whole), h = RectHeight(whole), t = BarThickness();
    bool vert = false, horz = false;
    SCROLLINFO hs{}, vs{};
    // A bar takes room from the other direction: decide both, each pass
    // keeping a bar once it was needed.
    for (int pass = 0; pass < 3; ++pass) {
      // Take 200 by 100 with bars of 16 and content 190 by 150. The first pass needs only the
      // vertical bar; the second, now 184 wide, needs the horizontal one as well; the third finds
      // both assumed and both needed, and stops.
      hs = vs = SCROLLINFO{};
      GetScrollRanges(std::max(0, w - (vert ? t : 0)), std::max(0, h - (horz ? t : 0)), &hs, &vs);
      const bool needV = RangeScrolls(vs), needH = RangeScrolls(hs);
      if ((needV || !vert) && needV == vert && needH == horz) break;
      // A bar once needed is never dropped again within a round. Otherwise two bars that each make
      // the other necessary could switch on and off from pass to pass.
      vert = vert || needV;
      horz = horz || needH;
    }
    // Asked once more for the final pair of bars, since the last pass may have added one after its
    // ranges were read.
    hs = vs = SCROLLINFO{};
    GetScrollRanges(std::max(0, w - (vert ? t : 0)), std::max(0, h - (horz ? t : 0)), &hs, &vs);
    hs.nPos = ClampScrollPos(hs, hs.nPos);
    vs.nPos = ClampScrollPos(vs, vs.nPos);
    // Stored before the client area changes, so that a WM_SIZE handler already reads the new
    // ranges.
    b.info[SB_HORZ] = hs;
    b.info[SB_VERT] = vs;
    b.shown[SB_HORZ] = horz;
    b.shown[SB_VERT] = vert;
    SetNonClientRoom(vert ? t : 0, horz ? t : 0);  // WM_SIZE when the client area changes
    if (!b.again) break;
  }
  b.updating = false;
  if (Handle() == self) RedrawScrollBars();
}

void Control::RedrawScrollBars() {
  if (!bars_ || (!bars_->shown[SB_HORZ] && !bars_->shown[SB_VERT])) return;
  const RECT client = GetClientRect();
  const RECT whole = Window::GetWindowRect();
  // The strips right of and below the client area cover the bars and also the corner between them.
  const RECT right{client.right, 0, RectWidth(whole), RectHeight(whole)};
  const RECT bottom{0, client.bottom, RectWidth(whole), RectHeight(whole)};
  InvalidateRect(&right, false);
  InvalidateRect(&bottom, false);
}

void Control::OnPaintNonClient(draw::DC& dc) {
  if (!bars_) return;
  const bool enabled = IsEnabled();
  for (const int bar : {SB_VERT, SB_HORZ}) {
    if (!bars_->shown[bar]) continue;
    const RECT r = ScrollBarRect(bar);
    const bool vertical = bar == SB_VERT;
    const SCROLLINFO& si = bars_->info[bar];
    // With nothing to scroll, the arrows are drawn disabled even though the control is enabled.
    const bool active = enabled && RangeScrolls(si);
    const BarLayout l = LayOutBar(si, vertical ? RectHeight(r) : RectWidth(r), enabled);
    // A held part looks pushed only while the pointer is over it.
    const bool held = bars_->bar == bar && bars_->over;
    const auto pushed = [&](int part) { return held && bars_->part == part; };
    DrawScrollArrow(dc, AcrossBar(r, vertical, 0, l.arrow), vertical, true, pushed(kPartLineUp), active);
    DrawScrollArrow(dc, AcrossBar(r, vertical, l.TrackEnd(), l.length), vertical, false, pushed(kPartLineDown), active);
    const RECT track = AcrossBar(r, vertical, l.TrackStart(), l.TrackEnd());
    if (RectWidth(track) > 0 && RectHeight(track) > 0) dc.FillRect(track, ScrollTrackBrush());
    if (!l.HasThumb()) continue;
    const draw::Brush dark = draw::Brush::Solid(GetSysColor(COLOR_3DDKSHADOW));
    // The side of the track being paged through is darkened before the thumb is drawn.
    if (pushed(kPartPageUp)) dc.FillRect(AcrossBar(r, vertical, l.TrackStart(), l.thumbStart), dark);
    if (pushed(kPartPageDown)) dc.FillRect(AcrossBar(r, vertical, l.thumbEnd, l.TrackEnd()), dark);
    DrawRaisedBox(dc, AcrossBar(r, vertical, l.thumbStart, l.thumbEnd));
  }
  if (bars_->shown[SB_VERT] && bars_->shown[SB_HORZ]) {
    const RECT whole = Window::GetWindowRect();
    const int w = RectWidth(whole), h = RectHeight(whole), t = BarThickness();
    // Neither bar covers the corner, so it is filled here.
    dc.FillRect(RECT{w - t, h - t, w, h}, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));
  }
}

LRESULT Control::ScrollBarHit(POINT client) const {
  for (const int bar : {SB_VERT, SB_HORZ}) {
    if (ScrollBarShown(bar) && PointInRect(ScrollBarRect(bar), client)) return bar == SB_VERT ? HTVSCROLL : HTHSCROLL;
  }
  return HTNOWHERE;
}

// The part of a bar under a client point, with the bar's layout.
int Control::ScrollPartAt(int bar, POINT client) const {
  if (!ScrollBarShown(bar)) return kPartNone;
  const RECT r = ScrollBarRect(bar);
  const bool vertical = bar == SB_VERT;
  const BarLayout l = LayOutBar(bars_->info[bar], vertical ? RectHeight(r) : RectWidth(r), IsEnabled());
  const int across = vertical ? client.x - r.left : client.y - r.top;
  if (across < 0 || across >= BarThickness()) return kPartNone;
  return BarPartAt(l, vertical ? client.y - r.top : client.x - r.left);
}

// Returns whether the control's window still exists after its handler ran. The handler may destroy
// it, so callers stop on false.
bool Control::SendScroll(int bar, int code, int pos) {
  const HWND self = Handle();
  SendMessage(bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL, MakeWParam(code, pos), 0);
  return Handle() == self && Window::FromHandle(self) == this;
}

void Control::PressScrollBar(int bar, POINT client) {
  if (!IsEnabled() || !bars_) return;
  const int part = ScrollPartAt(bar, client);
  // A press on a bar with nothing to scroll is ignored, including its arrows, which are drawn
  // disabled then.
  if (part == kPartNone || !RangeScrolls(bars_->info[bar])) return;
  ScrollBars& b = *bars_;
  b.bar = bar;
  b.part = part;
  b.over = true;
  // Starting from the current position means that releasing the thumb without moving it reports
  // that same position.
  b.trackPos = b.info[bar].nPos;
  // With the capture, moves and the release arrive even when the pointer leaves the bar.
  SetCapture(Handle());
  if (part == kPartThumb) {
    const RECT r = ScrollBarRect(bar);
    const bool vertical = bar == SB_VERT;
    const BarLayout l = LayOutBar(b.info[bar], vertical ? RectHeight(r) : RectWidth(r), true);
    // Remembers where within the thumb it was taken, so it doesn't jump to the pointer on the
    // first move.
    b.grab = (vertical ? client.y - r.top : client.x - r.left) - l.thumbStart;
    RedrawScrollBars();
    return;
  }
  RedrawScrollBars();
  // Indexed by BarPart. The zeros stand for no part and for the thumb, both of which have returned
  // by now.
  static constexpr int kCodes[] = {0, SB_LINEUP, SB_PAGEUP, 0, SB_PAGEDOWN, SB_LINEDOWN};
  if (!SendScroll(bar, kCodes[part], 0)) return;
  SetTimer(kScrollRepeatTimer, kScrollFirstRepeatMs);
}

void Control::RepeatScroll() {
  // The handler of the first step may already have ended the press before PressScrollBar started
  // the timer; the first tick then finds no bar held and stops it.
  if (!bars_ || bars_->bar < 0 || bars_->part == kPartThumb) {
    KillTimer(kScrollRepeatTimer);
    return;
  }
  // Replaces the longer first interval, and is set before the message because the handler may
  // destroy the window.
  SetTimer(kScrollRepeatTimer, kScrollRepeatMs);
  POINT screen{0, 0};
  GetCursorPos(&screen);
  const int bar = bars_->bar, part = bars_->part;
  // The part is worked out from the present layout. When paging brings the thumb under the
  // pointer, the part is no longer the one pressed and the steps stop; the timer runs on, so they
  // resume if the pointer returns to that part.
  const bool over = ScrollPartAt(bar, ScreenToClient(screen)) == part;
  if (over != bars_->over) {
    bars_->over = over;
    RedrawScrollBars();
  }
  static constexpr int kCodes[] = {0, SB_LINEUP, SB_PAGEUP, 0, SB_PAGEDOWN, SB_LINEDOWN};
  if (over) SendScroll(bar, kCodes[part], 0);
}

// Needs an active thumb drag, as bars_ and its bar are used without a test. It only reports the
// position; the thumb moves when the control takes it over and the stored position changes.
void Control::DragScrollThumb(POINT client) {
  ScrollBars& b = *bars_;
  const RECT r = ScrollBarRect(b.bar);
  const bool vertical = b.bar == SB_VERT;
  const SCROLLINFO& si = b.info[b.bar];
  const BarLayout l = LayOutBar(si, vertical ? RectHeight(r) : RectWidth(r), true);
  if (!l.HasThumb()) return;
  const int room = (l.TrackEnd() - l.TrackStart()) - (l.thumbEnd - l.thumbStart);
  const int at = (vertical ? client.y - r.top : client.x - r.left) - b.grab - l.TrackStart();
  const int span = ThumbMaxPos(si) - si.nMin;
  // The reverse of the offset in LayOutBar, rounded to the nearest position. With a track of 168,
  // a thumb of 16 and a span of 90, room is 152 and a distance of 76 gives (76 * 90 + 76) / 152 =
  // 45. A pointer past either end is clamped.
  const int pos = room > 0 ? ClampScrollPos(si, si.nMin + static_cast<int>((static_cast<long long>(at) * span + room / 2) / room)) : si.nMin;
  // Several pixels can map to one position; the handler hears only of changes.
  if (pos == b.trackPos) return;
  b.trackPos = pos;
  SendScroll(b.bar, SB_THUMBTRACK, pos);
}

void Control::ReleaseScrollBar(bool send) {
  if (!bars_ || bars_->bar < 0) return;
  const int bar = bars_->bar, part = bars_->part, pos = bars_->trackPos;
  // The state is cleared before the capture is released, because that can bring WM_CAPTURECHANGED
  // back into this method. It then finds no bar held and returns, so SB_ENDSCROLL is sent once.
  bars_->bar = -1;
  bars_->part = kPartNone;
  bars_->over = false;
  KillTimer(kScrollRepeatTimer);
  if (GetCapture() == Handle()) ReleaseCapture();
  RedrawScrollBars();
  if (!send) return;
  // A thumb drag ends with its final position and then SB_ENDSCROLL, unless the first handler
  // destroyed the window.
  if (part == kPartThumb && !SendScroll(bar, SB_THUMBPOSITION, pos)) return;
  SendScroll(bar, SB_ENDSCROLL, 0);
}

// Returns true when the message was used up. Presses on a bar and the repeat timer are handled at
// any time; the rest matters only while a part is held.
bool Control::ScrollBarMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  *result = 0;
  switch (msg) {
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK: {
      const LRESULT hit = static_cast<LRESULT>(wParam);
      if (hit != HTVSCROLL && hit != HTHSCROLL) return false;
      // Non-client messages carry screen coordinates, so the point is converted; the mouse moves
      // below already use client coordinates.
      PressScrollBar(hit == HTVSCROLL ? SB_VERT : SB_HORZ, ScreenToClient(PointFromLParam(lParam)));
      return true;
    }
    case WM_TIMER:
      if (wParam != kScrollRepeatTimer) return false;
      RepeatScroll();
      return true;
    default: break;
  }
  if (!bars_ || bars_->bar < 0) return false;
  switch (msg) {
    case WM_MOUSEMOVE:
      if (bars_->part == kPartThumb) {
        DragScrollThumb(PointFromLParam(lParam));
      } else if (const bool over = ScrollPartAt(bars_->bar, PointFromLParam(lParam)) == bars_->part; over != bars_->over) {
        bars_->over = over;
        RedrawScrollBars();
      }
      return true;
    case WM_LBUTTONUP: ReleaseScrollBar(true); return true;
    // Further presses during a hold are swallowed, so the control doesn't take them for clicks in
    // its client area.
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN: return true;
    case WM_CAPTURECHANGED:
      // Losing the capture to another window ends the scroll like a release. The message is still
      // passed on, as the control may have its own use for it.
      if (static_cast<HWND>(lParam) != Handle()) ReleaseScrollBar(true);
      return false;
    default: return false;
  }
}

}  // namespace plat::ctl

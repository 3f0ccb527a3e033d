// Progress: range, steps and painting.
#include "platform/controls/progress.h"

#include <algorithm>

#include "platform/controls/paint_util.h"
#include "platform/controls/system_metrics.h"

namespace plat::ctl {

bool Progress::Create(std::uint32_t style, const RECT& rect, HWND parent, int id) {
  return CreateEx(0, "", style | WS_CHILD, rect, parent, id);
}

// A high end below the low one is raised to it, so the range is empty rather than reversed:
// SetRange(10, 5) gives 10 to 10 and moves the position to 10.
void Progress::SetRange(int low, int high) {
  low_ = low;
  high_ = std::max(low, high);
  pos_ = std::clamp(pos_, low_, high_);
  Invalidate(false);
}

void Progress::SetPos(int pos) {
  pos_ = std::clamp(pos, low_, high_);
  Invalidate(false);
}

// The part of the step past the end is carried over to the low end: with 0 to 100, position 95 and
// step 10, next is 105 and becomes 5. Landing exactly on the high end stays there, so a full bar
// is shown before it starts again.
void Progress::StepIt() {
  int next = pos_ + step_;
  if (next > high_) next = low_ + (next - high_);
  // A negative step wraps the other way: from 5 with step -10, next is -5 and becomes 95.
  if (next < low_) next = high_ - (low_ - next);
  // A step longer than the range can still lie outside after one wrap, so the result is clamped.
  pos_ = std::clamp(next, low_, high_);
  Invalidate(false);
}

LRESULT Progress::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case PBM_SETRANGE: {
      const LRESULT old = static_cast<LRESULT>((static_cast<unsigned>(high_) & 0xFFFF) << 16 | (static_cast<unsigned>(low_) & 0xFFFF));
      SetRange(static_cast<int>(lParam & 0xFFFF), static_cast<int>((lParam >> 16) & 0xFFFF));
      return old;
    }
    case PBM_SETSTEP: {
      const int old = step_;
      step_ = static_cast<int>(wParam);
      return old;
    }
    case PBM_SETPOS: {
      const int old = pos_;
      SetPos(static_cast<int>(wParam));
      return old;
    }
    case PBM_STEPIT: {
      const int old = pos_;
      StepIt();
      return old;
    }
    case PBM_GETPOS: return pos_;
    // OnPaint fills the whole client area, so erasing first would just flicker.
    case WM_ERASEBKGND: return 1;
    default: return Control::WindowProc(msg, wParam, lParam);
  }
}

void Progress::OnPaint(PaintContext& pc) {
  draw::DC& dc = *pc.dc;
  const RECT client = GetClientRect();
  dc.FillRect(client, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));
  DrawEdgeRing(dc, client, 0, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
  // The edge ring takes one pixel on each side.
  const int inner = client.right - client.left - 2;
  if (high_ <= low_ || inner <= 0) return;
  // The product is formed in 64 bits because width times position can exceed an int. With 198
  // inner pixels and position 50 of 0 to 100, 99 are filled.
  const int filled = static_cast<int>(static_cast<long long>(inner) * (pos_ - low_) / (high_ - low_));
  if (filled > 0)
    dc.FillRect(RECT{client.left + 1, client.top + 1, client.left + 1 + filled, client.bottom - 1},
                draw::Brush::Solid(GetSysColor(COLOR_HIGHLIGHT)));
}

}  // namespace plat::ctl

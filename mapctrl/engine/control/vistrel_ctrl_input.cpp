// Input of the map control: the message switch, mouse buttons, wheel,
// keys, timers, and dragging in both scroll modes.
#include "mapctrl/engine/control/control_input_rules.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/control/vistrel_ctrl.h"
#include "mapctrl/engine/control/vistrel_dispids.h"
#include "platform/text/text.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/window_messages.h"

namespace ev = vistrel::event;

// True means the message is dealt with and result is its answer; false leaves it to the caller.
// System keys are reported to the host but still return false, so that they are not swallowed
// here.
bool CVistrelCtrl::HandleViewMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
  const UINT flags = LoWord(wParam);
  const POINT pt = PointFromLParam(lParam);
  const UINT keyFlags = HiWord(static_cast<std::uintptr_t>(lParam));
  result = 0;
  switch (msg) {
    case WM_MOUSEMOVE: OnViewMouseMove(flags, pt); return true;
    case WM_MOUSELEAVE: OnViewMouseLeave(); return true;
    case WM_LBUTTONDOWN: OnViewLButtonDown(flags, pt); return true;
    case WM_LBUTTONUP: OnViewLButtonUp(pt); return true;
    case WM_LBUTTONDBLCLK: OnViewLButtonDblClk(pt); return true;
    case WM_RBUTTONDOWN:
      if (!userMode_) return true;
      FireMouseEvent(ev::kRButtonDown, pt.x, pt.y, LonAt(pt).x, LonAt(pt).y);
      BeginDrag(flags, pt);  // in every state, also during rubber input
      return true;
    // Not tied to userMode_, so a drag still ends if the mode was switched off while the button
    // was down.
    case WM_RBUTTONUP: {
      const POINT at = LonAt(pt);
      EndDrag();
      FireMouseEvent(ev::kRButtonUp, pt.x, pt.y, at.x, at.y);
      return true;
    }
    case WM_RBUTTONDBLCLK:
      // OnRButtonDblClk takes flags of 0 as a call without an event, so a real double-click must
      // never pass 0.
      if (userMode_) OnRButtonDblClk(flags != 0 ? flags : MK_RBUTTON, pt.x, pt.y);
      return true;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK: {
      if (!userMode_) return true;
      const int32_t id = msg == WM_MBUTTONDOWN ? ev::kMButtonDown : msg == WM_MBUTTONUP ? ev::kMButtonUp
                                                                                         : ev::kMButtonDblClk;
      const POINT at = LonAt(pt);
      FireMouseEvent(id, pt.x, pt.y, at.x, at.y);
      return true;
    }
    case WM_MOUSEWHEEL: ApplyInputScale(vistrel::WheelScale(scale_, GetWheelDelta(wParam), minScale_, maxScale_)); return true;
    case WM_KEYDOWN: OnViewKeyDown(static_cast<UINT>(wParam), keyFlags); return true;
    case WM_SYSKEYDOWN: FireKeyEvent(ev::kKeyDownEx, static_cast<int32_t>(wParam), keyFlags); return false;
    case WM_KEYUP:
    case WM_SYSKEYUP: FireKeyEvent(ev::kKeyUpEx, static_cast<int32_t>(wParam), keyFlags); return msg == WM_KEYUP;
    case WM_CHAR: {
      // A double-byte character arrives as its lead byte and then its trail
      // byte; the host hears of it once, with both.
      const auto byte = static_cast<uint8_t>(wParam);
      // Only asked when no lead byte is waiting, since a trail byte can have a value that would
      // also pass as a lead byte. With 0x82 as lead, 0x82 then 0xA0 gives 0x82A0, which the host
      // receives as the negative 16-bit number -32096.
      if (charLead_ == 0 && plat::text::IsLeadByte(byte)) {
        charLead_ = byte;
        return true;
      }
      const int code = charLead_ != 0 ? (charLead_ << 8) | byte : byte;
      charLead_ = 0;
      FireKeyPress(static_cast<int16_t>(code));
      return true;
    }
    case WM_TIMER: return OnViewTimer(wParam);
    case WM_SETCURSOR: {
      // The message carries no position, so the cursor is asked for; the last mouse move serves if
      // that fails.
      POINT mouse = lastMouse_;
      if (POINT screen{}; plat::GetCursorPos(&screen) && HasWindow()) mouse = window_->ScreenToClient(screen);
      result = ApplyCursor(mouse) ? 1 : window_->DefWindowProc(msg, wParam, lParam);
      return true;
    }
    default: return false;
  }
}

// The returned POINT is not in pixels: x holds the longitude and y the latitude.
POINT CVistrelCtrl::LonAt(POINT client) {
  int32_t lon = 0, lat = 0;
  CalcWindowToLonlat(client.x, client.y, &lon, &lat);
  return POINT{lon, lat};
}

// Moves the point by the difference between the set hot spot and the one the cursor itself has:
// set (16, 16), own (0, 0), a click at (100, 100) becomes (116, 116). Other cursor kinds leave the
// point alone.
POINT CVistrelCtrl::CustomHotSpotPoint(POINT p) const {
  if (cursorKind_ != 2 || cursor_ == 0) return p;
  POINT own{};
  if (!plat::GetCursorHotSpot(cursor_, &own)) return p;
  return POINT{p.x + (hotSpotX_ - own.x), p.y + (hotSpotY_ - own.y)};
}

// The running draw is stopped before the centre changes. The new position starts as the old centre
// and is clamped before it is stored, so the members never hold a centre outside the limits.
void CVistrelCtrl::RecentreAt(POINT client) {
  StopEngineDraw();
  int32_t lon = centreLon_, lat = centreLat_;
  ConvWindowToLonlat(client.x, client.y, centreLon_, centreLat_, ClientRect(), scale_ * previewMul_, 0.0, &lon, &lat);
  ClampCentre(lon, lat);
  centreLon_ = lon;
  centreLat_ = lat;
  InvalidateControl();
}

// Wheel and page keys both end here. An unchanged scale, as at a limit, returns early and does not
// disturb a running draw. The map kind is set without an argument, so scale_ has to be assigned
// first.
void CVistrelCtrl::ApplyInputScale(double scale) {
  if (scale == scale_) return;
  scale_ = scale;
  SetMapKindFromScale();
  StopEngineDraw();
  redraw_ = 0;
  InvalidateControl();
}

void CVistrelCtrl::OnViewLButtonDown(UINT flags, POINT pt) {
  if (!userMode_) return;
  const POINT at = LonAt(pt);
  FireMouseEvent(ev::kLButtonDown, pt.x, pt.y, at.x, at.y);
  if (rubber_.type != -1 && rubber_.inputActive) {
    // Only types 1 and 2 collect points, up to the smaller of the two limits. With the list full
    // the click is still used up and starts no drag.
    if ((rubber_.type == 1 || rubber_.type == 2) && static_cast<int>(rubber_.points.size()) < rubberMax_ &&
        static_cast<int>(rubber_.points.size()) < kMaxRubberPoints) {
      rubber_.points.push_back(at);
      InvalidateControl();
    }
    return;
  }
  // Only the low 16 bits of cursorMode_ block the drag; a value of 0x10000 lets it start.
  if (tempIcon1_.type == 0 && (cursorMode_ & 0xFFFF) == 0) BeginDrag(flags, pt);
}

void CVistrelCtrl::OnViewLButtonUp(POINT pt) {
  if (!userMode_) return;
  EndDrag();
  const POINT at = LonAt(pt);
  FireMouseEvent(ev::kLButtonUp, pt.x, pt.y, at.x, at.y);
}

void CVistrelCtrl::OnViewLButtonDblClk(POINT pt) {
  if (!userMode_) return;
  const POINT p = CustomHotSpotPoint(pt);
  const POINT at = LonAt(p);
  FireMouseEvent(ev::kLButtonDblClk, p.x, p.y, at.x, at.y);
  // Tested before the flag is cleared below: in the other order, the double-click that ends an
  // input would also move the map.
  if (!rubber_.inputActive) RecentreAt(p);
  // The first click already added its point: the double-click ends the input.
  if (rubber_.type != -1) rubber_.inputActive = false;
}

// Also the common way to move the map for the arrow keys and the drag timer, which pass flags of 0
// to suppress the event. The event is fired before the move and carries the old centre.
void CVistrelCtrl::OnRButtonDblClk(UINT flags, int x, int y) {
  const POINT p = CustomHotSpotPoint(POINT{x, y});
  if (flags != 0) FireMouseEvent(ev::kRButtonDblClk, p.x, p.y, centreLon_, centreLat_);
  RecentreAt(p);
}

// The host hears of the key first. A page key that changes the scale ends the handling; otherwise
// the key is tried as an arrow, which recentres the map on a point of the client area.
void CVistrelCtrl::OnViewKeyDown(UINT vk, UINT flags) {
  FireKeyEvent(ev::kKeyDownEx, static_cast<int32_t>(vk), static_cast<int32_t>(flags));
  const double scale = vistrel::PageKeyScale(scale_, vk, minScale_, maxScale_);
  if (scale != scale_) {
    ApplyInputScale(scale);
    return;
  }
  if (POINT p{}; vistrel::ArrowKeyPoint(vk, ClientRect(), &p)) OnRButtonDblClk(0, p.x, p.y);
}

bool CVistrelCtrl::OnViewTimer(UINT_PTR id) {
  switch (id) {
    case vistrel::kDragTimer: {
      // The cursor as the last mouse move under the capture reported it.
      const POINT cursor = lastMouse_;
      // 0xffff is the value EndDrag leaves behind, so a late tick after the button is up moves
      // nothing. A cursor still on the press point does not scroll either.
      if (dragButtons_ != 0xffff && (cursor.x != dragPress_.x || cursor.y != dragPress_.y)) {
        // The press point stays: the map keeps moving, faster the farther the cursor is.
        const POINT target = vistrel::ScrollTowardsPoint(ClientRect(), dragPress_, cursor);
        OnRButtonDblClk(0, target.x, target.y);
        // Tells EndDrag that the map has moved and needs a fresh draw.
        dragMoved_ = 1;
      }
      return true;
    }
    case vistrel::kBlinkTimer: {
      ++blinkCount_;
      int32_t x = 0, y = 0;
      CalcLonlatToWindow(blinkLon_, blinkLat_, &x, &y);
      // Only the 36-pixel square around the blinking position is repainted, and it is computed on
      // each tick because the map may have moved.
      const RECT square{x - 18, y - 18, x + 18, y + 18};
      Invalidate(&square);
      return true;
    }
    case vistrel::kVicsTimer:
      vics_.emphasisPhase ^= 1;
      InvalidateControl();
      return true;
    default: return false;
  }
}

// Mode 1 grabs the map and follows the mouse; mode 0 scrolls from a timer, ten times a second, for
// as long as the cursor is away from the press point.
void CVistrelCtrl::BeginDrag(UINT flags, POINT pt) {
  const RECT client = ClientRect();
  if (scrollMode_ == 1) {
    grabHalfW_ = RectWidth(client) / 2;
    grabHalfH_ = RectHeight(client) / 2;
    grabLast_ = pt;
    grabActive_ = true;
    if ((cursorMode_ & 0xFFFF) == 0) ApplyCursor(pt);
  }
  firstDragPaint_ = 1;
  dragButtons_ = static_cast<int32_t>(flags);
  dragPress_ = pt;
  // Set to the press point so that the timer sees no distance until the mouse really moves.
  lastMouse_ = pt;
  dragMoved_ = 0;
  // With the capture, the button's release arrives even when it happens outside the window.
  if (HasWindow()) plat::SetCapture(Handle());
  if (scrollMode_ == 0 && HasWindow()) window_->SetTimer(vistrel::kDragTimer, 100);
  engine_.SetDragFlag(1);
}

// Undoes BeginDrag and may also run when no drag is on, as each step checks its own state or only
// resets values.
void CVistrelCtrl::EndDrag() {
  if (scrollMode_ == 1 && grabActive_) {
    InvalidateControl();
    redraw_ = 1;
  }
  grabActive_ = false;
  if (HasWindow()) {
    // Released only if this window holds it, so that another window's capture is not taken away.
    if (plat::GetCapture() == Handle()) plat::ReleaseCapture();
    window_->KillTimer(vistrel::kDragTimer);  // also when the scroll mode changed meanwhile
  }
  dragPress_ = POINT{0, 0};
  engine_.SetDragFlag(0);
  // Comes after the grab branch on purpose: if the timer also moved the map, redraw_ ends as 0 and
  // not 1.
  if (dragMoved_ != 0) {
    redraw_ = 0;
    InvalidateControl();
  }
  dragMoved_ = 0;
  dragButtons_ = 0xffff;
}

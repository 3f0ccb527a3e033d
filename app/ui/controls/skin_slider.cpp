// The slider window and the skinned trackbar.
#include "app/ui/controls/skin_slider.h"

#include <algorithm>
#include <cmath>

#include "app/common/registered_messages.h"
#include "app/ui/skin/skin_access.h"
#include "platform/sync/local_time.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/virtual_keys.h"

namespace {

// Half away from zero, then toward zero.
int Round(double x) { return static_cast<int>(x > 0 ? x + 0.5 : x - 0.5); }

// The right and bottom edges are outside, so a point on thumb_.right belongs to the right groove
// and not to the thumb as well.
bool InsideRect(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

RECT Inflate(const RECT& r, int d) { return RECT{r.left - d, r.top - d, r.right + d, r.bottom + d}; }

void Path(plat::draw::DC& dc, int width, COLORREF color, std::initializer_list<POINT> points) {
  const plat::draw::Pen pen = plat::draw::Pen::Create(PS_SOLID, width, color);
  const plat::draw::Pen old = dc.SelectPen(pen);
  dc.Polyline(points.begin(), static_cast<int>(points.size()));
  dc.SelectPen(old);
}

}  // namespace

// The border, groove and thumb-edge colours are copied once, here; a later skin change reaches
// just the thumb's face, which OnPaint reads afresh.
CSliderWnd::CSliderWnd() {
  const CSkinData& skin = GetAppSkin();
  hilight_ = skin.buttonHilight;
  light_ = skin.buttonLight;
  shadow_ = skin.buttonShadow;
  dkShadow_ = skin.buttonDkShadow;
  white_ = RGB(255, 255, 255);
  black_ = RGB(0, 0, 0);
  background_ = skin.dialogBG;
}

void CSliderWnd::SetRange(double max, double min, double step, double value, int horizontal) {
  max_ = max;
  min_ = min;
  step_ = step == 0 ? 1.0 : step;
  // Held in steps, not in the caller's units: value 30 with step 5 gives 6.
  current_ = value / step_;
  horizontal_ = horizontal;
  if (horizontal == 0) {
    thumbWidth_ = 12;
    thumbHeight_ = 8;
  }
}

// Places the thumb once, at the first size that is not zero: afterwards thumb_ is not empty and a
// later resize returns early, leaving thumb, grooves and scale as they are.
void CSliderWnd::OnSize(UINT, int cx, int cy) {
  const bool empty = thumb_.right <= thumb_.left || thumb_.bottom <= thumb_.top;
  if (cx == 0 || cy == 0 || !empty || step_ == 0 || horizontal_ == 0) return;
  // The thumb's centre travels from 4 to cx - 4, hence the 8. With cx 208, range 0 to 10 and step
  // 1 this gives 20 pixels a step.
  pixelsPerStep_ = (cx - 8) / ((max_ - min_) / step_);
  int x;
  if (Round(max_ / step_) != current_) {
    // x is the left edge. Half the thumb's 8 pixels equals the 4-pixel margin, so position 3 at 20
    // pixels a step gives x 60 and centre 64, which ReportValue turns back into (64 - 4) / 20 = 3.
    x = Round(current_ * pixelsPerStep_ - pixelsPerStep_ * min_ / step_);
  } else {
    x = cx - thumbWidth_ / 2 - 4;  // the maximum: the centre 4 pixels from the right edge
  }
  thumb_ = RECT{x, (cy - thumbHeight_) / 2, x + thumbWidth_, (cy + thumbHeight_) / 2};
  leftTrack_ = RECT{4, thumb_.top, thumb_.left, thumb_.bottom};
  rightTrack_ = RECT{thumb_.right, thumb_.top, GetClientRect().right - 3, thumb_.bottom};
}

void CSliderWnd::OnLButtonDown(UINT, POINT pt) {
  if (InsideRect(thumb_, pt)) {
    dragging_ = 1;
    plat::SetCapture(Handle());
    return;
  }
  const int c = (thumb_.left + thumb_.right) / 2;
  int dx = 0;
  if (InsideRect(rightTrack_, pt)) {
    // The limit stops the centre 3 pixels from the right edge: with width 208, 20 pixels a step
    // and the centre at 190, min(40, 15) moves it by 15 to 205.
    dx = std::min(Round(2 * pixelsPerStep_), GetClientRect().right - c - 3);
  } else if (InsideRect(leftTrack_, pt)) {
    dx = std::max(Round(-2 * pixelsPerStep_), 4 - c);
  }
  MoveThumb(dx);
}

void CSliderWnd::OnMouseMove(UINT, POINT pt) {
  if (dragging_ == 0) return;
  const int c = (thumb_.left + thumb_.right) / 2;
  // With the capture held, pt.x can be negative or beyond the window; both are brought back to the
  // groove's ends. The thumb is centred on the pointer, wherever on it the drag began.
  const int x = pt.x <= 3 ? 4 : std::min<int>(pt.x, GetClientRect().right - 3);
  MoveThumb(x - c);
}

void CSliderWnd::MoveThumbTo(int x) {
  if (thumb_.right <= thumb_.left) return;
  const int c = (thumb_.left + thumb_.right) / 2;
  // The inner max keeps the upper bound from falling below 4 in a very narrow window; std::clamp
  // is undefined with its bounds reversed.
  MoveThumb(std::clamp<int>(x, 4, std::max<int>(4, GetClientRect().right - 3)) - c);
}

void CSliderWnd::OnKeyDown(UINT vk, UINT, UINT) {
  if (dragging_ != 0) return;
  const int c = (thumb_.left + thumb_.right) / 2;
  // A long range may give less than half a pixel a step, which rounds to 0; without the minimum of
  // 1 the key would not move the thumb.
  const int step = std::max(1, Round(pixelsPerStep_));
  switch (vk) {
    case VK_LEFT:
    case VK_UP: MoveThumbTo(c - step); break;
    case VK_RIGHT:
    case VK_DOWN: MoveThumbTo(c + step); break;
    case VK_PRIOR: MoveThumbTo(c - std::max(1, Round(2 * pixelsPerStep_))); break;
    case VK_NEXT: MoveThumbTo(c + std::max(1, Round(2 * pixelsPerStep_))); break;
    case VK_HOME: MoveThumbTo(4); break;
    case VK_END: MoveThumbTo(GetClientRect().right - 3); break;
    default: break;
  }
}

LRESULT CSliderWnd::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Without this answer a dialog uses the arrow keys to move between its controls, and OnKeyDown
  // does not get them.
  if (msg == WM_GETDLGCODE) return DLGC_WANTARROWS;
  return plat::ctl::Control::WindowProc(msg, wParam, lParam);
}

void CSliderWnd::OnLButtonUp(UINT, POINT) {
  if (dragging_ == 0) return;
  if (plat::GetCapture() == Handle()) plat::ReleaseCapture();
  Invalidate(true);
  dragging_ = 0;
}

// Shifts the thumb together with the groove ends that touch it, so the three stay adjoining. dx is
// not checked here: the callers limit it to the window first.
void CSliderWnd::MoveThumb(int dx) {
  const RECT old = thumb_;
  thumb_.left += dx;
  thumb_.right += dx;
  rightTrack_.left += dx;
  leftTrack_.right += dx;
  // The thumb's shadow is drawn on thumb_.right and thumb_.bottom, just outside the rectangle;
  // without the margin, traces of it would stay behind.
  const RECT before = Inflate(old, 2);
  const RECT after = Inflate(thumb_, 2);
  InvalidateRect(&before, true);
  InvalidateRect(&after, false);
  ReportValue();
}

// Works out the position from the thumb's centre and posts it when it has changed. Positions are
// not snapped to whole steps: at 20 pixels a step, centre 94 gives 4.5.
void CSliderWnd::ReportValue() {
  if (pixelsPerStep_ == 0) return;
  const int c = (thumb_.left + thumb_.right) / 2;
  const double p = (c - 4) / pixelsPerStep_;
  if (p == current_) return;
  current_ = p;
  double v = p * step_ + min_;
  // The centre can go one pixel past cx - 4: at width 208, centre 205 gives 201 / 20 = 10.05, cut
  // to 10 for the parent while current_ keeps 10.05.
  if (v >= max_) v = max_;
  const HWND parent = GetParentWindow();
  if (parent != 0) plat::PostMessage(parent, VornNetForPC_SliderValue, static_cast<WPARAM>(static_cast<long>(v)), 0);
}

void CSliderWnd::OnPaint(plat::PaintContext& pc) {
  plat::draw::DC& dc = *pc.dc;
  const RECT r = GetClientRect();
  const int mid = r.bottom / 2;
  dc.FillRect(r, plat::draw::Brush::Solid(background_));
  Path(dc, 1, light_, {{r.right - 1, r.top}, {r.left, r.top}, {r.left, r.bottom - 1}});
  Path(dc, 1, dkShadow_, {{r.right - 1, r.top + 1}, {r.right - 1, r.bottom - 1}, {r.left - 1, r.bottom - 1}});
  if (thumb_.right <= thumb_.left) return;
  Path(dc, 2, black_, {{r.left + 5, mid + 1}, {thumb_.left, mid + 1}});
  Path(dc, 2, black_, {{thumb_.right - 1, mid + 1}, {r.right - 4, mid + 1}});
  Path(dc, 2, white_, {{r.left + 4, mid}, {thumb_.left, mid}});
  Path(dc, 2, white_, {{thumb_.right - 1, mid}, {r.right - 5, mid}});
  dc.FillRect(thumb_, plat::draw::Brush::Solid(GetAppSkin().buttonFace));
  Path(dc, 1, hilight_, {{thumb_.right, thumb_.top}, {thumb_.left, thumb_.top}, {thumb_.left, thumb_.bottom}});
  Path(dc, 1, shadow_,
       {{thumb_.right, thumb_.top + 1}, {thumb_.right, thumb_.bottom}, {thumb_.left - 1, thumb_.bottom}});
  if (HasFocus()) {
    // The focus mark: a dotted frame inside the edge.
    const RECT f{r.left + 2, r.top + 2, r.right - 2, r.bottom - 2};
    for (int x = f.left; x < f.right; x += 2) {
      dc.SetPixel(x, f.top, black_);
      dc.SetPixel(x, f.bottom - 1, black_);
    }
    for (int y = f.top; y < f.bottom; y += 2) {
      dc.SetPixel(f.left, y, black_);
      dc.SetPixel(f.right - 1, y, black_);
    }
  }
}

// ---------------------------------------------------------------------------

CSkinSliderCtrl::CSkinSliderCtrl() = default;

int CSkinSliderCtrl::OnCreate(const plat::CreateStruct& cs) {
  return TrackBar::OnCreate(cs) == -1 ? -1 : 0;
}

// Positions count half-hours from midnight: 27 is 13:30. The lower limit is the local time rounded
// up to a half-hour: 14:31 gives 28 + 2 = 30, which is 15:00.
int CSkinSliderCtrl::StepHalfHours(int* hour, int* minute, int steps) {
  const plat::LocalTime now = plat::GetLocalTime();
  const int nowHour = now.hour == 0 ? 24 : now.hour;  // the hour after midnight still belongs to the day
  const int nowHalf = (now.minute + 29) / 30;
  int p = static_cast<int>(SendMessage(TBM_GETPOS, 0, 0)) + steps;
  const int max = static_cast<int>(SendMessage(TBM_GETRANGEMAX, 0, 0));
  if (p > max) p = max;
  // Applied after the maximum, so the lower limit wins when the two conflict: at 23:40 it is 46 +
  // 2 = 48, given as 0:00 even if the range ends at 47.
  if (p < nowHour * 2 + nowHalf) p = nowHour * 2 + nowHalf;
  // After midnight the earliest position lies past the day's end: the
  // control keeps itself at its maximum, while the time given is that of
  // the earliest position (0:00 or 0:30 of the next day).
  SendMessage(TBM_SETPOS, 1, p);
  if (hour != nullptr) *hour = p / 2 > 23 ? 0 : p / 2;
  if (minute != nullptr) *minute = (p % 2) * 30;
  return 1;
}

bool CSkinSliderCtrl::OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  if (msg == WM_NOTIFY && lParam != 0 && reinterpret_cast<const NMHDR*>(lParam)->code == NM_CUSTOMDRAW) {
    *result = OnCustomDraw(*reinterpret_cast<const NMCUSTOMDRAW*>(lParam));
    return true;
  }
  return TrackBar::OnChildNotify(msg, wParam, lParam, result);
}

LRESULT CSkinSliderCtrl::OnCustomDraw(const NMCUSTOMDRAW& nm) {
  switch (nm.dwDrawStage) {
    case CDDS_PREPAINT:
      focus_ = nm.uItemState == CDIS_FOCUS ? 1 : 0;
      // Suppresses the trackbar's own drawing and asks for the post-paint call, where DrawSlider
      // does the work; without the second flag nothing would be drawn.
      return CDRF_SKIPDEFAULT | CDRF_NOTIFYPOSTPAINT;
    case CDDS_POSTPAINT:
      pressed_ = nm.uItemState == CDIS_SELECTED ? 1 : 0;
      if (nm.hdc != nullptr) DrawSlider(*nm.hdc);
      return CDRF_SKIPDEFAULT;
    case CDDS_ITEMPOSTPAINT: return CDRF_SKIPDEFAULT;
    default: return CDRF_DODEFAULT;
  }
}

void CSkinSliderCtrl::DrawSlider(plat::draw::DC& dc) {
  const CSkinData& skin = GetAppSkin();
  RECT ch{}, th{};
  SendMessage(TBM_GETCHANNELRECT, 0, reinterpret_cast<LPARAM>(&ch));
  SendMessage(TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&th));
  const int half = (th.right - th.left) / 2;
  // Where the thumb's centre stands at the two ends: with a channel from 8 to 192 and a thumb 10
  // wide, xFirst is 13 and xLast 186.
  const int xFirst = ch.left + half;
  const int xLast = ch.right - half - 1;
  const RECT client = GetClientRect();
  dc.FillRect(client, plat::draw::Brush::Solid(skin.dialogBG));
  dc.FillRect(ch, plat::draw::Brush::Solid(skin.buttonFace));
  Path(dc, 1, skin.buttonDkShadow, {{ch.right - 1, ch.top}, {ch.left, ch.top}, {ch.left, ch.bottom - 1}});
  Path(dc, 1, skin.buttonShadow, {{ch.right, ch.top - 1}, {ch.left - 1, ch.top - 1}, {ch.left - 1, ch.bottom}});
  Path(dc, 1, skin.buttonLight, {{ch.right, ch.top}, {ch.right, ch.bottom}, {ch.left, ch.bottom}});
  Path(dc, 1, skin.buttonHilight, {{ch.right + 1, ch.top - 1}, {ch.right + 1, ch.bottom + 1}, {ch.left - 1, ch.bottom + 1}});

  SendMessage(TBM_GETPTICS, 0, 0);
  const int tics = static_cast<int>(SendMessage(TBM_GETNUMTICS, 0, 0));
  for (int k = 0; k < tics; ++k) {
    // TBM_GETTICPOS leaves out the first and last ticks, which is why those are drawn from xFirst
    // and xLast below. Even k starts at y 3 and odd k at 0, so short and long ticks alternate.
    const int x = static_cast<int>(SendMessage(TBM_GETTICPOS, static_cast<WPARAM>(k), 0));
    Path(dc, 1, RGB(255, 255, 255), {{x, k % 2 == 0 ? 3 : 0}, {x, 8}});
  }
  Path(dc, 1, RGB(255, 255, 255), {{xFirst, 1}, {xFirst, 8}});
  Path(dc, 1, RGB(255, 255, 255), {{xLast, 1}, {xLast, 8}});

  dc.FillRect(th, plat::draw::Brush::Solid(pressed_ != 0 ? skin.buttonSelected : skin.buttonFace));
  Path(dc, 1, skin.buttonLight, {{th.right - 2, th.top}, {th.left, th.top}, {th.left, th.bottom}});
  Path(dc, 1, skin.buttonHilight, {{th.right - 2, th.top + 1}, {th.left + 1, th.top + 1}, {th.left + 1, th.bottom}});
  Path(dc, 1, skin.buttonShadow, {{th.right - 2, th.top + 1}, {th.right - 2, th.bottom - 2}, {th.left + 1, th.bottom - 2}});
  Path(dc, 1, skin.buttonDkShadow, {{th.right - 1, th.top}, {th.right - 1, th.bottom - 1}, {th.left, th.bottom - 1}});

  if (focus_ != 0) {
    const RECT r = client;
    Path(dc, 1, skin.textDefault,
         {{r.right, r.top}, {r.left, r.top}, {r.left, r.bottom - 1}, {r.right - 1, r.bottom - 1}, {r.right - 1, r.top}});
    // Every other pixel back to the background: a dotted frame.
    for (int x = r.left; x < r.right; ++x) {
      if (x % 2 != 0) {
        dc.SetPixel(x, r.top, skin.dialogBG);
        dc.SetPixel(x, r.bottom - 1, skin.dialogBG);
      }
    }
    for (int y = r.top; y < r.bottom; ++y) {
      if (y % 2 != 0) {
        dc.SetPixel(r.left, y, skin.dialogBG);
        dc.SetPixel(r.right - 1, y, skin.dialogBG);
      }
    }
  }
}

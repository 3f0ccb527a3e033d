// CZoomWindow: the buttons, the track's clicks and repeats, the thumb's drag
// and the painting.
#include "app/frame/zoom_window.h"

#include <algorithm>
#include <cstdlib>

#include "app/frame/vistrel.h"
#include "app/frame/zoom_scale.h"
#include "app/ui/skin/skin_access.h"
#include "platform/draw/dc.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"

namespace {

constexpr int kButtonSize = 20;
constexpr int kThumbHalf = 25;  // the thumb is 50 pixels high
constexpr int kTrackStep = 50;  // a click on the track moves the thumb this far
constexpr unsigned kRepeatMs = 150;
constexpr std::uint32_t kButtonStyle = WS_CHILD | WS_VISIBLE | BS_OWNERDRAW;

// Does nothing until the button has a window. A picture without a usable cell size falls back to
// 20 pixels, so the button never shrinks to nothing.
void SizeToCell(CSkinButton& button, int x, int y) {
  if (button.Handle() == 0) return;
  const int w = button.CellWidth() > 0 ? button.CellWidth() : kButtonSize;
  const int h = button.CellHeight() > 0 ? button.CellHeight() : kButtonSize;
  button.MoveWindow(RECT{x, y, x + w, y + h});
}

}  // namespace

bool CZoomWindow::Create(HWND parent, const RECT& rect, int id, CVistrel* map) {
  map_ = map;
  return CreateEx(0, "ZoomWindow", WS_CHILD | WS_VISIBLE, rect, parent, id);
}

int CZoomWindow::OnCreate(const plat::CreateStruct& cs) {
  if (Control::OnCreate(cs) == -1) return -1;
  const RECT client = GetClientRect();
  // The DOWN button sits at the top and UP at the bottom, because the largest denominator is at
  // the top of the track: stepping down raises the number and moves the thumb towards its button.
  // Returning -1 makes the creation of the bar fail.
  if (!down_.CreateEx(0, "DOWN", kButtonStyle, RECT{0, 0, kButtonSize, kButtonSize}, Handle(), kDownButtonId) ||
      !up_.CreateEx(0, "UP", kButtonStyle, RECT{0, client.bottom - kButtonSize, kButtonSize, client.bottom}, Handle(),
                    kUpButtonId))
    return -1;
  ReloadSkin();
  return 0;
}

void CZoomWindow::ReloadSkin() {
  const CSkinData& skin = GetAppSkin();
  up_.SetImageFile(skin.zoomUpImage.c_str());
  down_.SetImageFile(skin.zoomDownImage.c_str());
  SetBackgroundColor(skin.zoomBG);
  const RECT client = GetClientRect();
  SizeToCell(down_, 0, 0);
  SizeToCell(up_, 0, client.bottom - kButtonSize);
  Invalidate(true);
}

void CZoomWindow::OnSize(UINT, int, int cy) {
  // Only the lower button follows the height; the other stays at the top edge. The handle check
  // covers a size message that comes before the button exists.
  if (up_.Handle() != 0) up_.MoveWindow(RECT{0, cy - kButtonSize, kButtonSize, cy});
}

int CZoomWindow::ThumbY() const {
  const RECT client = GetClientRect();
  return ZoomThumbY(scale_, client.top, client.bottom);
}

double CZoomWindow::ScaleAt(int y) const {
  const RECT client = GetClientRect();
  return ZoomScaleAtY(y, client.top, client.bottom);
}

// Marks are unevenly spaced, so the change is measured at the thumb's present place. Both
// directions give a negative or zero value, since denominators fall towards the bottom; callers
// therefore add Step(+1) and subtract Step(-1). On a 400-pixel track at 1,000,000 these are
// -750,000 and -3,000,000, leading to 250,000 and 4,000,000.
double CZoomWindow::Step(int direction) const {
  const int b = ThumbY();
  return direction > 0 ? ScaleAt(b + kTrackStep) - ScaleAt(b) : ScaleAt(b) - ScaleAt(b - kTrackStep);
}

// The range starts as 0 to 0, which turns any scale into 0, so SetScaleRange has to come before
// the first input. The maximum is applied last and wins if the limits cross.
double CZoomWindow::Clamp(double scale) const {
  if (scale < minScale_) scale = minScale_;
  if (scale > maxScale_) scale = maxScale_;
  return scale;
}

RECT CZoomWindow::TrackRect() const {
  RECT r = GetClientRect();
  r.top += down_.CellHeight();
  r.bottom -= up_.CellHeight();
  return r;
}

void CZoomWindow::Apply(const RECT* invalid) {
  // The centre is read back from the control, so only the scale changes; the angle is always sent
  // as 0. Without a map the bar just repaints.
  if (map_ != nullptr) map_->UpdateMap(map_->GetLongitude(), map_->GetLatitude(), scale_, 0.0);
  InvalidateRect(invalid, true);
}

void CZoomWindow::StepUp() {
  scale_ = Clamp(ZoomStepUp(scale_));
  const RECT track = TrackRect();
  Apply(&track);
  ActivateMainWindow();
}

void CZoomWindow::StepDown() {
  scale_ = ZoomStepDown(scale_);
  // A step down never lowers the number, so only the upper limit is checked.
  if (scale_ > maxScale_) scale_ = maxScale_;
  RECT below = GetClientRect();
  below.top += down_.CellHeight();
  Apply(&below);
  ActivateMainWindow();
}

void CZoomWindow::ActivateMainWindow() {
  // The button keeps no keys: the main window is made active again, as by
  // a click, so that they go to the map.
  HWND top = Handle();
  // Climbs to the outermost parent. The message is posted, so it is handled after the current one,
  // and is left out when the bar has no parent.
  for (HWND up = plat::ctl::GetParent(top); up != 0; up = plat::ctl::GetParent(up)) top = up;
  if (top != Handle()) plat::PostMessage(top, WM_ACTIVATE, WA_CLICKACTIVE, 0);
}

// An id of 0 means that no timer runs, so this may be called at any time, even twice in a row.
void CZoomWindow::StopRepeat() {
  if (timerId_ != 0) KillTimer(timerId_);
  timerId_ = 0;
}

void CZoomWindow::OnLButtonDown(UINT, POINT pt) {
  const int thumb = ThumbY();
  // With the thumb centre at 145, y from 120 to 169 takes hold of the thumb; anything else counts
  // as a click on the track.
  if (pt.y >= thumb - kThumbHalf && pt.y < thumb + kThumbHalf) {
    dragging_ = true;
    // Keeps the distance from the grabbed point to the centre, so the thumb does not jump under
    // the pointer. The capture then brings moves from outside the bar too.
    dragOffset_ = pt.y - thumb;
    plat::SetCapture(Handle());
    return;
  }
  if (pt.y > thumb) {
    scale_ += Step(+1);
  } else {
    scale_ -= Step(-1);
  }
  scale_ = Clamp(scale_);
  const RECT track = TrackRect();
  Apply(&track);
  // The repeat starts only while the thumb has not reached the pointer, and the id is kept only if
  // the timer was really set.
  if (std::abs(ThumbY() - pt.y) > kThumbHalf && SetTimer(kRepeatTimerId, kRepeatMs)) timerId_ = kRepeatTimerId;
}

void CZoomWindow::OnTimer(UINT_PTR id) {
  if (id != kRepeatTimerId) return;
  POINT cursor{0, 0};
  plat::GetCursorPos(&cursor);
  // A timer message carries no pointer position, so it is fetched in screen coordinates and
  // converted to match ThumbY.
  cursor = ScreenToClient(cursor);
  const RECT client = GetClientRect();
  // A track click takes no capture, so a release outside the bar may not arrive here; leaving the
  // bar therefore ends the repeat.
  if (cursor.x < client.left || cursor.x >= client.right || cursor.y < client.top || cursor.y >= client.bottom) {
    StopRepeat();
    return;
  }
  if (std::abs(ThumbY() - cursor.y) <= kThumbHalf) StopRepeat();
  if (cursor.y < ThumbY()) {
    scale_ = Clamp(scale_ - Step(-1));
    // Once the thumb reaches or passes the pointer the repeat ends, or it would swing back and
    // forth around it.
    if (cursor.y >= ThumbY()) StopRepeat();
  } else {
    scale_ = Clamp(scale_ + Step(+1));
    if (ThumbY() >= cursor.y) StopRepeat();
  }
  Apply(nullptr);
  if (std::abs(ThumbY() - cursor.y) <= kThumbHalf) StopRepeat();
}

void CZoomWindow::OnMouseMove(UINT, POINT pt) {
  if (!dragging_) return;
  scale_ = Clamp(ScaleAt(pt.y - dragOffset_));
  const RECT track = TrackRect();
  // Repaints without Apply, so the map is not redrawn for every mouse move.
  InvalidateRect(&track, true);
}

void CZoomWindow::OnLButtonUp(UINT, POINT pt) {
  if (dragging_) {
    // The scale is worked out again from the release point, which may differ from the last move,
    // and only now reaches the map.
    scale_ = Clamp(ScaleAt(pt.y - dragOffset_));
    const RECT track = TrackRect();
    Apply(&track);
    dragging_ = false;
    dragOffset_ = -1;
    if (plat::GetCapture() == Handle()) plat::ReleaseCapture();
  }
  // Outside the condition because a release after a track click has a timer to stop but no drag.
  StopRepeat();
}

void CZoomWindow::OnPaint(plat::PaintContext& pc) {
  // Loading the picture at each paint lets a new skin take effect with the repaint ReloadSkin asks
  // for. If it cannot be loaded, no thumb is drawn.
  const plat::draw::Bitmap thumb = plat::draw::Bitmap::LoadBmp(GetAppSkin().zoomThumbImage);
  if (!thumb) return;
  const RECT client = GetClientRect();
  const int y = ThumbY();
  auto memory = plat::draw::DC::CreateMemory(pc.dc);
  memory->SelectBitmap(thumb);
  pc.dc->StretchBlt(client.left, y - kThumbHalf, client.right - client.left, 2 * kThumbHalf, *memory, 0, 0,
                    thumb.Width(), thumb.Height(), SRCCOPY);
}

LRESULT CZoomWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // Only commands with a zero lParam are taken as button steps; others go on to the base class.
  if (msg == WM_COMMAND && lParam == 0) {
    if (LoWord(wParam) == kUpButtonId) {
      StepUp();
      return 0;
    }
    if (LoWord(wParam) == kDownButtonId) {
      StepDown();
      return 0;
    }
  }
  // The buttons are owner-drawn, so their draw request arrives at this parent and is reflected
  // back to them; if it is not handled there, the base class gets it.
  if (msg == WM_DRAWITEM) {
    LRESULT result = 0;
    if (plat::ctl::ReflectMessage(*this, msg, wParam, lParam, &result)) return result;
  }
  return Control::WindowProc(msg, wParam, lParam);
}

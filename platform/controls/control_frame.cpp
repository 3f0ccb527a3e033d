// The frame window of top-level controls and the standard frame drawing.
#include <QWidget>

#include <algorithm>

#include "platform/controls/control_internal.h"
#include "platform/controls/system_metrics.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"

namespace plat::ctl {

namespace {

void FillRing(draw::DC& dc, const RECT& r, int inset, COLORREF topLeft, COLORREF bottomRight) {
  const int l = r.left + inset, t = r.top + inset, rr = r.right - inset, b = r.bottom - inset;
  if (rr - l < 2 || b - t < 2) return;
  const draw::Brush tl = draw::Brush::Solid(topLeft);
  const draw::Brush br = draw::Brush::Solid(bottomRight);
  dc.FillRect(RECT{l, t, rr - 1, t + 1}, tl);
  dc.FillRect(RECT{l, t, l + 1, b - 1}, tl);
  dc.FillRect(RECT{l, b - 1, rr, b}, br);
  dc.FillRect(RECT{rr - 1, t, rr, b}, br);
}

}  // namespace

void Control::DrawStandardFrame(bool active) {
  if (!frame_ || frame_->Handle() == 0) return;
  const RECT insets = FrameInsets(style_, exStyle_);
  const int edge = insets.left;
  if (edge == 0 && insets.top == 0) return;
  auto wdc = GetWindowDC();
  if (!wdc || !*wdc) return;
  draw::DC& dc = *wdc->get();
  const RECT window = frame_->GetClientRect();
  if (edge == 1) {
    FillRing(dc, window, 0, RGB(0, 0, 0), RGB(0, 0, 0));
  } else if (edge > 1) {
    FillRing(dc, window, 0, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    FillRing(dc, window, 1, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    for (int i = 2; i < edge; ++i) FillRing(dc, window, i, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
  }
  const int caption = insets.top - edge;
  if (caption <= 0) return;
  const RECT bar{edge, edge, window.right - edge, edge + caption - 1};
  dc.FillRect(bar, draw::Brush::Solid(GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)));
  dc.FillRect(RECT{edge, bar.bottom, window.right - edge, bar.bottom + 1}, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));
  draw::FontSpec spec;
  spec.height = -12;
  spec.weight = FW_BOLD;
  spec.face = "MS UI Gothic";
  dc.SelectFont(draw::Font::Create(spec));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT text{bar.left + 4, bar.top, bar.right - 2, bar.bottom};
  dc.DrawText(text_, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

void FrameWindow::StartDrag(POINT screen) {
  const RECT r = GetWindowRect();
  dragOffset_ = POINT{screen.x - r.left, screen.y - r.top};
  resizeEdges_ = 0;
  dragging_ = true;
  SetCapture(Handle());
}

void FrameWindow::StartResize(POINT screen, unsigned edges) {
  resizeStart_ = GetWindowRect();
  resizeOrigin_ = screen;
  resizeEdges_ = edges;
  dragging_ = true;
  SetCapture(Handle());
}

void FrameWindow::OnSize(UINT, int, int) {
  // The window system resized the frame: the client follows.
  client_->LayoutInFrame();
}

void FrameWindow::OnPaint(PaintContext&) {
  if (client_->Handle() != 0) client_->SendMessage(WM_NCPAINT, 1, 0);
}

void FrameWindow::OnLButtonDown(UINT, POINT pt) {
  if (client_->Handle() == 0) return;
  const POINT screen = ClientToScreen(pt);
  const LRESULT hit = client_->SendMessage(WM_NCHITTEST, 0, MakeLParam(screen.x, screen.y));
  client_->SendMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MakeLParam(screen.x, screen.y));
}

void FrameWindow::OnMouseMove(UINT flags, POINT pt) {
  if (!dragging_ || (flags & MK_LBUTTON) == 0) return;
  const POINT screen = ClientToScreen(pt);
  if (resizeEdges_ != 0) {
    const draw::Size minimum = client_->MinTrackSize();
    const int dx = screen.x - resizeOrigin_.x, dy = screen.y - resizeOrigin_.y;
    RECT r = resizeStart_;
    if ((resizeEdges_ & Control::kEdgeLeft) != 0) r.left = std::min(r.left + dx, r.right - minimum.cx);
    if ((resizeEdges_ & Control::kEdgeRight) != 0) r.right = std::max(r.right + dx, r.left + minimum.cx);
    if ((resizeEdges_ & Control::kEdgeTop) != 0) r.top = std::min(r.top + dy, r.bottom - minimum.cy);
    if ((resizeEdges_ & Control::kEdgeBottom) != 0) r.bottom = std::max(r.bottom + dy, r.top + minimum.cy);
    client_->MoveWindow(r, true);
    return;
  }
  const RECT r = GetWindowRect();
  const int left = screen.x - dragOffset_.x, top = screen.y - dragOffset_.y;
  Move(RECT{left, top, left + RectWidth(r), top + RectHeight(r)});
}

void FrameWindow::OnLButtonUp(UINT, POINT) {
  if (!dragging_) return;
  dragging_ = false;
  ReleaseCapture();
}

LRESULT FrameWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The window system's close button closes the control, not its frame.
  if (msg == WM_CLOSE && client_->Handle() != 0) return client_->SendMessage(WM_CLOSE, wParam, lParam);
  return Window::WindowProc(msg, wParam, lParam);
}

}  // namespace plat::ctl

// The frame window of top-level controls: the mouse over the frame, caption
// button presses, and moving and resizing by hand.
#include <QWidget>

#include <algorithm>

#include "platform/controls/control_internal.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"

namespace plat::ctl {

namespace {

// Turns mouse input on a top-level window's frame into non-client messages for the control inside
// it, which decides what each spot means by answering WM_NCHITTEST. Three operations hold the
// mouse capture between events: a move, a resize and a held caption button. Their Start or Track
// method records the starting state, OnMouseMove advances them, and a release, an ending click or
// the loss of capture clears them. WindowProc filters messages before these handlers run, so a
// disabled control's frame hands activation to a window the control owns.
WPARAM CommandOfButton(LRESULT hit, bool maximized) {
  switch (hit) {
    case HTCLOSE: return SC_CLOSE;
    case HTMAXBUTTON: return maximized ? SC_RESTORE : SC_MAXIMIZE;
    case HTMINBUTTON: return SC_MINIMIZE;
    default: return 0;
  }
}

}  // namespace

void FrameWindow::StartDrag(POINT screen, bool untilClick) {
  const RECT r = GetWindowRect();
  // The grip point stays fixed under the pointer: with the window's left at 100 and a press at x
  // 130 the offset is 30, so a pointer at 200 later puts the left at 170.
  dragOffset_ = POINT{screen.x - r.left, screen.y - r.top};
  // Zero edges make OnMouseMove take its move branch; a value left from an earlier resize would
  // size the window instead.
  resizeEdges_ = 0;
  dragging_ = true;
  untilClick_ = untilClick;
  SetCapture(Handle());
}

void FrameWindow::StartResize(POINT screen, unsigned edges, bool untilClick) {
  // Every step is computed from this starting rectangle, not the current one, so clamping and
  // WM_SIZING adjustments don't add up along the way.
  resizeStart_ = GetWindowRect();
  resizeOrigin_ = screen;
  resizeEdges_ = edges;
  dragging_ = true;
  untilClick_ = untilClick;
  SetCapture(Handle());
}

void FrameWindow::TrackButton(LRESULT hit) {
  trackedButton_ = hit;
  SetCapture(Handle());
  SetPushed(true);
}

void FrameWindow::SetPushed(bool pushed) {
  // OnMouseMove calls this for each movement during a press, so the frame is redrawn only when the
  // pointer enters or leaves the button.
  if (pushed_ == pushed) return;
  pushed_ = pushed;
  client_->RedrawNonClient();
}

LRESULT FrameWindow::HitAt(POINT client) {
  // WM_NCHITTEST carries screen coordinates, while the mouse handlers receive points relative to
  // this window.
  const POINT screen = ClientToScreen(client);
  return client_->SendMessage(WM_NCHITTEST, 0, MakeLParam(screen.x, screen.y));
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
  if (dragging_ && untilClick_) {
    // The click that ends a move or size of the window menu.
    dragging_ = untilClick_ = false;
    ReleaseCapture();
    return;
  }
  const POINT screen = ClientToScreen(pt);
  const LRESULT hit = HitAt(pt);
  client_->SendMessage(WM_NCLBUTTONDOWN, static_cast<WPARAM>(hit), MakeLParam(screen.x, screen.y));
}

void FrameWindow::OnLButtonDblClk(UINT, POINT pt) {
  if (client_->Handle() == 0) return;
  const POINT screen = ClientToScreen(pt);
  const LRESULT hit = HitAt(pt);
  client_->SendMessage(WM_NCLBUTTONDBLCLK, static_cast<WPARAM>(hit), MakeLParam(screen.x, screen.y));
}

void FrameWindow::OnMouseMove(UINT flags, POINT pt) {
  if (client_->Handle() == 0) return;
  const POINT screen = ClientToScreen(pt);
  if (trackedButton_ != 0) {
    // Leaving the button only draws it raised; the press stays tracked and sinks again when the
    // pointer returns.
    SetPushed(HitAt(pt) == trackedButton_);
    return;
  }
  if (!dragging_) {
    // The cursor of the part of the frame under the pointer.
    const LRESULT hit = HitAt(pt);
    client_->SendMessage(WM_SETCURSOR, client_->Handle(), MakeLParam(static_cast<int>(hit), WM_MOUSEMOVE));
    return;
  }
  if ((flags & MK_LBUTTON) == 0 && !untilClick_) return;
  if (resizeEdges_ != 0) {
    const MINMAXINFO limits = client_->GetMinMaxInfo();
    const int dx = screen.x - resizeOrigin_.x, dy = screen.y - resizeOrigin_.y;
    const int minW = limits.ptMinTrackSize.x, minH = limits.ptMinTrackSize.y;
    // std::clamp needs its low bound no greater than its high one, so a maximum below the minimum
    // is raised to it.
    const int maxW = std::max(minW, static_cast<int>(limits.ptMaxTrackSize.x));
    const int maxH = std::max(minH, static_cast<int>(limits.ptMaxTrackSize.y));
    RECT r = resizeStart_;
    // The opposite side is the anchor. With sides 100 and 500, minimum width 200, maximum 600 and
    // dx 350, the left would be 450 but is clamped to between -100 and 300, giving 300 and a width
    // of 200.
    if ((resizeEdges_ & Control::kEdgeLeft) != 0) r.left = std::clamp(r.left + dx, r.right - maxW, r.right - minW);
    if ((resizeEdges_ & Control::kEdgeRight) != 0) r.right = std::clamp(r.right + dx, r.left + minW, r.left + maxW);
    if ((resizeEdges_ & Control::kEdgeTop) != 0) r.top = std::clamp(r.top + dy, r.bottom - maxH, r.bottom - minH);
    if ((resizeEdges_ & Control::kEdgeBottom) != 0) r.bottom = std::clamp(r.bottom + dy, r.top + minH, r.top + maxH);
    // Indexed by the edge bits: 1 left, 2 top, 4 right, 8 bottom. Left and top give 3, hence
    // WMSZ_TOPLEFT; combinations of opposite sides have no code and give 0.
    static constexpr int kSizingEdge[16] = {0,          WMSZ_LEFT,       WMSZ_TOP,     WMSZ_TOPLEFT,
                                            WMSZ_RIGHT, 0,               WMSZ_TOPRIGHT, 0,
                                            WMSZ_BOTTOM, WMSZ_BOTTOMLEFT, 0,            0,
                                            WMSZ_BOTTOMRIGHT, 0,          0,            0};
    // The handler may change r through the pointer, so this must come before MoveWindow uses it.
    client_->SendMessage(WM_SIZING, static_cast<WPARAM>(kSizingEdge[resizeEdges_ & 0xF]), reinterpret_cast<LPARAM>(&r));
    client_->MoveWindow(r, true);
    return;
  }
  const RECT r = GetWindowRect();
  const int left = screen.x - dragOffset_.x, top = screen.y - dragOffset_.y;
  Move(RECT{left, top, left + RectWidth(r), top + RectHeight(r)});
}

void FrameWindow::OnLButtonUp(UINT, POINT pt) {
  if (trackedButton_ != 0) {
    const LRESULT button = trackedButton_;
    const bool inside = HitAt(pt) == button;
    // Cleared before the command is sent, since nothing here may touch the members once the window
    // may be gone; the local copy still names the button.
    trackedButton_ = 0;
    SetPushed(false);
    ReleaseCapture();
    // Last: the command may destroy the window.
    if (inside) {
      const POINT screen = ClientToScreen(pt);
      client_->SendMessage(WM_SYSCOMMAND, CommandOfButton(button, client_->IsZoomed()), MakeLParam(screen.x, screen.y));
    }
    return;
  }
  if (!dragging_) return;
  dragging_ = false;
  ReleaseCapture();
}

void FrameWindow::OnRButtonDown(UINT, POINT pt) {
  if (client_->Handle() == 0 || dragging_) return;
  const POINT screen = ClientToScreen(pt);
  client_->SendMessage(WM_NCRBUTTONDOWN, static_cast<WPARAM>(HitAt(pt)), MakeLParam(screen.x, screen.y));
}

void FrameWindow::OnCaptureChanged(HWND) {
  dragging_ = untilClick_ = false;
  // A press interrupted by losing the capture is dropped without sending its command.
  if (trackedButton_ != 0) {
    trackedButton_ = 0;
    SetPushed(false);
  }
}

namespace {

// Whether `hwnd` is `owner` or lies in a window owned by it, through
// parents and owners.
bool OwnedBy(HWND hwnd, HWND owner) {
  for (HWND h = hwnd; h != 0;) {
    if (h == owner) return true;
    Window* w = Window::FromHandle(h);
    if (w == nullptr) return false;
    // A parent takes precedence over an owner, so a child window is traced through its containing
    // window first.
    h = w->Parent() != 0 ? w->Parent() : w->Owner();
  }
  return false;
}

}  // namespace

bool FrameWindow::ActivateOwnedWindow() {
  const std::vector<HWND> windows = TopLevelWindows();
  for (auto it = windows.rbegin(); it != windows.rend(); ++it) {
    Window* w = Window::FromHandle(*it);
    // The search starts at the candidate's owner, so unowned windows fail at once, while a dialog
    // owned by another owned dialog still qualifies.
    if (w == nullptr || w == this || !w->IsVisible() || !w->IsEnabled() || !OwnedBy(w->Owner(), client_->Handle()))
      continue;
    auto* frame = dynamic_cast<FrameWindow*>(w);
    Window* target = frame != nullptr ? static_cast<Window*>(frame->Client()) : w;
    // A framed window can have a disabled control of its own, for instance beneath a further
    // dialog; it is passed over and the search goes on.
    if (target->Handle() == 0 || !target->IsEnabled()) continue;
    if (frame != nullptr) frame->Client()->BringToFront();
    target->SetFocus();
    return true;
  }
  return false;
}

LRESULT FrameWindow::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The window system's close request closes the control, not its frame.
  if (msg == WM_CLOSE && client_->Handle() != 0) return client_->SendMessage(WM_SYSCOMMAND, SC_CLOSE, 0);
  if (client_->Handle() != 0 && !client_->IsEnabled()) {
    switch (msg) {
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_RBUTTONDOWN:
      case WM_RBUTTONDBLCLK:
      case WM_MBUTTONDOWN:
      // The message is consumed even when no owned window can take the activation.
      case WM_SETFOCUS: ActivateOwnedWindow(); return 0;
      case WM_LBUTTONUP:
      case WM_RBUTTONUP:
      case WM_MBUTTONUP:
      case WM_MOUSEMOVE:
      case WM_MOUSEWHEEL:
        // Moves and releases still reach the handlers during a drag or button press, so its state
        // and capture can be cleared.
        if (dragging_ || trackedButton_ != 0) break;  // a move begun before it was disabled ends
        return 0;
      default: break;
    }
  }
  // The toolkit gives an activated window's focus to its outermost widget,
  // the frame, when no control inside had it: it goes on to the window
  // itself, whose keys would otherwise go nowhere.
  if (msg == WM_SETFOCUS) {
    if (client_->Handle() != 0 && client_->IsEnabled()) client_->SetFocus();
    return 0;
  }
  return Window::WindowProc(msg, wParam, lParam);
}

}  // namespace plat::ctl

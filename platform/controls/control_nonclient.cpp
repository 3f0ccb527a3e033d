// The standard frame of top-level controls: drawing the border, caption and
// caption buttons, hit testing, cursors, system commands and the window
// states (maximised, minimised, normal).
#include <QWidget>
#include <QWindow>

#include <algorithm>

#include "platform/controls/control_internal.h"
#include "platform/controls/system_metrics.h"
#include "platform/text/text.h"
#include "platform/window/cursor.h"
#include "platform/window/qt_window.h"

namespace plat::ctl {

namespace {

constexpr int kCornerGrip = 18;  // how far a corner's sizing area reaches along the edges

// Draws a one-pixel ring `inset` pixels inside r. The top and left strips stop one pixel short, so
// the top-right and bottom-left corner pixels take the bottom-right colour. With r 10 wide and
// inset 1, the top strip covers x 1 to 7 and the right strip x 8. A rectangle with less than 2
// pixels left draws nothing, since the strips would turn inside out.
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

// Inverted rectangles count as empty too. DrawStandardFrame uses this to pass over buttons that
// CaptionButtonRects left unset.
bool IsEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// The glyph of a caption button, drawn in `color` with its box's top-left at (x, y).
void DrawGlyph(draw::DC& dc, LRESULT button, bool maximized, int x, int y, COLORREF color) {
  const draw::Brush ink = draw::Brush::Solid(color);
  const auto fill = [&](int l, int t, int r, int b) { dc.FillRect(RECT{x + l, y + t, x + r, y + b}, ink); };
  const auto box = [&](int l, int t, int r, int b) {  // outline with a thick top
    fill(l, t, r, t + 2);
    fill(l, t, l + 1, b);
    fill(r - 1, t, r, b);
    fill(l, b - 1, r, b);
  };
  switch (button) {
    case HTCLOSE:
      // Seven rows of two 2-pixel strokes that cross: row 0 fills columns 0-1 and 6-7, row 3 fills
      // columns 3-4 with both, and row 6 is row 0 mirrored. The glyph is therefore 8 wide and 7
      // high, the size DrawCaptionButton centres by.
      for (int i = 0; i < 7; ++i) {
        fill(i, i, i + 2, i + 1);
        fill(6 - i, i, 8 - i, i + 1);
      }
      break;
    case HTMINBUTTON: fill(1, 5, 7, 7); break;
    case HTMAXBUTTON:
      if (maximized) {
        box(2, -1, 8, 4);
        box(0, 2, 6, 7);
      } else {
        box(0, -1, 9, 7);
      }
      break;
    default: break;
  }
}

void DrawCaptionButton(draw::DC& dc, const RECT& r, LRESULT button, bool pushed, bool enabled, bool maximized) {
  dc.FillRect(r, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));
  // The pushed look swaps dark and light between the two edges, and the glyph moves one pixel
  // right and down with it.
  if (pushed) {
    FillRing(dc, r, 0, GetSysColor(COLOR_3DDKSHADOW), GetSysColor(COLOR_BTNHIGHLIGHT));
    FillRing(dc, r, 1, GetSysColor(COLOR_BTNSHADOW), GetSysColor(COLOR_3DLIGHT));
  } else {
    FillRing(dc, r, 0, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    FillRing(dc, r, 1, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
  }
  // Centres the 8 by 7 glyph. A button 16 wide and 14 high places it 4 pixels in and 3 down, or 5
  // and 4 while pushed.
  const int x = r.left + (RectWidth(r) - 8) / 2 + (pushed ? 1 : 0);
  const int y = r.top + (RectHeight(r) - 7) / 2 + (pushed ? 1 : 0);
  if (!enabled) {
    // The highlight copy, one pixel right and down, must be drawn first, so that the grey glyph
    // covers it and only a light rim remains.
    DrawGlyph(dc, button, maximized, x + 1, y + 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    DrawGlyph(dc, button, maximized, x, y, GetSysColor(COLOR_GRAYTEXT));
  } else {
    DrawGlyph(dc, button, maximized, x, y, GetSysColor(COLOR_BTNTEXT));
  }
}

// The top-level window that a window belongs to, as a Control with a frame.
Control* TopLevelControl(HWND hwnd) {
  // The walk starts at hwnd itself, so a framed control finds itself. Windows that aren't
  // controls, or have no frame, are stepped over through their parent; a handle with no window
  // behind it ends the search with nullptr.
  for (HWND h = hwnd; h != 0;) {
    Window* w = Window::FromHandle(h);
    if (w == nullptr) return nullptr;
    auto* c = dynamic_cast<Control*>(w);
    if (c != nullptr && c->FrameHandle() != 0) return c;
    h = w->Parent();
  }
  return nullptr;
}

}  // namespace

// Rectangles are relative to the window's top-left corner, not the screen. For edge 4, a top inset
// of 23 and width 200: caption is 19, a button is 16 wide and 14 high, close spans x 178 to 194,
// maximise 160 to 176 and minimise 144 to 160, each from y 6 to 20. Drawing, hit testing and
// presses take their rectangles from here, so they can't disagree.
CaptionButtons CaptionButtonRects(std::uint32_t style, std::uint32_t exStyle, int windowWidth) {
  CaptionButtons b;
  const RECT insets = FrameInsets(style, exStyle);
  const int edge = insets.left;
  const int caption = insets.top - edge;
  // Without a caption or WS_SYSMENU there are no buttons, and the result keeps its defaults.
  if (caption <= 0 || (style & WS_SYSMENU) == 0) return b;
  // One row is the face-coloured line that DrawStandardFrame puts under the caption bar; the other
  // four are two rows of space above the button and two below.
  const int height = caption - 1 - 4;
  const int width = height + 2;
  const int top = edge + 2;
  const int right = windowWidth - edge - 2;
  b.close = RECT{right - width, top, right, top + height};
  // Either box style is enough to lay out both buttons. The one whose style is absent keeps its
  // place and is only marked disabled below.
  if ((exStyle & WS_EX_TOOLWINDOW) != 0 || (style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) == 0) return b;
  b.maximize = RECT{b.close.left - 2 - width, top, b.close.left - 2, top + height};
  b.minimize = RECT{b.maximize.left - width, top, b.maximize.left, top + height};
  b.minEnabled = (style & WS_MINIMIZEBOX) != 0;
  b.maxEnabled = (style & WS_MAXIMIZEBOX) != 0;
  return b;
}

void Control::DrawStandardFrame(bool active) {
  if (!frame_ || frame_->Handle() == 0) return;
  const RECT insets = FrameInsets(style_, exStyle_);
  const int edge = insets.left;
  if (edge == 0 && insets.top == 0) return;
  auto wdc = GetWindowDC();
  if (!wdc || !*wdc) return;
  draw::DC& dc = *wdc->get();
  // The frame window's client area is the whole window, border and caption included, so its client
  // rectangle serves as the outer edge of the drawing.
  const RECT window = frame_->GetClientRect();
  // A one-pixel edge is a plain black line. Wider edges take two rings for the raised look, and
  // the loop fills what remains up to `edge` with the face colour.
  if (edge == 1) {
    FillRing(dc, window, 0, RGB(0, 0, 0), RGB(0, 0, 0));
  } else if (edge > 1) {
    FillRing(dc, window, 0, GetSysColor(COLOR_3DLIGHT), GetSysColor(COLOR_3DDKSHADOW));
    FillRing(dc, window, 1, GetSysColor(COLOR_BTNHIGHLIGHT), GetSysColor(COLOR_BTNSHADOW));
    for (int i = 2; i < edge; ++i) FillRing(dc, window, i, GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNFACE));
  }
  const int caption = insets.top - edge;
  if (caption <= 0) return;
  // The bar leaves out the caption's last row, which the next fill paints in the face colour to
  // part the caption from what lies beneath.
  const RECT bar{edge, edge, window.right - edge, edge + caption - 1};
  dc.FillRect(bar, draw::Brush::Solid(GetSysColor(active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION)));
  dc.FillRect(RECT{edge, bar.bottom, window.right - edge, bar.bottom + 1}, draw::Brush::Solid(GetSysColor(COLOR_BTNFACE)));

  const CaptionButtons buttons = CaptionButtonRects(style_, exStyle_, RectWidth(window));
  const LRESULT pushed = static_cast<FrameWindow*>(frame_.get())->PushedButton();
  // The rectangles are held by reference into `buttons`, which must stay alive and unchanged while
  // this table is used.
  const struct {
    const RECT& rect;
    LRESULT code;
    bool enabled;
  } drawn[] = {{buttons.close, HTCLOSE, true},
               {buttons.maximize, HTMAXBUTTON, buttons.maxEnabled},
               {buttons.minimize, HTMINBUTTON, buttons.minEnabled}};
  // The title's right limit starts at the end of the bar and is pulled in to two pixels left of
  // the leftmost button drawn. Absent buttons are skipped, so their room goes to the title.
  int textRight = bar.right - 2;
  for (const auto& b : drawn) {
    if (IsEmpty(b.rect)) continue;
    DrawCaptionButton(dc, b.rect, b.code, pushed == b.code, b.enabled, maximized_);
    textRight = std::min(textRight, static_cast<int>(b.rect.left) - 2);
  }

  draw::FontSpec spec;
  spec.height = -12;
  spec.weight = FW_BOLD;
  spec.face = "MS UI Gothic";
  dc.SelectFont(draw::Font::Create(spec));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(GetSysColor(active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
  RECT text{bar.left + 4, bar.top, textRight, bar.bottom};
  // DT_NOPREFIX makes an ampersand in the title appear as itself instead of underlining the next
  // letter. In a window too narrow for any text, nothing is drawn.
  if (text.right > text.left) dc.DrawText(text_, text, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
}

// Takes a screen point and tests in a fixed order: client area, scroll bars, sizing edges, then
// the caption with its buttons. What is left inside the window is HTBORDER, including the edges of
// a window that can't be sized. NonClientButtonDown and NonClientCursor act on these codes.
LRESULT Control::NonClientHitTest(POINT p) {
  const RECT window = WindowRect();
  if (!PointInRect(window, p)) return HTNOWHERE;
  const POINT c = ScreenToClient(p);
  if (PointInRect(GetClientRect(), c)) return HTCLIENT;
  if (const LRESULT bar = ScrollBarHit(c); bar != HTNOWHERE) return bar;
  const RECT insets = FrameInsets(style_, exStyle_);
  const int edge = insets.left;
  // A maximised window offers no sizing edges, so presses there fall through to the caption or
  // border.
  if ((style_ & WS_THICKFRAME) != 0 && !maximized_ && edge > 0) {
    const bool left = p.x < window.left + edge, right = p.x >= window.right - edge;
    const bool top = p.y < window.top + edge, bottom = p.y >= window.bottom - edge;
    // A corner counts only within an edge strip, but reaches kCornerGrip along it. With the window
    // at (100, 100) and edge 4, point (110, 102) lies in the top strip 10 pixels from the left and
    // gives HTTOPLEFT; (110, 110) is in no strip and goes on to the caption test.
    const bool nearLeft = p.x < window.left + kCornerGrip, nearRight = p.x >= window.right - kCornerGrip;
    const bool nearTop = p.y < window.top + kCornerGrip, nearBottom = p.y >= window.bottom - kCornerGrip;
    if (top || bottom || left || right) {
      if ((top && nearLeft) || (left && nearTop)) return HTTOPLEFT;
      if ((top && nearRight) || (right && nearTop)) return HTTOPRIGHT;
      if ((bottom && nearLeft) || (left && nearBottom)) return HTBOTTOMLEFT;
      if ((bottom && nearRight) || (right && nearBottom)) return HTBOTTOMRIGHT;
      if (left) return HTLEFT;
      if (right) return HTRIGHT;
      if (top) return HTTOP;
      return HTBOTTOM;
    }
  }
  // WS_CAPTION is made of two style bits, so both are compared; a plain non-zero test would also
  // accept a window that has only a border.
  if ((style_ & WS_CAPTION) == WS_CAPTION && p.y < window.top + insets.top && p.y >= window.top + edge) {
    const POINT w{p.x - window.left, p.y - window.top};
    const CaptionButtons buttons = CaptionButtonRects(style_, exStyle_, RectWidth(window));
    // A disabled button still reports its own code rather than HTCAPTION, so pressing it doesn't
    // start a drag. NonClientButtonDown then ignores the press.
    if (PointInRect(buttons.close, w)) return HTCLOSE;
    if (PointInRect(buttons.maximize, w)) return HTMAXBUTTON;
    if (PointInRect(buttons.minimize, w)) return HTMINBUTTON;
    return HTCAPTION;
  }
  return HTBORDER;
}

void Control::NonClientButtonDown(LRESULT hit, POINT screen, bool doubleClick) {
  if (!frame_ || frame_->Handle() == 0) return;
  switch (hit) {
    case HTCAPTION:
      if (doubleClick) {
        // Sent as a system command, like a choice from the window menu, so the control's message
        // handling sees it. Without WS_MAXIMIZEBOX a double click does nothing and starts no drag
        // either.
        if ((style_ & WS_MAXIMIZEBOX) != 0) SendMessage(WM_SYSCOMMAND, maximized_ ? SC_RESTORE : SC_MAXIMIZE, 0);
      } else if (!maximized_) {
        BeginCaptionDrag(screen);
      }
      return;
    case HTCLOSE:
    case HTMAXBUTTON:
    case HTMINBUTTON: {
      const CaptionButtons buttons = CaptionButtonRects(style_, exStyle_, RectWidth(WindowRect()));
      if ((hit == HTMAXBUTTON && !buttons.maxEnabled) || (hit == HTMINBUTTON && !buttons.minEnabled)) return;
      // The press only starts the tracking here; DrawStandardFrame asks the same frame window
      // which button to show pushed.
      static_cast<FrameWindow*>(frame_.get())->TrackButton(hit);
      return;
    }
    case HTLEFT: StartSystemResize(screen, kEdgeLeft); return;
    case HTRIGHT: StartSystemResize(screen, kEdgeRight); return;
    case HTTOP: StartSystemResize(screen, kEdgeTop); return;
    case HTBOTTOM: StartSystemResize(screen, kEdgeBottom); return;
    case HTTOPLEFT: StartSystemResize(screen, kEdgeTop | kEdgeLeft); return;
    case HTTOPRIGHT: StartSystemResize(screen, kEdgeTop | kEdgeRight); return;
    case HTBOTTOMLEFT: StartSystemResize(screen, kEdgeBottom | kEdgeLeft); return;
    case HTBOTTOMRIGHT: StartSystemResize(screen, kEdgeBottom | kEdgeRight); return;
    default: return;
  }
}

// Returns whether a cursor was set. False leaves the cursor alone over the client area and outside
// the window; the caption, its buttons, a plain border and the scroll bars get the arrow.
bool Control::NonClientCursor(LRESULT hit) {
  unsigned shape = 0;
  switch (hit) {
    case HTLEFT:
    case HTRIGHT: shape = IDC_SIZEWE; break;
    case HTTOP:
    case HTBOTTOM: shape = IDC_SIZENS; break;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT: shape = IDC_SIZENWSE; break;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT: shape = IDC_SIZENESW; break;
    case HTCLIENT:
    case HTNOWHERE:
    case HTERROR: return false;
    default: shape = IDC_ARROW; break;
  }
  plat::SetCursor(LoadStandardCursor(shape));
  return true;
}

void Control::SystemCommand(WPARAM command, POINT screen) {
  // The low four bits of a system command are not part of its code in Win32, so they are masked
  // off first: 0xF012 becomes 0xF010, which is SC_MOVE.
  switch (command & 0xFFF0) {
    // Closing goes through WM_CLOSE, which leaves the decision to the handler of that message.
    case SC_CLOSE: SendMessage(WM_CLOSE, 0, 0); return;
    case SC_MAXIMIZE: Maximize(); return;
    case SC_MINIMIZE: Minimize(); return;
    case SC_RESTORE: Restore(); return;
    case SC_MOUSEMENU: TrackSystemMenu(screen); return;
    case SC_MOVE:
    case SC_SIZE: {
      // From the window menu: the window follows the pointer until the next
      // click (the size by its bottom-right corner).
      if (!frame_ || frame_->Handle() == 0 || maximized_ || IsIconic()) return;
      // The pointer's present position is the starting point, not `screen`, because later movement
      // is measured while the pointer travels on from where it is now.
      POINT at{0, 0};
      GetCursorPos(&at);
      auto* frame = static_cast<FrameWindow*>(frame_.get());
      if ((command & 0xFFF0) == SC_MOVE) frame->StartDrag(at, true);
      else frame->StartResize(at, kEdgeRight | kEdgeBottom, true);
      return;
    }
    default: return;
  }
}

// Builds the default items for the current state, lets OnInitSystemMenu change them, and sends the
// choice as WM_SYSCOMMAND with the screen position packed in lParam. A result of 0 means nothing
// was chosen and sends nothing.
void Control::TrackSystemMenu(POINT screen) {
  if (!frame_ || frame_->Handle() == 0) return;
  std::vector<SystemMenuItem> items = DefaultSystemMenu(style_, maximized_, IsIconic());
  OnInitSystemMenu(items);
  const WPARAM chosen = ShowSystemMenu(Handle(), screen, items);
  if (chosen != 0) SendMessage(WM_SYSCOMMAND, chosen, MakeLParam(screen.x, screen.y));
}

MINMAXINFO Control::GetMinMaxInfo() {
  const RECT work = FrameHandle() != 0 ? GetWorkArea(POINT{WindowRect().left, WindowRect().top}) : GetWorkArea();
  MINMAXINFO info{};
  info.ptMaxSize = POINT{RectWidth(work), RectHeight(work)};
  info.ptMaxPosition = POINT{work.left, work.top};
  info.ptMinTrackSize = POINT{minTrack_.cx, minTrack_.cy};
  info.ptMaxTrackSize = POINT{0x7FFF, 0x7FFF};
  // The defaults are filled in before the message goes out, so a handler needs to change only the
  // fields it cares about. It must not keep the pointer, which refers to a local.
  SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  return info;
}

// Callers must have checked the frame, since it is used here without a test. The size type is
// recorded before the move so that it already holds while the frame and its contents change size.
void Control::MoveFrame(const RECT& rect, UINT sizeType) {
  SetSizeType(sizeType);
  frame_->Move(rect);
  LayoutInFrame();
  RedrawNonClient();
}

void Control::Maximize() {
  if (!frame_ || frame_->Handle() == 0) return;
  QWidget* widget = WidgetOf(frame_->Handle());
  // A minimised widget is brought back first, so that the rectangle read below is that of a window
  // on screen.
  if (widget != nullptr && widget->isMinimized()) widget->showNormal();
  // Saved only on the way from the normal state. A second Maximize would otherwise overwrite the
  // normal rectangle with the maximised one, and Restore would have nothing to go back to.
  if (!maximized_) normalRect_ = WindowRect();
  const MINMAXINFO info = GetMinMaxInfo();
  // Set after the limits were asked for and before the move, because the frame drawing and hit
  // test that follow read this flag.
  maximized_ = true;
  MoveFrame(RECT{info.ptMaxPosition.x, info.ptMaxPosition.y, info.ptMaxPosition.x + info.ptMaxSize.x,
                 info.ptMaxPosition.y + info.ptMaxSize.y},
            SIZE_MAXIMIZED);
  frame_->Show(true);
}

// maximized_ and normalRect_ are left as they are, which is what lets Restore bring a maximised
// window back maximised.
void Control::Minimize() {
  if (!frame_ || frame_->Handle() == 0) return;
  if (QWidget* widget = WidgetOf(frame_->Handle())) widget->showMinimized();
}

// Undoes one state at a time: a window minimised while maximised needs two calls, the first back
// to maximised, the second to normalRect_.
void Control::Restore() {
  if (!frame_ || frame_->Handle() == 0) return;
  QWidget* widget = WidgetOf(frame_->Handle());
  if (widget != nullptr && widget->isMinimized()) {
    // A minimised window comes back in the state it had before.
    widget->showNormal();
    return;
  }
  if (maximized_) {
    maximized_ = false;
    MoveFrame(normalRect_, SIZE_RESTORED);
  }
  frame_->Show(true);
}

void Control::ShowWindowAs(int sw) {
  if (!frame_ || frame_->Handle() == 0) {
    Show(sw != SW_HIDE);
    return;
  }
  switch (sw) {
    case SW_HIDE: frame_->Show(false); return;
    case SW_SHOWMAXIMIZED: Maximize(); return;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
      // Shown first, so a hidden window also ends up minimised rather than staying hidden.
      frame_->Show(true);
      Minimize();
      return;
    case SW_SHOWNORMAL:
    case SW_RESTORE: Restore(); return;
    case SW_SHOWNOACTIVATE: {
      // The window system is asked not to make the window active.
      QWidget* widget = WidgetOf(frame_->Handle());
      if (widget != nullptr) widget->setAttribute(Qt::WA_ShowWithoutActivating, true);
      frame_->Show(true);
      // Cleared at once, so that later shows activate the window again.
      if (widget != nullptr) widget->setAttribute(Qt::WA_ShowWithoutActivating, false);
      return;
    }
    default: frame_->Show(true); return;
  }
}

bool Control::IsZoomed() const { return frame_ && frame_->Handle() != 0 && maximized_; }

// Asks the widget each time instead of keeping a flag, so a window minimised by the window system
// itself is noticed too.
bool Control::IsIconic() const {
  QWidget* widget = frame_ ? WidgetOf(frame_->Handle()) : nullptr;
  return widget != nullptr && widget->isMinimized();
}

void Control::BringToFront() {
  if (!frame_ || frame_->Handle() == 0) return;
  if (IsIconic()) ShowWindowAs(SW_RESTORE);
  if (QWidget* widget = WidgetOf(frame_->Handle())) {
    // The order matters: the window is raised, then the windows it owns, so that they end up above
    // it.
    widget->raise();
    RaiseOwnedWindows(frame_->Handle());
    widget->activateWindow();
  }
}

// The rectangle the window has, or would return to, when not maximised.
RECT Control::NormalWindowRect() const { return maximized_ ? normalRect_ : WindowRect(); }

void Control::CenterWindow() {
  if (!frame_ || frame_->Handle() == 0) return;
  const RECT self = WindowRect();
  RECT work = GetWorkArea(POINT{self.left, self.top});
  RECT around = work;
  Control* owner = TopLevelControl(GetParentWindow());
  // An owner that is hidden, minimised or the window itself gives no useful place; the window is
  // then centred in the work area it is on.
  if (owner != nullptr && owner != this && owner->IsWindowVisible() && !owner->IsIconic()) {
    around = owner->WindowRect();
    // The work area is taken at the owner's centre, so a window opened over an owner on another
    // screen is kept on that screen.
    work = GetWorkArea(POINT{around.left + RectWidth(around) / 2, around.top + RectHeight(around) / 2});
  }
  const int w = RectWidth(self), h = RectHeight(self);
  // An owner from x 100 to 500 and a window 200 wide give left = 100 + (400 - 200) / 2 = 200.
  int left = around.left + (RectWidth(around) - w) / 2;
  int top = around.top + (RectHeight(around) - h) / 2;
  // Kept inside the work area; a window larger than it keeps its top-left corner on it.
  left = std::max(static_cast<int>(work.left), std::min(left, static_cast<int>(work.right) - w));
  top = std::max(static_cast<int>(work.top), std::min(top, static_cast<int>(work.bottom) - h));
  MoveWindow(RECT{left, top, left + w, top + h}, false);
}

void Control::SyncFrameTitle() {
  if (!frame_ || frame_->Handle() == 0) return;
  if (QWidget* widget = WidgetOf(frame_->Handle())) {
    // The caption is painted from text_ by DrawStandardFrame; this copy is for the window system,
    // which shows the title in places of its own.
    widget->setWindowTitle(QString::fromStdString(text::ToUtf8(text_)));
  }
}

void Control::SetToolTipText(std::string_view text) {
  if (QWidget* widget = WidgetOf(Handle())) widget->setToolTip(QString::fromStdString(text::ToUtf8(text)));
}

}  // namespace plat::ctl

// Control: text, style, font, icon, the frame of top-level windows.
#include "platform/controls/control.h"

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QWindow>

#include "platform/controls/control_internal.h"
#include "platform/controls/system_metrics.h"
#include "platform/draw/qt_surface.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"
#include "platform/window/window_dc.h"

namespace plat::ctl {

namespace {

// Gives a window its text, style, id, font and icons and, unless it is a child, a frame window
// around it. CreateEx decides which: a child goes straight into its parent, while a top-level
// control becomes the child of frame_, set in by FrameInsets. Moving, showing and finding the
// parent then depend on frame_, and LayoutInFrame fits the inner window again after the frame's
// size or thickness changed. WindowProc gives messages to the scroll bars and the virtual hooks,
// and DefWindowProc holds the defaults that work on the stored fields. Text and icon setters send
// messages, so a derived WindowProc can act on them.
constexpr std::uint32_t kFrameBits = WS_CAPTION | WS_THICKFRAME;
// Extended bits that FrameInsets reads: one can add an edge, the other selects the caption height.
// A change in them moves the client area.
constexpr std::uint32_t kFrameExBits = WS_EX_DLGMODALFRAME | WS_EX_TOOLWINDOW;

// Takes a thickness off each side: 0,0,200,100 with 3,22,3,3 gives 3,22,197,97.
RECT Inset(const RECT& r, const RECT& by) {
  return RECT{r.left + by.left, r.top + by.top, r.right - by.right, r.bottom - by.bottom};
}

}  // namespace

// Only one edge counts, the sizing border before the dialog frame before the thin border. The
// caption adds to the top alone: an edge of 3 and a caption of 19 give 3,22,3,3.
RECT FrameInsets(std::uint32_t style, std::uint32_t exStyle) {
  int edge = 0;
  if ((style & WS_THICKFRAME) != 0) {
    edge = GetSystemMetrics(SM_CXFRAME);
  } else if ((style & WS_DLGFRAME) != 0 || (exStyle & WS_EX_DLGMODALFRAME) != 0) {
    edge = GetSystemMetrics(SM_CXDLGFRAME);
  } else if ((style & WS_BORDER) != 0) {
    edge = GetSystemMetrics(SM_CXBORDER);
  }
  int caption = 0;
  // WS_CAPTION is made of the WS_BORDER and WS_DLGFRAME bits, so both must be set; either one
  // alone gives an edge without a caption.
  if ((style & WS_CAPTION) == WS_CAPTION) {
    caption = GetSystemMetrics((exStyle & WS_EX_TOOLWINDOW) != 0 ? SM_CYSMCAPTION : SM_CYCAPTION);
  }
  return RECT{edge, edge + caption, edge, edge};
}

Control::Control() = default;

Control::~Control() {
  // Destroy while the object is whole, so WM_DESTROY sees every member.
  Destroy();
  // The WM_DESTROY handling also destroys the frame; this reaches a frame that is still there when
  // no inner window was left to get that message.
  if (frame_) frame_->Destroy();
}

bool Control::CreateEx(std::uint32_t exStyle, std::string_view text, std::uint32_t style, const RECT& rect,
                       HWND parent, int id) {
  // A control has one window at a time; it can be created again once the handle is 0.
  if (Handle() != 0) return false;
  // These fields are set before any window exists because WM_CREATE handlers read them: ComboBox
  // asks for its style and text there.
  exStyle_ = exStyle;
  style_ = style;
  text_ = text;
  id_ = id;
  if ((style & WS_CHILD) != 0) return Window::Create(parent, rect, style);

  frame_ = std::make_unique<FrameWindow>(this);
  frame_->SetBackgroundColor(GetSysColor(COLOR_BTNFACE));
  // The frame is created without WS_VISIBLE and shown at the end, when the inner window is in
  // place.
  if (!frame_->Create(parent, rect, WS_POPUP | (style & WS_DISABLED))) {
    frame_.reset();
    return false;
  }
  frame_->SetFocusMessages(true);  // the frame passes the focus on to the window
  SyncFrameTitle();
  // The inner window is placed in the frame's own coordinates, so the screen position is taken off
  // and only the size remains.
  const RECT window{0, 0, rect.right - rect.left, rect.bottom - rect.top};
  if (!Window::Create(frame_->Handle(), Inset(window, FrameInsets(style_, exStyle_)),
                      (style & ~WS_POPUP) | WS_CHILD | WS_VISIBLE)) {
    frame_->Destroy();
    // frame_ stays set here with its window gone, as it does after WM_DESTROY, which is why other
    // methods test the frame's handle besides the pointer.
    return false;
  }
  if ((style & WS_VISIBLE) != 0) frame_->Show(true);
  return true;
}

void Control::ModifyStyle(std::uint32_t remove, std::uint32_t add) {
  const std::uint32_t before = style_;
  // A bit in both arguments ends up set, as removal comes first. The exclusive or below leaves
  // just the bits that really changed: 0x6 without 0x4 and with 0x1 is 0x3, a change of 0x5.
  style_ = (style_ & ~remove) | add;
  if (((before ^ style_) & kFrameBits) != 0) {
    LayoutInFrame();
  } else if (((before ^ style_) & (WS_SYSMENU | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0 && frame_) {
    frame_->Invalidate(true);  // the caption buttons change
  }
}

void Control::ModifyStyleEx(std::uint32_t remove, std::uint32_t add) {
  const std::uint32_t before = exStyle_;
  exStyle_ = (exStyle_ & ~remove) | add;
  if (((before ^ exStyle_) & kFrameExBits) != 0) LayoutInFrame();
}

void Control::LayoutInFrame() {
  // Child controls have no frame, and PreSubclassWindow may change the style during creation, so
  // each window is checked first.
  if (!frame_ || frame_->Handle() == 0 || Handle() == 0) return;
  // The frame keeps its rectangle and the inner window takes up the difference, so a thicker frame
  // means a smaller client area.
  Window::Move(Inset(frame_->GetClientRect(), FrameInsets(style_, exStyle_)));
  frame_->Invalidate(true);
}

void Control::SetWindowText(std::string_view text) {
  const std::string copy(text);  // NUL-terminated for the message
  // Goes through the message so that a derived class can react; ComboBox puts the text into its
  // entry this way.
  SendMessage(WM_SETTEXT, 0, reinterpret_cast<LPARAM>(copy.c_str()));
}

void Control::SetFont(const draw::Font& font, bool redraw) {
  font_ = font;
  if (redraw) Invalidate(true);
}

HICON Control::SetIcon(HICON icon, bool big) {
  return static_cast<HICON>(SendMessage(WM_SETICON, big ? ICON_BIG : ICON_SMALL, static_cast<LPARAM>(icon)));
}

// The direct parent of a top-level control's inner window is its own frame, so the frame's owner
// is given instead.
HWND Control::GetParentWindow() const { return frame_ ? frame_->Owner() : Parent(); }

HWND Control::FrameHandle() const { return frame_ ? frame_->Handle() : 0; }

RECT Control::WindowRect() const {
  if (frame_ && frame_->Handle() != 0) return frame_->GetWindowRect();
  return GetWindowRect();
}

void Control::MoveWindow(const RECT& rect, bool repaint) {
  if (frame_ && frame_->Handle() != 0) {
    frame_->Move(rect);
    // The frame has its new size by now, which the inner window is fitted to.
    LayoutInFrame();
    if (repaint) Invalidate(true);
    return;
  }
  Window::Move(rect);
  if (repaint) Invalidate(true);
}

void Control::ShowWindow(bool show) {
  if (frame_ && frame_->Handle() != 0) {
    frame_->Show(show);
  } else {
    Show(show);
  }
}

bool Control::IsWindowVisible() const { return IsVisible(); }

std::unique_ptr<WindowDC> Control::GetWindowDC() {
  // The frame covers the whole window, so it is taken when there is one.
  const HWND target = FrameHandle() != 0 ? FrameHandle() : Handle();
  if (target == 0) return nullptr;
  return std::make_unique<WindowDC>(target);
}

void Control::SetWindowRgn(const draw::Region& region, bool redraw) {
  // Stored before the widget is looked up, so GetWindowRgn reports the region even when there is
  // no window to shape.
  region_ = region;
  QWidget* outer = WidgetOf(FrameHandle() != 0 ? FrameHandle() : Handle());
  if (outer == nullptr) return;
  if (region) {
    outer->setMask(draw::ToQRegion(region));
  } else {
    outer->clearMask();
  }
  if (redraw) outer->update();
}

void Control::RedrawNonClient() {
  if (Handle() != 0) SendMessage(WM_NCPAINT, 1, 0);
}

bool Control::PreTranslateMessage(MSG&) { return false; }

// Climbs the parents starting with the window itself, so a window counts as within itself. Owners
// are not followed, and a handle of 0 or one without a Window gives false.
bool IsWithin(HWND hwnd, HWND outer) {
  for (HWND h = hwnd; h != 0;) {
    if (h == outer) return true;
    Window* w = Window::FromHandle(h);
    if (w == nullptr) return false;
    h = w->Parent();
  }
  return false;
}

bool Control::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return false; }

LRESULT Control::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  // The scroll bars see a message first, and one they take goes no further. Without bars they are
  // asked only about the two non-client press messages.
  if (LRESULT r = 0; bars_ || msg == WM_NCLBUTTONDOWN || msg == WM_NCLBUTTONDBLCLK) {
    if (ScrollBarMessage(msg, wParam, lParam, &r)) return r;
  }
  switch (msg) {
    case WM_CREATE:
      TagWidget(WidgetOf(Handle()), Handle());
      InstallHooks(this, WidgetOf(Handle()), frame_ ? WidgetOf(frame_->Handle()) : nullptr);
      PreSubclassWindow();
      // PreSubclassWindow may have destroyed the window; -1 then reports that creation failed.
      if (Handle() == 0) return -1;
      break;
    case WM_DESTROY: {
      // The inner window finishes first and its frame follows, since destroying the frame would
      // take its child along. The result is kept over that step.
      const LRESULT r = Window::WindowProc(msg, wParam, lParam);
      if (frame_) frame_->Destroy();
      // A window made again from this object starts in the normal state.
      maximized_ = false;
      return r;
    }
    case WM_SETCURSOR: {
      const LRESULT r = Window::WindowProc(msg, wParam, lParam);
      // The frame's cursors apply only if the base handling set none, the pointer is over this
      // very window and there is a frame.
      if (r != 0 || static_cast<HWND>(wParam) != Handle() || FrameHandle() == 0) return r;
      // Hit codes can be negative, so the low word is read as a signed 16-bit value.
      return NonClientCursor(static_cast<std::int16_t>(LoWord(lParam))) ? 1 : 0;
    }
    case WM_ENABLE: OnEnable(wParam != 0); return 0;
    case WM_SETFOCUS: OnSetFocus(static_cast<HWND>(wParam)); return 0;
    case WM_KILLFOCUS: OnKillFocus(static_cast<HWND>(wParam)); return 0;
    case WM_MOVE: OnMove(GetXLParam(lParam), GetYLParam(lParam)); return 0;
    case WM_SETTEXT: {
      const LRESULT r = DefWindowProc(msg, wParam, lParam);
      // A child control given a text is drawn anew, whole, from its
      // background up: nothing of the old text stays where the new one
      // is shorter or drawn without a background of its own.
      if ((GetStyle() & WS_CHILD) != 0) InvalidateRect(nullptr, true);
      return r;
    }
    // The defaults for this group are in DefWindowProc, where a derived class can also call them
    // after handling the message itself.
    case WM_GETTEXT:
    case WM_GETTEXTLENGTH:
    case WM_SETICON:
    case WM_NCPAINT:
    case WM_NCACTIVATE:
    case WM_NCHITTEST:
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN:
    case WM_SYSCOMMAND:
    case WM_GETMINMAXINFO:
    case WM_SIZING: return DefWindowProc(msg, wParam, lParam);
    default: break;
  }
  return Window::WindowProc(msg, wParam, lParam);
}

LRESULT Control::DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  switch (msg) {
    case WM_SETTEXT:
      // The text is copied, so the caller's buffer need not outlive the call; a null pointer
      // empties it.
      text_ = lParam != 0 ? reinterpret_cast<const char*>(lParam) : "";
      if (frame_) {
        SyncFrameTitle();
        RedrawNonClient();
      }
      return 1;
    case WM_GETTEXT: {
      auto* buffer = reinterpret_cast<char*>(lParam);
      // A size of 0 has no room even for the NUL, and wParam - 1 below would wrap round to a huge
      // number.
      if (buffer == nullptr || wParam == 0) return 0;
      // The size includes the NUL: with 10 bytes of text and a size of 5, four bytes are copied
      // and 4 is returned.
      const std::size_t n = std::min<std::size_t>(text_.size(), wParam - 1);
      text_.copy(buffer, n);
      buffer[n] = '\0';
      return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(text_.size());
    case WM_SETICON: {
      // A kind other than ICON_BIG goes to the small icon's place. The icon that was there is
      // returned to the caller.
      HICON& slot = wParam == ICON_BIG ? bigIcon_ : smallIcon_;
      const HICON previous = slot;
      slot = static_cast<HICON>(lParam);
      return static_cast<LRESULT>(previous);
    }
    case WM_NCPAINT: DrawStandardFrame(active_); return 0;
    case WM_NCACTIVATE:
      // Remembered so that a later WM_NCPAINT draws the caption in the same state.
      active_ = wParam != 0;
      DrawStandardFrame(active_);
      return 1;
    case WM_NCHITTEST: return NonClientHitTest(PointFromLParam(lParam));
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      NonClientButtonDown(static_cast<LRESULT>(wParam), PointFromLParam(lParam), msg == WM_NCLBUTTONDBLCLK);
      return 0;
    case WM_NCRBUTTONDOWN:
      // A right click on a caption opens the window menu.
      if (static_cast<LRESULT>(wParam) == HTCAPTION) TrackSystemMenu(PointFromLParam(lParam));
      return 0;
    case WM_SYSCOMMAND: SystemCommand(wParam, PointFromLParam(lParam)); return 0;
    case WM_GETMINMAXINFO:
    // Leaves the sender's structure as it is, so the limits or rectangle filled in beforehand
    // stand unless a derived class changes them.
    case WM_SIZING: return 0;
    default: return Window::DefWindowProc(msg, wParam, lParam);
  }
}

void Control::BeginCaptionDrag(POINT screen) { StartSystemMove(screen); }

void Control::StartSystemMove(POINT screen) {
  // A disabled window moves by no press (a modal dialog of it runs).
  if (!frame_ || frame_->Handle() == 0 || !IsEnabled() || !frame_->IsEnabled()) return;
  QWidget* widget = WidgetOf(frame_->Handle());
  // The window system is asked first. Without a native window, or when it declines, the frame
  // follows the pointer itself.
  if (widget != nullptr && widget->windowHandle() != nullptr && widget->windowHandle()->startSystemMove()) {
    EndSystemMoveOnRelease(widget);
    return;
  }
  // The cast holds because CreateEx puts a FrameWindow into frame_, though the member is declared
  // as a Window.
  static_cast<FrameWindow*>(frame_.get())->StartDrag(screen);
}

void Control::StartSystemResize(POINT screen, unsigned edges) {
  // The four kEdge bits add up to 0xF; with none of them set no side would follow the pointer.
  if (!frame_ || frame_->Handle() == 0 || (edges & 0xF) == 0 || !IsEnabled() || !frame_->IsEnabled()) return;
  // The layer sizes the window itself, as the window system sizes a window
  // by its sizing border: the window hears WM_SIZING with each new size (so
  // it can keep its smallest size) and the tracking sizes hold. A window
  // manager asked to size a window that draws its own frame may do nothing
  // at all (openbox ignores the request for an undecorated window).
  static_cast<FrameWindow*>(frame_.get())->StartResize(screen, edges);
}

void Control::SetMinTrackSize(int width, int height) {
  // A negative size counts as 0, which means no limit in that direction. It is stored even when
  // there is no frame yet.
  minTrack_ = draw::Size{std::max(width, 0), std::max(height, 0)};
  if (!frame_ || frame_->Handle() == 0) return;
  if (QWidget* widget = WidgetOf(frame_->Handle())) widget->setMinimumSize(minTrack_.cx, minTrack_.cy);
}

// A dynamic_cast of a null pointer gives null, so an unknown handle and a window of another class
// end the same way.
Control* ControlFromHandle(HWND hwnd) { return dynamic_cast<Control*>(Window::FromHandle(hwnd)); }

RECT GetWindowRect(HWND hwnd) {
  if (Control* c = ControlFromHandle(hwnd)) return c->WindowRect();
  Window* w = Window::FromHandle(hwnd);
  return w != nullptr ? w->GetWindowRect() : RECT{0, 0, 0, 0};
}

void MoveWindow(HWND hwnd, const RECT& rect, bool repaint) {
  if (Control* c = ControlFromHandle(hwnd)) {
    c->MoveWindow(rect, repaint);
  } else if (Window* w = Window::FromHandle(hwnd)) {
    w->Move(rect);
    if (repaint) w->Invalidate(true);
  }
}

HWND GetParent(HWND hwnd) {
  if (Control* c = ControlFromHandle(hwnd)) return c->GetParentWindow();
  Window* w = Window::FromHandle(hwnd);
  // A window that is not a Control gives its parent, or its owner when it has no parent, and 0 for
  // an unknown handle.
  return w != nullptr ? (w->Parent() != 0 ? w->Parent() : w->Owner()) : 0;
}

}  // namespace plat::ctl

// The base of every control and dialog: what the window system keeps for a
// window beyond platform/window (text, style, control id, font, icon), the
// non-client frame of top-level windows, window regions, and the hooks of
// the message pump (PreTranslateMessage) and of message reflection
// (OnChildNotify).
//
// A top-level Control (no WS_CHILD) is two windows: a frameless top-level
// frame window, drawn by the layer from the style (border, caption) with the
// fixed system metrics, and the control itself as the frame's only child,
// covering the client area. Code that works with the window rectangle uses
// WindowRect, MoveWindow and ShowWindow below (not Window::Move and
// Window::Show, which act on the client area alone). WM_NCPAINT,
// WM_NCACTIVATE, WM_NCHITTEST, WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK,
// WM_SYSCOMMAND, WM_GETMINMAXINFO and WM_SIZING reach the control's
// WindowProc. Their default handling draws the standard frame with its
// caption and the caption buttons the style asks for (close with
// WS_SYSMENU; minimise and maximise with WS_MINIMIZEBOX or WS_MAXIMIZEBOX),
// gives the hit codes of the caption, the buttons and (WS_THICKFRAME) the
// sizing edges and corners with their cursors, moves the window by its
// caption, resizes it at its edges, maximises or restores it on a double
// click on the caption, and turns a click on a caption button into
// WM_SYSCOMMAND (SC_CLOSE sends WM_CLOSE). The window system's title of the
// window is its text.
//
// The layer also sends WM_ENABLE when the control's own enabled state
// changes, WM_SETFOCUS and WM_KILLFOCUS, and WM_MOVE when the window moves.
//
// Scroll bars: a control that scrolls gives its ranges (GetScrollRanges)
// and calls UpdateScrollBars when they may have changed; a bar then shows
// along the right (SB_VERT) or bottom (SB_HORZ) edge, outside the client
// area, while its range is larger than its page (nMax - nMin + 1 > nPage),
// in the standard colours. A press on an arrow, or on the track beside the
// thumb, sends the control WM_VSCROLL / WM_HSCROLL (lParam 0) with
// SB_LINEUP / SB_LINEDOWN or SB_PAGEUP / SB_PAGEDOWN, repeated while the
// button is held there; dragging the thumb sends SB_THUMBTRACK with the
// position it points at, and letting it go SB_THUMBPOSITION; SB_ENDSCROLL
// follows when the button goes up. The control scrolls on these messages.
//
// Threading: GUI thread only, as platform/window/window.h.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/controls/control_messages.h"
#include "platform/controls/icon.h"
#include "platform/controls/system_menu.h"
#include "platform/draw/dc.h"
#include "platform/draw/font.h"
#include "platform/draw/objects.h"
#include "platform/window/window.h"
#include "platform/window/window_dc.h"

namespace plat::ctl {

struct MSG {
  HWND hwnd;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
};

// Thickness of the frame a top-level window of this style gets: left, top
// (border and caption), right and bottom.
RECT FrameInsets(std::uint32_t style, std::uint32_t exStyle);

class Control : public Window {
 public:
  Control();
  ~Control() override;

  // A child (WS_CHILD) at `rect` in the parent's client coordinates, or a
  // top-level window whose window rectangle is `rect` on the screen, owned
  // by `parent` when given. Text and id are set before WM_CREATE.
  bool CreateEx(std::uint32_t exStyle, std::string_view text, std::uint32_t style, const RECT& rect, HWND parent,
                int id);

  // True for a control that a dialog made from its template.
  bool FromTemplate() const { return fromTemplate_; }
  void SetFromTemplate(bool fromTemplate) { fromTemplate_ = fromTemplate; }

  int GetDlgCtrlID() const { return id_; }
  void SetDlgCtrlID(int id) { id_ = id; }
  std::uint32_t GetStyle() const { return style_; }
  std::uint32_t GetExStyle() const { return exStyle_; }
  // Frame bits take effect at once on a top-level window: its window
  // rectangle stays and the client area changes (WM_SIZE follows).
  void ModifyStyle(std::uint32_t remove, std::uint32_t add);
  void ModifyStyleEx(std::uint32_t remove, std::uint32_t add);

  std::string GetWindowText() const { return text_; }  // CP932
  // Through WM_SETTEXT; a child control is then drawn anew, whole (its
  // background erased first).
  void SetWindowText(std::string_view text);
  const draw::Font& GetFont() const { return font_; }  // no font: the DC's default
  void SetFont(const draw::Font& font, bool redraw = true);
  HICON GetIcon(bool big) const { return big ? bigIcon_ : smallIcon_; }
  HICON SetIcon(HICON icon, bool big);  // through WM_SETICON; returns the previous one

  // The parent of a child, the owner of a top-level window.
  HWND GetParentWindow() const;
  HWND FrameHandle() const;  // top-level windows: the frame window, else 0
  RECT WindowRect() const;   // with the frame, screen coordinates
  // Child: parent's client coordinates; top-level: the window rectangle on screen.
  void MoveWindow(const RECT& rect, bool repaint = true);
  void ShowWindow(bool show);
  bool IsWindowVisible() const;
  // Top-level windows: shows the window in a state (SW_HIDE, SW_SHOW,
  // SW_SHOWNOACTIVATE: shown, the active window staying active,
  // SW_SHOWNORMAL or SW_RESTORE, SW_SHOWMAXIMIZED, SW_MINIMIZE or
  // SW_SHOWMINIMIZED). A maximised window takes the size and position of
  // its WM_GETMINMAXINFO answer (by default the work area); restoring gives
  // back the normal rectangle. Child windows only show or hide.
  void ShowWindowAs(int sw);
  bool IsZoomed() const;
  bool IsIconic() const;
  // Top-level windows: restores a minimised window, raises it above the
  // others and activates it (SetForegroundWindow).
  void BringToFront();
  // The tooltip the window system shows over the window (empty: none).
  void SetToolTipText(std::string_view text);
  // The window rectangle the window has (or will have again) in the normal state.
  RECT NormalWindowRect() const;
  // Centres a top-level window over its owner's top-level window when that
  // is shown and not minimised, else in the work area, and keeps it inside
  // the work area.
  void CenterWindow();
  // The size limits: the defaults (the minimum tracking size below, the
  // work area), then the window's WM_GETMINMAXINFO answer.
  MINMAXINFO GetMinMaxInfo();
  // A DC over the whole window, frame included (GetWindowDC).
  std::unique_ptr<WindowDC> GetWindowDC();
  // The window's shape in window coordinates; no region gives the whole
  // rectangle back. The window keeps the region.
  void SetWindowRgn(const draw::Region& region, bool redraw);
  const draw::Region& GetWindowRgn() const { return region_; }
  // Draws the frame again (WM_NCPAINT).
  void RedrawNonClient();

  // The scroll bars (see above): range, page, position and, while the thumb
  // is dragged, its position (nTrackPos); zeros without a bar.
  bool GetScrollInfo(int bar, SCROLLINFO* info) const;
  int GetScrollPos(int bar) const;
  bool ScrollBarShown(int bar) const;
  // Where a shown bar is and where its thumb; false when it is not shown.
  bool GetScrollBarInfo(int bar, SCROLLBARINFO* info) const;

  // Moving and resizing a top-level window by the pointer, for a window that
  // draws its own frame: the window system moves or resizes the window until
  // the left button goes up. Where the window system cannot, the layer does
  // it from the mouse messages while it holds the capture. `edges` is a
  // combination of the kEdge bits: the sides that follow the pointer.
  static constexpr unsigned kEdgeLeft = 1, kEdgeTop = 2, kEdgeRight = 4, kEdgeBottom = 8;
  void StartSystemMove(POINT screen);
  void StartSystemResize(POINT screen, unsigned edges);
  // The window menu (restore, move, size, minimise, maximise, close) of a
  // top-level window at a screen point, as the window system shows it on a
  // right click of a caption (WM_SYSCOMMAND with SC_MOUSEMENU opens it too).
  // The command chosen is sent to the window as WM_SYSCOMMAND; move and size
  // then follow the pointer until the next click.
  void TrackSystemMenu(POINT screen);
  // The default smallest window a resize by the pointer gives (0 x 0: no
  // limit); WM_GETMINMAXINFO can change it.
  void SetMinTrackSize(int width, int height);
  draw::Size MinTrackSize() const { return minTrack_; }

  // Called by the message pump for a key message aimed at this window or a
  // child of it, innermost window first; true swallows the message.
  virtual bool PreTranslateMessage(MSG& msg);
  // A message that the parent reflects back to the control (WM_COMMAND,
  // WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM, WM_CTLCOLORxxx, with their
  // original numbers); true when handled, with *result as the answer.
  virtual bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // The default handling, also of the messages this layer adds (text,
  // icons, the non-client messages); derived classes call it for "default
  // processing".
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

 protected:
  // Called when the window exists, before WM_CREATE is handled: the place
  // to adjust the style (frame bits take effect at once).
  virtual void PreSubclassWindow() {}
  virtual void OnEnable(bool) {}
  virtual void OnSetFocus(HWND) {}
  virtual void OnKillFocus(HWND) {}
  virtual void OnMove(int, int) {}
  // The window menu's items before it shows: a window may change their
  // states (the defaults follow the style and the window's state).
  virtual void OnInitSystemMenu(std::vector<SystemMenuItem>&) {}

  // The ranges, pages and positions of the scroll bars for a client area
  // of this size; a bar whose range is not larger than its page is not
  // shown. Called by UpdateScrollBars, perhaps twice.
  virtual void GetScrollRanges(int /*clientWidth*/, int /*clientHeight*/, SCROLLINFO* /*horz*/,
                               SCROLLINFO* /*vert*/) const {}
  // Shows, hides and redraws the bars by GetScrollRanges for the window's
  // size; the client area shrinks by the bars shown (WM_SIZE). Safe to call
  // from the control's own WM_SIZE.
  void UpdateScrollBars();
  void OnPaintNonClient(draw::DC& dc) override;

 private:
  struct ScrollBars;
  ScrollBars& Bars();
  RECT ScrollBarRect(int bar) const;  // window coordinates
  void RedrawScrollBars();
  LRESULT ScrollBarHit(POINT client) const;
  int ScrollPartAt(int bar, POINT client) const;
  bool SendScroll(int bar, int code, int pos);  // false when the window went
  void PressScrollBar(int bar, POINT client);
  void RepeatScroll();
  void DragScrollThumb(POINT client);
  void ReleaseScrollBar(bool send);
  // A message of the bars' own (a press on them, a held button); true when
  // it was theirs.
  bool ScrollBarMessage(UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

  friend class FrameWindow;
  void LayoutInFrame();
  void AttachEventHooks();
  void DrawStandardFrame(bool active);
  void BeginCaptionDrag(POINT screen);
  // Default handling of the non-client messages (control_nonclient.cpp).
  LRESULT NonClientHitTest(POINT screen);
  void NonClientButtonDown(LRESULT hit, POINT screen, bool doubleClick);
  void SystemCommand(WPARAM command, POINT screen);
  bool NonClientCursor(LRESULT hit);
  void Maximize();
  void Minimize();
  void Restore();
  void MoveFrame(const RECT& rect, UINT sizeType);
  void SyncFrameTitle();

  int id_ = 0;
  std::uint32_t style_ = 0;
  std::uint32_t exStyle_ = 0;
  std::string text_;
  draw::Font font_;
  HICON bigIcon_ = 0;
  HICON smallIcon_ = 0;
  draw::Region region_;
  bool active_ = false;
  bool fromTemplate_ = false;
  draw::Size minTrack_{0, 0};
  bool maximized_ = false;
  RECT normalRect_{0, 0, 0, 0};  // the window rectangle to restore
  std::unique_ptr<Window> frame_;
  std::unique_ptr<ScrollBars> bars_;
};

// The Control of a handle, nullptr when the window is gone or not a Control.
Control* ControlFromHandle(HWND hwnd);

// Window rectangle and moving for any window: with the frame for a
// top-level Control, else as platform/window does it.
RECT GetWindowRect(HWND hwnd);
void MoveWindow(HWND hwnd, const RECT& rect, bool repaint);
HWND GetParent(HWND hwnd);  // see Control::GetParentWindow

// Reflection, for a parent's WindowProc: hands WM_COMMAND (from a control),
// WM_NOTIFY, WM_DRAWITEM, WM_MEASUREITEM and WM_CTLCOLORxxx to the control
// they concern; true when it handled the message.
bool ReflectMessage(const Window& parent, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT* result);

// The children of a window that are Controls, in creation order.
std::vector<HWND> ChildControls(const Window& parent);
// The child of `parent` with this control id (0 when none).
HWND FindChildById(const Window& parent, int id);
// Whether a window is `outer` or lies inside it.
bool IsWithin(HWND hwnd, HWND outer);

// Runs the PreTranslateMessage chain from msg.hwnd up to its top-level
// window, as the message pump does before it dispatches a key message; true
// when a window swallowed it. Tests call it to type keys.
bool PreTranslate(MSG& msg);
// PreTranslate, then WindowProc of msg.hwnd when nobody swallowed it, with
// GetKeyState reporting `modifiers` meanwhile.
void DispatchKeyMessage(MSG msg, unsigned modifiers = 0);
// Modifier keys held, as MK_SHIFT | MK_CONTROL: those of the key message
// being pre-translated or dispatched, else the keyboard's.
unsigned KeyModifiers();

// Erases a child window with the pixels of its parent beneath it, as a
// window without a background of its own shows its parent. False for a
// window without a parent.
bool EraseWithParentBackground(const Window& child);

// Puts CP932 text on the clipboard as text; false when the clipboard cannot
// be had.
bool SetClipboardText(std::string_view text);
std::string GetClipboardText();

}  // namespace plat::ctl

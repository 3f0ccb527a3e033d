// Windows: the base class of every window of the program.
//
// A window is a Qt widget behind a handle (HWND) from the process handle
// table. Each window paints into a backing image of its own covering the
// whole window; the paint handler draws into it and the layer shows it.
// Every message goes through WindowProc, which calls the On... handlers
// below, so a test can send any message by number.
//
// Threading: every member runs on the GUI thread (the thread of the
// Application). Other threads use IsWindow, PostMessage and SendMessage of
// platform/window/message_loop.h. The object is owned by its creator;
// destroying the window (Destroy, or the owner's or parent's destruction)
// leaves the object alive and reusable, and the destructor destroys a
// window still open.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/window/win_types.h"
#include "platform/window/window_messages.h"

namespace plat::draw {
class DC;
}

namespace plat {

struct CreateStruct {
  HWND parent;  // parent of a child window, owner of a top-level window, or 0
  RECT rect;    // in the parent's client coordinates for a child, else the screen's
  std::uint32_t style;
};

// What a paint handler gets; valid only during the handler.
struct PaintContext {
  draw::DC* dc;  // draws into the backing image, clipped to the area to repaint
  RECT rcPaint;  // bounds of the area to repaint, client coordinates
  bool erase;    // the background was erased before the handler
};

class Window {
 public:
  Window();
  virtual ~Window();
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  // WS_CHILD makes a child of `parent`; otherwise a frameless top-level
  // window, owned by `parent` when given (an owned window is not disabled
  // with its owner and is destroyed before it). Sends WM_CREATE (a handler
  // returning -1 makes Create fail and destroys the window) and WM_SIZE, then
  // shows the window when the style has WS_VISIBLE.
  bool Create(HWND parent, const RECT& rect, std::uint32_t style);
  // Destroys the owned windows, sends WM_DESTROY, destroys the children; the
  // handle is invalid afterwards. Does nothing when there is no window.
  void Destroy();

  HWND Handle() const;
  static Window* FromHandle(HWND hwnd);  // nullptr when the window is gone
  HWND Parent() const;                   // 0 for a top-level window
  HWND Owner() const;                    // 0 for a child window or an unowned one

  void Show(bool show);
  bool IsVisible() const;  // shown and every parent shown
  // Shown itself (the window's own visible state), whatever its parents are.
  bool IsShown() const;
  // Shown, and not wholly outside any laid-out window around it up to its
  // top-level window (a pane folded to its caption leaves the controls
  // below it out of sight); whether those windows are shown is not asked.
  bool IsInSight() const;
  // Child: client coordinates of the parent; top-level: screen coordinates.
  void Move(const RECT& rect);
  RECT GetClientRect() const;  // (0, 0, width, height), less the non-client room
  RECT GetWindowRect() const;  // in screen coordinates
  POINT ClientToScreen(POINT p) const;
  POINT ScreenToClient(POINT p) const;

  // Adds a rectangle (nullptr: the whole client area) to the area to repaint.
  void InvalidateRect(const RECT* rect, bool erase);
  void Invalidate(bool erase = true) { InvalidateRect(nullptr, erase); }
  // Sends WM_PAINT at once when the window is visible and has an area to repaint.
  void Update();

  // Returns whether the window was disabled before. Disabling the window
  // that holds the mouse capture releases it. The window's WM_ENABLE
  // follows its own state, also while a parent of it is disabled.
  bool Enable(bool enable);
  bool IsEnabled() const;
  void SetFocus();
  bool HasFocus() const;

  // WM_SETFOCUS reaches WindowProc whenever the window takes the focus
  // (off at first; controls have their own, platform/controls/control.h).
  void SetFocusMessages(bool on);

  // Timers post nothing: WM_TIMER reaches WindowProc when one fires. Setting
  // an existing id restarts it with the new period.
  bool SetTimer(UINT_PTR id, unsigned periodMs);
  bool KillTimer(UINT_PTR id);

  // The resize type (SIZE_RESTORED, SIZE_MAXIMIZED) that WM_SIZE carries
  // from now on; SIZE_RESTORED at first.
  void SetSizeType(UINT type);

  // Room along the right and bottom edges that is not client area (a
  // control's scroll bars): GetClientRect and WM_SIZE leave it out, the
  // paint handler draws the client area only and OnPaintNonClient the room
  // after it, and the mouse over the room arrives as WM_NCHITTEST and the
  // WM_NC... mouse messages (while the window holds the capture, as client
  // messages). 0, 0 at first.
  void SetNonClientRoom(int right, int bottom);

  // The cursor that WM_SETCURSOR's default handling shows over the window.
  void SetClassCursor(HCURSOR cursor);
  HCURSOR ClassCursor() const;
  // Colour that WM_ERASEBKGND's default handling fills with (white at first).
  void SetBackgroundColor(COLORREF color);
  // Whether files dragged from the desktop may be dropped on the window.
  void DragAcceptFiles(bool accept);

  // Top-level windows: tells the window system that the window is modal
  // for the program (while it is shown, the program's other windows take no
  // input, and activating one of them activates it instead); set before the
  // window is shown. A modal window made later (a box its work opened) stays
  // the one that takes input: while such a window is shown, an earlier one
  // asked to show waits hidden and shows once the later one is hidden or
  // gone, so it never covers the window that can be answered.
  void SetModal(bool modal);
  // Top-level windows: the window is never made the active one, neither
  // by showing it nor by a click, and never takes the keys (a pop-up that
  // only shows something over another window); set before it is shown.
  void SetNeverActive(bool on);
  // Top-level windows: asks the window system to make the window the
  // active one.
  void Activate();
  // Activate was asked for this window and the window system has made no
  // window of the program active since (the request is on its way).
  bool ActivationPending() const;

  // Calls WindowProc directly (GUI thread only).
  LRESULT SendMessage(UINT msg, WPARAM wParam, LPARAM lParam) { return WindowProc(msg, wParam, lParam); }
  // Decodes the standard messages into the handlers below; others go to DefWindowProc.
  virtual LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam);
  // Default handling: paints, erases, sets the class cursor, closes.
  LRESULT DefWindowProc(UINT msg, WPARAM wParam, LPARAM lParam);

 protected:
  // Whether a click gives the window the keys. A window takes no keys by
  // a click unless its kind does (the controls that take typing, the map):
  // a click on a dialog's face, a bar or a frame's skin leaves them where
  // they are, and the window's own code gives them where it wants.
  virtual bool TakesFocusOnClick() const { return false; }

  virtual int OnCreate(const CreateStruct&) { return 0; }
  virtual void OnDestroy() {}
  virtual void OnPaint(PaintContext&) {}
  // Draws the room of SetNonClientRoom, with dc clipped to what is to be
  // repainted of it (window coordinates, which are client coordinates).
  virtual void OnPaintNonClient(draw::DC&) {}
  virtual void OnSize(UINT, int, int) {}
  virtual void OnTimer(UINT_PTR) {}
  virtual void OnMouseMove(UINT, POINT) {}
  virtual void OnLButtonDown(UINT, POINT) {}
  virtual void OnLButtonUp(UINT, POINT) {}
  virtual void OnLButtonDblClk(UINT, POINT) {}
  virtual void OnRButtonDown(UINT, POINT) {}
  virtual void OnRButtonUp(UINT, POINT) {}
  virtual void OnRButtonDblClk(UINT, POINT) {}
  virtual void OnMButtonDown(UINT, POINT) {}
  virtual void OnMButtonUp(UINT, POINT) {}
  virtual void OnMButtonDblClk(UINT, POINT) {}
  // delta: signed, 120 per notch; point in screen coordinates.
  virtual void OnMouseWheel(UINT, int, POINT) {}
  // vk: virtual-key code; flags: bits 16-31 of the key message's lParam.
  virtual void OnKeyDown(UINT, UINT, UINT) {}
  virtual void OnKeyUp(UINT, UINT, UINT) {}
  virtual void OnSysKeyDown(UINT, UINT, UINT) {}
  virtual void OnSysKeyUp(UINT, UINT, UINT) {}
  // Returns true when it set a cursor; false shows the class cursor.
  virtual bool OnSetCursor(HWND, UINT, UINT) { return false; }
  virtual bool OnCopyData(HWND, const COPYDATASTRUCT&) { return false; }
  // Files dropped on the window (after DragAcceptFiles(true)): system paths.
  // Files dropped from the desktop: the paths (the system's text) and the
  // names, as the operating system spells them, of dropped files whose
  // path the system cannot hold (those have no path in `files`).
  virtual void OnDropFiles(const std::vector<std::string>& /*files*/, const std::vector<std::string>& /*unusable*/) {}
  virtual void OnCaptureChanged(HWND) {}

 public:
  struct Impl;
  Impl& impl() const { return *impl_; }

 private:
  bool LaterModalShown() const;
  static void ShowWaitingModals();

  std::unique_ptr<Impl> impl_;
};

// The top-level windows that exist (created and not yet destroyed), in the
// order they were created. GUI thread only.
std::vector<HWND> TopLevelWindows();

// While a modal window of the program runs: from its construction every
// top-level window that exists and is enabled is disabled, so that no bar,
// tool window or pop-up of the program takes input under the modal window;
// End (or the destructor) enables again those it disabled. GUI thread only.
class ModalScope {
 public:
  ModalScope();
  ~ModalScope() { End(); }
  ModalScope(const ModalScope&) = delete;
  ModalScope& operator=(const ModalScope&) = delete;
  void End();

 private:
  std::vector<HWND> disabled_;
};

}  // namespace plat

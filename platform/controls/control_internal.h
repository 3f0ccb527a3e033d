// Internal to platform/controls: the frame window of top-level controls and
// the Qt hooks that turn widget events into the layer's messages.
#pragma once

#include <QWidget>

#include "platform/controls/control.h"

namespace plat::ctl {

// The caption buttons of a frame, in window coordinates; an empty
// rectangle for a button the style does not have. `minEnabled` and
// `maxEnabled` tell whether the style asks for that button itself (the
// pair is shown when it asks for either).
struct CaptionButtons {
  RECT close{0, 0, 0, 0};
  RECT maximize{0, 0, 0, 0};
  RECT minimize{0, 0, 0, 0};
  bool minEnabled = false;
  bool maxEnabled = false;
};
CaptionButtons CaptionButtonRects(std::uint32_t style, std::uint32_t exStyle, int windowWidth);

// The top-level frame around a top-level Control's client area. It paints
// by sending WM_NCPAINT to the control and turns the mouse over the frame
// into WM_NCHITTEST, WM_SETCURSOR, WM_NCLBUTTONDOWN and WM_NCLBUTTONDBLCLK;
// it tracks a press on a caption button, and it moves or resizes the window
// by hand when the window system cannot do it itself. The focus it gets
// goes on to the control. While the control is disabled the frame takes no
// mouse input either: a press on it, or its activation, activates the
// enabled window the control owns instead (its modal dialog).
class FrameWindow : public Window {
 public:
  explicit FrameWindow(Control* client) : client_(client) {}
  // Moves by hand while the left button is down, or, untilClick, with the
  // button up until the next click (the window menu's move and size).
  void StartDrag(POINT screen, bool untilClick = false);
  // Resizes by hand: the sides in `edges` follow the pointer within the
  // client's tracking sizes, and WM_SIZING may adjust each step.
  void StartResize(POINT screen, unsigned edges, bool untilClick = false);
  // Holds a press on the caption button of hit code `hit` (HTCLOSE,
  // HTMAXBUTTON, HTMINBUTTON); the command goes to the client when the
  // button is released over the same button.
  void TrackButton(LRESULT hit);
  // The button drawn pushed now (0 when none).
  LRESULT PushedButton() const { return pushed_ ? trackedButton_ : 0; }
  Control* Client() const { return client_; }

 protected:
  void OnPaint(PaintContext& pc) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonDblClk(UINT flags, POINT pt) override;
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnRButtonDown(UINT flags, POINT pt) override;
  void OnCaptureChanged(HWND) override;
  void OnSize(UINT, int, int) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  LRESULT HitAt(POINT client);
  // The disabled control's window passes the activation on to the last
  // shown, enabled window it owns; false when there is none.
  bool ActivateOwnedWindow();
  void SetPushed(bool pushed);

  Control* client_;
  bool dragging_ = false;
  bool untilClick_ = false;  // the drag follows the pointer with no button down
  POINT dragOffset_{0, 0};  // pointer position minus the window's top-left corner
  unsigned resizeEdges_ = 0;  // 0 while the drag moves the window
  POINT resizeOrigin_{0, 0};
  RECT resizeStart_{0, 0, 0, 0};
  LRESULT trackedButton_ = 0;  // caption button held down, 0 when none
  bool pushed_ = false;
};

// The state of a control's scroll bars (control_scroll.cpp).
struct Control::ScrollBars {
  SCROLLINFO info[2]{};  // SB_HORZ, SB_VERT
  bool shown[2] = {false, false};
  // A press held on a part of a bar: the bar (-1: none) and the part.
  int bar = -1;
  int part = 0;
  bool over = false;  // the pointer is over the pressed part
  int grab = 0;       // pointer minus the thumb's start, along the bar
  int trackPos = 0;   // where the dragged thumb points
  bool updating = false, again = false;
};

// Marks a widget as the widget of a window, for the message pump.
void TagWidget(QWidget* widget, HWND hwnd);
// The window of a widget or of its nearest tagged ancestor within its own
// top-level window (0 when none).
HWND WindowOfWidget(const QWidget* widget);
// Hooks a control's widget (and its frame's): WM_ENABLE, focus, WM_MOVE,
// activation. Installs the application's key filter on first use.
void InstallHooks(Control* control, QWidget* clientWidget, QWidget* frameWidget);
// Hooks a widget inside a control (an embedded Qt editor) for focus messages.
void InstallFocusHooks(HWND hwnd, QWidget* inner);

}  // namespace plat::ctl

// Internal to platform/controls: the frame window of top-level controls and
// the Qt hooks that turn widget events into the layer's messages.
#pragma once

#include <QWidget>

#include "platform/controls/control.h"

namespace plat::ctl {

// The top-level frame around a top-level Control's client area. It paints
// by sending WM_NCPAINT to the control and turns presses on the frame into
// WM_NCHITTEST and WM_NCLBUTTONDOWN; it moves the window while the caption
// is dragged by hand (when the window system cannot move it itself).
class FrameWindow : public Window {
 public:
  explicit FrameWindow(Control* client) : client_(client) {}
  void StartDrag(POINT screen);
  // Resizes by hand: the sides in `edges` follow the pointer, down to the
  // client's minimum tracking size.
  void StartResize(POINT screen, unsigned edges);

 protected:
  void OnPaint(PaintContext& pc) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonDblClk(UINT flags, POINT pt) override { OnLButtonDown(flags, pt); }
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnCaptureChanged(HWND) override { dragging_ = false; }
  void OnSize(UINT, int, int) override;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 private:
  Control* client_;
  bool dragging_ = false;
  POINT dragOffset_{0, 0};  // pointer position minus the window's top-left corner
  unsigned resizeEdges_ = 0;  // 0 while the drag moves the window
  POINT resizeOrigin_{0, 0};
  RECT resizeStart_{0, 0, 0, 0};
};

// Marks a widget as the widget of a window, for the message pump.
void TagWidget(QWidget* widget, HWND hwnd);
// The window of a widget or of its nearest tagged ancestor (0 when none).
HWND WindowOfWidget(const QWidget* widget);
// Hooks a control's widget (and its frame's): WM_ENABLE, focus, WM_MOVE,
// activation. Installs the application's key filter on first use.
void InstallHooks(Control* control, QWidget* clientWidget, QWidget* frameWidget);
// Hooks a widget inside a control (an embedded Qt editor) for focus messages.
void InstallFocusHooks(HWND hwnd, QWidget* inner);

}  // namespace plat::ctl

// Internal to platform/controls: small drawing helpers of the standard
// controls.
#pragma once

#include "platform/controls/control.h"
#include "platform/draw/dc.h"

namespace plat::ctl {

// The pixels a list or tree scrolls sideways by a line (an arrow key, a
// bar's arrow); a wheel notch scrolls three lines.
inline constexpr int kSidewaysLinePixels = 16;
inline constexpr int kWheelNotchLines = 3;
// The position a scroll code (SB_) asks for from `current`: a line or a
// page back or on, the thumb's position `thumb`, the start (0) or `last`;
// `current` for any other code.
int ScrollTarget(int code, int current, int line, int page, int thumb, int last);
// The whole wheel notches turned so far; `rest` keeps the part of a notch
// not yet turned.
int WheelNotches(int& rest, int delta);

// One-pixel lines along the top and left edge in `topLeft`, along the
// bottom and right edge in `bottomRight`, `inset` pixels inside r.
void DrawEdgeRing(draw::DC& dc, const RECT& r, int inset, COLORREF topLeft, COLORREF bottomRight);
// A dotted focus rectangle: every other pixel in `color`.
void DrawDottedRect(draw::DC& dc, const RECT& r, COLORREF color);
// Asks the parent for the colours of a control (WM_CTLCOLORxxx with dc);
// without an answer sets black text on the button face and returns the
// button-face brush.
draw::Brush ParentColors(const Control& control, UINT ctlColorMsg, draw::DC& dc);
// Selects the control's font when it has one.
void SelectControlFont(const Control& control, draw::DC& dc);

}  // namespace plat::ctl

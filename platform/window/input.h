// Mouse capture and keyboard focus (GUI thread only).
#pragma once

#include "platform/window/win_types.h"

namespace plat {

// Sends every mouse message to the window until ReleaseCapture, also when
// the mouse is outside it. Returns the window that had the capture (or 0).
// The window losing the capture gets WM_CAPTURECHANGED.
HWND SetCapture(HWND hwnd);
bool ReleaseCapture();
HWND GetCapture();

// Asks for one WM_MOUSELEAVE when the pointer next leaves the window's
// client area, outwards or onto one of its child windows. The request
// ends with that message: ask again on a later move to hear the next
// leave. False when the window is gone.
bool TrackMouseLeave(HWND hwnd);

HWND GetFocus();
// The window of a top-level window that has the keys while it is active,
// kept while another window is active: the one that gets them back when
// it is active again. 0 when none.
HWND GetFocusWithin(HWND top);

}  // namespace plat

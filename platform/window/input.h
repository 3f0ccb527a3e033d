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

HWND GetFocus();

}  // namespace plat

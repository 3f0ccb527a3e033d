// Mouse cursors: the standard shapes and cursors loaded from .cur and .ico
// files. A cursor is a small id of this module (0 = none), never reused.
// GUI thread only.
#pragma once

#include <string_view>

#include "platform/window/win_types.h"

inline constexpr unsigned IDC_ARROW = 32512;
inline constexpr unsigned IDC_IBEAM = 32513;
inline constexpr unsigned IDC_WAIT = 32514;
inline constexpr unsigned IDC_CROSS = 32515;
inline constexpr unsigned IDC_SIZENWSE = 32642;
inline constexpr unsigned IDC_SIZENESW = 32643;
inline constexpr unsigned IDC_SIZEWE = 32644;
inline constexpr unsigned IDC_SIZENS = 32645;
inline constexpr unsigned IDC_SIZEALL = 32646;
inline constexpr unsigned IDC_HAND = 32649;

namespace plat {

// The shared cursor of a standard shape (the same id on every call); 0 for
// an unknown shape. Shared cursors are never destroyed.
HCURSOR LoadStandardCursor(unsigned idc);
// A cursor file (.cur) with the hot spot its header gives; 0 when the file
// is missing or not a cursor. The path is a system path (CP932).
HCURSOR LoadCursorFromFile(std::string_view path);
// The first image of an icon file (.ico) as a cursor with its hot spot at
// the image's centre, as an icon used as a cursor has; 0 on failure.
HCURSOR LoadIconCursorFromFile(std::string_view path);
bool DestroyCursor(HCURSOR cursor);
bool GetCursorHotSpot(HCURSOR cursor, POINT* hotSpot);

// Shows the cursor now over the window that has the mouse capture, else
// the one under the mouse; 0 hides it. Returns the previous cursor.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// Test hook: the cursor shown last, readable from any thread (while the GUI
// thread is held up in a wait, say).
HCURSOR ShownCursorForTest();
// Mouse position in screen coordinates.
bool GetCursorPos(POINT* point);

}  // namespace plat

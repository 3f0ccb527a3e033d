// Redrawing a window with the windows inside it, as RedrawWindow does.
// GUI thread only.
#pragma once

#include "platform/window/win_types.h"

namespace plat {

// RDW_INVALIDATE adds the whole window to the area to repaint (RDW_ERASE
// with its background erased); RDW_ALLCHILDREN does the same for every
// window inside it, at any depth, shown or hidden (a hidden one repaints
// when it shows again); RDW_UPDATENOW then paints at once what is shown. A
// top-level control's frame is a top-level window of its own. False when
// the window is gone.
inline constexpr UINT RDW_INVALIDATE = 0x0001, RDW_ERASE = 0x0004, RDW_ALLCHILDREN = 0x0080,
                      RDW_UPDATENOW = 0x0100;
bool RedrawWindow(HWND hwnd, UINT flags);

}  // namespace plat

// The fixed system colours and metrics that the layer draws frames and
// standard controls with (the classic look of the window system the program
// was written for). Any thread.
#pragma once

#include "platform/draw/geometry_types.h"

inline constexpr int COLOR_ACTIVECAPTION = 2;
inline constexpr int COLOR_INACTIVECAPTION = 3;
inline constexpr int COLOR_WINDOW = 5;
inline constexpr int COLOR_WINDOWTEXT = 8;
inline constexpr int COLOR_CAPTIONTEXT = 9;
inline constexpr int COLOR_HIGHLIGHT = 13;
inline constexpr int COLOR_HIGHLIGHTTEXT = 14;
inline constexpr int COLOR_BTNFACE = 15;
inline constexpr int COLOR_3DFACE = COLOR_BTNFACE;
inline constexpr int COLOR_BTNSHADOW = 16;
inline constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
inline constexpr int COLOR_GRAYTEXT = 17;
inline constexpr int COLOR_BTNTEXT = 18;
inline constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
inline constexpr int COLOR_BTNHIGHLIGHT = 20;
inline constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
inline constexpr int COLOR_3DDKSHADOW = 21;
inline constexpr int COLOR_3DLIGHT = 22;

inline constexpr int SM_CXSCREEN = 0;
inline constexpr int SM_CYSCREEN = 1;
inline constexpr int SM_CXVSCROLL = 2;
inline constexpr int SM_CYCAPTION = 4;
inline constexpr int SM_CXBORDER = 5;
inline constexpr int SM_CYBORDER = 6;
inline constexpr int SM_CXDLGFRAME = 7;
inline constexpr int SM_CYDLGFRAME = 8;
inline constexpr int SM_CXSIZE = 30;  // caption button
inline constexpr int SM_CYSIZE = 31;
inline constexpr int SM_CXFRAME = 32;
inline constexpr int SM_CYFRAME = 33;
inline constexpr int SM_CXSIZEFRAME = SM_CXFRAME;
inline constexpr int SM_CYSIZEFRAME = SM_CYFRAME;
inline constexpr int SM_CXEDGE = 45;
inline constexpr int SM_CYEDGE = 46;
inline constexpr int SM_CYSMCAPTION = 51;
inline constexpr int SM_CXSMSIZE = 52;  // small caption button
inline constexpr int SM_CYSMSIZE = 53;

namespace plat::ctl {

// The colour of a COLOR_ index; black for an unknown index.
COLORREF GetSysColor(int index);
// The metric of an SM_ index in pixels; 0 for an unknown index. The screen
// size is the primary screen's (1024 x 768 without a GUI application).
int GetSystemMetrics(int index);
// The work area (the screen less the desktop's panels) of the screen that
// holds the point, or of the primary screen; (0, 0, 1024, 768) without a
// GUI application. GUI thread.
RECT GetWorkArea(POINT near);
RECT GetWorkArea();

// Bits per pixel of the primary screen (BITSPIXEL of a screen DC); 0
// without a GUI application. The screen has one colour plane.
int GetScreenBitsPerPixel();

// The version text of the GUI toolkit the layer runs on (it also renders
// the browser control), such as "6.4.2".
const char* ToolkitVersion();

}  // namespace plat::ctl

// The colours and the frame rectangle the engine's drawing tests paint with
// and look for.
#pragma once

#include "platform/draw/geometry_types.h"

inline constexpr COLORREF kCanvas = RGB(10, 20, 30);
inline constexpr COLORREF kWhite = RGB(255, 255, 255), kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0), kBlue = RGB(0, 0, 255);
inline constexpr RECT kFrame{0, 0, 1024, 1024};

// Window-system value types and the packing helpers of message parameters.
//
// Names follow the window system the program was written against, in the
// global namespace like RECT and POINT (platform/draw/geometry_types.h).
// A window handle is an id from the process handle table (0 = none).
#pragma once

#include <cstdint>

#include "platform/draw/geometry_types.h"
#include "platform/handles/handles.h"

using HWND = plat::HandleId;
using UINT = unsigned;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using UINT_PTR = std::uintptr_t;
using HCURSOR = std::uint32_t;  // a cursor of platform/window/cursor.h (0 = none)

constexpr std::uint16_t LoWord(std::uintptr_t v) { return static_cast<std::uint16_t>(v & 0xFFFF); }
constexpr std::uint16_t HiWord(std::uintptr_t v) { return static_cast<std::uint16_t>((v >> 16) & 0xFFFF); }
constexpr LPARAM MakeLParam(int lo, int hi) {
  return static_cast<LPARAM>(static_cast<std::int32_t>((static_cast<std::uint32_t>(lo) & 0xFFFF) |
                                                        ((static_cast<std::uint32_t>(hi) & 0xFFFF) << 16)));
}
constexpr WPARAM MakeWParam(int lo, int hi) {
  return static_cast<WPARAM>((static_cast<std::uint32_t>(lo) & 0xFFFF) | ((static_cast<std::uint32_t>(hi) & 0xFFFF) << 16));
}
// Signed coordinates of a mouse message's lParam.
constexpr int GetXLParam(LPARAM lp) { return static_cast<std::int16_t>(LoWord(static_cast<std::uintptr_t>(lp))); }
constexpr int GetYLParam(LPARAM lp) { return static_cast<std::int16_t>(HiWord(static_cast<std::uintptr_t>(lp))); }
constexpr POINT PointFromLParam(LPARAM lp) { return POINT{GetXLParam(lp), GetYLParam(lp)}; }
// Signed wheel amount of WM_MOUSEWHEEL's wParam (120 per notch).
constexpr int GetWheelDelta(WPARAM wp) { return static_cast<std::int16_t>(HiWord(wp)); }

constexpr int RectWidth(const RECT& r) { return r.right - r.left; }
constexpr int RectHeight(const RECT& r) { return r.bottom - r.top; }
constexpr bool PointInRect(const RECT& r, POINT p) {
  return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

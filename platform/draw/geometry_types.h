// Rectangles, points and colour values in the shape the drawing code uses.
//
// RECT holds four signed 32-bit members. For window rectangles top is above
// bottom (top < bottom) and the right and bottom edges are exclusive. The map
// code also stores geographic rectangles in it: west, north, east, south.
// COLORREF keeps red in the low byte, then green, then blue.
#pragma once

#include <cstdint>

struct RECT {
  int32_t left, top, right, bottom;
};

struct POINT {
  int32_t x, y;
};

using COLORREF = uint32_t;

// Each component is cut to its low byte.
constexpr COLORREF RGB(int r, int g, int b) {
  return static_cast<COLORREF>(r & 0xFF) | (static_cast<COLORREF>(g & 0xFF) << 8) |
         (static_cast<COLORREF>(b & 0xFF) << 16);
}
constexpr uint8_t GetRValue(COLORREF c) { return static_cast<uint8_t>(c & 0xFF); }
constexpr uint8_t GetGValue(COLORREF c) { return static_cast<uint8_t>((c >> 8) & 0xFF); }
constexpr uint8_t GetBValue(COLORREF c) { return static_cast<uint8_t>((c >> 16) & 0xFF); }

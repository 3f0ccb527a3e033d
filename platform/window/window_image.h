// Rendering a window to an image, so tests can check pixels and a person
// can look at a screenshot. GUI thread only.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/window/win_types.h"

namespace plat {

struct WindowImage {
  int width = 0;
  int height = 0;
  std::vector<COLORREF> pixels;  // row by row, top row first
  COLORREF Pixel(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// Paints what is invalid (even when hidden) and renders the window with its
// visible children. False when the window is gone.
bool RenderWindow(HWND hwnd, WindowImage* out);
// The same, written as a PNG file (path in CP932).
bool SaveWindowImage(HWND hwnd, std::string_view pngPath);

}  // namespace plat

namespace plat {

// What the window system shows of a window now, read back from its
// top-level window's surface: nothing is painted for it, so a window that
// was never painted reads back as it appears. False when the window is gone
// or the surface cannot be read.
bool GrabShownWindow(HWND hwnd, WindowImage* out);

}  // namespace plat

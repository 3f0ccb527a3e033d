// Shared pieces of the drawing tests: the GUI application that fonts need,
// canvases (a memory DC holding a colour bitmap) and pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/draw/dc.h"

namespace plat::draw::testing {

inline constexpr COLORREF kWhite = RGB(255, 255, 255);
inline constexpr COLORREF kBlack = RGB(0, 0, 0);
inline constexpr COLORREF kRed = RGB(255, 0, 0);
inline constexpr COLORREF kGreen = RGB(0, 255, 0);
inline constexpr COLORREF kBlue = RGB(0, 0, 255);

// A memory DC with a colour bitmap, filled with `fill`.
struct Canvas {
  std::unique_ptr<DC> dc;
  Bitmap bitmap;
  Canvas(int width, int height, COLORREF fill = kWhite, bool dib = false);
  COLORREF At(int x, int y) const { return bitmap.GetPixel(x, y); }
  std::vector<COLORREF> Pixels() const;
};

// Bounding box of the pixels that differ from `background` (empty when none).
RECT InkBox(const Canvas& c, COLORREF background);
int InkCount(const Canvas& c, COLORREF background);

}  // namespace plat::draw::testing

/*
 * Turns cell numbers into rectangles and draws those cells from a picture and its mask.
 * NumberedCell and GridCell know nothing of the picture's real size, so DrawCell tests the
 * rectangle with CellFits before it touches a pixel. It copies whole cells at original size and
 * colours, and otherwise paints pixel by pixel. KeyedSheet builds sheets that keep the rule the
 * whole-cell copy relies on: black picture pixels wherever the mask is white.
 */
#include "mapctrl/overlays/icons/icon_cells.h"

#include <cmath>
#include <cstdint>
#include <memory>

using plat::draw::Bitmap;
using plat::draw::Brush;
using plat::draw::DC;

namespace iconset {

namespace {

// Refuses NaN, infinity, zero and negative values, and bounds the products that DrawCell casts to
// int.
bool SaneMultiplier(double m) { return std::isfinite(m) && m > 0 && m <= 1000; }

bool Inside(const Bitmap& b, const CellRect& c) {
  if (!b) return false;
  // Summed in 64 bits, so a huge x plus width cannot wrap round and pass as inside.
  const int64_t right = static_cast<int64_t>(c.x) + c.width, bottom = static_cast<int64_t>(c.y) + c.height;
  return c.x >= 0 && c.y >= 0 && c.width > 0 && c.height > 0 && right <= b.Width() && bottom <= b.Height();
}

void PutPixel(Bitmap& b, int x, int y, COLORREF colour) {
  // Rows are stored bottom up: in a picture 32 high, y = 0 is row 31 in memory. Needs a 24-bit DIB
  // section.
  uint8_t* p = b.Bits() + static_cast<std::ptrdiff_t>(b.Height() - 1 - y) * b.Stride() + 3 * x;
  p[0] = GetBValue(colour);
  p[1] = GetGValue(colour);
  p[2] = GetRValue(colour);
}

}  // namespace

std::optional<CellRect> NumberedCell(int cell, int width, int height, int totalWidth) {
  if (cell < 1 || width <= 0 || height <= 0 || totalWidth <= 0) return std::nullopt;
  const int perRow = totalWidth / width;
  if (perRow <= 0) return std::nullopt;
  // Cell 10 of 32 x 32 cells in a width of 256 has 8 to a row, so it lies at x = 32, y = 32.
  const int64_t x = static_cast<int64_t>((cell - 1) % perRow) * width;
  const int64_t y = static_cast<int64_t>((cell - 1) / perRow) * height;
  if (x > INT32_MAX || y > INT32_MAX) return std::nullopt;
  return CellRect{static_cast<int>(x), static_cast<int>(y), width, height};
}

std::optional<CellRect> GridCell(int index) {
  if (index < 0) return std::nullopt;
  return NumberedCell(index + 1, kGridCell, kGridCell, 8 * kGridCell);
}

bool CellFits(const CellSheet& sheet, const CellRect& cell) {
  return Inside(sheet.image, cell) && Inside(sheet.mask, cell);
}

bool DrawCell(DC& dc, const CellSheet& sheet, const CellRect& cell, int x, int y, double mx, double my, int colourMode,
              ColourConvert convert) {
  if (!CellFits(sheet, cell) || !SaneMultiplier(mx) || !SaneMultiplier(my)) return false;
  const int halfW = cell.width / 2, halfH = cell.height / 2;
  if (mx == 1.0 && my == 1.0 && colourMode == 0) {
    std::unique_ptr<DC> source = DC::CreateMemory(&dc);
    if (!source) return false;
    // If the mask is monochrome, the copy takes its colours from the DC: black for 0 bits, white
    // for 1 bits.
    const COLORREF oldText = dc.SetTextColor(RGB(0, 0, 0));
    const COLORREF oldBk = dc.SetBkColor(RGB(255, 255, 255));
    source->SelectBitmap(sheet.mask);
    // AND blackens the opaque pixels and keeps the rest; the OR below then puts the picture into
    // the black and leaves the rest alone.
    dc.BitBlt(x - halfW, y - halfH, cell.width, cell.height, *source, cell.x, cell.y, SRCAND);
    source->SelectBitmap(sheet.image);
    dc.BitBlt(x - halfW, y - halfH, cell.width, cell.height, *source, cell.x, cell.y, SRCPAINT);
    source->SelectBitmap(Bitmap());
    dc.SetBkColor(oldBk);
    dc.SetTextColor(oldText);
    return true;
  }
  for (int r = 0; r < cell.height; ++r) {
    for (int c = 0; c < cell.width; ++c) {
      if (sheet.mask.GetPixel(cell.x + c, cell.y + r) != RGB(0, 0, 0)) continue;
      COLORREF colour = sheet.image.GetPixel(cell.x + c, cell.y + r);
      if (convert != nullptr) colour = convert(colour, colourMode);
      // A pixel's right edge is computed like the next one's left edge, so neighbours meet without
      // gaps. With mx = 1.5 and halfW = 16, column 17 covers x + 1 to x + 3 and column 18 x + 3 to
      // x + 4.
      const RECT px{x + static_cast<int>(mx * (c - halfW)), y + static_cast<int>(my * (r - halfH)),
                    x + static_cast<int>(mx * (c - halfW + 1)), y + static_cast<int>(my * (r - halfH + 1))};
      dc.FillRect(px, Brush::Solid(colour));
    }
  }
  return true;
}

CellSheet KeyedSheet(const Bitmap& picture, COLORREF key) {
  CellSheet sheet;
  if (!picture) return sheet;
  const int w = picture.Width(), h = picture.Height();
  sheet.image = Bitmap::CreateDibSection(w, h);
  sheet.mask = Bitmap::CreateDibSection(w, h);
  // If either bitmap fails, both are dropped; CellFits refuses the empty sheet.
  if (!sheet.image || !sheet.mask) return CellSheet{};
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const COLORREF c = picture.GetPixel(x, y);
      const bool transparent = c == key;
      PutPixel(sheet.image, x, y, transparent ? RGB(0, 0, 0) : c);
      PutPixel(sheet.mask, x, y, transparent ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
  }
  return sheet;
}

}  // namespace iconset

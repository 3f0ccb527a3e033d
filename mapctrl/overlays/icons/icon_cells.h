// Cells of an icon-set picture: where a cell lies, whether it lies inside
// the picture and its mask, and drawing it at a point at any scale.
//
// A sheet is a colour picture and a mask picture of the same layout; in the
// mask a black pixel marks an opaque pixel, and the colour picture is black
// wherever the mask is white. A cell that does not lie wholly inside both
// pictures is bad and draws nothing, whatever the index file says.
//
// Threading: pictures are only read here; any number of threads may draw
// from one sheet at once (pictures are not changed once loaded).
#pragma once

#include <optional>

#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"

namespace iconset {

struct CellSheet {
  plat::draw::Bitmap image, mask;
};

struct CellRect {
  int x = 0, y = 0, width = 0, height = 0;
};

// The colour drawn for a picture colour in a colour mode (0 itself, 1 grey);
// null keeps every colour.
using ColourConvert = COLORREF (*)(COLORREF colour, int mode);

// Cell `cell` (1-based) of cells width x height laid out row by row,
// totalWidth / width to a row; none for a cell below 1, sizes that are not
// positive, or a row narrower than one cell.
std::optional<CellRect> NumberedCell(int cell, int width, int height, int totalWidth);
// Cell `index` (0-based) of the grid of 32 x 32 cells, 8 to a row.
std::optional<CellRect> GridCell(int index);
inline constexpr int kGridCell = 32;

// True when the cell lies inside both pictures of the sheet.
bool CellFits(const CellSheet& sheet, const CellRect& cell);

// Draws the cell with its centre (x - width / 2, y - height / 2 as its
// top-left corner) at (x, y). With both multipliers exactly 1.0 and colour
// mode 0 the mask is copied with AND and the picture with OR; otherwise
// every opaque pixel (c, r) fills the rectangle from
// x + trunc(mx * (c - width / 2)) to x + trunc(mx * (c - width / 2 + 1)), and
// likewise down, with its colour through convert. False, drawing nothing,
// for a bad cell or multipliers that are not a sane size.
bool DrawCell(plat::draw::DC& dc, const CellSheet& sheet, const CellRect& cell, int x, int y, double mx, double my,
              int colourMode = 0, ColourConvert convert = nullptr);

// A sheet made from one picture in which the key colour marks transparent
// pixels: the mask is white there and black elsewhere, and those pixels
// are made black in a copy of the picture. No sheet for no picture.
CellSheet KeyedSheet(const plat::draw::Bitmap& picture, COLORREF key);

// The key colours: of bitmap files drawn as icons, and of own icon pictures.
inline constexpr COLORREF kBitmapFileKey = RGB(248, 248, 248);
inline constexpr COLORREF kIconPictureKey = RGB(255, 153, 255);

}  // namespace iconset

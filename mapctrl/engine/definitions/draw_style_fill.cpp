// Area styles: solid and hatched fills, painted or darkening.
#include <algorithm>
#include <vector>

#include "mapctrl/engine/definitions/draw_style.h"
#include "mapctrl/engine/definitions/draw_style_tables.h"

using plat::draw::Bitmap;
using plat::draw::Brush;
using plat::draw::Pen;

int CDrawStyle::SetFillStyle(DC* dc, int pattern, COLORREF fillColor, COLORREF hatchBack, int penFlag, int penStyle,
                             int penWidth, COLORREF penColor) {
  DeleteFill();
  // Sets the kind to none but keeps the line pens; a line style meant to go with this fill must be
  // set afterwards.
  DeleteFonts();
  dc_ = dc;
  // A pattern outside 0 to 6 leaves the brush empty, and PaintPolygon then draws the outline
  // alone, if there is one.
  if (pattern == 0) {
    fillBrush_ = Brush::Solid(fillColor);
  } else if (int hatch = drawstyle::HatchOf(pattern); hatch >= 0) {
    fillBrush_ = Brush::Hatch(hatch, fillColor);
  }
  if (penFlag != 0 && penWidth > 0) fillPen_ = Pen::Create(drawstyle::PenStyleOf(penStyle), penWidth, penColor);
  pattern_ = pattern;
  fillColor_ = fillColor;
  hatchBack_ = hatchBack;
  fillPenStyle_ = penStyle;
  fillPenWidth_ = penWidth;
  fillPenColor_ = penColor;
  return 1;
}

void CDrawStyle::PaintPolygon(DC& dc, const POINT* points, int count) const {
  const Brush oldBrush = dc.SelectBrush(fillBrush_ ? fillBrush_ : Brush::Null());
  const Pen oldPen = dc.SelectPen(fillPen_ ? fillPen_ : Pen::Create(PS_NULL, 1, 0));
  // The background colour shows only in the gaps of a hatch, and only in OPAQUE mode; with
  // kNoHatchBack the mode is TRANSPARENT and the white set here isn't painted.
  const COLORREF oldColor = dc.SetBkColor(hatchBack_ == kNoHatchBack ? RGB(255, 255, 255) : hatchBack_);
  const int oldMode = dc.SetBkMode(hatchBack_ == kNoHatchBack ? TRANSPARENT : OPAQUE);
  dc.Polygon(points, count);
  dc.SetBkMode(oldMode);
  dc.SetBkColor(oldColor);
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
}

int CDrawStyle::FillPolygon(const POINT* points, int count) {
  if (dc_ == nullptr) return 0;
  if (points != nullptr && count > 0) PaintPolygon(*dc_, points, count);
  return 1;
}

int CDrawStyle::FillPolygonMultiply(const POINT* points, int count, const RECT& clip) {
  if (dc_ == nullptr) return 0;
  if (points == nullptr || count < 1) return 1;
  RECT box{};
  GetPointsBounds(points, count, &box);
  // Widened to 64 bits because the difference of two far-apart coordinates can overflow 32 bits.
  const int64_t boxWidth = int64_t{box.right} - box.left, boxHeight = int64_t{box.bottom} - box.top;
  const int64_t clipWidth = int64_t{clip.right} - clip.left, clipHeight = int64_t{clip.bottom} - clip.top;
  const int width = static_cast<int>(std::min(boxWidth, clipWidth));
  const int height = static_cast<int>(std::min(boxHeight, clipHeight));
  if (width <= 0 || height <= 0) return 1;
  // The bitmap covers the polygon's box, or the clip along an axis where the
  // clip is the smaller of the two.
  const bool fitsX = clipWidth >= boxWidth, fitsY = clipHeight >= boxHeight;
  // A box from 100 to 300 in a clip 800 wide gives a bitmap 200 wide at origin 100, so a point at
  // 150 moves to 50. A box from -50 to 1000 gives a bitmap 800 wide at origin 0, and its points
  // stay where they are.
  const int originX = fitsX ? box.left : 0, originY = fitsY ? box.top : 0;
  std::vector<POINT> moved(points, points + count);
  for (POINT& p : moved) {
    p.x -= originX;
    p.y -= originY;
  }
  Bitmap bitmap = Bitmap::CreateCompatible(*dc_, width, height);
  // Without a bitmap nothing is darkened, yet the result is still 1; 0 is kept for a missing DC.
  if (!bitmap) return 1;
  auto memory = DC::CreateMemory(dc_);
  memory->SelectBitmap(bitmap);
  // White has every bit set, so the AND changes nothing outside the polygon or in unpainted hatch
  // gaps. Inside, a channel of 0xC8 over 0xF0 becomes 0xC0.
  memory->FillRect(RECT{0, 0, width, height}, Brush::Solid(RGB(255, 255, 255)));
  PaintPolygon(*memory, moved.data(), count);
  // White leaves the map as it is; the fill colour darkens it.
  dc_->BitBlt(originX, originY, width, height, *memory, 0, 0, SRCAND);
  return 1;
}

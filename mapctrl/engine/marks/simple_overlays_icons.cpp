// The result icons of the icon-info block with the blinking marker, and the
// point list.
#include "mapctrl/engine/marks/simple_overlays_icons.h"

#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/controls/icon.h"
#include "platform/dialog/resources.h"
#include "platform/draw/dc.h"

using plat::draw::Bitmap;
using plat::draw::Brush;
using plat::draw::DC;

namespace {

int Scaled(int length, double m) { return static_cast<int>(length * m); }

POINT ToWindow(int32_t lon, int32_t lat, const OverlayView& view, const RECT& r, double scale) {
  int32_t x = 0, y = 0;
  ConvLonlatToWindow(lon, lat, view.lon, view.lat, r, scale, &x, &y);
  return {x, y};
}

// An icon resource with its top-left corner 16 pixels left of and above p.
void DrawMarkIcon(DC& dc, int id, POINT p) {
  if (const HICON icon = plat::dlg::LoadResourceIcon(id); icon != 0) plat::ctl::DrawIcon(dc, p.x - 16, p.y - 16, icon);
}

void DrawBlinkBrackets(DC& dc, POINT p, int size) {
  const BlinkBrackets k = BlinkBracketsFor(size);
  DrawCornerMark(dc, p.x - k.a, p.y - k.a, k.arm, 0);
  DrawCornerMark(dc, p.x - k.a, p.y + k.b, k.arm, 1);
  DrawCornerMark(dc, p.x + k.b, p.y - k.a, k.arm, 2);
  DrawCornerMark(dc, p.x + k.b, p.y + k.b, k.arm, 3);
}

// Draws a record's downloaded icon; its size, or 0 when it could not be
// drawn (unknown number, or the file failed). Needs a picture source.
int DrawDownloadedIcon(DC& dc, const IconInfoItem& rec, POINT p, int colourMode, double xm, double ym,
                       const IconInfoInputs& in) {
  if (in.iconList == nullptr) return 0;
  const auto it = in.iconList->find(rec.iconNumber);
  if (it == in.iconList->end()) return 0;
  const int size = it->second.width;
  if (in.pictures->DrawBitmapFile(it->second.path, dc, p.x, p.y, size, size, colourMode, xm, ym) != 1) return 0;
  return size > 0 ? size : 1;
}

void DrawResultIcons(DC& dc, const OverlayView& view, const RECT& r, double scale, int colourMode, double xm,
                     double ym, const IconInfoInputs& in, const IconInfoItems& block) {
  if (block.refLon != 0 && block.refLat != 0)
    DrawMarkIcon(dc, kReferenceMarkIcon, ToWindow(block.refLon, block.refLat, view, r, scale));
  const bool marker = in.previewMul == 1.0 && BlinkMarkerShown(in.blinkCounter);
  for (const IconInfoItem& rec : block.records) {
    const POINT p = ToWindow(rec.lon, rec.lat, view, r, scale);
    int downloaded = 0;
    // Without a picture source the built-in icon stands in, and the record keeps its number.
    if (rec.iconNumber >= kFirstDownloadedIconId && in.pictures != nullptr) {
      downloaded = DrawDownloadedIcon(dc, rec, p, colourMode, xm, ym, in);
      // A downloaded icon that cannot be drawn falls back to its built-in icon for good.
      if (downloaded == 0) ClearDownloadedIcon(in.iconInfo, rec);
    }
    if (downloaded == 0 && in.strip != nullptr)
      DrawStripCell(dc, *in.strip, IconStripCell(rec.iconIndex), p.x, p.y, colourMode, xm, ym);
    if (marker && rec.lon == in.blinkLon && rec.lat == in.blinkLat) {
      if (downloaded != 0)
        DrawBlinkBrackets(dc, p, downloaded);
      else
        DrawMarkIcon(dc, kBlinkMarkIcon, p);
    }
  }
}

}  // namespace

bool BlinkMarkerShown(int counter) { return counter % 2 == 0 && !BlinkTimerExpired(counter); }
bool BlinkTimerExpired(int counter) { return counter > 11; }

BlinkBrackets BlinkBracketsFor(int size) {
  if (size <= 16) return {10, 9, 5};
  if (size <= 24) return {14, 13, 7};
  return {18, 17, 9};
}

void DrawStripCell(DC& dc, const IconStrip& strip, int cell, int x, int y, int colourMode, double xm, double ym) {
  if (!strip || cell < 1 || cell > kIconStripCells) return;
  const int sx = (cell - 1) * kIconCellSize;
  const int half = kIconCellSize / 2;
  if (xm == 1.0 && ym == 1.0 && colourMode == 0) {
    // Mask by AND, then the strip (black where transparent) by OR.
    auto source = DC::CreateMemory(&dc);
    const COLORREF oldText = dc.SetTextColor(RGB(0, 0, 0));
    const COLORREF oldBk = dc.SetBkColor(RGB(255, 255, 255));
    source->SelectBitmap(strip.mask);
    dc.BitBlt(x - half, y - half, kIconCellSize, kIconCellSize, *source, sx, 0, SRCAND);
    source->SelectBitmap(strip.colour);
    dc.BitBlt(x - half, y - half, kIconCellSize, kIconCellSize, *source, sx, 0, SRCPAINT);
    source->SelectBitmap(Bitmap());
    dc.SetBkColor(oldBk);
    dc.SetTextColor(oldText);
    return;
  }
  // Pixel by pixel: each opaque pixel as a rectangle of the multipliers' size.
  const int left = x - Scaled(half, xm), top = y - Scaled(half, ym);
  for (int r = 0; r < kIconCellSize; ++r) {
    for (int c = 0; c < kIconCellSize; ++c) {
      if (strip.mask.GetPixel(sx + c, r) != RGB(0, 0, 0)) continue;
      const RECT px{left + Scaled(c, xm), top + Scaled(r, ym), left + Scaled(c + 1, xm), top + Scaled(r + 1, ym)};
      dc.FillRect(px, Brush::Solid(ConvColorMode(strip.colour.GetPixel(sx + c, r), colourMode)));
    }
  }
}

int DrawIconInfo(DC& dc, const OverlayView& view, double scale, int colourMode, double xm, double ym,
                 const RECT* rect, const IconInfoInputs& in, bool* stopBlinkTimer) {
  if (stopBlinkTimer != nullptr) *stopBlinkTimer = false;
  if (scale == 0.0) scale = view.scale;
  const RECT r = rect != nullptr ? *rect : view.client;
  if (const auto block = ParseIconInfoBlock(in.iconInfo)) {
    DrawResultIcons(dc, view, r, scale, colourMode, xm, ym, in, *block);
    if (stopBlinkTimer != nullptr) *stopBlinkTimer = BlinkTimerExpired(in.blinkCounter);
  }
  if (in.pictures == nullptr) return 0;
  if (const auto points = ParsePointListBlock(in.pointList)) {
    for (const PointListItem& rec : *points) {
      const POINT p = ToWindow(rec.lon, rec.lat, view, r, scale);
      in.pictures->DrawPointListImage(dc, p.x, p.y, rec.imageId, colourMode, xm, ym);
    }
  }
  return 0;
}

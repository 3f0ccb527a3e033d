#include "app/frame/map_view_layout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFloatingMargin = 15;
// The print preview's area starts this far right of the column; 20 pixels
// stay free above and below it, and 20 on each side of the page.
constexpr int kPreviewAreaLeft = 25, kPreviewAreaTopBottom = 20, kPreviewSideMargins = 40;

RECT Rect(int x, int y, int width, int height) { return RECT{x, y, x + width, y + height}; }

bool NoPaletteOpen(int palette) { return palette == -1 || palette == 39; }

// The tickers, the control and the zoom bar for a map starting at x and
// ending at right; the top ticker and the traffic ticker reach the client's
// right edge over the zoom bar.
void PlaceMap(const MapViewState& s, int x, int right, MapViewLayout& out) {
  const int top = s.telopShown ? kMapViewTickerHeight : 0;
  const int bottom = s.vicsTelopShown ? kMapViewTickerHeight : 0;
  if (s.telopShown) out.telop = Rect(x, 0, s.clientWidth - x, kMapViewTickerHeight);
  if (s.vicsTelopShown)
    out.vicsTelop = Rect(x, s.clientHeight - kMapViewTickerHeight, s.clientWidth - x, kMapViewTickerHeight);
  out.control = Rect(x, top, right - x, s.clientHeight - top - bottom);
  out.zoom = Rect(s.clientWidth - kMapViewZoomWidth, top, kMapViewZoomWidth, s.clientHeight - top - bottom);
  out.columnRightLimit = s.clientWidth - kMapViewColumnRightMargin;
}

int FloatingTop(const MapViewState& s) { return s.telopShown ? kFloatingMargin + kMapViewTickerHeight : kFloatingMargin; }

}  // namespace

MapViewLayout LayoutOnResize(const MapViewState& s) {
  MapViewLayout out;
  const int right = s.clientWidth - kMapViewZoomWidth;
  if (!s.columnShown) {
    PlaceMap(s, 0, right, out);
    out.columnWidth = s.columnWidth;
    return out;
  }
  // The share is measured before the resize; a view that has no widths yet
  // gives the minimum column.
  const int before = s.columnWidth + s.controlWidth + kMapViewSplitterWidth;
  const double ratio = before > 0 ? static_cast<double>(s.columnWidth) / before : 0.0;
  const int share = static_cast<int>(std::lround(ratio * (s.clientWidth - kMapViewZoomWidth)));
  int width = share;
  if (width < kMapViewColumnMin) {
    width = kMapViewColumnMin;
  } else if (width > s.clientWidth - kMapViewColumnRightMargin - 3) {
    width = s.clientWidth - kMapViewColumnRightMargin - 3;
  }
  out.column = Rect(0, 0, width, s.clientHeight);
  const int x = s.iconChangeFromMenu ? 0 : width + kMapViewSplitterWidth;
  PlaceMap(s, x, right, out);
  out.columnWidth = share;
  out.floating = POINT{x + kFloatingMargin, FloatingTop(s)};
  return out;
}

int SplitterReleasePosition(const MapViewState& s, int x) {
  int position = std::clamp(x, kMapViewColumnMin, std::max(kMapViewColumnMin, s.clientWidth - kMapViewColumnRightMargin));
  if (NoPaletteOpen(s.palette) && !s.iconChangeFromMenu && !s.groupWindowVisible) position = 0;
  return position;
}

MapViewLayout LayoutAfterDrag(const MapViewState& s, int position) {
  MapViewLayout out;
  const int width = std::max(0, position - 3);
  out.column = Rect(0, 0, width, s.clientHeight);
  const int right = s.clientWidth - kMapViewZoomWidth - 3;
  PlaceMap(s, position + 3, right, out);
  const bool atEdge = NoPaletteOpen(s.palette) || (s.iconChangeFromMenu && s.palette == 31);
  out.floating = POINT{atEdge ? kFloatingMargin : position + 3 + kFloatingMargin, FloatingTop(s)};
  out.columnWidth = width;  // position - 3, never below 0 (the map then starts at x = 3)
  return out;
}

MapViewLayout LayoutWithoutColumn(const MapViewState& s) {
  MapViewLayout out;
  PlaceMap(s, 0, s.clientWidth - kMapViewZoomWidth, out);
  out.floating = POINT{kFloatingMargin, FloatingTop(s)};
  out.columnWidth = s.columnWidth;
  return out;
}

int SplitterLineX(int x, int low, int high) {
  if (x < low) return low + 3;
  if (x > high) return high - 3;
  return x;
}

RECT PrintPreviewArea(const MapViewState& s, int columnWidth) {
  return RECT{columnWidth + kPreviewAreaLeft, kPreviewAreaTopBottom, s.clientWidth - kMapViewZoomWidth,
              s.clientHeight - kPreviewAreaTopBottom};
}

PrintPreviewLayout PlacePrintPreview(const RECT& area, const PrintPage& page, int screenDpiX, int screenDpiY) {
  PrintPreviewLayout out;
  const int areaWidth = area.right - area.left, areaHeight = area.bottom - area.top;
  if (page.paperWidth <= 0 || page.paperHeight <= 0 || areaWidth <= kPreviewSideMargins || areaHeight <= 0) return out;
  // The page at the area's width, or 90% of its height when it would be taller.
  double width = areaWidth - kPreviewSideMargins;
  double height = width * page.paperHeight / page.paperWidth;
  if (height > areaHeight * 0.9) {
    height = areaHeight * 0.9;
    width = height * page.paperWidth / page.paperHeight;
  }
  const double left = area.left + (areaWidth - width) / 2, top = area.top + (areaHeight - height) / 2;
  const double f = width / page.paperWidth;  // screen pixels per printer pixel
  const auto x = [&](double printer) { return static_cast<int>(std::lround(left + printer * f)); };
  const auto y = [&](double printer) { return static_cast<int>(std::lround(top + printer * f)); };
  out.page = RECT{x(0), y(0), x(page.paperWidth), y(page.paperHeight)};
  out.printable = RECT{x(page.offsetX), y(page.offsetY), x(page.offsetX + page.printableWidth),
                       y(page.offsetY + page.printableHeight)};

  // The map rectangle as the print job lays it out, in printer pixels from
  // the printable area's corner: the margins beyond the printer's own, then
  // the title and the comment, each with 3 pixels of space.
  const auto inward = [](double margin, double minimum, int res, int mm) {
    return mm > 0 ? static_cast<int>((margin - minimum) * res / mm) : 0;
  };
  int x0 = inward(page.margins[0], page.minHorizontal, page.printableWidth, page.widthMm);
  int x1 = page.printableWidth - inward(page.margins[1], page.minHorizontal, page.printableWidth, page.widthMm);
  int y0 = inward(page.margins[2], page.minVertical, page.printableHeight, page.heightMm);
  int y1 = page.printableHeight - inward(page.margins[3], page.minVertical, page.printableHeight, page.heightMm);
  const auto band = [&](int top, int bottom) {
    return RECT{x(page.offsetX + x0), y(page.offsetY + top), x(page.offsetX + x1), y(page.offsetY + bottom)};
  };
  const int th = page.titleHeight, ch = page.commentHeight;
  const int bottom = y1;  // the comment below the map starts from the bottom margin
  if (th > 0 && (page.layout == 1 || page.layout == 3)) {
    out.titleBand = band(y0, y0 + th);
    y0 += th + 3;
  } else if (th > 0 && page.layout == 4) {
    out.titleBand = band(y1 - th, y1);
    y1 -= th + 3;
  }
  if (ch > 0 && (page.layout == 2 || page.layout == 3)) {
    out.commentBand = band(bottom - ch, bottom);
    y1 -= ch + 3;
  } else if (ch > 0 && page.layout == 4) {
    out.commentBand = band(y0, y0 + ch);
    y0 += ch + 3;
  }
  out.map = band(y0, y1);
  // The job writes the attribution at 12 screen pixels times its whole
  // printer-to-screen factor, ending that factor inside the map's
  // lower-right corner.
  const int jobFactor = screenDpiX > 0 ? page.logPixelsX / screenDpiX : 0;
  out.attributionCorner = POINT{x(page.offsetX + x1 - jobFactor), y(page.offsetY + y1 - jobFactor)};
  out.attributionPrinterHeight = 12 * jobFactor;
  out.pageScale = f;
  // The printer draws the map at its resolution's ratio to the screen's, in
  // whole printer pixels per screen pixel (at least 1); the preview shows
  // the same ground in its fewer pixels.
  const int ratio = std::max({1, screenDpiX > 0 ? page.logPixelsX / screenDpiX : 1,
                              screenDpiY > 0 ? page.logPixelsY / screenDpiY : 1});
  out.previewMul = 1.0 / f / ratio;
  return out;
}

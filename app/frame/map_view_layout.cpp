#include "app/frame/map_view_layout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr int kFloatingMargin = 15;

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
  if (NoPaletteOpen(s.palette) && !s.iconChangeFromMenu) position = 0;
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

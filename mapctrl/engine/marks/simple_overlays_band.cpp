// The rubber band and the pin and centre marks.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>
#include <vector>

#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/marks/simple_overlays.h"
#include "platform/dialog/resources.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using plat::draw::Brush;
using plat::draw::DC;
using plat::draw::Pen;

namespace {

constexpr int32_t kBandLimit = 10000;

// Brings a coordinate beyond +-10,000 back to the limit and scales the
// other coordinate of the point by the same factor.
// Magnitudes are taken in 64 bits: a point of a view that has no scale yet
// sits at INT32_MIN, whose magnitude has no 32-bit value.
POINT LimitPoint(int32_t x, int32_t y) {
  // Scaling both coordinates by one factor keeps the point's direction from the window origin:
  // (-20000, 5000) becomes (-10000, 2500).
  if (std::abs(int64_t{x}) > kBandLimit) {
    const double f = static_cast<double>(kBandLimit) / static_cast<double>(std::abs(int64_t{x}));
    x = x > 0 ? kBandLimit : -kBandLimit;
    y = static_cast<int32_t>(y * f);
  }
  // This works on the values left by the first step and can only shrink x further, so both end
  // within the limit. (40000, 60000) first becomes (10000, 15000), then (6666, 10000).
  if (std::abs(int64_t{y}) > kBandLimit) {
    const double f = static_cast<double>(kBandLimit) / static_cast<double>(std::abs(int64_t{y}));
    y = y > 0 ? kBandLimit : -kBandLimit;
    x = static_cast<int32_t>(x * f);
  }
  return {x, y};
}

int BandLength(int length, double m) { return static_cast<int>(length * m); }

// The label's box begins 32 scaled pixels above the point, the same height as the top of the pin.
// The text is white on a transparent background, so the pin has to be painted before it.
void DrawPointLabel(DC& dc, POINT p, const std::string& label, double xm, double ym) {
  plat::draw::FontSpec spec;
  // A very small multiplier would truncate the height to 0, which GDI reads as a request for its
  // default font height.
  spec.height = std::max(1, BandLength(10, ym));
  spec.weight = FW_BOLD;
  spec.face = "ＭＳ ゴシック"_sj;
  const plat::draw::Font oldFont = dc.SelectFont(plat::draw::Font::Create(spec));
  const COLORREF oldColour = dc.SetTextColor(RGB(255, 255, 255));
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  RECT box{p.x - BandLength(6, xm), p.y - BandLength(32, ym), p.x + BandLength(26, xm), p.y - BandLength(16, ym)};
  dc.DrawText(label, box, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldColour);
  dc.SelectFont(oldFont);
}

}  // namespace

// The start is tested first, so a band of one point is labelled "S". Three points give "S", "1",
// "E".
std::string RubberBandLabel(int index, int count) {
  if (index == 0) return "S";
  if (index == count - 1) return "E";
  return std::to_string(index);
}

int DrawRubberBand(DC& dc, const RubberBand& band, const CMapMarks& marks, POINT cursor, const OverlayView& view,
                   int32_t lon, int32_t lat, int colourMode, const RECT& rect, double scale, double xm, double ym) {
  const int count = static_cast<int>(std::min<std::size_t>(band.points.size(), kMaxRubberPoints));
  // Leaving on an empty band protects the uses of pts[0] and pts[count - 1] below.
  if (band.type == -1 || count == 0) return 0;
  RECT r = rect;
  // A scale of 0.0 replaces the rectangle along with the scale, but the centre still comes from
  // lon and lat, not from the view.
  if (scale == 0.0) {
    r = view.client;
    scale = view.scale;
  }
  // The band's points and room for the cursor and the closing point.
  std::vector<POINT> pts;
  pts.reserve(count + 2);
  for (int i = 0; i < count; ++i) {
    int32_t x = 0, y = 0;
    ConvLonlatToWindow(band.points[i].x, band.points[i].y, lon, lat, r, scale, &x, &y);
    pts.push_back(LimitPoint(x, y));
  }
  const COLORREF colour = ConvColorMode(band.colour, colourMode);
  const Pen oldPen = dc.SelectPen(Pen::Create(PS_SOLID, 3, colour));
  if (band.type == 1) {
    if (band.inputActive) {
      dc.Polyline(pts.data(), count);
      // Polyline neither uses nor moves the current position, so the segment to the cursor needs
      // its own starting point.
      dc.MoveTo(pts[count - 1].x, pts[count - 1].y);
      dc.LineTo(cursor.x, cursor.y);
    } else if (band.style & 0x2) {
      dc.Polyline(pts.data(), count);
    }
    // For a line the vertex marks depend on neither inputActive nor style bit 0x2; those decide
    // only about the connecting line. Each pin is drawn after its vertex mark and before its
    // label, so the later ones lie on top.
    for (int i = 0; i < count; ++i) {
      DrawVertexMark(dc, pts[i], xm, ym);
      if (band.style & 0x1) {
        marks.DrawPinMark(dc, pts[i].x, pts[i].y, colourMode, xm, ym);
        DrawPointLabel(dc, pts[i], RubberBandLabel(i, count), xm, ym);
      }
    }
  } else if (band.type == 2) {
    const Brush oldBrush = dc.SelectBrush(Brush::Hatch(HS_BDIAGONAL, colour));
    // In transparent mode the gaps of the hatch are left unpainted, so the map stays visible
    // inside the area.
    const int oldMode = dc.SetBkMode(TRANSPARENT);
    if (band.inputActive) {
      // The cursor becomes a provisional last corner. With three points the polygon gets five
      // entries: the points, the cursor at index 3 and the closing copy. The mark loop therefore
      // includes index count but not the closing copy.
      pts.push_back(cursor);
      pts.push_back(pts[0]);
      dc.Polygon(pts.data(), count + 2);
      for (int i = 0; i <= count; ++i) DrawVertexMark(dc, pts[i], 1.0, 1.0);
    } else if (band.style & 0x2) {
      pts.push_back(pts[0]);
      dc.Polygon(pts.data(), count + 1);
      for (int i = 0; i < count; ++i) DrawVertexMark(dc, pts[i], xm, ym);
    }
    dc.SetBkMode(oldMode);
    dc.SelectBrush(oldBrush);
  }
  dc.SelectPen(oldPen);
  return 0;
}

void CMapMarks::Release() {
  pin_ = Mark{};
  centre_ = Mark{};
}

int CMapMarks::LoadPinMark() { return pin_.Load(plat::dlg::LoadResourceBitmap(kPinResource)); }
int CMapMarks::LoadCentreMark() { return centre_.Load(plat::dlg::LoadResourceBitmap(kCentreResource)); }

int CMapMarks::Mark::Load(const plat::draw::Bitmap& picture) {
  *this = Mark{};
  // A missing or too small picture returns 0 and leaves the mark as just reset, so an earlier
  // picture does not survive a failed load. From a larger picture only the top left square is
  // read.
  if (!picture || picture.Width() < kSize || picture.Height() < kSize) return 0;
  for (int r = 0; r < kSize; ++r) {
    for (int c = 0; c < kSize; ++c) {
      const COLORREF colour = picture.GetPixel(c, r);
      // Opacity is kept apart from the colour because key pixels are stored as black, which a
      // visible pixel may have as well.
      opaque[r * kSize + c] = colour != kMarkKeyColour;
      colours[r * kSize + c] = colour == kMarkKeyColour ? RGB(0, 0, 0) : colour;
    }
  }
  loaded = true;
  return 1;
}

void CMapMarks::Mark::Draw(DC& dc, int left, int top, int colourMode, double xm, double ym) const {
  // Multipliers of zero or less have to stop here, since DrawReduced divides by them.
  if (!loaded || xm <= 0 || ym <= 0) return;
  // One multiplier below 1.0 is enough to send both axes through the averaging path.
  if (xm < 1.0 || ym < 1.0) {
    DrawReduced(dc, left, top, colourMode, xm, ym);
    return;
  }
  // Each picture pixel covers the device pixels from its scaled edge to the next one's.
  for (int r = 0; r < kSize; ++r) {
    for (int c = 0; c < kSize; ++c) {
      if (!opaque[r * kSize + c]) continue;
      // Neighbouring cells share their truncated edge, so no gaps or overlaps arise. At 1.5 the
      // first three columns cover 0 to 1, 1 to 3 and 3 to 4; with multipliers of at least 1.0 no
      // cell is empty.
      const RECT cell{left + BandLength(c, xm), top + BandLength(r, ym), left + BandLength(c + 1, xm),
                      top + BandLength(r + 1, ym)};
      dc.FillRect(cell, Brush::Solid(ConvColorMode(colours[r * kSize + c], colourMode)));
    }
  }
}

void CMapMarks::Mark::DrawReduced(DC& dc, int left, int top, int colourMode, double xm, double ym) const {
  // Smaller than the picture (a page preview): each device pixel shows the
  // mean colour of the picture pixels it covers, when at least half of them
  // are opaque, so that a line of the mark one pixel thin stays in sight.
  const int width = std::max(1, BandLength(kSize, xm)), height = std::max(1, BandLength(kSize, ym));
  // Gives the half-open range of picture pixels that device pixel d touches. Ranges may overlap:
  // at 0.75, pixel 0 takes 0 to 2 and pixel 1 takes 1 to 3. The bounds keep at least one picture
  // pixel in the range and stop it at kSize. An axis at 2.0 works too: pixels 0 and 1 both take 0
  // to 1.
  const auto span = [](int d, double m) {
    const int from = std::min(kSize - 1, static_cast<int>(std::floor(d / m)));
    return std::pair{from, std::clamp(static_cast<int>(std::ceil((d + 1) / m)), from + 1, kSize)};
  };
  for (int y = 0; y < height; ++y) {
    const auto [r0, r1] = span(y, ym);
    for (int x = 0; x < width; ++x) {
      const auto [c0, c1] = span(x, xm);
      int n = 0, red = 0, green = 0, blue = 0;
      for (int r = r0; r < r1; ++r)
        for (int c = c0; c < c1; ++c)
          if (opaque[r * kSize + c]) {
            const COLORREF colour = colours[r * kSize + c];
            ++n, red += GetRValue(colour), green += GetGValue(colour), blue += GetBValue(colour);
          }
      // Of a 2 by 2 patch, two opaque pixels are enough to draw and one is not. The mean divides
      // by n alone, so the black stored for transparent pixels does not darken it.
      if (n == 0 || 2 * n < (r1 - r0) * (c1 - c0)) continue;
      const COLORREF mean = RGB(red / n, green / n, blue / n);
      dc.FillRect(RECT{left + x, top + y, left + x + 1, top + y + 1}, Brush::Solid(ConvColorMode(mean, colourMode)));
    }
  }
}

void CMapMarks::DrawPinMark(DC& dc, int x, int y, int colourMode, double xm, double ym) const {
  // The given position falls on the picture's point 4 across and 32 down, both scaled, so the mark
  // keeps its place on the map at any multiplier.
  pin_.Draw(dc, x - BandLength(4, xm), y - BandLength(32, ym), colourMode, xm, ym);
}

void CMapMarks::DrawCentreMark(DC& dc, int x, int y, int colourMode, double xm, double ym) const {
  // The given position falls 16 scaled pixels in from the left and top edges.
  centre_.Draw(dc, x - BandLength(16, xm), y - BandLength(16, ym), colourMode, xm, ym);
}

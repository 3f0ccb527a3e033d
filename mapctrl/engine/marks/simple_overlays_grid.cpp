// The longitude and latitude rulers along the top and left edges, or the
// grid lines over the whole rectangle. Each ruler starts with a corner text
// (the position of its first pixel) on a black band of its own; a tick's
// label that would run into that text is left out, so no part of it shows
// beside or over the corner text.
#include <cstdio>

#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/marks/simple_overlays.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using plat::draw::Brush;
using plat::draw::DC;
using plat::draw::Pen;

namespace {

// Draws longitude and latitude marks over a map rectangle, in thousandths of an arc second
// (3600000 to a degree). DrawLonlatGrid turns two window points into map positions, takes a step
// from LonlatGridSpacing and walks its multiples between them, converting each back to a pixel
// column or row. Longitudes come first with level text, then latitudes with text turned upwards.
// In ruler mode LonlatRulerLabel gives the labels their text and colour.
constexpr int32_t kDegree = 3600000;
constexpr int32_t kMinute = 60000;
constexpr COLORREF kRulerGreen = RGB(0, 255, 0);
constexpr COLORREF kRulerDarkGreen = RGB(0, 170, 0);
constexpr int kBand = 15;

// A format with a single conversion ignores b, and snprintf cuts a result longer than 63
// characters to fit the buffer.
std::string FormatGrid(const char* format, int a, int b = 0) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, format, a, b);
  return buffer;
}

// The angle is in tenths of a degree: 0 for level text, 900 for text reading upwards.
plat::draw::Font RulerFont(int escapement) {
  plat::draw::FontSpec spec;
  spec.height = 12;
  spec.weight = FW_BOLD;
  spec.escapement = escapement;
  spec.orientation = escapement;
  spec.face = "ＭＳ ゴシック"_sj;
  return plat::draw::Font::Create(spec);
}

}  // namespace

// The steps are 10 degrees, then 30, 5 and 1 minutes, then 30 and 10 seconds. Only the first limit
// is exclusive: exactly 3000000 gives 30 minutes.
int32_t LonlatGridSpacing(double scale) {
  if (scale > 3000000) return 36000000;
  if (scale >= 300000) return 1800000;
  if (scale >= 50000) return 300000;
  if (scale >= 15000) return 60000;
  if (scale >= 8000) return 30000;
  return 10000;
}

std::string LonlatRulerLabel(int32_t v, bool longitude, COLORREF* colour) {
  std::string text;
  COLORREF c = kRulerDarkGreen;
  // Degrees are tested first because a whole degree is also a whole minute. Only the last unit is
  // shown: 488100000 (135 degrees 35 minutes) gives 35 minutes.
  if (v % kDegree == 0) {
    int d = v / kDegree;
    // Longitudes past 180 degrees are counted back from 360, so 190 is shown as 170.
    if (longitude && d >= 180) d = 360 - d;
    text = FormatGrid("%d°"_sj, d);
    c = kRulerGreen;
  } else if (v % kMinute == 0) {
    text = FormatGrid("%d′"_sj, (v % kDegree) / kMinute);
  } else {
    text = FormatGrid("%d″"_sj, (v % kMinute) / 1000);
  }
  if (colour) *colour = c;
  return text;
}

int DrawLonlatGrid(DC& dc, const RECT& r, int32_t lon, int32_t lat, double scale, int ruler) {
  const plat::draw::Font oldFont = dc.SelectFont(RulerFont(0));
  const Pen oldPen = dc.SelectPen(Pen::Create(PS_SOLID, 1, ruler ? kRulerGreen : RGB(0, 0, 0)));
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc.SetTextColor(kRulerGreen);
  const unsigned oldAlign = dc.SetTextAlign(TA_LEFT | TA_BOTTOM);
  if (ruler) {
    dc.FillRect(RECT{r.left, r.top, r.right, kBand}, Brush::Solid(RGB(0, 0, 0)));
    dc.FillRect(RECT{r.left, r.top, kBand, r.bottom}, Brush::Solid(RGB(0, 0, 0)));
  }
  int32_t lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  ConvWindowToLonlat(kBand, kBand, lon, lat, r, scale, 0, &lon1, &lat1);
  ConvWindowToLonlat(r.right, r.bottom, lon, lat, r, scale, 0, &lon2, &lat2);
  const int32_t s = LonlatGridSpacing(scale);

  const std::string lonCorner = FormatGrid("E %d°%d′"_sj, lon1 / kDegree, (lon1 % kDegree) / kMinute);
  const int lonCornerEnd = kBand + dc.GetTextExtent(lonCorner).cx;
  // Starts at the first multiple of s beyond lon1: 486010000 with a step of 60000 gives 486060000.
  // The 64-bit sums cannot overflow near the int32_t limit.
  for (int64_t L = (static_cast<int64_t>(lon1) + s) / s * s; L < lon2; L += s) {
    int32_t x = 0, y = 0;
    ConvLonlatToWindow(static_cast<int32_t>(L), lat1, lon, lat, r, scale, &x, &y);
    if (ruler) {
      dc.MoveTo(x, 0);
      dc.LineTo(x, kBand);
      if (x + 5 < lonCornerEnd) continue;  // the label would start under the corner text
      COLORREF colour = 0;
      const std::string label = LonlatRulerLabel(static_cast<int32_t>(L), true, &colour);
      dc.SetTextColor(colour);
      dc.TextOut(x + 5, 13, label);
    } else {
      dc.MoveTo(x, 0);
      dc.LineTo(x, r.bottom);
    }
  }
  if (ruler) {
    // Painted after the loop so that it wipes the ticks drawn where the corner text goes.
    dc.FillRect(RECT{kBand, 0, lonCornerEnd, kBand}, Brush::Solid(RGB(0, 0, 0)));
    dc.SetTextColor(kRulerGreen);
    dc.TextOut(kBand, 13, lonCorner);
  }

  dc.SelectFont(RulerFont(900));
  dc.SetTextAlign(TA_LEFT | TA_TOP);
  // The turned texts run upwards from their point.
  const std::string latCorner = FormatGrid("N %d°%d′"_sj, lat1 / kDegree, (lat1 % kDegree) / kMinute);
  const int latCornerEnd = kBand + dc.GetTextExtent(latCorner).cx;
  // Latitude decreases down the window, so the walk starts at the multiple above lat1 and
  // subtracts.
  for (int64_t T = (static_cast<int64_t>(lat1) + s) / s * s; T > lat2; T -= s) {
    int32_t x = 0, y = 0;
    ConvLonlatToWindow(lon1, static_cast<int32_t>(T), lon, lat, r, scale, &x, &y);
    if (ruler) {
      dc.MoveTo(0, y);
      dc.LineTo(kBand, y);
      COLORREF colour = 0;
      const std::string label = LonlatRulerLabel(static_cast<int32_t>(T), false, &colour);
      // The label runs up from y - 5 by its text length. With latCornerEnd at 63 and an 18-pixel
      // label, y must be at least 86; the tick itself is already drawn.
      if (y - 5 - dc.GetTextExtent(label).cx < latCornerEnd) continue;  // it would reach into the corner text
      dc.SetTextColor(colour);
      dc.TextOut(0, y - 5, label);
    } else {
      dc.MoveTo(0, y);
      dc.LineTo(r.right, y);
    }
  }
  if (ruler) {
    dc.FillRect(RECT{0, kBand, kBand, latCornerEnd}, Brush::Solid(RGB(0, 0, 0)));
    dc.SetTextColor(kRulerGreen);
    dc.TextOut(0, latCornerEnd, latCorner);
  }
  // The DC belongs to the caller, so its earlier settings and objects go back in. oldFont predates
  // both ruler fonts.
  dc.SetTextAlign(oldAlign);
  dc.SetTextColor(oldColour);
  dc.SetBkMode(oldMode);
  dc.SelectPen(oldPen);
  dc.SelectFont(oldFont);
  return 0;
}

// The scale bar, the readout, corner brackets, vertex marks and the texts
// of the overlays and the pop-up.
#include "mapctrl/engine/marks/simple_overlays.h"

#include <cmath>
#include <cstdio>

#include "app/common/geometry.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;
using plat::draw::Brush;
using plat::draw::DC;
using plat::draw::Font;
using plat::draw::FontSpec;
using plat::draw::Pen;

namespace {

constexpr COLORREF kBoxEdge = RGB(128, 128, 128);
constexpr COLORREF kPopupGround = RGB(255, 255, 150);

// The cast drops the fraction, so Mul(15, 1.5) gives 22, and a length scaled below one pixel
// becomes 0. Edges that must meet have to be computed from the same product.
int Mul(int length, double m) { return static_cast<int>(length * m); }

// The text is cut at 127 bytes, since the buffer also holds the terminator. The values go through
// C varargs, so a std::string has to be passed as c_str().
std::string Format(const char* format, auto... values) {
  char buffer[128];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// Degrees, minutes and seconds of a position in ms, as the readout shows them.
struct Dms {
  int degrees, minutes;
  double seconds;
};
Dms SplitDms(int32_t v) {
  return {v / 3600000, (v % 3600000) / 60000, (v / 1000 % 60) + (v / 10 % 100) * 0.01};
}

// The boxed overlays share their font and box.
Font MapFont(int height, int weight, int escapement = 0) {
  FontSpec spec;
  spec.height = height;
  spec.weight = weight;
  spec.escapement = escapement;
  // The glyphs turn by the same angle as the baseline; GDI expects both angles to be equal in its
  // default graphics mode.
  spec.orientation = escapement;
  spec.face = "ＭＳ ゴシック"_sj;
  return Font::Create(spec);
}

// The former pen and brush are held in locals and selected back at the end, so a caller may have
// its own font or colours selected around this call. The white fill covers the map below, which is
// why the box is drawn before its text.
void DrawBox(DC& dc, const RECT& box, double xm, double ym) {
  const Pen oldPen = dc.SelectPen(Pen::Create(PS_SOLID, 1, kBoxEdge));
  const Brush oldBrush = dc.SelectBrush(Brush::Solid(RGB(255, 255, 255)));
  dc.RoundRect(box.left, box.top, box.right, box.bottom, Mul(15, xm), Mul(15, ym));
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
}

}  // namespace

// Both limits are exclusive: 10000 still prints "10.0km" and 1000 prints "1000m". Values are cut,
// not rounded: 12999 gives "12km", 2470 gives "2.4km", 457 gives "450m", and anything below 10
// gives "0m".
std::string FormatScaleBarText(int d) {
  if (d > 10000) return Format("%dkm", d / 1000);
  if (d > 1000) return Format("%.1fkm", (d / 100 * 100) * 0.001);
  return Format("%dm", d / 10 * 10);
}

// The sign is taken off first so that it does not count as a digit: -123 stays "-123" and gets no
// comma. The truncated value must fit a long long.
std::string GroupThousands(double value) {
  const long long n = static_cast<long long>(value);
  std::string digits = std::to_string(n < 0 ? -n : n);
  std::string out;
  // The leading group takes the digits left over from the threes, or a full three when nothing is
  // left over, which avoids a leading comma. Seven digits give 1, then 3 and 3.
  const std::size_t first = digits.size() % 3 == 0 ? 3 : digits.size() % 3;
  out = digits.substr(0, first);
  for (std::size_t i = first; i < digits.size(); i += 3) out += "," + digits.substr(i, 3);
  return n < 0 ? "-" + out : out;
}

// A leading zero is chosen by format string, so 5.07 seconds print as "05.07". This relies on
// SplitDms having cut to hundredths already: 9.99 cannot round up to 10.00 after the padded format
// was picked. The third piece spans the line break, joining the longitude's seconds to the
// latitude's degrees.
std::string FormatPositionReadout(int32_t lon, int32_t lat, double scale) {
  const Dms x = SplitDms(lon), y = SplitDms(lat);
  std::string text = Format("経度：%d°"_sj, x.degrees);
  text += Format(x.minutes > 9 ? "%d′"_sj : "0%d′"_sj, x.minutes);
  text += Format(x.seconds >= 10 ? "%.2f″\n緯度： %d°"_sj : "0%.2f″\n緯度： %d°"_sj, x.seconds, y.degrees);
  text += Format(y.minutes > 9 ? "%d′"_sj : "0%d′"_sj, y.minutes);
  text += Format(y.seconds >= 10 ? "%.2f″\n縮尺：1/%s"_sj : "0%.2f″\n縮尺：1/%s"_sj, y.seconds,
                 GroupThousands(scale).c_str());
  return text;
}

// Going byte by byte is correct for CP932, because the second byte of a double-byte character is
// never 0x26. DrawText without DT_NOPREFIX would otherwise take a single "&" as an underline mark.
std::string EscapeAmpersands(std::string_view text) {
  std::string out;
  for (char c : text) {
    out += c;
    if (c == '&') out += '&';
  }
  return out;
}

// Fields that the record lacks stay empty and add no line, so "A\tB" gives just the name and the
// address. The postal code is the last field but is shown second. Text after a fourth tab is
// ignored.
std::string MakeIconPopupText(std::string_view record) {
  std::string_view parts[4];
  for (int i = 0; i < 4; ++i) {
    const std::size_t tab = record.find('\t');
    parts[i] = record.substr(0, tab);
    // Leaving here matters: npos + 1 wraps to 0, so remove_prefix would drop nothing and the last
    // field would be repeated in the remaining parts.
    if (tab == std::string_view::npos) break;
    record.remove_prefix(tab + 1);
  }
  std::string text(parts[0]);
  if (!parts[3].empty()) text += "\r\n〒"_sj + std::string(parts[3]);
  if (!parts[1].empty()) text += "\r\n" + std::string(parts[1]);
  if (!parts[2].empty()) text += "\r\n℡"_sj + std::string(parts[2]);
  return text;
}

std::string MakePhonePopupText(std::string_view number, std::string_view time) {
  std::string text = "℡ "_sj + std::string(number);
  // Only the length is tested, not that the characters are digits. The pieces start at offsets 0,
  // 4, 6, 8, 10 and 12; with another length the pop-up shows the number alone.
  if (time.size() == 14) {
    const std::string t(time);
    text += "\r\n" + t.substr(0, 4) + "/" + t.substr(4, 2) + "/" + t.substr(6, 2) + " " + t.substr(8, 2) + ":" +
            t.substr(10, 2) + ":" + t.substr(12, 2);
  }
  return text;
}

int DrawScaleBar(DC& dc, const OverlayView& view, double scale, double xm, double ym, const RECT* rect,
                 OverlayBox* out) {
  if (scale == 0.0) scale = view.scale;
  const RECT r = rect ? *rect : view.client;
  // Ground length of the bracket: 100 pixels on screen, 100 times the
  // multiplier on a finer device, whose map is drawn at a scale divided by
  // that multiplier; the text tells what the bracket measures on the paper.
  const int bracketWidth = Mul(120, xm) - Mul(20, xm);
  // Two window points one bracket width apart are converted to positions, and their distance is
  // the text. The width is the difference of the same truncated offsets the bracket is drawn with:
  // at 1.049 it is 125 - 20 = 105, where Mul(100, xm) would give 104. A given rect moves the
  // drawing only; the measuring uses the view's client.
  int32_t lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  ConvWindowToLonlat(0, 0, view.lon, view.lat, view.client, scale, 0, &lon1, &lat1);
  ConvWindowToLonlat(0, bracketWidth, view.lon, view.lat, view.client, scale, 0, &lon2, &lat2);
  const uint32_t lons[2] = {static_cast<uint32_t>(lon1), static_cast<uint32_t>(lon2)};
  const uint32_t lats[2] = {static_cast<uint32_t>(lat1), static_cast<uint32_t>(lat2)};
  const std::string text = FormatScaleBarText(static_cast<int>(LineDist(lons, lats, 2)));

  RECT box{r.right - Mul(130, xm), r.bottom - Mul(50, ym), r.right - Mul(10, xm), r.bottom - Mul(15, ym)};
  DrawBox(dc, box, xm, ym);
  // A bracket open at the top, its legs 10 scaled pixels inside the box, so that the text centred
  // in the box stands between them. The pen width of 2 is not scaled.
  const POINT bracket[4] = {{r.right - Mul(120, xm), r.bottom - Mul(40, ym)},
                            {r.right - Mul(120, xm), r.bottom - Mul(25, ym)},
                            {r.right - Mul(20, xm), r.bottom - Mul(25, ym)},
                            {r.right - Mul(20, xm), r.bottom - Mul(40, ym)}};
  const Pen oldPen = dc.SelectPen(Pen::Create(PS_SOLID, 2, RGB(0, 0, 0)));
  dc.Polyline(bracket, 4);
  dc.SelectPen(oldPen);

  const Font oldFont = dc.SelectFont(MapFont(Mul(12, ym), FW_NORMAL));
  const COLORREF oldColour = dc.SetTextColor(RGB(0, 0, 0));
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  RECT textBox = box;
  dc.DrawText(text, textBox, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldColour);
  dc.SelectFont(oldFont);
  if (out) *out = {text, box};
  return 0;
}

int DrawPositionReadout(DC& dc, const OverlayView& view, double scale, double xm, double ym, const RECT* rect,
                        OverlayBox* out) {
  if (scale == 0.0) scale = view.scale;
  const RECT r = rect ? *rect : view.client;
  const std::string text = FormatPositionReadout(view.lon, view.lat, scale);
  const Font oldFont = dc.SelectFont(MapFont(Mul(12, ym), FW_NORMAL));
  // The map font must already be selected, as DT_CALCRECT measures with the current font. The text
  // has to be measured before the box can be placed, because the box grows leftward from its right
  // edge.
  RECT measure{0, 0, 0, 0};
  dc.DrawText(text, measure, DT_CALCRECT | DT_LEFT | DT_NOPREFIX);
  const int w = measure.right - measure.left, h = measure.bottom - measure.top;

  RECT box;
  box.right = r.right - Mul(10, xm);
  // The ten extra pixels are shared by both sides, as the text starts 5 in. With r.right 800, w
  // 150 and xm 1.0, the box runs from 630 to 790 and the text from 635 to 785.
  box.left = box.right - (w + Mul(10, xm));
  box.top = ym == 1.0 ? r.top + 25 : r.top + Mul(10, ym);
  box.bottom = box.top + h + Mul(10, ym);
  DrawBox(dc, box, xm, ym);

  const COLORREF oldColour = dc.SetTextColor(RGB(0, 0, 0));
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  RECT textBox{box.left + Mul(5, xm), box.top + Mul(5, ym), box.right, box.bottom};
  dc.DrawText(text, textBox, DT_LEFT | DT_NOPREFIX | DT_NOCLIP);
  dc.SetBkMode(oldMode);
  dc.SetTextColor(oldColour);
  dc.SelectFont(oldFont);
  if (out) *out = {text, box};
  return 0;
}

int DrawCornerMark(DC& dc, int x, int y, int arm, int corner) {
  // The signs mirror one outline into four: corners 0 and 1 extend right, 2 and 3 left; even
  // corners extend down, odd ones up.
  const int sx = corner <= 1 ? 1 : -1;
  const int sy = corner % 2 == 0 ? 1 : -1;
  const int n = arm + 2;
  // The path runs around an L and repeats its first point, since a polyline does not close itself.
  // With arm 10 and corner 0 at (100,50), n is 12 and the path goes through (112,50), (112,51),
  // (101,51), (101,62) and (100,62), making arms two pixels thick.
  const POINT points[7] = {{x, y},          {x + sx * n, y},      {x + sx * n, y + sy}, {x + sx, y + sy},
                           {x + sx, y + sy * n}, {x, y + sy * n}, {x, y}};
  const Pen oldPen = dc.SelectPen(Pen::Create(PS_SOLID, 1, RGB(255, 0, 0)));
  const bool ok = dc.Polyline(points, 7);
  dc.SelectPen(oldPen);
  return ok ? 1 : 0;
}

void DrawVertexMark(DC& dc, POINT p, double xm, double ym) {
  const Pen oldPen = dc.SelectPen(Pen::Create(PS_SOLID, 1, RGB(255, 255, 255)));
  const Brush oldBrush = dc.SelectBrush(Brush::Solid(RGB(0, 0, 0)));
  // GDI leaves out the right and bottom edges, so at 1.0 the square covers p - 3 to p + 2 in both
  // directions.
  dc.Rectangle(p.x - Mul(3, xm), p.y - Mul(3, ym), p.x + Mul(3, xm), p.y + Mul(3, ym));
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
}

plat::draw::Size PaintPopupText(DC& dc, std::string_view text) {
  const std::string shown = EscapeAmpersands(text);
  const Font oldFont = dc.SelectFont(MapFont(12, FW_NORMAL));
  RECT measure{0, 0, 0, 0};
  // The escaped text is measured with the same prefix handling as the two drawings below, so a
  // doubled "&" counts as one character in the width.
  dc.DrawText(shown, measure, DT_CALCRECT | DT_LEFT);
  const plat::draw::Size size{measure.right - measure.left, measure.bottom - measure.top};
  dc.FillRect(RECT{0, 0, size.cx, size.cy}, Brush::Solid(kPopupGround));
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  const COLORREF oldColour = dc.SetTextColor(RGB(255, 255, 255));
  // The white copy goes one pixel right and down and must come first, so that the black text lies
  // on top of it.
  RECT shadow{1, 1, size.cx + 1, size.cy + 1};
  dc.DrawText(shown, shadow, DT_LEFT);
  dc.SetTextColor(RGB(0, 0, 0));
  RECT face{0, 0, size.cx, size.cy};
  dc.DrawText(shown, face, DT_LEFT);
  dc.SetTextColor(oldColour);
  dc.SetBkMode(oldMode);
  dc.SelectFont(oldFont);
  return size;
}

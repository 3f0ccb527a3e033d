// Guide pictures: PNG pictures, crossing drawings, bands, compass and the
// position marker.
#include "mapctrl/overlays/route/guide_picture.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>

#include "mapctrl/engine/definitions/symbol_set.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/overlays/route/route_guide_point.h"
#include "platform/dialog/resources.h"
#include "platform/draw/dc.h"
#include "platform/draw/font.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {

using plat::draw::Bitmap;
using plat::draw::Brush;
using plat::draw::DC;
using plat::draw::Pen;

constexpr double kPi = 3.14159;
// Height of the title and distance bands. PictureArea takes the same amount off the picture, so
// the bands and the picture do not overlap.
constexpr int kBand = 30;
constexpr int kMaxSide = 4096;  // larger pictures are refused before anything is allocated
// A COLORREF holds blue, green, red from the high byte down, so 0xFF6432 is a blue, 0x00FFFF
// yellow and 0x6464FF a light red.
constexpr COLORREF kTitleBand = 0xFF6432;
constexpr COLORREF kDistanceBand = 0x00FFFF;
constexpr COLORREF kCrossOutside = 0x646464;
constexpr COLORREF kRoad = 0x414141;
constexpr COLORREF kRouteColour = 0x6464FF;
constexpr int kTurnIconsResource = 224;  // seven 24 x 24 cells, one per turn code 0-6
constexpr int kTurnIconSide = 24, kTurnIconCount = 7;
constexpr int kArrowLength = 30;     // pixels from the tip back to the arrow head's corners
constexpr double kArrowSpread = 20;  // degrees either side of the road
// Height at which the route floats over the roads once the view is tilted; see ProjectTilt.
constexpr int kRouteLift = 15;

// Screen y grows downwards, so positive degrees turn clockwise: (10, 0) turned by 90 about (0, 0)
// becomes (0, 10), below the centre. The result is rounded to whole pixels, so points are best
// turned once from their source and not step by step.
POINT Turn(POINT p, POINT c, double degrees) {
  const double r = degrees * kPi / 180.0, cs = std::cos(r), sn = std::sin(r);
  const double dx = p.x - c.x, dy = p.y - c.y;
  return POINT{static_cast<int32_t>(std::lround(c.x + dx * cs - dy * sn)),
               static_cast<int32_t>(std::lround(c.y + dx * sn + dy * cs))};
}

// Puts the former pen and brush back, so callers may rely on their own selection afterwards.
void FillPolygon(DC& dc, const POINT* pts, int n, COLORREF fill, COLORREF edge) {
  const Pen oldPen = dc.SelectPen(Pen::Create(PS_SOLID, 1, edge));
  const Brush oldBrush = dc.SelectBrush(Brush::Solid(fill));
  dc.Polygon(pts, n);
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
}

// Lines of a text that fit a width in the DC's font: each line as long as
// fits, broken after its last blank when it has one, else between two
// characters (never inside a double-byte character). A character wider
// than the width stands on a line of its own.
std::vector<std::string> WrapText(DC& dc, std::string_view text, int width) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = start, blank = std::string_view::npos;
    while (end < text.size()) {
      // A lead byte takes its trail byte with it. One that ends the text has no partner and counts
      // as a single byte, which keeps next within the text.
      const std::size_t next =
          end + (plat::text::IsLeadByte(static_cast<unsigned char>(text[end])) && end + 1 < text.size() ? 2 : 1);
      // The test is skipped for the first character of a line, so each line takes at least one and
      // the outer loop moves on even when the width is tiny.
      if (end > start && dc.GetTextExtent(text.substr(start, next - start)).cx > width) break;
      if (text[end] == ' ') blank = end;
      end = next;
    }
    // Goes back to just after the last blank. With room for four characters "ab cd" stops at the
    // d, returns to index 3 and gives "ab" and "cd". When the rest of the text fits, no break is
    // wanted and end stays.
    if (end < text.size() && blank != std::string_view::npos && blank > start) end = blank + 1;
    std::string_view line = text.substr(start, end - start);
    while (!line.empty() && line.back() == ' ') line.remove_suffix(1);
    // A line of blanks alone is dropped, so it takes no height in the title band.
    if (!line.empty()) lines.emplace_back(line);
    start = end;
  }
  return lines;
}

plat::draw::Font BandFont(int height, bool bold) {
  plat::draw::FontSpec spec;
  spec.height = height;
  spec.weight = bold ? FW_BOLD : FW_NORMAL;
  spec.face = "ＭＳ ゴシック"_sj;
  return plat::draw::Font::Create(spec);
}

// A memory DC over a bitmap the size of the rectangle, drawn in the
// rectangle's coordinates shifted to its origin.
struct Canvas {
  std::unique_ptr<DC> dc;
  Bitmap bitmap;
  RECT area{};  // the rectangle in canvas coordinates
  // To be asked before anything is drawn: either part can fail to be created, and the dc pointer
  // may then be null.
  bool ok() const { return dc && bitmap; }
  void CopyTo(DC& target, const RECT& rect) const {
    target.BitBlt(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, *dc, 0, 0, SRCCOPY);
  }
};

// The picture is built here and reaches the target in one copy, so a function that gives up before
// CopyTo leaves the target as it was. area is set even when creation fails.
Canvas MakeCanvas(DC& like, const RECT& rect) {
  Canvas c;
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  c.dc = DC::CreateMemory(&like);
  c.bitmap = Bitmap::CreateDibSection(w, h);
  if (c.ok()) c.dc->SelectBitmap(c.bitmap);
  c.area = RECT{0, 0, w, h};
  return c;
}

// Space left between the bands: a height of 200 with both bands leaves 30 to 170.
RECT PictureArea(const RECT& area, bool title, bool distance) {
  RECT r = area;
  if (title) r.top += kBand;
  if (distance) r.bottom -= kBand;
  return r;
}

}  // namespace

// Returns 1 when a picture is held, 0 otherwise. The old bitmaps are dropped first and the new
// ones stored at the very end, so after a failure the object is empty and Draw refuses to draw.
int CPngImage::Load(const std::string& path) {
  image_ = Bitmap();
  mask_ = Bitmap();
  std::string bytes;
  // 26 bytes reach just past the colour type, which is read from byte 25 below: 8 bytes of
  // signature, 8 of chunk length and name, 8 of width and height, then the bit depth and the
  // colour type.
  if (!plat::fs::IsFile(path) || !plat::fs::ReadFile(path, bytes) || bytes.size() < 26) return 0;
  if (png_sig_cmp(reinterpret_cast<png_const_bytep>(bytes.data()), 0, 8) != 0) return 0;
  const int colourType = static_cast<uint8_t>(bytes[25]);
  png_image image{};
  // libpng's simplified reader checks this field and refuses the image when it does not match, so
  // it is set before the first call.
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return 0;
  // Checked after the header and before the pixel buffer, whose size follows from width and
  // height. At the limit of 4096 by 4096 the buffer already takes 64 MB.
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return 0;
  }
  // A transparency table (not an alpha channel) makes a mask; alpha
  // channels are composed over black.
  const bool table = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0 && (colourType & 4) == 0;
  // From here on libpng converts whatever the file holds into four bytes per pixel. The flag test
  // above has to come first, because this assignment replaces the format found in the file.
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint8_t> pixels(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr)) {
    png_image_free(&image);
    return 0;
  }
  const int w = static_cast<int>(image.width), h = static_cast<int>(image.height);
  Bitmap bmp = Bitmap::CreateDibSection(w, h);
  Bitmap mask = table ? Bitmap::CreateDibSection(w, h) : Bitmap();
  // The mask may be missing only for pictures without a transparency table.
  if (!bmp || (table && !mask)) return 0;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const uint8_t* s = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      // The DIB stores its bottom row first, so row y goes to h - 1 - y: with 10 rows, row 0 lands
      // in row 9. Rows are stepped by Stride because they may be padded beyond 3 * w bytes.
      uint8_t* d = bmp.Bits() + static_cast<std::size_t>(h - 1 - y) * bmp.Stride() + 3 * x;
      const bool clear = table && s[3] == 0;
      // Over black only the share of the colour remains: 200 with alpha 128 gives 200 * 128 / 255
      // = 100. Fully clear pixels of a table picture must be black, or the OR step in Draw would
      // add their colour to the background.
      for (int k = 0; k < 3; ++k) d[k] = clear ? 0 : static_cast<uint8_t>(s[k] * s[3] / 255);
      if (table) {
        uint8_t* m = mask.Bits() + static_cast<std::size_t>(h - 1 - y) * mask.Stride() + 3 * x;
        // White where the background is to stay, black where the picture covers it, as the AND
        // step in Draw expects.
        m[0] = m[1] = m[2] = clear ? 0xFF : 0x00;
      }
    }
  image_ = bmp;
  mask_ = mask;
  return 1;
}

// An empty path draws the picture already held; any other path loads first and replaces it. The
// picture is centred at its own size and not scaled.
int CPngImage::Draw(DC& dc, const RECT& rect, const std::string& path, bool transparent) {
  if (!path.empty() && !Load(path)) return 0;
  if (!image_) return 0;
  const int w = image_.Width(), h = image_.Height();
  // A width of 200 in a rectangle from 0 to 300 starts at 50. A picture wider than the rectangle
  // starts to the left of it and sticks out evenly on both sides.
  const int x = (rect.left + rect.right - w) / 2, y = (rect.top + rect.bottom - h) / 2;
  std::unique_ptr<DC> src = DC::CreateMemory(&dc);
  if (!src) return 0;
  // Two steps: AND with the mask blackens the covered pixels and keeps the rest, then OR puts the
  // picture into the black. The order matters, since OR on the untouched background would mix the
  // two.
  if (mask_ && transparent) {
    src->SelectBitmap(mask_);
    dc.BitBlt(x, y, w, h, *src, 0, 0, SRCAND);
    src->SelectBitmap(image_);
    dc.BitBlt(x, y, w, h, *src, 0, 0, SRCPAINT);
  } else {
    // Without a mask the picture is copied whole, on a black frame that reaches 4 pixels beyond it
    // on each side.
    dc.FillRect(RECT{x - 4, y - 4, x + w + 4, y + h + 4}, Brush::Solid(0x000000));
    src->SelectBitmap(image_);
    dc.BitBlt(x, y, w, h, *src, 0, 0, SRCCOPY);
  }
  // A bitmap can be selected into one DC at a time, so a dummy takes its place and leaves image_
  // free for the next Draw.
  src->SelectBitmap(Bitmap::CreateMonochrome(1, 1));
  return 1;
}

// A ring filling the square, with a triangle that points up at angle 0 and turns clockwise with
// it. In a square of 100 its corners are (50, 0), (20, 90) and (80, 90).
void DrawPositionMarker(DC& dc, const RECT& sq, double angle, int colourMode, COLORREF colour) {
  const COLORREF c = ConvColorMode(colour, colourMode);
  const int w = sq.right - sq.left, h = sq.bottom - sq.top;
  const POINT centre{(sq.left + sq.right) / 2, (sq.top + sq.bottom) / 2};
  const Pen oldPen = dc.SelectPen(Pen::Create(PS_SOLID, 2, c));
  // The null brush leaves the inside of the ring open, so the map stays visible around the
  // triangle.
  const Brush oldBrush = dc.SelectBrush(Brush::Null());
  dc.Ellipse(sq.left, sq.top, sq.right, sq.bottom);
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
  POINT tri[3] = {{centre.x, sq.top},
                  {centre.x - static_cast<int32_t>(0.3 * w), sq.top + static_cast<int32_t>(0.9 * h)},
                  {centre.x + static_cast<int32_t>(0.3 * w), sq.top + static_cast<int32_t>(0.9 * h)}};
  if (angle != 0)
    for (POINT& p : tri) p = Turn(p, centre, angle);
  FillPolygon(dc, tri, 3, c, ConvColorMode(0x000000, colourMode));
}

// Angle 0 has the red half of the needle pointing up and the white half down; a positive angle
// turns both clockwise about the centre of the square.
void DrawCompass(DC& dc, const RECT& sq, double angle, int colourMode) {
  const POINT c{(sq.left + sq.right) / 2, (sq.top + sq.bottom) / 2};
  const Pen oldPen = dc.SelectPen(Pen::Create(PS_SOLID, 1, ConvColorMode(0x000000, colourMode)));
  const Brush oldBrush = dc.SelectBrush(Brush::Solid(ConvColorMode(0x008000, colourMode)));
  dc.Rectangle(sq.left, sq.top, sq.right, sq.bottom);
  // The brush returned here is the green one and is let go; oldBrush still holds the caller's
  // brush for the end.
  dc.SelectBrush(Brush::Solid(ConvColorMode(0xE6E6E6, colourMode)));
  dc.Ellipse(sq.left, sq.top, sq.right, sq.bottom);
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
  // Three corners of each half lie on the middle line, so the two halves meet there and form one
  // needle 10 pixels wide.
  POINT up[4] = {{c.x, sq.top}, {c.x - 5, c.y}, {c.x, c.y}, {c.x + 5, c.y}};
  POINT down[4] = {{c.x, sq.bottom}, {c.x - 5, c.y}, {c.x, c.y}, {c.x + 5, c.y}};
  if (angle != 0)
    for (int i = 0; i < 4; ++i) up[i] = Turn(up[i], c, angle), down[i] = Turn(down[i], c, angle);
  FillPolygon(dc, up, 4, ConvColorMode(0x0000FF, colourMode), ConvColorMode(0x000000, colourMode));
  FillPolygon(dc, down, 4, ConvColorMode(0xFFFFFF, colourMode), ConvColorMode(0x000000, colourMode));
}

// Paints over the top 30 pixels of rect, so it is called after the picture and covers what reaches
// into the band.
void DrawTitleBand(DC& dc, const RECT& rect, const CRouteGuidePoint& g, bool withSuffix, int colourMode) {
  const RECT band{rect.left, rect.top, rect.right, rect.top + kBand};
  dc.FillRect(band, Brush::Solid(ConvColorMode(kTitleBand, colourMode)));
  const plat::draw::Font old = dc.SelectFont(BandFont(12, true));
  dc.SetTextColor(ConvColorMode(0xFFFFFF, colourMode));
  dc.SetBkMode(TRANSPARENT);
  const std::string text = g.GetGuideText(withSuffix);
  // Ten pixels stay free on each side. The bold font must already be selected, because both this
  // test and WrapText measure with the DC's font.
  const int width = band.right - band.left - 20;
  if (dc.GetTextExtent(text).cx <= width) {
    dc.TextOut(band.left + 10, band.top + 10, text);
  } else {
    int y = band.top + 3;
    // Wrapped text starts 3 pixels below the top instead of 10 to make room for more lines.
    for (const std::string& line : WrapText(dc, text, width)) {
      dc.TextOut(band.left + 10, y, line);
      y += dc.GetTextExtent(line).cy;
    }
  }
  dc.SelectFont(old);
}

// Callers leave this out when the distance is negative; the number is printed as it comes.
void DrawDistanceBand(DC& dc, const RECT& rect, const CRouteGuidePoint& g, int32_t distance, int colourMode) {
  const RECT band{rect.left, rect.bottom - kBand, rect.right, rect.bottom};
  dc.FillRect(band, Brush::Solid(ConvColorMode(kDistanceBand, colourMode)));
  const plat::draw::Font old = dc.SelectFont(BandFont(14, true));
  dc.SetBkMode(TRANSPARENT);
  int turnCode = -1;
  const std::string turn = g.GetTurn(&turnCode);
  // 34 is the 5 pixel margin, the 24 pixel icon and 5 more. The room is kept even when the icon
  // cannot be drawn, so the text does not shift.
  int x = band.left + (turnCode >= 0 ? 34 : 5);
  const int y = band.bottom - 20;
  if (turnCode >= 0 && turnCode < kTurnIconCount) {
    // The turn's cell of the control's turn icons, when the picture holds it.
    const Bitmap icons = plat::dlg::LoadResourceBitmap(kTurnIconsResource);
    // The strip must hold all seven cells, 168 by 24 pixels; a smaller one is left out and the
    // text stands alone.
    if (icons && icons.Width() >= kTurnIconSide * kTurnIconCount && icons.Height() >= kTurnIconSide) {
      std::unique_ptr<DC> src = DC::CreateMemory(&dc);
      if (src) {
        src->SelectBitmap(icons);
        // Turn code 2 copies the cell that starts at x 48. An offset of 27 from the bottom leaves
        // 3 pixels above and below the icon in the 30 pixel band.
        dc.BitBlt(band.left + 5, band.bottom - 27, kTurnIconSide, kTurnIconSide, *src, kTurnIconSide * turnCode, 0,
                  SRCCOPY);
        src->SelectBitmap(Bitmap::CreateMonochrome(1, 1));
      }
    }
  }
  // Moves x on by the width of what it wrote, so the pieces in different colours join into one
  // line. It captures x by reference and depends on the order of the calls.
  auto say = [&](const std::string& text, COLORREF colour) {
    dc.SetTextColor(ConvColorMode(colour, colourMode));
    dc.TextOut(x, y, text);
    x += dc.GetTextExtent(text).cx;
  };
  char metres[32];
  std::snprintf(metres, sizeof metres, "%dm", distance);
  say("あと "_sj, 0x000000);
  say(metres, 0x0000FF);
  say(turn.empty() ? std::string("先"_sj) : std::string("先"_sj) + "を "_sj + turn, 0x000000);
  dc.SelectFont(old);
}

// Tilts the flat drawing back about the horizontal line through c. Heights shrink by the cosine of
// the tilt, then s adds perspective: it is negative above c, drawing far points in towards c, and
// positive below, spreading near ones. With c (100, 300), p (200, 99), tilt 60 and lift 0, y1 is
// 200, s is about -0.348 and the result is (166, 235).
POINT ProjectTilt(POINT c, POINT p, double tilt, int lift) {
  const double t = tilt * kPi / 180.0;
  const double dy = p.y - c.y;
  const double y1 = c.y + std::trunc(dy * std::sin((90 - tilt) * kPi / 180.0));
  const double s = std::sin(t) * dy * 0.002;
  const double x = p.x + std::trunc((p.x - c.x) * s + 0.5);
  // The lift moves the point up by sin(tilt) * lift: 12 pixels for a lift of 15 at tilt 60, none
  // at tilt 0, where the view is straight from above.
  const double y = y1 + std::trunc(s * (y1 - c.y) + 0.5) - std::fabs(std::trunc(std::sin(t) * lift));
  return POINT{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

namespace {

// Draws a road of the given width. Widening happens in the flat drawing and the corners are
// projected afterwards, so a road narrows with distance as the ground does. Fewer than two points
// draw nothing.
void DrawThick(DC& dc, const std::vector<POINT>& pts, int width, COLORREF colour, POINT centre, double tilt, int lift) {
  if (pts.size() < 2) return;
  // Thin lines use the pen's own width and so keep it at every tilt.
  if (width <= 2) {
    std::vector<POINT> p;
    for (const POINT& q : pts) p.push_back(ProjectTilt(centre, q, tilt, lift));
    const Pen old = dc.SelectPen(Pen::Create(PS_SOLID, width, colour));
    dc.Polyline(p.data(), static_cast<int>(p.size()));
    dc.SelectPen(old);
    return;
  }
  const double half = width / 2.0;
  for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
    const double dx = pts[i + 1].x - pts[i].x, dy = pts[i + 1].y - pts[i].y, len = std::hypot(dx, dy);
    // Repeated points have no direction, and the division by len below needs a length other than
    // 0.
    if (len == 0) continue;
    // The normal of the segment, half a width long: for a segment running right and a width of 11
    // it is (0, 5.5).
    const double nx = -dy / len * half, ny = dx / len * half;
    auto at = [&](const POINT& q, double sx) {
      return ProjectTilt(centre, POINT{static_cast<int32_t>(std::lround(q.x + sx * nx)),
                                       static_cast<int32_t>(std::lround(q.y + sx * ny))},
                         tilt, lift);
    };
    // Out along one side and back along the other. Another order would cross the edges and fill
    // two triangles.
    const POINT quad[4] = {at(pts[i], 1), at(pts[i + 1], 1), at(pts[i + 1], -1), at(pts[i], -1)};
    FillPolygon(dc, quad, 4, colour, colour);
  }
  // The quads leave wedges open on the outside of a bend, and discs at the inner points fill them.
  // Seen at a steeper tilt a disc would have to be flattened, so it is drawn up to 10 degrees
  // only.
  if (tilt <= 10) {
    const Pen oldPen = dc.SelectPen(Pen::Create(PS_SOLID, 1, colour));
    const Brush oldBrush = dc.SelectBrush(Brush::Solid(colour));
    for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
      const POINT q = ProjectTilt(centre, pts[i], tilt, lift);
      // Width minus half the width keeps odd sizes exact: 7 reaches 3 to the left and 4 to the
      // right.
      dc.Ellipse(q.x - width / 2, q.y - width / 2, q.x + width - width / 2, q.y + width - width / 2);
    }
    dc.SelectPen(oldPen);
    dc.SelectBrush(oldBrush);
  }
}

// The arrow head at tip pointing along from -> tip: the tip and the two
// points 30 pixels back along the segment turned by +20 and -20 degrees.
struct ArrowHead {
  POINT corners[3]{};
  POINT base{};  // the midpoint of the two back corners
};

// With from (100, 0) and tip (0, 0) the point back is (30, 0), the corners are (28, 10) and (28,
// -10) and the base is (28, 0). False means the segment is shorter than 2 pixels and gives no
// usable direction; out is then unchanged.
bool MakeArrowHead(POINT from, POINT tip, ArrowHead& out) {
  const double dx = from.x - tip.x, dy = from.y - tip.y, len = std::hypot(dx, dy);
  if (len < 2) return false;
  const POINT back{static_cast<int32_t>(std::lround(tip.x + dx / len * kArrowLength)),
                   static_cast<int32_t>(std::lround(tip.y + dy / len * kArrowLength))};
  out.corners[0] = tip;
  out.corners[1] = Turn(back, tip, kArrowSpread);
  out.corners[2] = Turn(back, tip, -kArrowSpread);
  out.base = POINT{(out.corners[1].x + out.corners[2].x) / 2, (out.corners[1].y + out.corners[2].y) / 2};
  return true;
}

// Where a segment from a (inside) to b (outside) leaves the rectangle.
POINT BorderCrossing(POINT a, POINT b, const RECT& r) {
  // t is the share of the way from a to b, and the smallest one belongs to the side met first. In
  // a rectangle from 0 to 100, a (50, 50) and b (150, 100) give t 0.5 and the point (100, 75). The
  // sign tests also keep a zero dx or dy out of the divisions.
  double t = 1.0;
  const double dx = b.x - a.x, dy = b.y - a.y;
  if (dx > 0 && b.x > r.right) t = std::min(t, (r.right - a.x) / dx);
  if (dx < 0 && b.x < r.left) t = std::min(t, (r.left - a.x) / dx);
  if (dy > 0 && b.y > r.bottom) t = std::min(t, (r.bottom - a.y) / dy);
  if (dy < 0 && b.y < r.top) t = std::min(t, (r.top - a.y) / dy);
  return POINT{static_cast<int32_t>(std::lround(a.x + dx * t)), static_cast<int32_t>(std::lround(a.y + dy * t))};
}

// The right and bottom edges count as inside, unlike in the usual drawing rectangle.
// BorderCrossing relies on it: a point outside here lies strictly beyond a side, which that side's
// test then finds.
bool InsideRect(POINT p, const RECT& r) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

// Cuts the route's last road where it leaves the frame shrunk by 5 pixels
// (walking back from its end) and ends it at the base of an arrow head
// whose tip is that crossing; without a crossing the tip is its last point.
bool CutForArrow(std::vector<POINT>& pts, const RECT& frame, ArrowHead& head) {
  if (pts.size() < 2) return false;
  const RECT inner{frame.left + 5, frame.top + 5, frame.right - 5, frame.bottom - 5};
  std::size_t k = pts.size() - 1;
  POINT tip = pts.back();
  // The search runs from the end, so a road that leaves the frame, returns and leaves again is cut
  // at its last exit.
  for (std::size_t i = pts.size() - 1; i > 0; --i) {
    if (InsideRect(pts[i - 1], inner) && !InsideRect(pts[i], inner)) {
      k = i;
      tip = BorderCrossing(pts[i - 1], pts[i], inner);
      break;
    }
  }
  // The direction comes from the last point kept. On failure pts has not been touched, and the
  // road is drawn whole without an arrow.
  if (!MakeArrowHead(pts[k - 1], tip, head)) return false;
  // Drops the points from k on and ends at the base of the head, so the thick line does not show
  // beside the tip. With five points and the exit between points 2 and 3, points 0 to 2 stay and
  // the base follows.
  pts.resize(k);
  pts.push_back(head.base);
  return true;
}

}  // namespace

// Returns 0 when drawn, 1 when the canvas could not be made and 5 when the guide is not a
// crossing. Angle -1 stands for the drawing as stored, not for a turn of one degree back. A
// negative distance leaves out the distance band.
int DrawCrossing(DC& dc, const RECT& rect, const CRouteGuidePoint& g, double angle, int32_t distance, double tilt,
                 int colourMode, const CSymbolSet* symbols) {
  if (g.Kind() != kGuideCrossing) return 5;
  Canvas c = MakeCanvas(dc, rect);
  if (!c.ok()) return 1;
  tilt = std::clamp(tilt, 0.0, 80.0);
  const CGuideRoadTable& roads = g.Roads();
  // The stored heading and the wanted angle add up: heading 300 and angle 90 give 390, reduced to
  // 30.
  const double turn = angle != -1 ? std::fmod(roads.Heading() + angle, 360.0) : 0;
  const RECT area = PictureArea(c.area, true, distance >= 0);
  const POINT mid{(area.left + area.right) / 2, (area.top + area.bottom) / 2};
  // Turning is done about the middle of the area, tilting about a point three quarters down, which
  // gives more of the height to the road ahead.
  const POINT centre{mid.x, area.top + (area.bottom - area.top) * 3 / 4};
  c.dc->FillRect(c.area, Brush::Solid(ConvColorMode(kCrossOutside, colourMode)));
  POINT frame[4] = {{area.left, area.top}, {area.right, area.top}, {area.right, area.bottom}, {area.left, area.bottom}};
  // The ground goes through the same projection as the roads, so the outside colour shows around
  // it once the view is turned or tilted.
  for (POINT& p : frame) p = ProjectTilt(centre, angle != -1 ? Turn(p, mid, angle) : p, tilt, 0);
  FillPolygon(*c.dc, frame, 4, ConvColorMode(0xFFFFFF, colourMode), ConvColorMode(0xFFFFFF, colourMode));
  const int w = area.right - area.left, h = area.bottom - area.top;
  // Table coordinates run from 0 to 65536 across the area, with y counted upwards from the bottom.
  // In an area 300 wide, x 32768 lies 150 from the left edge.
  auto map = [&](const CGuideRoadTable::Point& q) {
    POINT p{area.left + static_cast<int32_t>(static_cast<double>(w) * q.x / 65536),
            area.bottom - static_cast<int32_t>(static_cast<double>(h) * q.y / 65536)};
    return turn != 0 ? Turn(p, mid, turn) : p;
  };
  auto line = [&](const CGuideRoadTable::Road& r) {
    std::vector<POINT> p;
    for (const auto& q : r.points) p.push_back(map(q));
    return p;
  };
  // List 3 goes first and list 0 last, so roads of lower lists lie on top. Width class 2 gives 4 *
  // 2 + 7 = 15 pixels.
  for (int list = 3; list >= 0; --list)
    for (const auto& r : roads.List(list))
      if (r.points.size() >= 2)
        DrawThick(*c.dc, line(r), 4 * r.WidthClass() + 7, ConvColorMode(kRoad, colourMode), centre, tilt, 0);
  // A pass of its own after all roads are down; drawn together with them, the white lines would be
  // covered by the roads that follow.
  for (int list = 3; list >= 0; --list)
    for (const auto& r : roads.List(list))
      if (r.points.size() >= 2 && ((r.value >> 16) & 0xFF) > 63)
        DrawThick(*c.dc, line(r), 1, ConvColorMode(0xFFFFFF, colourMode), centre, tilt, 0);
  // The route over the roads, its last road ending in an arrow head.
  const COLORREF route = ConvColorMode(kRouteColour, colourMode);
  ArrowHead head;
  bool arrow = false;
  // List 3 is not part of the route drawing. The line is narrower than its road, 2 * 2 + 3 = 7
  // pixels for width class 2, so the road shows on both sides.
  for (int list = 2; list >= 0; --list) {
    const std::vector<CGuideRoadTable::Road>& entries = roads.List(list);
    for (std::size_t i = 0; i < entries.size(); ++i) {
      const CGuideRoadTable::Road& r = entries[i];
      if (r.points.size() < 2) continue;
      std::vector<POINT> pts = line(r);
      // The last road of list 2 carries the arrow. It is cut before it is drawn, in flat
      // coordinates, while the head waits until all route lines are down.
      if (list == 2 && i + 1 == entries.size()) arrow = CutForArrow(pts, area, head);
      DrawThick(*c.dc, pts, 2 * r.WidthClass() + 3, route, centre, tilt, kRouteLift);
    }
  }
  if (arrow) {
    POINT tri[3];
    // The same lift as the route lines, or the head would part from the line when tilted.
    for (int i = 0; i < 3; ++i) tri[i] = ProjectTilt(centre, head.corners[i], tilt, kRouteLift);
    FillPolygon(*c.dc, tri, 3, route, ConvColorMode(0x000000, colourMode));
  }
  if (symbols != nullptr) {
    // Road labels: the symbol and the number at the middle of the road.
    const plat::draw::Font oldFont = c.dc->SelectFont(BandFont(10, false));
    c.dc->SetBkMode(TRANSPARENT);
    c.dc->SetTextColor(ConvColorMode(0x000000, colourMode));
    for (int list = 2; list >= 0; --list) {
      for (const auto& r : roads.List(list)) {
        if (!r.HasSymbol() || r.points.empty()) continue;
        const std::vector<POINT> pts = line(r);
        // A road of two points has no middle point, so the centre between them is taken; five
        // points give the one at index 2.
        POINT at = pts[pts.size() / 2];
        if (pts.size() == 2) at = POINT{(pts[0].x + pts[1].x) / 2, (pts[0].y + pts[1].y) / 2};
        at = ProjectTilt(centre, at, tilt, 0);
        symbols->DrawSymbol(*c.dc, r.symbol, at.x, at.y, colourMode, 1.0);
        char number[16];
        std::snprintf(number, sizeof number, "%d", r.number);
        // The number is centred on the symbol by its measured size, so the font has to be selected
        // before this.
        const plat::draw::Size extent = c.dc->GetTextExtent(number);
        c.dc->TextOut(at.x - extent.cx / 2, at.y - extent.cy / 2, number);
      }
    }
    c.dc->SelectFont(oldFont);
    // Landmarks.
    for (const CGuideLandmarkList::Entry& e : g.Landmarks().Entries()) {
      const POINT at = ProjectTilt(centre, map(CGuideRoadTable::Point{e.x, e.y}), tilt, 0);
      symbols->DrawSymbol(*c.dc, e.symbol, at.x, at.y, colourMode, 1.0);
    }
  }
  // Placed within area, 5 pixels from its top and right edges, so it keeps clear of the title
  // band. It is not tilted with the ground.
  const RECT compass{area.right - 5 - 32, area.top + 5, area.right - 5, area.top + 5 + 32};
  DrawCompass(*c.dc, compass, angle != -1 ? angle : 360 - roads.Heading(), colourMode);
  // The bands come after the roads, because turned or thick roads can reach beyond area and would
  // otherwise run over the text.
  DrawTitleBand(*c.dc, c.area, g, true, colourMode);
  if (distance >= 0) DrawDistanceBand(*c.dc, c.area, g, distance, colourMode);
  c.CopyTo(dc, rect);
  return 0;
}

// Returns 0 once the canvas is copied, even if a picture could not be loaded; the white ground and
// the bands are shown then. 1 means there was no canvas and the target is unchanged.
int DrawJctPictures(DC& dc, const RECT& rect, const CRouteGuidePoint& g, bool drawArrow, int32_t distance,
                    int colourMode) {
  Canvas c = MakeCanvas(dc, rect);
  if (!c.ok()) return 1;
  c.dc->FillRect(c.area, Brush::Solid(0xFFFFFF));
  const RECT area = PictureArea(c.area, true, distance >= 0);
  const std::vector<std::string>& paths = g.JctImages().Paths();
  CPngImage png;
  // With drawArrow the second path is drawn over the first at the same centre; its transparent
  // pixels let the first show through. Further paths are not used.
  for (std::size_t i = 0; i < paths.size() && i < (drawArrow ? 2u : 1u); ++i)
    if (!png.Draw(*c.dc, area, paths[i], true))
      std::fprintf(stderr, "guide picture not drawn: %s\n", paths[i].c_str());
  DrawTitleBand(*c.dc, c.area, g, false, colourMode);
  if (distance >= 0) DrawDistanceBand(*c.dc, c.area, g, distance, colourMode);
  c.CopyTo(dc, rect);
  return 0;
}

// Returns 1 when at least one picture was drawn and 0 otherwise, the reverse of DrawCrossing. Type
// 1 takes the crossing pictures, other values the boards. Without paths or a canvas the target is
// not touched; when the files fail to load, the bands on white are still copied.
int DrawGuidePicture(DC& dc, const RECT& rect, const CRouteGuidePoint& g, int type, bool drawArrow, int32_t distance,
                     int colourMode, int part) {
  const CGuideImageSet::Group group = type == 1 ? CGuideImageSet::kCrossing : CGuideImageSet::kBoard;
  const std::vector<std::string>& paths = g.Images().Paths(group);
  if (paths.empty()) return 0;
  Canvas c = MakeCanvas(dc, rect);
  if (!c.ok()) return 0;
  // Part 0 is a whole picture with both bands, part 1 an upper half with the title and part 2 a
  // lower half with the distance. Two halves together thus show each band once.
  const bool title = part != 2, band = distance >= 0 && part != 1;
  c.dc->FillRect(c.area, Brush::Solid(0xFFFFFF));
  const RECT area = PictureArea(c.area, title, band);
  CPngImage png;
  int drawn = 0;
  for (std::size_t i = 0; i < paths.size() && i < (drawArrow ? 2u : 1u); ++i) {
    if (png.Draw(*c.dc, area, paths[i], true))
      ++drawn;
    else
      std::fprintf(stderr, "guide picture not drawn: %s\n", paths[i].c_str());
  }
  if (title) DrawTitleBand(*c.dc, c.area, g, true, colourMode);
  if (band) DrawDistanceBand(*c.dc, c.area, g, distance, colourMode);
  c.CopyTo(dc, rect);
  return drawn > 0 ? 1 : 0;
}

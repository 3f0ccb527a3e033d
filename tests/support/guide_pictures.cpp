// The test routes' guide pictures: shapes filled pixel by pixel into an
// RGB raster, written as PNG with libpng.
#include "tests/support/guide_pictures.h"

#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pntest {
namespace {

struct Rgb {
  uint8_t r, g, b;
};

// Pixels lie row by row from the top, (x, y) at y * width + x. Shapes are painted over what is
// there without blending, so the order of the calls decides what stays visible.
class Raster {
 public:
  Raster(int w, int h, Rgb fill) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h, fill) {}
  int Width() const { return w_; }
  int Height() const { return h_; }
  void Set(int x, int y, Rgb c) {
    // Shapes may run past the edges: the part outside is dropped here. At has no such check and
    // needs a point inside the raster.
    if (x >= 0 && y >= 0 && x < w_ && y < h_) px_[static_cast<std::size_t>(y) * w_ + x] = c;
  }
  Rgb At(int x, int y) const { return px_[static_cast<std::size_t>(y) * w_ + x]; }
  void Box(int x0, int y0, int x1, int y1, Rgb c) {
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) Set(x, y, c);
  }
  // A convex or concave polygon by the even-odd rule over pixel centres.
  void Polygon(const std::vector<std::pair<double, double>>& pts, Rgb c) {
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        bool in = false;
        for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
          const auto [xi, yi] = pts[i];
          const auto [xj, yj] = pts[j];
          // An edge flips the state when a ray from the pixel centre to the right crosses it. A
          // level edge has both ends on the same side of py, so it never reaches the division by
          // yj - yi.
          if ((yi > py) != (yj > py) && px < (xj - xi) * (py - yi) / (yj - yi) + xi) in = !in;
        }
        if (in) Set(x, y, c);
      }
  }
  // A segment of the given width with round ends.
  void Line(double x0, double y0, double x1, double y1, double width, Rgb c) {
    // The lower bound keeps the division below defined when both ends coincide; the segment then
    // becomes a disc.
    const double dx = x1 - x0, dy = y1 - y0, len2 = std::max(dx * dx + dy * dy, 1e-9);
    for (int y = 0; y < h_; ++y)
      for (int x = 0; x < w_; ++x) {
        const double px = x + 0.5, py = y + 0.5;
        // t is the nearest point's place along the segment, 0 at the start and 1 at the end.
        // Clamping it is what makes the ends round, since beyond an end the distance is measured
        // to that end point.
        const double t = std::clamp(((px - x0) * dx + (py - y0) * dy) / len2, 0.0, 1.0);
        const double ex = x0 + t * dx - px, ey = y0 + t * dy - py;
        if (ex * ex + ey * ey <= width * width / 4) Set(x, y, c);
      }
  }
  // An arrow from (x0, y0) to its tip (x1, y1).
  void Arrow(double x0, double y0, double x1, double y1, double width, Rgb c) {
    const double dx = x1 - x0, dy = y1 - y0, len = std::max(std::hypot(dx, dy), 1e-9);
    const double ux = dx / len, uy = dy / len, head = width * 2.2;
    // The shaft stops at the base of the head, so that its round end does not stick out around the
    // tip. With width 16 the head is 35.2 long and reaches 28.16 to each side.
    const double bx = x1 - ux * head, by = y1 - uy * head;
    Line(x0, y0, bx, by, width, c);
    Polygon({{x1, y1}, {bx - uy * head * 0.8, by + ux * head * 0.8}, {bx + uy * head * 0.8, by - ux * head * 0.8}}, c);
  }

 private:
  int w_, h_;
  std::vector<Rgb> px_;
};

// libpng hands over the file in several pieces; each is appended to the string registered with
// png_set_write_fn.
void WritePiece(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::string*>(png_get_io_ptr(png));
  out->append(reinterpret_cast<const char*>(data), length);
}

// Returns an empty string when libpng cannot be set up or reports an error.
std::string EncodePng(const Raster& r) {
  std::string out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return out;
  png_infop info = png_create_info_struct(png);
  // Errors in the libpng calls below jump back to this point, so it must be set before the first
  // of them. The same branch covers a failed info struct, which must not be passed on for freeing.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return {};
  }
  png_set_write_fn(png, &out, WritePiece, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(r.Width()), static_cast<png_uint_32>(r.Height()), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  std::vector<png_byte> row(static_cast<std::size_t>(r.Width()) * 3);
  for (int y = 0; y < r.Height(); ++y) {
    for (int x = 0; x < r.Width(); ++x) {
      const Rgb c = r.At(x, y);
      row[3 * x] = c.r, row[3 * x + 1] = c.g, row[3 * x + 2] = c.b;
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  // The route file counts pictures in bytes but keeps its sections whole words.
  if (out.size() % 2 != 0) out += '\0';
  return out;
}

constexpr Rgb kRoute{40, 110, 255}, kWhite{255, 255, 255}, kAsphalt{95, 95, 100};

}  // namespace

std::string CrossingPicturePng(PictureTurn turn) {
  constexpr int w = 240, h = 180;
  Raster r(w, h, Rgb{150, 200, 120});  // the verges
  // y stays below 70, so the largest values are 179 and 229 and the casts lose nothing.
  for (int y = 0; y < 70; ++y)  // the sky, lighter towards the horizon
    r.Box(0, y, w, y + 1, Rgb{static_cast<uint8_t>(110 + y), static_cast<uint8_t>(160 + y), 250});
  // The road ahead narrowing to the horizon, and the crossing road.
  r.Polygon({{40, h}, {200, h}, {132, 70}, {108, 70}}, kAsphalt);
  r.Polygon({{0, 96}, {w, 96}, {w, 122}, {0, 122}}, kAsphalt);
  // Four dashes, with lower ends at y = 172, 158, 144 and 130. The last one begins at 124, just
  // where the crossing road's lower edge line ends.
  for (int y = h - 8; y > 126; y -= 14) r.Box(118, y - 6, 122, y, kWhite);
  r.Box(0, 94, w, 96, kWhite);
  r.Box(0, 122, w, 124, kWhite);
  // The route's way.
  if (turn == PictureTurn::Straight) {
    r.Arrow(120, h - 10, 120, 76, 16, kRoute);
  } else {
    // The turn is made of two strokes meeting at (120, 109), the middle of the crossing road (96
    // to 122). Their round ends fill the corner of the bend.
    r.Line(120, h - 10, 120, 109, 16, kRoute);
    r.Arrow(120, 109, turn == PictureTurn::Right ? 225 : 15, 109, 16, kRoute);
  }
  return EncodePng(r);
}

std::string DirectionBoardPng(PictureTurn turn) {
  constexpr int w = 240, h = 120;
  Raster r(w, h, Rgb{40, 40, 40});
  r.Box(4, 4, w - 4, h - 4, kWhite);
  r.Box(8, 8, w - 8, h - 8, Rgb{20, 70, 160});
  const Rgb ahead = turn == PictureTurn::Straight ? Rgb{255, 220, 40} : kWhite;
  const Rgb left = turn == PictureTurn::Left ? Rgb{255, 220, 40} : kWhite;
  const Rgb right = turn == PictureTurn::Right ? Rgb{255, 220, 40} : kWhite;
  r.Line(120, 104, 120, 64, 10, kWhite);
  // The three arrows start at the same point, so the last one drawn colours the joint: it is
  // yellow for a right turn only.
  r.Arrow(120, 64, 120, 18, 10, ahead);
  r.Arrow(120, 64, 28, 64, 10, left);
  r.Arrow(120, 64, 212, 64, 10, right);
  return EncodePng(r);
}

}  // namespace pntest

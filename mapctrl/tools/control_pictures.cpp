// Drawing of the control's pictures: each shape is a test on pixel centres,
// filled in its colour with a one-pixel outline along its inner edge.
#include "mapctrl/tools/control_pictures.h"

#include <cmath>
#include <functional>
#include <initializer_list>
#include <tuple>
#include <utility>

namespace vistrel::tools {

namespace {

using Inside = std::function<bool(double x, double y)>;
using Pt = std::pair<double, double>;

constexpr std::uint32_t Rgb(int r, int g, int b) {
  return 0xFF000000u | (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(g) << 8) |
         static_cast<std::uint32_t>(b);
}

constexpr std::uint32_t kOutline = Rgb(32, 32, 32);
constexpr std::uint32_t kWhite = Rgb(255, 255, 255);
constexpr double kPi = 3.14159265358979323846;

// Paints the shape within the box (left, top, size x size): pixels inside
// whose four neighbours are inside too get the fill, the others the outline.
void Paint(Picture& p, int left, int top, int w, int h, const Inside& inside, std::uint32_t fill,
           std::uint32_t outline) {
  auto in = [&](int x, int y) { return x >= 0 && y >= 0 && x < w && y < h && inside(x + 0.5, y + 0.5); };
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      if (!in(x, y)) continue;
      const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
      p.At(left + x, top + y) = edge ? outline : fill;
    }
  }
}

Inside Circle(double cx, double cy, double r) {
  return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) <= r * r; };
}

Inside Ring(double cx, double cy, double inner, double outer) {
  return [=](double x, double y) {
    const double d = (x - cx) * (x - cx) + (y - cy) * (y - cy);
    return d >= inner * inner && d <= outer * outer;
  };
}

Inside Box(double x0, double y0, double x1, double y1) {
  return [=](double x, double y) { return x >= x0 && x <= x1 && y >= y0 && y <= y1; };
}

// Even-odd rule over the polygon's edges.
Inside Polygon(std::vector<Pt> pts) {
  return [pts = std::move(pts)](double x, double y) {
    bool in = false;
    for (std::size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
      const auto [xi, yi] = pts[i];
      const auto [xj, yj] = pts[j];
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
    }
    return in;
  };
}

// A regular polygon (or a star when inner > 0) around (cx, cy), first
// corner straight up.
Inside Regular(double cx, double cy, int corners, double outer, double inner = 0) {
  std::vector<Pt> pts;
  const int n = inner > 0 ? corners * 2 : corners;
  for (int i = 0; i < n; ++i) {
    const double r = inner > 0 && i % 2 == 1 ? inner : outer;
    const double a = -kPi / 2 + 2 * kPi * i / n;
    pts.emplace_back(cx + r * std::cos(a), cy + r * std::sin(a));
  }
  return Polygon(std::move(pts));
}

// Pixels within half of `width` of the segment (x0, y0)-(x1, y1).
Inside Segment(double x0, double y0, double x1, double y1, double width) {
  return [=](double x, double y) {
    const double dx = x1 - x0, dy = y1 - y0;
    double t = ((x - x0) * dx + (y - y0) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    const double ex = x0 + t * dx - x, ey = y0 + t * dy - y;
    return ex * ex + ey * ey <= width * width / 4;
  };
}

Inside Either(Inside a, Inside b) {
  return [a = std::move(a), b = std::move(b)](double x, double y) { return a(x, y) || b(x, y); };
}

// A flag of the given colour on a dark pole, in a 16 x 16 cell.
void Flag(Picture& p, int left, std::uint32_t colour) {
  Paint(p, left, 0, 16, 16, Box(2, 1, 4, 15), Rgb(70, 70, 70), kOutline);
  Paint(p, left, 0, 16, 16, Box(4, 1.5, 14.5, 9.5), colour, kOutline);
}

}  // namespace

std::uint32_t TurnIconColour(int code) {
  return (static_cast<std::uint32_t>(30 + code * 30) << 16) | (static_cast<std::uint32_t>(160 - code * 15) << 8) |
         static_cast<std::uint32_t>(90 + code * 20);
}

Picture TurnIconsPicture() {
  Picture p(7 * 24, 24);
  for (int code = 0; code < 7; ++code) {
    const int left = code * 24;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 24; ++x) p.At(left + x, y) = kWhite;
    const std::uint32_t c = 0xFF000000u | TurnIconColour(code);
    Paint(p, left, 0, 24, 24, [](double x, double y) { return (x - 12) * (x - 12) + (y - 12) * (y - 12) <= 121; }, c,
          kOutline);
    // A white stroke from the centre towards the turn: straight on, then
    // every 45 degrees clockwise up to right-back, then left-back to left-front.
    static constexpr double kDegrees[7] = {0, 45, 90, 135, 225, 270, 315};
    const double a = kDegrees[code] * kPi / 180.0;
    for (int step = 0; step <= 9; ++step) {
      const int x = 12 + static_cast<int>(std::lround(std::sin(a) * step));
      const int y = 12 - static_cast<int>(std::lround(std::cos(a) * step));
      for (int d = -1; d <= 1; ++d) {
        const int px = std::abs(std::cos(a)) > 0.5 ? x + d : x, py = std::abs(std::cos(a)) > 0.5 ? y : y + d;
        if (px >= 0 && px < 24 && py >= 0 && py < 24) p.At(left + px, py) = kWhite;
      }
    }
  }
  return p;
}

Picture IconStripPicture() {
  Picture p(16 * 13, 16);
  struct Cell {
    Inside shape;
    std::uint32_t colour;
  };
  const Cell cells[] = {
      {Circle(8, 8, 7), Rgb(225, 40, 40)},                                      // red circle
      {Box(2, 2, 14, 14), Rgb(40, 90, 220)},                                    // blue square
      {Polygon({{8, 1}, {15, 14.5}, {1, 14.5}}), Rgb(40, 170, 60)},             // green triangle
      {Polygon({{8, 0.5}, {15.5, 8}, {8, 15.5}, {0.5, 8}}), Rgb(245, 150, 30)}, // orange diamond
      {Regular(8, 8.8, 5, 7.8, 3.3), Rgb(250, 215, 30)},                        // yellow star
      {Regular(8, 8, 6, 7.3), Rgb(30, 190, 215)},                               // cyan hexagon
      {nullptr, Rgb(150, 60, 190)},                                             // purple flag
      {Polygon({{1, 1.5}, {15, 1.5}, {8, 15}}), Rgb(150, 90, 40)},              // brown triangle, point down
      {Either(Box(5.5, 1, 10.5, 15), Box(1, 5.5, 15, 10.5)), Rgb(150, 210, 40)}, // lime plus
      {Ring(8, 8, 3.2, 7.2), Rgb(40, 50, 160)},                                 // navy ring
      {Regular(8, 8.5, 5, 7.5), Rgb(140, 140, 140)},                            // grey pentagon
      {nullptr, Rgb(0, 150, 140)},                                              // teal flag
      {Circle(8, 8, 7), kWhite},                                                // white point, dark centre
  };
  for (int i = 0; i < 13; ++i) {
    if (cells[i].shape)
      Paint(p, i * 16, 0, 16, 16, cells[i].shape, cells[i].colour, kOutline);
    else
      Flag(p, i * 16, cells[i].colour);
  }
  Paint(p, 12 * 16, 0, 16, 16, Circle(8, 8, 2.6), Rgb(60, 60, 60), Rgb(60, 60, 60));
  return p;
}

Picture PinMarkPicture() {
  Picture p(32, 32);
  // The needle runs from the head down to its point at pixel (4, 31).
  Paint(p, 0, 0, 32, 32, Segment(4.5, 31.5, 13, 14, 1.8), Rgb(70, 70, 70), Rgb(70, 70, 70));
  Paint(p, 0, 0, 32, 32, Circle(16, 10, 8.5), Rgb(220, 30, 30), Rgb(100, 10, 10));
  Paint(p, 0, 0, 32, 32, Circle(13, 7, 2.4), Rgb(255, 200, 200), Rgb(255, 200, 200));
  return p;
}

Picture CentreMarkPicture() {
  Picture p(32, 32);
  // Dark arms one pixel wide along row and column 16, leaving a gap of
  // seven pixels around the centre, each arm edged in white.
  for (const auto& [x0, y0, x1, y1] : {std::tuple{16, 3, 16, 12}, std::tuple{16, 20, 16, 29},
                                      std::tuple{3, 16, 12, 16}, std::tuple{20, 16, 29, 16}}) {
    for (int y = y0 - 1; y <= y1 + 1; ++y)
      for (int x = x0 - 1; x <= x1 + 1; ++x) p.At(x, y) = kWhite;
  }
  for (int i = 3; i <= 29; ++i) {
    if (i >= 13 && i <= 19) continue;
    p.At(16, i) = Rgb(20, 20, 20);
    p.At(i, 16) = Rgb(20, 20, 20);
  }
  return p;
}

Picture ReferenceIconPicture() {
  Picture p(32, 32);
  Paint(p, 0, 0, 32, 32, Ring(16.5, 16.5, 8.5, 12.5), Rgb(30, 90, 225), kOutline);
  Paint(p, 0, 0, 32, 32, Circle(16.5, 16.5, 3.2), Rgb(30, 90, 225), kOutline);
  return p;
}

Picture BlinkIconPicture() {
  Picture p(32, 32);
  Paint(p, 0, 0, 32, 32, Ring(16, 16, 11.8, 16), Rgb(255, 215, 0), Rgb(150, 70, 0));
  return p;
}

Picture RoutePointIconPicture() {
  Picture p(32, 32);
  Paint(p, 0, 0, 32, 32, Box(3, 2, 6, 32), Rgb(70, 70, 70), kOutline);
  Paint(p, 0, 0, 32, 32, Polygon({{6, 2}, {28, 8}, {6, 16}}), Rgb(0, 150, 60), kOutline);
  return p;
}

Picture MoveMarkIconPicture() {
  Picture p(32, 32);
  Paint(p, 0, 0, 32, 32, Regular(16, 16, 5, 13, 5.5), Rgb(250, 140, 20), kOutline);
  Paint(p, 0, 0, 32, 32, Circle(16, 16, 2.5), Rgb(120, 40, 0), Rgb(120, 40, 0));
  return p;
}

}  // namespace vistrel::tools

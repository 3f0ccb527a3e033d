// Lines drawn by hand: dashed wide polylines and double lines.
#include <algorithm>
#include <cmath>
#include <vector>

#include "mapctrl/engine/definitions/draw_style.h"

using plat::draw::Pen;

namespace {

struct Vec {
  double x, y;
};

// Rounds by adding 0.5 and truncating, held within a range a DC can take.
int32_t ToCoord(double v) {
  constexpr double kLimit = 1 << 30;
  return static_cast<int32_t>(std::clamp(v + 0.5, -kLimit, kLimit));
}

POINT ToPoint(Vec v) { return POINT{ToCoord(v.x), ToCoord(v.y)}; }

// The offset of a segment's line on one side: its unit normal x half width.
Vec SegmentOffset(const POINT& a, const POINT& b, double half) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double len = std::hypot(dx, dy);
  return Vec{-dy / len * half, dx / len * half};
}

// A joint coordinate farther than `width` from its vertex goes back to it.
double Limit(double joint, double vertex, int width) {
  if (joint > vertex + width) return vertex + width;
  if (joint < vertex - width) return vertex - width;
  return joint;
}

// One side of a double line along distinct points p.
std::vector<POINT> OffsetSide(const std::vector<POINT>& p, double half, int width) {
  std::vector<POINT> side;
  const std::size_t n = p.size();
  Vec first = SegmentOffset(p[0], p[1], half);
  side.push_back(ToPoint({p[0].x + first.x, p[0].y + first.y}));
  for (std::size_t v = 1; v + 1 < n; ++v) {
    const Vec a{static_cast<double>(p[v].x) - p[v - 1].x, static_cast<double>(p[v].y) - p[v - 1].y};
    const Vec b{static_cast<double>(p[v + 1].x) - p[v].x, static_cast<double>(p[v + 1].y) - p[v].y};
    const Vec offA = SegmentOffset(p[v - 1], p[v], half), offB = SegmentOffset(p[v], p[v + 1], half);
    const double cross = a.x * b.y - a.y * b.x;
    if (cross == 0) {
      if (a.x * b.x + a.y * b.y > 0) continue;  // straight on: no joint
      // The path turns back on itself: the two offset lines never meet.
      side.push_back(ToPoint({p[v].x + offA.x, p[v].y + offA.y}));
      side.push_back(ToPoint({p[v].x + offB.x, p[v].y + offB.y}));
      continue;
    }
    // Where vertex + offA + t a meets vertex + offB + s b.
    const Vec w{offB.x - offA.x, offB.y - offA.y};
    const double t = (w.x * b.y - w.y * b.x) / cross;
    const double jx = p[v].x + offA.x + t * a.x, jy = p[v].y + offA.y + t * a.y;
    side.push_back(ToPoint({Limit(jx, p[v].x, width), Limit(jy, p[v].y, width)}));
  }
  Vec last = SegmentOffset(p[n - 2], p[n - 1], half);
  side.push_back(ToPoint({p[n - 1].x + last.x, p[n - 1].y + last.y}));
  return side;
}

}  // namespace

void CDrawStyle::DrawDashedPolyline(DC& dc, COLORREF color, uint16_t mask, int width, int count,
                                    const POINT* points) {
  if (points == nullptr || count < 2) return;
  const Pen old = dc.SelectPen(Pen::Mask16(mask, width, color));
  dc.Polyline(points, count);
  dc.SelectPen(old);
}

void CDrawStyle::DrawDoublePolyline(DC& dc, const POINT* points, int count, int width) {
  if (points == nullptr || count < 2) return;
  // Repeated points carry no direction: keep each point once.
  std::vector<POINT> p;
  for (int i = 0; i < count; ++i)
    if (p.empty() || p.back().x != points[i].x || p.back().y != points[i].y) p.push_back(points[i]);
  if (p.size() < 2) return;
  const double half = width / 2.0;
  for (double side : {half, -half}) {
    std::vector<POINT> line = OffsetSide(p, side, width);
    dc.Polyline(line.data(), static_cast<int>(line.size()));
  }
}

void CDrawStyle::GetPointsBounds(const POINT* points, int count, RECT* rect) {
  if (points == nullptr || count < 1 || rect == nullptr) return;
  RECT r{points[0].x, points[0].y, points[0].x, points[0].y};
  for (int i = 1; i < count; ++i) {
    r.left = std::min(r.left, points[i].x);
    r.top = std::min(r.top, points[i].y);
    r.right = std::max(r.right, points[i].x);
    r.bottom = std::max(r.bottom, points[i].y);
  }
  *rect = r;
}

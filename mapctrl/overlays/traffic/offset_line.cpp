/*
 * Lays a line beside a polyline by shifting each segment on its own and then joining the pieces.
 * MakeOffsetLine takes each shift from SideVector, which turns n points into 2(n - 1), and then
 * walks the result four points at a time, merging the end of one piece with the start of the next.
 * The turn flags run parallel to the points and have to shrink with them.
 */
#include "mapctrl/overlays/traffic/offset_line.h"

#include <cmath>

namespace {

int Sign(double v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

// The lines' crossing, when they are not parallel.
bool Intersect(VicsPointD a, VicsPointD b, VicsPointD c, VicsPointD d, VicsPointD* out) {
  const double d1x = b.x - a.x, d1y = b.y - a.y, d2x = d.x - c.x, d2y = d.y - c.y;
  const double den = d1x * d2y - d1y * d2x;
  if (den == 0) return false;
  const double t = ((c.x - a.x) * d2y - (c.y - a.y) * d2x) / den;
  *out = VicsPointD{a.x + t * d1x, a.y + t * d1y};
  return true;
}

bool InBox(double x, double y, VicsPointD a, VicsPointD b) {
  return x >= std::fmin(a.x, b.x) && x <= std::fmax(a.x, b.x) && y >= std::fmin(a.y, b.y) && y <= std::fmax(a.y, b.y);
}

}  // namespace

VicsPointD COffsetLine::SideVector(VicsPointD a, VicsPointD b, double distance, int side) {
  const double dx = b.x - a.x, dy = b.y - a.y;
  const double length = std::hypot(dx, dy);
  if (length == 0) return {};
  // Cut to whole units before the turn: for (30, 40) and distance 10 this is (6, 8), and side 0
  // gives (8, -6).
  const double vx = std::trunc(dx * distance / length), vy = std::trunc(dy * distance / length);
  // A quarter turn: exact in the sine table's fixed point.
  return side != 0 ? VicsPointD{-vy, vx} : VicsPointD{vy, -vx};
}

std::vector<VicsPointD> COffsetLine::MakeOffsetLine(const std::vector<VicsPointD>& p, double distance, int side) {
  std::vector<VicsPointD> out;
  const std::size_t n = p.size();
  if (n < 2) return out;
  out.reserve(2 * (n - 1));
  for (std::size_t i = 0; i + 1 < n; ++i) {
    const VicsPointD v = SideVector(p[i], p[i + 1], distance, side);
    out.push_back({p[i].x + v.x, p[i].y + v.y});
    out.push_back({p[i + 1].x + v.x, p[i + 1].y + v.y});
  }
  std::vector<int> turn(out.size(), 0);
  for (std::size_t k = 1; k + 1 < n; ++k) {
    const double cross = (p[k].y - p[k - 1].y) * (p[k + 1].x - p[k - 1].x) - (p[k].x - p[k - 1].x) * (p[k + 1].y - p[k - 1].y);
    // The flag for the bend at p[k] sits at the start of the piece before it; odd entries stay 0.
    turn[2 * (k - 1)] = Sign(cross) * (side != 0 ? 1 : -1);
  }
  if (out.size() <= 3) return out;
  std::size_t j = 0;
  while (j + 3 < out.size()) {
    const VicsPointD q0 = out[j], q1 = out[j + 1], q2 = out[j + 2], q3 = out[j + 3];
    if (q0 == q1) {
      // A piece of no length loses one point. Its flag at j stays with the other.
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(j));
      turn.erase(turn.begin() + static_cast<std::ptrdiff_t>(j + 1));
      continue;
    }
    VicsPointD x;
    // The crossing counts only if it lies on both pieces and not on their extensions.
    if (Intersect(q0, q1, q2, q3, &x) && InBox(std::trunc(x.x), std::trunc(x.y), q0, q1) &&
        InBox(std::trunc(x.x), std::trunc(x.y), q2, q3)) {
      out[j + 1] = x;
    } else if (turn[j] == -1) {
      out[j + 1] = VicsPointD{(q1.x + q2.x) / 2, (q1.y + q2.y) / 2};
    } else {
      ++j;
      continue;
    }
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(j + 2));
    // Moves the next piece's flag to j + 1, where the next round looks for it.
    turn.erase(turn.begin() + static_cast<std::ptrdiff_t>(j + 1));
    ++j;
  }
  return out;
}

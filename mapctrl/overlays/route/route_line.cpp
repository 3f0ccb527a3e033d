// Route link geometry: lengths, visibility, hit tests and drawing.
#include "mapctrl/overlays/route/route_line.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/common/geometry.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/draw/dc.h"

namespace {

// A degree holds 3,600,000 ms of arc, so this is pi / 180 / 3,600,000: latitude 126,000,000 (35
// degrees) becomes about 0.611 radians.
constexpr double kRadiansPerMs = 4.84813681109536e-9;
// Metres. Every length CalcPolylineLength returns is in metres because of this factor.
constexpr double kEarthRadius = 6370000.0;
constexpr double kNearPixels = 10.0;
constexpr int32_t kClampPixels = 10000;
constexpr double kArrowBack = 30.0;
constexpr double kPi = 3.14159265358979323846;

// 0xFFFFFFFF marks a colour nobody chose; any other value is taken as it is, black (0) included.
COLORREF OrDefault(COLORREF c, COLORREF fallback) { return c == 0xFFFFFFFF ? fallback : c; }

// Keeps a window point within +-10000 pixels, scaling the other axis alike.
POINT Clamp(POINT p) {
  // The point slides along its ray towards the window origin: (40000, 3000) has ratio 0.25 and
  // becomes (10000, 750). The next pass then finds nothing above the limit and stops.
  for (int pass = 0; pass < 2; ++pass) {
    const double big = std::max(std::fabs(static_cast<double>(p.x)), std::fabs(static_cast<double>(p.y)));
    if (big <= kClampPixels) break;
    const double ratio = kClampPixels / big;
    p.x = static_cast<int32_t>(p.x * ratio);
    p.y = static_cast<int32_t>(p.y * ratio);
  }
  return p;
}

// One operand is widened to double before each subtraction, so far-apart points cannot overflow 32
// bits.
double Pixels(POINT a, POINT b) { return std::hypot(static_cast<double>(b.x) - a.x, static_cast<double>(b.y) - a.y); }

// t = 0 gives a and t = 1 gives b. Rounding goes to the nearest pixel, halves away from zero: from
// x 10 to x 20 at t = 0.25 gives 12.5, hence 13.
POINT Between(POINT a, POINT b, double t) {
  return POINT{static_cast<int32_t>(std::lround(a.x + (static_cast<double>(b.x) - a.x) * t)),
               static_cast<int32_t>(std::lround(a.y + (static_cast<double>(b.y) - a.y) * t))};
}

// All four borders count as inside, so a point lying exactly on the window edge is not yet an exit
// for FindBorderArrow.
bool Inside(POINT p, const RECT& r) { return p.x >= r.left && p.x <= r.right && p.y >= r.top && p.y <= r.bottom; }

}  // namespace

void CRouteLineBase::SetPoints(std::vector<POINT> points) {
  points_ = std::move(points);
  // Both caches must go with the old points. The distance table is judged current by its size
  // alone, so a new polyline with the same number of points would otherwise keep the old
  // distances.
  boundsMade_ = false;
  cumulative_.clear();
}

const RECT& CRouteLineBase::BoundingRect() {
  if (!boundsMade_) {
    // Left and bottom start at the largest value and shrink, right and top start at 0 and grow.
    // The zeros presume longitudes and latitudes that are not negative.
    RECT r{0x7FFFFFFF, 0, 0, 0x7FFFFFFF};
    for (const POINT& p : points_) {
      r.left = std::min(r.left, p.x);
      r.right = std::max(r.right, p.x);
      r.top = std::max(r.top, p.y);
      r.bottom = std::min(r.bottom, p.y);
    }
    bounds_ = r;
    boundsMade_ = !points_.empty();
  }
  return bounds_;
}

double CRouteLineBase::CalcPolylineLength(const POINT* points, int count) {
  if (points == nullptr) return -2;
  if (count < 2) return -1;
  double total = 0;
  for (int i = 0; i + 1 < count; ++i) {
    const double lon1 = points[i].x * kRadiansPerMs, lat1 = points[i].y * kRadiansPerMs;
    const double lon2 = points[i + 1].x * kRadiansPerMs, lat2 = points[i + 1].y * kRadiansPerMs;
    // Cosine of the angle between the two points as seen from the sphere's centre. For two points
    // on one meridian 1000 ms apart the angle is 4.848e-6 radians, about 30.9 m.
    const double c = std::cos(lat1) * std::cos(lat2) * std::cos(lon2 - lon1) + std::sin(lat1) * std::sin(lat2);
    // For equal or very close points rounding can push c just above 1, where acos gives NaN and
    // would spoil the whole sum. Such a segment adds nothing.
    if (c >= -1.0 && c <= 1.0) total += std::acos(c) * kEarthRadius;
  }
  return total;
}

int CRouteLineBase::GetCumulativeLengths() {
  if (points_.empty()) return 0;
  // A table as long as the polyline is current, because SetPoints empties it whenever the points
  // change.
  if (cumulative_.size() == points_.size()) return 1;
  // Entry 0 stays 0 and each later entry adds one segment: segments of 100 and 50 m give 0, 100,
  // 150. The entries never decrease, which the searches in DrawPassed and GetPositionAtDistance
  // rely on.
  cumulative_.assign(points_.size(), 0.0);
  for (std::size_t i = 1; i < points_.size(); ++i)
    cumulative_[i] = cumulative_[i - 1] + std::max(0.0, CalcPolylineLength(&points_[i - 1], 2));
  return 1;
}

bool CRouteLineBase::IsVisible(const OverlayView& view) {
  if (points_.empty()) return false;
  int32_t west = 0, north = 0, east = 0, south = 0;
  // The window's top left corner yields west and north, its bottom right corner east and south.
  // The view is taken as not turned.
  ConvWindowToLonlat(view.client.left, view.client.top, view.lon, view.lat, view.client, view.scale, 0, &west, &north);
  ConvWindowToLonlat(view.client.right, view.client.bottom, view.lon, view.lat, view.client, view.scale, 0, &east,
                     &south);
  // A copy, so the widening below leaves the kept rectangle alone. A single point or a link
  // running exactly along one axis gets an extent of 1 ms.
  RECT b = BoundingRect();
  if (b.right == b.left) ++b.right;
  if (b.top == b.bottom) ++b.top;
  // Latitude grows upwards, so top is the larger value and the vertical tests run opposite to a
  // window rectangle's. Touching edges count as visible, and a diagonal link may pass although
  // only its rectangle meets the view.
  return b.left <= east && b.right >= west && b.bottom <= north && b.top >= south;
}

double PixelsToSegment(POINT p, POINT a, POINT b) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double len2 = dx * dx + dy * dy;
  // t is the place of the perpendicular's foot along a-b. Clamping it makes the nearer end count
  // beyond the segment: for a (0,0), b (10,0) and p (13,4), t = 1.3 becomes 1 and the distance is
  // 5. A segment of no length is measured from a.
  double t = len2 == 0 ? 0 : ((static_cast<double>(p.x) - a.x) * dx + (static_cast<double>(p.y) - a.y) * dy) / len2;
  t = std::clamp(t, 0.0, 1.0);
  return std::hypot(a.x + t * dx - p.x, a.y + t * dy - p.y);
}

std::vector<POINT> RouteToWindow(const std::vector<POINT>& points, const OverlayView& view, double angle) {
  // One window point per route point, in the same order. DrawPassed matches them with the distance
  // table by index, and DrawCutArrows with its list of links.
  std::vector<POINT> out(points.size());
  const double rad = angle * kPi / 180.0, c = std::cos(rad), s = std::sin(rad);
  for (std::size_t i = 0; i < points.size(); ++i) {
    int32_t x = 0, y = 0;
    ConvLonlatToWindow(points[i].x, points[i].y, view.lon, view.lat, view.client, view.scale, &x, &y);
    // The turn comes after the projection because it is made in pixels, within the client
    // rectangle.
    if (angle != 0) RotatePoint(&x, &y, c, s, view.client);
    out[i] = POINT{x, y};
  }
  return out;
}

bool CRouteLineBase::IsNear(int32_t lon, int32_t lat, const OverlayView& view) const {
  if (points_.empty()) return false;
  POINT p{};
  ConvLonlatToWindow(lon, lat, view.lon, view.lat, view.client, view.scale, &p.x, &p.y);
  const std::vector<POINT> w = RouteToWindow(points_, view, 0);
  double best = 2147483647.0;
  // A link with one point has no segment, so the loop below would leave it unreachable.
  if (w.size() == 1) best = Pixels(p, w[0]);
  for (std::size_t i = 0; i + 1 < w.size(); ++i) best = std::min(best, PixelsToSegment(p, w[i], w[i + 1]));
  // Strictly less: a position exactly 10 pixels away is not near.
  return best < kNearPixels;
}

double CRouteLineBase::NearestOnSegment(POINT p, POINT a, POINT b, POINT* foot, double* along) {
  const double dx = static_cast<double>(b.x) - a.x, dy = static_cast<double>(b.y) - a.y;
  const double len2 = dx * dx + dy * dy;
  // A segment of no length gets -1, which sends it to the end-point branch and avoids dividing by
  // 0.
  const double t = len2 == 0 ? -1 : ((static_cast<double>(p.x) - a.x) * dx + (static_cast<double>(p.y) - a.y) * dy) / len2;
  POINT f{};
  double at = 0;
  // The foot is found in plain ms coordinates and cut to whole ms; metres come in only through
  // Points2Dist. At t = 0.25 on a 200 m segment, along is 50.
  if (t >= 0 && t <= 1) {
    f = POINT{static_cast<int32_t>(a.x + t * dx), static_cast<int32_t>(a.y + t * dy)};
    at = Points2Dist(a.x, a.y, b.x, b.y) * t;
  } else {
    // Off the segment the nearer end is the answer, a when both are equally far.
    const bool nearA = Points2Dist(p.x, p.y, a.x, a.y) <= Points2Dist(p.x, p.y, b.x, b.y);
    f = nearA ? a : b;
    at = nearA ? 0 : Points2Dist(a.x, a.y, b.x, b.y);
  }
  if (foot) *foot = f;
  if (along) *along = at;
  return Points2Dist(p.x, p.y, f.x, f.y);
}

int CRouteLineBase::GetNearestPoint(int32_t lon, int32_t lat, int32_t* nearestLon, int32_t* nearestLat, double* best,
                                    double* along) const {
  // *best is input as well as output: the caller seeds it with the distance to beat.
  // GetNearestInfo passes one variable through all links, so the overall nearest survives.
  if (points_.empty() || best == nullptr) return 0;
  auto take = [&](POINT q, double d, double at) {
    // A tie keeps the earlier find, and outputs stay untouched when nothing is nearer. The return
    // value 1 therefore does not say that something was found.
    if (d >= *best) return;
    *best = d;
    if (nearestLon) *nearestLon = q.x;
    if (nearestLat) *nearestLat = q.y;
    if (along) *along = at;
  };
  double walked = 0;
  // Shape points come first; this pass alone covers a link with a single point.
  for (std::size_t i = 0; i < points_.size(); ++i) {
    if (i > 0) walked += Points2Dist(points_[i - 1].x, points_[i - 1].y, points_[i].x, points_[i].y);
    take(points_[i], Points2Dist(lon, lat, points_[i].x, points_[i].y), walked);
  }
  walked = 0;
  for (std::size_t i = 0; i + 1 < points_.size(); ++i) {
    POINT foot{};
    double at = 0;
    const double d = NearestOnSegment(POINT{lon, lat}, points_[i], points_[i + 1], &foot, &at);
    // walked still ends at the segment's start here, so at can be added to it. The segment's own
    // length may be added only afterwards.
    take(foot, d, walked + at);
    walked += Points2Dist(points_[i].x, points_[i].y, points_[i + 1].x, points_[i + 1].y);
  }
  return 1;
}

void CRouteLineBase::DrawPassed(plat::draw::DC& dc, const POINT* points, int count, double passed,
                                const plat::draw::Pen& pen, const plat::draw::Pen& passedPen) {
  if (points == nullptr || count < 2) return;
  auto draw = [&](const plat::draw::Pen& p, const POINT* from, int n) {
    // A part of fewer than two points has no line to draw.
    if (n < 2) return;
    const plat::draw::Pen old = dc.SelectPen(p);
    dc.Polyline(from, n);
    dc.SelectPen(old);
  };
  if (passed <= 0) return draw(pen, points, count);
  // The link's stated length decides whether all of it is passed, while the cut is sought in the
  // measured table. If that table does not match the window points one for one, the whole link is
  // drawn in pen.
  if (passed >= length_ || !GetCumulativeLengths() || cumulative_.size() != static_cast<std::size_t>(count))
    return draw(passed >= length_ ? passedPen : pen, points, count);
  int k = 1;  // the first point at or beyond the passed distance
  while (k < count - 1 && cumulative_[k] < passed) ++k;
  // With entries 0, 100, 150 and passed = 120, k is 2, span 50 and t 0.4. When the stated length
  // exceeds the measured one, the clamp holds the cut at the last point.
  const double span = cumulative_[k] - cumulative_[k - 1];
  const double t = span > 0 ? std::clamp((passed - cumulative_[k - 1]) / span, 0.0, 1.0) : 1.0;
  std::vector<POINT> before(points, points + k);
  const POINT cut = Between(points[k - 1], points[k], t);
  // The cut point closes the passed part and opens the rest, so the two colours meet without a
  // gap.
  before.push_back(cut);
  std::vector<POINT> after{cut};
  after.insert(after.end(), points + k, points + count);
  draw(passedPen, before.data(), static_cast<int>(before.size()));
  draw(pen, after.data(), static_cast<int>(after.size()));
}

void CRouteLineBase::Draw(plat::draw::DC& dc, const OverlayView& view, double angle, double passed, int colourMode,
                          int lineKind, double sizeX, const RouteLineColours& colours) {
  if (points_.empty() || !IsVisible(view)) return;
  const int base = lineKind == 1 ? 3 : lineKind == 2 ? 7 : 5;
  // The width is cut to whole pixels: base 5 times 1.5 gives 7.
  const int width = static_cast<int>(base * sizeX);
  const COLORREF line = UsesSecondColour() ? OrDefault(colours.toll, kRouteTollColour)
                                           : OrDefault(colours.line, kRouteLineColour);
  const plat::draw::Pen pen = plat::draw::Pen::Create(PS_SOLID, width, ConvColorMode(line, colourMode));
  std::vector<POINT> w = RouteToWindow(points_, view, angle);
  if (passed > 0) {
    const plat::draw::Pen passedPen = plat::draw::Pen::Create(
        PS_SOLID, width, ConvColorMode(OrDefault(colours.passed, kRoutePassedColour), colourMode));
    // Points are pulled in, not clipped away, because DrawPassed needs as many window points as
    // the distance table has entries.
    for (POINT& p : w) p = Clamp(p);
    DrawPassed(dc, w.data(), static_cast<int>(w.size()), passed, pen, passedPen);
    return;
  }
  const RECT& r = view.client;
  const plat::draw::Pen old = dc.SelectPen(pen);
  for (std::size_t i = 0; i + 1 < w.size(); ++i) {
    double x1 = w[i].x, y1 = w[i].y, x2 = w[i + 1].x, y2 = w[i + 1].y;
    // The ends are clipped in place, so the far-off coordinates of a close-up view are not handed
    // to the drawing context. A segment the clipping rejects is skipped.
    if (!ClipLineToRect(0, &x1, &y1, &x2, &y2, r.left, r.top, r.right, r.bottom)) continue;
    const POINT seg[2] = {{static_cast<int32_t>(std::lround(x1)), static_cast<int32_t>(std::lround(y1))},
                          {static_cast<int32_t>(std::lround(x2)), static_cast<int32_t>(std::lround(y2))}};
    dc.Polyline(seg, 2);
  }
  dc.SelectPen(old);
}

void CRouteLineBase::DrawArrow(plat::draw::DC& dc, POINT tip, POINT back, int colourMode, COLORREF colour) {
  const COLORREF c = ConvColorMode(OrDefault(colour, kRouteLineColour), colourMode);
  const double dir = std::atan2(static_cast<double>(tip.y) - back.y, static_cast<double>(tip.x) - back.x);
  auto from = [&](double turn, double len) {
    return POINT{static_cast<int32_t>(std::lround(back.x + len * std::cos(dir + turn))),
                 static_cast<int32_t>(std::lround(back.y + len * std::sin(dir + turn)))};
  };
  // Distances are from back along the arrow's direction, the turned ones being the barbs and 15
  // the notch between them. Back (0,0) and tip (30,0) give (30,0), (8,8), (15,0), (8,-8).
  const POINT shape[4] = {tip, from(kPi / 4, 12), from(0, 15), from(-kPi / 4, 12)};
  const plat::draw::Pen oldPen = dc.SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, c));
  const plat::draw::Brush oldBrush = dc.SelectBrush(plat::draw::Brush::Solid(c));
  dc.Polygon(shape, 4);
  dc.SelectPen(oldPen);
  dc.SelectBrush(oldBrush);
}

bool FindBorderArrow(const std::vector<POINT>& line, const RECT& window, POINT* tip, POINT* back) {
  if (line.empty() || !Inside(line[0], window)) return false;
  // After the loop line[out] is the first point outside and line[out - 1] the last one inside, so
  // the border is crossed between them.
  std::size_t out = 1;
  while (out < line.size() && Inside(line[out], window)) ++out;
  if (out == line.size()) return false;
  POINT t = line[out];
  // Moves t from the outside point back to the border.
  ClipPointToRect(line[out - 1], &t, window);
  // Walk back from the tip along the line until 30 pixels are covered.
  double left = kArrowBack;
  POINT from = t;
  // The first round takes i = out - 1, the last point inside.
  for (std::size_t i = out; i-- > 0;) {
    const double d = Pixels(from, line[i]);
    if (d >= left) {
      if (tip) *tip = t;
      // The back end falls within this segment. If the tip is 12 pixels from the last inside point
      // and the next segment is 40 long, 18 pixels remain and the back lies at 18/40 = 0.45 of it.
      // left stays above 0, so d is never 0 here.
      if (back) *back = d == left ? line[i] : Between(from, line[i], left / d);
      return true;
    }
    left -= d;
    from = line[i];
  }
  if (tip) *tip = t;
  if (back) *back = line[0];  // the line is shorter than the arrow
  return true;
}

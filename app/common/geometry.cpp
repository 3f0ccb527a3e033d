/*
 * Measures map positions: lengths and angles on a sphere, areas and outlines on a plane scaled to
 * metres, plus helpers for rounding and splitting numbers. LineDist and Points2Dist go through
 * CentralAngle and multiply by the earth radius. The shape measures that take two corners get
 * their sides from MeasureRect, directly or through MeasureCornerRect, and hand its error code
 * back unchanged. LonRatio and LatRatio supply the scales these need, so they come first. A
 * measure and its error code share one return value, so the sign has to be tested before use.
 */
#include "app/common/geometry.h"

#include <cmath>
#include <cstdlib>
#include <memory>
#include <new>

namespace {

constexpr double kPi = 3.14159265358979323846;
// One millisecond of arc in radians (pi / 648,000,000).
constexpr double kMsToRad = 4.84813681109536e-9;
constexpr double kEarthRadius = 6370000.0;
// Milliseconds to seconds.
constexpr double kMsToSec = 0.001;
constexpr double kFourMinusPi = 0.8584073464102069;
constexpr double kQuarterPi = 0.7853981633974483;

// Central angle in radians between two points given in ms. Rounding can push
// the cosine just outside -1..1; such a segment counts as no angle. Two
// identical points are no angle, whatever the rounding of their cosine.
double CentralAngle(double lon1, double lat1, double lon2, double lat2) {
  if (lon1 == lon2 && lat1 == lat2) return 0.0;
  const double l1 = lon1 * kMsToRad, p1 = lat1 * kMsToRad;
  const double l2 = lon2 * kMsToRad, p2 = lat2 * kMsToRad;
  // Spherical law of cosines; the longitudes enter only through their difference.
  const double c = std::cos(p1) * std::cos(p2) * std::cos(l2 - l1) + std::sin(p1) * std::sin(p2);
  return (c >= -1.0 && c <= 1.0) ? std::acos(c) : 0.0;
}

// Difference of two 32-bit integers, wrapping like 32-bit arithmetic.
int32_t Diff32(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// Common checks and sides of the rectangle measures. Returns 0 when the
// rectangle is usable, else the error code.
struct RectSides {
  double w = 0.0, h = 0.0;
};
// Coinciding corners are tested before the scales, so they give kGeoSamePoint even with a negative
// scale. Corners sharing just one coordinate pass and give one side of 0. The sides are written
// only on success.
int MeasureRect(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double xScale, double yScale,
                RectSides* out) {
  if (lon1 == lon2 && lat1 == lat2) return kGeoSamePoint;
  if (xScale < 0.0 || yScale < 0.0) return kGeoNegative;
  // Converted before subtracting, because an unsigned difference would wrap when the second value
  // is the smaller one.
  const double dLon = static_cast<double>(lon2) - static_cast<double>(lon1);
  const double dLat = static_cast<double>(lat2) - static_cast<double>(lat1);
  out->w = std::fabs(xScale * dLon * kMsToSec);
  out->h = std::fabs(yScale * dLat * kMsToSec);
  return 0;
}

// Checks of the rounded-corner measures, in their order; 0 when usable.
int MeasureCornerRect(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double ratio, double xScale,
                      double yScale, RectSides* out, double* radius) {
  if (int rc = MeasureRect(lon1, lat1, lon2, lat2, xScale, yScale, out); rc != 0) return rc;
  if (ratio < 0.0) return kGeoNegative;
  // Below 0.5, two radii along the shorter side cannot exceed that side, so neighbouring corner
  // arcs do not overlap.
  if (ratio >= 0.5) return kGeoCornerTooLarge;
  *radius = ratio * std::fmin(out->w, out->h);
  return 0;
}

}  // namespace

extern "C" {

double LineDist(const uint32_t* lons, const uint32_t* lats, int count) {
  // The count is tested before the pointers: null arrays with count 0 give kGeoTooFewPoints, not
  // kGeoNoArray.
  if (count <= 1) return kGeoTooFewPoints;
  if (lons == nullptr || lats == nullptr) return kGeoNoArray;
  double sum = 0.0;
  for (int i = 0; i + 1 < count; ++i) {
    sum += CentralAngle(static_cast<double>(lons[i]), static_cast<double>(lats[i]),
                        static_cast<double>(lons[i + 1]), static_cast<double>(lats[i + 1]));
  }
  return sum * kEarthRadius;
}

// The same computation as LineDist over two points. The signed positions are
// taken as they are: passing them through unsigned arrays would turn a
// western or southern position into a meaningless angle.
double Points2Dist(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  return CentralAngle(lon1, lat1, lon2, lat2) * kEarthRadius;
}

double PolyDime(const uint32_t* lons, const uint32_t* lats, int count, double xScale, double yScale) {
  if (count <= 2) return kGeoTooFewPoints;
  if (lons == nullptr || lats == nullptr) return kGeoNoArray;
  if (xScale < 0.0 || yScale < 0.0) return kGeoNegative;
  // Plane points relative to the first vertex, x and y side by side.
  const std::size_t n = static_cast<std::size_t>(count);
  std::unique_ptr<double[]> pts(new (std::nothrow) double[2 * n]);
  // The nothrow allocation lets a lack of memory come back as a code instead of an exception
  // leaving a C-linkage function.
  if (!pts) return kGeoNoMemory;
  const double lon0 = lons[0], lat0 = lats[0];
  double minY = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    pts[2 * i] = xScale * (static_cast<double>(lons[i]) - lon0) * kMsToSec;
    pts[2 * i + 1] = yScale * (static_cast<double>(lats[i]) - lat0) * kMsToSec;
    if (i == 0 || pts[2 * i + 1] < minY) minY = pts[2 * i + 1];
  }
  // Trapezoids down to the lowest vertex, closing edge included.
  double sum = 0.0;
  for (std::size_t i = 0; i < n; ++i) {
    const std::size_t j = (i + 1 == n) ? 0 : i + 1;
    // Signed area between edge i-j and the level minY. Edges running in opposite x directions
    // cancel outside the outline, and fabs makes the result independent of the vertex order. For
    // the square (0,0), (10,0), (10,10), (0,10) in metres only the third edge counts: (10 + 10) *
    // -10 * 0.5 = -100, so the area is 100.
    sum += (pts[2 * i + 1] + pts[2 * j + 1] - 2.0 * minY) * (pts[2 * j] - pts[2 * i]) * 0.5;
  }
  return std::fabs(sum);
}

double SqraDist(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double xScale, double yScale) {
  RectSides s;
  if (int rc = MeasureRect(lon1, lat1, lon2, lat2, xScale, yScale, &s); rc != 0) return rc;
  return 2.0 * (s.w + s.h);
}

double SqraDime(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double xScale, double yScale) {
  RectSides s;
  if (int rc = MeasureRect(lon1, lat1, lon2, lat2, xScale, yScale, &s); rc != 0) return rc;
  return s.w * s.h;
}

double CornCirDist(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double ratio, double xScale,
                   double yScale) {
  RectSides s;
  double r = 0.0;
  if (int rc = MeasureCornerRect(lon1, lat1, lon2, lat2, ratio, xScale, yScale, &s, &r); rc != 0) return rc;
  // Each corner trades two straight pieces of length r for a quarter arc. Sides 10 and 6 with
  // ratio 0.25 give r = 1.5 and 32 - 12 + 9.42 = 29.42.
  return 2.0 * (s.w + s.h) - 8.0 * r + 2.0 * kPi * r;
}

double CornCirDime(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double ratio, double xScale,
                   double yScale) {
  RectSides s;
  double r = 0.0;
  if (int rc = MeasureCornerRect(lon1, lat1, lon2, lat2, ratio, xScale, yScale, &s, &r); rc != 0) return rc;
  // The corners lose four squares of side r and get back one full circle, a net loss of (4 - pi) *
  // r * r. Sides 10 and 6 with r = 1.5 give 60 - 1.93 = 58.07.
  return s.w * s.h - r * r * kFourMinusPi;
}

double CirDist(double radius) { return radius < 0.0 ? kGeoNegative : 2.0 * kPi * radius; }

double CirDime(double radius) { return radius < 0.0 ? kGeoNegative : kPi * radius * radius; }

double CirDegDist(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double xScale, double yScale) {
  RectSides s;
  if (int rc = MeasureRect(lon1, lat1, lon2, lat2, xScale, yScale, &s); rc != 0) return rc;
  return (s.w + s.h) * 0.5 * kPi;
}

double CirDegDime(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double xScale, double yScale) {
  RectSides s;
  if (int rc = MeasureRect(lon1, lat1, lon2, lat2, xScale, yScale, &s); rc != 0) return rc;
  // A quarter of the sum is half the mean diameter: sides 10 and 6 give a radius of 4.
  const double r = (s.w + s.h) * 0.25;
  return kPi * r * r;
}

double EllDime(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2, double xScale, double yScale) {
  RectSides s;
  if (int rc = MeasureRect(lon1, lat1, lon2, lat2, xScale, yScale, &s); rc != 0) return rc;
  // The half axes are w / 2 and h / 2, so pi times their product becomes w * h * pi / 4.
  return s.w * s.h * kQuarterPi;
}

double LonRatio(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2) {
  // Equal longitudes would make the divisor below 0; equal latitudes are refused too, as in
  // LatRatio.
  if (lon1 == lon2 || lat1 == lat2) return kGeoSamePoint;
  const double dLon = static_cast<double>(lon2) - static_cast<double>(lon1);
  const double pm = (static_cast<double>(lat1) + static_cast<double>(lat2)) * 0.5 * kMsToRad;
  // Law of cosines with both points placed on the mean latitude pm, so the latitude difference
  // adds nothing to the arc.
  const double c = std::cos(pm) * std::cos(pm) * std::cos(dLon * kMsToRad) + std::sin(pm) * std::sin(pm);
  return std::acos(c) * kEarthRadius / (std::fabs(dLon) * kMsToSec);
}

double LatRatio(uint32_t lon1, uint32_t lat1, uint32_t lon2, uint32_t lat2) {
  if (lon1 == lon2 || lat1 == lat2) return kGeoSamePoint;
  const double p1 = static_cast<double>(lat1) * kMsToRad;
  const double p2 = static_cast<double>(lat2) * kMsToRad;
  // The halved sum equals cos(p1) * cos(p2), which makes c the cosine of the latitude difference
  // alone; the longitudes matter only to the check above. The quotient is therefore about 30.88
  // metres per second at any latitude.
  const double c = (std::cos(p1 - p2) + std::cos(p1 + p2)) * 0.5 + std::sin(p1) * std::sin(p2);
  const double dLat = static_cast<double>(lat2) - static_cast<double>(lat1);
  return std::acos(c) * kEarthRadius / (std::fabs(dLat) * kMsToSec);
}

double DistPos2Pos(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  const double dx = Diff32(x2, x1), dy = Diff32(y2, y1);
  return std::sqrt(dx * dx + dy * dy);
}

double DistPos2Line(int32_t px, int32_t py, int32_t ax, int32_t ay, int32_t bx, int32_t by) {
  // Products in double: 32-bit differences multiplied stay exact enough for
  // the signs and cannot overflow.
  const double abx = Diff32(bx, ax), aby = Diff32(by, ay);
  const double apx = Diff32(px, ax), apy = Diff32(py, ay);
  const double bpx = Diff32(px, bx), bpy = Diff32(py, by);
  // The signs of the two dot products show whether P projects before A or beyond B. Equal A and B
  // make both 0 and return here too, which keeps the division below from a zero length.
  if (abx * apx + aby * apy <= 0.0 || abx * bpx + aby * bpy >= 0.0) return kGeoTooFewPoints;
  // The cross product is the parallelogram's area, and dividing by the base AB leaves the height.
  // A (0,0), B (10,0), P (4,3) give 30 / 10 = 3.
  return std::fabs(abx * apy - aby * apx) / DistPos2Pos(ax, ay, bx, by);
}

int GetAngle(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
  if (x1 == x2 && y1 == y2) return kGeoSamePoint;
  if (x1 < 0 || y1 < 0 || x2 < 0 || y2 < 0) return kGeoNegative;
  const double dx = static_cast<double>(x2) - x1, dy = static_cast<double>(y2) - y1;
  double deg = std::acos(dx / std::sqrt(dx * dx + dy * dy)) * (1.0 / kPi) * 180.0;
  // acos covers only 0 to 180, so directions with falling y are mirrored: (0,10) to (10,0) gives
  // 45, then 315. A result such as 359.7 rounds to 360, not to 0.
  if (dy < 0.0) deg = 360.0 - deg;
  return static_cast<int>(std::floor(deg + 0.5));
}

double ShisyaGonyu(double value, int digits) {
  const double p = std::pow(10.0, digits);
  double whole = 0.0;
  // Both parts from modf carry the sign of the value, hence the two branches. -1.25 with 1 digit
  // gives -12 and -0.5, then -13 and -1.3.
  const double frac = std::modf(value * p, &whole);
  if (frac >= 0.5) {
    whole += 1.0;
  } else if (frac <= -0.5) {
    whole -= 1.0;
  }
  return whole / p;
}

void SecondSepa(int32_t value, int* degrees, int* minutes, double* seconds) {
  if (degrees == nullptr || minutes == nullptr || seconds == nullptr) return;
  // 3723500 ms are 3723.5 seconds: 3.5 seconds remain, the 62.06 minutes leave 2, and 1 degree
  // results. The sign is lost here, so a caller that needs it must keep it.
  const double s = std::fabs(value * kMsToSec);
  *seconds = std::fmod(s, 60.0);
  const double m = 0.016666666666666666 * s;
  *minutes = static_cast<int>(std::fmod(m, 60.0));
  *degrees = static_cast<int>(m / 60.0);
}

}  // extern "C"

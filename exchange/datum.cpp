#include "exchange/datum.h"

#include <cmath>
#include <numbers>

namespace {

struct Ellipsoid {
  double a;  // semi-major axis, metres
  double f;  // flattening
  double E2() const { return f * (2.0 - f); }
};

constexpr Ellipsoid kGrs80{6378137.0, 1.0 / 298.257222101};
constexpr Ellipsoid kBessel{6377397.155, 1.0 / 299.152813};

// Tokyo 97 = ITRF94 + this shift (metres).
constexpr double kShiftX = 146.414, kShiftY = -507.337, kShiftZ = -680.507;

constexpr double kMsPerRadian = 180.0 / std::numbers::pi * 3600000.0;

struct Geocentric {
  double x, y, z;
};

Geocentric ToGeocentric(double lat, double lon, const Ellipsoid& e) {
  const double e2 = e.E2();
  const double sinLat = std::sin(lat);
  const double n = e.a / std::sqrt(1.0 - e2 * sinLat * sinLat);  // prime vertical radius
  return {n * std::cos(lat) * std::cos(lon), n * std::cos(lat) * std::sin(lon), n * (1.0 - e2) * sinLat};
}

// Latitude and longitude of a geocentric point: the latitude by fixed-point
// iteration of tan(lat) = (z + e2 N sin(lat)) / p, which converges to far
// below a millisecond of arc in a few steps away from the poles.
void ToGeodetic(const Geocentric& g, const Ellipsoid& e, double* lat, double* lon) {
  const double e2 = e.E2();
  const double p = std::hypot(g.x, g.y);
  double phi = std::atan2(g.z, p * (1.0 - e2));
  for (int i = 0; i < 20; ++i) {
    const double sinPhi = std::sin(phi);
    const double n = e.a / std::sqrt(1.0 - e2 * sinPhi * sinPhi);
    const double next = std::atan2(g.z + e2 * n * sinPhi, p);
    const bool done = std::fabs(next - phi) < 1e-14;
    phi = next;
    if (done) break;
  }
  *lat = phi;
  *lon = std::atan2(g.y, g.x);
}

std::int32_t ToMilliseconds(double radians) {
  double ms = std::round(radians * kMsPerRadian);
  if (ms > 2147483647.0) return 2147483647;
  if (ms < -2147483648.0) return -2147483647 - 1;
  return static_cast<std::int32_t>(ms);
}

}  // namespace

void geo141_ITRF94toTokyo97_msec(std::int32_t latWgs, std::int32_t lonWgs, std::int32_t* latTokyo,
                                 std::int32_t* lonTokyo) {
  Geocentric g = ToGeocentric(latWgs / kMsPerRadian, lonWgs / kMsPerRadian, kGrs80);
  g.x += kShiftX;
  g.y += kShiftY;
  g.z += kShiftZ;
  double lat = 0, lon = 0;
  ToGeodetic(g, kBessel, &lat, &lon);
  if (latTokyo != nullptr) *latTokyo = ToMilliseconds(lat);
  if (lonTokyo != nullptr) *lonTokyo = ToMilliseconds(lon);
}

namespace parsora {

int CDatumCvt::WgsToTokyo(std::int32_t lon, std::int32_t lat, std::int32_t* lonTokyo, std::int32_t* latTokyo) const {
  if (lonTokyo == nullptr || latTokyo == nullptr) return 0;
  geo141_ITRF94toTokyo97_msec(lat, lon, latTokyo, lonTokyo);
  return 1;
}

}  // namespace parsora

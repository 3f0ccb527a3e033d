// Expected values below were worked out by hand or with a separate
// calculation (haversine distances, closed forms of the rectangle and circle
// measures, atan2 angles), not by running these functions.
#include "app/common/geometry.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// R * pi / 648,000: one second of arc on the earth sphere, in metres.
constexpr double kOneSecond = 30.882631486677443;

TEST(LineDist, ErrorsComeInTheirOrder) {
  const uint32_t lon[] = {500000000, 500001000};
  const uint32_t lat[] = {128000000, 128000000};
  EXPECT_EQ(LineDist(lon, lat, 1), -1);
  EXPECT_EQ(LineDist(lon, lat, 0), -1);
  EXPECT_EQ(LineDist(lon, lat, -5), -1);
  EXPECT_EQ(LineDist(nullptr, nullptr, 1), -1);  // the count is checked first
  EXPECT_EQ(LineDist(nullptr, lat, 2), -2);
  EXPECT_EQ(LineDist(lon, nullptr, 2), -2);
}

TEST(LineDist, SumsGreatCircleSegments) {
  // Two identical points: zero, also where the cosine rounds to just below 1.
  struct Point {
    uint32_t lon, lat;
  };
  for (const Point p : {Point{503000000, 128520000}, Point{500000000, 126172835}, Point{500000000, 129876536}}) {
    const uint32_t lons[] = {p.lon, p.lon}, lats[] = {p.lat, p.lat};
    EXPECT_EQ(LineDist(lons, lats, 2), 0.0) << p.lon << " " << p.lat;
    EXPECT_EQ(Points2Dist(p.lon, p.lat, p.lon, p.lat), 0.0) << p.lon << " " << p.lat;
  }

  // Along a meridian 0 -> 1 -> 2 degrees: R * 2 degrees in radians.
  const uint32_t mLon[] = {500000000, 500000000, 500000000};
  const uint32_t mLat[] = {0, 3600000, 7200000};
  EXPECT_NEAR(LineDist(mLon, mLat, 3), 222354.9467040776, 1e-4);

  // Three points around Honshu; reference from the haversine formula.
  const uint32_t lon[] = {503000000, 487800000, 470000000};
  const uint32_t lat[] = {128520000, 124200000, 120000000};
  EXPECT_NEAR(LineDist(lon, lat, 2), 406521.7537079763, 1e-3);
  EXPECT_NEAR(LineDist(lon, lat, 3), 880720.7644078389, 1e-3);
}

TEST(Points2Dist, MatchesTwoPointLine) {
  EXPECT_NEAR(Points2Dist(500000000, 128000000, 500000000, 128001000), kOneSecond, 1e-4);
  EXPECT_NEAR(Points2Dist(503000000, 128520000, 487800000, 124200000), 406521.7537079763, 1e-3);
  EXPECT_NEAR(Points2Dist(487800000, 124200000, 503000000, 128520000), 406521.7537079763, 1e-3);
  // Signed positions west of Greenwich and south of the equator.
  EXPECT_NEAR(Points2Dist(-500, 0, 500, 0), kOneSecond, 1e-4);
  EXPECT_NEAR(Points2Dist(0, -500, 0, 500), kOneSecond, 1e-4);
}

TEST(PolyDime, AreaIndependentOfOrientationAndStart) {
  // Right triangle 1000 ms x 1000 ms, 30 m/s east and 25 m/s north: 30 x 25 / 2.
  const uint32_t ccwLon[] = {1000, 2000, 1000};
  const uint32_t ccwLat[] = {5000, 5000, 6000};
  const uint32_t cwLon[] = {1000, 1000, 2000};
  const uint32_t cwLat[] = {5000, 6000, 5000};
  EXPECT_DOUBLE_EQ(PolyDime(ccwLon, ccwLat, 3, 30.0, 25.0), 375.0);
  EXPECT_DOUBLE_EQ(PolyDime(cwLon, cwLat, 3, 30.0, 25.0), 375.0);

  // L-shape starting at its top vertex (the lowest vertex is not the first):
  // 2 x 2 square minus the 1 x 1 top-right cell, unit scales of 1 m per second.
  const uint32_t lLon[] = {0, 1000, 1000, 2000, 2000, 0};
  const uint32_t lLat[] = {2000, 2000, 1000, 1000, 0, 0};
  EXPECT_DOUBLE_EQ(PolyDime(lLon, lLat, 6, 1.0, 1.0), 3.0);
}

TEST(PolyDime, Errors) {
  const uint32_t lon[] = {0, 1000, 0};
  const uint32_t lat[] = {0, 0, 1000};
  EXPECT_EQ(PolyDime(lon, lat, 2, 1.0, 1.0), -1);
  EXPECT_EQ(PolyDime(lon, lat, 0, 1.0, 1.0), -1);
  EXPECT_EQ(PolyDime(nullptr, nullptr, 2, -1.0, 1.0), -1);
  EXPECT_EQ(PolyDime(nullptr, lat, 3, 1.0, 1.0), -2);
  EXPECT_EQ(PolyDime(lon, nullptr, 3, -1.0, 1.0), -2);
  EXPECT_EQ(PolyDime(lon, lat, 3, -1.0, 1.0), -3);
  EXPECT_EQ(PolyDime(lon, lat, 3, 1.0, -0.5), -3);
}

// Rectangle 3000 ms by 4000 ms at 25 and 30 m/s: w = 75 m, h = 120 m.
struct RectCase {
  const char* name;
  double (*fn)(uint32_t, uint32_t, uint32_t, uint32_t, double, double);
  double expected;
};

TEST(RectangleMeasures, ValuesForBothCornerOrders) {
  const RectCase cases[] = {
      {"SqraDist", SqraDist, 390.0},
      {"SqraDime", SqraDime, 9000.0},
      {"CirDegDist", CirDegDist, 306.3052837250048},       // 195 * pi / 2
      {"CirDegDime", CirDegDime, 7466.191290796993},       // pi * 48.75^2
      {"EllDime", EllDime, 7068.583470577035},             // 9000 * pi / 4
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_NEAR(c.fn(1000, 2000, 4000, 6000, 25.0, 30.0), c.expected, 1e-9);
    EXPECT_NEAR(c.fn(4000, 6000, 1000, 2000, 25.0, 30.0), c.expected, 1e-9);
    EXPECT_NEAR(c.fn(4000, 2000, 1000, 6000, 25.0, 30.0), c.expected, 1e-9);
    // Errors: the same point before a negative scale.
    EXPECT_EQ(c.fn(1000, 2000, 1000, 2000, -1.0, 30.0), -4);
    EXPECT_EQ(c.fn(1000, 2000, 4000, 6000, -1.0, 30.0), -3);
    EXPECT_EQ(c.fn(1000, 2000, 4000, 6000, 25.0, -1.0), -3);
  }
  // A degenerate rectangle with only one corner coordinate equal is allowed.
  EXPECT_EQ(SqraDime(1000, 2000, 1000, 6000, 25.0, 30.0), 0.0);
  EXPECT_EQ(SqraDist(1000, 2000, 1000, 6000, 25.0, 30.0), 240.0);
  // Unsigned arguments above 2^31 are positions, not negative numbers.
  EXPECT_DOUBLE_EQ(SqraDist(0x80000000u, 0, 0x80000000u + 1000u, 1000, 1.0, 1.0), 4.0);
}

TEST(RectangleMeasures, RoundedCorners) {
  // r = 0.25 * min(75, 120) = 18.75.
  EXPECT_NEAR(CornCirDist(1000, 2000, 4000, 6000, 0.25, 25.0, 30.0), 357.80972450961724, 1e-9);
  EXPECT_NEAR(CornCirDime(1000, 2000, 4000, 6000, 0.25, 25.0, 30.0), 8698.216167277662, 1e-9);
  // Ratio 0 is the plain rectangle.
  EXPECT_DOUBLE_EQ(CornCirDist(1000, 2000, 4000, 6000, 0.0, 25.0, 30.0), 390.0);
  EXPECT_DOUBLE_EQ(CornCirDime(1000, 2000, 4000, 6000, 0.0, 25.0, 30.0), 9000.0);
  for (auto fn : {CornCirDist, CornCirDime}) {
    EXPECT_EQ(fn(1000, 2000, 4000, 6000, 0.5, 25.0, 30.0), -6);
    EXPECT_EQ(fn(1000, 2000, 4000, 6000, 0.9, 25.0, 30.0), -6);
    EXPECT_EQ(fn(1000, 2000, 4000, 6000, -0.1, 25.0, 30.0), -3);
    EXPECT_EQ(fn(1000, 2000, 4000, 6000, 0.6, -1.0, 30.0), -3);
    EXPECT_EQ(fn(1000, 2000, 1000, 2000, 0.7, 25.0, 30.0), -4);
  }
}

TEST(Circle, CircumferenceAndArea) {
  EXPECT_DOUBLE_EQ(CirDist(10.0), 62.83185307179586);
  EXPECT_DOUBLE_EQ(CirDime(10.0), 314.1592653589793);
  EXPECT_EQ(CirDist(0.0), 0.0);
  EXPECT_EQ(CirDime(0.0), 0.0);
  EXPECT_EQ(CirDist(-1.0), -3);
  EXPECT_EQ(CirDime(-0.001), -3);
}

TEST(Ratios, MetresPerSecondOfArc) {
  // At 36 deg north, one second east and north, as the measuring tool asks.
  const uint32_t lon = 500000000, lat = 129600000;
  EXPECT_NEAR(LatRatio(lon, lat, lon + 1000, lat + 1000), kOneSecond, 1e-3);
  // R cos(mean latitude) * pi / 648,000 for a small step.
  EXPECT_NEAR(LonRatio(lon, lat, lon + 1000, lat + 1000), 24.98452970111643, 1e-3);
  EXPECT_NEAR(LonRatio(lon + 1000, lat, lon, lat + 1000), 24.98452970111643, 1e-3);
  // On the equator both are one second of the great circle.
  EXPECT_NEAR(LonRatio(lon, 0, lon + 1000, 1000), kOneSecond, 1e-3);
  for (auto fn : {LonRatio, LatRatio}) {
    EXPECT_EQ(fn(lon, lat, lon, lat + 1000), -4);
    EXPECT_EQ(fn(lon, lat, lon + 1000, lat), -4);
    EXPECT_EQ(fn(lon, lat, lon, lat), -4);
  }
}

TEST(PlaneDistances, PointToPoint) {
  EXPECT_EQ(DistPos2Pos(0, 0, 3, 4), 5.0);
  EXPECT_EQ(DistPos2Pos(3, 4, 0, 0), 5.0);
  EXPECT_EQ(DistPos2Pos(-3, -4, 0, 0), 5.0);
  // Squares beyond 32 bits.
  EXPECT_EQ(DistPos2Pos(0, 0, 300000, 400000), 500000.0);
}

TEST(PlaneDistances, PointToSegment) {
  struct Case {
    int32_t px, py, ax, ay, bx, by;
    double expected;
  };
  const Case cases[] = {
      {5, 5, 0, 0, 10, 0, 5.0},
      {5, -5, 0, 0, 10, 0, 5.0},
      {0, 10, 0, 0, 10, 10, 7.0710678118654755},
      {1000000000, 1000000000, 0, 0, 2000000000, 0, 1000000000.0},
      {0, 5, 0, 0, 10, 0, -1},    // foot on A
      {10, 3, 0, 0, 10, 0, -1},   // foot on B
      {-1, 3, 0, 0, 10, 0, -1},   // before A
      {11, 3, 0, 0, 10, 0, -1},   // beyond B
      {3, 3, 4, 4, 4, 4, -1},     // A equals B
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "P(" << c.px << "," << c.py << ")");
    EXPECT_NEAR(DistPos2Line(c.px, c.py, c.ax, c.ay, c.bx, c.by), c.expected, 1e-9);
  }
}

TEST(GetAngle, WholeDegreesCounterClockwise) {
  struct Case {
    int32_t x1, y1, x2, y2;
    int expected;
  };
  const Case cases[] = {
      {0, 0, 10, 0, 0},       {0, 0, 0, 10, 90},      {10, 10, 10, 0, 270},
      {0, 0, 10, 10, 45},     {10, 0, 0, 0, 180},     {3, 4, 0, 0, 233},   // 233.13
      {0, 4, 3, 0, 307},      // 306.87 rounds up
      {0, 0, 100, 1, 1},      // 0.573
      {0, 0, 1000, 8, 0},     // 0.458
      {0, 1000, 1000, 999, 360},  // 359.94
      {0, 0, 0, -10, -3},     {-1, 0, 5, 5, -3},      {0, 0, 0, 0, -4},
      {-1, -1, -1, -1, -4},   // equal points are checked first
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "(" << c.x1 << "," << c.y1 << ")->(" << c.x2 << "," << c.y2 << ")");
    EXPECT_EQ(GetAngle(c.x1, c.y1, c.x2, c.y2), c.expected);
  }
}

TEST(ShisyaGonyu, HalvesAwayFromZero) {
  struct Case {
    double value;
    int digits;
    double expected;
  };
  const Case cases[] = {
      {2.5, 0, 3.0},     {-2.5, 0, -3.0},    {1.234, 2, 1.23},  {-1.26, 1, -1.3},
      {0.4, 0, 0.0},     {-0.5, 0, -1.0},    {-0.49, 0, 0.0},   {1.235, 2, 1.24},  // 123.50000000000001
      {1234.5, -2, 1200.0}, {1250.0, -2, 1300.0}, {7.0, 3, 7.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.value << " @" << c.digits);
    EXPECT_DOUBLE_EQ(ShisyaGonyu(c.value, c.digits), c.expected);
  }
}

TEST(SecondSepa, SplitsAbsoluteValue) {
  struct Case {
    int32_t value;
    int deg, min;
    double sec;
  };
  const Case cases[] = {
      {-(3600000 + 2 * 60000 + 3500), 1, 2, 3.5},
      {3600000 + 2 * 60000 + 3500, 1, 2, 3.5},
      {128448000, 35, 40, 48.0},   // 35 deg 40 min 48 s
      {502920000, 139, 42, 0.0},   // 139 deg 42 min
      {1295999999, 359, 59, 59.999},
      {0, 0, 0, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    int d = -1, m = -1;
    double s = -1.0;
    SecondSepa(c.value, &d, &m, &s);
    EXPECT_EQ(d, c.deg);
    EXPECT_EQ(m, c.min);
    EXPECT_NEAR(s, c.sec, 1e-6);
  }
  int d = 7, m = 7;
  double s = 7.0;
  SecondSepa(3723500, nullptr, &m, &s);
  SecondSepa(3723500, &d, nullptr, &s);
  SecondSepa(3723500, &d, &m, nullptr);
  EXPECT_EQ(d, 7);
  EXPECT_EQ(m, 7);
  EXPECT_EQ(s, 7.0);
}

}  // namespace

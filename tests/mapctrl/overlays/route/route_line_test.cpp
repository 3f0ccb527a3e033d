// Route link geometry checked against values worked out independently
// (haversine lengths, hand-computed window positions).
#include "mapctrl/overlays/route/route_line.h"

#include <gtest/gtest.h>

#include <cmath>

#include "platform/draw/dc.h"

namespace {

constexpr int32_t kLon = 502920000, kLat = 128448000;
// At 1:25,000 one pixel is 300 ms of longitude and 250 ms of latitude.
const OverlayView kView{kLon, kLat, 25000.0, RECT{0, 0, 200, 100}, 0};

// Haversine metres on a 6,370 km sphere.
double Haversine(POINT a, POINT b) {
  const double k = 3.14159265358979323846 / 180 / 3600000;
  const double dLat = (b.y - a.y) * k, dLon = (b.x - a.x) * k;
  const double h = std::sin(dLat / 2) * std::sin(dLat / 2) +
                   std::cos(a.y * k) * std::cos(b.y * k) * std::sin(dLon / 2) * std::sin(dLon / 2);
  return 2 * 6370000 * std::asin(std::sqrt(h));
}

CRouteLineBase Line(std::vector<POINT> pts, uint16_t metres = 0) {
  CRouteLineBase l;
  l.SetPoints(std::move(pts));
  l.SetLength(metres);
  return l;
}

TEST(RouteLineTest, Lengths) {
  const POINT a{kLon, kLat}, b{kLon + 36000, kLat}, c{kLon + 36000, kLat + 36000};
  const POINT three[] = {a, b, c};
  EXPECT_NEAR(CRouteLineBase::CalcPolylineLength(three, 3), Haversine(a, b) + Haversine(b, c), 0.01);
  EXPECT_NEAR(CRouteLineBase::CalcPolylineLength(three, 2), 903.1, 0.5);  // 10 s of longitude at 35.68 deg
  const POINT same[] = {a, a};
  EXPECT_EQ(CRouteLineBase::CalcPolylineLength(same, 2), 0);
  EXPECT_EQ(CRouteLineBase::CalcPolylineLength(three, 1), -1);
  EXPECT_EQ(CRouteLineBase::CalcPolylineLength(nullptr, 3), -2);
  CRouteLineBase l = Line({a, b, c});
  ASSERT_EQ(l.GetCumulativeLengths(), 1);
  ASSERT_EQ(l.Cumulative().size(), 3u);
  EXPECT_EQ(l.Cumulative()[0], 0);
  EXPECT_NEAR(l.Cumulative()[2], Haversine(a, b) + Haversine(b, c), 0.01);
  EXPECT_EQ(Line({}).GetCumulativeLengths(), 0);
  const RECT r = l.BoundingRect();
  EXPECT_EQ(r.left, kLon);
  EXPECT_EQ(r.right, kLon + 36000);
  EXPECT_EQ(r.top, kLat + 36000);
  EXPECT_EQ(r.bottom, kLat);
}

TEST(RouteLineTest, VisibilityAndHitTests) {
  // The window spans 30,000 ms of longitude and 12,500 of latitude each side.
  struct Case {
    const char* name;
    std::vector<POINT> pts;
    bool visible;
  } cases[] = {
      {"single point inside", {{kLon + 100, kLat}, {kLon + 100, kLat}}, true},
      {"crossing the window", {{kLon - 90000, kLat}, {kLon + 90000, kLat}}, true},
      {"east of it", {{kLon + 31000, kLat}, {kLon + 40000, kLat + 100}}, false},
      {"north of it", {{kLon, kLat + 13000}, {kLon + 100, kLat + 20000}}, false},
  };
  for (Case& c : cases) {
    CRouteLineBase l = Line(c.pts);
    EXPECT_EQ(l.IsVisible(kView), c.visible) << c.name;
  }
  // A horizontal line through the centre: 9 pixels (2,250 ms) north is
  // near, 10 pixels is not; beyond its end the distance is to the end.
  const CRouteLineBase h = Line({{kLon - 3000, kLat}, {kLon + 3000, kLat}});
  EXPECT_TRUE(h.IsNear(kLon, kLat + 9 * 250, kView));
  EXPECT_FALSE(h.IsNear(kLon, kLat + 10 * 250, kView));
  EXPECT_TRUE(h.IsNear(kLon + 3000 + 9 * 300, kLat, kView));
  EXPECT_FALSE(h.IsNear(kLon + 3000 + 6 * 300, kLat + 8 * 250, kView));  // 10 pixels from the end
  EXPECT_FALSE(Line({}).IsNear(kLon, kLat, kView));
}

TEST(RouteLineTest, NearestPoint) {
  const POINT a{kLon, kLat}, b{kLon + 36000, kLat};
  const CRouteLineBase l = Line({a, b});
  int32_t lon = 0, lat = 0;
  double best = 2147483647.0, along = -1;
  // Above the middle: the foot of the perpendicular.
  ASSERT_EQ(l.GetNearestPoint(kLon + 18000, kLat + 1000, &lon, &lat, &best, &along), 1);
  EXPECT_EQ(lon, kLon + 18000);
  EXPECT_EQ(lat, kLat);
  EXPECT_NEAR(best, Haversine({kLon + 18000, kLat + 1000}, {kLon + 18000, kLat}), 0.5);
  EXPECT_NEAR(along, Haversine(a, b) / 2, 0.5);
  // Something farther changes nothing.
  const double kept = best;
  l.GetNearestPoint(kLon + 18000, kLat + 5000, &lon, &lat, &best, &along);
  EXPECT_EQ(best, kept);
  // Beyond the end: the end point, the whole length along.
  best = 2147483647.0;
  l.GetNearestPoint(kLon + 40000, kLat, &lon, &lat, &best, &along);
  EXPECT_EQ(lon, kLon + 36000);
  EXPECT_NEAR(along, Haversine(a, b), 0.5);
  EXPECT_EQ(Line({}).GetNearestPoint(kLon, kLat, &lon, &lat, &best, &along), 0);
}

TEST(RouteLineTest, DrawingWithAPassedPartAndTheWindowClip) {
  // A line from the window's left edge to its centre, 100 pixels long.
  const POINT from{kLon - 30000, kLat}, to{kLon, kLat};
  CRouteLineBase l = Line({from, {kLon - 15000, kLat}, to}, 0);
  l.SetLength(static_cast<uint16_t>(std::lround(Haversine(from, to))));
  struct Case {
    double passed;
    COLORREF at10, at90;
  } cases[] = {{0, 0x0000FF, 0x0000FF},
               {l.Length() / 2.0, 0xFF6633, 0x0000FF},
               {static_cast<double>(l.Length()), 0xFF6633, 0xFF6633}};
  for (const Case& c : cases) {
    auto dc = plat::draw::DC::CreateImage(200, 100, 96, 96);
    l.Draw(*dc, kView, 0, c.passed, 0, 0, 1.0, RouteLineColours{});
    EXPECT_EQ(dc->GetPixel(10, 50), c.at10) << c.passed;
    EXPECT_EQ(dc->GetPixel(90, 50), c.at90) << c.passed;
    EXPECT_EQ(dc->GetPixel(150, 50), 0xFFFFFFu) << c.passed;  // past the line's end
    EXPECT_EQ(dc->GetPixel(50, 56), 0xFFFFFFu) << c.passed;   // width 5: rows 48 to 52
  }
  // A toll link in its own colour; a link far away draws nothing.
  class Toll : public CRouteLineBase {
    bool UsesSecondColour() const override { return true; }
  } toll;
  toll.SetPoints({from, to});
  auto dc = plat::draw::DC::CreateImage(200, 100, 96, 96);
  toll.Draw(*dc, kView, 0, 0, 0, 2, 1.0, RouteLineColours{});
  EXPECT_EQ(dc->GetPixel(50, 53), 0x40DC00u);  // width 7
  CRouteLineBase far = Line({{kLon + 900000, kLat}, {kLon + 950000, kLat}});
  far.Draw(*dc, kView, 0, 0, 0, 0, 1.0, RouteLineColours{});
}

TEST(RouteLineTest, BorderArrow) {
  // The walk from a cut point along a window polyline: the tip where it
  // first leaves the window, the back point 30 pixels before the tip along
  // the line (values worked out by hand).
  const RECT window{0, 0, 200, 100};
  struct Case {
    const char* what;
    std::vector<POINT> line;
    bool found;
    POINT tip, back;
  };
  const Case cases[] = {
      {"straight out of the right edge", {{100, 50}, {150, 50}, {300, 50}}, true, {200, 50}, {170, 50}},
      {"out of the left edge (a walk backward)", {{100, 50}, {-100, 50}}, true, {0, 50}, {30, 50}},
      {"round a corner: 20 + 10 pixels", {{100, 90}, {100, 20}, {180, 20}, {180, -20}}, true, {180, 0}, {170, 20}},
      {"a shape point exactly 30 pixels back", {{100, 50}, {170, 50}, {250, 50}}, true, {200, 50}, {170, 50}},
      {"slanting out of the bottom edge (3-4-5)", {{100, 52}, {160, 132}}, true, {136, 100}, {118, 76}},
      {"shorter than the arrow: back at the start", {{190, 50}, {210, 50}}, true, {200, 50}, {190, 50}},
      {"on the border counts as inside", {{100, 50}, {200, 50}, {200, 100}}, false, {}, {}},
      {"never leaves", {{10, 10}, {20, 20}}, false, {}, {}},
      {"starts outside", {{-10, 10}, {20, 20}, {300, 20}}, false, {}, {}},
      {"no points", {}, false, {}, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    POINT tip{-1, -1}, back{-1, -1};
    ASSERT_EQ(FindBorderArrow(k.line, window, &tip, &back), k.found);
    if (!k.found) continue;
    EXPECT_EQ(tip.x, k.tip.x);
    EXPECT_EQ(tip.y, k.tip.y);
    EXPECT_EQ(back.x, k.back.x);
    EXPECT_EQ(back.y, k.back.y);
  }
  auto dc = plat::draw::DC::CreateImage(200, 100, 96, 96);
  CRouteLineBase::DrawArrow(*dc, POINT{100, 50}, POINT{70, 50}, 0, 0xFFFFFFFF);
  EXPECT_EQ(dc->GetPixel(95, 50), 0x0000FFu);
  EXPECT_EQ(dc->GetPixel(60, 50), 0xFFFFFFu);
}

}  // namespace

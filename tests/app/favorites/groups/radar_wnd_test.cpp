// The radar window: its transform, range, legend, hit test, tool tip and
// painting.
#include "app/favorites/groups/radar_wnd.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "app/common/geometry.h"
#include "app/ui/controls/icon_painter.h"
#include "platform/draw/objects.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/ui/ui_test_util.h"

using namespace plat::literals;

namespace {

constexpr radar::Geo kCentre{503000000, 128000000};

// Value initialisation zeroes the fields not set below, so the time and comment start as empty
// strings. The name repeats the id, and the copies are unbounded, so the id has to stay short. A
// position of -1, -1 stands for an unknown one in these tests.
tagSGROUPOBJECT Member(const char* user, int lon, int lat) {
  tagSGROUPOBJECT r{};
  std::strcpy(r.uqid, user);
  std::strcpy(r.name, user);
  r.attr3 = 1;
  r.lon = lon;
  r.lat = lat;
  return r;
}

// Milliseconds of arc for metres east (lon) or north (lat) of kCentre.
int East(double metres) {
  // Measures what 1000 ms of longitude cover on the ground at this latitude, roughly 25 m, and
  // scales from that: 450 m east comes to about 18000 ms. Rounding keeps the error within half a
  // millisecond.
  return static_cast<int>(std::lround(metres / Points2Dist(kCentre.lon, kCentre.lat, kCentre.lon - 1000, kCentre.lat) * 1000));
}
// Latitude needs its own measurement because 1000 ms cover more ground northward, nearly 31 m, so
// 450 m north is only about 14600 ms.
int North(double metres) {
  return static_cast<int>(std::lround(metres / Points2Dist(kCentre.lon, kCentre.lat, kCentre.lon, kCentre.lat - 1000) * 1000));
}

TEST(RadarGeometry, TransformAndInverseTable) {
  // One pixel at 25000 is 300 ms of longitude or 250 ms of latitude, and y grows downward, so
  // north is subtracted. The first offset row gives 100 + 30000 / 300 = 200. In the truncation
  // rows 299 / 300 drops to 0, while -301 / 300 gives -1 and so x = 99.
  const struct {
    radar::Geo pos;
    double scale;
    POINT point;
  } cases[] = {
      {kCentre, 750.0, {100, 100}},
      // At 25000, 450000 ms of longitude are 1500 pixels, 300000 ms of latitude 1200.
      {{kCentre.lon + 30000, kCentre.lat}, 25000.0, {200, 100}},
      {{kCentre.lon, kCentre.lat + 25000}, 25000.0, {100, 0}},
      {{kCentre.lon - 30000, kCentre.lat - 25000}, 25000.0, {0, 200}},
      // Truncation toward zero on both sides of the centre.
      {{kCentre.lon + 299, kCentre.lat - 249}, 25000.0, {100, 100}},
      {{kCentre.lon - 301, kCentre.lat + 251}, 25000.0, {99, 99}},
      // Twice the scale halves the offsets.
      {{kCentre.lon + 30000, kCentre.lat + 25000}, 50000.0, {150, 50}},
  };
  for (const auto& c : cases) {
    const POINT p = radar::ToWindow(c.pos, kCentre, c.scale, 100, 100);
    EXPECT_EQ(p.x, c.point.x) << c.pos.lon << " " << c.scale;
    EXPECT_EQ(p.y, c.point.y) << c.pos.lat << " " << c.scale;
  }
  // The way back multiplies by the same steps: point (101, 99) is one pixel right and one up,
  // hence +300 ms of longitude and +250 ms of latitude.
  const struct {
    POINT point;
    radar::Geo pos;
  } inverse[] = {
      {{100, 100}, kCentre},
      {{200, 0}, {kCentre.lon + 30000, kCentre.lat + 25000}},
      {{0, 200}, {kCentre.lon - 30000, kCentre.lat - 25000}},
      {{101, 99}, {kCentre.lon + 300, kCentre.lat + 250}},
  };
  for (const auto& c : inverse) {
    const radar::Geo g = radar::ToPosition(c.point, kCentre, 25000.0, 100, 100);
    EXPECT_EQ(g.lon, c.pos.lon) << c.point.x;
    EXPECT_EQ(g.lat, c.pos.lat) << c.point.y;
  }
}

TEST(RadarGeometry, RangeSquareAndTexts) {
  // The side is the shorter edge, centred on the longer one: (300 - 200) / 2 = 50 is left free at
  // each side. With the flag true, 30 more pixels come off every edge, as the next rectangle shows
  // with 30 and 170.
  const RECT wide = radar::RangeSquare(RECT{0, 0, 300, 200}, false);
  EXPECT_EQ(wide.left, 50);
  EXPECT_EQ(wide.right, 250);
  EXPECT_EQ(wide.top, 0);
  const RECT inset = radar::RangeSquare(RECT{0, 0, 200, 200}, true);
  EXPECT_EQ(inset.left, 30);
  EXPECT_EQ(inset.bottom, 170);

  // The second argument is the largest distance still written in metres. Metres are cut, so 333.9
  // gives 333, but kilometres are rounded to one decimal. The comparison uses the uncut value,
  // which is why 1000.4 already reads 1.0km.
  const struct {
    double metres;
    const char* text;
  } distances[] = {{0, "0m"}, {333.9, "333m"}, {1000, "1000m"}, {1000.4, "1.0km"}, {1001, "1.0km"},
                   {12345, "12.3km"}, {12355, "12.4km"}};
  for (const auto& c : distances) EXPECT_EQ(radar::DistanceText(c.metres, 1000), c.text) << c.metres;

  EXPECT_EQ(radar::TimeText("2024-03-05-07-08-09"), "2024年3月5日7時8分9秒"_sj);
  // An empty time is no error: each missing part reads as 0.
  EXPECT_EQ(radar::TimeText(""), "0年0月0日0時0分0秒"_sj);
  // The tip joins three lines with CRLF: the name with its distance from the given centre, the
  // time and the comment.
  tagSGROUPOBJECT m = Member("hanako", kCentre.lon + East(450), kCentre.lat);
  std::strcpy(m.time, "2024-12-31-23-59-58");
  std::strcpy(m.cmt, "hello");
  EXPECT_EQ(radar::TipText(m, kCentre), "hanako (450m)\r\n2024年12月31日23時59分58秒\r\nhello"_sj);
}

// Stands in for the radar's owner and records what the radar asks of it. The logged-in id decides
// which member counts as the own record, so tests add a member with that id when they need one.
class FakeRadarHost : public CRadarHost {
 public:
  std::string LoggedInUserId() override { return "taro"; }
  radar::Geo MapCentre() override { return mapCentre; }
  void CentreMap(const radar::Geo& p) override { centred.push_back(p); }
  // There is no manager to return a reference to, so a radar path that reached this would end the
  // test process at once.
  CGroupBoxManager& Groups() override { std::abort(); }
  void EnableMapButton(bool on) override { mapButton = on; }
  void MemberDoubleClicked() override { ++doubleClicks; }

  // Set 5000 ms away from kCentre on both axes, so a test can tell which of the two centres the
  // radar took.
  radar::Geo mapCentre{kCentre.lon + 5000, kCentre.lat + 5000};
  std::vector<radar::Geo> centred;
  bool mapButton = false;
  int doubleClicks = 0;
};

// Hosts a 200 x 200 radar inside a popup parent, which puts the radar's centre pixel at (100,
// 100). The pixel values in the tests below are derived from that size.
class RadarWndTest : public uitest::UiTest {
 protected:
  void SetUp() override {
    uitest::UiTest::SetUp();
    parent_ = std::make_unique<plat::ctl::Control>();
    ASSERT_TRUE(parent_->CreateEx(0, "", WS_POPUP, RECT{0, 0, 300, 300}, 0, 0));
    radar_ = std::make_unique<CRadarWnd>(host_);
    ASSERT_TRUE(radar_->CreateRadar(parent_->Handle(), RECT{10, 10, 210, 210}, kRadarWindowId));
  }
  void TearDown() override {
    // The child window goes before the parent whose handle it was created with. host_ is declared
    // first and so outlives both.
    radar_.reset();
    parent_.reset();
    uitest::UiTest::TearDown();
  }
  void Add(const tagSGROUPOBJECT& m) { ASSERT_TRUE(radar_->Members().Add(m)); }
  // Uses the centre and scale of the moment, so the same member gives another point after each
  // change of range.
  POINT At(const tagSGROUPOBJECT& m) { return radar_->PointOf(radar::Geo{m.lon, m.lat}); }

  FakeRadarHost host_;
  std::unique_ptr<plat::ctl::Control> parent_;
  std::unique_ptr<CRadarWnd> radar_;
};

TEST_F(RadarWndTest, StartsWithLegendAndCentre) {
  EXPECT_EQ(radar_->LegendText(), "500m");
  EXPECT_EQ(radar_->Centre().lon, 522324674);
  EXPECT_EQ(radar_->Centre().lat, 155156984);
  EXPECT_EQ(radar_->Scale(), 750.0);
}

TEST_F(RadarWndTest, RadiusRangePutsTheRadiusOnTheOuterRing) {
  Add(Member("taro", kCentre.lon, kCentre.lat));
  const tagSGROUPOBJECT east = Member("jiro", kCentre.lon + East(450), kCentre.lat);
  const tagSGROUPOBJECT south = Member("saburo", kCentre.lon, kCentre.lat - North(450));
  Add(east);
  Add(south);
  // The flags ask for the own record as centre and for automatic range; with the second one false,
  // the radius in metres sets the scale.
  radar_->SetCentreAndRange(true, false, 500);
  EXPECT_EQ(radar_->Centre().lon, kCentre.lon);
  EXPECT_NEAR(At(east).x, 190, 1);  // 450 of 500 m: 90 pixels right of the centre
  EXPECT_EQ(At(east).y, 100);
  // Latitude takes the map's pixel ratio, so the south member is a little nearer.
  const int southY = At(south).y;
  // At a given scale a millisecond of latitude takes 300 / 250 = 1.2 times the pixels of one of
  // longitude, but covers about 1.22 times the ground. So 450 m come to about 88 pixels here
  // instead of 90.
  EXPECT_GE(southY, 186);
  EXPECT_LE(southY, 190);
  // The legend is the ground distance of 60 pixels down the window.
  const int legend = std::atoi(radar_->LegendText().c_str());
  // If 450 m take 88 pixels, 60 pixels are about 307 m. The tolerance covers the whole-pixel
  // positions and the cut metres.
  EXPECT_NEAR(legend, 450.0 * 60 / (southY - 100), 5);
  EXPECT_EQ(radar_->LegendText(), std::to_string(legend) + "m");

  // Radius 0 stands for 1000 m; a large radius gives kilometres.
  radar_->SetCentreAndRange(true, false, 0);
  EXPECT_NEAR(At(east).x, 145, 1);
  radar_->SetCentreAndRange(true, false, 50000);
  const std::string km = radar_->LegendText();
  // Guards the substr below, whose start would wrap around for a text shorter than two characters.
  ASSERT_GT(km.size(), 2u);
  EXPECT_EQ(km.substr(km.size() - 2), "km");
  EXPECT_NEAR(std::atof(km.c_str()), legend * 100 / 1000.0, 0.3);  // a hundred times the 500 m legend
}

TEST_F(RadarWndTest, AutomaticRangeHoldsEveryMemberInEachAxis) {
  // The farthest member (north-east) is not the farthest to the north: each
  // axis takes its own largest offset, so the north member stays inside too.
  Add(Member("taro", kCentre.lon, kCentre.lat));
  const tagSGROUPOBJECT east = Member("jiro", kCentre.lon + East(1500), kCentre.lat + North(1500));
  const tagSGROUPOBJECT north = Member("saburo", kCentre.lon - East(300), kCentre.lat + North(2000));
  const tagSGROUPOBJECT unknown = Member("shiro", -1, -1);
  Add(east);
  Add(north);
  Add(unknown);
  radar_->SetCentreAndRange(true, true, 0);
  for (const auto& m : {east, north}) {
    const POINT p = At(m);
    // 70 is half the 200-pixel window less the 30-pixel inset.
    EXPECT_LE(std::abs(p.x - 100), 70) << m.uqid;
    EXPECT_LE(std::abs(p.y - 100), 70) << m.uqid;
  }
  EXPECT_NEAR(At(north).y, 30, 1);  // the widest axis reaches the inset border
  const radar::Box& box = radar_->Range();
  // The box is mirrored about the centre even though the members are not: the larger offset on an
  // axis counts for both of its sides.
  EXPECT_EQ(box.east - kCentre.lon, kCentre.lon - box.west);
  EXPECT_EQ(box.north - kCentre.lat, north.lat - kCentre.lat);

  // Members close together: the scale stops at 1000; the unknown one adds nothing.
  radar_->Members().RemoveAll();
  Add(Member("taro", kCentre.lon, kCentre.lat));
  Add(Member("jiro", kCentre.lon + 10, kCentre.lat));
  // Taken literally, -1 would lie some 503 million ms from the centre and drive the scale far
  // above the 1000 expected below.
  Add(unknown);
  radar_->SetCentreAndRange(true, true, 0);
  EXPECT_EQ(radar_->Scale(), 1000.0);
}

TEST_F(RadarWndTest, CentreFollowsTheFlagAndTheOwnRecord) {
  Add(Member("jiro", kCentre.lon + 100, kCentre.lat));
  radar_->SetCentre(kCentre);
  radar_->SetCentreAndRange(true, false, 500);  // no own record: the centre stays
  EXPECT_EQ(radar_->Centre().lon, kCentre.lon);
  radar_->SetCentreAndRange(false, false, 500);
  EXPECT_EQ(radar_->Centre().lon, host_.mapCentre.lon);
  Add(Member("taro", -1, -1));  // own position unknown: the map's centre
  // Puts the centre back to a value that differs from the map's, so the next call has to move it
  // for the check to pass.
  radar_->SetCentre(kCentre);
  radar_->SetCentreAndRange(true, false, 500);
  EXPECT_EQ(radar_->Centre().lat, host_.mapCentre.lat);
}

TEST_F(RadarWndTest, HitTestsLastFirstAndSelection) {
  radar_->SetCentre(kCentre);
  radar_->SetScale(25000.0);
  Add(Member("taro", kCentre.lon, kCentre.lat));                  // (100, 100)
  Add(Member("jiro", kCentre.lon + 3000, kCentre.lat));           // (110, 100)
  Add(Member("saburo", -1, -1));                                   // never hit
  Add(Member("shiro", kCentre.lon - 15000, kCentre.lat - 12500));  // (50, 150)
  // The box is 16 pixels wide and half-open, from x - 8 up to but not including x + 8. The first
  // record covers 92 to 107 and the second 102 to 117, so 105 lies in both, 91 in neither and 118
  // just past the second.
  const struct {
    POINT p;
    int index;
  } cases[] = {
      {{105, 100}, 1},  // inside both boxes: the later record wins
      {{101, 100}, 0},  {{92, 100}, 0},   {{91, 100}, -1}, {{117, 107}, 1}, {{118, 100}, -1},
      {{50, 150}, 3},   {{42, 142}, 3},   {{58, 150}, -1}, {{0, 0}, -1},
  };
  for (const auto& c : cases) EXPECT_EQ(radar_->HitTest(c.p, nullptr), c.index) << c.p.x << "," << c.p.y;

  // One click on a member sets the selection, enables the map button, starts the blink timer and
  // shows the tip. SendMessage returns after the handler has run, so all four can be read at once.
  radar_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(50, 150));
  EXPECT_TRUE(radar_->HasSelection());
  EXPECT_STREQ(radar_->Selected().uqid, "shiro");
  EXPECT_TRUE(host_.mapButton);
  EXPECT_EQ(radar_->BlinkTimer(), kRadarBlinkTimer);
  EXPECT_NE(radar_->TipShown().find("shiro ("), std::string::npos);
  int lon = 0, lat = 0;
  ASSERT_TRUE(radar_->GetSelectedPosition(&lon, &lat));
  EXPECT_EQ(lon, kCentre.lon - 15000);

  radar_->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(50, 150));
  ASSERT_EQ(host_.centred.size(), 1u);
  EXPECT_EQ(host_.centred[0].lat, kCentre.lat - 12500);

  // A click on empty ground undoes all of that, and the position query then reports failure.
  radar_->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
  EXPECT_FALSE(radar_->HasSelection());
  EXPECT_FALSE(host_.mapButton);
  EXPECT_EQ(radar_->BlinkTimer(), 0u);
  EXPECT_EQ(radar_->TipShown(), "");
  EXPECT_FALSE(radar_->GetSelectedPosition(&lon, &lat));
}

// Draws each figure cell as a 16 x 16 square of its own colour.
class CellPainter : public CIconPainter {
 public:
  // The blue byte carries the cell number, so cell 1 stays distinct from the legend's pure white.
  static COLORREF Colour(int cell) { return cell == 0 ? RGB(255, 0, 0) : RGB(255, 255, cell); }
  int DrawSprite(HDC dc, int sheet, int cell, int x, int y) override {
    if (sheet != kRadarMemberSheet) return 0;
    dc->FillRect(RECT{x, y, x + 16, y + 16}, plat::draw::Brush::Solid(Colour(cell)));
    return 1;
  }
};

// Accepts the colour within one pixel in each direction, since a curve's exact pixels depend on
// how it is rasterised.
bool Near(const plat::WindowImage& image, int x, int y, COLORREF colour) {
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx)
      if (image.Pixel(x + dx, y + dy) == colour) return true;
  return false;
}

TEST_F(RadarWndTest, PaintAtChosenPixels) {
  CellPainter painter;
  SetIconPainter(&painter);
  radar_->SetCentre(kCentre);
  radar_->SetScale(25000.0);
  Add(Member("jiro", kCentre.lon + 15000, kCentre.lat + 12500));  // (150, 50), cell 1
  Add(Member("taro", kCentre.lon, kCentre.lat - 20000));          // (100, 180), own: cell 0
  Add(Member("saburo", -1, -1));
  radar_->Invalidate(true);
  const plat::WindowImage image = uitest::Render(radar_->Handle());
  // The painter is a local object reached through a global pointer, so it is taken out before it
  // goes out of scope.
  SetIconPainter(nullptr);
  ASSERT_EQ(image.width, 200);

  EXPECT_EQ(image.Pixel(5, 5), RGB(32, 32, 32));                 // background
  EXPECT_EQ(image.Pixel(40, 20), RGB(0, 150, 100));              // grid line x = cx - 60
  EXPECT_EQ(image.Pixel(20, 130), RGB(0, 150, 100));             // grid line y = cy + 30
  EXPECT_EQ(image.Pixel(100, 20), RGB(0, 255, 128));             // vertical axis
  EXPECT_EQ(image.Pixel(20, 100), RGB(0, 255, 128));             // horizontal axis
  // 60 times the cosine of 45 degrees is 42.4, hence the offset of 42. The next point, at 53 on
  // both axes, is about 75 pixels from the centre.
  EXPECT_TRUE(Near(image, 100 + 42, 100 - 42, RGB(0, 255, 128)));  // 60-pixel ring at 45 degrees
  EXPECT_FALSE(Near(image, 100 + 53, 100 + 53, RGB(0, 255, 128)));  // between the rings
  EXPECT_EQ(image.Pixel(150, 190), RGB(255, 255, 255));          // the legend's bottom bar
  EXPECT_EQ(image.Pixel(120, 185), RGB(255, 255, 255));          // its left edge
  EXPECT_EQ(image.Pixel(150, 50), CellPainter::Colour(1));       // the other member
  EXPECT_EQ(image.Pixel(100, 180), CellPainter::Colour(0));      // the own member, red
  // The square covers 92 to 107 across and 172 to 187 down, so its first corner is painted and
  // (108, 188) is already outside.
  EXPECT_EQ(image.Pixel(92, 172), CellPainter::Colour(0));       // box from (x - 8, y - 8)
  EXPECT_NE(image.Pixel(108, 188), CellPainter::Colour(0));

  // Without a centre no member is drawn.
  radar_->Clear();
  const plat::WindowImage cleared = uitest::Render(radar_->Handle());
  EXPECT_NE(cleared.Pixel(150, 50), CellPainter::Colour(1));
}

}  // namespace

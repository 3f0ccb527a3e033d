// Routes through the control's members as a host calls them: a car route
// loaded, drawn at two scales with its result box, its cut arrows in a
// route image, its queries and simulation; a pedestrian route; and a
// cleared route leaving nothing on the next paint.

#include <cmath>

#include "mapctrl/tools/icon_set_pictures.h"
#include "platform/draw/dc.h"
#include "platform/handles/handles.h"
#include "platform/text/sjis_literal.h"
#include "tests/mapctrl/engine/control/vistrel_view_fixture.h"
#include "tests/support/route_file_writer.h"

using namespace viewtest;
using namespace plat::literals;

namespace {

constexpr COLORREF kLine = 0x0000FF, kToll = 0x40DC00;

COLORREF Colour(uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

struct RouteImageDc {
  std::shared_ptr<plat::draw::DC> dc;
  plat::HandleId id = 0;
  RouteImageDc(int width, int height, int dpi = 96) {
    dc = plat::draw::DC::CreateImage(width, height, dpi, dpi);
    id = plat::HandleTable::Instance().Add(plat::HandleKind::DeviceContext, dc);
  }
  ~RouteImageDc() { plat::HandleTable::Instance().Remove(id); }
};

class RouteView : public ViewTest {
 protected:
  // Link 0 runs 200 pixels (at 1:10,000) west of the centre to the centre,
  // link 1 (a toll road, with a crossing guide point) 200 pixels north,
  // link 2 (a toll road) 100 pixels further north.
  std::string CarRoute() {
    pntest::RouteFixture route;
    route.toll = 120;
    route.minutes = 30;
    pntest::RouteFixtureLink west, north;
    west.points = {POINT{kLon - 24000, kLat}, POINT{kLon, kLat}};
    west.metres = 600;
    north.points = {POINT{kLon, kLat}, POINT{kLon, kLat + 20000}};
    north.metres = 620;
    north.flags = 0x0400;
    pntest::CrossingFixture crossing;
    crossing.name = "本町"_sj;
    north.guides.push_back({1, pntest::CrossingRecord(crossing)});
    pntest::RouteFixtureLink last;
    last.points = {POINT{kLon, kLat + 20000}, POINT{kLon, kLat + 30000}};
    last.metres = 310;
    last.flags = 0x0400;
    route.links = {west, north, last};
    EXPECT_TRUE(world_.box().WriteFile("RouteResult/RouteResult.dat", pntest::WriteRouteFile(route)));
    return world_.box().Path("RouteResult/RouteResult.dat");
  }
  int32_t Load(const std::string& path, int32_t mode, int32_t flag, int32_t minutes) {
    return Long(id::kSetRouteFileName,
                {Value::String(path), Value::Long(mode), Value::Long(flag), Value::Long(minutes), Value::Long(0)});
  }
  void RouteImage(RouteImageDc& image, int32_t distance) {
    EXPECT_EQ(0, Long(id::kDrawMapToDC3, {Value::Handle(image.id), Value::Long(kLon), Value::Long(kLat),
                                          Value::Double(10000.0), Value::Double(0.0), Value::Long(0), Value::Long(0),
                                          Value::Long(200), Value::Long(200), Value::Long(distance)}));
  }
  // The map with its overlays into a rectangle of an image.
  void Print(RouteImageDc& image, RECT rect) {
    EXPECT_EQ(0, Long(id::kDrawMapToDC, {Value::Handle(image.id), Value::Long(kLon), Value::Long(kLat),
                                         Value::Double(10000.0), Value::Double(0.0), Value::Long(rect.left),
                                         Value::Long(rect.top), Value::Long(rect.right), Value::Long(rect.bottom)}));
  }
  // The base route's result box in red with a blue edge, the other colours kept.
  void RedBox() {
    std::vector<Value> args;
    for (int i = 0; i < 14; ++i) args.push_back(i == 7 ? Value::Bool(false) : Value::Long(-1));
    args[8] = Value::Long(0xFF0000);  // edge, blue
    args[9] = Value::Long(0x0000FF);  // background, red
    EXPECT_EQ(0, Long(id::kSetRouteColor, args));
  }
  std::string desc_;
  int32_t distance_ = 0, icon_ = 0;
};

constexpr COLORREF kRedBox = RGB(255, 0, 0), kGreyBox = RGB(76, 76, 76);  // red through the grey conversion

TEST_F(RouteView, CarRouteIsDrawnAtTwoScalesWithItsBoxAndClearedWithoutTrace) {
  Start();
  ASSERT_EQ(0, Load(CarRoute(), 1, 1, 600));  // departs 10:00
  ShowMap();
  plat::WindowImage image = Render();
  EXPECT_EQ(kLine, image.Pixel(412, 384));  // half-way along link 0
  EXPECT_EQ(kToll, image.Pixel(512, 284));  // half-way along the toll link
  EXPECT_EQ(0x808080u, image.Pixel(1005, 130));  // the result box at the right edge
  EXPECT_NE(kLine, image.Pixel(412, 360));

  UpdateMap(kLon, kLat, 20000.0);
  ShowMap();
  image = Render();
  EXPECT_EQ(kLine, image.Pixel(462, 384));
  EXPECT_NE(kLine, image.Pixel(380, 384));  // beyond the start at this scale
  EXPECT_EQ(kToll, image.Pixel(512, 334));

  EXPECT_EQ(0, Long(id::kClearRouteFile));
  Invalidate();
  image = Render();
  EXPECT_NE(kLine, image.Pixel(462, 384));
  EXPECT_NE(kToll, image.Pixel(512, 334));
  EXPECT_NE(0x808080u, image.Pixel(1005, 130));
}

// A printed map has the result box in its own rectangle's upper right
// corner, 10 and 100 screen pixels in times the resolution ratio; the print
// mode's grey turns the box grey too. A print preview places it the same way
// at 1 / the preview multiplier.
TEST_F(RouteView, ResultBoxStandsInThePrintedMapRectangleAndTurnsGrey) {
  Start();
  ASSERT_EQ(0, Load(CarRoute(), 1, 1, 600));
  RedBox();
  EXPECT_EQ(0, Long(id::kSetPrintMode, {Value::Long(3)}));
  RouteImageDc page(1000, 800);
  Print(page, RECT{200, 100, 800, 700});
  EXPECT_EQ(kRedBox, page.dc->GetPixel(770, 210));  // right edge at 790, top at 200
  EXPECT_NE(kRedBox, page.dc->GetPixel(795, 210));
  EXPECT_NE(kRedBox, page.dc->GetPixel(770, 195));

  EXPECT_EQ(0, Long(id::kSetPrintMode, {Value::Long(3 | 4)}));
  RouteImageDc grey(1000, 800);
  Print(grey, RECT{200, 100, 800, 700});
  EXPECT_EQ(kGreyBox, grey.dc->GetPixel(770, 210));

  // At 600 dpi (6 times the screen's): right edge 60, top 600 pixels in.
  RouteImageDc fine(2000, 1400, 600);
  Print(fine, RECT{0, 0, 2000, 1400});
  EXPECT_EQ(kGreyBox, fine.dc->GetPixel(1900, 650));
  EXPECT_EQ(kGreyBox, fine.dc->GetPixel(1900, 610));
  EXPECT_NE(kGreyBox, fine.dc->GetPixel(1900, 590));
  EXPECT_NE(kGreyBox, fine.dc->GetPixel(1950, 650));

  // The preview at twice the scale: the box 5 pixels from the right, 50
  // down, grey (the readout, which would cover it, off).
  SetExecMode(obj_->Get(id::kExecMode).value.AsLong() & ~0x6);
  EXPECT_EQ(0, Long(id::kSetPreviewMul, {Value::Double(2.0)}));
  ShowMap();
  const plat::WindowImage preview = Render();
  EXPECT_EQ(kGreyBox, preview.Pixel(1014, 60));
  EXPECT_NE(kGreyBox, preview.Pixel(1014, 46));
  EXPECT_NE(kGreyBox, preview.Pixel(1021, 60));
}

TEST_F(RouteView, RouteImagesGetCutArrowsWhereTheRouteLeavesTheImage) {
  Start();
  ASSERT_EQ(0, Load(CarRoute(), 1, 0, 0));
  const int32_t mode = obj_->Get(id::kExecMode).value.AsLong();
  // Within the arrow heads and off the 5-pixel line: the exit arrow on the
  // toll link at the top edge, the entry arrow on link 0 at the left edge.
  RouteImageDc plain(200, 200), cut(200, 200);
  RouteImage(plain, 600);
  EXPECT_EQ(kToll, plain.dc->GetPixel(100, 14));
  EXPECT_NE(kToll, plain.dc->GetPixel(104, 14));
  EXPECT_NE(kLine, plain.dc->GetPixel(14, 104));
  SetExecMode(mode | 0x80000);
  RouteImage(cut, 600);
  EXPECT_EQ(kToll, cut.dc->GetPixel(104, 14));
  EXPECT_EQ(kLine, cut.dc->GetPixel(14, 104));
}

TEST_F(RouteView, CarRouteQueriesAndSimulationGiveTheRoutesValues) {
  Start();
  ASSERT_EQ(0, Load(CarRoute(), 1, 0, 0));
  int32_t cost = 0, length = 0, minutes = 0;
  EXPECT_EQ(0, Long(id::kGetRouteInfo, {Value::Short(0), Value::Ref(&cost), Value::Ref(&length), Value::Ref(&minutes)}));
  EXPECT_EQ(1200, cost);
  EXPECT_EQ(1530, length);
  EXPECT_EQ(30, minutes);

  int32_t rect[4] = {};
  EXPECT_EQ(1, Long(id::kGetRouteRect, {Value::Ref(std::span<int32_t>(rect))}));
  EXPECT_EQ(kLon - 24000, rect[0]);
  EXPECT_EQ(kLat + 30000, rect[1]);
  EXPECT_EQ(kLon, rect[2]);
  EXPECT_EQ(kLat, rect[3]);

  // 8 pixels off the line is near, 12 pixels is not.
  EXPECT_EQ(1, Long(id::kIsNearRoute, {Value::Long(kLon - 12000), Value::Long(kLat + 800)}));
  EXPECT_EQ(0, Long(id::kIsNearRoute, {Value::Long(kLon - 12000), Value::Long(kLat + 1200)}));

  // The crossing's mark at the start of link 1 (the window centre), with
  // crossing enlargements shown: drawn with icon 2002 (cell 17 of the
  // genre icons), and within 8 pixels it is hit.
  SetExecMode(obj_->Get(id::kExecMode).value.AsLong() | 0x40);
  ShowMap();
  EXPECT_EQ(Colour(vistrel::tools::GenreCellColour(17)), Render().Pixel(512, 384));
  int32_t crossNo = 0, jctNo = 0;
  EXPECT_EQ(1, Long(id::kSearchCrossPointByLonlat,
                    {Value::Long(kLon + 600), Value::Long(kLat - 500), Value::Ref(&crossNo), Value::Ref(&jctNo)}));
  EXPECT_EQ(1, crossNo);
  EXPECT_EQ(-1, jctNo);
  EXPECT_EQ(0, Long(id::kSearchCrossPointByLonlat,
                    {Value::Long(kLon + 1200), Value::Long(kLat), Value::Ref(&crossNo), Value::Ref(&jctNo)}));
  EXPECT_EQ(-1, crossNo);

  int32_t nearLon = 0, nearLat = 0, fromStart = 0;
  double distance = 0;
  EXPECT_EQ(1, Long(id::kGetNearestRouteInfo, {Value::Long(kLon - 12000), Value::Long(kLat - 3000), Value::Ref(&nearLon),
                                               Value::Ref(&nearLat), Value::Ref(&distance), Value::Ref(&fromStart)}));
  EXPECT_EQ(kLon - 12000, nearLon);
  EXPECT_EQ(kLat, nearLat);
  EXPECT_NEAR(fromStart, 300, 15);

  struct Case {
    int32_t at;
    int32_t lon, lat;
    int32_t nextDist, nextNo, nextType;
  } cases[] = {
      {100, kLon - 20000, kLat, 500, 1, 8},  // on link 0, the crossing ahead
      {600, kLon, kLat, -1, -1, 0},          // a link boundary: the next link's first point
      {-50, kLon - 24000, kLat, 600, 1, 8},  // clamped to the start
      {5000, kLon, kLat + 30000, -1, -1, 0}, // clamped to the end
  };
  for (const Case& c : cases) {
    int32_t lon = 0, lat = 0, nextDist = 0, nextNo = 0, nextType = 0;
    std::string desc;
    EXPECT_EQ(1, Long(id::kGetRouteSimInfo, {Value::Long(c.at), Value::Long(1), Value::Ref(&lon), Value::Ref(&lat),
                                             Value::Ref(&nextDist), Value::Ref(&nextNo), Value::Ref(&nextType),
                                             Value::Ref(&desc)}));
    EXPECT_NEAR(c.lon, lon, 20) << c.at;
    EXPECT_EQ(c.lat, lat) << c.at;
    EXPECT_EQ(c.nextDist, nextDist) << c.at;
    EXPECT_EQ(c.nextNo, nextNo) << c.at;
    if (c.nextNo >= 0) {
      EXPECT_EQ(c.nextType, nextType) << c.at;
      EXPECT_EQ(std::to_string(c.nextDist) + "m先 本町交差点"_sj, desc) << c.at;
    }
  }

  // The guide list: start, the crossing, destination.
  EXPECT_EQ(3, Long(id::kGetRouteGuideInfo, {Value::Long(-1), Value::Ref(&cost), Value::Ref(&desc_),
                                             Value::Ref(&length), Value::Ref(&minutes), Value::Ref(&distance_),
                                             Value::Ref(&icon_)}));
  int32_t kind = 0, lon = 0, lat = 0;
  EXPECT_EQ(2, Long(id::kGetRouteGuideInfo, {Value::Long(2), Value::Ref(&kind), Value::Ref(&desc_), Value::Ref(&lon),
                                             Value::Ref(&lat), Value::Ref(&distance_), Value::Ref(&icon_)}));
  EXPECT_EQ(1, kind);
  EXPECT_EQ(std::string("目的地点"_sj), desc_);
  EXPECT_EQ(kLat + 30000, lat);
  EXPECT_EQ(1530, distance_);
  EXPECT_EQ(2019, icon_);
  EXPECT_EQ(1, Long(id::kGetRouteGuideInfo, {Value::Long(1), Value::Ref(&kind), Value::Ref(&desc_), Value::Ref(&lon),
                                             Value::Ref(&lat), Value::Ref(&distance_), Value::Ref(&icon_)}));
  EXPECT_EQ(8, kind);
  EXPECT_EQ(std::string("本町交差点"_sj), desc_);
  EXPECT_EQ(600, distance_);
  EXPECT_EQ(-1, Long(id::kGetRouteGuideInfo, {Value::Long(3), Value::Ref(&kind), Value::Ref(&desc_), Value::Ref(&lon),
                                              Value::Ref(&lat), Value::Ref(&distance_), Value::Ref(&icon_)}));
}

TEST_F(RouteView, PedestrianRouteIsDrawnAndAnswers) {
  Start();
  pntest::PRouteFixture walk;
  walk.links = {{{POINT{kLon - 24000, kLat}, POINT{kLon, kLat}}, 0, 600},
                {{POINT{kLon, kLat}, POINT{kLon, kLat + 20000}}, 0x0040, 620}};
  ASSERT_TRUE(world_.box().WriteFile("PRouteResult.dat", pntest::WritePRouteFile(walk)));
  ASSERT_EQ(0, Load(world_.box().Path("PRouteResult.dat"), 2, 0, 0));
  ShowMap();
  const plat::WindowImage image = Render();
  EXPECT_EQ(kLine, image.Pixel(412, 384));
  EXPECT_EQ(kToll, image.Pixel(512, 284));  // category 1: the second line colour
  // Link 1's attribute icon (category 1: cell 4 of the attribute pictures)
  // at its first point; none on link 0.
  EXPECT_EQ(Colour(vistrel::tools::GridCellColour(4)), image.Pixel(512, 384));
  int32_t cost = -1, length = 0, minutes = -1;
  EXPECT_EQ(0, Long(id::kGetRouteInfo, {Value::Short(0), Value::Ref(&cost), Value::Ref(&length), Value::Ref(&minutes)}));
  EXPECT_EQ(0, cost);
  EXPECT_EQ(1220, length);
  EXPECT_EQ(0, minutes);
  int32_t kind = 0, lon = 0, lat = 0;
  EXPECT_EQ(3, Long(id::kGetRouteGuideInfo, {Value::Long(-1), Value::Ref(&kind), Value::Ref(&desc_), Value::Ref(&lon),
                                             Value::Ref(&lat), Value::Ref(&distance_), Value::Ref(&icon_)}));
  EXPECT_EQ(1, Long(id::kGetRouteGuideInfo, {Value::Long(1), Value::Ref(&kind), Value::Ref(&desc_), Value::Ref(&lon),
                                             Value::Ref(&lat), Value::Ref(&distance_), Value::Ref(&icon_)}));
  EXPECT_EQ(3, kind);
  EXPECT_EQ(kLon, lon);
  EXPECT_EQ(600, distance_);
  EXPECT_EQ(desc_, std::string("屋根"_sj));  // the captions of its attribute icons
  int32_t simLon = 0, simLat = 0, unused = 0;
  EXPECT_EQ(1, Long(id::kGetRouteSimInfo, {Value::Long(9999), Value::Long(0), Value::Ref(&simLon), Value::Ref(&simLat),
                                           Value::Ref(&unused), Value::Ref(&unused), Value::Ref(&unused),
                                           Value::Ref(&desc_)}));
  EXPECT_EQ(kLat + 20000, simLat);
}

}  // namespace

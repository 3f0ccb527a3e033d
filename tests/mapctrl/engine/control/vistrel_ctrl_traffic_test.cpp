// The traffic layer drawn through the control over the synthetic world:
// congestion colours beside the streets and the restriction symbol at two
// scales, the pop-up text of the symbol under the mouse, and the blinking
// of the emphasised level by the emphasis timer.
#include <cmath>

#include "mapctrl/engine/control/vistrel_ctrl_types.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/overlays/traffic/offset_line.h"
#include "mapctrl/tools/icon_set_pictures.h"
#include "platform/draw/dc.h"
#include "platform/handles/handles.h"
#include "platform/text/sjis_literal.h"
#include "tests/mapctrl/engine/control/vistrel_view_fixture.h"
#include "tests/service/traffic_service.h"

using namespace plat::literals;

namespace viewtest {
namespace {

struct TrafficDc {
  std::shared_ptr<plat::draw::DC> dc = plat::draw::DC::CreateImage(1024, 768, 96, 96);
  plat::HandleId id = plat::HandleTable::Instance().Add(plat::HandleKind::DeviceContext, dc);
  ~TrafficDc() { plat::HandleTable::Instance().Remove(id); }
  COLORREF Pixel(POINT p) const { return dc->GetPixel(p.x, p.y); }
};

const RECT kClient{0, 0, 1024, 768};

POINT Window(POINT lonlat, double scale) {
  int32_t x = 0, y = 0;
  ConvLonlatToWindow(lonlat.x, lonlat.y, pntest::kWorldCentreLon, pntest::kWorldCentreLat, kClient, scale, &x, &y);
  return POINT{x, y};
}

// The middle of the longest segment of a polyline, moved sideways by the
// line offset as the layer draws it.
POINT LinePixel(const std::vector<POINT>& line, double scale, int offset) {
  std::size_t best = 0;
  double longest = -1;
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const double d = std::hypot(double(line[i + 1].x - line[i].x), double(line[i + 1].y - line[i].y));
    if (d > longest) longest = d, best = i;
  }
  const POINT a = Window(line[best], scale), b = Window(line[best + 1], scale);
  const VicsPointD v = COffsetLine::SideVector({double(a.x), double(a.y)}, {double(b.x), double(b.y)}, offset, 0);
  return POINT{(a.x + b.x) / 2 + int32_t(v.x), (a.y + b.y) / 2 + int32_t(v.y)};
}

// Where the restriction symbol is centred.
POINT SymbolPixel(double scale, int offset) {
  const auto& line = testservice::WorldTraffic().items[0].polylines[0];
  const POINT a = Window(line[0], scale), b = Window(line[1], scale);
  const VicsPointD v = COffsetLine::SideVector({double(a.x), double(a.y)}, {double(b.x), double(b.y)}, offset, 0);
  return POINT{a.x + int32_t(v.x), a.y + int32_t(v.y)};
}

COLORREF Ref(std::uint32_t rgb) { return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF); }

class TrafficViewTest : public ViewTest {
 protected:
  void SetUp() override {
    ViewTest::SetUp();
    Start();
    file_ = world_.box().Path("cache/VICSMap/vics.dat");
    ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::DirName(file_)));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(file_, testservice::TrafficFileBytes(testservice::WorldTraffic())));
  }
  void Draw(TrafficDc& target, double scale) {
    Long(id::kDrawMapToDC, {Value::Handle(target.id), Value::Long(kLon), Value::Long(kLat), Value::Double(scale),
                            Value::Double(0.0), Value::Long(0), Value::Long(0), Value::Long(1024), Value::Long(768)});
  }
  int32_t SetVicsFile(const std::string& path) { return Long(id::kSetVicsFile, {Value::String(path)}); }
  std::string Restrict() { return obj_->Get(id::kVicsRestrict).value.AsString(); }
  std::string file_;
};

TEST_F(TrafficViewTest, CongestionColoursAndSymbolAtTwoScales) {
  EXPECT_EQ(0, Long(id::kIsVicsEnable, {Value::Double(10000.0)}));
  EXPECT_EQ(-1, Long(id::kIsVicsEnable, {Value::Double(5e8)}));
  ASSERT_EQ(0, SetVicsFile(file_));
  const auto& lines = testservice::WorldTraffic().lines;
  const COLORREF colours[] = {RGB(220, 0, 0), RGB(255, 150, 0), RGB(0, 170, 0)};  // jam, crowded, smooth
  for (const double scale : {10000.0, 50000.0}) {
    const int offset = scale < 25000 ? 5 : 3;  // kinds h and j
    TrafficDc dc;
    Draw(dc, scale);
    for (std::size_t i = 0; i < lines.size(); ++i)
      EXPECT_EQ(colours[i], dc.Pixel(LinePixel(lines[i].polylines[0], scale, offset))) << scale << " line " << i;
    EXPECT_EQ(Ref(vistrel::tools::GridCellColour(9)), dc.Pixel(SymbolPixel(scale, offset))) << scale;
  }
  // Cleared: the streets show the map again.
  EXPECT_EQ(0, Long(id::kClearVicsFiles));
  TrafficDc bare;
  Draw(bare, 10000.0);
  EXPECT_NE(colours[0], bare.Pixel(LinePixel(lines[0].polylines[0], 10000.0, 5)));
  // A file that is not one is refused.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(file_, std::string(40, '\0')));  // records without room for their heads
  EXPECT_EQ(3, SetVicsFile(file_));
  EXPECT_EQ(6, SetVicsFile(file_ + ".none"));
}

// Printed at 600 dpi (6 times the screen's resolution) the traffic layer
// grows with the map: the congestion line is about 6 times as wide and the
// symbol's 16-pixel picture covers 96 pixels.
TEST_F(TrafficViewTest, PrintedLinesAndSymbolsGrowWithTheResolution) {
  ASSERT_EQ(0, SetVicsFile(file_));
  const COLORREF jam = RGB(220, 0, 0);
  const auto column = [&](const plat::draw::DC& dc, int x, int y0, int y1) {
    int n = 0;
    for (int y = y0; y < y1; ++y) n += dc.GetPixel(x, y) == jam;
    return n;
  };
  TrafficDc screen;
  Draw(screen, 10000.0);
  const int onScreen = column(*screen.dc, 512 + 100, 384 - 40, 384 + 40);  // across the jammed street
  ASSERT_GT(onScreen, 0);

  const std::shared_ptr<plat::draw::DC> fine = plat::draw::DC::CreateImage(1400, 1400, 600, 600);
  const plat::HandleId id = plat::HandleTable::Instance().Add(plat::HandleKind::DeviceContext, fine);
  const auto print = [&](POINT at) {
    fine->FillRect(RECT{0, 0, 1400, 1400}, plat::draw::Brush::Solid(RGB(255, 255, 255)));
    Long(id::kDrawMapToDC, {Value::Handle(id), Value::Long(at.x), Value::Long(at.y), Value::Double(10000.0),
                            Value::Double(0.0), Value::Long(0), Value::Long(0), Value::Long(1400), Value::Long(1400)});
  };
  print(POINT{kLon, kLat});
  const int printed = column(*fine, 700 + 625, 700 - 250, 700 + 250);
  EXPECT_GE(printed, onScreen * 5) << onScreen;
  EXPECT_LE(printed, onScreen * 7 + 7) << onScreen;

  // The symbol, printed with its street point at the centre: 30 pixels
  // (5 times 6) off the eastward street, to its left.
  const POINT street = testservice::WorldTraffic().items[0].polylines[0][0];
  print(street);
  const COLORREF symbol = Ref(vistrel::tools::GridCellColour(9));
  EXPECT_EQ(symbol, fine->GetPixel(700 + 40, 700 - 30));
  EXPECT_EQ(symbol, fine->GetPixel(700 - 40, 700 - 30 + 40));
  EXPECT_NE(symbol, fine->GetPixel(700 + 60, 700 - 30));
  plat::HandleTable::Instance().Remove(id);
}

TEST_F(TrafficViewTest, PopupTextOfTheSymbolUnderTheMouse) {
  ASSERT_EQ(0, SetVicsFile(file_));
  const POINT s = SymbolPixel(10000.0, 5);
  Mouse(WM_MOUSEMOVE, s.x + 16, s.y);
  EXPECT_EQ("規制詳細：【原因】事故　【規制】通行止め　【発生時間】12/14 08:30 ～ 12/15 17:00 "_sjv, Restrict());
  EXPECT_EQ(1, log_.Count(ev::kSelChangedVicsSymbol));
  Mouse(WM_MOUSEMOVE, s.x - 16, s.y);
  EXPECT_EQ("", Restrict());
  EXPECT_EQ(2, log_.Count(ev::kSelChangedVicsSymbol));
}

TEST_F(TrafficViewTest, EmphasisBlinksWithTheTimer) {
  ASSERT_EQ(0, SetVicsFile(file_));
  EXPECT_EQ(0, Long(id::kSetVicsDispInfo, {Value::Long(0x77773), Value::Long(1)}));
  const POINT jam = LinePixel(testservice::WorldTraffic().lines[0].polylines[0], 10000.0, 5);
  const COLORREF seen[] = {RGB(220, 0, 0), RGB(255, 255, 0), RGB(220, 0, 0)};
  for (const COLORREF want : seen) {
    TrafficDc dc;
    Draw(dc, 10000.0);
    EXPECT_EQ(want, dc.Pixel(jam));
    Send(WM_TIMER, vistrel::kVicsTimer);
  }
  // Switched off: the line colour again.
  EXPECT_EQ(0, Long(id::kSetVicsDispInfo, {Value::Long(0x77773), Value::Long(0)}));
  TrafficDc dc;
  Draw(dc, 10000.0);
  EXPECT_EQ(RGB(220, 0, 0), dc.Pixel(jam));
}

}  // namespace
}  // namespace viewtest

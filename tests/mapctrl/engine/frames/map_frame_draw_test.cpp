// Frames drawn into bitmaps: the order of the sub-blocks, their clipping and
// backgrounds, administrative polygons, and views of the synthetic world.
//
// The hand-made frames cover a 1024 x 1024 bitmap. Cell column c spans x
// from trunc(1024 * 255c / 1020) = 256c; row 0 (south) spans y 768..1024. A
// point at frame unit v (< 255) is drawn at x = v; in the next column at
// x = v + 1; at north units v (0 < v <= 255) at y = 1023 - v.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/definitions/layer_info.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "mapctrl/engine/definitions/symbol_set.h"
#include "platform/draw/dc.h"
#include "platform/window/message_loop.h"
#include "tests/mapctrl/engine/draw_colours.h"
#include "tests/support/gui_environment.h"
#include "tests/support/frame_builder.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"
#include "tests/support/world_view.h"

using namespace pntest;
using plat::draw::Bitmap;
using plat::draw::Brush;
using plat::draw::DC;

namespace {

constexpr uint8_t kPark = 21, kWater = 22, kLand = 20;

class FrameDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(box_.ok());
    ASSERT_TRUE(WriteWorldDefinitions(box_.root()));
    ASSERT_EQ(1, layer_.LoadFile(box_.Path("Layer00.inf")));
    dc_->SelectBitmap(bitmap_);
    dc_->FillRect(kFrame, Brush::Solid(kCanvas));
  }
  void Load(CMapFrame& f, const std::string& image) {
    ASSERT_EQ(0, f.LoadImage(image, 100, 200));
    f.SetLayerInfo(&layer_);
  }
  COLORREF At(int x, int y) const { return bitmap_.GetPixel(x, y); }

  Sandbox box_;
  CLayerInfo layer_;
  std::unique_ptr<DC> dc_ = DC::CreateMemory();
  Bitmap bitmap_ = Bitmap::CreateDibSection(1024, 1024);
};

std::string AreaBlock(uint8_t code, const std::vector<POINT>& pts, int encoding) {
  RecordBuilder r(code, kGroupArea);
  EXPECT_TRUE(r.AddArea(pts, encoding, false));
  return BuildBlock({r.Build()});
}

// Water in the south-west cell reaches 38 units into its east neighbour
// (six-bit deltas carry it past 255); the neighbour holds a park square.
std::string OverlappingCells() {
  const std::string water = AreaBlock(kWater,
                                      {{200, 100}, {231, 100}, {262, 100}, {293, 100}, {293, 131}, {293, 162},
                                       {293, 193}, {293, 200}, {262, 200}, {231, 200}, {200, 200}},
                                      2);
  const std::string park = AreaBlock(kPark, {{0, 100}, {100, 100}, {100, 200}, {0, 200}}, 0);
  return BuildFrameFile({{0, 0, 1, water}, {1, 0, 1, park}});
}

TEST_F(FrameDrawTest, NearestCellIsDrawnLast) {
  CMapFrame f;
  Load(f, OverlappingCells());
  // Client centre (200, 896): the south-west cell (centre 128) is nearer than its neighbour (384).
  f.Draw(*dc_, 'j', 1, kFrame, RECT{0, 768, 400, 1024}, 25000, 0, 0x02, 1.0);
  EXPECT_EQ(kWorldWaterColor, At(270, 870));
  // Client centre (306, 896): now the neighbour is nearer and covers the water.
  f.Draw(*dc_, 'j', 1, kFrame, RECT{100, 768, 512, 1024}, 25000, 0, 0x02, 1.0);
  EXPECT_EQ(kWorldParkColor, At(270, 870));
  EXPECT_EQ(kWorldWaterColor, At(230, 870));
}

TEST_F(FrameDrawTest, LinesAndAreasAreClippedToTheirCell) {
  CMapFrame f;
  Load(f, OverlappingCells());
  dc_->FillRect(kFrame, Brush::Solid(kCanvas));
  f.Draw(*dc_, 'j', 1, kFrame, RECT{0, 768, 400, 1024}, 25000, 0, 0x03, 1.0);
  EXPECT_EQ(kWorldWaterColor, At(250, 870));
  EXPECT_EQ(kWorldParkColor, At(270, 870));  // the water, drawn last, stops at its cell's edge (x 256)
}

TEST_F(FrameDrawTest, CellBackgrounds) {
  RecordBuilder line(1, kGroupLine);
  ASSERT_TRUE(line.AddLine({{10, 10}, {20, 10}}, 0));
  const std::string data = BuildBlock({line.Build()});
  // Cell 0: land background; cell 1: no background code but records; cell 3: neither (only a version).
  const std::string image = BuildFrameFile({{0, kLand, 1, ""}, {1, 0, 1, data}, {3, 0, 1, ""}});
  struct Case {
    char kind;
    int filter;
    COLORREF land, plain;
  };
  const COLORREF landGrey = RGB(245, 245, 245);  // trunc(0.299 * 250 + 0.587 * 245 + 0.114 * 235)
  for (const Case c : {Case{'j', 0x10, kWorldLandColor, kWorldBackColor}, Case{'j', 0x50, kWorldLandColor, RGB(255, 255, 255)},
                       Case{'j', 0x30, landGrey, kWorldBackColor}, Case{'h', 0x90, kWorldLandColor, kCanvas},
                       Case{'j', 0x90, kWorldLandColor, kWorldBackColor}, Case{'j', 0x01, kCanvas, kCanvas}}) {
    CMapFrame f;
    Load(f, image);
    dc_->FillRect(kFrame, Brush::Solid(kCanvas));
    f.Draw(*dc_, c.kind, 1, kFrame, kFrame, 25000, 0, c.filter, 1.0);
    EXPECT_EQ(c.land, At(128, 896)) << c.kind << " " << c.filter;
    EXPECT_EQ(c.plain, At(384, 800)) << c.kind << " " << c.filter;
    EXPECT_EQ(kCanvas, At(896, 896)) << c.kind << " " << c.filter;  // skipped
    EXPECT_EQ(kCanvas, At(640, 896)) << c.kind << " " << c.filter;  // absent
  }
}

TEST_F(FrameDrawTest, NothingIsDrawnWithoutFrameOrTable) {
  const std::string image = BuildFrameFile({{0, kLand, 1, ""}});
  CMapFrame none;
  Load(none, image);
  none.Clear();
  none.Draw(*dc_, 'j', 1, kFrame, kFrame, 25000, 0, 0x13, 1.0);
  CMapFrame noTable;  // byte 12 = 255 without polygon section
  std::string bare = image.substr(0, 16);
  bare[12] = static_cast<char>(255);
  Load(noTable, bare);
  noTable.Draw(*dc_, 'j', 1, kFrame, kFrame, 25000, 0, 0x13, 1.0);
  EXPECT_EQ(kCanvas, At(128, 896));
}

// Polygon points (2,048 units) are drawn at x = px / 2, y = (2048 - py) / 2.
TEST_F(FrameDrawTest, AdministrativePolygonsInSlotColours) {
  const std::vector<AdminPolygonSpec> polygons = {
      {0, {{{{0, 0}, {1024, 0}, {1024, 1024}, {0, 1024}}, true}}},
      {2, {{{{1100, 1100}, {1200, 1100}, {1200, 1200}, {1100, 1200}}, false}}},
      {5, {{{{1600, 200}, {1800, 200}, {1800, 400}, {1600, 400}}, true}}},
  };
  CMapFrame f;
  Load(f, BuildAdminFile(3, polygons));
  f.Draw(*dc_, 'j', 1, kFrame, RECT{0, 0, 1024, 1024}, 25000, 0, 0, 1.0);
  EXPECT_EQ(kWorldAdminColors[0], At(256, 768));  // colour index 0: slot 1
  EXPECT_EQ(kWorldAdminColors[2], At(575, 450));  // colour index 2: slot 3
  EXPECT_EQ(RGB(255, 150, 150), At(850, 870));    // slot 6 is not in the file: its default
  EXPECT_EQ(kCanvas, At(700, 700));

  dc_->FillRect(kFrame, Brush::Solid(kCanvas));
  f.Draw(*dc_, 'j', 1, kFrame, RECT{0, 0, 300, 1024}, 25000, 0, 0x20, 1.0);
  EXPECT_EQ(RGB(216, 216, 216), At(256, 768));  // trunc(0.299 * 255 + 0.587 * 200 + 0.114 * 200)
  EXPECT_EQ(kCanvas, At(400, 768));             // outside the clip rectangle
}

POINT Pixel(const WorldView& view, double east, double north) {
  const POINT geo = WorldPosition(east, north);
  POINT p{};
  ConvLonlatToWindow(geo.x, geo.y, view.lon, view.lat, view.client, view.scale, &p.x, &p.y);
  return p;
}

TEST_F(FrameDrawTest, SyntheticWorldViews) {
  CSymbolSet symbols;
  ASSERT_EQ(0, symbols.LoadFile(box_.Path("Image/Symbol.ini"), box_.Path("Image/symbol.bmp"),
                                box_.Path("Image/symbol_mask.bmp")));
  auto draw = [&](char kind) {
    WorldView view;
    view.kind = kind;
    WorldViewFrames frames(view);
    EXPECT_GT(frames.FrameCount(), 0) << kind;
    frames.Draw(*dc_, &layer_, &symbols);
    return view;
  };
  // Kind h: no land background, so the wards show through.
  WorldView view = draw('h');
  const POINT ward = Pixel(view, -1100, -850), park = Pixel(view, -650, 650), road = Pixel(view, 100, 120);
  EXPECT_EQ(kWorldAdminColors[0], At(ward.x, ward.y));
  EXPECT_EQ(kWorldParkColor, At(park.x, park.y));
  EXPECT_EQ(kWorldExpresswayColor, At(road.x, road.y));
  view = draw('i');
  EXPECT_EQ(kWorldLandColor, At(ward.x, ward.y));
  EXPECT_EQ(kWorldParkColor, At(park.x, park.y));
  EXPECT_EQ(kWorldExpresswayColor, At(road.x, road.y));
}

}  // namespace

// The overlays drawn into images: texts checked as strings, boxes and
// pixels at chosen places.
#include "mapctrl/engine/marks/simple_overlays.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/mapctrl/engine/draw_colours.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;
using plat::draw::Bitmap;
using plat::draw::Brush;
using plat::draw::DC;

namespace {

constexpr COLORREF kGreen = RGB(0, 255, 0);
constexpr RECT kClient{0, 0, 400, 300};
// 139 deg 42' E, 35 deg 40' 48" N; at 25,000 one pixel is 300 ms east and 250 ms north.
constexpr int32_t kLon = 502'920'000, kLat = 128'448'000;

class OverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_->SelectBitmap(bitmap_);
    dc_->FillRect(RECT{0, 0, 800, 600}, Brush::Solid(kCanvas));
  }
  COLORREF At(int x, int y) const { return bitmap_.GetPixel(x, y); }
  // Position of a window pixel of the 400 x 300 view at 25,000 (centre pixel 200, 150).
  static POINT Pos(int x, int y) { return {kLon + (x - 200) * 300, kLat - (y - 150) * 250}; }

  std::unique_ptr<DC> dc_ = DC::CreateMemory();
  Bitmap bitmap_ = Bitmap::CreateDibSection(800, 600);
  OverlayView view_{kLon, kLat, 25000.0, kClient};
};

TEST(OverlayTexts, ScaleBarTextRoundsDownByItsUnit) {
  const struct {
    int metres;
    const char* text;
  } cases[] = {{25300, "25km"}, {10001, "10km"}, {10000, "10.0km"}, {2480, "2.4km"}, {1001, "1.0km"},
               {1000, "1000m"}, {457, "450m"},   {9, "0m"}};
  for (const auto& c : cases) EXPECT_EQ(FormatScaleBarText(c.metres), c.text) << c.metres;
}

TEST(OverlayTexts, ScaleIsGroupedByCommasFromTheRight) {
  const struct {
    double value;
    const char* text;
  } cases[] = {{0, "0"},           {999, "999"},           {1000, "1,000"},
               {25000.9, "25,000"}, {1250000, "1,250,000"}, {123456789, "123,456,789"}};
  for (const auto& c : cases) EXPECT_EQ(GroupThousands(c.value), c.text) << c.value;
}

TEST(OverlayTexts, ReadoutPadsMinutesAndSecondsBelowTen) {
  // 139 deg 46' 08.14" and 35 deg 40' 28.68" in ms.
  EXPECT_EQ(FormatPositionReadout(503'168'140, 128'428'680, 10000.0),
            "経度：139°46′08.14″\n緯度： 35°40′28.68″\n縮尺：1/10,000"_sj);
  // 135 deg 05' 03.07" and 34 deg 00' 00.00".
  EXPECT_EQ(FormatPositionReadout(486'303'070, 122'400'000, 1250000.0),
            "経度：135°05′03.07″\n緯度： 34°00′00.00″\n縮尺：1/1,250,000"_sj);
}

TEST(OverlayTexts, PopupTextsAndAmpersands) {
  EXPECT_EQ(EscapeAmpersands("A&B&&"), "A&&B&&&&");
  EXPECT_EQ(MakeIconPopupText("店&名\t東京都港区\t03-1234-5678\t105-0011"_sj),
            "店&名\r\n〒105-0011\r\n東京都港区\r\n℡03-1234-5678"_sj);
  EXPECT_EQ(MakeIconPopupText("Name\t\t\t"), "Name");
  EXPECT_EQ(MakeIconPopupText("Name\tAddr"), "Name\r\nAddr");
  EXPECT_EQ(MakePhonePopupText("09012345678", "20261214101530"), "℡ 09012345678\r\n2026/12/14 10:15:30"_sj);
  EXPECT_EQ(MakePhonePopupText("09012345678", "2026121410"), "℡ 09012345678"_sj);
}

TEST_F(OverlayTest, ScaleBarReadsTheGroundLengthOfAHundredPixels) {
  // 100 pixels of latitude are scale / 250 seconds of arc, about 30.8 m each.
  const struct {
    double scale;
    const char* text;
  } cases[] = {{10000, "300m"}, {100000, "3.0km"}, {500000, "15km"}};
  for (const auto& c : cases) {
    OverlayBox box;
    EXPECT_EQ(DrawScaleBar(*dc_, view_, c.scale, 1.0, 1.0, nullptr, &box), 0);
    EXPECT_EQ(box.text, c.text) << c.scale;
  }
  OverlayBox box;
  view_.scale = 10000;
  DrawScaleBar(*dc_, view_, 0.0, 1.0, 1.0, nullptr, &box);
  EXPECT_EQ(box.text, "300m");
  EXPECT_EQ(box.area.left, 270);
  EXPECT_EQ(box.area.top, 250);
  EXPECT_EQ(box.area.right, 390);
  EXPECT_EQ(box.area.bottom, 285);
  EXPECT_EQ(At(300, 255), kWhite);                  // inside, above the bracket
  EXPECT_EQ(At(270, 267), RGB(128, 128, 128));      // the box's edge
  EXPECT_TRUE(At(330, 275) == kBlack || At(330, 274) == kBlack);  // the bracket's foot
  EXPECT_TRUE(At(280, 262) == kBlack || At(279, 262) == kBlack);  // its left arm
  EXPECT_EQ(At(265, 267), kCanvas);                 // outside
}

TEST_F(OverlayTest, ScaleBarAndReadoutScaleWithTheMultipliers) {
  OverlayBox bar;
  const RECT page{0, 0, 800, 600};
  DrawScaleBar(*dc_, view_, 0.0, 2.0, 2.0, &page, &bar);
  EXPECT_EQ(bar.area.left, 800 - 260);
  EXPECT_EQ(bar.area.top, 600 - 100);
  EXPECT_EQ(bar.area.right, 800 - 20);
  EXPECT_EQ(bar.area.bottom, 600 - 30);
  // Its text tells the ground of its 200-pixel bracket: on a device twice as
  // fine, drawn at half the scale, the same 300 m as 100 pixels on screen.
  view_.scale = 10000;
  DrawScaleBar(*dc_, view_, 5000.0, 2.0, 2.0, &page, &bar);
  EXPECT_EQ(bar.text, "300m");

  OverlayBox readout;
  DrawPositionReadout(*dc_, view_, 25000.0, 2.0, 2.0, &page, &readout);
  EXPECT_EQ(readout.area.right, 780);
  EXPECT_EQ(readout.area.top, 20);  // 10 x ym off screen, 25 on screen
}

TEST_F(OverlayTest, ReadoutBoxHugsItsTextInTheUpperRightCorner) {
  OverlayBox box;
  EXPECT_EQ(DrawPositionReadout(*dc_, view_, 1250000.0, 1.0, 1.0, nullptr, &box), 0);
  EXPECT_EQ(box.text, "経度：139°42′00.00″\n緯度： 35°40′48.00″\n縮尺：1/1,250,000"_sj);
  EXPECT_EQ(box.area.right, 390);
  EXPECT_EQ(box.area.top, 25);
  // Three lines of 12-pixel text plus 10 pixels of margin.
  EXPECT_GE(box.area.bottom - box.area.top, 3 * 12 + 10);
  EXPECT_LT(box.area.bottom - box.area.top, 3 * 18 + 10);
  EXPECT_GT(box.area.right - box.area.left, 60);
  const int midY = (box.area.top + box.area.bottom) / 2;
  EXPECT_EQ(At(box.area.right - 3, midY), kWhite);  // right margin: no text
  EXPECT_EQ(At(box.area.right - 1, midY), RGB(128, 128, 128));
  EXPECT_EQ(At(box.area.left - 2, midY), kCanvas);
  // The text is drawn inside, from (5, 5) on.
  int inked = 0;
  for (int y = box.area.top + 5; y < box.area.top + 17; ++y)
    for (int x = box.area.left + 5; x < box.area.right - 5; ++x) inked += At(x, y) != kWhite;
  EXPECT_GT(inked, 0);
}

TEST_F(OverlayTest, CornerBracketsOpenTowardTheirCorner) {
  const struct {
    int corner;
    POINT onArmX, onArmY, outside;
  } cases[] = {{0, {55, 50}, {50, 55}, {45, 50}},
               {1, {55, 50}, {50, 45}, {50, 55}},
               {2, {45, 50}, {50, 55}, {55, 50}},
               {3, {45, 50}, {50, 45}, {50, 55}}};
  for (const auto& c : cases) {
    dc_->FillRect(RECT{0, 0, 100, 100}, Brush::Solid(kCanvas));
    DrawCornerMark(*dc_, 50, 50, 5, c.corner);
    EXPECT_EQ(At(c.onArmX.x, c.onArmX.y), RGB(255, 0, 0)) << c.corner;
    EXPECT_EQ(At(c.onArmY.x, c.onArmY.y), RGB(255, 0, 0)) << c.corner;
    EXPECT_EQ(At(c.outside.x, c.outside.y), kCanvas) << c.corner;
  }
}

TEST_F(OverlayTest, VertexMarkIsABlackSquareWithAWhiteEdge) {
  DrawVertexMark(*dc_, POINT{100, 100}, 1.0, 1.0);
  EXPECT_EQ(At(100, 100), kBlack);
  EXPECT_EQ(At(97, 100), kWhite);
  EXPECT_EQ(At(102, 100), kWhite);
  EXPECT_EQ(At(103, 100), kCanvas);
}

// A 32 x 32 mark of the key colour with a blue 2 x 2 patch at columns 0-1, rows 20-21.
Bitmap MarkPicture() {
  Bitmap b = Bitmap::CreateDibSection(32, 32);
  auto dc = DC::CreateMemory();
  dc->SelectBitmap(b);
  dc->FillRect(RECT{0, 0, 32, 32}, Brush::Solid(kMarkKeyColour));
  dc->FillRect(RECT{0, 20, 2, 22}, Brush::Solid(RGB(0, 0, 255)));
  dc->SelectBitmap(Bitmap());
  return b;
}

TEST_F(OverlayTest, MarksDrawTheirOpaquePixelsScaledAndThroughTheColourMode) {
  CMapMarks marks;
  marks.DrawPinMark(*dc_, 100, 100, 0, 1.0, 1.0);  // not loaded: nothing
  EXPECT_EQ(At(96, 88), kCanvas);
  ASSERT_EQ(marks.LoadPinMark(MarkPicture()), 1);
  ASSERT_EQ(marks.LoadCentreMark(MarkPicture()), 1);
  marks.DrawPinMark(*dc_, 100, 100, 0, 1.0, 1.0);
  EXPECT_EQ(At(96, 88), RGB(0, 0, 255));  // (x - 4 + 0, y - 32 + 20)
  EXPECT_EQ(At(98, 88), kCanvas);         // key colour: transparent
  marks.DrawPinMark(*dc_, 300, 300, 0, 2.0, 2.0);
  EXPECT_EQ(At(292, 276), RGB(0, 0, 255));  // (x - 8, y - 64 + 40)
  EXPECT_EQ(At(295, 279), RGB(0, 0, 255));
  EXPECT_EQ(At(296, 276), kCanvas);
  marks.DrawCentreMark(*dc_, 200, 200, 1, 1.0, 1.0);
  const COLORREF grey = At(184, 204);  // (x - 16, y - 16 + 20)
  EXPECT_EQ(GetRValue(grey), GetGValue(grey));
  EXPECT_EQ(GetGValue(grey), GetBValue(grey));
  EXPECT_NE(grey, kCanvas);
  marks.Release();
  EXPECT_FALSE(marks.HasPinMark());
}

TEST_F(OverlayTest, LineBandLabelsItsEndsAndDrawsTheLineOnlyWhenKept) {
  EXPECT_EQ(RubberBandLabel(0, 3), "S");
  EXPECT_EQ(RubberBandLabel(1, 3), "1");
  EXPECT_EQ(RubberBandLabel(2, 3), "E");
  EXPECT_EQ(RubberBandLabel(5, 9), "5");

  CMapMarks marks;
  ASSERT_EQ(marks.LoadPinMark(MarkPicture()), 1);
  RubberBand band;
  band.type = 1;
  band.style = 0x1;
  band.colour = RGB(200, 0, 200);
  band.points = {Pos(100, 100), Pos(200, 100), Pos(300, 150)};
  EXPECT_EQ(DrawRubberBand(*dc_, band, marks, POINT{0, 0}, view_, kLon, kLat, 0, kClient, 25000.0, 1.0, 1.0), 0);
  for (POINT p : {POINT{100, 100}, POINT{200, 100}, POINT{300, 150}}) {
    EXPECT_EQ(At(p.x, p.y), kBlack);                      // vertex mark
    EXPECT_EQ(At(p.x - 4, p.y - 12), RGB(0, 0, 255));     // pin mark
  }
  EXPECT_EQ(At(150, 100), kCanvas);  // input ended, style without 0x2: no line

  band.style = 0x3;
  DrawRubberBand(*dc_, band, marks, POINT{0, 0}, view_, kLon, kLat, 0, kClient, 25000.0, 1.0, 1.0);
  EXPECT_EQ(At(150, 100), RGB(200, 0, 200));

  // While input is active the last point is joined to the cursor.
  band.style = 0;
  band.inputActive = true;
  EXPECT_EQ(At(300, 250), kCanvas);
  DrawRubberBand(*dc_, band, marks, POINT{300, 290}, view_, kLon, kLat, 0, kClient, 25000.0, 1.0, 1.0);
  EXPECT_EQ(At(300, 250), RGB(200, 0, 200));
}

TEST_F(OverlayTest, AreaBandWhileInputIsActiveIncludesTheCursor) {
  CMapMarks marks;
  RubberBand band;
  band.type = 2;
  band.colour = RGB(200, 0, 200);
  band.inputActive = true;
  band.points = {Pos(100, 100), Pos(300, 100)};
  DrawRubberBand(*dc_, band, marks, POINT{200, 250}, view_, kLon, kLat, 0, RECT{}, 0.0, 1.0, 1.0);
  EXPECT_EQ(At(200, 250), kBlack);            // vertex mark at the cursor
  EXPECT_EQ(At(200, 100), RGB(200, 0, 200));  // the edge between the points
  EXPECT_EQ(At(150, 175), RGB(200, 0, 200));  // the edge from the cursor back to the first point
  EXPECT_EQ(At(350, 50), kCanvas);

  band.type = -1;
  dc_->FillRect(RECT{0, 0, 400, 300}, Brush::Solid(kCanvas));
  DrawRubberBand(*dc_, band, marks, POINT{200, 250}, view_, kLon, kLat, 0, RECT{}, 0.0, 1.0, 1.0);
  EXPECT_EQ(At(200, 100), kCanvas);
}

TEST_F(OverlayTest, BandBeforeTheFirstPaintIsHeldAtTheLimit) {
  // Before the control is first painted its view has no scale yet: every
  // point off the centre lands at the far edge of the 32-bit range and is
  // brought back to +-10,000 like any far-off point.
  CMapMarks marks;
  RubberBand band;
  band.type = 1;
  band.style = 0x2;
  band.colour = RGB(200, 0, 200);
  band.points = {Pos(100, 100), Pos(300, 200), POINT{kLon, kLat}};
  OverlayView unpainted{kLon, kLat, 0.0, RECT{}};
  // (-10000, -10000) to (10000, 10000) and back to the centre at (0, 0).
  EXPECT_EQ(DrawRubberBand(*dc_, band, marks, POINT{0, 0}, unpainted, kLon, kLat, 0, RECT{}, 0.0, 1.0, 1.0), 0);
  EXPECT_EQ(At(50, 50), RGB(200, 0, 200));
  EXPECT_EQ(At(50, 20), kCanvas);
  band.type = 2;
  EXPECT_EQ(DrawRubberBand(*dc_, band, marks, POINT{0, 0}, unpainted, kLon, kLat, 0, RECT{}, 0.0, 1.0, 1.0), 0);
}

TEST(OverlayGrid, SpacingAndLabelsByScale) {
  const struct {
    double scale;
    int32_t spacing;
  } cases[] = {{3000001, 36000000}, {3000000, 1800000}, {300000, 1800000}, {299999, 300000}, {50000, 300000},
               {25000, 60000},      {15000, 60000},     {14999, 30000},    {8000, 30000},    {5000, 10000}};
  for (const auto& c : cases) EXPECT_EQ(LonlatGridSpacing(c.scale), c.spacing) << c.scale;

  COLORREF colour = 0;
  EXPECT_EQ(LonlatRulerLabel(139 * 3600000, true, &colour), "139°"_sj);
  EXPECT_EQ(colour, kGreen);
  EXPECT_EQ(LonlatRulerLabel(200 * 3600000, true, &colour), "160°"_sj);
  EXPECT_EQ(LonlatRulerLabel(35 * 3600000 + 41 * 60000, false, &colour), "41′"_sj);
  EXPECT_EQ(colour, RGB(0, 170, 0));
  EXPECT_EQ(LonlatRulerLabel(35 * 3600000 + 41 * 60000 + 30000, false, &colour), "30″"_sj);
  EXPECT_EQ(colour, RGB(0, 170, 0));
}

TEST_F(OverlayTest, RulerTicksStandEveryMinuteAtTwentyFiveThousand) {
  // 42' E falls on x = 200; 35 deg 41' N on y = 150 - 12,000 / 250 = 102.
  EXPECT_EQ(DrawLonlatGrid(*dc_, kClient, kLon, kLat, 25000.0, 1), 0);
  EXPECT_EQ(At(200, 5), kGreen);
  EXPECT_EQ(At(200, 20), kCanvas);
  EXPECT_EQ(At(5, 102), kGreen);
  EXPECT_EQ(At(250, 5), kBlack);  // the band
  EXPECT_EQ(At(5, 250), kBlack);

  dc_->FillRect(RECT{0, 0, 400, 300}, Brush::Solid(kCanvas));
  DrawLonlatGrid(*dc_, kClient, kLon, kLat, 25000.0, 0);
  EXPECT_EQ(At(200, 250), kBlack);
  EXPECT_EQ(At(300, 102), kBlack);
  EXPECT_EQ(At(250, 5), kCanvas);
}

// A tick just inside a ruler's corner text keeps its tick but not its label:
// nothing of the label shows beside the corner text (longitudes) or over it
// (latitudes, whose turned texts run upwards), so between the end of each
// corner text and the tick the band stays black.
TEST_F(OverlayTest, RulerLabelsNeverRunIntoTheCornerTexts) {
  plat::draw::FontSpec spec;
  spec.height = 12;
  spec.weight = FW_BOLD;
  spec.face = "ＭＳ ゴシック"_sj;
  const plat::draw::Font old = dc_->SelectFont(plat::draw::Font::Create(spec));
  const int lonCornerEnd = 15 + dc_->GetTextExtent("E 139°41′"_sj).cx;
  const int latCornerEnd = 15 + dc_->GetTextExtent("N 35°41′"_sj).cx;
  dc_->SelectFont(old);
  // The minute ticks 139 deg 42' E and 35 deg 41' N: the longitude tick
  // lies under its corner text, its label would start 5 pixels before that
  // text ends; the latitude tick 10 pixels below its corner text.
  const int tickX = lonCornerEnd - 10, tickY = latCornerEnd + 10;
  const int32_t lon = 502'920'000 - (tickX - 200) * 300, lat = 128'460'000 - (150 - tickY) * 250;
  EXPECT_EQ(DrawLonlatGrid(*dc_, kClient, lon, lat, 25000.0, 1), 0);
  EXPECT_EQ(At(5, tickY), kGreen);
  int lit = 0;
  for (int y = 0; y < 15; ++y)
    for (int x = lonCornerEnd + 2; x < tickX + 40; ++x) lit += x != tickX && At(x, y) != kBlack;
  for (int y = latCornerEnd + 2; y < tickY; ++y)
    for (int x = 0; x < 15; ++x) lit += At(x, y) != kBlack;
  EXPECT_EQ(lit, 0);
}

TEST_F(OverlayTest, PopupShowsAnAmpersandOnce) {
  const std::string text = "A&B";
  const plat::draw::Size size = PaintPopupText(*dc_, text);
  plat::draw::FontSpec spec;
  spec.height = 12;
  spec.face = "ＭＳ ゴシック"_sj;
  dc_->SelectFont(plat::draw::Font::Create(spec));
  EXPECT_EQ(size.cx, dc_->GetTextExtent("A&B").cx);
  EXPECT_GT(size.cx, dc_->GetTextExtent("AB").cx);
  EXPECT_EQ(At(size.cx - 1, size.cy - 1), RGB(255, 255, 150));
  EXPECT_EQ(At(size.cx + 2, 2), kCanvas);
}

}  // namespace

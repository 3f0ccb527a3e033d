// Records drawn into a 1024 x 1024 bitmap and checked at chosen pixels.
//
// The frame covers the whole bitmap and the record lies in the south-west
// cell (origin 0, 0). A cell point (px, py) is then drawn at
// x = trunc(px / 1020 * 1024) = px (for px < 255) and
// y = trunc((1020 - py) / 1020 * 1024) = 1023 - py (for 0 < py <= 255).
#include "mapctrl/engine/frames/frame_record.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "mapctrl/engine/definitions/layer_info.h"
#include "mapctrl/engine/definitions/symbol_set.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"
#include "platform/window/message_loop.h"
#include "tests/mapctrl/engine/draw_colours.h"
#include "tests/support/gui_environment.h"
#include "tests/support/frame_builder.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"

using namespace plat::literals;
using namespace pntest;
using plat::draw::Bitmap;
using plat::draw::Brush;
using plat::draw::DC;

namespace {

constexpr COLORREF kDarkGreen = RGB(0, 200, 0);

tagSDRAWINFO LineDef(uint8_t code, int coreWidth, int casingWidth, COLORREF core, COLORREF casing) {
  tagSDRAWINFO d{};
  d.code = code;
  d.drawType = kDrawLine;
  d.kind = 'a';
  d.line = {0, 0, 0, 0, static_cast<uint8_t>(coreWidth), static_cast<uint8_t>(casingWidth), core, casing};
  return d;
}

tagSDRAWINFO AreaDef(uint8_t code, COLORREF fill, int shadow, int fillMode = 0) {
  tagSDRAWINFO d{};
  d.code = code;
  d.drawType = kDrawArea;
  d.kind = 'a';
  d.area.fillColor = d.area.hatchBackColor = fill;
  d.area.shadow = shadow;
  d.area.outlineWidth = 1;
  d.area.outlineColor = kBlack;
  d.area.fillMode = fillMode;
  return d;
}

tagSDRAWINFO TextDef(uint8_t code) {
  tagSDRAWINFO d{};
  d.code = code;
  d.drawType = kDrawText;
  d.kind = 'a';
  plat::text::CopyToField(d.label.face, sizeof d.label.face, "ＭＳ ゴシック"_sjv);
  d.label.size = 12;
  d.label.textColor = kBlack;
  return d;
}

class RecordDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_->SelectBitmap(bitmap_);
    Clear(kCanvas);
    layer_.AddDrawInfo(LineDef(1, 1, 3, kRed, kBlue));
    layer_.AddDrawInfo(AreaDef(2, kDarkGreen, 1));
    layer_.AddDrawInfo(AreaDef(3, RGB(128, 128, 255), 0, 1));
    layer_.AddDrawInfo(TextDef(40));
  }
  void Clear(COLORREF c) { dc_->FillRect(kFrame, Brush::Solid(c)); }
  void Draw(const std::string& record, int level = 1, int filter = 0, RECT clip = kFrame) {
    DrawFrameRecord(reinterpret_cast<const uint8_t*>(record.data()), record.size(), *dc_, 'j', level, {0, 0},
                    {1020, 1020}, kFrame, clip, 25000.0, 0.0, filter, 1.0, layer_.Snapshot().get(),
                    symbols_ ? symbols_.get() : nullptr);
  }
  COLORREF At(int x, int y) const { return bitmap_.GetPixel(x, y); }
  // Pixels of a colour (or, with `other`, of any colour but that one) in a box.
  int Count(RECT box, COLORREF c, bool other = false) const {
    int n = 0;
    for (int y = box.top; y < box.bottom; ++y)
      for (int x = box.left; x < box.right; ++x) n += (At(x, y) == c) != other;
    return n;
  }
  void LoadSymbols() {
    ASSERT_TRUE(box_.ok());
    ASSERT_TRUE(WriteWorldDefinitions(box_.root()));
    symbols_ = std::make_unique<CSymbolSet>();
    ASSERT_EQ(0, symbols_->LoadFile(box_.Path("Image/Symbol.ini"), box_.Path("Image/symbol.bmp"),
                                    box_.Path("Image/symbol_mask.bmp")));
  }

  std::unique_ptr<DC> dc_ = DC::CreateMemory();
  Bitmap bitmap_ = Bitmap::CreateDibSection(1024, 1024);
  CLayerInfo layer_;
  Sandbox box_;
  std::unique_ptr<CSymbolSet> symbols_;
};

std::string VerticalLine(uint8_t code, uint8_t levels = kAllLevels) {
  RecordBuilder r(code, kGroupLine, 0, levels);
  EXPECT_TRUE(r.AddLine({{50, 10}, {50, 200}}, 0));
  return r.Build();
}

std::string Square(uint8_t code, bool outline, const std::vector<uint8_t>& hidden = {}) {
  RecordBuilder r(code, kGroupArea);
  EXPECT_TRUE(r.AddArea({{100, 100}, {200, 100}, {200, 200}, {100, 200}}, 0, outline, hidden));
  return r.Build();
}

TEST_F(RecordDrawTest, LineCoreOverCasingInColourAndGrey) {
  Draw(VerticalLine(1));
  EXPECT_EQ(kRed, At(50, 900));
  EXPECT_EQ(kBlue, At(49, 900));
  EXPECT_EQ(kBlue, At(51, 900));
  EXPECT_EQ(kCanvas, At(53, 900));
  Clear(kCanvas);
  Draw(VerticalLine(1), 1, 0x20);
  EXPECT_EQ(RGB(76, 76, 76), At(50, 900));  // trunc(0.299 * 255)
  EXPECT_EQ(RGB(29, 29, 29), At(51, 900));  // trunc(0.114 * 255)
}

TEST_F(RecordDrawTest, LevelMaskSelectsDisplayLevels) {
  for (int level = 1; level <= 5; ++level) {
    Clear(kCanvas);
    Draw(VerticalLine(1, 0b00101), level);
    EXPECT_EQ(level == 1 || level == 3 ? kRed : kCanvas, At(50, 900)) << level;
  }
  Clear(kCanvas);
  Draw(VerticalLine(99));  // no definition for the code
  EXPECT_EQ(kCanvas, At(50, 900));
}

TEST_F(RecordDrawTest, AreaFillOutlineAndShadow) {
  Draw(Square(2, true), 1, 0x10);
  EXPECT_EQ(kDarkGreen, At(150, 870));
  EXPECT_EQ(kBlack, At(100, 870));        // outline, left side
  EXPECT_EQ(kBlack, At(200, 870));        // outline, right side
  EXPECT_EQ(RGB(0, 180, 0), At(202, 870));  // shadow 3 pixels right and down, 20 darker
  EXPECT_EQ(RGB(0, 180, 0), At(150, 925));
  Clear(kCanvas);
  Draw(Square(2, false), 1, 0);  // no shadow pass, no outline
  EXPECT_EQ(kDarkGreen, At(150, 870));
  EXPECT_NE(kBlack, At(100, 870));
  EXPECT_EQ(kCanvas, At(202, 870));
}

// Hidden edge 2 is the edge from vertex 1 (200, 100) to vertex 2 (200, 200):
// the right side of the square is left out, the others are drawn.
TEST_F(RecordDrawTest, HiddenEdgesAreLeftOut) {
  Draw(Square(2, false, {2}));
  EXPECT_EQ(kBlack, At(100, 870));
  EXPECT_EQ(kBlack, At(150, 823));
  EXPECT_EQ(kBlack, At(150, 923));
  EXPECT_NE(kBlack, At(200, 870));
}

TEST_F(RecordDrawTest, MultiplyingFillDarkensWhatLiesUnder) {
  Clear(kWhite);
  dc_->FillRect(RECT{0, 0, 150, 1024}, Brush::Solid(kRed));
  Draw(Square(3, false));
  EXPECT_EQ(RGB(128, 0, 0), At(120, 870));      // red AND (128, 128, 255)
  EXPECT_EQ(RGB(128, 128, 255), At(180, 870));  // white AND (128, 128, 255)
}

TEST_F(RecordDrawTest, SymbolsNumbersAndLabels) {
  LoadSymbols();
  RecordBuilder symbols(40, kGroupSymbol);
  ASSERT_TRUE(symbols.AddSymbol(50, 50, 1));  // drawn at (50, 973)
  Draw(symbols.Build());
  EXPECT_EQ(RGB(220, 30, 30), At(50, 973));
  Clear(kCanvas);
  Draw(symbols.Build(), 1, 0x20);
  EXPECT_EQ(RGB(86, 86, 86), At(50, 973));  // trunc(0.299 * 220 + 0.587 * 30 + 0.114 * 30)
  Clear(kCanvas);
  Draw(symbols.Build(), 1, 0, RECT{0, 0, 40, 1024});  // anchor outside the clip: not drawn
  EXPECT_EQ(kCanvas, At(45, 973));

  // A route shield (20 x 16 blue) with its number in white on it.
  RecordBuilder numbered(0, kGroupNumbered);
  ASSERT_TRUE(numbered.AddNumbered(100, 50, 10, 246));
  Clear(kCanvas);
  Draw(numbered.Build());
  EXPECT_GT(Count(RECT{90, 965, 111, 982}, RGB(0, 60, 200)), 100);
  EXPECT_GT(Count(RECT{91, 966, 110, 981}, RGB(0, 60, 200), true), 5);  // the number's pixels

  // The station's name right of it, shown up to its label level 2.
  RecordBuilder station(40, kGroupSymbolLabel);
  ASSERT_TRUE(station.AddSymbolLabel(150, 50, 1, "原宿駅"_sj, 2, 1, true));
  for (int level : {2, 3}) {
    Clear(kWhite);
    Draw(station.Build(), level);
    EXPECT_EQ(RGB(220, 30, 30), At(150, 973)) << level;
    EXPECT_EQ(level == 2, Count(RECT{160, 955, 230, 990}, kWhite, true) > 10) << level;
  }
}

TEST_F(RecordDrawTest, LabelAnchoredOrCentred) {
  RecordBuilder plain(40, kGroupLabel);
  ASSERT_TRUE(plain.AddLabel(50, 150, "原宿"_sj, false));  // anchor (50, 873), text above and to the right
  Clear(kWhite);
  Draw(plain.Build());
  EXPECT_GT(Count(RECT{50, 855, 80, 873}, kWhite, true), 10);
  EXPECT_EQ(0, Count(RECT{20, 840, 48, 900}, kWhite, true));
  EXPECT_EQ(0, Count(RECT{40, 875, 100, 900}, kWhite, true));

  RecordBuilder centred(40, kGroupLabel);
  ASSERT_TRUE(centred.AddLabel(50, 150, "原宿"_sj, true));
  Clear(kWhite);
  Draw(centred.Build());
  EXPECT_GT(Count(RECT{30, 860, 50, 886}, kWhite, true), 5);  // the first line straddles the anchor
  EXPECT_GT(Count(RECT{50, 860, 70, 886}, kWhite, true), 5);
}

}  // namespace

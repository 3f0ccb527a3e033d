// Drawing styles drawn into off-screen bitmaps and checked at chosen pixels.
// Expected positions were worked out by hand from the line, hatch and
// placement rules; text is checked only through its measured rectangle
// and the pixels around it, never through glyph shapes.
#include "mapctrl/engine/definitions/draw_style.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/mapctrl/engine/draw_colours.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;
using plat::draw::Bitmap;
using plat::draw::Brush;
using plat::draw::DC;
using plat::draw::Size;

namespace {

constexpr int kSide = 160;

struct Canvas {
  std::unique_ptr<DC> dc = DC::CreateMemory();
  Bitmap bitmap = Bitmap::CreateDibSection(kSide, kSide);
  explicit Canvas(COLORREF fill = kWhite) {
    dc->SelectBitmap(bitmap);
    dc->FillRect(RECT{0, 0, kSide, kSide}, Brush::Solid(fill));
  }
  COLORREF At(int x, int y) const { return bitmap.GetPixel(x, y); }
  int Count(COLORREF color) const {
    int n = 0;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) n += At(x, y) == color;
    return n;
  }
};

struct Pixel {
  int x, y;
  COLORREF color;
};
void ExpectPixels(const Canvas& c, std::initializer_list<Pixel> pixels) {
  for (const Pixel& p : pixels) EXPECT_EQ(c.At(p.x, p.y), p.color) << "at " << p.x << "," << p.y;
}

TEST(LineStyle, FlagsFollowStyleWidthAndDoubleFlags) {
  struct Case {
    int coreDouble, casingDouble, coreStyle, casingStyle, coreWidth, casingWidth;
    COLORREF core, casing;
    int flags;
  };
  const Case cases[] = {
      {0, 0, 1, 1, 3, 3, kRed, kRed, kLineCasingOnly | kLineCoreMask | kLineCasingMask},
      {0, 0, 0, 0, 1, 5, kRed, kBlue, kLineCorePen | kLineCasingPen},      // solid 5 wide: a pen
      {0, 1, 0, 0, 1, 5, kRed, kBlue, kLineCorePen | kLineCasingDouble},   // solid, double: two lines
      {0, 0, 2, 0, 1, 3, kRed, kBlue, kLineCorePen | kLineCasingPen},      // a dotted 1-pixel core: its pen
      {1, 0, 1, 0, 3, 3, kRed, kBlue, kLineCoreDouble | kLineCasingPen},
      {0, 0, 3, 4, 2, 2, kRed, kBlue, kLineCoreMask | kLineCasingMask},
      {1, 1, 2, 2, 1, 1, kRed, kRed, kLineCasingOnly | kLineCorePen | kLineCasingPen},  // width 1 wins
  };
  Canvas c;
  for (const Case& k : cases) {
    CDrawStyle style;
    EXPECT_EQ(style.SetLineStyle(c.dc.get(), k.coreDouble, k.casingDouble, k.coreStyle, k.casingStyle, k.coreWidth,
                                 k.casingWidth, k.core, k.casing),
              1);
    EXPECT_EQ(style.Kind(), kStyleLine);
    EXPECT_EQ(style.LineFlags(), k.flags) << &k - cases;
  }
}

TEST(LineStyle, EqualCoreAndCasingDrawOneLine) {
  // With an XOR raster operation a second pass would wipe the first out.
  Canvas c;
  c.dc->SetROP2(R2_XORPEN);
  CDrawStyle style;
  style.SetLineStyle(c.dc.get(), 0, 0, 0, 0, 1, 1, kRed, kRed);
  const POINT line[] = {{10, 10}, {50, 10}};
  EXPECT_EQ(style.DrawPolyline(line, 2), 1);
  EXPECT_EQ(c.At(30, 10), RGB(0, 255, 255));  // white XOR red
}

TEST(LineStyle, CoreIsDrawnOverTheCasing) {
  Canvas c;
  CDrawStyle style;
  style.SetLineStyle(c.dc.get(), 0, 0, 0, 0, 1, 5, kRed, kBlue);
  const POINT line[] = {{10, 40}, {60, 40}};
  EXPECT_EQ(style.DrawPolyline(line, 1), 0);
  EXPECT_EQ(style.DrawPolyline(line, 2), 1);
  ExpectPixels(c, {{30, 40, kRed}, {30, 38, kBlue}, {30, 42, kBlue}, {30, 44, kWhite}, {30, 36, kWhite}});
}

TEST(LineStyle, DashMaskRunsOnAcrossVertices) {
  // A dashed core 3 wide: mask 0xFF00, 8 steps on and 8 off. The first
  // segment takes steps 0..10 (x 10..20), the second goes on from step 11
  // at its upper end (y 20..40): off to y 24, on for y 25..32, off again.
  Canvas c;
  CDrawStyle style;
  style.SetLineStyle(c.dc.get(), 0, 0, 1, 0, 3, 1, kRed, kWhite);
  ASSERT_EQ(style.LineFlags(), kLineCoreMask | kLineCasingPen);
  const POINT path[] = {{10, 20}, {20, 20}, {20, 40}};
  ASSERT_EQ(style.DrawPolyline(path, 3), 1);
  ExpectPixels(c, {{10, 20, kRed}, {17, 19, kRed}, {17, 21, kRed}, {18, 20, kWhite}, {19, 21, kWhite},
                   {20, 22, kWhite}, {19, 24, kWhite}, {21, 23, kWhite}, {20, 25, kRed}, {19, 28, kRed},
                   {21, 32, kRed}, {20, 33, kWhite}, {20, 40, kWhite}, {17, 22, kWhite}, {22, 28, kWhite}});
  // The same with DrawDashedPolyline, walked from the smaller end: a segment
  // drawn right to left runs its dashes from its left end.
  Canvas d;
  const POINT back[] = {{40, 60}, {25, 60}};
  CDrawStyle::DrawDashedPolyline(*d.dc, kBlue, 0xFF00, 1, 2, back);
  ExpectPixels(d, {{25, 60, kBlue}, {32, 60, kBlue}, {33, 60, kWhite}, {40, 60, kWhite}});
}

TEST(LineStyle, DoubleLinesAtHalfTheWidth) {
  Canvas c;
  CDrawStyle style;
  // Core and casing equal: only the casing, as two one-pixel lines.
  style.SetLineStyle(c.dc.get(), 1, 1, 0, 0, 5, 5, kRed, kRed);
  const POINT straight[] = {{10, 10}, {10, 10}, {50, 10}, {50, 10}};  // repeats at both ends
  ASSERT_EQ(style.DrawPolyline(straight, 4), 1);
  // 10 +- 2.5, rounded by adding 0.5: rows 13 and 8.
  ExpectPixels(c, {{30, 8, kRed}, {30, 13, kRed}, {30, 7, kWhite}, {30, 9, kWhite}, {30, 12, kWhite},
                   {30, 14, kWhite}});

  style.SetLineStyle(c.dc.get(), 1, 1, 0, 0, 6, 6, kBlue, kBlue);
  const POINT corner[] = {{10, 60}, {40, 60}, {40, 90}};
  style.DrawPolyline(corner, 3);
  // Sides at +-3: y 63 and 57, then x 37 and 43, joined where they meet.
  ExpectPixels(c, {{25, 63, kBlue}, {25, 57, kBlue}, {37, 75, kBlue}, {43, 75, kBlue}, {43, 57, kBlue},
                   {37, 63, kBlue}, {25, 60, kWhite}, {40, 75, kWhite}, {40, 60, kWhite}});

  // A sharp turn: the outer joint would lie 33 pixels past the vertex; it is
  // brought back to within the width (4) of it.
  Canvas d;
  d.dc->SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, kBlack));
  const POINT sharp[] = {{10, 100}, {60, 100}, {10, 94}};
  CDrawStyle::DrawDoublePolyline(*d.dc, sharp, 3, 4);
  int rightmost = 0;
  for (int y = 80; y < 120; ++y)
    for (int x = 0; x < kSide; ++x)
      if (d.At(x, y) == kBlack) rightmost = std::max(rightmost, x);
  EXPECT_GE(rightmost, 60);
  EXPECT_LE(rightmost, 64);
}

TEST(FillStyle, HatchOverAnOpaqueBackground) {
  Canvas c;
  c.dc->SetBkMode(TRANSPARENT);
  c.dc->SetBkColor(RGB(1, 2, 3));
  CDrawStyle style;
  EXPECT_EQ(style.SetFillStyle(c.dc.get(), 2, kRed, kBlue, 0, 0, 0, 0), 1);
  EXPECT_EQ(style.Kind(), kStyleNone);
  const POINT square[] = {{20, 20}, {60, 20}, {60, 60}, {20, 60}};
  EXPECT_EQ(style.FillPolygon(square, 4), 1);
  // "/" hatch lines where (x + y) % 8 == 7; the hatch background between.
  ExpectPixels(c, {{30, 33, kRed}, {40, 47, kRed}, {30, 29, kBlue}, {41, 47, kBlue}, {10, 10, kWhite},
                   {70, 40, kWhite}});
  EXPECT_EQ(c.dc->SetBkMode(OPAQUE), TRANSPARENT);  // restored
  EXPECT_EQ(c.dc->SetBkColor(kWhite), RGB(1, 2, 3));

  Canvas clear;
  style.SetFillStyle(clear.dc.get(), 3, kRed, kNoHatchBack, 0, 0, 0, 0);  // cross hatch, gaps left alone
  style.FillPolygon(square, 4);
  ExpectPixels(clear, {{32, 33, kRed}, {35, 40, kRed}, {33, 35, kWhite}});

  // Pattern 7: no fill, only the pen's outline.
  Canvas outline;
  style.SetFillStyle(outline.dc.get(), 7, kRed, kBlue, 1, 0, 1, kBlack);
  style.FillPolygon(square, 4);
  ExpectPixels(outline, {{20, 40, kBlack}, {40, 20, kBlack}, {40, 40, kWhite}, {30, 33, kWhite}});
}

TEST(FillStyle, AreaFillThenOutline) {
  Canvas c;
  CDrawStyle style;
  style.SetFillStyle(c.dc.get(), 0, kRed, kNoHatchBack, 0, 0, 0, 0);
  style.SetLineStyle(c.dc.get(), 0, 0, 0, 0, 1, 1, kBlack, kBlack);
  const POINT square[] = {{20, 20}, {60, 20}, {60, 60}, {20, 60}, {20, 20}};
  EXPECT_EQ(style.FillPolygon(square, 4), 1);
  EXPECT_EQ(style.DrawPolyline(square, 5), 1);
  ExpectPixels(c, {{40, 40, kRed}, {20, 40, kBlack}, {40, 60, kBlack}, {70, 70, kWhite}});
}

TEST(FillStyle, DarkeningFillAndsTheFillColour) {
  constexpr COLORREF kGround = RGB(0xF0, 0xCC, 0x99);
  constexpr COLORREF kFill = RGB(0x0F, 0xF0, 0x80);
  constexpr COLORREF kDark = RGB(0x00, 0xC0, 0x80);
  Canvas c(kGround);
  CDrawStyle style;
  style.SetFillStyle(c.dc.get(), 0, kFill, kNoHatchBack, 0, 0, 0, 0);
  const POINT triangle[] = {{20, 20}, {80, 20}, {20, 80}};
  EXPECT_EQ(style.FillPolygonMultiply(triangle, 3, RECT{0, 0, kSide, kSide}), 1);
  // (70, 70) lies in the triangle's box but outside it: unchanged.
  ExpectPixels(c, {{30, 30, kDark}, {25, 60, kDark}, {70, 70, kGround}, {10, 30, kGround}, {30, 10, kGround}});

  // A polygon wider than the clip: the bitmap covers the clip's width at 0.
  Canvas wide(kGround);
  style.SetFillStyle(wide.dc.get(), 0, kFill, kNoHatchBack, 0, 0, 0, 0);
  const POINT band[] = {{-20, 100}, {200, 100}, {200, 120}, {-20, 120}};
  style.FillPolygonMultiply(band, 4, RECT{0, 0, 150, kSide});
  ExpectPixels(wide, {{0, 110, kDark}, {149, 110, kDark}, {155, 110, kGround}, {50, 90, kGround}});
}

// A text style in the map face, 12-pixel cells (positive heights are cells).
void SetLabelStyle(CDrawStyle& style, DC* dc, int decoration) {
  style.SetTextStyle(dc, decoration, "ＭＳ ゴシック"_sjv, 12, kSizeNormal, 0, 0, 0, kBlack, kBlue, kRed,
                     RGB(0, 255, 0), 1.0);
}

TEST(TextStyle, FontsBySizeMode) {
  struct Case { int size, mode; double multiplier; int height, width; } cases[] = {
      {10, kSizeNormal, 1.0, 10, 0}, {10, kSizeNarrow, 1.0, 10, 2}, {10, kSizeDouble, 1.0, 20, 0},
      {10, kSizeSquare, 1.0, 10, 10}, {10, 0x80000, 1.0, 0, 0},      {10, kSizeNormal, 1.5, 15, 0},
      {7, kSizeNarrow, 2.0, 14, 3},
  };
  Canvas c;
  for (const Case& k : cases) {
    CDrawStyle style;
    EXPECT_EQ(style.SetTextStyle(c.dc.get(), 0, "ＭＳ ゴシック"_sjv, k.size, k.mode, 1, 0, 1, kRed, 0, 0, 0,
                                 k.multiplier),
              1);
    EXPECT_EQ(style.Kind(), kStyleText);
    const auto& h = style.HorizontalFont().Spec();
    const auto& v = style.VerticalFont().Spec();
    EXPECT_EQ(h.height, k.height) << k.mode;
    EXPECT_EQ(h.width, k.width) << k.mode;
    EXPECT_EQ(h.weight, FW_BOLD);
    EXPECT_TRUE(h.underline);
    EXPECT_FALSE(h.italic);
    EXPECT_EQ(h.face, "ＭＳ ゴシック"_sj);
    EXPECT_EQ(h.escapement, 0);
    EXPECT_EQ(v.face, "@ＭＳ ゴシック"_sj);
    EXPECT_EQ(v.escapement, -900);
    EXPECT_EQ(v.height, k.height);
  }
  EXPECT_EQ(c.dc->SetTextColor(kBlack), kRed);  // the set-up sets the text colour

  CDrawStyle style;
  style.SetLineStyle(c.dc.get(), 0, 0, 0, 0, 1, 1, kRed, kRed);
  RECT out{};
  EXPECT_EQ(style.DrawLabel(true, 0, "a", 10, 10, false, Size{}, true, &out), 0);  // not a text style
}

TEST(TextStyle, MeasureAndPlacementRectangles) {
  Canvas c;
  CDrawStyle style;
  SetLabelStyle(style, c.dc.get(), 0);
  c.dc->SelectFont(style.HorizontalFont());
  const int w = c.dc->GetTextExtent("駅"_sjv).cx, w2 = c.dc->GetTextExtent("駅前"_sjv).cx;
  c.dc->SelectFont(style.VerticalFont());
  const int len = c.dc->GetTextExtent("駅"_sjv).cx, len2 = c.dc->GetTextExtent("駅前"_sjv).cx;
  ASSERT_GT(w, 0);
  ASSERT_GT(len, 0);
  ASSERT_LT(w, w2);

  RECT r{};
  int lines = 0;
  c.dc->SelectFont(style.HorizontalFont());
  EXPECT_EQ(CDrawStyle::MeasureText(*c.dc, "駅\r\n駅前"_sjv, 5, 50, true, &r, &lines), 1);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(r.left, 5);
  EXPECT_EQ(r.top, 38);
  EXPECT_EQ(r.right, 5 + w2);
  EXPECT_EQ(r.bottom, 62);
  c.dc->SelectFont(style.VerticalFont());
  EXPECT_EQ(CDrawStyle::MeasureText(*c.dc, "駅\n\n駅前"_sjv, 50, 5, false, &r, &lines), 1);
  EXPECT_EQ(lines, 2);
  EXPECT_EQ(r.left, 26);
  EXPECT_EQ(r.top, 5);
  EXPECT_EQ(r.right, 50);
  EXPECT_EQ(r.bottom, 5 + len2);
  EXPECT_EQ(CDrawStyle::MeasureText(*c.dc, "x", 0, 0, true, nullptr, &lines), 0);

  // Anchor (100, 100), a symbol of 18 x 18, cells 12 high.
  struct Case { bool horizontal; int placement; std::string text; bool beside; int decoration; RECT want; } cases[] = {
      {true, 0, "駅"_sj, true, 0, {100 - (w >> 1), 94, 100 - (w >> 1) + w, 106}},
      {true, 1, "駅"_sj, true, 0, {109, 94, 109 + w, 106}},
      {true, 3, "駅"_sj, true, 0, {100 - (w >> 1), 79, 100 - (w >> 1) + w, 91}},
      {true, 4, "駅"_sj, true, 0, {100 - (w >> 1), 109, 100 - (w >> 1) + w, 121}},
      {true, 3, "駅\r\n駅前"_sj, true, 0, {100 - (w >> 1), 67, 100 - (w >> 1) + w2, 91}},
      {true, 4, "駅\r\n駅前"_sj, true, 0, {100 - (w >> 1), 109, 100 - (w >> 1) + w2, 133}},
      {true, 2, "駅"_sj, true, 0, {100, 88, 100 + w, 100}},
      {true, 0, "駅"_sj, false, 0, {100, 88, 100 + w, 100}},
      {true, 1, "駅"_sj, false, 0, {100 - (w >> 1), 94, 100 - (w >> 1) + w, 106}},
      {false, 1, "駅"_sj, true, 0, {109, 100 - (len >> 1), 121, 100 - (len >> 1) + len}},
      {false, 0, "駅"_sj, true, 0, {94, 100 - (len >> 1), 106, 100 - (len >> 1) + len}},
      {false, 3, "駅"_sj, true, 0, {88, 100, 100, 100 + len}},
      {true, 2, "駅"_sj, true, 0x02, {98, 86, 102 + w, 102}},  // the box margin
      {true, 2, "駅"_sj, true, 0x03, {97, 85, 103 + w, 103}},  // wider with a halo
      {true, 2, "駅"_sj, true, 0x05, {100, 88, 100 + w, 100}},  // no box: the text alone
  };
  for (const Case& k : cases) {
    CDrawStyle s;
    SetLabelStyle(s, c.dc.get(), k.decoration);
    RECT got{};
    EXPECT_EQ(s.DrawLabel(k.horizontal, k.placement, k.text, 100, 100, k.beside, Size{18, 18}, true, &got), 1);
    EXPECT_EQ(got.left, k.want.left) << &k - cases;
    EXPECT_EQ(got.top, k.want.top) << &k - cases;
    EXPECT_EQ(got.right, k.want.right) << &k - cases;
    EXPECT_EQ(got.bottom, k.want.bottom) << &k - cases;
  }
  EXPECT_EQ(c.Count(kWhite), kSide * kSide);  // measuring draws nothing
}

TEST(TextStyle, BoxFrameHaloAndDarkeningAroundTheLabel) {
  const std::string text = "駅"_sj;
  auto measure = [&](CDrawStyle& s) {
    RECT r{};
    s.DrawLabel(true, 2, text, 60, 60, false, Size{}, true, &r);
    return r;
  };
  {  // Box and halo: the box reaches 3 pixels past the text on every side.
    Canvas c;
    CDrawStyle s;
    SetLabelStyle(s, c.dc.get(), 0x03);
    const RECT box = measure(s);
    ASSERT_EQ(s.DrawLabel(true, 2, text, 60, 60, false, Size{}, false, nullptr), 1);
    ExpectPixels(c, {{box.left, box.top, kBlue}, {box.right - 1, box.bottom - 1, kBlue},
                     {box.left - 1, box.top, kWhite}, {box.right, box.bottom - 1, kWhite},
                     {box.left, box.bottom, kWhite}});
    // Glyph edges are blended, so count by channel: green only from the
    // halo, dark pixels only from the text.
    int halo = 0, dark = 0;
    for (int y = box.top; y < box.bottom; ++y) {
      for (int x = box.left; x < box.right; ++x) {
        const COLORREF p = c.At(x, y);
        halo += GetGValue(p) >= 128;
        dark += GetRValue(p) < 64 && GetGValue(p) < 64 && GetBValue(p) < 64;
      }
    }
    EXPECT_GT(halo, 0);
    EXPECT_GT(dark, 0);
  }
  {  // Frame: from (left - 2, top - 2) to (right + 1, bottom + 1).
    Canvas c;
    CDrawStyle s;
    SetLabelStyle(s, c.dc.get(), 0x04);
    const RECT r = measure(s);
    s.DrawLabel(true, 2, text, 60, 60, false, Size{}, false, nullptr);
    const int mx = (r.left + r.right) / 2, my = (r.top + r.bottom) / 2;
    ExpectPixels(c, {{r.left - 2, r.top - 2, kRed}, {r.right + 1, r.top - 2, kRed},
                     {r.right + 1, r.bottom + 1, kRed}, {r.left - 2, r.bottom + 1, kRed},
                     {mx, r.top - 2, kRed}, {r.right + 1, my, kRed},
                     {r.left - 3, my, kWhite}, {r.left - 1, r.top - 1, kWhite}, {mx, r.bottom + 2, kWhite}});
  }
  {  // Frame with a halo: 4 pixels out above and left, 3 below and right.
    Canvas c;
    CDrawStyle s;
    SetLabelStyle(s, c.dc.get(), 0x05);
    const RECT r = measure(s);
    s.DrawLabel(true, 2, text, 60, 60, false, Size{}, false, nullptr);
    ExpectPixels(c, {{r.left - 4, r.top - 4, kRed}, {r.right + 3, r.bottom + 3, kRed},
                     {r.left - 2, r.top - 2, kWhite}});
  }
  {  // Darkening box: the box colour ANDed over R grown by 2.
    constexpr COLORREF kGround = RGB(0xF0, 0xCC, 0x99);
    Canvas c(kGround);
    CDrawStyle s;
    s.SetTextStyle(c.dc.get(), 0x08, "ＭＳ ゴシック"_sjv, 12, kSizeNormal, 0, 0, 0, kBlack,
                   RGB(0x0F, 0xF0, 0x80), kRed, kRed, 1.0);
    const RECT r = measure(s);
    s.DrawLabel(true, 2, text, 60, 60, false, Size{}, false, nullptr);
    constexpr COLORREF kDark = RGB(0x00, 0xC0, 0x80);
    ExpectPixels(c, {{r.left - 2, r.top - 2, kDark}, {r.right + 1, r.bottom + 1, kDark},
                     {r.left - 3, r.top - 3, kGround}, {r.right + 2, r.bottom + 2, kGround}});
  }
}

TEST(TextStyle, VerticalLabelsShowTheBarAsALongMark) {
  auto render = [](bool horizontal, const std::string& text) {
    auto c = std::make_unique<Canvas>();
    CDrawStyle s;
    SetLabelStyle(s, c->dc.get(), 0);
    EXPECT_EQ(s.DrawLabel(horizontal, 2, text, 80, 20, false, Size{}, false, nullptr), 1);
    std::vector<COLORREF> pixels;
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) pixels.push_back(c->At(x, y));
    return pixels;
  };
  const std::string bar = "ア｜イ"_sj, mark = "アーイ"_sj;
  EXPECT_NE(render(true, bar), render(true, mark));  // two different characters
  EXPECT_EQ(render(false, bar), render(false, mark));
}

}  // namespace

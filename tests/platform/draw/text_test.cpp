// Fonts and text: CP932 text, the cell-height rule, turned and vertical
// text, DrawText. Only extents and ink boxes are checked, never glyph shapes.
#include <gtest/gtest.h>

#include <thread>

#include "draw_test_util.h"
#include "platform/text/sjis_literal.h"

namespace plat::draw {
namespace {

using namespace testing;
using namespace plat::literals;

Font Gothic(int height, int escapement = 0, const char* face = "ＭＳ ゴシック"_sj) {
  FontSpec spec;
  spec.height = height;
  spec.escapement = escapement;
  spec.orientation = escapement;
  spec.face = face;
  return Font::Create(spec);
}

int Width(const RECT& r) { return r.right - r.left; }
int Height(const RECT& r) { return r.bottom - r.top; }

TEST(Fonts, HeightRuleAndFixedPitchGothic) {
  Canvas c(10, 10);
  c.dc->SelectFont(Gothic(20));  // positive: the cell is 20 pixels
  EXPECT_EQ(c.dc->GetTextMetrics().height, 20);
  EXPECT_EQ(c.dc->GetTextExtent("AB").cy, 20);
  c.dc->SelectFont(Gothic(-20));  // negative: 20-pixel characters, a taller cell
  TextMetrics m = c.dc->GetTextMetrics();
  EXPECT_GE(m.height, 20);
  EXPECT_EQ(m.ascent + m.descent, m.height);
  // A fixed-pitch Gothic face: full-width characters are one em wide,
  // half-width ones half an em.
  EXPECT_EQ(c.dc->GetTextExtent("地図テスト"_sj).cx, 100);
  EXPECT_EQ(c.dc->GetTextExtent("ABCD").cx, 40);
  EXPECT_EQ(c.dc->GetTextExtent("").cx, 0);
}

TEST(Text, Cp932TextRendersInsideItsCell) {
  Canvas c(200, 60);
  c.dc->SelectFont(Gothic(-20));
  c.dc->SetBkMode(TRANSPARENT);
  ASSERT_TRUE(c.dc->TextOut(10, 10, "地図の表示"_sj));
  Size ext = c.dc->GetTextExtent("地図の表示"_sj);
  RECT ink = InkBox(c, kWhite);
  EXPECT_GT(InkCount(c, kWhite), 100);
  EXPECT_GE(ink.left, 10);
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.right, 10 + ext.cx);
  EXPECT_LE(ink.bottom, 10 + ext.cy);
  EXPECT_GT(Width(ink), 4 * Height(ink));  // five characters in a row

  // Opaque background: the whole cell takes the background colour.
  Canvas o(200, 60);
  o.dc->SelectFont(Gothic(-20));
  o.dc->SetBkColor(kBlue);
  o.dc->TextOut(10, 10, "AB");
  Size ab = o.dc->GetTextExtent("AB");
  EXPECT_EQ(o.At(10, 10), kBlue);
  EXPECT_EQ(o.At(10 + ab.cx - 1, 10 + ab.cy - 1), kBlue);
  EXPECT_EQ(o.At(10 + ab.cx, 10), kWhite);
  EXPECT_EQ(o.At(9, 10), kWhite);
}

TEST(Text, AlignmentMovesTheCell) {
  Canvas c(200, 80);
  c.dc->SelectFont(Gothic(-20));
  c.dc->SetBkColor(kBlue);
  c.dc->SetTextAlign(TA_RIGHT | TA_BOTTOM);
  c.dc->TextOut(100, 50, "AB");
  RECT box = InkBox(c, kWhite);  // the opaque cell
  Size ext = c.dc->GetTextExtent("AB");
  EXPECT_EQ(box.right, 100);
  EXPECT_EQ(box.bottom, 50);
  EXPECT_EQ(box.left, 100 - ext.cx);
  EXPECT_EQ(box.top, 50 - ext.cy);
}

TEST(Text, EscapementTurnsTheText) {
  struct Case {
    int escapement;
    bool upward;
  };
  for (Case k : {Case{900, true}, Case{-900, false}}) {
    Canvas c(120, 240);
    c.dc->SelectFont(Gothic(-16, k.escapement, "ＭＳ Ｐゴシック"_sj));
    c.dc->SetBkMode(TRANSPARENT);
    c.dc->TextOut(60, 120, "Latitude 35");
    RECT ink = InkBox(c, kWhite);
    Size ext = c.dc->GetTextExtent("Latitude 35");
    EXPECT_GT(Height(ink), 2 * Width(ink)) << k.escapement;
    if (k.upward) {
      // Reading upward from the point; the cell's top faces left.
      EXPECT_LE(ink.bottom, 120);
      EXPECT_GE(ink.top, 120 - ext.cx);
      EXPECT_GE(ink.left, 60);
      EXPECT_LE(ink.right, 60 + ext.cy);
    } else {
      EXPECT_GE(ink.top, 120);
      EXPECT_LE(ink.bottom, 120 + ext.cx);
      EXPECT_LE(ink.right, 60);
      EXPECT_GE(ink.left, 60 - ext.cy);
    }
  }
}

TEST(Text, VerticalLabelStacksCharactersDownward) {
  Canvas c(100, 200);
  Font vertical = Gothic(-20, -900, "@ＭＳ ゴシック"_sj);
  c.dc->SelectFont(vertical);
  c.dc->SetBkMode(TRANSPARENT);
  const std::string_view label = "千代田区"_sjv;
  Size ext = c.dc->GetTextExtent(label);
  EXPECT_EQ(ext.cx, 80);  // four full-width characters
  c.dc->TextOut(60, 10, label);
  RECT ink = InkBox(c, kWhite);
  EXPECT_GT(Height(ink), 3 * Width(ink));
  EXPECT_GE(ink.top, 10);
  EXPECT_LE(ink.bottom, 10 + ext.cx);
  EXPECT_LE(ink.right, 60);
  EXPECT_GE(ink.left, 60 - ext.cy);

  // The long vowel mark stands along the column; the helper draws the same.
  for (bool helper : {false, true}) {
    Canvas m(60, 60);
    m.dc->SetBkMode(TRANSPARENT);
    if (helper) {
      m.dc->SelectFont(Gothic(-20));
      m.dc->TextOutVertical(40, 10, "ー"_sj);
    } else {
      m.dc->SelectFont(vertical);
      m.dc->TextOut(40, 10, "ー"_sj);
    }
    RECT bar = InkBox(m, kWhite);
    EXPECT_GT(Height(bar), 2 * Width(bar)) << helper;
  }
  Canvas h(60, 60);
  h.dc->SelectFont(Gothic(-20));
  h.dc->SetBkMode(TRANSPARENT);
  h.dc->TextOut(10, 10, "ー"_sj);
  RECT flat = InkBox(h, kWhite);
  EXPECT_GT(Width(flat), 2 * Height(flat));
}

TEST(Text, DrawTextPlacesAndMeasures) {
  Canvas c(200, 100);
  c.dc->SelectFont(Gothic(-12));
  const int line = c.dc->GetTextMetrics().height;
  RECT calc{10, 20, 10, 20};
  EXPECT_EQ(c.dc->DrawText("AB\r\nCDEF\nG", calc, DT_CALCRECT), 3 * line);
  EXPECT_EQ(calc.right, 10 + c.dc->GetTextExtent("CDEF").cx);
  EXPECT_EQ(calc.bottom, 20 + 3 * line);
  RECT single{0, 0, 0, 0};
  EXPECT_EQ(c.dc->DrawText("AB\r\nCD", single, DT_CALCRECT | DT_SINGLELINE), line);
  EXPECT_EQ(single.right, c.dc->GetTextExtent("ABCD").cx);
  RECT prefix{0, 0, 0, 0};
  c.dc->DrawText("A&&B&C", prefix, DT_CALCRECT);
  EXPECT_EQ(prefix.right, c.dc->GetTextExtent("A&BC").cx);
  RECT raw{0, 0, 0, 0};
  c.dc->DrawText("A&&B", raw, DT_CALCRECT | DT_NOPREFIX);
  EXPECT_EQ(raw.right, c.dc->GetTextExtent("A&&B").cx);

  // Centred both ways on one line, clipped to the rectangle.
  c.dc->SetBkMode(TRANSPARENT);
  RECT box{40, 30, 160, 70};
  c.dc->DrawText("MMMM", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  RECT ink = InkBox(c, kWhite);
  EXPECT_NEAR((ink.left + ink.right) / 2.0, 100, 2);
  EXPECT_NEAR((ink.top + ink.bottom) / 2.0, 50, 3);
  RECT tight{0, 80, 8, 100};
  c.dc->DrawText("MMMM", tight, DT_LEFT | DT_SINGLELINE);
  EXPECT_LE(InkBox(c, kWhite).bottom, 100);
  for (int y = 80; y < 100; ++y) EXPECT_EQ(c.At(8, y), kWhite);  // clipped at the right edge
}

TEST(Text, DrawTextWordBreakWrapsAtTheWidth) {
  Canvas c(200, 200);
  c.dc->SelectFont(Gothic(-20));  // full-width characters 20 pixels, half-width 10
  const int line = c.dc->GetTextMetrics().height;
  const struct {
    const char* text;
    int width;
    int lines;
    int widest;
  } cases[] = {
      {"地図テスト地図"_sj, 60, 3, 60},  // Japanese text breaks between characters
      {"AB CD EF", 50, 2, 50},           // words: "AB CD" / "EF", the space at the break dropped
      {"ABCDEFG H", 30, 2, 70},          // a word wider than the line stays whole
      {"AB\r\nCD EF", 30, 3, 20},        // line breaks first, then the width
      {"AB CD", 200, 1, 50},             // fits: one line
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    RECT calc{10, 0, 10 + k.width, 0};
    EXPECT_EQ(c.dc->DrawText(k.text, calc, DT_CALCRECT | DT_WORDBREAK), k.lines * line);
    EXPECT_EQ(calc.right - calc.left, k.widest);
  }
  RECT single{0, 0, 60, 0};
  EXPECT_EQ(c.dc->DrawText("地図テスト地図"_sj, single, DT_CALCRECT | DT_WORDBREAK | DT_SINGLELINE), line);

  // Drawn: the second line's ink lies below the first, inside the rectangle.
  c.dc->SetBkMode(TRANSPARENT);
  RECT box{0, 0, 60, 200};
  c.dc->DrawText("地図テスト地図"_sj, box, DT_LEFT | DT_WORDBREAK);
  const RECT ink = InkBox(c, kWhite);
  EXPECT_LE(ink.right, 60);
  EXPECT_GT(ink.bottom, 2 * line);
}

// DT_EDITCONTROL breaks a word wider than the line between its characters:
// every row fits the width.
TEST(Text, DrawTextEditControlBreaksALongWord) {
  Canvas c(200, 200);
  c.dc->SelectFont(Gothic(-20));
  const int line = c.dc->GetTextMetrics().height;
  RECT calc{0, 0, 30, 0};
  // "ABC" / "DEF" / "G H"
  EXPECT_EQ(c.dc->DrawText("ABCDEFG H", calc, DT_CALCRECT | DT_WORDBREAK | DT_EDITCONTROL), 3 * line);
  EXPECT_EQ(calc.right - calc.left, 30);
}

TEST(Text, DrawingThreadsWithTheirOwnDcs) {
  auto render = [] {
    Canvas c(160, 40);
    c.dc->SelectFont(Gothic(-14));
    c.dc->SetBkMode(TRANSPARENT);
    POINT pts[] = {{0, 0}, {150, 30}, {10, 35}};
    for (int i = 0; i < 20; ++i) {
      c.dc->Polygon(pts, 3);
      c.dc->TextOut(5, 5, "東京駅 Tokyo"_sj);
    }
    return c.Pixels();
  };
  const std::vector<COLORREF> expected = render();
  std::vector<COLORREF> a, b;
  std::thread t1([&] { a = render(); });
  std::thread t2([&] { b = render(); });
  t1.join();
  t2.join();
  EXPECT_EQ(a, expected);
  EXPECT_EQ(b, expected);
}

// A text drawn again in the same font is drawn as the first time; the same
// text in a font that differs in any one way (weight, size, slant,
// underline, face, turn) is drawn in that font, upright or stacked.
TEST(Text, ATextDrawnAgainKeepsItsFontsShape) {
  auto draw = [](const FontSpec& spec, bool stacked) {
    Canvas c(120, 120);
    c.dc->SetBkMode(TRANSPARENT);
    c.dc->SelectFont(Font::Create(spec));
    if (stacked)
      c.dc->TextOutVertical(60, 5, "地図Ab"_sj);
    else
      c.dc->TextOut(5, 40, "地図Ab"_sj);
    return c.Pixels();
  };
  FontSpec base;
  base.height = -16;
  base.face = "ＭＳ ゴシック"_sj;
  std::vector<FontSpec> others(6, base);
  others[0].weight = FW_BOLD;
  others[1].height = -18;
  others[2].italic = true;
  others[3].underline = true;
  others[4].face = "ＭＳ 明朝"_sj;
  others[5].escapement = others[5].orientation = 900;
  for (const bool stacked : {false, true}) {
    const std::vector<COLORREF> first = draw(base, stacked);
    for (std::size_t i = 0; i < others.size(); ++i) {
      if (stacked && others[i].escapement != 0) continue;  // a stacked column ignores the font's turn
      EXPECT_TRUE(first != draw(others[i], stacked)) << "font " << i << (stacked ? ", stacked" : "");
      EXPECT_EQ(first, draw(base, stacked));
    }
  }
}

}  // namespace
}  // namespace plat::draw

// A picture for a person to look at: Japanese text across and down, turned
// labels, dashed lines and hatches. It is written as a PNG into the build
// folder; nothing compares it with a stored image.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdio>
#include <string>

#include "draw_test_util.h"
#include "platform/draw/qt_surface.h"
#include "platform/text/sjis_literal.h"

namespace plat::draw {
namespace {

using namespace testing;
using namespace plat::literals;

Font MakeFont(int height, const char* face, int escapement = 0, int weight = FW_NORMAL) {
  FontSpec spec;
  spec.height = height;
  spec.escapement = spec.orientation = escapement;
  spec.weight = weight;
  spec.face = face;
  return Font::Create(spec);
}

void DrawSample(DC& dc) {
  RECT all{0, 0, 560, 360};
  dc.FillRect(all, Brush::Solid(RGB(250, 250, 240)));
  dc.SetBkMode(TRANSPARENT);

  // Horizontal text in the two Gothic faces, normal and bold.
  dc.SelectFont(MakeFont(-18, "ＭＳ ゴシック"_sj));
  dc.TextOut(10, 8, "地図の表示テスト：ＭＳ ゴシック"_sj);
  dc.SelectFont(MakeFont(-18, "ＭＳ Ｐゴシック"_sj, 0, FW_BOLD));
  dc.TextOut(10, 32, "太字のＰゴシック 123 ABC"_sj);

  // Vertical labels, drawn character by character, with a halo.
  const char* labels[] = {"東京都千代田区"_sj, "センター通り"_sj, "駅前（北口）、。"_sj};
  dc.SelectFont(MakeFont(-18, "@ＭＳ ゴシック"_sj, -900));
  for (int i = 0; i < 3; ++i) {
    int x = 60 + 40 * i;
    dc.SetTextColor(RGB(255, 255, 255));
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy) dc.TextOut(x + dx, 70 + dy, labels[i]);
    dc.SetTextColor(RGB(0, 0, 128));
    dc.TextOut(x, 70, labels[i]);
  }
  dc.SetTextColor(RGB(0, 0, 0));

  // Labels turned by a quarter turn either way.
  dc.SelectFont(MakeFont(-14, "ＭＳ ゴシック"_sj, 900));
  dc.TextOut(190, 220, "北緯35°40′"_sj);
  dc.SelectFont(MakeFont(-14, "ＭＳ ゴシック"_sj, -900));
  dc.TextOut(230, 70, "東経139°46′"_sj);

  // Lines dashed by the map's masks, three pixels wide, over a zigzag.
  const uint16_t masks[] = {0xFFFF, 0xFF00, 0xCCCC, 0xCCFF, 0x333F};
  for (int i = 0; i < 5; ++i) {
    int y = 80 + 24 * i;
    POINT zig[] = {{250, y}, {300, y + 12}, {350, y}, {400, y + 12}};
    dc.SelectPen(Pen::Mask16(masks[i], 3, RGB(200, 40, 40)));
    dc.Polyline(zig, 4);
  }
  const int styles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  for (int i = 0; i < 5; ++i) {
    dc.SelectPen(Pen::Create(styles[i], 1, RGB(0, 0, 0)));
    dc.MoveTo(420, 80 + 12 * i);
    dc.LineTo(550, 80 + 12 * i);
  }

  // Hatches over an opaque background, then transparent.
  const int hatches[] = {HS_HORIZONTAL, HS_VERTICAL, HS_FDIAGONAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS};
  dc.SelectPen(Pen::Create(PS_SOLID, 1, RGB(0, 0, 0)));
  dc.SetBkColor(RGB(255, 255, 160));
  for (int i = 0; i < 6; ++i) {
    dc.SetBkMode(i < 3 ? OPAQUE : TRANSPARENT);
    dc.SelectBrush(Brush::Hatch(hatches[i], RGB(0, 110, 0)));
    dc.Rectangle(250 + 50 * i, 220, 294 + 50 * i, 264);
  }
  dc.SetBkMode(TRANSPARENT);

  // A scale bar box, an ellipse and an XOR line over everything.
  dc.SelectPen(Pen::Create(PS_SOLID, 1, RGB(128, 128, 128)));
  dc.SelectBrush(Brush::Solid(RGB(255, 255, 255)));
  dc.RoundRect(420, 290, 540, 325, 15, 15);
  dc.SelectFont(MakeFont(12, "ＭＳ ゴシック"_sj));
  RECT box{420, 290, 540, 325};
  dc.DrawText("25km", box, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
  dc.SelectBrush(Brush::Solid(RGB(120, 170, 230)));
  dc.Ellipse(300, 285, 390, 345);
  dc.SetROP2(R2_XORPEN);
  dc.SelectPen(Pen::Create(PS_SOLID, 3, RGB(255, 255, 255)));
  dc.MoveTo(10, 350);
  dc.LineTo(550, 280);
  dc.SetROP2(R2_COPYPEN);
}

TEST(Screenshot, WritesAPictureToLookAt) {
  QImage image(560, 360, QImage::Format_RGB32);
  auto dc = CreateImageDC(&image);
  ASSERT_NE(dc, nullptr);
  DrawSample(*dc);
  const std::string path = ::testing::TempDir() + "draw_screenshot.png";
  ASSERT_TRUE(image.save(QString::fromStdString(path), "PNG"));
  std::printf("drawing screenshot: %s\n", path.c_str());
  RecordProperty("screenshot", path);
  // Something was drawn in the text line and in the vertical labels.
  auto inkIn = [&](int left, int top, int right, int bottom) {
    int n = 0;
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) n += image.pixel(x, y) != qRgb(250, 250, 240);
    return n;
  };
  EXPECT_GT(inkIn(10, 8, 300, 30), 200);
  EXPECT_GT(inkIn(30, 70, 170, 220), 200);
}

}  // namespace
}  // namespace plat::draw

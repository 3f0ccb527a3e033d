// Shapes, brushes and clipping.
#include <gtest/gtest.h>

#include "draw_test_util.h"

namespace plat::draw {
namespace {

using namespace testing;

TEST(Shapes, RightAndBottomEdgesAreExclusive) {
  Canvas c(20, 20);
  c.dc->SelectBrush(Brush::Solid(kRed));
  ASSERT_TRUE(c.dc->Rectangle(0, 0, 10, 10));
  EXPECT_EQ(c.At(0, 0), kBlack);  // the pen's edge
  EXPECT_EQ(c.At(9, 9), kBlack);
  EXPECT_EQ(c.At(9, 0), kBlack);
  EXPECT_EQ(c.At(5, 5), kRed);
  EXPECT_EQ(c.At(8, 8), kRed);
  EXPECT_EQ(c.At(10, 10), kWhite);
  EXPECT_EQ(c.At(10, 5), kWhite);
  EXPECT_EQ(c.At(5, 10), kWhite);

  // Without a pen the brush stops one pixel short on the right and bottom.
  Canvas n(20, 20);
  n.dc->SelectPen(Pen::Create(PS_NULL, 1, kBlack));
  n.dc->SelectBrush(Brush::Solid(kBlue));
  n.dc->Rectangle(0, 0, 10, 10);
  EXPECT_EQ(n.At(0, 0), kBlue);
  EXPECT_EQ(n.At(8, 8), kBlue);
  EXPECT_EQ(n.At(9, 9), kWhite);

  Canvas f(20, 20);
  RECT r{2, 3, 5, 7};
  f.dc->FillRect(r, Brush::Solid(kGreen));
  EXPECT_EQ(InkBox(f, kWhite).left, 2);
  EXPECT_EQ(InkBox(f, kWhite).top, 3);
  EXPECT_EQ(InkBox(f, kWhite).right, 5);
  EXPECT_EQ(InkBox(f, kWhite).bottom, 7);
  EXPECT_EQ(InkCount(f, kWhite), 3 * 4);

  // An ellipse stays inside its box and touches all four sides.
  for (bool round : {false, true}) {
    Canvas e(20, 20);
    if (round)
      e.dc->RoundRect(2, 2, 12, 12, 6, 6);
    else
      e.dc->Ellipse(2, 2, 12, 12);
    RECT box = InkBox(e, kWhite);
    EXPECT_EQ(box.left, 2);
    EXPECT_EQ(box.top, 2);
    EXPECT_EQ(box.right, 12);
    EXPECT_EQ(box.bottom, 12);
  }
}

TEST(Shapes, PolygonFillModes) {
  // Two overlapping squares drawn the same way round: the overlap is
  // outside with ALTERNATE and inside with WINDING.
  POINT pts[] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {5, 5}, {15, 5}, {15, 15}, {5, 15}};
  int counts[] = {4, 4};
  for (int mode : {ALTERNATE, WINDING}) {
    Canvas c(20, 20);
    c.dc->SelectPen(Pen::Create(PS_NULL, 0, 0));
    c.dc->SelectBrush(Brush::Solid(kRed));
    c.dc->SetPolyFillMode(mode);
    c.dc->PolyPolygon(pts, counts, 2);
    EXPECT_EQ(c.At(2, 2), kRed);
    EXPECT_EQ(c.At(12, 12), kRed);
    EXPECT_EQ(c.At(7, 7), mode == WINDING ? kRed : kWhite);
    EXPECT_EQ(c.At(15, 15), kWhite);  // right and bottom edges left out
  }
}

TEST(Brushes, HatchOverOpaqueBackgroundOrLeftTransparent) {
  for (int mode : {OPAQUE, TRANSPARENT}) {
    Canvas c(16, 16);
    c.dc->SetBkColor(kBlue);
    c.dc->SetBkMode(mode);
    const COLORREF gap = mode == OPAQUE ? kBlue : kWhite;
    RECT all{0, 0, 16, 16};
    c.dc->FillRect(all, Brush::Hatch(HS_HORIZONTAL, kRed));
    EXPECT_EQ(c.At(3, 0), kRed);
    EXPECT_EQ(c.At(3, 8), kRed);
    EXPECT_EQ(c.At(3, 1), gap);
    EXPECT_EQ(c.At(3, 7), gap);

    // "/" through (7, 0) and (0, 7); "\" through (0, 0) and (5, 5).
    Canvas d(16, 16);
    d.dc->SetBkColor(kBlue);
    d.dc->SetBkMode(mode);
    d.dc->SelectPen(Pen::Create(PS_NULL, 0, 0));
    d.dc->SelectBrush(Brush::Hatch(HS_BDIAGONAL, kRed));
    d.dc->Rectangle(0, 0, 17, 17);
    EXPECT_EQ(d.At(7, 0), kRed);
    EXPECT_EQ(d.At(0, 7), kRed);
    EXPECT_EQ(d.At(0, 0), gap);
    d.dc->SelectBrush(Brush::Hatch(HS_FDIAGONAL, kGreen));
    d.dc->Rectangle(0, 0, 17, 17);
    EXPECT_EQ(d.At(5, 5), kGreen);
    EXPECT_EQ(d.At(7, 0), mode == OPAQUE ? kBlue : kRed);  // the "/" shows through
  }
}

TEST(Brushes, PatternTilesFromTheDeviceOrigin) {
  Canvas pattern(2, 2);
  pattern.dc->SetPixel(0, 0, kRed);
  pattern.dc->SetPixel(1, 1, kGreen);
  Canvas c(8, 8);
  RECT r{1, 1, 8, 8};
  c.dc->FillRect(r, Brush::Pattern(pattern.bitmap));
  EXPECT_EQ(c.At(2, 2), kRed);
  EXPECT_EQ(c.At(4, 6), kRed);
  EXPECT_EQ(c.At(3, 3), kGreen);
  EXPECT_EQ(c.At(1, 1), kGreen);
  EXPECT_EQ(c.At(2, 1), kWhite);
  EXPECT_EQ(c.At(0, 0), kWhite);  // outside the rectangle
}

TEST(Clipping, RegionsLimitEveryDrawing) {
  Canvas c(20, 20);
  RECT all{0, 0, 20, 20};
  Region inner = Region::Rect(5, 5, 15, 15);
  c.dc->SelectClipRgn(Region::Combine(Region::Rect(0, 0, 20, 20), inner, RGN_DIFF));
  c.dc->FillRect(all, Brush::Solid(kRed));
  EXPECT_EQ(c.At(4, 4), kRed);
  EXPECT_EQ(c.At(15, 15), kRed);
  EXPECT_EQ(c.At(5, 5), kWhite);
  EXPECT_EQ(c.At(14, 14), kWhite);

  // A triangle region with a rectangle taken away from it, then lines.
  POINT tri[] = {{0, 0}, {20, 0}, {0, 20}};
  c.dc->SelectClipRgn(Region::Polygon(tri, 3, ALTERNATE));
  c.dc->IntersectClipRect(0, 0, 20, 6);
  c.dc->SelectPen(Pen::Create(PS_SOLID, 1, kBlue));
  for (int y = 0; y < 20; ++y) {
    c.dc->MoveTo(0, y);
    c.dc->LineTo(20, y);
  }
  EXPECT_EQ(c.At(1, 1), kBlue);
  EXPECT_EQ(c.At(1, 6), kRed);     // below the rectangle
  EXPECT_EQ(c.At(18, 4), kRed);    // outside the triangle
  EXPECT_EQ(c.dc->GetPixel(18, 4), CLR_INVALID);  // outside the clip
  EXPECT_EQ(c.dc->SetPixel(18, 4, kGreen), CLR_INVALID);

  c.dc->SelectClipRgn(Region());
  EXPECT_EQ(c.dc->SetPixel(18, 4, kGreen), kGreen);
  EXPECT_EQ(c.At(18, 4), kGreen);
}

TEST(Shapes, CopiedAndXoredFillsCoverTheSamePixels) {
  // A copied solid brush is filled on one path and an XORed one on another;
  // on white, the copy leaves the brush colour and the XOR white ^ colour on
  // exactly the pixels the shape covers: polygons in both fill modes, holes
  // of a polygon pair, ellipses and rounded rectangles, partly outside the
  // surface and within a clip of two rectangles.
  const COLORREF colour = RGB(40, 90, 200), xored = RGB(255 - 40, 255 - 90, 255 - 200);
  uint32_t seed = 7;
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range)) - 8;
  };
  for (int shape = 0; shape < 4; ++shape) {
    for (bool clipped : {false, true}) {
      for (int run = 0; run < 8; ++run) {
        std::vector<POINT> pts;
        for (int i = 0; i < 10; ++i) pts.push_back(POINT{next(80), next(64)});
        const int counts[] = {6, 4};
        Canvas copy(64, 48), xor_(64, 48);
        for (Canvas* c : {&copy, &xor_}) {
          if (clipped)
            c->dc->SelectClipRgn(Region::Combine(Region::Rect(5, 4, 30, 40), Region::Rect(28, 10, 60, 30), RGN_OR));
          c->dc->SelectPen(Pen::Create(PS_NULL, 1, 0));
          c->dc->SelectBrush(Brush::Solid(colour));
          c->dc->SetPolyFillMode(run % 2 ? WINDING : ALTERNATE);
        }
        xor_.dc->SetROP2(R2_XORPEN);
        for (Canvas* c : {&copy, &xor_}) {
          switch (shape) {
            case 0: c->dc->Polygon(pts.data(), 10); break;
            case 1: c->dc->PolyPolygon(pts.data(), counts, 2); break;
            case 2: c->dc->Ellipse(pts[0].x, pts[0].y, pts[1].x, pts[1].y); break;
            default: c->dc->RoundRect(pts[0].x, pts[0].y, pts[1].x, pts[1].y, 1 + run * 3, 2 + run * 2); break;
          }
        }
        for (int y = 0; y < 48; ++y) {
          for (int x = 0; x < 64; ++x) {
            const COLORREF a = copy.At(x, y), b = xor_.At(x, y);
            ASSERT_TRUE(a == kWhite || a == colour);
            EXPECT_EQ(a == colour, b == xored) << "shape " << shape << " run " << run << " at " << x << "," << y;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace plat::draw

// Lines: dash masks across vertices, styled pens, end points, raster
// operations.
#include <gtest/gtest.h>

#include "draw_test_util.h"

namespace plat::draw {
namespace {

using namespace testing;

TEST(MaskPen, DashRunGoesOnAcrossTheVertex) {
  // 0xFF00: eight steps on, eight off. The first segment walks x = 0..11
  // (12 steps: on for 0..7, off for 8..11); the second walks y = 5..20 and
  // continues at step 12: off for y = 5..8, on for y = 9..16, off after.
  Canvas c(32, 32);
  c.dc->SelectPen(Pen::Mask16(0xFF00, 1, kRed));
  POINT pts[] = {{0, 5}, {11, 5}, {11, 20}};
  ASSERT_TRUE(c.dc->Polyline(pts, 3));
  EXPECT_EQ(c.At(0, 5), kRed);
  EXPECT_EQ(c.At(7, 5), kRed);
  EXPECT_EQ(c.At(8, 5), kWhite);
  EXPECT_EQ(c.At(11, 8), kWhite);
  EXPECT_EQ(c.At(11, 9), kRed);
  EXPECT_EQ(c.At(11, 16), kRed);
  EXPECT_EQ(c.At(11, 17), kWhite);
  EXPECT_EQ(c.At(11, 20), kWhite);
}

TEST(MaskPen, WalksFromTheSmallerMajorEndAndWidensAcross) {
  struct Case {
    POINT a, b;
    int width;
    int firstRow, lastRow;  // rows covered at x = 0
  };
  // Widening order 0, -1, +1: width 2 adds the row above, width 3 both.
  const Case cases[] = {
      {{0, 10}, {15, 10}, 1, 10, 10},
      {{15, 10}, {0, 10}, 1, 10, 10},  // walked from x = 0 all the same
      {{0, 10}, {15, 10}, 2, 9, 10},
      {{0, 10}, {15, 10}, 3, 9, 11},
  };
  for (const Case& k : cases) {
    Canvas c(20, 20);
    c.dc->SelectPen(Pen::Mask16(0xF000, k.width, kBlue));  // four on, twelve off
    POINT pts[] = {k.a, k.b};
    c.dc->Polyline(pts, 2);
    for (int y = 7; y <= 13; ++y) {
      bool covered = y >= k.firstRow && y <= k.lastRow;
      EXPECT_EQ(c.At(0, y), covered ? kBlue : kWhite) << "width " << k.width << " y " << y;
      EXPECT_EQ(c.At(3, y), covered ? kBlue : kWhite) << "width " << k.width << " y " << y;
      EXPECT_EQ(c.At(4, y), kWhite);  // the fifth step is off
    }
    EXPECT_EQ(c.At(15, 10), kWhite);
  }
}

TEST(StyledPen, DashesContinueAcrossVerticesAndGapsUseTheBackground) {
  // PS_DASH: 18 on, 6 off. The first segment (x = 0..9, end left out) uses
  // positions 0..9; the second starts at position 10 at (10, 0): y = 0..7
  // on, y = 8..13 off, y = 14.. on.
  for (int mode : {OPAQUE, TRANSPARENT}) {
    Canvas c(20, 30);
    c.dc->SelectPen(Pen::Create(PS_DASH, 1, kRed));
    c.dc->SetBkColor(kBlue);
    c.dc->SetBkMode(mode);
    POINT pts[] = {{0, 0}, {10, 0}, {10, 25}};
    c.dc->Polyline(pts, 3);
    const COLORREF gap = mode == OPAQUE ? kBlue : kWhite;
    EXPECT_EQ(c.At(9, 0), kRed);
    EXPECT_EQ(c.At(10, 7), kRed);
    EXPECT_EQ(c.At(10, 8), gap);
    EXPECT_EQ(c.At(10, 13), gap);
    EXPECT_EQ(c.At(10, 14), kRed);
  }
}

TEST(Line, LeavesOutItsEndPointAndNullPenDrawsNothing) {
  Canvas c(10, 10);
  c.dc->MoveTo(0, 2);
  c.dc->LineTo(5, 2);
  EXPECT_EQ(c.At(4, 2), kBlack);
  EXPECT_EQ(c.At(5, 2), kWhite);
  c.dc->SelectPen(Pen::Create(PS_NULL, 1, kBlack));
  c.dc->MoveTo(0, 5);
  c.dc->LineTo(9, 5);
  EXPECT_EQ(c.At(3, 5), kWhite);
}

TEST(RasterOp, XorDrawnTwiceRestoresThePicture) {
  Canvas c(40, 40);
  // A background that is not uniform.
  for (int i = 0; i < 4; ++i) {
    RECT band{0, i * 10, 40, i * 10 + 10};
    c.dc->FillRect(band, Brush::Solid(RGB(40 * i, 255 - 50 * i, 90)));
  }
  const std::vector<COLORREF> before = c.Pixels();
  c.dc->SetROP2(R2_XORPEN);
  POINT zigzag[] = {{2, 2}, {30, 5}, {5, 20}, {35, 35}};
  POINT triangle[] = {{10, 10}, {30, 12}, {18, 30}};
  auto drawAll = [&] {
    c.dc->SelectPen(Pen::Create(PS_SOLID, 1, RGB(200, 100, 50)));
    c.dc->Polyline(zigzag, 4);
    c.dc->SelectPen(Pen::Create(PS_SOLID, 5, RGB(10, 220, 30)));
    c.dc->Polyline(zigzag, 4);
    c.dc->SelectBrush(Brush::Solid(RGB(77, 66, 55)));
    c.dc->Polygon(triangle, 3);
    c.dc->Rectangle(3, 25, 20, 38);
  };
  drawAll();
  EXPECT_NE(c.Pixels(), before);
  drawAll();
  EXPECT_EQ(c.Pixels(), before);

  // R2_NOT inverts whatever is there, whatever the pen colour.
  c.dc->SetROP2(R2_NOT);
  c.dc->SelectPen(Pen::Create(PS_SOLID, 1, kRed));
  c.dc->MoveTo(0, 0);
  c.dc->LineTo(5, 0);
  EXPECT_EQ(c.At(2, 0), RGB(255 - 0, 255 - 255, 255 - 90));
}

TEST(Line, EndsFarOutsideTheSurfaceKeepTheirSlope) {
  // Ends two billion pixels away: the minor offsets at the surface are
  // worked out exactly (y = x on the diagonal, y = x / 2 rounded up on the
  // half slope), for a styled pen and for a mask pen alike.
  struct Case {
    POINT a, b;
    int (*row)(int x);
  };
  const Case cases[] = {
      {{-2000000000, -2000000000}, {2000000000, 2000000000}, [](int x) { return x; }},
      {{-2000000000, -1000000000}, {2000000000, 1000000000}, [](int x) { return (x + 1) / 2; }},
  };
  for (const Case& k : cases) {
    for (bool mask : {false, true}) {
      Canvas c(16, 16);
      c.dc->SelectPen(mask ? Pen::Mask16(0xFFFF, 1, kRed) : Pen::Create(PS_SOLID, 1, kRed));
      POINT pts[] = {k.a, k.b};
      ASSERT_TRUE(c.dc->Polyline(pts, 2));
      for (int x = 0; x < 16; ++x) {
        for (int y = 0; y < 16; ++y) {
          EXPECT_EQ(c.At(x, y), y == k.row(x) ? kRed : kWhite) << "mask " << mask << " at " << x << "," << y;
        }
      }
    }
  }
}

TEST(WidePen, CopiedAndXoredStrokesCoverTheSamePixels) {
  // A copied wide pen is drawn on one path and an XORed one on another; on
  // white, the copy leaves the pen colour and the XOR white ^ colour on
  // exactly the pixels the stroke covers, for open and closed runs, every
  // width, lines leaving the surface, and within a clip of two rectangles.
  const COLORREF colour = RGB(40, 90, 200), xored = RGB(255 - 40, 255 - 90, 255 - 200);
  uint32_t seed = 99;
  auto next = [&seed](int range) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<uint32_t>(range)) - 8;
  };
  for (int width : {2, 3, 4, 5, 8, 13}) {
    for (bool clipped : {false, true}) {
      for (int run = 0; run < 6; ++run) {
        std::vector<POINT> pts;
        for (int i = 0; i < 7; ++i) pts.push_back(POINT{next(80), next(64)});
        Canvas copy(64, 48), xor_(64, 48);
        for (Canvas* c : {&copy, &xor_}) {
          if (clipped) {
            c->dc->SelectClipRgn(Region::Combine(Region::Rect(5, 4, 30, 40), Region::Rect(28, 10, 60, 30), RGN_OR));
          }
          c->dc->SelectPen(Pen::Create(PS_SOLID, width, colour));
          c->dc->SelectBrush(Brush::Null());
        }
        xor_.dc->SetROP2(R2_XORPEN);
        for (Canvas* c : {&copy, &xor_}) {
          if (run % 2 == 0)
            c->dc->Polyline(pts.data(), static_cast<int>(pts.size()));
          else
            c->dc->Polygon(pts.data(), static_cast<int>(pts.size()));
        }
        int covered = 0;
        for (int y = 0; y < 48; ++y) {
          for (int x = 0; x < 64; ++x) {
            const COLORREF a = copy.At(x, y), b = xor_.At(x, y);
            ASSERT_TRUE(a == kWhite || a == colour);
            EXPECT_EQ(a == colour, b == xored) << "width " << width << " run " << run << " at " << x << "," << y;
            covered += a == colour;
          }
        }
        EXPECT_GT(covered, 0);
      }
    }
  }
}

TEST(WidePen, SegmentsOfOneShapeCoverThePixelsOfTheirOwnStroke) {
  // Single segments of a copied wide pen on a 32-bit bitmap against the
  // same segments stroked into a coverage on a DIB section: every width
  // and direction of a table, each at many places (several within one
  // power-of-two range of x and y, in other ranges, across the edges, far
  // off), drawn by Polyline and by LineTo, with and without a clip of two
  // rectangles. Later segments of a kind reuse the pixels of the first, so
  // each must match the stroke at its own place.
  std::vector<POINT> deltas;
  for (int dy = -9; dy <= 9; dy += 3)
    for (int dx = -9; dx <= 9; ++dx) deltas.push_back(POINT{dx, dy});
  for (POINT d : {POINT{128, -3}, POINT{-100, 77}, POINT{1, 128}, POINT{0, -128}, POINT{129, 0}, POINT{-40, -1},
                  POINT{17, 16}, POINT{-2, 0}, POINT{0, 1}, POINT{0, 0}})
    deltas.push_back(d);
  const POINT places[] = {{20, 30},  {21, 30},   {26, 29}, {151, 113}, {140, 100}, {37, 74}, {45, 70},
                          {-5, 60},  {80, -6},   {158, 119}, {3, 2},   {80, 80}, {93, 77}, {101, 90}, {88, 101},   {30000, 50}, {-40000, 9}};
  for (int width : {2, 3, 4, 5, 6, 7, 8, 13, 32, 33}) {
    for (bool clipped : {false, true}) {
      Canvas stamped(160, 120), stroked(160, 120, kWhite, true);
      for (Canvas* c : {&stamped, &stroked}) {
        if (clipped) c->dc->SelectClipRgn(Region::Combine(Region::Rect(5, 4, 90, 100), Region::Rect(60, 30, 150, 70), RGN_OR));
        int n = 0;
        for (POINT d : deltas) {
          for (POINT a : places) {
            ++n;
            c->dc->SelectPen(Pen::Create(PS_SOLID, width, RGB(n * 37 % 256, n * 11 % 256, 200)));
            const POINT ends[2] = {a, POINT{a.x + d.x, a.y + d.y}};
            if (n % 2 == 0) {
              c->dc->Polyline(ends, 2);
            } else {
              c->dc->MoveTo(ends[0].x, ends[0].y);
              c->dc->LineTo(ends[1].x, ends[1].y);
            }
          }
        }
      }
      EXPECT_EQ(stamped.Pixels(), stroked.Pixels()) << "width " << width << (clipped ? " clipped" : "");
    }
  }
}

TEST(WidePen, ShapesDrawnOneAfterAnotherMatchEachDrawnOnItsOwn) {
  // One DC draws wide strokes and filled polygons with clips that change,
  // repeat and go away between them, and onto a second bitmap; each shape
  // drawn on its own by a fresh DC gives the same picture.
  const POINT pts[] = {{2, 3}, {50, 10}, {30, 40}, {60, 45}, {5, 30}};
  const Region clips[] = {Region::Rect(5, 4, 30, 40),
                          Region::Rect(5, 4, 30, 40),
                          Region::Rect(10, 10, 64, 48),
                          Region(),
                          Region::Combine(Region::Rect(0, 0, 20, 20), Region::Rect(25, 15, 64, 48), RGN_OR),
                          Region()};
  Canvas shared(64, 48), other(64, 48), alone(64, 48);
  auto draw = [&](DC& dc, std::size_t i) {
    dc.SelectClipRgn(clips[i]);
    const COLORREF colour = RGB(20 * static_cast<int>(i), 100, 200);
    dc.SelectPen(Pen::Create(PS_SOLID, 3 + static_cast<int>(i), colour));
    dc.SelectBrush(i % 2 == 0 ? Brush::Null() : Brush::Solid(colour));
    if (i % 2 == 0)
      dc.Polyline(pts, 5);
    else
      dc.Polygon(pts + i % 3, 3);
  };
  for (std::size_t i = 0; i < std::size(clips); ++i) {
    draw(*shared.dc, i);
    Canvas fresh(64, 48);
    fresh.dc->SelectBitmap(alone.bitmap);
    draw(*fresh.dc, i);
    ASSERT_EQ(shared.Pixels(), alone.Pixels()) << "after shape " << i;
  }
  // The same DC moved to another bitmap paints there, and only there.
  const std::vector<COLORREF> before = shared.Pixels();
  shared.dc->SelectBitmap(other.bitmap);
  draw(*shared.dc, 3);
  EXPECT_EQ(shared.Pixels(), before);
  Canvas single(64, 48);
  draw(*single.dc, 3);
  EXPECT_EQ(other.Pixels(), single.Pixels());
}

}  // namespace
}  // namespace plat::draw

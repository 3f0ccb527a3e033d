// Window shapes: runs and regions from bitmaps, the tool-bar shape.
#include <array>
#include <cstdio>

#include "app/ui/dialogs/window_shape.h"
#include "tests/app/ui/ui_test_util.h"

namespace uitest {
namespace {

// Fills the bitmap bottom-up, in blue, green, red order, so y = 0 in the colour function is the
// top row, matching the top-down coordinates of the runs and regions checked below.
plat::draw::Bitmap MakeBitmap(int w, int h, const std::function<COLORREF(int, int)>& color) {
  plat::draw::Bitmap b = plat::draw::Bitmap::CreateDibSection(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const COLORREF c = color(x, y);
      std::uint8_t* p = b.Bits() + static_cast<std::ptrdiff_t>(h - 1 - y) * b.Stride() + 3 * x;
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  }
  return b;
}

// Turns each RECT into an array, which has the == that EXPECT_EQ needs on whole lists; order
// counts as well.
std::vector<std::array<int, 4>> Runs(const plat::draw::Bitmap& b, COLORREF key) {
  std::vector<std::array<int, 4>> out;
  for (const RECT& r : CWindowShape::BitmapRuns(b, key)) out.push_back({r.left, r.top, r.right, r.bottom});
  return out;
}

TEST(WindowShapeTest, RunListsSkipTransparentPixels) {
  const COLORREF white = RGB(255, 255, 255);
  const auto middle = MakeBitmap(3, 2, [](int x, int) { return x == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0); });
  // Right and bottom are exclusive: the black pixel at x = 0 of the top row is the run {0, 0, 1,
  // 1}. Rows come top first, each from left to right.
  EXPECT_EQ(Runs(middle, white), (std::vector<std::array<int, 4>>{{0, 0, 1, 1}, {2, 0, 3, 1}, {0, 1, 1, 2}, {2, 1, 3, 2}}));
  const auto opaque = MakeBitmap(4, 2, [](int, int) { return RGB(250, 255, 255); });
  // 250 lacks two of the bits set in 255, so this near-white is opaque. Equal runs of neighbouring
  // rows stay separate rectangles.
  EXPECT_EQ(Runs(opaque, white), (std::vector<std::array<int, 4>>{{0, 0, 4, 1}, {0, 1, 4, 2}}));
  // Every bit of the key set makes a pixel transparent: with red as the key, magenta is transparent too.
  const auto keyed = MakeBitmap(3, 1, [](int x, int) { return x == 0 ? RGB(255, 0, 255) : x == 1 ? RGB(254, 0, 0) : RGB(255, 0, 0); });
  // 254 lacks the lowest bit of 255, so only the pixel at x = 1 misses a key bit and remains.
  EXPECT_EQ(Runs(keyed, RGB(255, 0, 0)), (std::vector<std::array<int, 4>>{{1, 0, 2, 1}}));
}

TEST(WindowShapeTest, RegionHoldsExactlyTheRunsAlsoPastABatch) {
  CToolBarShape shape;
  EXPECT_FALSE(shape.CreateRegionFromBitmap(plat::draw::Bitmap(), RGB(255, 255, 255)));
  // 500 rows with two runs each: 1000 rectangles, five batches.
  const auto b = MakeBitmap(5, 500, [](int x, int y) { return (x + y) % 3 == 0 ? RGB(255, 255, 255) : RGB(1, 2, 3); });
  const plat::draw::Region region = shape.CreateRegionFromBitmap(b, RGB(255, 255, 255));
  ASSERT_TRUE(region);
  // A step of 7 is no multiple of 3, so the sampled rows (0, 7, 14, ...) take in all three shifts
  // of the pattern, and they reach row 497, inside the last batch.
  for (int y = 0; y < 500; y += 7) {
    for (int x = 0; x < 5; ++x) EXPECT_EQ(region.Contains(x, y), (x + y) % 3 != 0) << x << "," << y;
  }
  EXPECT_FALSE(region.Contains(5, 0));
  // The shape keeps the region available after handing one to the caller. Pixel (1, 0) is opaque,
  // as 1 % 3 is not 0.
  EXPECT_TRUE(shape.LastRegion().Contains(1, 0));
}

class ToolBarShapeTest : public UiTest {};

TEST_F(ToolBarShapeTest, WithABackgroundTheOwnerLosesItsFrameAndGetsTheBitmapsShape) {
  const std::string path = Folder("skin") + "/bar.bmp";
  ASSERT_TRUE(WriteBmp(path, 20, 10, [](int x, int) { return x < 4 ? RGB(255, 255, 255) : RGB(9, 9, 9); }));
  std::snprintf(skin_.toolBarImage, sizeof skin_.toolBarImage, "%s", path.c_str());
  skin_.toolBarWidth = 20;
  skin_.toolBarHeight = 10;
  plat::ctl::Control owner;
  // The owner starts with every frame style that ApplyShape has to remove, so the style checks
  // below cannot pass by themselves.
  ASSERT_TRUE(owner.CreateEx(WS_EX_DLGMODALFRAME, "", WS_POPUP | WS_CAPTION | WS_THICKFRAME, RECT{0, 0, 60, 60}, 0, 0));
  CToolBarShape shape;
  shape.SetOwner(&owner);
  EXPECT_EQ(shape.HasBackground(), 1);
  const plat::draw::Region region = shape.ApplyShape(RGB(255, 255, 255), nullptr);
  EXPECT_EQ(owner.GetStyle() & (WS_CAPTION | WS_THICKFRAME), 0u);
  EXPECT_EQ(owner.GetExStyle() & WS_EX_DLGMODALFRAME, 0u);
  ASSERT_TRUE(region);
  // Columns 0 to 3 carry the key colour, so the shape begins exactly at x = 4.
  EXPECT_FALSE(region.Contains(3, 5));
  EXPECT_TRUE(region.Contains(4, 5));
  EXPECT_EQ(shape.GetWindowSize().x, 20);
  EXPECT_EQ(shape.GetWindowSize().y, 10);

  // The background drawn into a DC comes from the same place of the bitmap.
  auto dc = plat::draw::DC::CreateMemory();
  dc->SelectBitmap(plat::draw::Bitmap::CreateDibSection(20, 10));
  // The numbers are edges, not a size: x runs from 2 up to but not including 8, which leaves pixel
  // 9 black. Pixel 5 tells the source place: a bitmap drawn from its own origin would show its
  // column 3 there, which is white.
  shape.DrawBackground(dc.get(), 2, 0, 8, 10);
  EXPECT_EQ(dc->GetPixel(3, 5), RGB(255, 255, 255));
  EXPECT_EQ(dc->GetPixel(5, 5), RGB(9, 9, 9));
  EXPECT_EQ(dc->GetPixel(9, 5), RGB(0, 0, 0));  // outside the rectangle

  // A background that cannot be loaded gives no region.
  std::snprintf(skin_.toolBarImage, sizeof skin_.toolBarImage, "%s", "/nonexistent/bar.bmp");
  // The path changed after a successful call, so a picture kept from that call must not be used
  // here.
  EXPECT_FALSE(shape.ApplyShape(RGB(255, 255, 255), nullptr));
}

TEST_F(ToolBarShapeTest, WithoutABackgroundTheOwnerGetsItsCaptionBack) {
  plat::ctl::Control owner;
  ASSERT_TRUE(owner.CreateEx(0, "", WS_POPUP, RECT{0, 0, 70, 30}, 0, 0));
  CToolBarShape shape;
  shape.SetOwner(&owner);
  EXPECT_EQ(shape.HasBackground(), 0);
  const plat::draw::Region region = shape.ApplyShape(RGB(255, 255, 255), nullptr);
  // WS_CAPTION is made of two bits (border and dialog frame), so the whole mask is compared; a
  // test for non-zero would accept a border alone.
  EXPECT_EQ(owner.GetStyle() & WS_CAPTION, WS_CAPTION);
  EXPECT_NE(owner.GetExStyle() & WS_EX_DLGMODALFRAME, 0u);
  // The owner's client size plus two sizing frames (4) and a small caption (15).
  const RECT client = owner.GetClientRect();
  const RECT box = region.Box();
  EXPECT_EQ(box.right, RectWidth(client) + 8);
  EXPECT_EQ(box.bottom, RectHeight(client) + 15 + 8);
  EXPECT_EQ(shape.GetWindowSize().x, RectWidth(client) + 8);
  skin_.toolBarWidth = 50;
  skin_.toolBarHeight = 20;
  // A size set in the skin takes the place of the client size, with the same additions: 50 + 8 =
  // 58 wide, 20 + 15 + 8 = 43 high.
  EXPECT_EQ(shape.GetWindowSize().x, 58);
  EXPECT_EQ(shape.GetWindowSize().y, 20 + 15 + 8);
}

}  // namespace
}  // namespace uitest

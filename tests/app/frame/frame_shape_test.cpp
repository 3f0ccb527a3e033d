// The skinned frame's geometry: growth, hit codes, size limits and the
// window region cut from the frame images.
#include "app/frame/frame_shape.h"

#include "app/ui/dialogs/window_shape.h"
#include "app/ui/skin/skin_data.h"
#include "platform/fs/fs.h"
#include "tests/app/ui/ui_test_util.h"

// RECT is a global type: its comparison and printing live beside it.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

namespace uitest {
namespace {

TEST(FrameGrowthTest, ElementsMoveByTheirFixFlags) {
  const FrameGrowth custom = CustomFrameGrowth(RECT{0, 0, 700, 500}, 800, 520);
  EXPECT_EQ(custom.dx, 100);
  EXPECT_EQ(custom.dy, 20);
  const POINT moved = GrownPosition(10, 30, 1, 0, custom);
  EXPECT_EQ(moved.x, 110);
  EXPECT_EQ(moved.y, 30);
  const POINT still = GrownPosition(10, 30, 0, 1, custom);
  EXPECT_EQ(still.x, 10);
  EXPECT_EQ(still.y, 50);
  // Standard frame: the window (client + borders + caption) over SizeX, SizeY.
  const FrameGrowth standard = StandardFrameGrowth(700, 500, 800, 600, 4, 4, 19);
  EXPECT_EQ(standard.dx, -92);
  EXPECT_EQ(standard.dy, -73);
}

TEST(FrameGrowthTest, EdgesStretchAndFarPartsMove) {
  const FrameGrowth g{10, 5};
  const struct {
    int part;
    RECT base, grown;
  } cases[] = {
      {0, {0, 0, 10, 20}, {0, 0, 10, 20}},       {1, {10, 0, 40, 22}, {10, 0, 50, 22}},
      {2, {40, 0, 52, 24}, {50, 0, 62, 24}},     {3, {0, 20, 9, 60}, {0, 20, 9, 65}},
      {4, {40, 20, 52, 60}, {50, 20, 62, 65}},   {5, {0, 60, 10, 70}, {0, 65, 10, 75}},
      {6, {10, 60, 40, 70}, {10, 65, 50, 75}},   {7, {40, 60, 52, 70}, {50, 65, 62, 75}},
  };
  for (const auto& c : cases) EXPECT_EQ(GrownFramePart(c.part, c.base, g), c.grown) << "part " << c.part;
}

TEST(FrameHitTest, CornersAndEdgesGiveSizingCodes) {
  const int w = 300, h = 200;
  const struct {
    POINT p;
    int hit;
  } cases[] = {
      {{0, 0}, kHitTopLeft},      {{3, 4}, kHitTopLeft},       {{4, 3}, kHitTopLeft},
      {{4, 4}, 0},                {{3, 100}, kHitLeft},        {{4, 100}, 0},
      {{150, 3}, kHitTop},        {{150, 4}, 0},               {{295, 100}, kHitRight},
      {{294, 100}, 0},            {{150, 195}, kHitBottom},    {{150, 194}, 0},
      {{295, 0}, kHitTopRight},   {{299, 4}, kHitTopRight},    {{299, 5}, kHitRight},
      {{0, 199}, kHitBottomLeft}, {{4, 195}, kHitBottomLeft},  {{5, 195}, kHitBottom},
      {{299, 199}, kHitBottomRight}, {{295, 195}, kHitBottomRight}, {{150, 100}, 0},
      {{-1, 5}, 0},               {{300, 100}, 0},
  };
  for (const auto& c : cases) EXPECT_EQ(FrameEdgeHit(c.p, w, h), c.hit) << c.p.x << "," << c.p.y;
}

TEST(FrameHitTest, ButtonsSwitchAndSurface) {
  // Custom frame: an edge wins, then a button or the switch, then the
  // dragging surface unless the tooltip holds a tool.
  EXPECT_EQ(FrameHitCode({1, 100}, 300, 200, true, true, false, false), kHitLeft);
  EXPECT_EQ(FrameHitCode({50, 50}, 300, 200, true, true, false, false), kHitButton);
  EXPECT_EQ(FrameHitCode({50, 50}, 300, 200, true, false, true, false), kHitButton);
  EXPECT_EQ(FrameHitCode({50, 50}, 300, 200, true, false, false, false), kHitDrag);
  EXPECT_EQ(FrameHitCode({50, 50}, 300, 200, true, false, false, true), kHitClient);
  // Standard frame: no edges of its own, never a dragging surface.
  EXPECT_EQ(FrameHitCode({1, 100}, 300, 200, false, false, false, false), kHitClient);

  // The switch button (100, 10)-(140, 30): the first half ends one pixel
  // before the middle (120).
  const RECT button{100, 10, 140, 30};
  const struct {
    POINT p;
    int split, half;
  } halves[] = {
      {{100, 15}, 0, 1}, {{118, 15}, 0, 1}, {{119, 15}, 0, 0}, {{120, 15}, 0, 2}, {{139, 29}, 0, 2},
      {{140, 15}, 0, 0}, {{130, 10}, 1, 1}, {{130, 18}, 1, 1}, {{130, 19}, 1, 0}, {{100, 20}, 1, 2},
  };
  for (const auto& c : halves) EXPECT_EQ(SwitchButtonHalf(c.p, button, c.split), c.half) << c.p.x << "," << c.p.y;
}

TEST(FrameSizeTest, ResizeKeepsTheMinimumAndTheWorkArea) {
  const RECT window{100, 100, 1100, 900};
  const RECT work{0, 0, 1920, 1040};
  const struct {
    const char* name;
    int hit;
    POINT offset;
    RECT expected;
  } cases[] = {
      {"bottom-right grows", kHitBottomRight, {50, 30}, {100, 100, 1150, 930}},
      {"top-left past the minimum keeps bottom-right", kHitTopLeft, {400, 300}, {300, 300, 1100, 900}},
      {"left edge only moves left", kHitLeft, {-60, 500}, {40, 100, 1100, 900}},
      {"right edge shrinks to 800", kHitRight, {-900, 0}, {100, 100, 900, 900}},
      {"bottom past the work area", kHitBottom, {0, 2000}, {100, 100, 1100, 1140}},
      {"top-right corner", kHitTopRight, {-300, -50}, {100, 50, 900, 900}},
      {"no edge", 0, {70, 70}, {100, 100, 1100, 900}},
  };
  for (const auto& c : cases) EXPECT_EQ(CalcSizingRect(c.hit, window, c.offset, work), c.expected) << c.name;

  // WM_SIZING: the dragged sides are pushed out to 800 x 600.
  EXPECT_EQ(ApplyMinimumSize(RECT{500, 100, 1100, 900}, SidesOfSizingEdge(WMSZ_LEFT)), (RECT{300, 100, 1100, 900}));
  EXPECT_EQ(ApplyMinimumSize(RECT{100, 100, 600, 400}, SidesOfSizingEdge(WMSZ_BOTTOMRIGHT)),
            (RECT{100, 100, 900, 700}));
  EXPECT_EQ(ApplyMinimumSize(RECT{100, 500, 600, 900}, SidesOfSizingEdge(WMSZ_TOPLEFT)), (RECT{-200, 300, 600, 900}));

  const FrameMinMax custom = FrameMinMaxInfo(RECT{0, 30, 1920, 1080}, true);
  EXPECT_EQ(custom.minTrack.cx, 800);
  EXPECT_EQ(custom.minTrack.cy, 600);
  EXPECT_EQ(custom.maxSize.cx, 1920);
  EXPECT_EQ(custom.maxSize.cy, 1050);
  EXPECT_TRUE(custom.setMaxPosition);
  EXPECT_EQ(custom.maxPosition.y, 30);
  EXPECT_FALSE(FrameMinMaxInfo(RECT{0, 30, 1920, 1080}, false).setMaxPosition);
}

class FrameRegionTest : public UiTest {
 protected:
  // Frame parts of 10 x 10 corners, 20-pixel edges: a 40 x 40 base frame.
  FrameParts Parts() {
    const std::string folder = Folder("frame");
    const COLORREF red = RGB(200, 0, 0), white = RGB(255, 255, 255);
    FrameParts parts;
    const RECT rects[8] = {{0, 0, 10, 10},   {10, 0, 30, 10},  {30, 0, 40, 10},  {0, 10, 10, 30},
                           {30, 10, 40, 30}, {0, 30, 10, 40},  {10, 30, 30, 40}, {30, 30, 40, 40}};
    // White (transparent) pixels: the outer corner of parts 0 and 2 and the
    // inner corner of parts 0 and 7; part 6 is all white, part 3 missing.
    const std::function<COLORREF(int, int)> colors[8] = {
        [=](int x, int y) { return (x == 0 && y == 0) || (x == 9 && y == 9) ? white : red; },
        [=](int, int) { return red; },
        [=](int x, int y) { return x == 9 && y == 0 ? white : red; },
        [=](int, int) { return red; },
        [=](int, int) { return red; },
        [=](int, int) { return red; },
        [=](int, int) { return white; },
        [=](int x, int y) { return x == 0 && y == 0 ? white : red; },
    };
    for (int i = 0; i < 8; ++i) {
      parts.rects[i] = rects[i];
      parts.images[i] = plat::fs::Join(folder, "part" + std::to_string(i) + ".bmp");
      if (i != 3) {
        EXPECT_TRUE(WriteBmp(parts.images[i], RectWidth(rects[i]), RectHeight(rects[i]), colors[i]));
      }
    }
    return parts;
  }
};

TEST_F(FrameRegionTest, RegionFollowsTheGrownFrameImages) {
  const FrameParts parts = Parts();
  const FrameGrowth g{10, 5};  // window 50 x 45
  int result = -1;
  const plat::draw::Region region = CreateFrameRegion(parts, g, 50, 45, &result);
  EXPECT_EQ(result, 0);
  ASSERT_TRUE(region);
  const struct {
    int x, y;
    bool inside;
  } cases[] = {
      {0, 0, false},   // part 0's white corner
      {1, 0, true},
      {49, 0, false},  // part 2 moved right by 10: its white pixel (9, 0)
      {39, 0, true},   // the top edge stretched to 40 wide
      {2, 20, true},   // part 3 has no image: it stays black, which is opaque
      {20, 20, true},  // the inside, not covered by any part
      {9, 9, true},    // part 0's white inner corner lies in the always-opaque inside
      {40, 35, true},  // the grown part 7's white top-left pixel, likewise
      {20, 40, false}, // the white bottom edge, below the inside
      {49, 44, true},
      {50, 20, false}, // outside the window
  };
  for (const auto& c : cases) EXPECT_EQ(region.Contains(c.x, c.y), c.inside) << c.x << "," << c.y;
}

TEST_F(FrameRegionTest, NoWindowAreaGivesNoRegion) {
  int result = 0;
  EXPECT_FALSE(CreateFrameRegion(Parts(), FrameGrowth{}, 0, 45, &result));
  EXPECT_EQ(result, kFrameRegionFailed);
}

TEST_F(FrameRegionTest, RegionFromBitmapTakesRunsOfOpaquePixels) {
  const std::string path = plat::fs::Join(Folder("bmp"), "three.bmp");
  ASSERT_TRUE(WriteBmp(path, 3, 2, [](int x, int) { return x == 1 ? RGB(255, 255, 255) : RGB(0, 0, 0); }));
  const plat::draw::Region region =
      CWindowShape::RegionFromBitmap(plat::draw::Bitmap::LoadBmp(path), RGB(255, 255, 255));
  ASSERT_TRUE(region);
  for (int y = 0; y < 2; ++y) {
    EXPECT_TRUE(region.Contains(0, y));
    EXPECT_FALSE(region.Contains(1, y));
    EXPECT_TRUE(region.Contains(2, y));
  }
  EXPECT_FALSE(CWindowShape::RegionFromBitmap(plat::draw::Bitmap(), RGB(255, 255, 255)));
}

TEST_F(FrameRegionTest, SkinWithoutEightPartsGivesNoParts) {
  CSkinData skin;
  skin.frameParts.assign(7, RECT{0, 0, 10, 10});
  for (int i = 0; i < 8; ++i) skin.bgImages.push_back(std::make_shared<tagSSKINBGIMAGE>());
  FrameParts parts;
  EXPECT_FALSE(FramePartsOfSkin(skin, &parts));
  skin.frameParts.push_back(RECT{30, 30, 40, 40});
  std::snprintf(skin.bgImages[7]->image, sizeof skin.bgImages[7]->image, "%s", "corner.bmp");
  ASSERT_TRUE(FramePartsOfSkin(skin, &parts));
  EXPECT_EQ(parts.images[7], "corner.bmp");
  EXPECT_EQ(parts.rects[7].left, 30);
}

}  // namespace
}  // namespace uitest

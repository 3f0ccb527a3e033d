// The map view's geometry for a few client sizes and states.
#include "app/frame/map_view_layout.h"

#include <gtest/gtest.h>

namespace {

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

MapViewState Shown(int width, int columnWidth, int controlWidth) {
  MapViewState s;
  s.clientWidth = width;
  s.clientHeight = 700;
  s.columnShown = true;
  s.columnWidth = columnWidth;
  s.controlWidth = controlWidth;
  s.palette = 1;
  return s;
}

TEST(MapViewLayout, ResizeKeepsTheColumnShareWithinItsBounds) {
  const struct {
    const char* name;
    MapViewState state;
    RECT column, control;
    int stored;
  } cases[] = {
      // 318 / 980 of 1180 = 382.9
      {"wider", Shown(1200, 318, 656), {0, 0, 383, 700}, {389, 0, 1180, 700}, 383},
      // 318 / 980 of 480 = 155.8: raised to 283 without the upper check
      {"narrow", Shown(500, 318, 656), {0, 0, 283, 700}, {289, 0, 480, 700}, 156},
      // 600 / 980 of 780 = 477.6: lowered to 800 - 323, the map keeps 297
      {"wide column", Shown(800, 600, 374), {0, 0, 477, 700}, {483, 0, 780, 700}, 478},
  };
  for (const auto& c : cases) {
    const MapViewLayout l = LayoutOnResize(c.state);
    ASSERT_TRUE(l.column.has_value()) << c.name;
    EXPECT_TRUE(Same(*l.column, c.column)) << c.name;
    EXPECT_TRUE(Same(l.control, c.control)) << c.name;
    EXPECT_TRUE(Same(l.zoom, RECT{c.state.clientWidth - 20, 0, c.state.clientWidth, 700})) << c.name;
    EXPECT_EQ(l.columnWidth, c.stored) << c.name;
    EXPECT_EQ(l.columnRightLimit, c.state.clientWidth - 320) << c.name;
    ASSERT_TRUE(l.floating.has_value()) << c.name;
    EXPECT_EQ(l.floating->x, c.control.left + 15) << c.name;
    EXPECT_EQ(l.floating->y, 15) << c.name;
  }
}

TEST(MapViewLayout, TickersTakeTheTopAndBottomStrips) {
  MapViewState s;
  s.clientWidth = 1000;
  s.clientHeight = 700;
  s.telopShown = true;
  s.vicsTelopShown = true;
  const MapViewLayout hidden = LayoutOnResize(s);
  EXPECT_FALSE(hidden.column.has_value());
  EXPECT_TRUE(Same(*hidden.telop, RECT{0, 0, 1000, 22}));
  EXPECT_TRUE(Same(*hidden.vicsTelop, RECT{0, 678, 1000, 700}));
  EXPECT_TRUE(Same(hidden.control, RECT{0, 22, 980, 678}));
  EXPECT_TRUE(Same(hidden.zoom, RECT{980, 22, 1000, 678}));

  s.vicsTelopShown = false;
  const MapViewLayout without = LayoutWithoutColumn(s);
  EXPECT_TRUE(Same(without.control, RECT{0, 22, 980, 700}));
  EXPECT_EQ(without.floating->x, 15);
  EXPECT_EQ(without.floating->y, 37);

  // An icon change started from the menu lets the map start at x = 0.
  MapViewState icon = Shown(1200, 318, 656);
  icon.iconChangeFromMenu = true;
  EXPECT_EQ(LayoutOnResize(icon).control.left, 0);
}

TEST(MapViewLayout, EndOfDragPlacesTheColumnAtThePosition) {
  MapViewState s = Shown(1000, 318, 656);
  s.telopShown = true;
  const MapViewLayout l = LayoutAfterDrag(s, 400);
  EXPECT_TRUE(Same(*l.column, RECT{0, 0, 397, 700}));
  EXPECT_TRUE(Same(l.control, RECT{403, 22, 977, 700}));
  EXPECT_TRUE(Same(*l.telop, RECT{403, 0, 1000, 22}));
  EXPECT_TRUE(Same(l.zoom, RECT{980, 22, 1000, 700}));
  EXPECT_EQ(l.floating->x, 418);
  EXPECT_EQ(l.floating->y, 37);
  EXPECT_EQ(l.columnWidth, 397);

  s.palette = -1;
  EXPECT_EQ(LayoutAfterDrag(s, 400).floating->x, 15);
  // Released with no palette open: the map starts at x = 3.
  const MapViewLayout closed = LayoutAfterDrag(s, 0);
  EXPECT_EQ(closed.control.left, 3);
  EXPECT_EQ(closed.columnWidth, 0);
}

TEST(MapViewLayout, SplitterReleaseAndLineBounds) {
  const struct {
    int palette;
    bool iconChange;
    int x, expected;
  } cases[] = {
      {1, false, 100, 283}, {1, false, 900, 680}, {1, false, 400, 400},
      {-1, false, 400, 0},  {39, false, 400, 0},  {-1, true, 400, 400},
  };
  for (const auto& c : cases) {
    MapViewState s = Shown(1000, 318, 656);
    s.palette = c.palette;
    s.iconChangeFromMenu = c.iconChange;
    EXPECT_EQ(SplitterReleasePosition(s, c.x), c.expected) << c.palette << " " << c.x;
  }
  EXPECT_EQ(SplitterLineX(200, 290, 700), 293);
  EXPECT_EQ(SplitterLineX(800, 290, 700), 697);
  EXPECT_EQ(SplitterLineX(500, 290, 700), 500);
}

// A4 at 150 dpi with the printer's 10 mm offsets (1240 x 1754 pixels, the
// printable 1122 x 1636 pixels or 190 x 277 mm), the margins at the
// printer's minimums.
PrintPage A4() {
  PrintPage p;
  p.paperWidth = 1240, p.paperHeight = 1754;
  p.offsetX = p.offsetY = 59;
  p.printableWidth = 1122, p.printableHeight = 1636;
  p.widthMm = 190, p.heightMm = 277;
  p.logPixelsX = p.logPixelsY = 150;
  p.minHorizontal = p.minVertical = 10.0;
  for (double& m : p.margins) m = 10.0;
  return p;
}

TEST(MapViewLayout, PrintPreviewPageKeepsThePapersAspect) {
  const MapViewState s = Shown(1200, 275, 900);
  const RECT area = PrintPreviewArea(s, 275);
  EXPECT_TRUE(Same(area, RECT{300, 20, 1180, 680}));
  // The full width less 40 would be too tall: 90% of the height (594), centred.
  PrintPreviewLayout l = PlacePrintPreview(area, A4(), 96, 96);
  const double width = 594.0 * 1240 / 1754;  // 419.9
  EXPECT_NEAR(l.page.bottom - l.page.top, 594, 1);
  EXPECT_NEAR(l.page.right - l.page.left, width, 1);
  EXPECT_NEAR(l.page.left, 300 + (880 - width) / 2, 1);
  EXPECT_NEAR(l.page.top, 20 + 33, 1);
  // Margins at the minimums: the map is the printable area.
  const double f = width / 1240;
  EXPECT_TRUE(Same(l.map, l.printable));
  EXPECT_NEAR(l.map.left - l.page.left, 59 * f, 1);
  EXPECT_NEAR(l.map.right - l.map.left, 1122 * f, 1);
  // Printer pixels per preview pixel over the whole 150 : 96 ratio of the
  // print (1); at 600 dpi over 6 (not 6.25).
  EXPECT_NEAR(l.previewMul, 1240 / width, 0.01);
  PrintPage fine = A4();
  fine.paperWidth *= 4, fine.paperHeight *= 4, fine.offsetX *= 4, fine.offsetY *= 4;
  fine.printableWidth *= 4, fine.printableHeight *= 4, fine.logPixelsX = fine.logPixelsY = 600;
  EXPECT_NEAR(PlacePrintPreview(area, fine, 96, 96).previewMul, 4 * 1240 / width / 6, 0.01);
  EXPECT_EQ(l.titleBand.bottom - l.titleBand.top, 0);

  // A wide, low area: the full width less 40, 20 pixels each side.
  l = PlacePrintPreview(RECT{0, 0, 540, 1200}, A4(), 96, 96);
  EXPECT_TRUE(Same(l.page, RECT{20, 246, 520, 954}));
  // Lying paper in a low area is kept inside it too.
  PrintPage lying = A4();
  std::swap(lying.paperWidth, lying.paperHeight);
  l = PlacePrintPreview(RECT{0, 0, 1400, 400}, lying, 96, 96);
  EXPECT_NEAR(l.page.bottom - l.page.top, 360, 1);
  // No paper: nothing placed.
  EXPECT_EQ(PlacePrintPreview(area, PrintPage{}, 96, 96).page.right, 0);
}

TEST(MapViewLayout, PrintPreviewMapLeavesRoomForMarginsTitleAndComment) {
  const RECT area{0, 0, 1280, 2000};  // a page of 1240 x 1754: one preview pixel per printer pixel
  PrintPage p = A4();
  p.margins[0] = 20.0;  // 10 mm more on the left: 59 printer pixels
  p.margins[3] = 15.0;  // 5 mm more below: 29
  p.titleHeight = 40;
  p.commentHeight = 60;
  const struct {
    int layout;
    int top, bottom;  // of the map, from the printable area's top
    int titleTop, commentTop;  // -1: not shown
  } cases[] = {
      {0, 0, 1636 - 29, -1, -1},
      {1, 43, 1636 - 29, 0, -1},
      {2, 0, 1636 - 29 - 63, -1, 1636 - 29 - 60},
      {3, 43, 1636 - 29 - 63, 0, 1636 - 29 - 60},
      {4, 63, 1636 - 29 - 43, 1636 - 29 - 40, 0},
  };
  for (const auto& c : cases) {
    p.layout = c.layout;
    const PrintPreviewLayout l = PlacePrintPreview(area, p, 150, 150);
    ASSERT_TRUE(Same(l.page, RECT{20, 123, 1260, 1877})) << c.layout;
    const int top = 123 + 59;  // the printable area's corner
    EXPECT_EQ(l.map.left, 20 + 59 + 59) << c.layout;
    EXPECT_EQ(l.map.right, 20 + 59 + 1122) << c.layout;
    EXPECT_EQ(l.map.top, top + c.top) << c.layout;
    EXPECT_EQ(l.map.bottom, top + c.bottom) << c.layout;
    EXPECT_EQ(l.titleBand.top, c.titleTop < 0 ? 0 : top + c.titleTop) << c.layout;
    EXPECT_EQ(l.commentBand.top, c.commentTop < 0 ? 0 : top + c.commentTop) << c.layout;
    // The screen at the printer's resolution: the map as it is.
    EXPECT_DOUBLE_EQ(l.previewMul, 1.0);
  }
}

}  // namespace

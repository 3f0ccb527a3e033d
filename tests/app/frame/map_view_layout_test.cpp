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

}  // namespace

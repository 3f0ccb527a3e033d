// The zoom bar's scale geometry: marks, interpolation between them, the
// buttons' steps and the ends of the track.
#include <gtest/gtest.h>

#include "app/frame/zoom_scale.h"

namespace {

// A bar 410 pixels high: the track runs from 45 to 365, 20 pixels a mark.
constexpr int kTop = 0, kBottom = 410, kMark = 20;

TEST(ZoomScaleTest, MarksMapExactlyBothWays) {
  for (int k = 0; k < kZoomMarkCount; ++k) {
    const int y = kZoomTrackMargin + k * kMark;
    EXPECT_EQ(ZoomThumbY(kZoomMarks[k], kTop, kBottom), y) << k;
    EXPECT_DOUBLE_EQ(ZoomScaleAtY(y, kTop, kBottom), kZoomMarks[k]) << k;
  }
  // The ends of a bar that does not start at 0.
  EXPECT_EQ(ZoomThumbY(20000000, 100, 510), 145);
  EXPECT_EQ(ZoomThumbY(750, 100, 510), 465);
}

TEST(ZoomScaleTest, BetweenMarksIsInterpolated) {
  // Half way between 10,000 (mark 11) and 6,500 (mark 12).
  EXPECT_EQ(ZoomThumbY(8250, kTop, kBottom), 45 + 11 * kMark + 10);
  EXPECT_DOUBLE_EQ(ZoomScaleAtY(45 + 11 * kMark + 10, kTop, kBottom), 8250);
  // A quarter of the way from 2,000 (mark 15) to 750.
  EXPECT_DOUBLE_EQ(ZoomScaleAtY(45 + 15 * kMark + 5, kTop, kBottom), 1687.5);
  // Below the last mark the thumb has no place.
  EXPECT_EQ(ZoomThumbY(700, kTop, kBottom), 0);
}

TEST(ZoomScaleTest, ThumbBeyondEitherEndOfTheTrackGivesTheEndScale) {
  const struct {
    int y;
    double scale;
  } cases[] = {
      {45, 20000000},    {44, 20000000},    {25, 20000000}, {24, 20000000}, {0, 20000000}, {-1000, 20000000},
      {365, 750},        {366, 750},        {384, 750},     {385, 750},     {410, 750},    {100000, 750},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(ZoomScaleAtY(c.y, kTop, kBottom), c.scale) << c.y;
  // A bar too short for a track.
  EXPECT_DOUBLE_EQ(ZoomScaleAtY(10, 0, 90), 20000000);
  EXPECT_DOUBLE_EQ(ZoomScaleAtY(10, 0, 40), 20000000);
}

TEST(ZoomScaleTest, ButtonsStepThroughTheList) {
  const struct {
    double scale, up, down;
  } cases[] = {
      {750, 750, 2000},                       // the smallest stays with the up button
      {20000000, 10000000, 20000000},         // the largest stays with the down button
      {6500, 4500, 10000},                    // on a step
      {7000, 6500, 10000},                    // between two steps: rounded both ways
      {1000, 750, 2000},
      {15000000, 10000000, 20000000},
      {500, 500, 500},                        // outside the list: unchanged
      {30000000, 30000000, 30000000},
  };
  for (const auto& c : cases) {
    EXPECT_DOUBLE_EQ(ZoomStepUp(c.scale), c.up) << c.scale;
    EXPECT_DOUBLE_EQ(ZoomStepDown(c.scale), c.down) << c.scale;
  }
}

}  // namespace

// The zoom bar's scale geometry, as pure functions: where the thumb of a
// scale lies on the track, which scale a thumb position means, and the
// next scale of the up and down buttons.
//
// The track runs from top + 45 to bottom - 45 of the bar's client area and
// holds 17 marks, 1:20,000,000 at its top to 1:750 at its bottom; between
// two marks the scale is interpolated linearly.
#pragma once

#include <array>

inline constexpr int kZoomTrackMargin = 45;
inline constexpr int kZoomMarkCount = 17;

// Scale denominators of the marks, top (0) to bottom (16).
inline constexpr std::array<double, kZoomMarkCount> kZoomMarks = {
    20000000, 10000000, 4000000, 2000000, 1000000, 500000, 250000, 125000, 65000,
    33000,    17500,    10000,   6500,    4500,    3000,   2000,   750};
// The buttons' steps, ascending.
inline constexpr std::array<double, kZoomMarkCount> kZoomSteps = {
    750,    2000,   3000,   4500,    6500,    10000,   17500,   33000,   65000,
    125000, 250000, 500000, 1000000, 2000000, 4000000, 10000000, 20000000};

// The thumb centre's y for a scale on a client area from top to bottom.
// A scale below the last mark gives 0.
int ZoomThumbY(double scale, int top, int bottom);
// The scale a thumb centre at y means. Above the track it is the first
// mark's scale, below it the last mark's; a track of no height gives the
// first mark's scale.
double ZoomScaleAtY(int y, int top, int bottom);
// The up button's next smaller step and the down button's next larger one;
// a scale outside the steps stays as it is.
double ZoomStepUp(double scale);
double ZoomStepDown(double scale);

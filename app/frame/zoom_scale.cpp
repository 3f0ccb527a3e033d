/*
 * Converts between scale denominators and thumb positions by way of a position counted in mark
 * intervals, 0 at the top and 16 at the bottom. Both directions share the track height and
 * interpolate between neighbouring marks. The step functions use the ascending table instead and
 * do not depend on the bar's size.
 */
#include "app/frame/zoom_scale.h"

#include <algorithm>

namespace {

// A client area from 0 to 490 leaves 400 pixels, 25 for each of the 16 intervals.
double TrackHeight(int top, int bottom) { return static_cast<double>(bottom - top - 2 * kZoomTrackMargin); }

}  // namespace

int ZoomThumbY(double scale, int top, int bottom) {
  int i = 1;
  while (i < kZoomMarkCount && kZoomMarks[i] > scale) ++i;
  if (i == kZoomMarkCount) return 0;
  const double a = kZoomMarks[i], b = kZoomMarks[i - 1];
  // For 3,000,000 the loop stops at i = 3, so x = 3 - 1,000,000 / 2,000,000 = 2.5; on a 400-pixel
  // track that is 62 pixels below the margin.
  const double x = i - (scale - a) / (b - a);
  return top + kZoomTrackMargin + static_cast<int>(TrackHeight(top, bottom) * x * 0.0625);
}

double ZoomScaleAtY(int y, int top, int bottom) {
  const double height = TrackHeight(top, bottom);
  if (height <= 0) return kZoomMarks.front();
  // The position is held to the track before it is read between two marks,
  // so that neither end reads past the table.
  const double x = std::clamp((y - top - kZoomTrackMargin) / (height * 0.0625), 0.0, 16.0);
  const int n = static_cast<int>(x);
  // At the very bottom n is 16 and has no following mark to interpolate with.
  if (n >= kZoomMarkCount - 1) return kZoomMarks.back();
  return kZoomMarks[n] - (kZoomMarks[n] - kZoomMarks[n + 1]) * (x - n);
}

double ZoomStepUp(double scale) {
  for (int k = 0; k < kZoomMarkCount; ++k) {
    if (scale == kZoomSteps[k]) return kZoomSteps[std::max(k - 1, 0)];
    // Between two steps the lower one is taken: 12,000 gives 10,000 here and 17,500 in
    // ZoomStepDown.
    if (k + 1 < kZoomMarkCount && scale > kZoomSteps[k] && scale < kZoomSteps[k + 1]) return kZoomSteps[k];
  }
  return scale;
}

double ZoomStepDown(double scale) {
  for (int k = 0; k < kZoomMarkCount; ++k) {
    if (scale == kZoomSteps[k]) return kZoomSteps[std::min(k + 1, kZoomMarkCount - 1)];
    if (k + 1 < kZoomMarkCount && scale > kZoomSteps[k] && scale < kZoomSteps[k + 1]) return kZoomSteps[k + 1];
  }
  return scale;
}

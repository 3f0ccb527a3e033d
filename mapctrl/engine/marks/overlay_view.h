// The view an overlay is drawn over: the centre (ms of arc), the scale
// denominator, the client rectangle in window pixels and the map kind
// letter. One type for the simple overlays and the point-icon layer, so
// that the control can hand the same view to both.
#pragma once

#include <cstdint>

#include "platform/draw/geometry_types.h"

struct OverlayView {
  int32_t lon = 0, lat = 0;
  double scale = 25000.0;
  RECT client{};
  char kind = 0;  // map kind letter; 0 where the drawing does not need it
};

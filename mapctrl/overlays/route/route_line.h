// The geometry of one route link: a first point and a polyline of shape
// points (longitude and latitude in milliseconds of arc), with its
// bounding rectangle and cumulative distances computed once and kept, and
// the operations both route kinds draw and query with: visibility, hit
// tests near the line, the nearest point, drawing with a passed part, and
// the arrow drawn where a cut route leaves the window.
//
// Threading: one thread at a time (the route object's, the GUI thread).
#pragma once

#include <cstdint>
#include <vector>

#include "mapctrl/engine/marks/overlay_view.h"
#include "platform/draw/geometry_types.h"

namespace plat::draw {
class DC;
class Pen;
}  // namespace plat::draw

inline constexpr COLORREF kRouteLineColour = 0x0000FF;
inline constexpr COLORREF kRouteTollColour = 0x40DC00;
inline constexpr COLORREF kRoutePassedColour = 0xFF6633;

// Colours of a link's line; 0xFFFFFFFF (-1) takes the default.
struct RouteLineColours {
  COLORREF line = 0xFFFFFFFF, toll = 0xFFFFFFFF, passed = 0xFFFFFFFF;
};

class CRouteLineBase {
 public:
  virtual ~CRouteLineBase() = default;

  // The polyline (first point first); resets what was computed from it.
  void SetPoints(std::vector<POINT> points);
  const std::vector<POINT>& Points() const { return points_; }
  uint16_t Length() const { return length_; }
  void SetLength(uint16_t metres) { length_ = metres; }
  // Whether the link takes the second (toll) colour.
  virtual bool UsesSecondColour() const { return false; }

  // left = smallest longitude, top = largest latitude, right = largest
  // longitude, bottom = smallest latitude.
  const RECT& BoundingRect();
  // 1 when the table of cumulative distances exists or was built, 0
  // without points.
  int GetCumulativeLengths();
  // Entry i: metres from the first point to point i (after GetCumulativeLengths).
  const std::vector<double>& Cumulative() const { return cumulative_; }
  // Great-circle length in metres of a polyline: -1 for fewer than two
  // points, -2 without points.
  static double CalcPolylineLength(const POINT* points, int count);

  // Whether the bounding rectangle meets the view's geographic rectangle.
  bool IsVisible(const OverlayView& view);
  // Whether the position lies less than 10 pixels from the line in the view.
  bool IsNear(int32_t lon, int32_t lat, const OverlayView& view) const;
  // Updates the outputs when a point of the line lies nearer than *best
  // metres: a shape point or a segment's foot of the perpendicular; *along
  // gets the metres from the first point. 0 without points, else 1.
  int GetNearestPoint(int32_t lon, int32_t lat, int32_t* nearestLon, int32_t* nearestLat, double* best,
                      double* along) const;
  // Metres from p to the segment a-b; foot and along (metres from a) of the
  // nearest point on it.
  static double NearestOnSegment(POINT p, POINT a, POINT b, POINT* foot, double* along);

  // The window polyline in pen, the part before passed metres in passedPen.
  void DrawPassed(plat::draw::DC& dc, const POINT* points, int count, double passed, const plat::draw::Pen& pen,
                  const plat::draw::Pen& passedPen);
  // Draws the link in the view turned by angle degrees: pen width 5 (3 for
  // lineKind 1, 7 for lineKind 2) times sizeX.
  void Draw(plat::draw::DC& dc, const OverlayView& view, double angle, double passed, int colourMode, int lineKind,
            double sizeX, const RouteLineColours& colours);
  // A filled arrow head from back to tip (colour -1: 0x0000FF).
  static void DrawArrow(plat::draw::DC& dc, POINT tip, POINT back, int colourMode, COLORREF colour);

 protected:
  std::vector<POINT> points_;
  uint16_t length_ = 0;

 private:
  RECT bounds_{};
  bool boundsMade_ = false;
  std::vector<double> cumulative_;
};

// The window points of a polyline in a view turned by angle degrees about
// the window centre.
std::vector<POINT> RouteToWindow(const std::vector<POINT>& points, const OverlayView& view, double angle);
// Pixels from p to the segment a-b.
double PixelsToSegment(POINT p, POINT a, POINT b);
// The arrow where a window polyline, starting inside the window, first
// leaves it: tip on the border, back 30 pixels before it along the line.
// False when the line never leaves the window.
bool FindBorderArrow(const std::vector<POINT>& line, const RECT& window, POINT* tip, POINT* back);

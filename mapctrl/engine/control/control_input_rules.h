// The map control's input and painting rules that need no window: scale
// steps of the wheel and the paging keys, the client points the arrow keys
// and the two drag modes recentre on, the cursor decision, the areas to
// repaint around the mouse, the event code after a paint and the device
// multipliers of drawing into a caller's device context.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <functional>
#include <string_view>

#include "platform/draw/geometry_types.h"

namespace vistrel {

// Wheel: scale + scale * 0.001 * delta (120 per notch; away from the user
// is positive), clamped to [minScale, maxScale].
double WheelScale(double scale, int delta, double minScale, double maxScale);
// Page Down (0x22) takes a tenth off, not below minScale; Page Up (0x21)
// adds a tenth, not above maxScale; other keys keep the scale.
double PageKeyScale(double scale, unsigned vk, double minScale, double maxScale);
// The client point an arrow key recentres on: a quarter of the client
// width or height from its centre; false for other keys.
bool ArrowKeyPoint(unsigned vk, const RECT& client, POINT* point);

// The centre of a client rectangle (halves by arithmetic shifts).
POINT ClientCentre(const RECT& client);
// Scroll mode 0: the client point the drag timer recentres on; the map
// keeps moving while the cursor stays away from the press point.
POINT ScrollTowardsPoint(const RECT& client, POINT press, POINT cursor);
// Scroll mode 1: the client point that becomes the centre, so that the map
// point under the mouse stays under it.
POINT GrabDragPoint(POINT halfClient, POINT lastMouse, POINT mouse);

// The AnyEvent code after a composed paint: 7 no view change, 2 the centre
// changed, 5 only the scale changed.
int PaintEventCode(bool centreChanged, bool scaleChanged);

// Whether an icon-info record's text makes its point a link: the last
// TAB-separated field (of the first 1,023 bytes, the field cut to 255)
// begins with "http://".
bool IconTextIsLink(std::string_view text);

// A point of a line band brought within +-10,000 pixels along its direction
// from the origin.
POINT ClampBandPoint(POINT p);
// The area to repaint while a line band follows the mouse: the rectangle
// spanning the last point and the mouse grown by 5 pixels, united with the
// one spanning the last point and the previous mouse position when known.
RECT BandRepaintRect(POINT lastPoint, POINT mouse, const POINT* previousMouse);
// The area of a cursor-attached icon (cursor modes 2 to 4) at a mouse
// position: 32 x 32 centred for modes 2 and 4; (x - 4, y - 32) to
// (x + 28, y) for mode 3; empty for other modes.
RECT CursorIconRect(unsigned mode, POINT mouse);

// Cursor decision (WM_SETCURSOR).
enum class CursorKind {
  Default,   // the window class cursor
  Cross,     // the system cross
  Module,    // the module cursor `resource`
  Link,      // the module's link cursor 209; the handler reports it set
};
struct CursorDecision {
  CursorKind kind = CursorKind::Default;
  int resource = 0;
  bool custom = false;  // show the custom cursor (ChangeCursor) first
  bool operator==(const CursorDecision&) const = default;
};
inline constexpr int kLinkCursor = 209;
inline constexpr int kGrabCursor = 230;

// What the decision looks at; the hit tests run only when the decision
// reaches them.
struct CursorQuery {
  unsigned cursorMode = 0;  // low 16 bits: the mode
  int scrollMode = 0;
  bool grabActive = false;
  double previewMul = 1.0;
  int rubberType = -1;
  bool hasCustomCursor = false;
  int32_t execMode = 0;
  double scale = 10000.0;
  std::function<bool()> iconInfoLink;    // an icon-info record with a link text within 8 pixels
  std::function<bool()> pointListLink;   // a point-list point with a known image within 16 pixels
  std::function<bool()> importedPoint;   // an imported point with an icon file under the mouse
  std::function<bool()> favouriteIcon;   // a favourite icon under the mouse
  std::function<bool()> routeGuidePoint; // a crossing or junction mark of the car route
};
CursorDecision DecideCursor(const CursorQuery& query);

// Multipliers for drawing into a device of its own resolution: the device's
// dots per inch over the screen's on each axis as a whole number (integer
// division; 1 for a device coarser than the screen), then divided by a
// positive print multiplier; q is the larger of the two.
struct DeviceMultipliers {
  double mx = 1.0, my = 1.0, q = 1.0;
};
DeviceMultipliers CalcDeviceMultipliers(int deviceDpiX, int deviceDpiY, int screenDpiX, int screenDpiY,
                                        double printMul);

}  // namespace vistrel

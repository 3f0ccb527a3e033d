/*
 * Works out, from values the caller passes in, what wheel, key and mouse input mean for the map:
 * the next scale, the point to move to, the rectangles to repaint and the cursor to show, and also
 * the print scaling factors. Nothing is kept between calls and nothing is drawn here. The only
 * outside code that runs is the set of hit tests in DecideCursor's query.
 */
#include "mapctrl/engine/control/control_input_rules.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vistrel {

namespace {

constexpr unsigned kPageUp = 0x21, kPageDown = 0x22;
constexpr unsigned kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;
constexpr int32_t kBandLimit = 10000;

bool Has(int32_t bits, int32_t bit) { return (bits & bit) != 0; }

RECT Span(POINT a, POINT b, int grow) {
  return RECT{std::min(a.x, b.x) - grow, std::min(a.y, b.y) - grow, std::max(a.x, b.x) + grow,
              std::max(a.y, b.y) + grow};
}

}  // namespace

// A delta of 120 changes the scale by 12 percent: 10000 becomes 11200, and with -120 it becomes
// 8800. The inner max keeps the upper bound from falling below the lower, which std::clamp does
// not allow.
double WheelScale(double scale, int delta, double minScale, double maxScale) {
  const double next = scale + scale * 0.001 * delta;
  return std::clamp(next, minScale, std::max(minScale, maxScale));
}

// Each key checks only the limit it moves towards. The steps are not inverse: 10000 goes up to
// 11000 and then down to 9900.
double PageKeyScale(double scale, unsigned vk, double minScale, double maxScale) {
  if (vk == kPageDown) return std::max(scale - scale * 0.1, minScale);
  if (vk == kPageUp) return std::min(scale + scale * 0.1, maxScale);
  return scale;
}

POINT ClientCentre(const RECT& client) {
  return POINT{(client.left + client.right) >> 1, (client.top + client.bottom) >> 1};
}

// The point lies a quarter of the client size from its centre: in a client 800 wide, Left gives x
// = 400 - 200 = 200. For other keys *point is left untouched.
bool ArrowKeyPoint(unsigned vk, const RECT& client, POINT* point) {
  const POINT c = ClientCentre(client);
  const int32_t qx = (client.right - client.left) >> 2, qy = (client.bottom - client.top) >> 2;
  switch (vk) {
    case kLeft: *point = POINT{c.x - qx, c.y}; return true;
    case kRight: *point = POINT{c.x + qx, c.y}; return true;
    case kUp: *point = POINT{c.x, c.y - qy}; return true;
    case kDown: *point = POINT{c.x, c.y + qy}; return true;
    default: return false;
  }
}

POINT ScrollTowardsPoint(const RECT& client, POINT press, POINT cursor) {
  const POINT c = ClientCentre(client);
  return POINT{c.x + (cursor.x - press.x), c.y + (cursor.y - press.y)};
}

// The sign is opposite to ScrollTowardsPoint: a mouse moved 10 to the right gives a point 10 left
// of the centre, so the map follows the hand.
POINT GrabDragPoint(POINT halfClient, POINT lastMouse, POINT mouse) {
  return POINT{halfClient.x + (lastMouse.x - mouse.x), halfClient.y + (lastMouse.y - mouse.y)};
}

int PaintEventCode(bool centreChanged, bool scaleChanged) {
  if (centreChanged) return 2;
  if (scaleChanged) return 5;
  return 7;
}

// Only the text after the last tab counts, and the tab is sought in the first 1023 bytes, so a
// link field beginning later is not found.
bool IconTextIsLink(std::string_view text) {
  char record[1024] = {};
  std::memcpy(record, text.data(), std::min(text.size(), sizeof record - 1));
  std::string_view rest(record);  // stops at an embedded NUL as the record buffer does
  const std::size_t tab = rest.rfind('\t');
  std::string_view last = tab == std::string_view::npos ? rest : rest.substr(tab + 1);
  char field[256] = {};
  std::memcpy(field, last.data(), std::min(last.size(), sizeof field - 1));
  return std::strncmp(field, "http://", 7) == 0;
}

POINT ClampBandPoint(POINT p) {
  double x = p.x, y = p.y;
  if (std::abs(x) > kBandLimit) {
    // y is scaled before x is overwritten, which keeps the direction from the origin. (20000,
    // 30000) becomes (10000, 15000) here, and the second step makes it (6666, 10000).
    y = y * kBandLimit / std::abs(x);
    x = x > 0 ? kBandLimit : -kBandLimit;
  }
  if (std::abs(y) > kBandLimit) {
    x = x * kBandLimit / std::abs(y);
    y = y > 0 ? kBandLimit : -kBandLimit;
  }
  return POINT{static_cast<int32_t>(x), static_cast<int32_t>(y)};
}

RECT BandRepaintRect(POINT lastPoint, POINT mouse, const POINT* previousMouse) {
  RECT r = Span(lastPoint, mouse, 5);
  // The rectangle of the band drawn before is joined in, so that its old line is repainted too.
  if (previousMouse != nullptr) {
    const RECT p = Span(lastPoint, *previousMouse, 5);
    r = RECT{std::min(r.left, p.left), std::min(r.top, p.top), std::max(r.right, p.right),
             std::max(r.bottom, p.bottom)};
  }
  return r;
}

RECT CursorIconRect(unsigned mode, POINT m) {
  switch (mode & 0xFFFF) {
    case 2:
    case 4: return RECT{m.x - 16, m.y - 16, m.x + 16, m.y + 16};
    case 3: return RECT{m.x - 4, m.y - 32, m.x + 28, m.y};
    default: return RECT{0, 0, 0, 0};
  }
}

// The order of the tests is the priority: cursor mode, grab, preview, then links. Hit tests run
// only when their turn comes, and an empty one counts as no hit.
CursorDecision DecideCursor(const CursorQuery& q) {
  auto hit = [](const std::function<bool()>& test) { return test && test(); };
  const unsigned mode = q.cursorMode & 0xFFFF;
  static constexpr int kModuleCursors[] = {210, 222, 229, 228};  // modes 5 to 8
  if (mode >= 1 && mode <= 4) return {CursorKind::Cross, 0, false};
  if (mode >= 5 && mode <= 8) return {CursorKind::Module, kModuleCursors[mode - 5], false};
  if (q.scrollMode == 1 && q.grabActive && mode == 0) return {CursorKind::Module, kGrabCursor, false};
  if (q.previewMul != 1.0) return {};
  const CursorDecision link{CursorKind::Link, kLinkCursor, false};
  if (q.rubberType == -1) {
    if (hit(q.iconInfoLink) || hit(q.pointListLink)) return link;
    // The two links above work at any scale; imported points and favourite icons only up to
    // 600000.
    if (q.scale > 600000.0) return {};
    if (Has(q.execMode, 0x10000) && hit(q.importedPoint)) return link;
    if (Has(q.execMode, 0x8) && hit(q.favouriteIcon)) return link;
    return {};
  }
  if (q.rubberType != 1) return {CursorKind::Default, 0, q.hasCustomCursor};
  const bool guides = Has(q.execMode, 0x40 | 0x100) && !Has(q.execMode, 0x80 | 0x200);
  if (guides && hit(q.routeGuidePoint)) return link;
  return {};
}

DeviceMultipliers CalcDeviceMultipliers(int deviceDpiX, int deviceDpiY, int screenDpiX, int screenDpiY,
                                        double printMul) {
  // The division is between integers: 600 over 96 gives 6, and a printMul of 2 makes it 3. A
  // printMul of 0 or less is ignored.
  auto ratio = [printMul](int device, int screen) {
    // Whole device pixels per screen pixel; a device coarser than the
    // screen (or one that tells no resolution) draws pixel for pixel.
    double r = screen > 0 && device > 0 ? std::max(device / screen, 1) : 1;
    if (printMul > 0) r /= printMul;
    return r;
  };
  DeviceMultipliers m;
  m.mx = ratio(deviceDpiX, screenDpiX);
  m.my = ratio(deviceDpiY, screenDpiY);
  m.q = std::max(m.mx, m.my);
  return m;
}

}  // namespace vistrel

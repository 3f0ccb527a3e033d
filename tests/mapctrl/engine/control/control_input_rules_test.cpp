// The map control's input rules without a window: scale steps, recentring
// points, repaint areas, the cursor decision and the device multipliers.
#include "mapctrl/engine/control/control_input_rules.h"

#include <gtest/gtest.h>

#include <string>

using namespace vistrel;

namespace {

// Checks the control's input rules as plain functions, with no window or engine: each test passes
// in a state and compares the returned value or filled point. Most tests walk a table of cases,
// tracing the current row so that a failure can be traced to it. The rows sit on the edges of the
// rules: scale limits, odd client sizes, clamped drags, inclusive thresholds and mode bits that
// switch a cursor on or off.
constexpr double kMin = 750.0, kMax = 20'000'000.0;
constexpr unsigned kPageUp = 0x21, kPageDown = 0x22, kLeft = 0x25, kUp = 0x26, kRight = 0x27, kDown = 0x28;

bool Same(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST(ControlInputRules, WheelAndPageKeysStepTheScaleWithinTheLimits) {
  struct Case {
    double scale;
    int delta;
    double expected;
  };
  // One notch is 12 % of the scale; towards the user makes it smaller.
  for (const Case c : {Case{10000, -120, 8800}, Case{10000, 120, 11200}, Case{10000, 240, 12400},
                       Case{19'000'000, 120, kMax}, Case{800, -240, kMin}, Case{10000, 0, 10000}}) {
    SCOPED_TRACE(c.scale + c.delta);
    // Notches add up on the starting scale and do not compound: a delta of 240 gives 10000 * 1.24
    // = 12400, not 12544. The limits apply afterwards, so 800 * 0.76 = 608 becomes 750.
    EXPECT_DOUBLE_EQ(c.expected, WheelScale(c.scale, c.delta, kMin, kMax));
  }
  struct Key {
    double scale;
    unsigned vk;
    double expected;
  };
  // A page key changes the scale by 10 %, then the limits apply: 800 * 0.9 = 720 is raised to 750,
  // and 19,000,000 * 1.1 = 20,900,000 is cut to kMax. Other keys return the scale unchanged.
  for (const Key k : {Key{10000, kPageUp, 11000}, Key{10000, kPageDown, 9000}, Key{750, kPageDown, 750},
                      Key{800, kPageDown, 750}, Key{19'000'000, kPageUp, kMax}, Key{10000, 'A', 10000},
                      Key{10000, kLeft, 10000}}) {
    SCOPED_TRACE(k.vk);
    EXPECT_DOUBLE_EQ(k.expected, PageKeyScale(k.scale, k.vk, kMin, kMax));
  }
}

TEST(ControlInputRules, ArrowKeysRecentreAQuarterOfTheClientAway) {
  struct Case {
    unsigned vk;
    RECT client;
    POINT expected;
  };
  // The odd-sized client fixes the rounding: half and quarter are truncated separately, so Down
  // gives y = 603 / 2 + 603 / 4 = 301 + 150 = 451, whereas three quarters taken at once would give
  // 452.
  for (const Case c : {Case{kLeft, {0, 0, 800, 600}, {200, 300}}, Case{kRight, {0, 0, 800, 600}, {600, 300}},
                       Case{kUp, {0, 0, 800, 600}, {400, 150}}, Case{kDown, {0, 0, 800, 600}, {400, 450}},
                       Case{kDown, {0, 0, 803, 603}, {401, 451}}}) {
    SCOPED_TRACE(c.vk);
    POINT p{};
    ASSERT_TRUE(ArrowKeyPoint(c.vk, c.client, &p));
    EXPECT_EQ(c.expected.x, p.x);
    EXPECT_EQ(c.expected.y, p.y);
  }
  // A key that is not an arrow returns false and leaves the caller's point as it was.
  POINT untouched{7, 7};
  EXPECT_FALSE(ArrowKeyPoint(kPageUp, RECT{0, 0, 800, 600}, &untouched));
  EXPECT_EQ(7, untouched.x);
}

TEST(ControlInputRules, DragPointsOfBothScrollModes) {
  // Mode 0: 40 pixels right of the press point moves the centre 40 pixels east each tick.
  const POINT t = ScrollTowardsPoint(RECT{0, 0, 800, 600}, POINT{100, 100}, POINT{140, 100});
  // The offset from the press point is added to the client's centre: 400 + (140 - 100) = 440; y
  // has no offset and stays 300.
  EXPECT_EQ(440, t.x);
  EXPECT_EQ(300, t.y);
  // Mode 1: the mouse moved 30 right and 10 up, so the centre moves 30 left and 10 down.
  const POINT g = GrabDragPoint(POINT{400, 300}, POINT{100, 100}, POINT{130, 90});
  // Here the offset is subtracted from the starting centre: 400 - (130 - 100) = 370 and 300 - (90
  // - 100) = 310.
  EXPECT_EQ(370, g.x);
  EXPECT_EQ(310, g.y);
}

TEST(ControlInputRules, PaintEventCodes) {
  // The first flag takes precedence: both flags give 2, just as the first alone does. Code 5 needs
  // the second flag alone, and 7 means neither is set.
  EXPECT_EQ(7, PaintEventCode(false, false));
  EXPECT_EQ(2, PaintEventCode(true, false));
  EXPECT_EQ(2, PaintEventCode(true, true));
  EXPECT_EQ(5, PaintEventCode(false, true));
}

TEST(ControlInputRules, IconTextLinkLooksAtTheLastField) {
  struct Case {
    std::string text;
    bool link;
  };
  const std::string longField = "http://" + std::string(400, 'a');
  // Only the text after the last tab counts, and it must begin with the plain http prefix; a
  // trailing tab leaves that field empty, so the answer is false. A 407-character field is still
  // accepted, but a link that starts beyond 1030 leading characters is not found.
  for (const Case& c : {Case{"name\taddr\thttp://example.jp/", true}, Case{"http://example.jp/", true},
                        Case{"name\thttps://example.jp/", false}, Case{"name\thttp://example.jp/\t", false},
                        Case{"name\t" + longField, true}, Case{std::string(1030, 'x') + "\thttp://late", false},
                        Case{"", false}}) {
    SCOPED_TRACE(c.text.substr(0, 40));
    EXPECT_EQ(c.link, IconTextIsLink(c.text));
  }
}

TEST(ControlInputRules, RepaintAreasAroundTheMouse) {
  // Both coordinates shrink by one factor, which keeps the direction: 20000 is halved to 10000, so
  // 5000 becomes 2500. Below, -40000 needs a quarter, which turns -5000 into -1250.
  const POINT far = ClampBandPoint(POINT{20000, 5000});
  EXPECT_EQ(10000, far.x);
  EXPECT_EQ(2500, far.y);
  const POINT down = ClampBandPoint(POINT{-5000, -40000});
  EXPECT_EQ(-1250, down.x);
  EXPECT_EQ(-10000, down.y);

  // The box around both points grows by 5 pixels on each side: 10 - 5 = 5 and 50 + 5 = 55.
  EXPECT_TRUE(Same(RECT{5, 5, 55, 35}, BandRepaintRect(POINT{10, 10}, POINT{50, 30}, nullptr)));
  const POINT previous{0, 60};
  // The previous end point joins the box, so the band's old position is repainted too: left is 0 -
  // 5 = -5, not cut at zero, and bottom is 60 + 5 = 65.
  EXPECT_TRUE(Same(RECT{-5, 5, 55, 65}, BandRepaintRect(POINT{10, 10}, POINT{50, 30}, &previous)));

  // Mode 2 centres a 32-pixel square on the mouse, 100 - 16 to 100 + 16. Mode 3 puts the mouse at
  // the bottom edge, 4 pixels from the left. Mode 4 is read from the low word, whatever the high
  // word holds; mode 0 gives an empty rectangle.
  EXPECT_TRUE(Same(RECT{84, 84, 116, 116}, CursorIconRect(2, POINT{100, 100})));
  EXPECT_TRUE(Same(RECT{96, 68, 128, 100}, CursorIconRect(3, POINT{100, 100})));
  EXPECT_TRUE(Same(RECT{84, 84, 116, 116}, CursorIconRect(4 | (2016u << 16), POINT{100, 100})));
  EXPECT_TRUE(Same(RECT{0, 0, 0, 0}, CursorIconRect(0, POINT{100, 100})));
}

TEST(ControlInputRules, CursorDecisionTable) {
  auto yes = [] { return true; };
  const CursorDecision link{CursorKind::Link, kLinkCursor, false}, standard{};
  struct Case {
    const char* name;
    CursorQuery query;
    CursorDecision expected;
  };
  auto q = [](auto edit) {
    CursorQuery query;
    // Rows using |= add bits to this base, while rows using = replace it; 0x40 is already set
    // here, which the line band guide row relies on.
    query.execMode = 0x47;
    edit(query);
    return query;
  };
  // Near-identical rows isolate one condition each. Grab needs scrollMode 1 as well as grabActive.
  // Imported points need bit 0x10000 and a scale up to and including 6e5, whereas the point list
  // still links at 1e6. With a line band, a guide point links under 0x47 or 0x107, but not under
  // 0x7, nor once 0x80 is added.
  const Case cases[] = {
      {"mode 1", q([](CursorQuery& c) { c.cursorMode = 1; }), {CursorKind::Cross, 0, false}},
      {"mode 4 with icon", q([](CursorQuery& c) { c.cursorMode = 4 | (2016u << 16); }), {CursorKind::Cross, 0, false}},
      {"mode 5", q([](CursorQuery& c) { c.cursorMode = 5; }), {CursorKind::Module, 210, false}},
      {"mode 6", q([](CursorQuery& c) { c.cursorMode = 6; }), {CursorKind::Module, 222, false}},
      {"mode 7", q([](CursorQuery& c) { c.cursorMode = 7; }), {CursorKind::Module, 229, false}},
      {"mode 8", q([](CursorQuery& c) { c.cursorMode = 8; }), {CursorKind::Module, 228, false}},
      {"grab", q([](CursorQuery& c) { c.scrollMode = 1, c.grabActive = true; }), {CursorKind::Module, 230, false}},
      {"grab state in mode 0", q([](CursorQuery& c) { c.grabActive = true; }), standard},
      {"preview", q([&](CursorQuery& c) { c.previewMul = 0.5, c.iconInfoLink = yes; }), standard},
      {"icon link", q([&](CursorQuery& c) { c.iconInfoLink = yes; }), link},
      {"point list", q([&](CursorQuery& c) { c.pointListLink = yes, c.scale = 1e6; }), link},
      {"imported, far out", q([&](CursorQuery& c) { c.execMode |= 0x10000, c.importedPoint = yes, c.scale = 6e5 + 1; }),
       standard},
      {"imported", q([&](CursorQuery& c) { c.execMode |= 0x10000, c.importedPoint = yes, c.scale = 6e5; }), link},
      {"imported, off", q([&](CursorQuery& c) { c.importedPoint = yes; }), standard},
      {"favourite", q([&](CursorQuery& c) { c.execMode |= 0x8, c.favouriteIcon = yes; }), link},
      {"favourite, off", q([&](CursorQuery& c) { c.favouriteIcon = yes; }), standard},
      {"area band", q([](CursorQuery& c) { c.rubberType = 2, c.hasCustomCursor = true; }),
       {CursorKind::Default, 0, true}},
      {"line band, guide", q([&](CursorQuery& c) { c.rubberType = 1, c.routeGuidePoint = yes; }), link},
      {"line band, junctions", q([&](CursorQuery& c) { c.rubberType = 1, c.execMode = 0x107, c.routeGuidePoint = yes; }),
       link},
      {"line band, simulation", q([&](CursorQuery& c) { c.rubberType = 1, c.execMode |= 0x80, c.routeGuidePoint = yes; }),
       standard},
      {"line band, no pictures", q([&](CursorQuery& c) { c.rubberType = 1, c.execMode = 0x7, c.routeGuidePoint = yes; }),
       standard},
      {"line band, favourite", q([&](CursorQuery& c) { c.rubberType = 1, c.execMode |= 0x8, c.favouriteIcon = yes; }),
       standard},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.expected, DecideCursor(c.query));
  }
}

// Whole device pixels per screen pixel (600 dpi over 96 is 6), divided by
// the print multiplier of a reduced print (a bitmap of a third of the page
// at 150 dpi is drawn a third as fine as the screen).
TEST(ControlInputRules, DeviceMultipliersAreWholeRatiosOverThePrintMultiplier) {
  struct Case {
    int dx, dy, sx, sy;
    double printMul, mx, my, q;
  };
  // The ratio is an integer division raised to at least 1: 300 / 96 gives 3, while 72 / 96 and 0 /
  // 96 give 1. A print multiplier of 0 leaves it alone; otherwise the division keeps fractions, so
  // 6 / 10 is 0.6. In each row q equals mx, even where my differs.
  for (const Case c : {Case{600, 600, 96, 96, 0, 6, 6, 6}, Case{96, 96, 96, 96, 0, 1, 1, 1},
                       Case{72, 72, 96, 96, 0, 1, 1, 1}, Case{600, 300, 96, 96, 0, 6, 3, 6},
                       Case{300, 300, 96, 96, 0, 3, 3, 3}, Case{600, 600, 96, 96, 3, 2, 2, 2},
                       Case{600, 600, 96, 96, 10, 0.6, 0.6, 0.6}, Case{150, 150, 96, 96, 3, 1.0 / 3, 1.0 / 3, 1.0 / 3},
                       Case{0, 0, 96, 96, 0, 1, 1, 1}}) {
    SCOPED_TRACE(c.dx * 100 + c.printMul);
    const DeviceMultipliers m = CalcDeviceMultipliers(c.dx, c.dy, c.sx, c.sy, c.printMul);
    EXPECT_DOUBLE_EQ(c.mx, m.mx);
    EXPECT_DOUBLE_EQ(c.my, m.my);
    EXPECT_DOUBLE_EQ(c.q, m.q);
  }
}

}  // namespace

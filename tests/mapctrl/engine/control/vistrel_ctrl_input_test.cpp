// The map control's input through its window: wheel and key scale steps,
// arrow keys, dragging in both scroll modes with the drag timer driven by
// the test, rubber-band input by clicks and double-click, mouse events with
// their positions, the icons at the mouse, the cursor decision and
// ChangeCursor.
#include <filesystem>

#include "mapctrl/engine/control/vistrel_ctrl_types.h"
#include "mapctrl/tools/control_resources.h"
#include "platform/fs/fs.h"
#include "platform/window/cursor.h"
#include "platform/window/virtual_keys.h"
#include "tests/mapctrl/engine/control/vistrel_view_fixture.h"

using namespace viewtest;

namespace {

constexpr int32_t kPixelLon = 120, kPixelLat = 100;  // ms per pixel at 1:10,000

TEST_F(ViewTest, WheelAndPageKeysStepTheScale) {
  Start();
  struct Case {
    const char* name;
    double from;
    UINT msg;
    WPARAM wParam;
    double expected;
  };
  const Case cases[] = {
      {"notch towards the user", 10000, WM_MOUSEWHEEL, MakeWParam(0, -120), 8800},
      {"notch away", 10000, WM_MOUSEWHEEL, MakeWParam(0, 120), 11200},
      {"wheel at the top", 19'000'000, WM_MOUSEWHEEL, MakeWParam(0, 240), 20'000'000},
      {"page up", 10000, WM_KEYDOWN, VK_PRIOR, 11000},
      {"page down", 10000, WM_KEYDOWN, VK_NEXT, 9000},
      {"page down at the bottom", 750, WM_KEYDOWN, VK_NEXT, 750},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(obj_->Put(id::kScale, Value::Double(c.from)).ok());
    Send(c.msg, c.wParam, c.msg == WM_KEYDOWN ? MakeLParam(1, 0x49) : 0);
    EXPECT_DOUBLE_EQ(c.expected, Scale());
  }
  const FiredEvent* key = log_.Last(ev::kKeyDownEx);
  ASSERT_NE(nullptr, key);
  EXPECT_EQ((std::vector<double>{VK_NEXT, 0x49}), key->args);
}

TEST_F(ViewTest, TypedCharactersFireKeyPressWithTheirCode) {
  Start();
  const LPARAM flags = MakeLParam(1, 0x1E);
  Send(WM_KEYDOWN, 'A', flags);
  Send(WM_CHAR, 'a', flags);
  Send(WM_CHAR, '\r', flags);
  // "あ" in CP932 comes as its lead and trail bytes and is one character.
  Send(WM_CHAR, 0x82, flags);
  Send(WM_CHAR, 0xA0, flags);
  std::vector<double> codes;
  for (const FiredEvent& e : log_.events) {
    if (e.id != ev::kKeyPress) continue;
    ASSERT_EQ(1u, e.args.size());
    codes.push_back(e.args[0]);
  }
  EXPECT_EQ((std::vector<double>{'a', '\r', static_cast<int16_t>(0x82A0)}), codes);
  EXPECT_EQ(1, log_.Count(ev::kKeyDownEx));  // the key itself is reported apart
}

TEST_F(ViewTest, ArrowKeysMoveAQuarterOfTheWindowAndStopAtTheEdge) {
  Start();
  struct Case {
    UINT vk;
    int32_t dLon, dLat;
  };
  for (const Case c : {Case{VK_LEFT, -256 * kPixelLon, 0}, Case{VK_RIGHT, 256 * kPixelLon, 0},
                       Case{VK_UP, 0, 192 * kPixelLat}, Case{VK_DOWN, 0, -192 * kPixelLat}}) {
    SCOPED_TRACE(c.vk);
    UpdateMap(kLon, kLat, 10000.0);
    Send(WM_KEYDOWN, c.vk, 0);
    EXPECT_EQ(kLon + c.dLon, Lon());
    EXPECT_EQ(kLat + c.dLat, Lat());
  }
  UpdateMap(vistrel::kMaxCentreLon, kLat, 10000.0);
  Send(WM_KEYDOWN, VK_RIGHT, 0);
  EXPECT_EQ(vistrel::kMaxCentreLon, Lon());
}

TEST_F(ViewTest, DragTowardsTheCursorKeepsScrollingWhileHeld) {
  Start();
  Mouse(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, 140, 100, MK_LBUTTON);
  EXPECT_EQ(std::vector<int>{1}, log_.AnyCodes());  // the mouse moved during a drag
  Send(WM_TIMER, vistrel::kDragTimer);
  EXPECT_EQ(kLon + 40 * kPixelLon, Lon());
  Send(WM_TIMER, vistrel::kDragTimer);  // the press point stays: another 40 pixels
  EXPECT_EQ(kLon + 80 * kPixelLon, Lon());
  EXPECT_EQ(kLat, Lat());
  Mouse(WM_LBUTTONUP, 140, 100);
  Send(WM_TIMER, vistrel::kDragTimer);
  EXPECT_EQ(kLon + 80 * kPixelLon, Lon());

  // Cursor mode 2 draws an icon at the mouse and starts no drag.
  Call(id::kSetCursorMode, {Value::Long(2)});
  Mouse(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
  Mouse(WM_MOUSEMOVE, 140, 100, MK_LBUTTON);
  Send(WM_TIMER, vistrel::kDragTimer);
  EXPECT_EQ(kLon + 80 * kPixelLon, Lon());
  Mouse(WM_LBUTTONUP, 140, 100);
}

// Cursor modes 3 (route point input) and 2 (a favourite moved) draw the
// module's icons 206 and 207 of the installed program at the mouse: the
// flag with its pole on the mouse, the marker centred on it.
TEST_F(ViewTest, PointInputAndMoveModesDrawTheirIconAtTheMouse) {
  std::string error;
  ASSERT_TRUE(vistrel::tools::WriteControlResources(plat::fs::FromNative(world_.box().Path("Bin")), &error)) << error;
  Start();
  ShowMap();  // no bitmap on its way that would make a paint wait for it
  const struct {
    int mode;
    POINT mouse;
    POINT probe;  // a pixel of the icon's fill
    COLORREF colour;
  } cases[] = {
      {3, {300, 400}, {300 - 4 + 10, 400 - 32 + 8}, RGB(0, 150, 60)},
      {2, {200, 220}, {200, 220 - 8}, RGB(250, 140, 20)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Call(id::kSetCursorMode, {Value::Long(c.mode)});
    Mouse(WM_MOUSEMOVE, c.mouse.x, c.mouse.y);
    Invalidate();
    const plat::WindowImage image = Render();
    EXPECT_EQ(c.colour, image.Pixel(c.probe.x, c.probe.y));
  }
}

// The route flag is drawn only while the mouse is over the map in its
// mode: it goes as the mouse leaves and as the mode ends, and a mode set
// later draws it where the mouse is then, not where it was last drawn.
TEST_F(ViewTest, TheFlagAtTheMouseGoesWithTheMouseAndWithItsMode) {
  std::string error;
  ASSERT_TRUE(vistrel::tools::WriteControlResources(plat::fs::FromNative(world_.box().Path("Bin")), &error)) << error;
  Start();
  ShowMap();
  const COLORREF flag = RGB(0, 150, 60);
  auto flagAt = [&](POINT mouse) { return Render().Pixel(mouse.x - 4 + 10, mouse.y - 32 + 8) == flag; };
  const POINT first{300, 400}, second{520, 260};
  Call(id::kSetCursorMode, {Value::Long(3)});
  Mouse(WM_MOUSEMOVE, first.x, first.y);
  ASSERT_TRUE(flagAt(first));
  Send(WM_MOUSELEAVE);
  EXPECT_FALSE(flagAt(first)) << "left behind by the mouse";
  Mouse(WM_MOUSEMOVE, first.x, first.y);
  ASSERT_TRUE(flagAt(first));
  Call(id::kSetCursorMode, {Value::Long(0)});
  EXPECT_FALSE(flagAt(first)) << "left behind by its mode";
  Mouse(WM_MOUSEMOVE, second.x, second.y);
  Call(id::kSetCursorMode, {Value::Long(3)});
  EXPECT_TRUE(flagAt(second));
  EXPECT_FALSE(flagAt(first));
}

TEST_F(ViewTest, GrabDragKeepsTheMapPointUnderTheMouse) {
  Start();
  Call(id::kSetScrollMode, {Value::Long(1)});
  int32_t lon = 0, lat = 0;
  Long(id::kCalcWindowToLonlat, {Value::Long(100), Value::Long(100), Value::Ref(&lon), Value::Ref(&lat)});
  Mouse(WM_LBUTTONDOWN, 100, 100, MK_LBUTTON);
  for (POINT p : {POINT{130, 90}, POINT{180, 160}, POINT{60, 200}}) {
    Mouse(WM_MOUSEMOVE, p.x, p.y, MK_LBUTTON);
    int32_t x = 0, y = 0;
    Long(id::kCalcLonlatToWindow, {Value::Long(lon), Value::Long(lat), Value::Ref(&x), Value::Ref(&y)});
    EXPECT_NEAR(p.x, x, 1);
    EXPECT_NEAR(p.y, y, 1);
  }
  Mouse(WM_LBUTTONUP, 60, 200);
  const int32_t after = Lon();
  Mouse(WM_MOUSEMOVE, 300, 300);  // no button: nothing moves any more
  EXPECT_EQ(after, Lon());
}

TEST_F(ViewTest, RubberPointsByClicksAndADoubleClickEndsTheInput) {
  Start();
  Long(id::kBeginRubber, {Value::Long(1), Value::Long(0), Value::Long(RGB(255, 0, 0))});
  for (int i = 0; i < 14; ++i) {
    Mouse(WM_LBUTTONDOWN, 100 + 20 * i, 200, MK_LBUTTON);
    Mouse(WM_LBUTTONUP, 100 + 20 * i, 200);
  }
  EXPECT_EQ(12, Long(id::kGetRubberPointNum));  // the default maximum
  EXPECT_EQ(kLon, Lon());                     // clicks during rubber input never drag

  Long(id::kEndRubber, {Value::Long(0), Value::Long(0)});
  Long(id::kBeginRubber, {Value::Long(1), Value::Long(0), Value::Long(RGB(255, 0, 0))});
  Mouse(WM_LBUTTONDOWN, 300, 300, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 300, 300);
  Mouse(WM_LBUTTONDOWN, 400, 300, MK_LBUTTON);  // the double-click's first click adds a point
  Mouse(WM_LBUTTONUP, 400, 300);
  Mouse(WM_LBUTTONDBLCLK, 400, 300, MK_LBUTTON);
  Mouse(WM_LBUTTONUP, 400, 300);
  EXPECT_EQ(2, Long(id::kGetRubberPointNum));
  EXPECT_EQ(kLon, Lon());  // and does not recentre
  int32_t lon = 0, lat = 0;
  ASSERT_EQ(0, Long(id::kGetRubberPoint, {Value::Long(1), Value::Ref(&lon), Value::Ref(&lat)}));
  EXPECT_EQ(kLon + (400 - 512) * kPixelLon, lon);
  EXPECT_EQ(kLat + (384 - 300) * kPixelLat, lat);
  Mouse(WM_LBUTTONDOWN, 500, 300, MK_LBUTTON);  // input has ended
  Mouse(WM_LBUTTONUP, 500, 300);
  EXPECT_EQ(2, Long(id::kGetRubberPointNum));
}

TEST_F(ViewTest, MouseEventsCarryPositionsAndDoubleClicksRecentre) {
  Start();
  Mouse(WM_MBUTTONDOWN, 612, 284);
  const FiredEvent* m = log_.Last(ev::kMButtonDown);
  ASSERT_NE(nullptr, m);
  EXPECT_EQ((std::vector<double>{612, 284, kLon + 100 * kPixelLon, kLat + 100 * kPixelLat}), m->args);

  // The right double-click reports the centre it had before it moved to the point.
  Mouse(WM_RBUTTONDBLCLK, 612, 384, MK_RBUTTON);
  const FiredEvent* r = log_.Last(ev::kRButtonDblClk);
  ASSERT_NE(nullptr, r);
  EXPECT_EQ((std::vector<double>{612, 384, kLon, kLat}), r->args);
  EXPECT_EQ(kLon + 100 * kPixelLon, Lon());

  Mouse(WM_LBUTTONDBLCLK, 512, 484, MK_LBUTTON);
  EXPECT_EQ(kLat - 100 * kPixelLat, Lat());
  // CursorMove comes before MouseMove.
  log_.events.clear();
  Mouse(WM_MOUSEMOVE, 10, 20);
  ASSERT_GE(log_.events.size(), 2u);
  EXPECT_EQ(ev::kCursorMove, log_.events.front().id);
  EXPECT_EQ(1, log_.Count(ev::kMouseMove));
}

TEST_F(ViewTest, CursorDecisionAndChangeCursor) {
  Start();
  const HCURSOR cross = plat::LoadStandardCursor(IDC_CROSS);
  Call(id::kSetCursorMode, {Value::Long(1)});
  Mouse(WM_MOUSEMOVE, 200, 200);
  EXPECT_EQ(cross, plat::GetCursor());
  Call(id::kSetCursorMode, {Value::Long(0)});
  Mouse(WM_MOUSEMOVE, 210, 200);
  EXPECT_NE(cross, plat::GetCursor());

  const std::string dir = world_.box().Path("cursors");
  ASSERT_TRUE(plat::fs::MakeDirectories(dir));
  // A 32 x 32 icon file with one 32-bit image.
  std::string ico;
  auto put16 = [&](unsigned v) { ico += static_cast<char>(v & 0xFF), ico += static_cast<char>((v >> 8) & 0xFF); };
  auto put32 = [&](unsigned v) { put16(v & 0xFFFF), put16(v >> 16); };
  put16(0), put16(1), put16(1);
  ico += "\x20\x20";
  ico.append(2, '\0');
  put16(1), put16(32), put32(40 + 4096 + 128), put32(22);
  put32(40), put32(32), put32(64), put16(1), put16(32), put32(0), put32(4096 + 128), put32(0), put32(0), put32(0),
      put32(0);
  for (int i = 0; i < 1024; ++i) put32(0xFF0000FF);
  ico.append(128, '\0');
  ASSERT_TRUE(plat::fs::WriteFileAtomic(dir + "/PIN.ICO", ico));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(dir + "/broken.cur", "not a cursor"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(dir + "/notes.txt", "text"));

  struct Case {
    const char* name;
    std::string path;
    int32_t status;
  };
  const std::string ok = dir + "/PIN.ICO", missing = dir + "/missing.cur", broken = dir + "/broken.cur",
                    other = dir + "/notes.txt";
  const Case cases[] = {{"missing", missing, 6}, {"not a cursor", broken, 3}, {"other", other, 5},
                        {"upper-case .ICO", ok, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.status, Long(id::kChangeCursor, {Value::String(c.path), Value::Short(3), Value::Short(4)}));
  }
  const HCURSOR custom = plat::GetCursor();
  EXPECT_NE(cross, custom);
  Mouse(WM_MOUSEMOVE, 220, 200);  // the window's cursor is the custom one now
  EXPECT_EQ(custom, plat::GetCursor());
  EXPECT_EQ(0, Long(id::kChangeCursor, {Value::String(""), Value::Short(0), Value::Short(0)}));  // back to the arrow
  EXPECT_EQ(plat::LoadStandardCursor(IDC_ARROW), plat::GetCursor());
}

}  // namespace

// Input: mouse and key messages, capture, cursors.
#include <QKeyEvent>
#include <QMouseEvent>
#include <QTest>
#include <QWheelEvent>
#include <filesystem>

#include "platform/fs/fs.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/window/virtual_keys.h"
#include "tests/platform/window/test_window.h"

namespace plat::testing {
namespace {

using InputTest = WindowTest;

// Goes straight to the widget and returns after the event is handled, so a test can read the
// recorded messages at once. sendEvent does not take ownership, which lets callers pass events
// that live on the stack.
void Send(HWND hwnd, QEvent& e) { QCoreApplication::sendEvent(WidgetOf(hwnd), &e); }

TEST_F(InputTest, MouseEventsBecomeMessagesWithKeyFlagsAndClientPoints) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(0, RECT{0, 0, 100, 100}, WS_OVERLAPPED | WS_VISIBLE));
  const QPointF at(5, 6);
  // The two button arguments are the button that changed and the buttons held afterwards. The key
  // flags in wParam follow the second: the right-button release below still has the left one held
  // and must report MK_LBUTTON alone.
  QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::ShiftModifier);
  Send(w.Handle(), press);
  QMouseEvent move(QEvent::MouseMove, QPointF(7, 8), QPointF(7, 8), Qt::NoButton, Qt::LeftButton | Qt::RightButton,
                   Qt::ControlModifier);
  Send(w.Handle(), move);
  QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::RightButton, Qt::LeftButton, Qt::NoModifier);
  Send(w.Handle(), release);
  QMouseEvent dbl(QEvent::MouseButtonDblClick, at, at, Qt::MiddleButton, Qt::MiddleButton, Qt::NoModifier);
  Send(w.Handle(), dbl);
  // The client point (1, 2) and the screen point (31, 32) differ on purpose, so the checks can
  // tell which one is sent. An angle delta of -240 is two wheel notches of 120.
  QWheelEvent wheel(QPointF(1, 2), QPointF(31, 32), QPoint(), QPoint(0, -240), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  Send(w.Handle(), wheel);

  std::vector<Received> mouse;
  // Other messages the window recorded are left out, so they cannot shift the indexes used below.
  for (const Received& r : w.received) {
    if (r.msg == WM_SETCURSOR || (r.msg >= WM_MOUSEMOVE && r.msg <= WM_MOUSEWHEEL)) mouse.push_back(r);
  }
  // Press, move and double click give two messages each, a WM_SETCURSOR and the mouse message;
  // release and wheel give one each: 3 * 2 + 2 = 8.
  ASSERT_EQ(mouse.size(), 8u);
  EXPECT_EQ(mouse[0].msg, WM_SETCURSOR);  // before a press or a move
  EXPECT_EQ(mouse[0].wParam, w.Handle());
  // The low word is the hit-test result, the high word the mouse message that is about to follow.
  EXPECT_EQ(mouse[0].lParam, MakeLParam(HTCLIENT, WM_LBUTTONDOWN));
  EXPECT_EQ(mouse[1].msg, WM_LBUTTONDOWN);
  EXPECT_EQ(mouse[1].wParam, MK_LBUTTON | MK_SHIFT);
  EXPECT_EQ(mouse[1].lParam, MakeLParam(5, 6));
  EXPECT_EQ(mouse[2].lParam, MakeLParam(HTCLIENT, WM_MOUSEMOVE));
  EXPECT_EQ(mouse[3].msg, WM_MOUSEMOVE);
  EXPECT_EQ(mouse[3].wParam, MK_LBUTTON | MK_RBUTTON | MK_CONTROL);
  EXPECT_EQ(mouse[3].lParam, MakeLParam(7, 8));
  EXPECT_EQ(mouse[4].msg, WM_RBUTTONUP);  // no WM_SETCURSOR before a release
  EXPECT_EQ(mouse[4].wParam, MK_LBUTTON);
  EXPECT_EQ(mouse[5].msg, WM_SETCURSOR);
  EXPECT_EQ(mouse[6].msg, WM_MBUTTONDBLCLK);
  EXPECT_EQ(mouse[6].wParam, MK_MBUTTON);
  EXPECT_EQ(mouse[7].msg, WM_MOUSEWHEEL);
  EXPECT_EQ(GetWheelDelta(mouse[7].wParam), -240);
  EXPECT_EQ(PointFromLParam(mouse[7].lParam).x, 31);  // screen point
  EXPECT_EQ(PointFromLParam(mouse[7].lParam).y, 32);
}

TEST_F(InputTest, KeysBecomeVirtualKeyCodes) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(0, RECT{0, 0, 10, 10}, WS_OVERLAPPED | WS_VISIBLE));
  // The modifiers decide as much as the key: minus is VK_SUBTRACT on the keypad and VK_OEM_MINUS
  // elsewhere, and 7 is VK_NUMPAD0 + 7 or '7'. A letter keeps its upper-case code with or without
  // Shift, and Alt turns WM_KEYDOWN into WM_SYSKEYDOWN.
  struct Case {
    int key;
    Qt::KeyboardModifiers mods;
    UINT msg;
    UINT vk;
  } cases[] = {
      {Qt::Key_Left, Qt::NoModifier, WM_KEYDOWN, VK_LEFT},
      {Qt::Key_Down, Qt::NoModifier, WM_KEYDOWN, VK_DOWN},
      {Qt::Key_PageUp, Qt::NoModifier, WM_KEYDOWN, VK_PRIOR},
      {Qt::Key_PageDown, Qt::NoModifier, WM_KEYDOWN, VK_NEXT},
      {Qt::Key_Plus, Qt::KeypadModifier, WM_KEYDOWN, VK_ADD},
      {Qt::Key_Minus, Qt::KeypadModifier, WM_KEYDOWN, VK_SUBTRACT},
      {Qt::Key_Minus, Qt::NoModifier, WM_KEYDOWN, VK_OEM_MINUS},
      {Qt::Key_Shift, Qt::ShiftModifier, WM_KEYDOWN, VK_SHIFT},
      {Qt::Key_Control, Qt::ControlModifier, WM_KEYDOWN, VK_CONTROL},
      {Qt::Key_Q, Qt::ShiftModifier, WM_KEYDOWN, 'Q'},
      {Qt::Key_7, Qt::NoModifier, WM_KEYDOWN, '7'},
      {Qt::Key_7, Qt::KeypadModifier, WM_KEYDOWN, VK_NUMPAD0 + 7},
      {Qt::Key_F5, Qt::AltModifier, WM_SYSKEYDOWN, VK_F1 + 4},
  };
  for (const Case& c : cases) {
    // Drops what creation or the previous case left behind, so that the size check counts this key
    // alone.
    w.received.clear();
    // The event carries no text, so no character message follows and exactly one message is
    // expected.
    QKeyEvent e(QEvent::KeyPress, c.key, c.mods);
    Send(w.Handle(), e);
    ASSERT_EQ(w.received.size(), 1u) << c.key;
    EXPECT_EQ(w.received[0].msg, c.msg) << c.key;
    EXPECT_EQ(w.received[0].wParam, c.vk) << c.key;
    EXPECT_EQ(w.received[0].lParam & 0xFFFF, 1) << c.key;  // repeat count
  }
  w.received.clear();
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_Up, Qt::NoModifier);
  Send(w.Handle(), up);
  ASSERT_EQ(w.received.size(), 1u);
  EXPECT_EQ(w.received[0].msg, WM_KEYUP);
  EXPECT_EQ(w.received[0].wParam, VK_UP);
  // Bits 14 and 15 of the high word are bits 30 and 31 of lParam.
  EXPECT_EQ(HiWord(static_cast<std::uintptr_t>(w.received[0].lParam)) & 0xC000, 0xC000);  // was down, released
}

TEST_F(InputTest, TypedTextFollowsItsKeyAsCharacterMessagesInCp932) {
  RecordingWindow w;
  ASSERT_TRUE(w.Create(0, RECT{0, 0, 10, 10}, WS_OVERLAPPED | WS_VISIBLE));
  // `messages` is the complete list in order. A double-byte character arrives as two WM_CHAR
  // messages, lead byte first: 0x82, then 0xA0. A character that CP932 lacks sends nothing rather
  // than a question mark, and the 0x7F that comes with Delete is not passed on as text.
  struct Case {
    const char* what;
    int key;
    Qt::KeyboardModifiers mods;
    QString text;
    std::vector<std::pair<UINT, WPARAM>> messages;
  };
  const Case cases[] = {
      {"letter", Qt::Key_A, Qt::NoModifier, "a", {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'a'}}},
      {"shifted letter", Qt::Key_A, Qt::ShiftModifier, "A", {{WM_KEYDOWN, 'A'}, {WM_CHAR, 'A'}}},
      {"return", Qt::Key_Return, Qt::NoModifier, "\r", {{WM_KEYDOWN, VK_RETURN}, {WM_CHAR, '\r'}}},
      {"a sign without a key code", Qt::Key_Exclam, Qt::ShiftModifier, "!", {{WM_CHAR, '!'}}},
      {"double-byte character", 0, Qt::NoModifier, QString::fromUtf16(u"あ"), {{WM_CHAR, 0x82}, {WM_CHAR, 0xA0}}},
      {"character CP932 lacks", 0, Qt::NoModifier, QString::fromUtf16(u"ß"), {}},
      {"alt", Qt::Key_X, Qt::AltModifier, "x", {{WM_SYSKEYDOWN, 'X'}, {WM_SYSCHAR, 'x'}}},
      {"delete", Qt::Key_Delete, Qt::NoModifier, "\x7f", {{WM_KEYDOWN, VK_DELETE}}},
      {"no text", Qt::Key_Left, Qt::NoModifier, "", {{WM_KEYDOWN, VK_LEFT}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    w.received.clear();
    QKeyEvent e(QEvent::KeyPress, c.key, c.mods, c.text);
    Send(w.Handle(), e);
    std::vector<std::pair<UINT, WPARAM>> got;
    for (const Received& r : w.received) {
      got.emplace_back(r.msg, r.wParam);
      EXPECT_EQ(r.lParam & 0xFFFF, 1);  // the key's flags, repeat count 1
    }
    // Comparing whole lists also catches a surplus message or a WM_CHAR that comes before its
    // WM_KEYDOWN.
    EXPECT_EQ(got, c.messages);
  }
  // A release types nothing.
  w.received.clear();
  // The release carries the text "a" as well, so it has to be the event type that holds the
  // WM_CHAR back.
  QKeyEvent up(QEvent::KeyRelease, Qt::Key_A, Qt::NoModifier, "a");
  Send(w.Handle(), up);
  ASSERT_EQ(w.received.size(), 1u);
  EXPECT_EQ(w.received[0].msg, WM_KEYUP);
}

// A shown top window of 100 x 50 with two child windows side by side, the
// left one from x = leftStart to 50; null when one cannot be made.
QWindow* ShowSideBySide(RecordingWindow& top, RecordingWindow& left, RecordingWindow& right, int leftStart) {
  // The order matters: both children need the handle of the top window, and || stops at the first
  // window that fails. Child rectangles are left, top, right, bottom in the parent's client area.
  if (!top.Create(0, RECT{0, 0, 100, 50}, WS_OVERLAPPED | WS_VISIBLE) ||
      !left.Create(top.Handle(), RECT{leftStart, 0, 50, 50}, WS_CHILD | WS_VISIBLE) ||
      !right.Create(top.Handle(), RECT{50, 0, 100, 50}, WS_CHILD | WS_VISIBLE))
    return nullptr;
  QWindow* window = WidgetOf(top.Handle())->windowHandle();
  // The null check comes first because the wait needs a window. The wait gives up after 60
  // seconds, and that too returns null.
  return window != nullptr && QTest::qWaitForWindowExposed(window, 60000) ? window : nullptr;
}

TEST_F(InputTest, CaptureSendsEveryMouseMessageToTheCapturingWindow) {
  RecordingWindow top, left, right;
  // The left window starts at x = 10 so that its client points differ from those of the top
  // window; with 0, a missing conversion would go unnoticed.
  QWindow* window = ShowSideBySide(top, left, right, 10);
  ASSERT_NE(window, nullptr);

  // SetCapture returns the previous holder, 0 when there was none.
  EXPECT_EQ(SetCapture(left.Handle()), 0u);
  EXPECT_EQ(GetCapture(), left.Handle());
  // x = 75 lies over the right window, which would get this move without the capture. The left one
  // gets it as 75 - 10 = 65.
  QTest::mouseMove(window, QPoint(75, 10));
  ASSERT_FALSE(left.Of(WM_MOUSEMOVE).empty());
  EXPECT_EQ(left.Of(WM_MOUSEMOVE).back().lParam, MakeLParam(65, 10));  // client point of the capturing window
  EXPECT_TRUE(right.Of(WM_MOUSEMOVE).empty());
  EXPECT_TRUE(left.Of(WM_SETCURSOR).empty());

  // The window that loses the capture is told who has it now: the new holder's handle here, 0
  // after ReleaseCapture.
  EXPECT_EQ(SetCapture(right.Handle()), left.Handle());
  ASSERT_EQ(left.Of(WM_CAPTURECHANGED).size(), 1u);
  EXPECT_EQ(left.Of(WM_CAPTURECHANGED)[0].lParam, static_cast<LPARAM>(right.Handle()));
  EXPECT_TRUE(ReleaseCapture());
  ASSERT_EQ(right.Of(WM_CAPTURECHANGED).size(), 1u);
  EXPECT_EQ(right.Of(WM_CAPTURECHANGED)[0].lParam, 0);
  EXPECT_EQ(GetCapture(), 0u);

  // Moves received under the capture must not count in the next check, where (80, 20) goes to the
  // window under the pointer again.
  left.received.clear();
  QTest::mouseMove(window, QPoint(80, 20));
  EXPECT_TRUE(left.Of(WM_MOUSEMOVE).empty());
  EXPECT_FALSE(right.Of(WM_MOUSEMOVE).empty());

  // Disabled, the capturing window lets the capture go (it would hear no
  // mouse message again); enabling and disabling another window keeps it.
  SetCapture(left.Handle());
  right.Enable(false);
  EXPECT_EQ(GetCapture(), left.Handle());
  right.Enable(true);
  left.Enable(false);
  EXPECT_EQ(GetCapture(), 0u);
  left.Enable(true);

  SetCapture(left.Handle());
  // Destroying the holder has to clear the capture too, or GetCapture would go on returning the
  // handle of a window that is gone.
  left.Destroy();
  EXPECT_EQ(GetCapture(), 0u);
}

// A window that asked to hear the pointer leave gets one WM_MOUSELEAVE as
// the pointer goes onto another window or onto its child, and no more until
// it asks again; a window that never asked gets none.
TEST_F(InputTest, TrackMouseLeaveSendsOneLeaveMessagePerRequest) {
  RecordingWindow top, left, right;
  QWindow* window = ShowSideBySide(top, left, right, 0);
  ASSERT_NE(window, nullptr);

  // The pointer has to be inside the left window before the request, or there would be nothing to
  // leave.
  QTest::mouseMove(window, QPoint(20, 20));
  ASSERT_FALSE(left.Of(WM_MOUSEMOVE).empty());
  EXPECT_TRUE(TrackMouseLeave(left.Handle()));
  QTest::mouseMove(window, QPoint(25, 20));  // still inside: nothing
  EXPECT_TRUE(left.Of(WM_MOUSELEAVE).empty());
  QTest::mouseMove(window, QPoint(75, 20));
  EXPECT_EQ(left.Of(WM_MOUSELEAVE).size(), 1u);
  EXPECT_TRUE(right.Of(WM_MOUSELEAVE).empty());  // never asked

  // The first leave used up the request, so the count stays at 1.
  QTest::mouseMove(window, QPoint(20, 20));  // back and out again without asking
  QTest::mouseMove(window, QPoint(75, 20));
  EXPECT_EQ(left.Of(WM_MOUSELEAVE).size(), 1u);

  // The pointer going onto a child window leaves its parent's client area.
  top.received.clear();
  EXPECT_TRUE(TrackMouseLeave(top.Handle()));
  // The positions are local, scene and global. The right window starts at x = 50, so its local 5
  // is 55 in the top window. The event goes to the child alone, yet the parent that asked must
  // report the leave.
  QEnterEvent entered(QPointF(5, 5), QPointF(55, 5), QPointF(55, 5));
  QCoreApplication::sendEvent(WidgetOf(right.Handle()), &entered);
  EXPECT_EQ(top.Of(WM_MOUSELEAVE).size(), 1u);

  // The handle is copied before Destroy because the last call needs its old value.
  const HWND gone = left.Handle();
  left.Destroy();
  EXPECT_FALSE(TrackMouseLeave(gone));
}

// A minimal icon directory with one 32 x 32 32-bit image: `type` 1 for an
// icon, 2 for a cursor, whose entry carries the hot spot.
std::string IconFile(unsigned type, unsigned hotX, unsigned hotY) {
  // The layout is a 6-byte header, one 16-byte directory entry, a 40-byte bitmap header, the
  // pixels and then the mask. The fields must be written in exactly this order, since the sizes
  // and the offset below are worked out from it.
  std::string f;
  // Writes the low byte first, as the format wants, whatever the byte order of the host.
  auto put16 = [&](unsigned v) { f += static_cast<char>(v & 0xFF), f += static_cast<char>((v >> 8) & 0xFF); };
  auto put32 = [&](unsigned v) { put16(v & 0xFFFF), put16(v >> 16); };
  // Pixels take 4 bytes each, 4096 in all. The mask has one bit per pixel: 32 bits or 4 bytes a
  // row, 128 in all.
  const unsigned pixels = 32 * 32 * 4, mask = 32 * 4;
  put16(0), put16(type), put16(1);
  f += static_cast<char>(32), f += static_cast<char>(32), f += '\0', f += '\0';
  // The same two fields hold the hot spot in a cursor, but the colour planes (1) and bits per
  // pixel (32) in an icon.
  put16(type == 2 ? hotX : 1), put16(type == 2 ? hotY : 32);
  // Image size 40 + 4096 + 128 = 4264, found at offset 6 + 16 = 22, right behind the only entry.
  put32(40 + pixels + mask), put32(6 + 16);
  // The height is given as 64, twice the 32 visible rows, because it counts the rows of the mask
  // along with those of the pixels.
  put32(40), put32(32), put32(64), put16(1), put16(32), put32(0), put32(pixels + mask);
  put32(0), put32(0), put32(0), put32(0);
  // Stored as FF 00 00 FF, which is blue, green, red, alpha: an opaque blue pixel.
  for (unsigned i = 0; i < 32 * 32; ++i) put32(0xFF0000FF);
  f.append(mask, '\0');
  return f;
}

TEST_F(InputTest, CursorsLoadFromCurAndIcoFiles) {
  const auto dir = std::filesystem::path(::testing::TempDir()) / "plat_window_cursors";
  std::filesystem::create_directories(dir);
  const std::string cur = (dir / "pin.cur").string(), ico = (dir / "pin.ico").string(),
                    bad = (dir / "bad.cur").string();
  // The hot spot values 5 and 7 differ so that swapped coordinates would show.
  ASSERT_TRUE(fs::WriteFileAtomic(cur, IconFile(2, 5, 7)));
  ASSERT_TRUE(fs::WriteFileAtomic(ico, IconFile(1, 0, 0)));
  ASSERT_TRUE(fs::WriteFileAtomic(bad, "not a cursor at all, just some text"));

  const HCURSOR c = LoadCursorFromFile(cur);
  ASSERT_NE(c, 0u);
  POINT hot{};
  ASSERT_TRUE(GetCursorHotSpot(c, &hot));
  EXPECT_EQ(hot.x, 5);
  EXPECT_EQ(hot.y, 7);
  const HCURSOR i = LoadIconCursorFromFile(ico);
  ASSERT_NE(i, 0u);
  ASSERT_TRUE(GetCursorHotSpot(i, &hot));
  // An icon file stores no hot spot, so the centre is used: 32 / 2 = 16.
  EXPECT_EQ(hot.x, 16);
  EXPECT_EQ(hot.y, 16);
  EXPECT_EQ(LoadCursorFromFile(ico), 0u);  // an icon is not a cursor file
  EXPECT_EQ(LoadCursorFromFile(bad), 0u);
  EXPECT_EQ(LoadCursorFromFile((dir / "missing.cur").string()), 0u);
  EXPECT_TRUE(DestroyCursor(c));
  EXPECT_FALSE(GetCursorHotSpot(c, &hot));
  std::filesystem::remove_all(dir);

  // Asking twice for a standard cursor gives the same handle, which lets the cursor test below
  // compare handles. An unknown id gives 0.
  EXPECT_EQ(LoadStandardCursor(IDC_HAND), LoadStandardCursor(IDC_HAND));
  EXPECT_NE(LoadStandardCursor(IDC_HAND), LoadStandardCursor(IDC_CROSS));
  EXPECT_EQ(LoadStandardCursor(12345), 0u);
}

// Answers WM_SETCURSOR in both possible ways. While `own` is 0 the handler returns false and the
// class cursor is shown; otherwise it sets `own` and returns true, which keeps the class cursor
// from replacing it.
class CursorWindow : public RecordingWindow {
 public:
  HCURSOR own = 0;

 protected:
  bool OnSetCursor(HWND, UINT, UINT) override {
    if (own == 0) return false;
    SetCursor(own);
    return true;
  }
};

TEST_F(InputTest, SetCursorMessageShowsTheHandlersOrTheClassCursor) {
  CursorWindow w;
  ASSERT_TRUE(w.Create(0, RECT{0, 0, 20, 20}, WS_OVERLAPPED | WS_VISIBLE));
  w.SetClassCursor(LoadStandardCursor(IDC_HAND));
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(1, 1), QPointF(1, 1), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  Send(w.Handle(), press);
  EXPECT_EQ(WidgetOf(w.Handle())->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_EQ(GetCursor(), LoadStandardCursor(IDC_HAND));

  // Storing the handle changes nothing on screen yet. The handler runs only when a mouse message
  // brings a WM_SETCURSOR, so the same press is sent again.
  w.own = LoadStandardCursor(IDC_CROSS);
  Send(w.Handle(), press);
  EXPECT_EQ(WidgetOf(w.Handle())->cursor().shape(), Qt::CrossCursor);
}

}  // namespace
}  // namespace plat::testing

// The control base: frames of top-level windows, styles, text, regions,
// enabling, statics and their colours.
#include <QApplication>
#include <QHelpEvent>
#include <QRegion>
#include <QTest>
#include <QToolTip>
#include <QWidget>
#include <algorithm>

#include "platform/controls/static_control.h"
#include "platform/controls/system_metrics.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/window_image.h"
#include "tests/platform/controls/controls_test_util.h"

namespace plat::testing {
namespace {

using ControlTest = ControlsTest;
using namespace plat::literals;

class SizeRecorder : public ctl::Control {
 public:
  std::vector<Seen> seen;
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    seen.push_back(Seen{msg, wParam, lParam});
    return ctl::Control::WindowProc(msg, wParam, lParam);
  }
  int Count(UINT msg) const {
    int n = 0;
    for (const Seen& s : seen) n += s.msg == msg ? 1 : 0;
    return n;
  }
};

TEST_F(ControlTest, FrameInsetsFollowTheStyle) {
  struct Case {
    std::uint32_t style, exStyle;
    RECT insets;
  } cases[] = {
      {WS_POPUP, 0, {0, 0, 0, 0}},
      {WS_POPUP | WS_BORDER, 0, {1, 1, 1, 1}},
      {WS_POPUP, WS_EX_DLGMODALFRAME, {3, 3, 3, 3}},
      {WS_POPUP | WS_CAPTION, 0, {3, 22, 3, 3}},
      {WS_POPUP | WS_CAPTION | WS_THICKFRAME, 0, {4, 23, 4, 4}},
      {WS_POPUP | WS_CAPTION, 0x80, {3, 18, 3, 3}},  // a tool window's small caption
  };
  for (const Case& c : cases) {
    const RECT r = ctl::FrameInsets(c.style, c.exStyle);
    EXPECT_EQ(r.left, c.insets.left) << c.style;
    EXPECT_EQ(r.top, c.insets.top) << c.style;
    EXPECT_EQ(r.right, c.insets.right) << c.style;
    EXPECT_EQ(r.bottom, c.insets.bottom) << c.style;
  }
}

TEST_F(ControlTest, TopLevelControlHasAFrameAroundItsClientArea) {
  SizeRecorder w;
  ASSERT_TRUE(w.CreateEx(0, "Title", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{100, 100, 300, 250}, 0, 0));
  ASSERT_NE(w.FrameHandle(), 0u);
  EXPECT_EQ(RectWidth(w.GetClientRect()), 194);
  EXPECT_EQ(RectHeight(w.GetClientRect()), 125);
  const RECT window = w.WindowRect();
  EXPECT_EQ(RectWidth(window), 200);
  const POINT client = w.ClientToScreen(POINT{0, 0});
  EXPECT_EQ(client.x - window.left, 3);
  EXPECT_EQ(client.y - window.top, 22);

  EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MakeLParam(window.left + 50, window.top + 10)), HTCAPTION);
  EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MakeLParam(window.left + 50, window.top + 60)), static_cast<LRESULT>(HTCLIENT));
  EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MakeLParam(window.left + 1, window.top + 60)), HTBORDER);

  // The standard frame and caption are drawn into the frame window.
  WindowImage image;
  ASSERT_TRUE(RenderWindow(w.FrameHandle(), &image));
  const COLORREF caption = image.Pixel(100, 10);
  EXPECT_TRUE(caption == ctl::GetSysColor(COLOR_ACTIVECAPTION) || caption == ctl::GetSysColor(COLOR_INACTIVECAPTION));
  EXPECT_EQ(image.Pixel(0, 100), ctl::GetSysColor(COLOR_3DLIGHT));
  EXPECT_EQ(image.Pixel(199, 100), ctl::GetSysColor(COLOR_3DDKSHADOW));

  // Removing the caption keeps the window rectangle and grows the client area.
  const int sizes = w.Count(WM_SIZE);
  w.ModifyStyle(WS_CAPTION, 0);
  EXPECT_EQ(RectHeight(w.GetClientRect()), 150);
  EXPECT_EQ(RectWidth(w.GetClientRect()), 200);
  EXPECT_EQ(w.Count(WM_SIZE), sizes + 1);
  EXPECT_EQ(RectHeight(w.WindowRect()), 150);

  // Moving the window moves the frame; WM_MOVE tells the client's origin.
  w.MoveWindow(RECT{50, 60, 250, 210}, true);
  EXPECT_EQ(w.WindowRect().left, 50);
  EXPECT_GT(w.Count(WM_MOVE), 0);
}

// The window system activates a new top-level window and Qt gives the focus
// to its outermost widget, the frame: the frame passes it to the window
// itself, so the keys typed at once reach the window (a main window, a
// dialog without controls).
TEST_F(ControlTest, TheFrameHandsTheFocusAndTheKeysToItsWindow) {
  SizeRecorder w;
  ASSERT_TRUE(w.CreateEx(0, "Main", WS_POPUP | WS_CAPTION | WS_VISIBLE, RECT{100, 100, 300, 250}, 0, 0));
  QWidget* top = WidgetOf(w.FrameHandle());
  ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  EXPECT_EQ(GetFocus(), w.Handle());
  EXPECT_GT(w.Count(WM_SETFOCUS), 0);
  QTest::keyClick(top->windowHandle(), Qt::Key_Escape);
  const auto keys = std::count_if(w.seen.begin(), w.seen.end(),
                                  [](const Seen& s) { return s.msg == WM_KEYDOWN && s.wParam == VK_ESCAPE; });
  EXPECT_EQ(keys, 1);
}

TEST_F(ControlTest, ResizeByThePointerMovesTheDraggedSidesDownToTheMinimum) {
  ctl::Control w;
  ASSERT_TRUE(w.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{100, 100, 300, 250}, 0, 0));
  w.SetMinTrackSize(150, 120);
  using C = ctl::Control;
  const struct {
    unsigned edges;
    POINT from, to;
    RECT expected;
  } cases[] = {
      {C::kEdgeRight | C::kEdgeBottom, {299, 249}, {349, 279}, {100, 100, 350, 280}},
      {C::kEdgeLeft | C::kEdgeTop, {100, 100}, {200, 180}, {150, 130, 300, 250}},  // stops at 150 x 120
      {C::kEdgeLeft, {100, 150}, {50, 400}, {50, 100, 300, 250}},
  };
  for (const auto& c : cases) {
    w.MoveWindow(RECT{100, 100, 300, 250}, true);
    w.StartSystemResize(c.from, c.edges);
    // Offscreen the window system cannot resize: the layer follows the
    // mouse messages of its frame window, which holds the capture.
    Window* frame = Window::FromHandle(w.FrameHandle());
    ASSERT_EQ(GetCapture(), w.FrameHandle());
    const POINT to = frame->ScreenToClient(c.to);
    frame->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(to.x, to.y));
    frame->SendMessage(WM_LBUTTONUP, 0, MakeLParam(to.x, to.y));
    const RECT r = w.WindowRect();
    EXPECT_EQ(r.left, c.expected.left);
    EXPECT_EQ(r.top, c.expected.top);
    EXPECT_EQ(r.right, c.expected.right);
    EXPECT_EQ(r.bottom, c.expected.bottom);
    EXPECT_EQ(RectWidth(w.GetClientRect()), RectWidth(c.expected));  // the client follows
    EXPECT_EQ(GetCapture(), 0u);
  }
}

TEST_F(ControlTest, TextAndGetTextCutToTheBuffer) {
  ctl::Control w;
  ASSERT_TRUE(w.CreateEx(0, "abcdef", WS_POPUP, RECT{0, 0, 50, 50}, 0, 0));
  EXPECT_EQ(w.GetWindowText(), "abcdef");
  w.SetWindowText("xyz");
  EXPECT_EQ(w.GetWindowText(), "xyz");
  char buffer[3];
  EXPECT_EQ(w.SendMessage(WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer)), 2);
  EXPECT_STREQ(buffer, "xy");
  EXPECT_EQ(w.SendMessage(WM_GETTEXTLENGTH, 0, 0), 3);
}

TEST_F(ControlTest, RegionBecomesTheWindowMask) {
  ctl::Control w;
  ASSERT_TRUE(w.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 40, 30}, 0, 0));
  const draw::Region region = draw::Region::Combine(draw::Region::Rect(0, 0, 10, 30), draw::Region::Rect(20, 0, 40, 10), RGN_OR);
  w.SetWindowRgn(region, true);
  const QRegion mask = WidgetOf(w.FrameHandle())->mask();
  EXPECT_TRUE(mask.contains(QPoint(5, 25)));
  EXPECT_TRUE(mask.contains(QPoint(30, 5)));
  EXPECT_FALSE(mask.contains(QPoint(15, 5)));
  EXPECT_FALSE(mask.contains(QPoint(30, 20)));
  w.SetWindowRgn(draw::Region(), true);
  EXPECT_TRUE(WidgetOf(w.FrameHandle())->mask().isEmpty());
}

// A window's tip shows over its own surface, not over a child window that
// has none (the map under a tool bar whose button set the frame's tip).
TEST_F(ControlTest, TheTipShowsOverTheWindowsOwnSurfaceOnly) {
  ctl::Control w;
  ASSERT_TRUE(w.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, 0, 0));
  Window child;
  ASSERT_TRUE(child.Create(w.Handle(), RECT{100, 0, 200, 100}, WS_CHILD | WS_VISIBLE));
  w.SetToolTipText("tip");
  auto ask = [](HWND hwnd, QPoint at) {
    QWidget* widget = WidgetOf(hwnd);
    QHelpEvent e(QEvent::ToolTip, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &e);
    return QToolTip::isVisible() ? QToolTip::text().toStdString() : std::string();
  };
  // (A tip once shown fades out after a while, so the refusals come first.)
  EXPECT_EQ(ask(child.Handle(), QPoint(20, 20)), "");
  EXPECT_EQ(ask(w.Handle(), QPoint(120, 20)), "");  // asked of the window, over the child
  EXPECT_EQ(ask(w.Handle(), QPoint(20, 20)), "tip");
  QToolTip::hideText();
}

// A window's tip shows while the program is active, also over a window
// that is not the active one (a bar's button while the main window has the
// keyboard).
TEST_F(ControlTest, TipsShowOverAWindowThatIsNotTheActiveOne) {
  ctl::Control main, bar;
  ASSERT_TRUE(main.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 200}, 0, 0));
  ASSERT_TRUE(bar.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{400, 0, 500, 50}, main.Handle(), 0));
  bar.SetToolTipText("tip");
  QWidget* top = WidgetOf(main.FrameHandle());
  top->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(top, 60000));
  QTest::mouseMove(WidgetOf(bar.FrameHandle())->windowHandle(), QPoint(20, 20));
  EXPECT_TRUE(Application::ProcessEventsUntil([] { return QToolTip::isVisible() && QToolTip::text() == "tip"; }, 60000));
  QToolTip::hideText();
}

TEST_F(ControlTest, EnableMessageForTheControlsOwnStateOnly) {
  SizeRecorder parent, child;
  ASSERT_TRUE(parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 100, 100}, 0, 0));
  ASSERT_TRUE(child.CreateEx(0, "", WS_CHILD | WS_VISIBLE, RECT{0, 0, 10, 10}, parent.Handle(), 1));
  child.Enable(false);
  child.Enable(false);
  ASSERT_EQ(child.Count(WM_ENABLE), 1);
  parent.Enable(false);  // the child's own state does not change
  EXPECT_EQ(child.Count(WM_ENABLE), 1);
  EXPECT_EQ(parent.Count(WM_ENABLE), 1);
  parent.Enable(true);
  EXPECT_EQ(child.Count(WM_ENABLE), 1);
  child.Enable(true);
  EXPECT_EQ(child.Count(WM_ENABLE), 2);
  EXPECT_EQ(child.seen.back().wParam, 1u);
}

class ColourAnsweringStatic : public ctl::Static {
 public:
  bool OnChildNotify(UINT msg, WPARAM wParam, LPARAM, LRESULT* result) override {
    if (msg != WM_CTLCOLORSTATIC) return false;
    reinterpret_cast<HDC>(wParam)->SetTextColor(RGB(255, 0, 0));
    *result = reinterpret_cast<LRESULT>(&brush);
    return true;
  }
  draw::Brush brush = draw::Brush::Solid(RGB(0, 0, 200));
};

TEST_F(ControlTest, StaticsTakeTheColoursTheirParentAnswers) {
  ParentWindow parent;
  ASSERT_TRUE(parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, 0, 0));
  ctl::Static plain, separator;
  ColourAnsweringStatic reflected;
  ASSERT_TRUE(plain.Create("text", WS_VISIBLE, RECT{0, 0, 100, 20}, parent.Handle()));
  ASSERT_TRUE(reflected.Create("", WS_VISIBLE, RECT{0, 30, 100, 50}, parent.Handle()));
  ASSERT_TRUE(separator.Create("", WS_VISIBLE | SS_ETCHEDHORZ, RECT{0, 60, 100, 62}, parent.Handle()));
  WindowImage image;
  ASSERT_TRUE(RenderWindow(parent.Handle(), &image));
  EXPECT_EQ(image.Pixel(90, 10), ctl::GetSysColor(COLOR_BTNFACE));  // no answer: the button face
  EXPECT_EQ(image.Pixel(90, 40), RGB(0, 0, 200));                   // reflected to the control
  EXPECT_EQ(image.Pixel(50, 60), ctl::GetSysColor(COLOR_BTNSHADOW));
  EXPECT_EQ(image.Pixel(50, 61), ctl::GetSysColor(COLOR_BTNHIGHLIGHT));

  draw::Brush green = draw::Brush::Solid(RGB(0, 128, 0));
  parent.answerStatic = &green;
  plain.Invalidate(true);
  ASSERT_TRUE(RenderWindow(parent.Handle(), &image));
  EXPECT_EQ(image.Pixel(90, 10), RGB(0, 128, 0));
}

// A static that asks for no notification lets a press through to its
// parent, where the parent's own surface would take it (a dialog dragged by
// its face); one with SS_NOTIFY takes it and tells its parent it was clicked.
TEST_F(ControlTest, OnlyNotifyingStaticsTakeThePress) {
  ParentWindow parent;
  ASSERT_TRUE(parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, 0, 0));
  ctl::Static plain, notifying;
  ASSERT_TRUE(plain.Create("text", WS_VISIBLE, RECT{0, 0, 100, 20}, parent.Handle(), 5));
  ASSERT_TRUE(notifying.Create("link", WS_VISIBLE | SS_NOTIFY, RECT{0, 50, 100, 70}, parent.Handle(), 6));
  QWindow* window = WidgetOf(parent.FrameHandle())->windowHandle();
  ASSERT_NE(window, nullptr);
  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 10));
  const auto presses = parent.Of(WM_LBUTTONDOWN);
  ASSERT_EQ(presses.size(), 1u) << "the press stayed in the plain static";
  EXPECT_EQ(PointFromLParam(presses[0].lParam).x, 10);
  EXPECT_EQ(PointFromLParam(presses[0].lParam).y, 10);

  QTest::mouseClick(window, Qt::LeftButton, {}, QPoint(10, 60));
  EXPECT_EQ(parent.Of(WM_LBUTTONDOWN).size(), 1u);
  const auto commands = parent.Of(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam, MakeWParam(6, STN_CLICKED));
}

TEST_F(ControlTest, StaticTextBreaksIntoLinesAtItsWidth) {
  ParentWindow parent;
  ASSERT_TRUE(parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 200, 100}, 0, 0));
  // Far wider than the control on one line: the rest goes to the lines below.
  ctl::Static text;
  ASSERT_TRUE(text.Create("このプログラムはデバッグ情報を取得するプログラムです。終了後実行して下さい。"_sj, WS_VISIBLE,
                          RECT{0, 0, 120, 80}, parent.Handle()));
  WindowImage image;
  ASSERT_TRUE(RenderWindow(parent.Handle(), &image));
  const COLORREF face = ctl::GetSysColor(COLOR_BTNFACE);
  const auto inkBetween = [&](int top, int bottom) {
    for (int y = top; y < bottom; ++y)
      for (int x = 0; x < 120; ++x)
        if (image.Pixel(x, y) != face) return true;
    return false;
  };
  EXPECT_TRUE(inkBetween(0, 20));
  EXPECT_TRUE(inkBetween(30, 80));
}

// A static that shows data (a path, a link) draws its "&" as it is and
// underlines nothing: it looks as a plain static does with each "&" doubled.
TEST_F(ControlTest, StaticWithoutPrefixDrawsItsAmpersands) {
  ParentWindow parent;
  ASSERT_TRUE(parent.CreateEx(0, "", WS_POPUP | WS_VISIBLE, RECT{0, 0, 300, 100}, 0, 0));
  const struct {
    const char* shown;
    const char* escaped;
  } cases[] = {{"p1?sid=008&an=128", "p1?sid=008&&an=128"}, {"a&&b&", "a&&&&b&&"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.shown);
    ctl::Static data, plain;
    ASSERT_TRUE(data.Create(c.shown, WS_VISIBLE | SS_NOPREFIX, RECT{0, 0, 150, 20}, parent.Handle()));
    ASSERT_TRUE(plain.Create(c.escaped, WS_VISIBLE, RECT{150, 0, 300, 20}, parent.Handle()));
    WindowImage image;
    ASSERT_TRUE(RenderWindow(parent.Handle(), &image));
    int differing = 0, ink = 0;
    for (int y = 0; y < 20; ++y)
      for (int x = 0; x < 150; ++x) {
        differing += image.Pixel(x, y) != image.Pixel(x + 150, y);
        ink += image.Pixel(x, y) != ctl::GetSysColor(COLOR_BTNFACE);
      }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(differing, 0);
  }
}

}  // namespace
}  // namespace plat::testing

// The standard frame of top-level windows: hit codes of the caption, its
// buttons and the sizing edges with their cursors; what a press on each
// does (close, maximise and restore, minimise, move, resize); the window
// system's title.
#include <QWidget>

#include "platform/controls/system_menu.h"
#include "platform/controls/system_metrics.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/window/window_image.h"
#include "tests/platform/controls/controls_test_util.h"

namespace plat::testing {
namespace {

constexpr std::uint32_t kSizable =
    WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX | WS_VISIBLE;
constexpr RECT kNormal{100, 100, 500, 400};

class StandardFrameTest : public ControlsTest {
 protected:
  // Presses and releases the left button at a point of the frame window
  // (window coordinates), optionally releasing it somewhere else.
  void Click(ParentWindow& w, POINT at, const POINT* releaseAt = nullptr) {
    Window* frame = Window::FromHandle(w.FrameHandle());
    ASSERT_NE(frame, nullptr);
    frame->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.x, at.y));
    const POINT up = releaseAt != nullptr ? *releaseAt : at;
    if (Window* f = Window::FromHandle(w.FrameHandle())) {
      f->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(up.x, up.y));
      if (Window* g = Window::FromHandle(w.FrameHandle())) g->SendMessage(WM_LBUTTONUP, 0, MakeLParam(up.x, up.y));
    }
  }
  void DoubleClick(ParentWindow& w, POINT at) {
    Window* frame = Window::FromHandle(w.FrameHandle());
    frame->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(at.x, at.y));
    frame->SendMessage(WM_LBUTTONUP, 0, MakeLParam(at.x, at.y));
    frame->SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(at.x, at.y));
    frame->SendMessage(WM_LBUTTONUP, 0, MakeLParam(at.x, at.y));
  }
  static void ExpectRect(const RECT& r, const RECT& expected) {
    EXPECT_EQ(r.left, expected.left);
    EXPECT_EQ(r.top, expected.top);
    EXPECT_EQ(r.right, expected.right);
    EXPECT_EQ(r.bottom, expected.bottom);
  }
};

TEST_F(StandardFrameTest, HitCodesAndCursorsOfCaptionButtonsAndEdges) {
  ParentWindow w;
  ASSERT_TRUE(w.CreateEx(0, "Title", kSizable, kNormal, 0, 0));
  // 400 x 300 with a 4-pixel sizing border and a 19-pixel caption: the
  // buttons are 16 x 14, 6 pixels from the top; close ends 2 pixels before
  // the border, 2 pixels apart from maximise, minimise touching it.
  const struct {
    POINT p;  // window coordinates
    LRESULT hit;
    unsigned cursor;  // 0: none set by the frame
  } cases[] = {
      {{200, 10}, HTCAPTION, IDC_ARROW},      {{385, 12}, HTCLOSE, IDC_ARROW},
      {{368, 12}, HTMAXBUTTON, IDC_ARROW},    {{350, 12}, HTMINBUTTON, IDC_ARROW},
      {{377, 12}, HTCAPTION, IDC_ARROW},      {{343, 12}, HTCAPTION, IDC_ARROW},
      {{1, 150}, HTLEFT, IDC_SIZEWE},         {{398, 150}, HTRIGHT, IDC_SIZEWE},
      {{200, 1}, HTTOP, IDC_SIZENS},          {{200, 298}, HTBOTTOM, IDC_SIZENS},
      {{0, 0}, HTTOPLEFT, IDC_SIZENWSE},      {{12, 2}, HTTOPLEFT, IDC_SIZENWSE},
      {{2, 12}, HTTOPLEFT, IDC_SIZENWSE},     {{399, 1}, HTTOPRIGHT, IDC_SIZENESW},
      {{1, 299}, HTBOTTOMLEFT, IDC_SIZENESW}, {{399, 299}, HTBOTTOMRIGHT, IDC_SIZENWSE},
      {{385, 297}, HTBOTTOMRIGHT, IDC_SIZENWSE}, {{200, 150}, HTCLIENT, 0},
  };
  Window* frame = Window::FromHandle(w.FrameHandle());
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
    const RECT r = w.WindowRect();
    EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MakeLParam(r.left + c.p.x, r.top + c.p.y)), c.hit);
    if (c.cursor == 0) continue;
    SetCursor(0);
    frame->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(c.p.x, c.p.y));
    EXPECT_EQ(GetCursor(), LoadStandardCursor(c.cursor));
  }
  const RECT r = w.WindowRect();
  EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MakeLParam(r.right + 10, r.top + 10)), HTNOWHERE);

  // Without a sizing border the edges are border; without the boxes only
  // the close button; without the system menu no button at all.
  const struct {
    std::uint32_t style;
    POINT p;
    LRESULT hit;
  } styles[] = {
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, {1, 150}, HTBORDER},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, {386, 12}, HTCLOSE},
      {WS_POPUP | WS_CAPTION | WS_SYSMENU, {369, 12}, HTCAPTION},
      {WS_POPUP | WS_CAPTION, {386, 12}, HTCAPTION},
  };
  for (const auto& s : styles) {
    ParentWindow v;
    ASSERT_TRUE(v.CreateEx(0, "", s.style | WS_VISIBLE, kNormal, 0, 0));
    const RECT vr = v.WindowRect();
    EXPECT_EQ(v.SendMessage(WM_NCHITTEST, 0, MakeLParam(vr.left + s.p.x, vr.top + s.p.y)), s.hit)
        << s.style << " " << s.p.x;
  }
}

TEST_F(StandardFrameTest, CaptionButtonsMaximiseRestoreMinimiseAndClose) {
  const RECT work = ctl::GetWorkArea();
  ParentWindow w;
  ASSERT_TRUE(w.CreateEx(0, "Title", kSizable, kNormal, 0, 0));
  // Maximise: the work area; WM_SIZE says so; the edges no longer size.
  Click(w, POINT{368, 12});
  EXPECT_TRUE(w.IsZoomed());
  ExpectRect(w.WindowRect(), work);
  ASSERT_FALSE(w.Of(WM_SIZE).empty());
  EXPECT_EQ(w.Of(WM_SIZE).back().wParam, SIZE_MAXIMIZED);
  EXPECT_EQ(w.Of(WM_GETMINMAXINFO).size(), 1u);
  const RECT max = w.WindowRect();
  EXPECT_EQ(w.SendMessage(WM_NCHITTEST, 0, MakeLParam(max.left + 1, max.top + 150)), HTBORDER);
  ExpectRect(w.NormalWindowRect(), kNormal);
  // The same button (now restore) brings the normal rectangle back.
  const int restoreX = RectWidth(work) - 4 - 2 - 16 - 2 - 8;
  Click(w, POINT{restoreX, 12});
  EXPECT_FALSE(w.IsZoomed());
  ExpectRect(w.WindowRect(), kNormal);
  EXPECT_EQ(w.Of(WM_SIZE).back().wParam, SIZE_RESTORED);

  // A double click on the caption toggles too; on a button it is a press.
  DoubleClick(w, POINT{200, 10});
  EXPECT_TRUE(w.IsZoomed());
  DoubleClick(w, POINT{200, 10});
  EXPECT_FALSE(w.IsZoomed());
  ExpectRect(w.WindowRect(), kNormal);

  // Minimise, and restore from the minimised state.
  Click(w, POINT{350, 12});
  EXPECT_TRUE(w.IsIconic());
  w.ShowWindowAs(SW_RESTORE);
  EXPECT_FALSE(w.IsIconic());

  // Releasing away from the close button does nothing; on it, WM_SYSCOMMAND
  // SC_CLOSE becomes WM_CLOSE, which destroys the window by default.
  const POINT away{200, 10};
  Click(w, POINT{385, 12}, &away);
  EXPECT_TRUE(w.Of(WM_CLOSE).empty());
  EXPECT_EQ(GetCapture(), 0u);
  Click(w, POINT{385, 12});
  ASSERT_EQ(w.Of(WM_SYSCOMMAND).size(), 6u);
  EXPECT_EQ(w.Of(WM_SYSCOMMAND).back().wParam, SC_CLOSE);
  EXPECT_EQ(w.Of(WM_CLOSE).size(), 1u);
  EXPECT_EQ(w.Handle(), 0u);
}

TEST_F(StandardFrameTest, CaptionMovesAndEdgesResizeWithinTheWindowsLimits) {
  // A window whose WM_SIZING keeps the width even and WM_GETMINMAXINFO asks
  // for at least 300 x 200.
  class Limited : public ParentWindow {
   public:
    LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
      if (msg == WM_GETMINMAXINFO) {
        reinterpret_cast<MINMAXINFO*>(lParam)->ptMinTrackSize = POINT{300, 200};
        return 0;
      }
      if (msg == WM_SIZING) {
        auto* r = reinterpret_cast<RECT*>(lParam);
        r->right -= RectWidth(*r) % 2;
        edges.push_back(static_cast<int>(wParam));
      }
      return ParentWindow::WindowProc(msg, wParam, lParam);
    }
    std::vector<int> edges;
  } w;
  ASSERT_TRUE(w.CreateEx(0, "Title", kSizable, kNormal, 0, 0));
  // Offscreen the window system can neither move nor resize: the layer
  // follows the mouse messages of the frame window, which holds the capture.
  const POINT moveTo{250, 60};
  Click(w, POINT{200, 10}, &moveTo);
  ExpectRect(w.WindowRect(), RECT{150, 150, 550, 450});
  const POINT widen{419, 150};  // 21 pixels right: an odd width, made even
  Click(w, POINT{398, 150}, &widen);
  ExpectRect(w.WindowRect(), RECT{150, 150, 570, 450});
  ASSERT_FALSE(w.edges.empty());
  EXPECT_EQ(w.edges.back(), WMSZ_RIGHT);
  const POINT shrink{390, 290};  // far past the minimum
  Click(w, POINT{1, 1}, &shrink);
  ExpectRect(w.WindowRect(), RECT{270, 250, 570, 450});
  EXPECT_EQ(w.edges.back(), WMSZ_TOPLEFT);
  EXPECT_EQ(GetCapture(), 0u);
}

TEST_F(StandardFrameTest, TitleAndCaptionButtonsAreShown) {
  ParentWindow w;
  ASSERT_TRUE(w.CreateEx(0, "\x83\x5E\x83\x43\x83\x67\x83\x8B", kSizable, kNormal, 0, 0));  // "タイトル"
  QWidget* frame = WidgetOf(w.FrameHandle());
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(frame->windowTitle(), QString::fromUtf16(u"タイトル"));
  w.SetWindowText("Other");
  EXPECT_EQ(frame->windowTitle(), QString("Other"));

  WindowImage image;
  ASSERT_TRUE(RenderWindow(w.FrameHandle(), &image));
  // The close button: raised face with its glyph in the button text colour.
  EXPECT_EQ(image.Pixel(379, 7), ctl::GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(image.Pixel(390, 12), ctl::GetSysColor(COLOR_BTNFACE));
  int ink = 0;
  for (int y = 6; y < 20; ++y) {
    for (int x = 378; x < 394; ++x) ink += image.Pixel(x, y) == ctl::GetSysColor(COLOR_BTNTEXT) ? 1 : 0;
  }
  EXPECT_GE(ink, 14);  // the two strokes of the cross
  // Minimise and maximise are there too; the caption between is caption colour.
  EXPECT_EQ(image.Pixel(345, 7), ctl::GetSysColor(COLOR_BTNHIGHLIGHT));
  EXPECT_EQ(image.Pixel(361, 7), ctl::GetSysColor(COLOR_BTNHIGHLIGHT));
  const COLORREF caption = image.Pixel(300, 10);
  EXPECT_TRUE(caption == ctl::GetSysColor(COLOR_ACTIVECAPTION) || caption == ctl::GetSysColor(COLOR_INACTIVECAPTION));
}


// A right click on the caption opens the window menu, its items' states
// following the style and the window's state; the command chosen reaches
// the window; 移動 and サイズ変更 follow the pointer until the next click.
TEST_F(StandardFrameTest, CaptionRightClickOpensTheWindowMenu) {
  ParentWindow w;
  ASSERT_TRUE(w.CreateEx(0, "Title", kSizable, kNormal, 0, 0));
  std::vector<ctl::SystemMenuItem> items;
  WPARAM answer = 0;
  ctl::SetSystemMenuResponder([&](const ctl::SystemMenuRequest& r) {
    items = *r.items;
    return answer;
  });
  auto enabled = [&](WPARAM command) {
    for (const auto& item : items)
      if (item.command == command) return item.enabled;
    return false;
  };
  Window* frame = Window::FromHandle(w.FrameHandle());
  auto rightClick = [&](POINT at, WPARAM choice) {
    items.clear();
    answer = choice;
    frame->SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(at.x, at.y));
  };
  rightClick(POINT{200, 150}, SC_CLOSE);  // the client area: no menu
  EXPECT_TRUE(items.empty());
  rightClick(POINT{200, 10}, SC_MAXIMIZE);
  ASSERT_EQ(items.size(), 7u);
  EXPECT_FALSE(enabled(SC_RESTORE));
  for (const WPARAM c : {SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE}) EXPECT_TRUE(enabled(c)) << c;
  EXPECT_TRUE(w.IsZoomed());
  rightClick(POINT{200, 10}, SC_RESTORE);
  EXPECT_FALSE(enabled(SC_MAXIMIZE));
  EXPECT_FALSE(enabled(SC_MOVE));
  EXPECT_FALSE(w.IsZoomed());
  ExpectRect(w.WindowRect(), kNormal);

  rightClick(POINT{200, 10}, SC_SIZE);
  POINT cursor{0, 0};
  GetCursorPos(&cursor);
  const POINT to = frame->ScreenToClient(POINT{cursor.x + 40, cursor.y + 25});
  frame->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(to.x, to.y));
  ExpectRect(w.WindowRect(), RECT{kNormal.left, kNormal.top, kNormal.right + 40, kNormal.bottom + 25});
  frame->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(to.x, to.y));
  frame->SendMessage(WM_LBUTTONUP, 0, MakeLParam(to.x, to.y));
  frame->SendMessage(WM_MOUSEMOVE, 0, MakeLParam(to.x + 50, to.y + 50));
  EXPECT_EQ(w.WindowRect().right, kNormal.right + 40);

  rightClick(POINT{200, 10}, SC_CLOSE);
  EXPECT_EQ(w.Of(WM_CLOSE).size(), 1u);
  ctl::SetSystemMenuResponder(nullptr);
}

}  // namespace
}  // namespace plat::testing

// Owned windows over their owner, read back from a real X server (a private
// Xvfb without a window manager): what the screen shows where a pop-up menu
// or a dialog stands over the main window.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <memory>

#include "platform/controls/control.h"
#include "platform/draw/objects.h"
#include "platform/window/message_loop.h"
#include "platform/window/qt_window.h"
#include "tests/support/xvfb_display.h"

namespace plat::testing {
namespace {

// A top-level window of one colour.
class Solid : public ctl::Control {
 public:
  explicit Solid(COLORREF colour) : colour_(colour) {}
  bool Make(const RECT& rect, HWND owner, bool visible) {
    return CreateEx(0, "", WS_POPUP | (visible ? WS_VISIBLE : 0), rect, owner, 0);
  }

 protected:
  void OnPaint(PaintContext& pc) override { pc.dc->FillRect(GetClientRect(), draw::Brush::Solid(colour_)); }

 private:
  COLORREF colour_;
};

constexpr COLORREF kRed = RGB(255, 0, 0), kGreen = RGB(0, 255, 0), kBlue = RGB(0, 0, 255);

class StackingTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { display_ = new pntest::XvfbDisplay; }
  static void TearDownTestSuite() {
    delete display_;
    display_ = nullptr;
  }
  void SetUp() override {
    if (!display_->ok()) GTEST_SKIP() << display_->error();
    setenv("DISPLAY", display_->name().c_str(), 1);
    setenv("QT_QPA_PLATFORM", "xcb", 1);
    app_ = std::make_unique<Application>();
  }
  void TearDown() override { app_.reset(); }

  // The colour the screen shows at a point.
  static COLORREF OnScreen(POINT p) {
    const QImage image = QGuiApplication::primaryScreen()->grabWindow(0, p.x, p.y, 1, 1).toImage();
    if (image.isNull()) return CLR_INVALID;
    const QRgb c = image.pixel(0, 0);
    return RGB(qRed(c), qGreen(c), qBlue(c));
  }
  // Whether the screen comes to show the colour at the point.
  static bool Shows(POINT p, COLORREF colour) {
    return Application::ProcessEventsUntil([&] { return OnScreen(p) == colour; }, 60000);
  }
  // The main window's native window made anew, as the toolkit does when a
  // child of it needs another kind of surface (a web page): the new one
  // comes up on top of the windows made before it.
  static void RemakeNativeWindow(const ctl::Control& window) {
    QWidget* top = WidgetOf(window.FrameHandle());
    top->hide();
    top->windowHandle()->destroy();
    top->show();
  }

  static pntest::XvfbDisplay* display_;
  std::unique_ptr<Application> app_;
};

pntest::XvfbDisplay* StackingTest::display_ = nullptr;

TEST_F(StackingTest, MenusAndDialogsShowOverTheMainWindowOnTheScreen) {
  Solid main(kRed), menu(kGreen), dialog(kBlue);
  ASSERT_TRUE(main.Make(RECT{0, 0, 600, 400}, 0, true));
  ASSERT_TRUE(Shows(POINT{300, 300}, kRed));
  // The menu is made with the main window and opened now and then.
  ASSERT_TRUE(menu.Make(RECT{100, 100, 250, 200}, main.Handle(), false));
  menu.ShowWindow(true);
  ASSERT_TRUE(Shows(POINT{150, 150}, kGreen));
  menu.ShowWindow(false);
  ASSERT_TRUE(Shows(POINT{150, 150}, kRed));

  // A dialog open over the main window as its native window is made anew.
  ASSERT_TRUE(dialog.Make(RECT{300, 150, 500, 300}, main.Handle(), true));
  ASSERT_TRUE(Shows(POINT{400, 250}, kBlue));

  RemakeNativeWindow(main);
  ASSERT_TRUE(Shows(POINT{300, 350}, kRed));
  EXPECT_TRUE(Shows(POINT{400, 250}, kBlue)) << "the dialog went under the main window";
  menu.ShowWindow(true);
  EXPECT_TRUE(Shows(POINT{150, 150}, kGreen)) << "the menu stays under the main window";
}

}  // namespace
}  // namespace plat::testing

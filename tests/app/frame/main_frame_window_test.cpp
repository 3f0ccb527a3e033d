// The main frame's skinned window with the fixture skin as a custom-frame
// skin: hit codes at its edges, corners and buttons, resizing at an edge
// through the window, the minimum size, the pop-up menus and the picture.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/common/registry_key.h"
#include "app/ui/menus/popup_menu_dlg.h"
#include "app/ui/skin/skin_data.h"
#include "platform/registry/registry.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/frame_test_env.h"
#include "tests/support/gui_environment.h"

namespace frametest {
namespace {

class FrameWindowTest : public FrameTest {
 protected:
  // An offline start with the fixture skin installed as "Cool Black", which
  // draws its own frame.
  CMainFrame& Start() {
    namespace sfs = std::filesystem;
    sfs::copy(PN_SKIN_FIXTURE_DIR, sfs::path(sandbox_->Path("Skin")) / "Cool Black", sfs::copy_options::recursive);
    auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
    EXPECT_TRUE(key && key->SetString("SkinName", "Cool Black"));
    key.reset();
    login_.cancel = true;
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance());
    EXPECT_EQ(app_->CustomFrame(), 1);
    return *app_->MainFrame();
  }
  void TearDown() override {
    if (app_) app_->ExitInstance();
    app_.reset();
    FrameTest::TearDown();
  }
  // Drags with the left button from a client point of the frame by (dx, dy).
  static void Drag(CMainFrame& frame, POINT from, int dx, int dy) {
    const POINT screen = frame.ClientToScreen(from);
    frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(from.x, from.y));
    // The window system cannot resize offscreen: the layer's own resize
    // follows the mouse messages of the captured frame window.
    plat::Window* captured = plat::Window::FromHandle(plat::GetCapture());
    ASSERT_NE(captured, nullptr);
    const POINT to = captured->ScreenToClient(POINT{screen.x + dx, screen.y + dy});
    captured->SendMessage(WM_MOUSEMOVE, MK_LBUTTON, MakeLParam(to.x, to.y));
    captured->SendMessage(WM_LBUTTONUP, 0, MakeLParam(to.x, to.y));
  }
  std::unique_ptr<CNaviApp> app_;
};

TEST_F(FrameWindowTest, HitCodesAtEdgesCornersButtonsAndSurface) {
  CMainFrame& frame = Start();
  const RECT client = frame.GetClientRect();
  const int w = RectWidth(client), h = RectHeight(client);
  // The fixture: a skin button at (20, 6) 64 x 24, the switch button at
  // (0, 0) 48 x 20, corners 5 pixels, left and top edges 4, right and bottom 5.
  const struct {
    POINT p;
    int hit;
    LRESULT nc;  // WM_NCHITTEST: 2 drags the window, 1 elsewhere
  } cases[] = {
      {{0, 0}, 13, 1},        {{4, 3}, 13, 1},         {{w - 1, 0}, 14, 1},     {{0, h - 1}, 16, 1},
      {{w - 1, h - 1}, 17, 1}, {{w - 5, h - 5}, 17, 1}, {{3, h / 2}, 10, 1},     {{w - 5, h / 2}, 11, 1},
      {{w / 2, 3}, 12, 1},     {{w / 2, h - 5}, 15, 1}, {{30, 15}, 50, 1},       {{10, 10}, 50, 1},
      {{150, 15}, 2, 2},       {{w / 2, 4}, 2, 2},      {{w - 6, h / 2}, 2, 2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.p.x) + "," + std::to_string(c.p.y));
    const POINT screen = frame.ClientToScreen(c.p);
    EXPECT_EQ(frame.HitTestFrame(screen), c.hit);
    EXPECT_EQ(frame.SendMessage(WM_NCHITTEST, 0, MakeLParam(screen.x, screen.y)), c.nc);
  }
  // Hovering sets the button's hover state; leaving it sets it back.
  tagSSKINBUTTON* button = nullptr;
  ASSERT_EQ(app_->Skin().GetButton(0, &button), 0);
  frame.HitTestFrame(frame.ClientToScreen(POINT{30, 15}));
  EXPECT_EQ(button->state, 1);
  frame.HitTestFrame(frame.ClientToScreen(POINT{150, 15}));
  EXPECT_EQ(button->state, 0);
}

TEST_F(FrameWindowTest, EdgesResizeTheWindowDownTo800By600) {
  CMainFrame& frame = Start();
  frame.MoveWindow(RECT{10, 10, 910, 710});
  const RECT before = frame.WindowRect();
  // The bottom-right corner follows the pointer.
  Drag(frame, POINT{899, 699}, 50, 40);
  RECT r = frame.WindowRect();
  EXPECT_EQ(r.left, before.left);
  EXPECT_EQ(r.top, before.top);
  EXPECT_EQ(RectWidth(r), 950);
  EXPECT_EQ(RectHeight(r), 740);
  EXPECT_EQ(RectWidth(frame.GetClientRect()), 950);  // no caption or border
  // The top-left corner dragged past the minimum keeps the bottom-right corner.
  Drag(frame, POINT{0, 0}, 400, 400);
  r = frame.WindowRect();
  EXPECT_EQ(r.right, before.left + 950);
  EXPECT_EQ(r.bottom, before.top + 740);
  EXPECT_EQ(RectWidth(r), 800);
  EXPECT_EQ(RectHeight(r), 600);
  EXPECT_EQ(plat::GetCapture(), 0u);
}

TEST_F(FrameWindowTest, PopupMenusExistHiddenWithTheOnlineHelpAddress) {
  CMainFrame& frame = Start();
  ASSERT_NE(frame.TimeMenu(), nullptr);
  ASSERT_NE(frame.HelpMenu(), nullptr);
  EXPECT_EQ(frame.TimeMenu()->MenuKind(), 8);
  EXPECT_EQ(frame.HelpMenu()->MenuKind(), 5);
  ASSERT_NE(frame.HelpMenu()->GetList(), nullptr);
  EXPECT_EQ(frame.HelpMenu()->GetList()->GetDlgCtrlID(), 5041);
  EXPECT_EQ(frame.TimeMenu()->GetList()->GetDlgCtrlID(), 5040);
  frame.HelpMenu()->ShowWindow(true);
  frame.SendMessage(WM_RBUTTONDOWN, MK_RBUTTON, MakeLParam(400, 300));
  EXPECT_FALSE(frame.HelpMenu()->IsWindowVisible());
}

TEST_F(FrameWindowTest, WindowShowsTheFrameStatusPicturesAndRegion) {
  CMainFrame& frame = Start();
  frame.MoveWindow(RECT{0, 0, 800, 600});
  plat::WindowImage image;
  ASSERT_TRUE(plat::RenderWindow(frame.Handle(), &image));
  ASSERT_EQ(image.width, 800);
  // The frame parts' edge colour at the window's border, the fill inside.
  EXPECT_EQ(image.Pixel(0, 300), RGB(30, 50, 90));
  EXPECT_EQ(image.Pixel(799, 300), RGB(30, 50, 90));
  EXPECT_EQ(image.Pixel(5, 300), RGB(58, 96, 150));
  // The skin button in its normal cell; offline, the switch button's
  // offline picture over it at (0, 0).
  EXPECT_EQ(image.Pixel(70, 15), RGB(58, 110, 165));
  EXPECT_EQ(image.Pixel(10, 10), RGB(160, 160, 160));
  // The region covers the whole window (the fixture has no white pixels).
  const plat::draw::Region& region = frame.GetWindowRgn();
  ASSERT_TRUE(static_cast<bool>(region));
  EXPECT_TRUE(region.Contains(0, 0));
  EXPECT_TRUE(region.Contains(799, 599));
  EXPECT_TRUE(plat::SaveWindowImage(frame.Handle(), sandbox_->Path("pelmaro-main.png")));
}

}  // namespace
}  // namespace frametest

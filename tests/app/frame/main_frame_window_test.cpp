// The main frame's skinned window with the fixture skin as a custom-frame
// skin: hit codes at its edges, corners and buttons, resizing at an edge
// through the window, the minimum size, maximising with the fixed-size
// guard, the pop-up menus, the keys and the picture; with the standard skin
// the layer's caption and its buttons.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/common/registered_messages.h"
#include "app/common/registry_key.h"
#include "app/ui/menus/popup_menu_dlg.h"
#include "app/ui/skin/skin_data.h"
#include "platform/controls/system_metrics.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/virtual_keys.h"
#include "platform/window/input.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/app_frame_test.h"
#include "tests/support/gui_environment.h"

// RECT is a global type: its comparison and printing live beside it.
static bool operator==(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
static std::ostream& operator<<(std::ostream& os, const RECT& r) {
  return os << "(" << r.left << "," << r.top << "," << r.right << "," << r.bottom << ")";
}

using namespace plat::literals;

namespace frametest {
namespace {

class FrameWindowTest : public AppFrameTest {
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
  // The bottom-right corner follows the pointer, up to the work area's size.
  const RECT work = plat::ctl::GetWorkArea();
  const int width = std::min(950, static_cast<int>(RectWidth(work)));
  const int height = std::min(740, static_cast<int>(RectHeight(work)));
  Drag(frame, POINT{899, 699}, 50, 40);
  RECT r = frame.WindowRect();
  EXPECT_EQ(r.left, before.left);
  EXPECT_EQ(r.top, before.top);
  EXPECT_EQ(RectWidth(r), width);
  EXPECT_EQ(RectHeight(r), height);
  EXPECT_EQ(RectWidth(frame.GetClientRect()), width);  // no caption or border
  // The top-left corner dragged past the minimum keeps the bottom-right corner.
  Drag(frame, POINT{0, 0}, 400, 400);
  r = frame.WindowRect();
  EXPECT_EQ(r.right, before.left + width);
  EXPECT_EQ(r.bottom, before.top + height);
  EXPECT_EQ(RectWidth(r), 800);
  EXPECT_EQ(RectHeight(r), 600);
  EXPECT_EQ(plat::GetCapture(), 0u);
}

TEST_F(FrameWindowTest, SurfaceDoubleClickMaximisesToTheWorkAreaUnlessTheSkinFixesTheSize) {
  CMainFrame& frame = Start();
  const RECT normal{10, 10, 910, 710};
  frame.MoveWindow(normal);
  const RECT work = plat::ctl::GetWorkArea();
  const auto doubleClick = [&frame] {
    frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(150, 15));
    if (plat::Window* captured = plat::Window::FromHandle(plat::GetCapture())) {
      captured->SendMessage(WM_LBUTTONUP, 0, 0);
    }
    frame.SendMessage(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeLParam(150, 15));
  };
  doubleClick();
  ASSERT_TRUE(frame.IsZoomed());
  EXPECT_EQ(frame.WindowRect(), work);
  // Maximised, the edges neither size nor show sizing cursors.
  frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(0, 0));
  EXPECT_EQ(plat::GetCapture(), 0u);
  doubleClick();
  EXPECT_FALSE(frame.IsZoomed());
  EXPECT_EQ(frame.WindowRect(), normal);
  EXPECT_EQ(frame.NormalRect(), normal);

  // A skin of fixed size: neither the double click nor the system command
  // maximises; a maximise command restores.
  app_->Skin().sizeFixed = 1;
  doubleClick();
  EXPECT_FALSE(frame.IsZoomed());
  frame.SendMessage(WM_SYSCOMMAND, SC_MAXIMIZE, 0);
  EXPECT_FALSE(frame.IsZoomed());
  EXPECT_EQ(frame.WindowRect(), normal);
}

TEST_F(FrameWindowTest, SizeLimitsComeFromTheFramesRules) {
  CMainFrame& frame = Start();
  const RECT work = plat::ctl::GetWorkArea();
  MINMAXINFO info{};
  frame.SendMessage(WM_GETMINMAXINFO, 0, reinterpret_cast<LPARAM>(&info));
  EXPECT_EQ(info.ptMinTrackSize.x, 800);
  EXPECT_EQ(info.ptMinTrackSize.y, 600);
  EXPECT_EQ(info.ptMaxSize.x, RectWidth(work));
  EXPECT_EQ(info.ptMaxPosition.x, work.left);
  // A dragged rectangle keeps at least 800 x 600 by moving the dragged side.
  RECT r{500, 100, 700, 900};
  frame.SendMessage(WM_SIZING, WMSZ_LEFT, reinterpret_cast<LPARAM>(&r));
  EXPECT_EQ(r, (RECT{-100, 100, 700, 900}));
}

TEST_F(FrameWindowTest, EscapeBackAndHelpKeys) {
  CMainFrame& frame = Start();
  const HWND map = frame.MapView().Handle();
  const auto press = [&](UINT vk) { plat::ctl::DispatchKeyMessage(plat::ctl::MSG{map, WM_KEYDOWN, vk, 0}); };
  const struct {
    const char* name;
    bool route, measure;
    int bits, command, iconPlaced;
    UINT key;
    std::vector<std::string> calls;
    int bitsAfter;
  } cases[] = {
      {"Escape clears the route first", true, true, 0x10, -1, 0, VK_ESCAPE, {"route-clear"}, 0x10},
      {"then the measuring points", false, true, 0x10, -1, 0, VK_ESCAPE, {"measure-clear"}, 0x10},
      {"ends memo writing", false, false, 0x10, -1, 0, VK_ESCAPE, {}, 0},
      {"and reopens the favourites after an icon", false, false, 0x10, -1, 1, VK_ESCAPE, {"reopen-favourites"}, 0},
      {"stops moving a favourite", false, false, 0x04 | 0x01, -1, 0, VK_ESCAPE, {}, 0},
      {"ends registering", false, false, 0x01, -1, 0, VK_ESCAPE, {"icon-dialog-off"}, 0},
      {"and own-position publishing", false, false, 0, 32, 0, VK_ESCAPE, {"stop-self-location"}, 0},
      {"Back removes the last route point", true, true, 0, -1, 0, VK_BACK, {"route-back"}, 0},
      {"else the last measuring point", false, true, 0, -1, 0, VK_BACK, {"measure-back"}, 0},
      {"F1 opens the help file", false, false, 0, -1, 0, VK_F1,
       {"shell:" + app_->Settings().GetHelpPath()}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    links_.routeShown = c.route;
    links_.measureShown = c.measure;
    frame.MapView().SetFavoriteMode(c.bits);
    frame.currentCommand = c.command;
    frame.iconPlaced = c.iconPlaced;
    links_.calls.clear();
    press(c.key);
    EXPECT_EQ(links_.calls, c.calls);
    EXPECT_EQ(frame.MapView().GetFavoriteMode(), c.bitsAfter);
    EXPECT_EQ(frame.iconPlaced, 0);
  }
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
  // Leaving the program closes them too.
  frame.TimeMenu()->ShowWindow(true);
  frame.SendMessage(WM_ACTIVATEAPP, 1, 0);
  EXPECT_TRUE(frame.TimeMenu()->IsWindowVisible());
  frame.SendMessage(WM_ACTIVATEAPP, 0, 0);
  EXPECT_FALSE(frame.TimeMenu()->IsWindowVisible());
}

// The standard skin: the layer draws the caption with the product title
// and the buttons the frame's style asks for.
using StandardFrameWindowTest = AppFrameTest;

TEST_F(StandardFrameWindowTest, CaptionButtonsMaximiseRestoreAndClose) {
  login_.cancel = true;
  app_ = MakeApp();
  ASSERT_TRUE(app_->InitInstance());
  ASSERT_EQ(app_->CustomFrame(), 0);
  CMainFrame& frame = *app_->MainFrame();
  frame.ShowWindowAs(SW_RESTORE);
  frame.MoveWindow(RECT{0, 0, 800, 600});
  plat::Window* nc = plat::Window::FromHandle(frame.FrameHandle());
  ASSERT_NE(nc, nullptr);
  const auto click = [&](POINT p) {
    nc->SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(p.x, p.y));
    if (plat::Window* f = plat::Window::FromHandle(frame.FrameHandle())) f->SendMessage(WM_LBUTTONUP, 0, MakeLParam(p.x, p.y));
  };
  // Sizing border 4, caption 19: close at x 774-790, maximise 756-772, minimise 740-756.
  const struct {
    POINT p;
    LRESULT hit;
  } hits[] = {{{782, 12}, HTCLOSE}, {{764, 12}, HTMAXBUTTON}, {{748, 12}, HTMINBUTTON},
              {{400, 12}, HTCAPTION}, {{799, 300}, HTRIGHT}, {{400, 100}, HTCLIENT}};
  for (const auto& h : hits) EXPECT_EQ(frame.SendMessage(WM_NCHITTEST, 0, MakeLParam(h.p.x, h.p.y)), h.hit) << h.p.x;
  const RECT normal = frame.WindowRect();
  click(POINT{764, 12});
  EXPECT_TRUE(frame.IsZoomed());
  EXPECT_EQ(frame.WindowRect(), plat::ctl::GetWorkArea());
  click(POINT{RectWidth(plat::ctl::GetWorkArea()) - 36, 12});
  EXPECT_FALSE(frame.IsZoomed());
  EXPECT_EQ(frame.WindowRect(), normal);
  const HWND hwnd = frame.Handle();
  click(POINT{782, 12});
  EXPECT_FALSE(plat::IsWindow(hwnd));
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

// The layout builds the custom frame's region once per size: a region set
// in between stays for the same size and is replaced for another; a size
// no region can be made for ends the program with the out-of-memory text.
TEST_F(FrameWindowTest, LayoutBuildsTheRegionOncePerSizeAndClosesWithoutOne) {
  CMainFrame& frame = Start();
  frame.MoveWindow(RECT{0, 0, 800, 600});
  shown_.clear();  // the offline start's notice
  const auto layOut = [&](int w, int h) { frame.SendMessage(VornNetForPC_ChangeSkin, static_cast<WPARAM>(w), h); };
  layOut(800, 600);
  frame.SetWindowRgn(plat::draw::Region::Rect(0, 0, 10, 10), false);
  layOut(800, 600);
  EXPECT_FALSE(frame.GetWindowRgn().Contains(400, 300));  // reused: not built again
  layOut(900, 600);
  EXPECT_TRUE(frame.GetWindowRgn().Contains(850, 300));
  EXPECT_EQ(frame.NormalRect(), frame.WindowRect());  // size type 0: the normal rectangle
  EXPECT_TRUE(shown_.empty());

  layOut(0, 600);
  const std::string outOfMemory =
      "メモリ不足のため正常に起動できません。起動中のアプリケーションをいくつか終了させて、再度実行をお願いします。"_sj;
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{outOfMemory});
  EXPECT_EQ(frame.closeState, 2);
  EXPECT_TRUE(plat::HasQueuedMessage(frame.Handle(), WM_CLOSE));
  // Already closing: the message again, no second close.
  plat::Application::ProcessPendingEvents();
  shown_.clear();
  if (plat::IsWindow(frame.Handle())) {
    layOut(0, 600);
    EXPECT_EQ(shown_.size(), 1u);
    EXPECT_FALSE(plat::HasQueuedMessage(frame.Handle(), WM_CLOSE));
  }
}

// The standard frame has no region, whatever was set before.
TEST_F(StandardFrameWindowTest, LayoutSetsNoRegion) {
  login_.cancel = true;
  app_ = MakeApp();
  ASSERT_TRUE(app_->InitInstance());
  CMainFrame& frame = *app_->MainFrame();
  shown_.clear();
  frame.SetWindowRgn(plat::draw::Region::Rect(0, 0, 10, 10), false);
  const RECT client = frame.GetClientRect();
  frame.SendMessage(VornNetForPC_ChangeSkin, static_cast<WPARAM>(RectWidth(client)), RectHeight(client));
  EXPECT_FALSE(static_cast<bool>(frame.GetWindowRgn()));
  EXPECT_TRUE(shown_.empty());
  EXPECT_EQ(frame.closeState, 0);
}

}  // namespace
}  // namespace frametest

// The one-click bar of the main frame: made or not by the skin's tool bar,
// its settings item and shown state, its first position, and the reset of
// a button whose command was refused.
//
// The fixture skin's tool buttons: 0 (4, 4) action 11, 1 (40, 4) action 22,
// each 32 x 28; its tool bar is toolbar.bmp, 120 x 40.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sstream>

#include "app/common/registry_key.h"
#include <QCoreApplication>
#include <QEvent>

#include "app/frame/one_click_bar.h"
#include "platform/draw/bitmap.h"
#include "platform/window/input.h"
#include "platform/window/qt_window.h"
#include "platform/window/window_image.h"
#include "platform/registry/registry.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/app_frame_test.h"

namespace frametest {
namespace {

namespace sfs = std::filesystem;

class OneClickBarTest : public AppFrameTest {
 protected:
  // The fixture skin as "Simple" and "Simple2" (with a tool bar) and,
  // without its tool bar, as "Cool Black".
  void InstallSkins() {
    sfs::copy(PN_SKIN_FIXTURE_DIR, sfs::path(sandbox_->Path("Skin/Simple")), sfs::copy_options::recursive);
    const sfs::path wide = sandbox_->Path("Skin/Simple2");
    sfs::copy(PN_SKIN_FIXTURE_DIR, wide, sfs::copy_options::recursive);
    EditDefinition(wide, [](std::string& xml) {
      const std::size_t bar = xml.find("toolbar.bmp");
      ASSERT_NE(bar, std::string::npos);
      const std::size_t width = xml.find(">120<", bar), height = xml.find(">40<", bar);
      ASSERT_TRUE(width != std::string::npos && height != std::string::npos);
      xml.replace(height, 4, ">52<");
      xml.replace(width, 5, ">160<");
    });
    const sfs::path plain = sandbox_->Path("Skin/Cool Black");
    sfs::copy(PN_SKIN_FIXTURE_DIR, plain, sfs::copy_options::recursive | sfs::copy_options::overwrite_existing);
    EditDefinition(plain, [](std::string& xml) {
      const std::size_t from = xml.find("<Vn_ToolBar>"), to = xml.find("</Vn_ToolBar>");
      ASSERT_TRUE(from != std::string::npos && to != std::string::npos);
      xml.erase(from, to + std::string_view("</Vn_ToolBar>").size() - from);
    });
  }
  // Rewrites a skin folder's definition file.
  static void EditDefinition(const sfs::path& skin, const std::function<void(std::string&)>& edit) {
    std::ifstream in(skin / "Vn-XML.xml", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    in.close();
    std::string xml = text.str();
    edit(xml);
    std::ofstream(skin / "Vn-XML.xml", std::ios::binary | std::ios::trunc) << xml;
  }
  CMainFrame& Start(std::uint32_t firstBoot, std::uint32_t settingFlag, const char* skin = "Simple") {
    auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
    EXPECT_TRUE(key && key->SetDword("FirstBoot", firstBoot) && key->SetDword("SettingFlag", settingFlag) &&
                key->SetString("SkinName", skin));
    key.reset();
    login_.cancel = true;
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance());
    return *app_->MainFrame();
  }
  bool Called(const std::string& what) const {
    return std::find(links_.calls.begin(), links_.calls.end(), what) != links_.calls.end();
  }
};

TEST_F(OneClickBarTest, ASkinToolBarMakesTheBarAndASkinWithoutOneRemovesIt) {
  InstallSkins();
  CMainFrame& frame = Start(0x199, 0x8000);
  ASSERT_EQ(app_->Settings().GetSkinName(), "Simple");
  ASSERT_NE(frame.OneClickBar(), nullptr);
  EXPECT_TRUE(Called("one-click-item-on"));
  EXPECT_TRUE(frame.OneClickBar()->IsVisible());
  // Not the first start: the saved position (ToolBarX 120, ToolBarY 80).
  const RECT at = frame.OneClickBar()->WindowRect();
  EXPECT_EQ(at.left, 120);
  EXPECT_EQ(at.top, 80);
  frame.ShowOneClickBar(false);
  EXPECT_FALSE(frame.OneClickBar()->IsVisible());

  links_.calls.clear();
  ASSERT_TRUE(frame.ChangeSkin("Cool Black"));
  EXPECT_EQ(frame.OneClickBar(), nullptr);
  EXPECT_FALSE(frame.HasOneClickBar());
  EXPECT_TRUE(Called("one-click-item-off"));
  EXPECT_EQ(app_->Settings().Registry().Values().settingFlag & 0x8000, 0);
  frame.ShowOneClickBar(true);  // nothing to show

  // Back to a skin with a tool bar: made again and shown, its settings box
  // checked and the setting on.
  links_.calls.clear();
  ASSERT_TRUE(frame.ChangeSkin("Simple"));
  ASSERT_NE(frame.OneClickBar(), nullptr);
  EXPECT_TRUE(frame.OneClickBar()->IsVisible());
  EXPECT_TRUE(Called("one-click-item-on"));
  EXPECT_TRUE(Called("one-click-item-checked"));
  EXPECT_NE(app_->Settings().Registry().Values().settingFlag & 0x8000, 0);

  // A change between two skins with the bar leaves it as the user set it,
  // in its place, with the new skin's tool-bar size (160 x 52).
  frame.ShowOneClickBar(false);
  const RECT before = frame.OneClickBar()->WindowRect();
  links_.calls.clear();
  ASSERT_TRUE(frame.ChangeSkin("Simple2"));
  ASSERT_NE(frame.OneClickBar(), nullptr);
  EXPECT_FALSE(frame.OneClickBar()->IsVisible());
  EXPECT_FALSE(Called("one-click-item-checked"));
  const RECT after = frame.OneClickBar()->WindowRect();
  EXPECT_EQ(after.left, before.left);
  EXPECT_EQ(after.top, before.top);
  EXPECT_EQ(after.right - after.left, 160);
  EXPECT_EQ(after.bottom - after.top, 52);
}

TEST_F(OneClickBarTest, WithoutAToolBarAtStartNoBarIsMade) {
  InstallSkins();
  CMainFrame& frame = Start(0x199, 0x8000, "Cool Black");
  ASSERT_EQ(app_->Settings().GetSkinName(), "Cool Black");
  EXPECT_EQ(frame.OneClickBar(), nullptr);
  EXPECT_TRUE(Called("one-click-item-off"));
  EXPECT_FALSE(Called("one-click-item-on"));
  EXPECT_EQ(app_->Settings().Registry().Values().settingFlag & 0x8000, 0);
}

TEST_F(OneClickBarTest, TheFirstStartOpensTheBarAtTheProgramsDefaultPosition) {
  InstallSkins();
  CMainFrame& frame = Start(1, 0x8000);
  ASSERT_NE(frame.OneClickBar(), nullptr);
  // PelmaroNavi.ini [DEFAULT] ToolBar=120, from the map's corner beside the
  // palette column, so that the bar covers no palette.
  const RECT at = frame.OneClickBar()->WindowRect();
  const POINT corner = frame.MapView().MapCornerBesideColumn();
  EXPECT_EQ(at.left, corner.x + 120);
  EXPECT_EQ(at.top, corner.y);
}

TEST_F(OneClickBarTest, ARefusedCommandSetsItsButtonBack) {
  InstallSkins();
  CMainFrame& frame = Start(0x199, 0);
  std::vector<int> ran;
  int answer = 0;
  COneClickBar bar(frame.Handle(), [&](int action, const char*, const char*) {
    ran.push_back(action);
    return answer;
  });
  ASSERT_TRUE(bar.Create());
  bar.ShowWindow(true);
  auto click = [&](int downX, int upX) {
    const POINT at = bar.ClientToScreen(POINT{downX, 10});
    bar.SendMessage(WM_NCHITTEST, 0, MakeLParam(at.x, at.y));
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(downX, 10));
    bar.SendMessage(WM_LBUTTONUP, 0, MakeLParam(upX, 10));
  };
  const auto& button0 = *app_->Skin().toolButtons[0];
  click(10, 10);  // refused: the button goes back to normal
  EXPECT_EQ(ran, std::vector<int>{11});
  EXPECT_EQ(button0.state, 0);
  answer = 1;
  click(10, 10);  // run: the button stays hovered
  EXPECT_EQ(ran, (std::vector<int>{11, 11}));
  EXPECT_EQ(button0.state, 1);
  click(10, 45);  // released over another button: nothing runs
  EXPECT_EQ(ran.size(), 2u);
  bar.DestroyWindow();
}

// A clicked button stays lit under the pointer; once the pointer leaves the
// bar (which no longer holds the capture) its normal picture is back. A
// leave while a press holds the capture leaves the pressed button alone.
TEST_F(OneClickBarTest, AClickedButtonIsNormalAgainOnceThePointerLeavesTheBar) {
  InstallSkins();
  CMainFrame& frame = Start(0x199, 0);
  COneClickBar bar(frame.Handle(), [](int, const char*, const char*) { return 1; });
  ASSERT_TRUE(bar.Create());
  bar.ShowWindow(true);
  const auto& button0 = *app_->Skin().toolButtons[0];
  const plat::draw::Bitmap strip = plat::draw::Bitmap::LoadBmp(button0.image);
  ASSERT_TRUE(strip);
  POINT face{-1, -1};  // a point where the normal and hover pictures differ
  for (int y = 0; y < button0.height && face.x < 0; ++y)
    for (int x = 0; x < button0.width && face.x < 0; ++x)
      if (strip.GetPixel(x, y) != strip.GetPixel(button0.width + x, y)) face = POINT{x, y};
  ASSERT_GE(face.x, 0);
  const COLORREF normal = strip.GetPixel(face.x, face.y), hover = strip.GetPixel(button0.width + face.x, face.y);
  const auto shown = [&] {
    plat::Application::ProcessPendingEvents();
    plat::WindowImage image;
    EXPECT_TRUE(plat::RenderWindow(bar.Handle(), &image));
    const POINT at{button0.x + face.x, button0.y + face.y};
    return image.width > at.x && image.height > at.y ? image.Pixel(at.x, at.y) : COLORREF(-1);
  };
  const auto leave = [&] {
    QEvent left(QEvent::Leave);
    QCoreApplication::sendEvent(plat::WidgetOf(bar.Handle()), &left);
    plat::Application::ProcessPendingEvents();
  };
  const LPARAM on = MakeLParam(button0.x + button0.width / 2, button0.y + button0.height / 2);

  bar.SendMessage(WM_MOUSEMOVE, 0, on);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, on);
  bar.SendMessage(WM_LBUTTONUP, 0, on);
  ASSERT_EQ(button0.state, 1);
  ASSERT_EQ(shown(), hover);
  EXPECT_NE(plat::GetCapture(), bar.Handle());
  leave();
  EXPECT_EQ(button0.state, 0);
  EXPECT_EQ(shown(), normal);

  bar.SendMessage(WM_MOUSEMOVE, 0, on);
  bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, on);
  ASSERT_EQ(button0.state, 2);
  leave();
  EXPECT_EQ(button0.state, 2);
  bar.SendMessage(WM_LBUTTONUP, 0, on);
  EXPECT_EQ(button0.state, 1);
  bar.DestroyWindow();
}

TEST_F(OneClickBarTest, TheCloseSavesTheBarsPosition) {
  InstallSkins();
  CMainFrame& frame = Start(0x199, 0x8000);
  frame.closeSettleMs = 0;
  ASSERT_NE(frame.OneClickBar(), nullptr);
  const POINT moved{310, 205};
  frame.OneClickBar()->UpdateLayout(&moved);
  const HWND handle = frame.Handle();
  ASSERT_TRUE(plat::PostMessage(handle, WM_CLOSE, 0, 0));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, 60000));
  const auto key = plat::reg::RegKey::Open(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
  ASSERT_TRUE(key.has_value());
  std::uint32_t x = 0, y = 0;
  ASSERT_TRUE(key->QueryDword("ToolBarX", x) && key->QueryDword("ToolBarY", y));
  EXPECT_EQ(x, 310u);
  EXPECT_EQ(y, 205u);
}

}  // namespace
}  // namespace frametest

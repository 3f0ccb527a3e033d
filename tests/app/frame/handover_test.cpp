// A second start hands its command line to the first; the program shows
// its map view and ends on WM_CLOSE.
#include <gtest/gtest.h>

#include "app/ui/dialogs/message_dlg.h"
#include "platform/dialog/dialog.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/frame_test_env.h"
#include "tests/support/gui_environment.h"

namespace frametest {
namespace {

class HandOverTest : public FrameTest {};

TEST_F(HandOverTest, SecondStartHandsItsCommandLineToTheFirstAndEnds) {
  login_.cancel = true;
  auto first = MakeApp();
  ASSERT_TRUE(first->InitInstance());
  CMainFrame& frame = *first->MainFrame();
  links_.commandLines.clear();

  const std::string line = "1 tokyo second \"502800/128400\"";
  {
    auto second = MakeApp(line);
    EXPECT_FALSE(second->InitInstance());
    EXPECT_EQ(second->MainFrame(), nullptr);
    second->ExitInstance();
  }
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !links_.commandLines.empty(); }, 60000));
  EXPECT_EQ(frame.GetCommandLineText(), line);
  EXPECT_EQ(links_.commandLines, std::vector<std::string>{line});

  // The first instance's lock stays: a third start ends as well.
  auto third = MakeApp("9 1");
  EXPECT_FALSE(third->InitInstance());
  third.reset();
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return links_.commandLines.size() == 2; }, 60000));
  EXPECT_EQ(links_.commandLines[1], "9 1");
  first->ExitInstance();
}

TEST_F(HandOverTest, OpenMessageDialogClosesAndPassesTheCommandLineOn) {
  login_.cancel = true;
  auto first = MakeApp();
  ASSERT_TRUE(first->InitInstance());
  CMainFrame& frame = *first->MainFrame();
  links_.commandLines.clear();
  bool closedByHandOver = false;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog&) {
    EXPECT_TRUE(plat::ipc::SingleInstance::Send(kInstanceName, "7 C:\\file.csv"));
    closedByHandOver = plat::Application::ProcessEventsUntil([&] { return !links_.commandLines.empty(); }, 60000);
    plat::Application::ProcessPendingEvents();  // the dialog's own close
    return -5;
  });
  EXPECT_EQ(frame.ShowMessageBox("busy", MB_OKCANCEL, 0), IDCANCEL);
  EXPECT_TRUE(closedByHandOver);
  EXPECT_EQ(frame.GetCommandLineText(), "7 C:\\file.csv");
  first->ExitInstance();
}

// The handed-over record is read within its length and up to its
// terminator; a record without one is dropped.
TEST_F(HandOverTest, HandedOverTextMustEndWithinItsLength) {
  login_.cancel = true;
  auto first = MakeApp();
  ASSERT_TRUE(first->InitInstance());
  CMainFrame& frame = *first->MainFrame();
  links_.commandLines.clear();
  const char unterminated[] = {'9', ' ', '1'};
  const COPYDATASTRUCT open{0, sizeof unterminated, unterminated};
  frame.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&open));
  const char withTail[] = "9 1\0tail";
  const COPYDATASTRUCT tail{0, sizeof withTail, withTail};
  frame.SendMessage(WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&tail));
  plat::Application::ProcessEventsUntil([&] { return !links_.commandLines.empty(); }, 60000);
  EXPECT_EQ(links_.commandLines, std::vector<std::string>{"9 1"});
  first->ExitInstance();
}

TEST_F(HandOverTest, LockLeftByACrashedStartDoesNotBlock) {
  // A socket file of an instance that died without clean-up.
  const std::string socket = plat::ipc::SingleInstance::SocketPath(kInstanceName);
  ASSERT_TRUE(sandbox_->WriteFile(socket.substr(sandbox_->root().size() + 1), "stale"));
  login_.cancel = true;
  auto app = MakeApp();
  EXPECT_TRUE(app->InitInstance());
  EXPECT_TRUE(plat::ipc::SingleInstance::Send(kInstanceName, "9 1"));
  app->ExitInstance();
}

// The program as main() runs it: start, map view shown, WM_CLOSE ends the
// message loop. (Without a registered map control the view stays empty.)
TEST_F(HandOverTest, ProgramShowsTheMapViewAndEndsOnClose) {
  login_.cancel = true;
  auto app = MakeApp();
  ASSERT_TRUE(app->InitInstance());
  CMainFrame& frame = *app->MainFrame();
  const RECT client = frame.GetClientRect();
  const RECT view = frame.MapView().GetClientRect();
  EXPECT_TRUE(frame.MapView().IsVisible());
  // The view fills the skin's inner rectangle: the fixture's frame parts
  // leave 12 pixels at the sides, 28 at the top and 12 at the bottom.
  EXPECT_EQ(view.right, client.right - 24);
  EXPECT_EQ(view.bottom, client.bottom - 40);
  EXPECT_GT(view.right, 0);
  const HWND handle = frame.Handle();
  ASSERT_TRUE(plat::PostMessage(handle, WM_CLOSE, 0, 0));
  plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, 60000);
  EXPECT_FALSE(plat::IsWindow(handle));
  EXPECT_EQ(app->ExitInstance(), 0);
}


// A second start while the first window is minimised restores it.
TEST_F(HandOverTest, SecondStartRestoresAMinimisedFirstWindow) {
  login_.cancel = true;
  auto first = MakeApp();
  ASSERT_TRUE(first->InitInstance());
  CMainFrame& frame = *first->MainFrame();
  frame.ShowWindowAs(SW_MINIMIZE);
  plat::Application::ProcessPendingEvents();
  ASSERT_TRUE(frame.IsIconic());
  links_.commandLines.clear();
  {
    auto second = MakeApp("2");
    EXPECT_FALSE(second->InitInstance());
    second->ExitInstance();
  }
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !links_.commandLines.empty(); }, 60000));
  EXPECT_FALSE(frame.IsIconic());
  EXPECT_TRUE(frame.IsWindowVisible());
  first->ExitInstance();
}

}  // namespace
}  // namespace frametest

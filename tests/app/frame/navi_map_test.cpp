// The program as a person starts it: the real map control registered in the
// sandbox, a saved login against the local test service, the map of the
// synthetic world drawn in the main window's map view, and a clean end on
// WM_CLOSE.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "app/common/registry_key.h"
#include "app/common/setting_info.h"
#include "app/frame/main_frame.h"
#include "platform/component/registration.h"
#include "platform/fs/fs.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/frame_test_env.h"
#include "tests/app/frame/navi_map_fixture.h"
#include "tests/service/map_data_service.h"
#include "tests/service/weather_service.h"
#include "tests/support/gui_environment.h"
#include "tests/support/synthetic_world.h"

namespace frametest {
namespace {

TEST_F(NaviMapTest, ProgramShowsTheWorldWithTheRealControlAndEndsOnClose) {
  testservice::MapDataService mapData(service_);
  InstallControlAndWorld();

  auto app = MakeApp();
  ASSERT_TRUE(app->InitInstance()) << testing::PrintToString(ShownTexts());
  CMainFrame& frame = *app->MainFrame();
  EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  CVistrel& control = frame.MapView().Vistrel();
  ASSERT_TRUE(control.IsCreated()) << control.LastCreateMessage();
  const plat::Window* controlWindow = plat::Window::FromHandle(control.GetSafeHwnd());
  ASSERT_NE(controlWindow, nullptr);
  EXPECT_EQ(controlWindow->Parent(), frame.MapView().Handle());
  EXPECT_EQ(control.GetLongitude(), pntest::kWorldCentreLon);

  // The frames come from the test service into the cache and the park of
  // the world shows in the main window.
  const HWND handle = frame.Handle();
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return CountPixels(handle, pntest::kWorldParkColor) > 1000; }, 60000));
  int mapRequests = 0;
  for (const auto& r : service_.Requests()) mapRequests += r.path == testservice::kGetMapPath;
  EXPECT_GT(mapRequests, 0);

  ASSERT_TRUE(plat::PostMessage(handle, WM_CLOSE, 0, 0));
  plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, 60000);
  EXPECT_FALSE(plat::IsWindow(handle));
  EXPECT_EQ(app->ExitInstance(), 0);
}

// The map server failing while the program is online: the control switches
// itself offline and says so with its net-mode event, and the whole program
// follows: the communication picture shows offline and the online flag is
// cleared, so the switch to online logs in again.
TEST_F(NaviMapTest, FailedMapRequestWhileOnlineTakesTheProgramOffline) {
  testservice::MapDataService mapData(service_);
  for (const char* path : {testservice::kUsableMapPath, testservice::kRectListPath, testservice::kGetMapPath})
    service_.SetFault(path, testservice::Fault{.cutAfter = 0});  // the answers break off
  InstallControlAndWorld();

  auto app = MakeApp();
  ASSERT_TRUE(app->InitInstance()) << testing::PrintToString(ShownTexts());
  CMainFrame& frame = *app->MainFrame();
  ASSERT_EQ(frame.onlineFlag, 1);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return frame.netStatus == 1; }, 60000));
  EXPECT_EQ(frame.onlineFlag, 0);
  EXPECT_NE(std::find(links_.calls.begin(), links_.calls.end(), "online-buttons-off"), links_.calls.end());

  const HWND handle = frame.Handle();
  ASSERT_TRUE(plat::PostMessage(handle, WM_CLOSE, 0, 0));
  plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, 60000);
  EXPECT_EQ(app->ExitInstance(), 0);
}

TEST_F(NaviMapTest, WeatherTickerRunsOverTheWorldMap) {
  using namespace plat::literals;
  testservice::MapDataService mapData(service_);
  InstallControlAndWorld();
  auto app = MakeApp();
  ASSERT_TRUE(app->InitInstance()) << testing::PrintToString(ShownTexts());
  CMainFrame& frame = *app->MainFrame();
  ASSERT_EQ(frame.onlineFlag, 1);
  const CSettingInfo& settings = app->Settings();
  testservice::WeatherService weather(service_, {settings.GetMapCID(), settings.GetMapSID()});
  weather.SetTexts("晴れ時々くもり　最高気温18度"_sj, "東京都渋谷区神宮前"_sj);

  CMapView& view = frame.MapView();
  ASSERT_EQ(frame.ToggleWeather(false), 1);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !view.TelopWindow().Text().empty(); }, 60000));
  EXPECT_EQ(view.TelopWindow().Text(), "【東京都渋谷区神宮前 周辺の天気】 晴れ時々くもり　最高気温18度"_sj);
  EXPECT_TRUE(view.TelopWindow().IsVisible());
  // The map sits below the ticker's 22 pixels.
  const RECT telop = view.TelopWindow().GetWindowRect();
  const RECT map = plat::ctl::GetWindowRect(view.Vistrel().GetSafeHwnd());
  EXPECT_EQ(telop.bottom - telop.top, 22);
  EXPECT_EQ(map.top, telop.bottom);
  // For a person to look at it (e.g. under Xvfb): the ticker keeps running
  // this many milliseconds more.
  if (const char* hold = std::getenv("PN_TEST_HOLD_MS")) {
    plat::Application::ProcessEventsUntil([] { return false; }, std::atoi(hold));
  }

  ASSERT_EQ(frame.ToggleWeather(false), 1);  // off again
  EXPECT_FALSE(view.TelopWindow().IsVisible());
  const HWND handle = frame.Handle();
  ASSERT_TRUE(plat::PostMessage(handle, WM_CLOSE, 0, 0));
  plat::Application::ProcessEventsUntil([&] { return !plat::IsWindow(handle); }, 60000);
}

}  // namespace
}  // namespace frametest

// The main frame and the map view in the program as it runs, in the orders
// of events a person makes: the line switched while answers are on their
// way, a palette closed by another one's button, the buttons' states after
// their work, the item menu's commands on the map. Every step is a click
// on the program's own controls.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/common/registered_messages.h"
#include "app/route/route_search_page.h"
#include "app/route/route_windows.h"
#include "platform/window/virtual_keys.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/service/route_service.h"
#include "tests/service/search_service.h"

namespace frametest {
namespace {

constexpr int kRouteTool = 2;
constexpr int kOnlineHalf = 1, kOfflineHalf = 2;
constexpr int kEventsLon = pntest::kWorldCentreLon, kEventsLat = pntest::kWorldCentreLat;

// The program with the route and search services.
class ProgramEventsTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    routes_ = std::make_unique<testservice::RouteService>(service_);
    search_ = std::make_unique<testservice::SearchService>(service_);
  }
  void TearDown() override {
    release_ = true;
    ProgramTest::TearDown();
    search_.reset();
    routes_.reset();
  }

  CMainFrame& StartOnline() {
    CMainFrame& frame = Start(true);
    EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
    return frame;
  }

  CRouteSearchPage* RoutePage() {
    CRouteWindows* windows = links_.Route().Windows();
    return windows != nullptr ? windows->Search() : nullptr;
  }

  // The route tool opened with its button (unless open), two points clicked
  // on the map and the double click that searches.
  void SearchRoute(CMainFrame& frame) {
    if (!links_.Route().Visible()) ClickFrameButton(frame, kRouteTool);
    plat::Application::ProcessPendingEvents();
    ASSERT_NE(RoutePage(), nullptr);
    ClickMap(frame, MapPoint(frame, kEventsLon - 4000, kEventsLat));
    DoubleClickMap(frame, MapPoint(frame, kEventsLon + 4000, kEventsLat + 2000));
    ASSERT_TRUE(RoutePage()->IsSearching());
  }

  bool WaitForRouteAnswer() {
    return plat::Application::ProcessEventsUntil([&] { return !RoutePage()->IsSearching(); }, 60000);
  }

  // The route service holds its answers until released.
  void HoldRouteAnswers() {
    testservice::Fault hold;
    hold.afterHandler = [this] {
      arrived_ = true;
      for (int i = 0; i < 6000 && !release_; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    };
    service_.SetFault(testservice::RouteService::kCarPath, hold);
  }

  std::unique_ptr<testservice::RouteService> routes_;
  std::unique_ptr<testservice::SearchService> search_;
  std::atomic<bool> arrived_{false}, release_{false};
};

// Going offline while the route panes are open: an idle route (searched or
// not) is cleared, as its points can no longer be searched; a search on its
// way is left and its answer still shows the route.
TEST_F(ProgramEventsTest, GoingOfflineClearsAnIdleRouteAndLeavesARunningSearch) {
  CMainFrame& frame = StartOnline();
  ASSERT_NO_FATAL_FAILURE(SearchRoute(frame));
  ASSERT_TRUE(WaitForRouteAnswer());
  ASSERT_TRUE(RoutePage()->IsRoutePresent()) << testing::PrintToString(ShownTexts());

  ClickSwitchHalf(frame, kOfflineHalf);
  ASSERT_EQ(frame.onlineFlag, 0);
  EXPECT_FALSE(RoutePage()->IsRoutePresent());
  EXPECT_LE(frame.MapView().Vistrel().GetRubberPointNum(), 0);

  ClickSwitchHalf(frame, kOnlineHalf);
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  HoldRouteAnswers();
  ASSERT_NO_FATAL_FAILURE(SearchRoute(frame));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return arrived_.load(); }, 60000));
  ClickSwitchHalf(frame, kOfflineHalf);
  ASSERT_EQ(frame.onlineFlag, 0);
  EXPECT_TRUE(RoutePage()->IsSearching());
  release_ = true;
  ASSERT_TRUE(WaitForRouteAnswer());
  EXPECT_TRUE(RoutePage()->IsRoutePresent());
}

// Escape during a route search whose answer is already on its way: the
// search ends there, and the answer that arrives afterwards shows nothing.
TEST_F(ProgramEventsTest, AnAnswerOnItsWayAfterEscapeShowsNoRoute) {
  CMainFrame& frame = StartOnline();
  ASSERT_NO_FATAL_FAILURE(SearchRoute(frame));
  // The answer is posted to the route pane, and not yet handed to it.
  const HWND page = RoutePage()->Handle();
  for (int i = 0; i < 6000 && !plat::HasQueuedMessage(page, VornNetForPC_GetRouteInfo); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  ASSERT_TRUE(plat::HasQueuedMessage(page, VornNetForPC_GetRouteInfo));

  PressKey(frame.MapView().Vistrel().GetSafeHwnd(), VK_ESCAPE);
  for (int i = 0; i < 3; ++i) plat::Application::ProcessPendingEvents();
  EXPECT_FALSE(RoutePage()->IsSearching());
  EXPECT_FALSE(RoutePage()->IsRoutePresent());
}

// The offline half, then the online half, clicked before the logout answer
// of the offline switch was handed over: that answer belongs to the session
// that ended, and the program goes on with the new one.
TEST_F(ProgramEventsTest, ALogoutAnswerOfTheLastSessionDoesNotEndTheProgram) {
  CMainFrame& frame = StartOnline();
  const HWND window = frame.Handle();
  ClickSwitchHalf(frame, kOfflineHalf);
  ASSERT_EQ(frame.onlineFlag, 0);
  ClickSwitchHalf(frame, kOnlineHalf);
  for (int i = 0; i < 3; ++i) plat::Application::ProcessPendingEvents();
  ASSERT_TRUE(plat::IsWindow(window));
  EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(frame.loggedIn, 1);
}

}  // namespace
}  // namespace frametest

// Phone route images on a real display (a private Xvfb managed by openbox):
// while the map of an image waits for a silent map service, the progress
// window goes on taking the person's clicks, which come through the X
// server as the person makes them.
#include <gtest/gtest.h>

#include <QTimer>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/frame/map_view.h"
#include "app/route/route_image_dlgs.h"
#include "app/route/route_image_writer.h"
#include "app/route/route_search_page.h"
#include "app/route/route_windows.h"
#include "app/ui/dialogs/message_dlg.h"
#include "platform/controls/control.h"
#include "platform/dialog/dialog.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/app/frame/program_on_screen.h"
#include "tests/service/map_data_service.h"
#include "tests/service/route_service.h"
#include "tests/support/display_environment.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kRouteToolAction = 2;
constexpr int kAnswerWaitMs = 60000;
constexpr int kProgressText = 1759;  // the progress dialog's line above its counter

class RouteImagesOnScreen : public ProgramOnScreenTest {
 protected:
  void SetUp() override {
    ProgramOnScreenTest::SetUp();
    if (ready_) routes_ = std::make_unique<testservice::RouteService>(service_);
  }
  void TearDown() override {
    ProgramOnScreenTest::TearDown();
    routes_.reset();
  }

  CRouteSearchPage& Page() { return *links_.Route().Windows()->Search(); }
  // The program online with a car route searched by three clicks.
  void StartWithRoute() {
    ASSERT_TRUE(sandbox_->WriteFile("Bin/ScaleInfo.ini", "5000,1,g,1\r\n25000,5001,h,1\r\n100000,25001,j,3\r\n"));
    CMainFrame& frame = Start(true);
    ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
    frame.RunToolButton(kRouteToolAction, 5);
    plat::Application::ProcessPendingEvents();
    ASSERT_NE(links_.Route().Windows(), nullptr);
    control_ = frame.MapView().Vistrel().GetSafeHwnd();
    ClickWindowAt(control_, FromCentre(control_, -100, -50));
    ClickWindowAt(control_, FromCentre(control_, 50, 70));
    DoubleClickWindowAt(control_, FromCentre(control_, 150, -20));
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !Page().IsSearching(); }, kAnswerWaitMs));
    ASSERT_TRUE(Page().IsRoutePresent()) << testing::PrintToString(ShownTexts());
  }

  std::unique_ptr<testservice::RouteService> routes_;
  HWND control_ = 0;
};

// 中止 clicked while an image's map waits for the map service's answer: the
// progress window takes the click at once and says it is stopping; once
// the answer comes the run ends as stopped, told as no failure.
TEST_F(RouteImagesOnScreen, StopIsTakenWhileTheMapWaitsForTheService) {
  ASSERT_NO_FATAL_FAILURE(StartWithRoute());
  const std::string folder = sandbox_->Path("phone");
  ASSERT_TRUE(plat::fs::MakeDirectories(folder));
  testservice::HeldAnswer held;
  bool finished = false, clicked = false, released = false, stopShownInWait = false;
  std::chrono::steady_clock::time_point clickedAt;
  plat::dlg::SetModalDialogResponder([&](plat::dlg::Dialog& d) {
    if (auto* settings = dynamic_cast<CRouteMapSettingDlg*>(&d)) {
      settings->FolderEdit().SetWindowText(folder);
      settings->NameEdit().SetWindowText("route");
      plat::SendMessage(d.Handle(), WM_COMMAND, IDOK, 0);
      return IDCANCEL;
    }
    if (dynamic_cast<CRouteMapConfirmDlg*>(&d) != nullptr) {
      service_.SetFault(testservice::kRectListPath, held.Hold());  // the map service falls silent
      return IDOK;
    }
    if (auto* progress = dynamic_cast<CRouteMapProgressDlg*>(&d)) {
      // The person's click on 中止 once a map request waits; the answer is
      // let go once the window said it stops, or after a while.
      QTimer tick;
      QObject::connect(&tick, &QTimer::timeout, [&] {
        if (released) return;
        if (!clicked && held.Reached()) {
          const RECT r = progress->GetDlgItemControl(IDCANCEL)->WindowRect();
          clicked = pntest::Xdotool(pntest::DisplayEnvironment::Name(),
                                    {"mousemove", std::to_string((r.left + r.right) / 2),
                                     std::to_string((r.top + r.bottom) / 2), "click", "1"});
          clickedAt = std::chrono::steady_clock::now();
          return;
        }
        if (!clicked) return;
        stopShownInWait = progress->GetDlgItemControl(kProgressText)->GetWindowText() == "中止処理中・・・"_sj;
        if (stopShownInWait || std::chrono::steady_clock::now() - clickedAt > std::chrono::seconds(5)) {
          released = true;
          held.Release();
        }
      });
      tick.start(20);
      finished = plat::Application::ProcessEventsUntil([&] { return progress->Done(); }, kAnswerWaitMs);
      return -2;
    }
    if (auto* box = dynamic_cast<CMessageDlg*>(&d)) shown_.push_back(Shown{box->Line(0) + box->Line(1), box->Type()});
    return IDOK;
  });
  links_.Route().RouteMenuCommand(1, 0);
  service_.ClearFault(testservice::kRectListPath);
  held.Release();
  ASSERT_TRUE(clicked) << "no map request waited";
  EXPECT_TRUE(stopShownInWait) << "Stop was not taken while the map waited";
  EXPECT_TRUE(finished);
  EXPECT_TRUE(ShownTexts().empty()) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(app_->MainFrame()->onlineFlag, 1);
}

}  // namespace
}  // namespace frametest

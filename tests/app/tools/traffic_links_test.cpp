// The main frame's traffic with the real map control over the synthetic
// world, against the traffic CGI of the local test service: the traffic
// menu's current traffic, the fetch-by-time dialog, and a failing service.
#include "app/frame/links/traffic_links.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/common/registered_messages.h"
#include "app/frame/main_frame.h"
#include "platform/controls/control_messages.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/navi_map_fixture.h"
#include "tests/service/map_data_service.h"
#include "tests/service/traffic_service.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;

namespace frametest {
namespace {

class TrafficLinksTest : public NaviMapTest {
 protected:
  // The program up over the world, with the traffic links attached and the
  // frame's traffic answers handed to them.
  CMainFrame& Start() {
    mapData_ = std::make_unique<testservice::MapDataService>(service_);
    trafficService_ = std::make_unique<testservice::TrafficService>(service_);
    InstallControlAndWorld();
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance()) << testing::PrintToString(ShownTexts()) << testing::PrintToString(links_.calls);
    CMainFrame& frame = *app_->MainFrame();
    traffic_.Attach(&frame);
    links_.onTrafficAnswer = [this](int code, int source) { traffic_.OnGetVICSInfo(code, source); };
    links_.onTrafficClose = [this] { traffic_.CloseDialogs(); };
    links_.onTrafficMenu = [this](int item) { traffic_.OpenMenuItem(item); };
    return frame;
  }

  // The traffic service on an https service of its own, which the service
  // table names for it (every other service stays on the plain one). The
  // accounts and environment move to the https service too: they go over
  // https both when the settings ask for it (`secureFlag`: SecureFlag 1) and
  // when they name no choice (the install registry's SecureFlag is removed).
  void UseSecureTraffic(bool secureFlag) {
    secure_ = std::make_unique<testservice::TestService>(testservice::TestService::Scheme::Https);
    ASSERT_TRUE(secure_->Start());
    const std::string secureHost = "127.0.0.1:" + std::to_string(secure_->Port());
    testservice::AccountOptions options = testservice::ProgramAccountOptions();
    options.vicsHost = secureHost;
    options.tableHost = accounts_->Host();
    secureAccounts_ = std::make_unique<testservice::AccountService>(*secure_, options);
    secureAccounts_->AddAccount(kUser, kPassword);
    const std::string authHost = secureHost;
    if (!secureFlag) {
      // Neither the install's registry nor Serverinfo.ini names a choice.
      auto machine = plat::reg::RegKey::Open(plat::reg::Hive::LocalMachine, kProgramRegistryKey);
      ASSERT_TRUE(machine.has_value());
      machine->DeleteValue("SecureFlag");
    }
    secureTraffic_ = std::make_unique<testservice::TrafficService>(*secure_);
    const std::string ini =
        "[NETINFO]\r\nAuth_CID=10001\r\nAuth_SID=20001\r\nVICSAuth_CID=0001000070\r\nVICSAuth_SID=00400\r\n"
        "Env_CID=10005\r\nEnv_SID=20005\r\nMyBox_CID=10004\r\nMyBox_SID=20004\r\n[SERVERINFO]\r\n" +
        std::string(secureFlag ? "SecureFlag=1\r\n" : "") + "Auth_Server=" + authHost +
        "\r\nAuth_SecureServer=" + authHost + "\r\nEnv_Server=" + authHost +
        "\r\nTrustedCAFile=" + secure_->CaFile() +
        "\r\n[VERSION]\r\nClientVersion=615\r\n[CGI]\r\nlogin=login_test\r\nlogout=user_logout\r\n[LOG]\r\ninilog=0\r\n";
    ASSERT_TRUE(sandbox_->WriteFile("Bin/Serverinfo.ini", ini));
  }

  // Current traffic from the menu reaches the https service alone.
  void ExpectOneFetchOverHttps() {
    CMainFrame& frame = Start();
    ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
    traffic_.OpenMenuItem(0);
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return StatShown(); }, 60000))
        << testing::PrintToString(ShownTexts());
    EXPECT_EQ(TrafficRequestsOf(*secure_), 1);
    EXPECT_EQ(TrafficRequests(), 0);
    EXPECT_EQ(traffic_.Store().DataFiles().size(), 1u);
  }

  void TearDown() override {
    links_.onTrafficAnswer = nullptr;
    links_.onTrafficClose = nullptr;
    links_.onTrafficMenu = nullptr;
    CloseProgram(app_.get());
    secureTraffic_.reset();
    secureAccounts_.reset();
    if (secure_) secure_->Stop();
    NaviMapTest::TearDown();
  }

  int TrafficRequests() { return TrafficRequestsOf(service_); }
  static int TrafficRequestsOf(testservice::TestService& service) {
    const auto requests = service.Requests();
    return static_cast<int>(std::count_if(requests.begin(), requests.end(), [](const auto& r) {
      return r.path == testservice::TrafficService::kPath;
    }));
  }

  bool StatShown() {
    return traffic_.StatDialog() != nullptr && traffic_.StatDialog()->Handle() != 0 &&
           traffic_.StatDialog()->IsWindowVisible();
  }

  std::unique_ptr<testservice::MapDataService> mapData_;
  std::unique_ptr<testservice::TrafficService> trafficService_;
  std::unique_ptr<CNaviApp> app_;
  CTrafficLinks traffic_;
  std::unique_ptr<testservice::TestService> secure_;
  std::unique_ptr<testservice::AccountService> secureAccounts_;
  std::unique_ptr<testservice::TrafficService> secureTraffic_;
};

// Current traffic from the traffic menu: one request for the visible area,
// the world's file given to the control, the ticker on, the statistics
// dialog with the data time; closing it drops the ticker.
TEST_F(TrafficLinksTest, CurrentTrafficReachesTheControlTickerAndDialog) {
  CMainFrame& frame = Start();
  ASSERT_TRUE(frame.MapView().Vistrel().IsCreated());
  // The time menu's first item, as the menu posts it to the main window.
  ASSERT_TRUE(plat::PostMessage(frame.Handle(), VornNetForPC_SelectMenu, 8, 0));
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return StatShown(); }, 60000))
      << testing::PrintToString(ShownTexts());
  EXPECT_EQ(TrafficRequests(), 1);
  EXPECT_EQ(traffic_.Mode(), 0);
  ASSERT_EQ(traffic_.Store().DataFiles().size(), 1u);
  EXPECT_TRUE(frame.MapView().IsVicsTelopShown());
  EXPECT_NE(frame.MapView().VicsTelopWindow().Handle(), 0);
  EXPECT_EQ(traffic_.StatDialog()->Heading().GetWindowText(), "渋滞情報提供時間"_sj);
  EXPECT_EQ(traffic_.StatDialog()->DataTime().GetWindowText(), "2026/12/14 09:35 現在"_sj);
  EXPECT_TRUE(traffic_.StatDialog()->FetchButton().IsEnabled());

  // Printing hides the dialogs and the ticker and brings them back.
  traffic_.ShowWindows(false);
  traffic_.ShowTicker(false);
  EXPECT_FALSE(traffic_.StatDialog()->IsWindowVisible());
  traffic_.ShowWindows(true);
  traffic_.ShowTicker(true);
  EXPECT_TRUE(traffic_.StatDialog()->IsWindowVisible());

  // Going offline closes the traffic dialogs and switches the ticker off.
  frame.GoOffline();
  EXPECT_FALSE(StatShown());
  EXPECT_FALSE(frame.MapView().IsVicsTelopShown());
}

// The statistics dialog's "閉じる" drops the ticker and the traffic mode.
TEST_F(TrafficLinksTest, ClosingTheStatisticsDialogEndsTheTrafficDisplay) {
  CMainFrame& frame = Start();
  traffic_.OpenMenuItem(0);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return StatShown(); }, 60000))
      << testing::PrintToString(ShownTexts());
  ASSERT_TRUE(frame.MapView().IsVicsTelopShown());
  plat::ctl::Control* close = traffic_.StatDialog()->GetDlgItemControl(vics_ids::kStatClose);
  ASSERT_NE(close, nullptr);
  close->SendMessage(BM_CLICK, 0, 0);
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(traffic_.StatDialog()->Handle(), 0);
  EXPECT_FALSE(frame.MapView().IsVicsTelopShown());
  EXPECT_EQ(traffic_.Mode(), -1);
}

// Traffic at a time from the fetch-by-time dialog: the world's mesh is
// fetched for the chosen time, the statistics heading follows, and the
// ticker stays off; a second fetch of the same time takes the stored mesh
// without asking the service.
TEST_F(TrafficLinksTest, TimeFetchUsesTheStoreTheSecondTime) {
  Start();
  traffic_.OpenMenuItem(1);
  ASSERT_NE(traffic_.TimeDialog(), nullptr);
  ASSERT_NE(traffic_.TimeDialog()->Handle(), 0);
  traffic_.OpenMenuItem(1);  // open: only focused
  traffic_.TimeDialog()->OnFetch();
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return StatShown(); }, 60000))
      << testing::PrintToString(ShownTexts());
  const int asked = TrafficRequests();
  EXPECT_GE(asked, 1);
  EXPECT_EQ(traffic_.Mode(), 1);
  EXPECT_EQ(traffic_.StatDialog()->Heading().GetWindowText(), "渋滞統計提供時間"_sj);
  EXPECT_FALSE(app_->MainFrame()->MapView().IsVicsTelopShown());
  EXPECT_TRUE(traffic_.TimeDialog()->FetchButton().IsEnabled());

  traffic_.TimeDialog()->OnFetch();
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(TrafficRequests(), asked);
  EXPECT_EQ(traffic_.StatDialog()->Heading().GetWindowText(), "渋滞統計提供時間"_sj);
}

// The traffic request carries the account's identities: it goes over https
// whether the settings ask for it or name no choice; nothing is asked over
// plain http. (The install of the other tests says SecureFlag 0: http.)
TEST_F(TrafficLinksTest, SecureSettingFetchesOverHttps) {
  ASSERT_NO_FATAL_FAILURE(UseSecureTraffic(true));
  ExpectOneFetchOverHttps();
}

TEST_F(TrafficLinksTest, UnsetSecureSettingFetchesOverHttps) {
  ASSERT_NO_FATAL_FAILURE(UseSecureTraffic(false));
  ExpectOneFetchOverHttps();
}

// A refusing service: one message from the table, the statistics dialog
// closed, nothing given to the control.
TEST_F(TrafficLinksTest, RefusedFetchShowsTheMessageAndClosesTheDialog) {
  Start();
  trafficService_->SetStatus(0x4020003);
  traffic_.OpenMenuItem(0);
  const std::string refused = "サービス未提供です。"_sj;
  ASSERT_TRUE(plat::Application::ProcessEventsUntil(
      [&] {
        const auto texts = ShownTexts();
        return std::find(texts.begin(), texts.end(), refused) != texts.end();
      },
      20000))
      << testing::PrintToString(ShownTexts());
  EXPECT_FALSE(StatShown());
  EXPECT_TRUE(traffic_.Store().DataFiles().empty());
  EXPECT_FALSE(traffic_.Fetch()->Running());
}

}  // namespace
}  // namespace frametest

// The map view's weather ticker and address lookups against the local test
// service, with the recording stand-in of the map control.
#include <dlfcn.h>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/frame/map_view.h"
#include "platform/component/registration.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/frame/fake_vistrel/fake_vistrel.h"
#include "tests/support/links/map_view_frame_double.h"
#include "tests/app/service/service_fixture.h"
#include "tests/app/service/service_table_fixture.h"
#include "tests/service/weather_service.h"

using namespace plat::literals;
using plat::component::Value;

namespace {

class WeatherTelopTest : public servicetest::ServiceClientTest {
 protected:
  void SetUp() override {
    ServiceClientTest::SetUp();
    // Comes before the view is created, since the view needs the control's class to be registered
    // in order to host it.
    ASSERT_TRUE(plat::component::RegisterServer(PN_FAKE_VISTREL_PATH, plat::reg::Hive::CurrentUser).ok());
    // The helper's own fatal checks only leave the helper, so this wrapper is needed to stop SetUp
    // as well.
    ASSERT_NO_FATAL_FAILURE(servicetest::LoadServiceTable(table_, *settings_, accounts_->ServiceTableText()));
    weather_ = std::make_unique<testservice::WeatherService>(service_);
    weather_->SetTexts(sunny_, address_);
    frame_ = std::make_unique<linkstest::RecordingMapViewFrame>(*table_);
    view_ = std::make_unique<CMapView>(*settings_, *frame_);
    ASSERT_TRUE(parent_.Create(0, RECT{0, 0, 1000, 700}, WS_VISIBLE));
    ASSERT_TRUE(view_->Create(parent_.Handle(), RECT{0, 0, 1000, 700}, WS_CHILD | WS_VISIBLE));
    void* library = dlopen(PN_FAKE_VISTREL_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library, nullptr);
    auto set = reinterpret_cast<pntest::fake_vistrel::SetPropertyFunction>(
        dlsym(library, pntest::fake_vistrel::kSetPropertySymbol));
    Value lon = Value::Long(503000000), lat = Value::Long(128000000);
    // Property 1 is the longitude and 2 the latitude. The two values differ, so a request that
    // swaps them can be told apart.
    ASSERT_EQ(set(1, &lon), 0);
    ASSERT_EQ(set(2, &lat), 0);
    // Gives back only the reference taken by dlopen above; the view's control still holds the
    // library.
    dlclose(library);
    // Forgets requests made while the view was being created, so Paths() begins with the test's
    // own.
    service_.ClearRequests();
  }
  // The view is destroyed before its parent window, and its object is released while the frame and
  // the service table it works with still exist. The weather service goes before the base fixture
  // that owns the server.
  void TearDown() override {
    view_->Destroy();
    parent_.Destroy();
    view_.reset();
    weather_.reset();
    ServiceClientTest::TearDown();
  }
  std::vector<std::string> Paths() const {
    std::vector<std::string> paths;
    for (const auto& r : service_.Requests()) paths.push_back(r.path);
    return paths;
  }
  // Pumps until the requests reached the service and their answers the view.
  void Settle(std::size_t requests) {
    // Waits at least 10 ms a round, about four seconds in all, and stops early once enough
    // requests have arrived. Running out of rounds is not reported here, so callers compare
    // Paths() themselves.
    for (int i = 0; i < 400 && service_.Requests().size() < requests; ++i) {
      plat::Application::ProcessPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Goes on pumping for about half a second, which lets the answers reach the view and also
    // gives an unwanted extra request time to show up.
    for (int i = 0; i < 50; ++i) {
      plat::Application::ProcessPendingEvents();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }

  const std::string sunny_ = "晴れ"_sj, address_ = "東京都千代田区"_sj;
  std::unique_ptr<CMapServiceTable> table_;
  std::unique_ptr<testservice::WeatherService> weather_;
  std::unique_ptr<linkstest::RecordingMapViewFrame> frame_;
  std::unique_ptr<CMapView> view_;
  plat::Window parent_;
};

constexpr const char* kArea = testservice::WeatherService::kAreaPath;
constexpr const char* kWeather = testservice::WeatherService::kWeatherPath;

// Both requesters begin with the same address request, so the view has to remember who asked: the
// ticker continues with the weather, while the mail lookup ends by passing on the address.
TEST_F(WeatherTelopTest, EachRequesterGoesOnWithItsOwnChain) {
  const std::string shown = "【"_sj + address_ + " 周辺の天気】 "_sj + sunny_;
  struct Case {
    const char* name;
    bool ticker;  // the ticker started, else a map-link point looked up
    std::vector<std::string> paths;
    std::string telopText;
    std::size_t mails;
  };
  const Case cases[] = {
      {"the ticker's address asks for the weather and is never mailed", true, {kArea, kWeather}, shown, 0},
      {"the mail's address is mailed and never asks for the weather", false, {kArea}, "", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_.ClearRequests();
    frame_->links.mailed.clear();
    // The view is shared by the cases. The ticker left on by the first one is switched off here,
    // before the mail lookup starts.
    if (view_->IsTelopShown()) {
      ASSERT_EQ(view_->ToggleWeatherTelop(0), 1);
    }
    if (c.ticker) {
      ASSERT_EQ(view_->ToggleWeatherTelop(0), 1);
    } else {
      // This point differs from the map centre set in SetUp, so mailing the centre by mistake
      // would fail the checks below.
      view_->LookUpMailAddress(504000000, 129000000);
    }
    Settle(c.paths.size());
    EXPECT_EQ(Paths(), c.paths);
    for (const auto& r : service_.Requests()) {
      // The weather of the map centre, latitude and longitude each in its place.
      if (r.path == kWeather) {
        EXPECT_NE(r.body.find("lttd=128000000"), std::string::npos) << r.body;
        EXPECT_NE(r.body.find("lgtd=503000000"), std::string::npos) << r.body;
      }
    }
    EXPECT_EQ(view_->TelopWindow().Text(), c.telopText);
    EXPECT_EQ(view_->IsTelopShown(), c.ticker);
    EXPECT_EQ(view_->TelopWindow().IsVisible(), c.ticker);  // the second case switched the first's off
    if (c.ticker) {
      const RECT telop = view_->TelopWindow().GetWindowRect();
      EXPECT_EQ(telop.bottom - telop.top, 22);
    }
    // An ASSERT, because the checks below read the first entry of the list.
    ASSERT_EQ(frame_->links.mailed.size(), c.mails);
    if (c.mails == 1) {
      EXPECT_EQ(frame_->links.mailed[0].lon, 504000000);
      EXPECT_EQ(frame_->links.mailed[0].lat, 129000000);
      EXPECT_EQ(frame_->links.mailed[0].name, address_);
    }
  }
}

TEST_F(WeatherTelopTest, AnAddressWithoutWeatherAndALateWeatherAnswer) {
  weather_->SetTexts("", address_);
  ASSERT_EQ(view_->ToggleWeatherTelop(0), 1);
  // Two requests are expected, the address and then the weather. An empty forecast still shows the
  // heading with the address.
  Settle(2);
  EXPECT_EQ(view_->TelopWindow().Text(), "【"_sj + address_ + " 周辺の天気】 "_sj);
  // Switched off, a weather answer that still arrives changes nothing.
  ASSERT_EQ(view_->ToggleWeatherTelop(0), 1);
  // Delivers the weather message by hand after the ticker is off, standing for an answer that was
  // already on its way.
  view_->SendMessage(VornNetForPC_WeatherInfo, 2110000, 0);
  EXPECT_EQ(view_->TelopWindow().Text(), "");
  EXPECT_FALSE(view_->IsTelopShown());
}

// The service's failure codes, and an answer cut short, show as failures
// where the weather goes, never as an empty forecast.
TEST_F(WeatherTelopTest, AFailedWeatherIsToldInTheTicker) {
  const std::string head = "【"_sj + address_ + " 周辺の天気】 "_sj;
  const struct {
    const char* name;
    std::string answer;
    std::string shown;
  } cases[] = {
      {"the database out of reach", "02119000\t0\t0\n", "データベースへのアクセスができません。"_sj},
      {"a server error", "02117000\t0\t0\n", "サーバへのアクセスに失敗しました。"_sj},
      {"an answer cut inside its text", "02110000\t1\t1\n" + sunny_.substr(0, 3), "サーバへのアクセスに失敗しました。"_sj},
      {"a weather", "02110000\t1\t1\n" + sunny_ + "\n", sunny_},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    weather_->SetAnswer(kWeather, c.answer);
    // Switching off empties the text. Otherwise the wait below would end at once on the previous
    // case's text.
    if (view_->IsTelopShown()) ASSERT_EQ(view_->ToggleWeatherTelop(0), 1);
    service_.ClearRequests();
    ASSERT_EQ(view_->ToggleWeatherTelop(0), 1);
    // Waits for the first text that is not empty, so heading and weather have to be set together;
    // a heading shown alone would end the wait too early.
    EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !view_->TelopWindow().Text().empty(); }, 60000));
    EXPECT_EQ(view_->TelopWindow().Text(), head + c.shown);
  }
}

TEST_F(WeatherTelopTest, FloatingToolsMoveBelowTheTickerAndBack) {
  view_->Move(RECT{0, 50, 1000, 650});  // the main window's client reaches 50 below the view
  frame_->links.floating.clear();
  ASSERT_EQ(view_->ToggleWeatherTelop(0), 1);
  // Guards the back() calls below, which need at least one recorded move.
  ASSERT_FALSE(frame_->links.floating.empty());
  EXPECT_EQ(frame_->links.floating.back().first.x, 15);
  // The usual offset of 15 plus the ticker's height of 22.
  EXPECT_EQ(frame_->links.floating.back().first.y, 37);
  EXPECT_EQ(frame_->links.floating.back().second, 650);
  ASSERT_EQ(view_->ToggleWeatherTelop(0), 1);
  EXPECT_EQ(frame_->links.floating.back().first.y, 15);
}

TEST_F(WeatherTelopTest, RefusedWhilePrintingAndWithoutASession) {
  view_->SetCurrentPalette(palette_code::kPrint);
  EXPECT_EQ(view_->ToggleWeatherTelop(1), 0);
  ASSERT_EQ(frame_->messages.size(), 1u);
  EXPECT_EQ(frame_->messages[0],
            "印刷コマンドを実行中は、お天気テロップは使用できません。\r\n印刷コマンドを終了し、再度実行してください。"_sj);
  EXPECT_FALSE(view_->IsTelopShown());
  // Clears the printing state, so the second refusal can come only from the missing session.
  view_->SetCurrentPalette(palette_code::kNone);
  frame_->session = false;
  EXPECT_EQ(view_->ToggleWeatherTelop(0), 0);
  EXPECT_FALSE(view_->IsTelopShown());
  // Asks for no requests and so only pumps for the fixed time, giving a wrongly sent request the
  // chance to arrive.
  Settle(0);
  EXPECT_TRUE(service_.Requests().empty());
}

TEST_F(WeatherTelopTest, AnAuthenticationFailureClosesTheProgram) {
  // Sends the failed address answer straight to the view, without a request to the service. The
  // program is told to close once, and nothing is mailed.
  view_->SendMessage(VornNetForPC_AreaAddress, 4017000, 1);
  EXPECT_EQ(frame_->forcedCloses, 1);
  ASSERT_EQ(frame_->messages.size(), 1u);
  EXPECT_EQ(frame_->messages[0], "認証エラーが発生しました。アプリを終了します。"_sj);
  EXPECT_TRUE(frame_->links.mailed.empty());
}

}  // namespace

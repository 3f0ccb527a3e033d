// The program as it runs, going offline and online and changing the
// account: what each switch does to the palettes and the one-click bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>

#include "app/favorites/store/local_contents.h"
#include "app/favorites/palette/mybox_palette.h"
#include "app/frame/one_click_bar.h"
#include "app/frame/tool_buttons.h"
#include "app/route/route_condition_page.h"
#include "app/route/route_templates.h"
#include "app/route/route_windows.h"
#include "app/search/facility_search_page.h"
#include "app/search/near_facility_page.h"
#include "app/search/search_palette.h"
#include "app/search/station_search_page.h"
#include "platform/fs/fs.h"
#include "platform/sync/sync.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/window/window_image.h"
#include "tests/app/frame/program_clicks.h"
#include "tests/app/frame/program_fixture.h"
#include "tests/app/frame/served_probe.h"
#include "tests/service/map_data_service.h"
#include "tests/service/mybox_service.h"
#include "tests/service/search_service.h"
#include "tests/service/weather_service.h"
#include "tests/support/gui_environment.h"

using namespace plat::literals;

namespace frametest {
namespace {

constexpr int kSearchPalette = 1, kRouteSearch = 2, kFavouritesPalette = 9;
constexpr int kMapCodePage = 5;
constexpr char kOtherUser[] = "hanako", kOtherPassword[] = "pw2";

// The program with the search service, and favourites that belong to the
// signed-in account, as the demo's service keeps them.
class ProgramOnlineTest : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    search_ = std::make_unique<testservice::SearchService>(service_);
    search_->SetIconGenres({{"01000", "飲食"_sj, "01001", "ラーメン"_sj, ""}, {"01000", "飲食"_sj, "01002", "カフェ"_sj, ""}});
    accounts_->AddAccount(kOtherUser, kOtherPassword);
    myBox_ = std::make_unique<testservice::MyBoxService>(
        service_, [accounts = accounts_.get()](const std::string& aid) -> std::optional<std::string> {
          for (const char* user : {kUser, kOtherUser})
            if (!aid.empty() && accounts->MapSessionOf(user) == aid) return std::string(user);
          return std::nullopt;
        });
  }
  void TearDown() override {
    ProgramTest::TearDown();
    search_.reset();
  }

  CSearchPalette* SearchPalette() { return links_.Search().Palette(); }
  CMyBoxPalette* FavouritesPalette() { return links_.MyBoxPalette().Palette(); }
  // The state of the one-click bar's first button of an action (-1: none).
  int OneClickState(int action) const {
    for (const auto& button : app_->Skin().toolButtons)
      if (button->actionId == action) return button->state;
    return -1;
  }

  // A favourite of the signed-in user in the program's store.
  void AddFavourite(const char* title) {
    tagSMYBOXADD add{};
    auto set = [](auto& field, const char* text) { std::strncpy(field, text, sizeof field - 1); };
    set(add.gnrcd, "A0100");
    set(add.subgnr, "01");
    set(add.mkid, "0101");
    set(add.title, title);
    add.lon = pntest::kWorldCentreLon;
    add.lat = pntest::kWorldCentreLat;
    ASSERT_NE(links_.FavouritesStore(), nullptr);
    // Nothing changes the store under the start's sync: the test waits for
    // its end, as the program's own windows do.
    CMainFrame* frame = app_->MainFrame();
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([frame] { return !frame->IsSyncRunning(); }, 60000));
    ASSERT_EQ(links_.FavouritesStore()->AddObject(add), 1);
  }

  std::unique_ptr<testservice::SearchService> search_;
};

// Going offline ends the search palette's server pages.
TEST_F(ProgramOnlineTest, GoingOfflineTurnsTheSearchPaletteToItsOfflinePage) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  frame.RunToolButton(kSearchPalette, 5);
  plat::Application::ProcessPendingEvents();  // the palette's first answers
  ASSERT_NE(SearchPalette(), nullptr);
  ASSERT_NE(SearchPalette()->CurrentKind(), kMapCodePage);

  frame.GoOffline();
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(SearchPalette()->CurrentKind(), kMapCodePage);
  EXPECT_EQ(SearchPalette()->GetLineState(), 1);
}

// A line lost (as the map control or a session check reports it) drops
// the palettes' server connections; going online again brings them back
// and gives the one-click bar's line buttons back, whatever state the
// offline time left them in.
TEST_F(ProgramOnlineTest, ALostLineDropsTheConnectionsAndGoingOnlineEnablesTheBar) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  frame.RunToolButton(kSearchPalette, 5);
  ASSERT_NE(SearchPalette(), nullptr);
  ASSERT_EQ(SearchPalette()->IsServerConnected(), 1);

  frame.SetNetStatus(1);
  EXPECT_EQ(frame.onlineFlag, 0);
  EXPECT_EQ(SearchPalette()->IsServerConnected(), 0);
  EXPECT_EQ(frame.favouritesUsable, 0);

  ASSERT_NE(frame.OneClickBar(), nullptr);
  for (int action : {22, 12, 32, 36}) frame.OneClickBar()->Buttons().SetButtonState(action, 3);
  frame.GoOnline();
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  for (int action : {22, 12, 32, 36}) EXPECT_EQ(OneClickState(action), 0) << action;
  EXPECT_EQ(SearchPalette()->GetLineState(), 0);
  EXPECT_EQ(SearchPalette()->IsServerConnected(), 1);
  EXPECT_EQ(frame.favouritesUsable, 1);
}

// A map request that fails (a service still starting) switches the map
// control offline between the start and the end of its download: the
// program goes offline with it and shows it is offline, its online
// commands greyed, and going online logs in again and gives them back.
TEST_F(ProgramOnlineTest, AfterTheMapsLineIsLostTheProgramShowsOfflineAndGoesOnlineAgain) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  CVistrelEvents& view = frame.MapView();  // as the map control's events reach it
  view.OnBeginNetAccessVistrel();
  view.OnChangeNetModeVistrel(0);
  view.OnEndNetAccessVistrel();
  EXPECT_EQ(frame.onlineFlag, 0);
  EXPECT_EQ(frame.netStatus, 1);  // the picture says offline too
  const std::size_t logins = service_.RequestCount();
  frame.GoOnline();
  EXPECT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(frame.netStatus, 0);
  EXPECT_GT(service_.RequestCount(), logins);
  for (const int action : {33, 34}) EXPECT_NE(ButtonState(action), toolbutton::kDisabled) << action;
}

// The weather ticker after going offline and online again asks with the
// new session (the service has ended the first one, and answers it as an
// authentication error, which would end the program).
TEST_F(ProgramOnlineTest, TheWeatherAfterGoingOnlineAgainUsesTheNewSession) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  CSettingInfo& settings = frame.App().Settings();
  testservice::WeatherService weather(service_, {settings.GetMapCID(), settings.GetMapSID()});
  weather.SetSessions([this](const std::string& aid) { return !aid.empty() && accounts_->MapSessionOf(kUser) == aid; });
  const std::string first = accounts_->MapSessionOf(kUser);
  ClickSwitchHalf(frame, 2);
  ASSERT_EQ(frame.onlineFlag, 0) << testing::PrintToString(ShownTexts());
  ClickSwitchHalf(frame, 1);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  ASSERT_NE(accounts_->MapSessionOf(kUser), first);
  shown_.clear();
  ClickOneClickButton(frame, 22);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil(
      [&] { return frame.MapView().TelopWindow().Text().find("sunny") != std::string::npos || !shown_.empty(); },
      60000));
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
  EXPECT_EQ(frame.closeState, 0);
}

// A weather request that gets no answer of the service (another server's
// page in its place, an answer cut off) says so on the ticker, after the
// address of the map centre, and the weather button is no longer pressed;
// the ticker runs on and nothing closes.
TEST_F(ProgramOnlineTest, AWeatherRequestWithoutTheServicesAnswerSaysSoOnTheTicker) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  CSettingInfo& settings = frame.App().Settings();
  testservice::WeatherService weather(service_, {settings.GetMapCID(), settings.GetMapSID()});
  weather.SetTexts("晴れ"_sj, "東京都千代田区"_sj);
  const std::string failed = "【東京都千代田区 周辺の天気】 サーバへのアクセスに失敗しました。"_sj;
  const struct {
    const char* name;
    std::optional<std::string> page;
    std::optional<testservice::Fault> fault;
    std::string text;
  } cases[] = {
      {"a maintenance page", "<html>\n<body>Under maintenance</body>\n</html>\n", std::nullopt, failed},
      {"an answer cut off", std::nullopt, testservice::Fault{.cutAfter = 0}, failed},
      {"the service's answer", std::nullopt, std::nullopt, "【東京都千代田区 周辺の天気】 晴れ"_sj},
  };
  CMapView& view = frame.MapView();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    weather.SetAnswer(testservice::WeatherService::kWeatherPath, c.page);
    if (c.fault) {
      service_.SetFault(testservice::WeatherService::kWeatherPath, *c.fault);
    } else {
      service_.ClearFault(testservice::WeatherService::kWeatherPath);
    }
    shown_.clear();
    ClickOneClickButton(frame, 22);
    ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return !view.TelopWindow().Text().empty(); }, 60000));
    EXPECT_EQ(view.TelopWindow().Text(), c.text);
    EXPECT_TRUE(view.TelopWindow().IsVisible());
    EXPECT_NE(OneClickState(22), 2);  // no longer pressed
    EXPECT_EQ(ShownTexts(), std::vector<std::string>{});
    EXPECT_EQ(frame.closeState, 0);
    EXPECT_EQ(frame.onlineFlag, 1);
    ASSERT_EQ(frame.ToggleWeather(false), 1);  // off again
    ASSERT_FALSE(view.IsTelopShown());
  }
}

// A nearby search that fails after an earlier one succeeded: the page's
// answer tells the failure before the line down takes the program offline
// (the line-down notice no longer arrives first and drops that answer).
TEST_F(ProgramOnlineTest, AFailedNearbySearchAfterASuccessfulOneIsTold) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  frame.RunToolButton(kSearchPalette, 5);
  CSearchPalette* palette = SearchPalette();
  ASSERT_NE(palette, nullptr);
  CNearPoiSearchPage& near = *palette->NearPage();
  const auto& genres = palette->FacilityPage()->GenreList();
  const int cafe = near.Tree().FindChild(genres, "01000", "01002");
  const int noodles = near.Tree().FindChild(genres, "01000", "01001");
  ASSERT_GE(cafe, 0);
  ASSERT_GE(noodles, 0);
  near.ToggleGenre(cafe);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return near.IsBusy() == 0; }, 60000));
  ASSERT_GT(near.Total(), 0);

  service_.SetFault(testservice::SearchService::PathOf("NearPOI2"),
                    testservice::Fault{.page = "<html><body>Under maintenance</body></html>\n"});
  shown_.clear();
  near.ToggleGenre(noodles);
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return !shown_.empty(); }, 60000));
  plat::Application::ProcessPendingEvents();
  const std::vector<std::string> told = ShownTexts();
  EXPECT_TRUE(std::any_of(told.begin(), told.end(),
                          [](const std::string& t) { return t.find("サーバへのアクセスに失敗しました。"_sj) != std::string::npos; }))
      << testing::PrintToString(told);
  EXPECT_EQ(near.IsBusy(), 0);
  // The tick made for the failed search goes; the earlier results keep theirs and their caption.
  EXPECT_FALSE(near.Tree().Items()[static_cast<std::size_t>(noodles)].checked);
  EXPECT_TRUE(near.Tree().Items()[static_cast<std::size_t>(cafe)].checked);
  EXPECT_EQ(near.GetView().caption, "検索結果："_sj);
}

// A re-login as another user leaves nothing of the last one on screen: the
// nearby and station searches' results and their icons, and the favourites
// palette.
TEST_F(ProgramOnlineTest, AnAccountChangeEmptiesTheSearchResultsAndTheFavourites) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  frame.RunToolButton(kSearchPalette, 5);
  ASSERT_NE(SearchPalette(), nullptr);
  CNearPoiSearchPage& near = *SearchPalette()->NearPage();
  const int cafe = near.Tree().FindChild(SearchPalette()->FacilityPage()->GenreList(), "01000", "01002");
  ASSERT_GE(cafe, 0);
  near.ToggleGenre(cafe);
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return near.IsBusy() == 0; }, 60000));
  ASSERT_GT(near.Total(), 0);
  CStationSearchPage& stations = *SearchPalette()->StationPage();
  stations.SearchAroundCentre();
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return stations.IsBusy() == 0; }, 60000));
  ASSERT_FALSE(stations.AroundResults().empty());

  ASSERT_NO_FATAL_FAILURE(AddFavourite("taro's place"));
  frame.RunToolButton(kFavouritesPalette, 5);
  ASSERT_NE(FavouritesPalette(), nullptr);
  plat::Application::ProcessEventsUntil([&] { return FavouritesPalette()->FolderPage()->List().GetCount() > 0; }, 60000);
  ASSERT_GT(FavouritesPalette()->FolderPage()->List().GetCount(), 0);

  login_.act = [](CLoginDlg& d) {
    d.IdEdit().SetWindowText(kOtherUser);
    d.PasswordEdit().SetWindowText(kOtherPassword);
  };
  frame.Relogin();
  plat::Application::ProcessPendingEvents();
  ASSERT_EQ(frame.GetUserID(), kOtherUser) << testing::PrintToString(ShownTexts());
  EXPECT_TRUE(near.Groups().empty());
  EXPECT_EQ(near.Total(), 0);
  EXPECT_EQ(near.ResultTreeControl().GetCount(), 0u);
  EXPECT_TRUE(stations.AroundResults().empty());
  // The palette shows the new account's favourites (none) once its sync ends.
  for (CMyBoxListBox* list : {&FavouritesPalette()->FolderPage()->List(), &FavouritesPalette()->DatePage()->List()})
    for (int row = 0; row < list->GetCount(); ++row) EXPECT_EQ(list->RowRecord(row), nullptr) << row;
}

// The favourites service's answers set the favourites palette's busy state
// (its organise button) and the probe of a reconnect clears it; ending a
// favourite edit loads the genre list again once an account change has
// emptied it, and the palette's genre tree with it.
TEST_F(ProgramOnlineTest, FavouritesAnswersSetThePalettesBusyStateAndAnEditLoadsTheGenres) {
  waitForSync_ = true;  // the start's sync brings the service's genres into the store
  CMainFrame& frame = Start(true);
  waitForSync_ = false;
  ASSERT_NE(links_.FavouritesStore(), nullptr);
  ASSERT_FALSE(links_.FavouritesStore()->Genres().empty()) << testing::PrintToString(ShownTexts());
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  ASSERT_NO_FATAL_FAILURE(AddFavourite("taro's place"));
  frame.RunToolButton(kFavouritesPalette, 5);
  plat::Application::ProcessPendingEvents();
  ASSERT_NE(FavouritesPalette(), nullptr);
  plat::ctl::Button& organise = FavouritesPalette()->Button(mybox_ids::kOrganize);

  ASSERT_TRUE(frame.UpdateMyBoxState());
  EXPECT_TRUE(organise.IsEnabled());
  constexpr int kServiceDisabled = 3030001, kSuccess = 3000000;  // categories 03 and 00
  EXPECT_EQ(frame.CheckServerResult(kServiceDisabled, "prefix"), 0);
  EXPECT_FALSE(organise.IsEnabled());
  EXPECT_EQ(frame.favouritesUsable, 0);
  EXPECT_EQ(frame.CheckServerResult(kSuccess, "prefix"), 1);
  EXPECT_FALSE(organise.IsEnabled());
  EXPECT_TRUE(frame.UpdateMyBoxState());
  EXPECT_TRUE(organise.IsEnabled());
  EXPECT_EQ(frame.favouritesUsable, 1);

  CMyBoxGenreTree& genreTree = FavouritesPalette()->GenrePage()->Tree();
  frame.ClearFavoriteViews();
  ASSERT_TRUE(links_.IsGenreListEmpty());
  ASSERT_EQ(genreTree.GetCount(), 0);
  EXPECT_TRUE(frame.EndFavoriteEdit());
  EXPECT_FALSE(links_.IsGenreListEmpty());
  EXPECT_GT(genreTree.GetCount(), 0);
  EXPECT_EQ(FavouritesPalette()->Genres().GetGenreCount(true), 1);
}

// The favourites palette's genre and keyword trees draw the genre icons of
// the program's set beside their genres: the service's genre of the
// favourite carries icon code 1101, the set's second cell.
TEST_F(ProgramOnlineTest, TheFavouritesGenreTreesDrawTheGenreIcons) {
  // The start's sync brings the service's genres into the store (a sync
  // dialog closed at once stops it, maybe before the genres came).
  waitForSync_ = true;
  CMainFrame& frame = Start(true);
  waitForSync_ = false;
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  ASSERT_NE(links_.FavouritesStore(), nullptr);
  ASSERT_FALSE(links_.FavouritesStore()->Genres().empty()) << testing::PrintToString(ShownTexts());
  ASSERT_NO_FATAL_FAILURE(AddFavourite("taro's place"));
  frame.RunToolButton(kFavouritesPalette, 5);
  plat::Application::ProcessPendingEvents();
  CMyBoxPalette* palette = FavouritesPalette();
  ASSERT_NE(palette, nullptr);
  const uint32_t rgb = vistrel::tools::GenreCellColour(2);
  const COLORREF icon = RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
  const auto iconPixels = [icon](const plat::Window& tree) {
    plat::WindowImage image;
    EXPECT_TRUE(plat::RenderWindow(tree.Handle(), &image));
    return std::count(image.pixels.begin(), image.pixels.end(), icon);
  };

  palette->ShowTab(CMyBoxPalette::kGenreTab);
  CMyBoxGenreTree& genres = palette->GenrePage()->Tree();
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return iconPixels(genres) > 0; }, 60000));

  palette->ShowTab(CMyBoxPalette::kKeywordTab);
  CMyBoxKeywordPage& keyword = *palette->KeywordPage();
  keyword.Keyword().SetWindowText("taro");
  keyword.OnSearch();
  CMyBoxGenreTree& found = keyword.Tree();
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return found.GetCount() > 1; }, 60000));
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return iconPixels(found) > 0; }, 60000));
}

// A favourites request that failed for the login or the line is reported
// to the search palette: a favourites code of a double login ("0301") ends
// the program; any other ends the palette's searches and goes offline.
TEST_F(ProgramOnlineTest, AFailedFavouritesRequestEndsThePaletteOrTheProgram) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  // The favourites client's session probe, answered with a code of choice.
  std::string code;
  service_.Route("GET", "/cgi-bin/GetDetailInfo.cgi",
                 [&code](const testservice::RecordedRequest&) { return testservice::Reply(200, "v4detail\a" + code + "\a0\a"); });

  code = testservice::kMyBoxSessionGone;
  frame.UpdateMyBoxState();
  ASSERT_EQ(frame.MyBox().GetResultCode(), code);
  shown_.clear();
  links_.ReportSearchError();
  plat::Application::ProcessPendingEvents();
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"通信中にエラーが発生しました。検索パレットを終了します。"_sj});
  EXPECT_EQ(frame.onlineFlag, 0);
  EXPECT_EQ(frame.closeState, 0);

  code = testservice::kMyBoxAuthFailed;  // "03010001"
  frame.UpdateMyBoxState();
  ASSERT_EQ(frame.MyBox().GetResultCode(), code);
  shown_.clear();
  links_.ReportSearchError();
  plat::Application::ProcessPendingEvents();
  EXPECT_TRUE(shown_.empty()) << testing::PrintToString(ShownTexts());
  EXPECT_EQ(frame.closeState, 2);
}

// The one-click bar's genre buttons are the genres its nearby search knows:
// a button's genre is searched around the map centre, a genre of the
// facility list that no button carries is refused.
TEST_F(ProgramOnlineTest, TheOneClickGenreButtonsAreTheGenresOfTheOneClickSearch) {
  auto button = std::make_shared<tagSSKINTOOLBUTTON>();
  button->actionId = 37;
  std::strcpy(button->genre, "01000");
  std::strcpy(button->subGenre, "01002");
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  ASSERT_NE(frame.OneClickBar(), nullptr);
  app_->Skin().toolButtons.push_back(button);

  shown_.clear();
  frame.RunOneClickButton(37, "01000", "01002");
  ASSERT_NE(SearchPalette(), nullptr);
  CNearPoiSearchPage& near = *SearchPalette()->NearPage();
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return near.IsBusy() == 0; }, 60000));
  EXPECT_TRUE(shown_.empty()) << testing::PrintToString(ShownTexts());
  EXPECT_GT(near.Total(), 0);

  frame.RunOneClickButton(37, "01000", "01001");
  EXPECT_EQ(ShownTexts(), std::vector<std::string>{"該当するジャンルがありませんでした。"_sj});
}

// A start offline with no usable-map list kept (a new install: the cache
// holds no "Usable.dat") gets the list when it goes online, and the map
// comes from the map server.
TEST_F(ProgramOnlineTest, GoingOnlineAfterAnOfflineStartWithoutUsableMapsLoadsTheMap) {
  CMainFrame& frame = Start(false);
  ASSERT_EQ(frame.onlineFlag, 0);
  const std::string usable = sandbox_->Path("cache/MapData_P2/Usable.dat");
  ASSERT_FALSE(plat::fs::Exists(usable));
  login_.cancel = false;
  frame.GoOnline();
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  EXPECT_TRUE(MapShowsThePark(frame.MapView().Vistrel().GetSafeHwnd()));
  EXPECT_TRUE(plat::fs::IsFile(usable));
}

// The same start and the map server slow with its usable-map list: going
// online holds up no window meanwhile, and the map comes with the list.
TEST_F(ProgramOnlineTest, GoingOnlineLeavesTheWindowsServedWhileTheUsableMapsAreSlow) {
  CMainFrame& frame = Start(false);
  ASSERT_EQ(frame.onlineFlag, 0);
  ServedProbe probe;
  ASSERT_TRUE(probe.Create(0, RECT{0, 0, 40, 30}, WS_POPUP));
  testservice::HeldAnswer held;
  std::atomic<bool> servedWhileHeld{false};
  testservice::Fault fault = held.Hold();
  fault.afterHandler = [&, hold = fault.afterHandler] {
    plat::PostMessage(probe.Handle(), ServedProbe::kPoke, 0, 0);
    servedWhileHeld = probe.served.Wait(20000) == plat::WaitResult::Signalled;
    hold();
  };
  service_.SetFault(testservice::kUsableMapPath, fault);
  login_.cancel = false;
  frame.GoOnline();
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  EXPECT_TRUE(plat::Application::ProcessEventsUntil([&] { return held.Reached(); }, 60000));
  held.Release();
  service_.ClearFault(testservice::kUsableMapPath);
  EXPECT_TRUE(servedWhileHeld);
  EXPECT_TRUE(MapShowsThePark(frame.MapView().Vistrel().GetSafeHwnd()));
  EXPECT_TRUE(plat::fs::IsFile(sandbox_->Path("cache/MapData_P2/Usable.dat")));
}

// The route panes follow the line: going offline disables the conditions
// pane's choices, going online gives them back.
TEST_F(ProgramOnlineTest, TheRouteConditionsFollowTheLine) {
  CMainFrame& frame = Start(true);
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  frame.RunToolButton(kRouteSearch, 5);
  plat::Application::ProcessPendingEvents();
  CRouteWindows* route = links_.Route().Windows();
  ASSERT_NE(route, nullptr);
  plat::ctl::Control* priority = route->Conditions()->GetDlgItemControl(route_ids::kPriority);
  ASSERT_NE(priority, nullptr);
  ASSERT_TRUE(priority->IsEnabled());

  frame.GoOffline();
  plat::Application::ProcessPendingEvents();
  EXPECT_FALSE(priority->IsEnabled());
  frame.GoOnline();
  ASSERT_EQ(frame.onlineFlag, 1) << testing::PrintToString(ShownTexts());
  EXPECT_TRUE(priority->IsEnabled());
}

}  // namespace
}  // namespace frametest

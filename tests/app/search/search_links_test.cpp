// The search palette in the running frame: the search tool button opens it
// in the palette column and closes it again, offline on the MapCode page,
// and the palette's close button releases the tool button. Online against
// the local test service, the one-click genre buttons search the genres
// around the map centre and their results reach the map control.
#include "app/frame/links/search_links.h"

#include <filesystem>

#include "app/common/registry_key.h"
#include "app/frame/main_frame.h"
#include "app/frame/one_click_bar.h"
#include "app/search/near_facility_page.h"
#include "app/frame/links/update_links.h"
#include "platform/registry/registry.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "tests/app/frame/frame_test_env.h"
#include "tests/app/frame/navi_map_fixture.h"
#include "tests/service/search_service.h"
#include "tests/support/gui_environment.h"
#include "app/search/address_search_page.h"
#include "app/ui/skin/skin_data.h"

using namespace plat::literals;

namespace frametest {
namespace {

// The recording links with the search palette's own part, which reaches
// the palette column as the program's links have it.
class SearchTestLinks : public linkstest::RecordingFrameLinksWith<CSearchLinks> {
 public:
  void ShowPalette(int palette, bool show) override {
    RecordingFrameLinksWith::ShowPalette(palette, show);
    ShowColumnPalette(palette, show);
  }
  plat::Window* PaletteWindow(int palette) override { return ColumnPaletteWindow(palette); }
};

class SearchLinksTest : public FrameTest {
 protected:
  void TearDown() override {
    if (app_) {
      app_->ExitInstance();
      app_.reset();
    }
    FrameTest::TearDown();
  }
  // Starts offline with the search tool button at the top left.
  CMainFrame& Start() {
    login_.cancel = true;
    app_ = std::make_unique<CNaviApp>(std::string(), search_);
    search_.AttachApp(app_.get());
    EXPECT_TRUE(app_->InitInstance());
    auto& buttons = app_->Skin().buttons;
    buttons.clear();
    auto b = std::make_shared<tagSSKINBUTTON>();
    b->actionId = 1;
    b->x = 0, b->y = 0, b->width = 10, b->height = 10;
    buttons.push_back(b);
    return *app_->MainFrame();
  }
  void Click(CMainFrame& frame) {
    frame.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(5, 5));
    frame.SendMessage(WM_LBUTTONUP, 0, MakeLParam(5, 5));
  }

  SearchTestLinks search_;
  std::unique_ptr<CNaviApp> app_;
};

TEST_F(SearchLinksTest, TheToolButtonOpensAndClosesThePaletteInTheColumn) {
  CMainFrame& frame = Start();
  CCmdWindow& column = frame.MapView().CmdWindow();
  Click(frame);
  CSearchPalette* palette = search_.Palette();
  ASSERT_NE(nullptr, palette);
  EXPECT_EQ(column.Handle(), palette->Parent());
  EXPECT_EQ(palette, column.GetCurrentWindow());
  EXPECT_TRUE(palette->IsVisible());
  EXPECT_TRUE(search_.IsSearchPaletteCurrent());
  // Offline: the MapCode page with the offline indicator.
  EXPECT_EQ(kPageMapCode, palette->CurrentKind());
  EXPECT_EQ(1, palette->GetLineState());
  const RECT area = column.PaletteRect();
  EXPECT_EQ(RectWidth(area), RectWidth(palette->GetClientRect()));

  Click(frame);
  EXPECT_FALSE(palette->IsVisible());
  EXPECT_EQ(nullptr, column.GetCurrentWindow());
  EXPECT_FALSE(search_.IsSearchPaletteCurrent());

  // The palette's close button releases the tool button.
  Click(frame);
  EXPECT_TRUE(palette->IsVisible());
  plat::SendMessage(palette->Handle(), WM_COMMAND, MakeWParam(palette_ids::kClose, BN_CLICKED), 0);
  EXPECT_FALSE(palette->IsVisible());
  EXPECT_EQ(-1, frame.MapView().GetCurrentPalette());
  EXPECT_EQ(0, frame.FindToolButton(1)->state);
}

TEST_F(SearchLinksTest, TheFramesCallsReachThePalette) {
  CMainFrame& frame = Start();
  EXPECT_TRUE(search_.IsSearchServerConnected());  // no palette yet
  search_.ShowSearchPage(kPageHistory);              // made on demand, hidden
  ASSERT_NE(nullptr, search_.Palette());
  EXPECT_FALSE(search_.Palette()->IsVisible());
  search_.SetSearchLineState(2);
  EXPECT_EQ(2, search_.Palette()->GetLineState());
  // An outside command without a text runs nothing.
  EXPECT_EQ(-1, search_.ExecSearchCommand(1, 1, ""));
  EXPECT_EQ(kPageAddress, search_.Palette()->CurrentKind());
  search_.StopAllSearches();
  (void)frame;
}

TEST_F(SearchLinksTest, TheOutsideCommandStateIsTheApplicationsAndEndsWithTheRunningCode) {
  CMainFrame& frame = Start();
  EXPECT_FALSE(search_.IsOutsideCommandRunning());
  app_->CommandLineParam().commandPending = 1;
  frame.MapView().SetCurrentPalette(palette_code::kOutsideCommand);
  EXPECT_TRUE(search_.IsOutsideCommandRunning());
  search_.ResetRunningCommand();
  EXPECT_EQ(palette_code::kNone, frame.MapView().GetCurrentPalette());
  EXPECT_TRUE(search_.IsOutsideCommandRunning());
  // Ending leaves another palette's code alone.
  frame.MapView().SetCurrentPalette(palette_code::kSearch);
  search_.EndOutsideCommand();
  EXPECT_FALSE(search_.IsOutsideCommandRunning());
  EXPECT_EQ(palette_code::kSearch, frame.MapView().GetCurrentPalette());
  frame.MapView().SetCurrentPalette(palette_code::kOutsideCommand);
  app_->CommandLineParam().commandPending = 1;
  search_.EndOutsideCommand();
  EXPECT_FALSE(search_.IsOutsideCommandRunning());
  EXPECT_EQ(palette_code::kNone, frame.MapView().GetCurrentPalette());
}

// The frame's links with the result-icon blocks the map control is given.
class IconRecordingLinks : public SearchTestLinks {
 public:
  // The start-up's update check, which also reads the service's tables.
  UpdateCheckOutcome RunUpdateCheck(CMainFrame& frame, const UpdateCheckRequest& request) override {
    return RunUpdateCheckDialog(frame, request);
  }
  long SetIconInfo(HGLOBAL block) override {
    const long answer = CSearchLinks::SetIconInfo(block);
    blocks.push_back({block != 0, answer});
    return answer;
  }
  struct Given {
    bool block;
    long answer;
  };
  std::vector<Given> blocks;
};

class OneClickSearchTest : public NaviMapTest {
 protected:
  void SetUp() override {
    NaviMapTest::SetUp();
    InstallControlAndWorld();
    search_ = std::make_unique<testservice::SearchService>(service_);
    search_->SetIconGenres({{"01000", "飲食"_sj, "01001", "ラーメン"_sj, "i7.bmp"},
                            {"01000", "飲食"_sj, "01002", "カフェ"_sj, ""}});
  }
  void TearDown() override {
    if (app_) {
      app_->ExitInstance();
      app_.reset();
    }
    search_.reset();
    NaviMapTest::TearDown();
  }
  // Online with the fixture skin's tool bar shown and the map on the centre
  // of the service's places; the bar's two buttons become genre buttons
  // (ラーメン, カフェ) and the frame gets its search tool button.
  CMainFrame& Start() {
    namespace sfs = std::filesystem;
    sfs::copy(PN_SKIN_FIXTURE_DIR, sfs::path(sandbox_->Path("Skin/Simple")), sfs::copy_options::recursive);
    auto key = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser, kProgramRegistryKey);
    EXPECT_TRUE(key && key->SetDword("FirstBoot", 0x199) && key->SetDword("SettingFlag", 0x8000) &&
                key->SetString("SkinName", "Simple"));
    key.reset();
    login_.cancel = false;
    app_ = std::make_unique<CNaviApp>(std::string(), links_);
    links_.AttachApp(app_.get());
    EXPECT_TRUE(app_->InitInstance());
    CMainFrame& frame = *app_->MainFrame();
    auto search = std::make_shared<tagSSKINBUTTON>();
    search->actionId = 1;
    search->x = 0, search->y = 0, search->width = 10, search->height = 10;
    app_->Skin().buttons = {search};
    const char* const genres[][2] = {{"01000", "01001"}, {"01000", "01002"}};
    for (std::size_t i = 0; i < 2; ++i) {
      tagSSKINTOOLBUTTON& b = *app_->Skin().toolButtons.at(i);
      b.actionId = 37;
      std::snprintf(b.genre, sizeof b.genre, "%s", genres[i][0]);
      std::snprintf(b.subGenre, sizeof b.subGenre, "%s", genres[i][1]);
    }
    return frame;
  }
  // A click on the one-click bar at x (the fixture's buttons: x 4 and 40).
  void ClickBar(CMainFrame& frame, int x) {
    COneClickBar& bar = *frame.OneClickBar();
    const POINT at = bar.ClientToScreen(POINT{x, 10});
    bar.SendMessage(WM_NCHITTEST, 0, MakeLParam(at.x, at.y));
    bar.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakeLParam(x, 10));
    bar.SendMessage(WM_LBUTTONUP, 0, MakeLParam(x, 10));
  }
  std::size_t RequestsTo(const std::string& tag) const {
    std::size_t n = 0;
    for (const auto& r : service_.Requests()) n += r.path == testservice::SearchService::PathOf(tag);
    return n;
  }

  // The messages shown and the paths asked, for a failure's report.
  std::string WhatHappened() {
    std::string t;
    for (auto& x : ShownTexts()) t += x + "|";
    for (const auto& r : service_.Requests()) t += r.path + " ";
    return t;
  }
  std::unique_ptr<testservice::SearchService> search_;
  IconRecordingLinks links_;
  std::unique_ptr<CNaviApp> app_;
};

TEST_F(OneClickSearchTest, GenreButtonsSearchAroundTheMapCentreAndTheirResultsReachTheMap) {
  CMainFrame& frame = Start();
  ASSERT_EQ(1, frame.onlineFlag);
  ASSERT_NE(nullptr, frame.OneClickBar());
  ClickBar(frame, 10);  // ラーメン
  CSearchPalette* palette = links_.Palette();
  ASSERT_NE(nullptr, palette);
  EXPECT_TRUE(links_.IsSearchPaletteCurrent());
  EXPECT_EQ(kPageNearby, palette->CurrentKind());
  CNearPoiSearchPage& near = *palette->NearPage();
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return near.Groups().size() == 1 && near.IsBusy() == 0; },
                                                    60000)) << WhatHappened();
  ClickBar(frame, 46);  // カフェ, added as the second group
  ASSERT_TRUE(plat::Application::ProcessEventsUntil([&] { return near.Groups().size() == 2 && near.IsBusy() == 0; },
                                                    60000));
  EXPECT_EQ(2u, RequestsTo("NearPOI2"));
  const auto& groups = near.Groups();
  EXPECT_EQ(1, groups[0].marker);
  EXPECT_EQ(2, groups[1].marker);
  EXPECT_EQ(10u, groups[0].results.size());  // the ten nearest of ラーメン
  EXPECT_EQ(2u, groups[1].results.size());
  EXPECT_EQ(0u, groups[0].results[0].line.find("麺屋一"_sj)) << groups[0].results[0].line;
  // Every answer's markers went to the frame's map control, which took them
  // and knows each result's icon at its position.
  ASSERT_FALSE(links_.blocks.empty());
  EXPECT_TRUE(links_.blocks.back().block);
  for (const auto& given : links_.blocks) EXPECT_EQ(0, given.answer);
  CVistrel& control = frame.MapView().Vistrel();
  ASSERT_TRUE(control.IsCreated()) << control.LastCreateMessage();
  for (const auto& group : groups)
    for (const auto& r : group.results) EXPECT_NE("", control.GetIconString(r.lon, r.lat)) << r.line;
  // The release of the genre buttons after an answer reaches the bar's buttons.
  for (std::size_t i = 0; i < 2; ++i) app_->Skin().toolButtons[i]->state = 2;
  links_.ReleaseToolButtons(37);
  for (std::size_t i = 0; i < 2; ++i) EXPECT_EQ(0, app_->Skin().toolButtons[i]->state);
}

}  // namespace
}  // namespace frametest

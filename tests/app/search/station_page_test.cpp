// The station page against the local test service: stations by name with
// the keyword checks, stations around the centre as one group that takes
// the next ball and marker of the nearby sequence, the value checks, the
// chosen station in both modes.
#include <gtest/gtest.h>

#include "app/search/mapcode_search_page.h"
#include "app/search/near_facility_page.h"
#include "app/search/station_search_page.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/window_image.h"
#include "tests/app/search/page_fixture.h"

using namespace plat::literals;
using testservice::SearchService;

namespace servicetest {
namespace {

class StationPageTest : public SearchPageTest {
 protected:
  void SetUp() override {
    SearchPageTest::SetUp();
    host_.lon = SearchService::kCentreLon;
    host_.lat = SearchService::kCentreLat;
  }
  CStationSearchPage& Page() { return *palette_->StationPage(); }
  bool Idle() {
    return Pump([&] { return Page().IsBusy() == 0; });
  }
};

TEST_F(StationPageTest, ByNameListsStationsAndMovesTheMapToTheChosenOne) {
  EXPECT_EQ(0, Page().Mode());
  Page().SetKeyword("駅"_sj);
  EXPECT_TRUE(Page().GetView().searchEnabled);
  Page().OnSearchButton();
  EXPECT_EQ("中止"_sjv, Page().GetView().searchText);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(7u, Page().GetView().lines.size());
  EXPECT_EQ("7 件 (1/1 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  EXPECT_EQ(0u, Page().GetView().lines[0].find("東京駅  ℡"_sj));
  EXPECT_EQ(1, host_.words.GetCount(3));
  EXPECT_FALSE(host_.icons.has_value());  // no icons by name
  Page().Select(0);
  host_.scale = 2500.0;
  Page().OnShowOnMap();
  EXPECT_EQ(Page().Stations()[0].longitude, host_.lon);
  EXPECT_EQ(2500.0, host_.scale);
  EXPECT_EQ(1, history_.GetCount(2));
}

TEST_F(StationPageTest, KeywordsWithBlanksOrSignsAreRefusedWithoutARequest) {
  const std::string none = "指定された文字列を含む駅の情報を取得できませんでした。"_sj;
  for (const std::string& keyword : {"東京.駅"_sj + std::string(), std::string(" ") + "東京"_sj}) {
    Page().SetKeyword(keyword);
    Page().OnSearchButton();
    EXPECT_EQ(std::vector<std::string>{none}, Page().GetView().lines) << keyword;
  }
  Page().SetKeyword(std::string(129, 'a'));
  Page().OnSearchButton();
  EXPECT_EQ(std::vector<std::string>{"検索文字列は、128文字以下にして下さい。"_sj}, host_.messages);
  EXPECT_TRUE(RequestsTo("FreeEki").empty());
  Page().SetKeyword("ない"_sj);
  Page().OnSearchButton();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(std::vector<std::string>{none}, Page().GetView().lines);
  EXPECT_EQ("0 件"_sjv, Page().GetView().countText);
}

TEST_F(StationPageTest, AroundTakesTheNextBallOfTheNearbySequence) {
  palette_->Show(true);
  palette_->ShowPage(kPageStation);
  Page().SetMode(1);
  EXPECT_EQ("5", Page().GetView().value);
  EXPECT_FALSE(Page().GetView().keywordEnabled);
  Page().SetMethod(1);
  EXPECT_EQ("1000", Page().GetView().value);
  Page().SetMethod(0);
  Page().SetValue("3");
  // Two nearby groups came first.
  palette_->NearPage()->TakeGroupMarker();
  palette_->NearPage()->TakeGroupMarker();
  Page().OnSearchButton();
  ASSERT_TRUE(Idle());
  ASSERT_EQ(3u, Page().AroundResults().size());
  EXPECT_EQ(std::vector<int>{12}, host_.releasedButtons);  // the nearest-station buttons
  EXPECT_EQ("鉄道"_sjv, Page().GetView().heading);
  EXPECT_EQ(3, Page().AroundMarker());
  // The heading of the tree shows the third ball (green) left of its text.
  plat::ctl::TreeView& tree = Page().TreeControl();
  const HTREEITEM heading = tree.GetRootItem();
  ASSERT_NE(0u, heading);
  RECT label{};
  ASSERT_TRUE(tree.GetItemRect(heading, &label, true));
  plat::Application::ProcessPendingEvents();
  plat::WindowImage image;
  ASSERT_TRUE(plat::RenderWindow(tree.Handle(), &image));
  int green = 0, otherBalls = 0;
  for (int y = label.top; y < label.bottom; ++y)
    for (int x = 0; x < label.left; ++x) {
      const COLORREF c = image.Pixel(x, y);
      green += c == RGB(0, 160, 0);
      otherBalls += c == RGB(255, 0, 0) || c == RGB(0, 0, 255);
    }
  EXPECT_GT(green, 20);
  EXPECT_EQ(otherBalls, 0);
  EXPECT_EQ(0u, Page().AroundResults()[0].line.find("東京駅 (250m)  ℡"_sj));
  ASSERT_TRUE(host_.icons.has_value());
  EXPECT_EQ(SearchService::kCentreLon, host_.icons->refLon);
  ASSERT_EQ(3u, host_.icons->records.size());
  for (const IconInfoItem& r : host_.icons->records) EXPECT_EQ(3, r.iconIndex);
  EXPECT_EQ(Page().AroundResults()[1].lat, host_.icons->records[1].lat);
  Page().Select(1);
  Page().OnShowOnMap();
  const CStationSearchPage::Around& a = Page().AroundResults()[1];
  EXPECT_EQ((std::vector<long>{a.lon, a.lat, SearchService::kCentreLon, SearchService::kCentreLat}), host_.framed);
  // クリア starts the sequence again.
  Page().OnClear();
  EXPECT_EQ(0, palette_->NearPage()->GroupCounter());
  EXPECT_FALSE(host_.icons.has_value());
}

// The prefecture range is off while a search by name runs and on again
// with its answer; around the map centre it is off, also when the program
// switches the page to around.
TEST_F(StationPageTest, ThePrefectureRangeFollowsTheSearchAndTheMode) {
  palette_->Show(true);
  ASSERT_TRUE(palette_->ShowPage(kPageStation));
  plat::ctl::ComboBox& range = palette_->PrefectureCombo();
  ASSERT_TRUE(range.IsEnabled());
  HoldRoute("FreeEki");
  Page().SetKeyword("駅"_sj);
  Page().OnSearchButton();
  EXPECT_FALSE(range.IsEnabled());
  release_ = true;
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(range.IsEnabled());
  Page().SearchAroundCentre();
  EXPECT_EQ(1, Page().Mode());
  EXPECT_FALSE(range.IsEnabled());
  ASSERT_TRUE(Idle());
  EXPECT_FALSE(range.IsEnabled());
}

TEST_F(StationPageTest, AroundValuesAreChecked) {
  Page().SetMode(1);
  struct Case {
    int method;
    const char* value;
  } cases[] = {{0, "0"}, {0, "21"}, {1, "99"}, {1, "5001"}, {0, "x"}};
  for (const Case& c : cases) {
    Page().SetMethod(c.method);
    Page().SetValue(c.value);
    host_.messages.clear();
    Page().OnSearchButton();
    EXPECT_EQ(1u, host_.messages.size()) << c.value;
  }
  EXPECT_TRUE(RequestsTo("NearEki").empty());
}

TEST_F(StationPageTest, OutsideCommandsRunTheirPagesSearches) {
  // Command 9 from an outside application: the postal code first, then the
  // stations around it.
  host_.outside = true;
  EXPECT_EQ(0, palette_->ExecSearchCommand(9, 2, "1000005"));
  ASSERT_TRUE(Pump([&] { return !Page().AroundResults().empty(); }));
  EXPECT_EQ(1u, RequestsTo("Zip").size());
  EXPECT_EQ(1, Page().Mode());
  EXPECT_EQ(0, palette_->StationFollowUp());
  EXPECT_EQ(1u, host_.shownOutside.size());
  host_.outside = false;
  EXPECT_EQ(-1, palette_->ExecSearchCommand(2, 2, "12345"));  // not a postal code
  ASSERT_TRUE(palette_->MapCodePage()->Converter().SetTable("0,128400,503100\n"));
  EXPECT_EQ(0, palette_->ExecSearchCommand(6, 6, "000000"));
  EXPECT_EQ(503100 * 1000L + 500, host_.lon);
  EXPECT_EQ(-1, palette_->ExecSearchCommand(6, 6, " "));
}

}  // namespace
}  // namespace servicetest

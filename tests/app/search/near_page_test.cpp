// The nearby facility page against the local test service: one queued
// request and one result group per checked genre, balls and map markers in
// sequence, unchecking a group, the two methods and their value checks,
// the one-click search, the chosen result, and stopping or unchecking
// while answers arrive.
#include <gtest/gtest.h>

#include <chrono>
#include <random>
#include <thread>

#include "app/search/facility_search_page.h"
#include "app/search/near_facility_page.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/window_image.h"
#include "tests/app/search/page_fixture.h"

using namespace plat::literals;
using testservice::RecordedRequest;
using testservice::SearchService;

namespace servicetest {
namespace {

// Fixture that gives every test the same start: three genres in the page's tree and the map
// centred where the service has its facilities. Tests tick genres by tree index, pump until the
// page is idle, then compare the groups with what the host and the service recorded.
class NearPageTest : public SearchPageTest {
 protected:
  void SetUp() override {
    SearchPageTest::SetUp();
    // Two groups with two and one genres make five tree items: heading, ラーメン, カフェ, heading, 駐車場.
    // Only ラーメン names a picture, so the tests get both kinds of group. This has to come before
    // LoadGenreList, which fills the tree from it.
    search_->SetIconGenres({{"01000", "飲食"_sj, "01001", "ラーメン"_sj, "i7.bmp"},
                            {"01000", "飲食"_sj, "01002", "カフェ"_sj, ""},
                            {"02000", "交通"_sj, "02001", "駐車場"_sj, ""}});
    // Only 01002 is on the bar; 01001 stays in the tree alone, which the one-click test needs for
    // its last refusal.
    host_.oneClickGenres = {{"01000", "01002"}};  // the one-click bar's genre button
    ASSERT_EQ(0, palette_->LoadGenreList());
    host_.lon = SearchService::kCentreLon;
    host_.lat = SearchService::kCentreLat;
  }
  CNearPoiSearchPage& Page() { return *palette_->NearPage(); }
  // The index counts headings too, because ToggleGenre takes positions in the whole item list: カフェ
  // is 2 and 駐車場 is 4. A text that is not there gives -1.
  int Child(std::string_view text) {
    const auto& items = Page().Tree().Items();
    for (std::size_t i = 0; i < items.size(); ++i)
      if (!items[i].heading && items[i].text == text) return static_cast<int>(i);
    return -1;
  }
  bool Idle() {
    return Pump([&] { return Page().IsBusy() == 0; });
  }
};

TEST_F(NearPageTest, EachCheckedGenreAddsOneGroupWithTheNextBallAndMarker) {
  ASSERT_EQ(5u, Page().Tree().Items().size());
  EXPECT_EQ("10", Page().GetView().value);
  // No pumping between the ticks, so all three searches are pending at once and the groups must
  // still come out in tick order.
  for (const char* genre : {"ラーメン"_sj, "カフェ"_sj, "駐車場"_sj}) Page().ToggleGenre(Child(genre));
  EXPECT_EQ("検索中"_sjv, Page().GetView().caption);
  ASSERT_TRUE(Idle());
  // A reference to the page's own list: the size checks after unchecking and after クリア see the
  // changed groups through it.
  const auto& groups = Page().Groups();
  ASSERT_EQ(3u, groups.size());
  EXPECT_EQ("　　ラーメン"_sjv, groups[0].heading);  // room for the downloaded icon
  EXPECT_GE(groups[0].iconId, 20000);
  EXPECT_EQ("カフェ"_sjv, groups[1].heading);
  // Ten is the default count checked above, so this genre is cut at the limit while the other two
  // stay below it: 10 + 2 + 1 = 13.
  EXPECT_EQ(10u, groups[0].results.size());
  EXPECT_EQ(0u, groups[0].results[0].line.find("麺屋一  ℡"_sj));
  EXPECT_EQ(2u, groups[1].results.size());
  EXPECT_EQ(1u, groups[2].results.size());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(i + 1, groups[static_cast<std::size_t>(i)].marker);
  EXPECT_EQ(13, Page().Total());
  EXPECT_EQ("13 件"_sjv, Page().GetView().countText);
  EXPECT_EQ("検索結果："_sjv, Page().GetView().caption);
  EXPECT_EQ(3u, RequestsTo("NearPOI2").size());
  EXPECT_EQ("10", Value(RequestsTo("NearPOI2")[0], "knsu"));
  // All groups on the map around the search centre, with their markers.
  ASSERT_TRUE(host_.icons.has_value());
  EXPECT_EQ(SearchService::kCentreLon, host_.icons->refLon);
  EXPECT_EQ(SearchService::kCentreLat, host_.icons->refLat);
  ASSERT_EQ(13u, host_.icons->records.size());
  // Records follow the groups in order: 0-9 ラーメン, 10-11 カフェ, 12 駐車場. A group with a picture is
  // checked by its icon number, the others by their marker as icon index.
  EXPECT_EQ(groups[0].iconId, host_.icons->records[0].iconNumber);
  EXPECT_EQ(2, host_.icons->records[10].iconIndex);
  EXPECT_EQ(3, host_.icons->records[12].iconIndex);
  EXPECT_EQ(groups[2].results[0].lon, host_.icons->records[12].lon);

  // Unchecking カフェ removes exactly its group; the view stays.
  host_.mapUpdates = 0;
  Page().ToggleGenre(Child("カフェ"_sj));
  ASSERT_EQ(2u, groups.size());
  EXPECT_EQ(11, Page().Total());
  EXPECT_EQ(11u, host_.icons->records.size());
  EXPECT_EQ(SearchService::kCentreLon, host_.lon);
  EXPECT_EQ(SearchService::kCentreLat, host_.lat);
  // A new group after クリア starts again at marker 1.
  Page().OnClear();
  EXPECT_FALSE(host_.icons.has_value());
  Page().ToggleGenre(Child("駐車場"_sj));
  ASSERT_TRUE(Idle());
  ASSERT_EQ(1u, groups.size());
  EXPECT_EQ(1, groups[0].marker);
}

// A genre with its own picture heads its group with that picture, drawn
// in the room its text leaves, and no ball.
using NearPagePictureTest = SearchPageTest;
// The alias takes the plain page fixture, so NearPageTest's SetUp does not put its own three
// genres in place of the world's.
TEST_F(NearPagePictureTest, AGenreWithAPictureHeadsItsGroupWithIt) {
  search_->UseWorldGenres();
  ASSERT_EQ(0, palette_->LoadGenreList());
  host_.lon = SearchService::kCentreLon;
  host_.lat = SearchService::kCentreLat;
  palette_->Show(true);
  ASSERT_TRUE(palette_->ShowPage(kPageNearby));
  CNearPoiSearchPage& page = *palette_->NearPage();
  const int ramen = page.Tree().FindChild(palette_->FacilityPage()->GenreList(), "01000", "01001");
  ASSERT_GE(ramen, 0);
  page.ToggleGenre(ramen);
  ASSERT_TRUE(Pump([&] { return page.IsBusy() == 0 && !page.Groups().empty(); }));
  // The groups are brought into the tree control before its items are read and drawn.
  page.Sync();
  CIconTree& tree = page.ResultTreeControl();
  const HTREEITEM heading = tree.GetChildItem(TVI_ROOT);
  ASSERT_NE(0u, heading);
  // State image 0 means that the item has none, hence no ball beside the picture.
  EXPECT_EQ(0u, tree.GetItemState(heading, TVIS_STATEIMAGEMASK));
  RECT row{};
  ASSERT_TRUE(tree.GetItemRect(heading, &row, false));
  plat::WindowImage image;
  ASSERT_TRUE(plat::RenderWindow(tree.Handle(), &image));
  int picture = 0;
  for (int y = row.top; y < row.bottom; ++y)
    for (int x = row.left; x < row.right && x < image.width; ++x) picture += image.Pixel(x, y) == RGB(0xD8, 0x3C, 0x3C);
  EXPECT_GT(picture, 20);
}

// The counter shows from the first genre ticked: empty while it searches,
// then the number found, "0 件" for none.
TEST_F(NearPageTest, TheCounterShowsFromTheFirstGenre) {
  Page().ToggleGenre(Child("駐車場"_sj));
  // Checked before any pumping: the counter has to appear with the tick itself, not with the
  // answer.
  EXPECT_TRUE(Page().GetView().countShown);
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(Page().GetView().countShown);
  EXPECT_EQ("1 件"_sjv, Page().GetView().countText);
  Page().OnClear();
  Page().SetMethod(1);  // within 1000 m, far from every facility
  host_.lon += 900000;
  Page().ToggleGenre(Child("カフェ"_sj));
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(Page().GetView().countShown);
  EXPECT_EQ("0 件"_sjv, Page().GetView().countText);
}

TEST_F(NearPageTest, DistanceMethodKeepsFacilitiesWithinTheDistance) {
  // Switching the method also replaces the value, its unit and the list of choices, so no value is
  // set here.
  Page().SetMethod(1);
  EXPECT_EQ("1000", Page().GetView().value);
  EXPECT_EQ("ｍ"_sjv, Page().GetView().unit);
  EXPECT_EQ(8u, Page().GetView().values.size());
  Page().ToggleGenre(Child("ラーメン"_sj));
  ASSERT_TRUE(Idle());
  ASSERT_EQ(1u, Page().Groups().size());
  // 麺屋一 100 m, 二 300, 三 500, 四 990, 五 1000; 六 (1131 m) and 七 are beyond.
  EXPECT_EQ(5, Page().Total());
  EXPECT_EQ("1000", Value(RequestsTo("NearPOI2")[0], "rad"));
  // Switching back drops the results and the ticks as well, since they belong to the other
  // method's value.
  Page().SetMethod(0);
  EXPECT_EQ("10", Page().GetView().value);
  EXPECT_EQ(0, Page().Total());
  EXPECT_TRUE(Page().Checked().empty());
}

TEST_F(NearPageTest, ValueCheckRefusesBadValuesWithTheirMessages) {
  const std::string digits = "半角数字で値を入力してください。"_sj, count = "指定件数は1件から20件までにして下さい。"_sj,
                    metres = "指定距離は100mから5000mまでにして下さい。"_sj;
  struct Case {
    int method;
    const char* value;
    std::string message;  // empty: accepted
  } cases[] = {
      {0, "15", ""}, {0, "0", count}, {0, "21", count}, {0, "", count}, {0, "1a", digits},
      {1, "50", metres}, {1, "5001", metres}, {1, "5000", ""}, {1, "100", ""},
  };
  const int child = Child("駐車場"_sj);
  // Every case toggles the same child, so SetMethod and SetValue must leave it unticked. If the
  // tick from "15" survived, the next toggle would untick it and "0" would raise no message. An
  // empty value counts as out of range, not as a wrong character.
  for (const Case& c : cases) {
    Page().SetMethod(c.method);
    Page().SetValue(c.value);
    host_.messages.clear();
    Page().ToggleGenre(child);
    if (c.message.empty()) {
      EXPECT_TRUE(host_.messages.empty()) << c.value;
      EXPECT_TRUE(Page().Tree().Items()[static_cast<std::size_t>(child)].checked) << c.value;
      ASSERT_TRUE(Idle());
    } else {
      EXPECT_EQ(std::vector<std::string>{c.message}, host_.messages) << c.value;
      EXPECT_FALSE(Page().Tree().Items()[static_cast<std::size_t>(child)].checked) << c.value;
    }
  }
  // One request for each accepted value: "15", "5000" and "100". The six refused ones never reach
  // the service.
  EXPECT_EQ(3u, RequestsTo("NearPOI2").size());
}

TEST_F(NearPageTest, OneClickSearchClampsTheValueAndShowsThePage) {
  Page().SetValue("30");
  // A button press does not refuse a bad value as a tick in the tree does, but moves it into
  // range: 30 becomes 20 here, and "ab" becomes the lower limit of 100 m below.
  EXPECT_TRUE(palette_->SearchNearGenre("01000", "01002"));
  EXPECT_EQ(kPageNearby, palette_->CurrentKind());
  EXPECT_EQ("20", Page().GetView().value);
  ASSERT_TRUE(Idle());
  EXPECT_EQ(2, Page().Total());
  EXPECT_EQ(std::vector<int>{37}, host_.releasedButtons);  // the genre buttons, after the answer
  Page().SetMethod(1);
  Page().SetValue("ab");
  EXPECT_TRUE(palette_->SearchNearGenre("01000", "01002"));
  EXPECT_EQ("100", Page().GetView().value);
  ASSERT_TRUE(Idle());
  host_.messages.clear();
  EXPECT_FALSE(palette_->SearchNearGenre("01000", "09999"));
  EXPECT_EQ(std::vector<std::string>{"該当するジャンルがありませんでした。"_sj}, host_.messages);
  // In the tree but on no one-click button.
  host_.messages.clear();
  EXPECT_FALSE(palette_->SearchNearGenre("01000", "01001"));
  EXPECT_EQ(std::vector<std::string>{"該当するジャンルがありませんでした。"_sj}, host_.messages);
}

TEST_F(NearPageTest, ChosenResultFramesItWithTheCentre) {
  Page().ToggleGenre(Child("駐車場"_sj));
  ASSERT_TRUE(Idle());
  SetSettingFlag(0x40000);
  Page().OnShowOnMap(0, 0);
  const CNearPoiSearchPage::Result& r = Page().Groups()[0].results[0];
  // The chosen result comes first, then the search centre, each as longitude and latitude.
  EXPECT_EQ((std::vector<long>{r.lon, r.lat, SearchService::kCentreLon, SearchService::kCentreLat}), host_.framed);
  ASSERT_EQ(1, history_.GetCount(2));
  EXPECT_EQ(r.name, history_.GetEntry(2, 0)->name);
  EXPECT_EQ(0u, host_.clipboard.find("QUELMA,"_sj + std::string("最寄り,"_sj) + r.name + ","));
}

TEST_F(NearPageTest, StoppingOrUncheckingWhileAnswersArriveNeverHangs) {
  // Answers come slowly enough that stops land while they arrive.
  const std::string lat = std::to_string(SearchService::kCentreLat), lon = std::to_string(SearchService::kCentreLon + 900);
  const std::string answer = "2610000\t2\t2\nF1\t" + lat + "\t" + lon + "\tA\tB\t1000001\t03-1\t30\t01001\t\t\tx\n" +
                             "F2\t" + lat + "\t" + lon + "\tC\tD\t1000001\t\t30\t01001\t\t\ty\n";
  service_.Route("POST", SearchService::PathOf("NearPOI2"), [answer](const RecordedRequest&) {
    std::this_thread::sleep_for(std::chrono::milliseconds(15));
    return testservice::Reply(200, answer);
  });
  // A fixed seed repeats the same waits in every run. They last 0-59 ms against 15 ms or more per
  // answer, so the stops fall before, between and after answers.
  std::mt19937 random(38);
  const int children[] = {Child("ラーメン"_sj), Child("カフェ"_sj), Child("駐車場"_sj)};
  for (int round = 0; round < 30; ++round) {
    for (int child : children) Page().ToggleGenre(child);
    PumpFor(static_cast<unsigned>(random() % 60));
    // The three ways to end a search take turns, ten rounds each.
    switch (round % 3) {
      case 0: palette_->StopAllSearches(); break;
      case 1:
        // Only genres still ticked are toggled; toggling an unticked one would start a new search
        // instead.
        for (int child : children)
          if (Page().Tree().Items()[static_cast<std::size_t>(child)].checked) Page().ToggleGenre(child);
        break;
      default: Page().OnClear(); break;
    }
    // Whichever way the round ended, the page is emptied so that the next one starts with no
    // ticks.
    Page().OnClear();
    // The client's queue must drain after each stop; a request left in it fails the test here and
    // names the round.
    ASSERT_TRUE(Pump([&] { return palette_->Client().GetNearQueueCount() == 0; })) << round;
    EXPECT_TRUE(Page().Checked().empty());
  }
  // Still answering afterwards.
  Page().ToggleGenre(children[2]);
  ASSERT_TRUE(Idle());
  // Two are the rows of the slow answer above; the service's usual answer for 駐車場 has one.
  EXPECT_EQ(2, Page().Total());
}

}  // namespace
}  // namespace servicetest

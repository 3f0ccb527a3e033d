// The facility page against the local test service: keyword to matched
// genres to facilities, the genre tree of the icon list, paging, the step
// back after an empty page, the result icons as the map control reads
// them, the chosen result, errors and the stop.
#include <gtest/gtest.h>

#include <functional>
#include <string_view>

#include "app/common/registered_messages.h"
#include "app/common/icon_list.h"
#include "app/search/facility_search_page.h"
#include "app/search/near_facility_page.h"
#include "platform/controls/combo_box.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/search/page_fixture.h"

using namespace plat::literals;
using testservice::RecordedRequest;
using testservice::Reply;

namespace servicetest {
namespace {

class FacilityPageTest : public SearchPageTest {
 protected:
  CFacilitySearchPage& Page() { return *palette_->FacilityPage(); }
  bool Idle() {
    return Pump([&] { return Page().IsBusy() == 0; });
  }
  // The index of a child in a tree by its text.
  static int Child(CGenreTree& tree, std::string_view text) {
    for (std::size_t i = 0; i < tree.Items().size(); ++i)
      if (!tree.Items()[i].heading && tree.Items()[i].text == text) return static_cast<int>(i);
    return -1;
  }
  void SearchRamen() {
    Page().SetMode(0);
    Page().SetKeyword("ﾗｰﾒﾝ"_sj);
    ASSERT_TRUE(Page().GetView().searchEnabled);
    Page().OnSearchButton();
    ASSERT_TRUE(Idle());
    const int child = Child(Page().MatchedTree(), "ラーメン"_sj);
    ASSERT_GE(child, 0);
    Page().ToggleGenre(CFacilitySearchPage::kMatchedTree, child);
    ASSERT_TRUE(Idle());
  }
};

TEST_F(FacilityPageTest, KeywordFindsGenresThenPagedFacilitiesWithTheirIcons) {
  SearchRamen();
  // The half-width keyword went out as typed, in full-width katakana.
  const std::vector<RecordedRequest> genre = RequestsTo("SrchFreePOIGnr");
  ASSERT_EQ(1u, genre.size());
  EXPECT_EQ("ラーメン"_sj, Value(genre[0], "frewd"));
  EXPECT_EQ(1, host_.words.GetCount(2));  // the trimmed keyword
  EXPECT_EQ("ﾗｰﾒﾝ"_sjv, std::string_view(host_.words.GetAt(2, 0)->text));
  const CFacilitySearchPage::View& view = Page().GetView();
  EXPECT_EQ("120 件 (1/3 ﾍﾟｰｼﾞ)"_sjv, view.countText);
  ASSERT_EQ(50u, view.lines.size());
  EXPECT_EQ(0u, view.lines[0].find("ラーメン店001\r\n  ℡"_sj));
  EXPECT_TRUE(view.nextEnabled);
  EXPECT_FALSE(view.prevEnabled);
  // The icons: no reference, one plain marker per result at its position.
  ASSERT_TRUE(host_.icons.has_value());
  EXPECT_EQ(0, host_.icons->refLon);
  ASSERT_EQ(50u, host_.icons->records.size());
  EXPECT_EQ(static_cast<std::int32_t>(host_.iconBytes.size()), *reinterpret_cast<const std::int32_t*>(host_.iconBytes.data()));
  for (std::size_t i = 0; i < 50; ++i) {
    EXPECT_EQ(Page().Results()[i].longitude, host_.icons->records[i].lon);
    EXPECT_EQ(Page().Results()[i].latitude, host_.icons->records[i].lat);
    EXPECT_EQ(10000, host_.icons->records[i].iconIndex);
    EXPECT_EQ(0u, host_.icons->records[i].text.find(Page().Results()[i].name));
  }
  EXPECT_EQ((std::vector<long>{0x47 | 0x400, 0x47}), std::vector<long>(host_.modes.end() - 2, host_.modes.end()));

  Page().OnNextPage();
  ASSERT_TRUE(Idle());
  Page().OnNextPage();
  ASSERT_TRUE(Idle());
  EXPECT_EQ("120 件 (3/3 ﾍﾟｰｼﾞ)"_sjv, view.countText);
  EXPECT_EQ(20u, view.lines.size());
  EXPECT_FALSE(view.nextEnabled);
  EXPECT_TRUE(view.prevEnabled);
  EXPECT_EQ("101", Value(RequestsTo("FreePOI2").back(), "pos"));
  Page().OnNextPage();  // no page beyond
  EXPECT_EQ(3u, RequestsTo("FreePOI2").size());
  Page().OnPrevPage();
  ASSERT_TRUE(Idle());
  EXPECT_EQ("120 件 (2/3 ﾍﾟｰｼﾞ)"_sjv, view.countText);
  EXPECT_TRUE(view.nextEnabled);
}

TEST_F(FacilityPageTest, EmptyPageAfterResultsStepsBackOnceThenSaysNotFound) {
  SearchRamen();
  service_.Route("POST", testservice::SearchService::PathOf("FreePOI2"),
                 [](const RecordedRequest&) { return Reply(200, "2621000\t0\t0\n"); });
  Page().OnNextPage();
  ASSERT_TRUE(Pump([&] { return Page().GetView().lines.size() == 1; }));
  PumpFor(400);  // no further request follows
  const std::vector<RecordedRequest> pois = RequestsTo("FreePOI2");
  ASSERT_EQ(3u, pois.size());  // page 1, page 2, page 1 again
  EXPECT_EQ("51", Value(pois[1], "pos"));
  EXPECT_EQ("1", Value(pois[2], "pos"));
  EXPECT_EQ("指定されたジャンルの情報は取得できませんでした。"_sjv, Page().GetView().lines[0]);
  EXPECT_EQ("0 件"_sjv, Page().GetView().countText);
  EXPECT_EQ(0, Page().IsBusy());
}

// A next page whose answer is lost leaves no paging over the emptied
// list: the page buttons are off, and paging starts again from the first.
TEST_F(FacilityPageTest, ALostPageLeavesNoPagingBehind) {
  SearchRamen();
  ASSERT_TRUE(Page().GetView().nextEnabled);
  service_.Route("POST", testservice::SearchService::PathOf("FreePOI2"),
                 [](const RecordedRequest&) { return Reply(500, ""); });
  Page().OnNextPage();
  ASSERT_TRUE(Idle());
  ASSERT_TRUE(Pump([&] { return host_.offline > 0; }));  // the palette's error path
  EXPECT_TRUE(Page().GetView().lines.empty());
  EXPECT_EQ(1, Page().StartPosition());
  EXPECT_FALSE(Page().GetView().nextEnabled);
  EXPECT_FALSE(Page().GetView().prevEnabled);
}

TEST_F(FacilityPageTest, GenreTreeFromTheIconListSearchesWithTheGenresIcon) {
  search_->SetIconGenres({{"01000", "飲食"_sj, "01001", "ラーメン"_sj, "i7.bmp"},
                          {"01000", "飲食"_sj, "01002", "カフェ"_sj, ""},
                          {"02000", "交通"_sj, "02001", "駐車場"_sj, ""}});
  ASSERT_EQ(0, Page().LoadGenreList());
  ASSERT_EQ(3u, Page().GenreList().size());
  const auto& items = Page().FullTree().Items();
  ASSERT_EQ(5u, items.size());  // two headings, three children
  EXPECT_TRUE(items[0].heading);
  EXPECT_EQ("飲食"_sjv, items[0].text);
  EXPECT_TRUE(items[3].heading);
  EXPECT_GE(Page().GenreIcons()[0], 20000);
  EXPECT_EQ(0, Page().GenreIcons()[1]);
  EXPECT_EQ(1, Page().Mode());
  Page().ToggleGenre(CFacilitySearchPage::kGenreTree, 1);
  ASSERT_TRUE(Idle());
  EXPECT_EQ("", Value(RequestsTo("FreePOI2").back(), "frewd"));
  EXPECT_EQ("127 件 (1/3 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  ASSERT_TRUE(host_.icons.has_value());
  EXPECT_EQ(Page().GenreIcons()[0], host_.icons->records[0].iconNumber);
  // Another child unchecks the first; unchecking the only one empties the list.
  Page().ToggleGenre(CFacilitySearchPage::kGenreTree, 2);
  ASSERT_TRUE(Idle());
  EXPECT_FALSE(items[1].checked);
  EXPECT_EQ("2 件 (1/1 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  Page().ToggleGenre(CFacilitySearchPage::kGenreTree, 2);
  EXPECT_TRUE(Page().GetView().lines.empty());
  EXPECT_FALSE(items[2].checked);
  // Offline nothing loads.
  host_.online = 0;
  EXPECT_EQ(0, Page().LoadGenreList());
  EXPECT_EQ(3u, Page().GenreList().size());
}

// Lists that the service answers in two pages reach the user whole: the 250
// genres of the icon list (200 and 50) in the genre tree and in the nearby
// page's tree, and the 350 genres that a keyword matches (200 and 150).
TEST_F(FacilityPageTest, GenreListsOfTwoPagesAreKeptWhole) {
  ASSERT_EQ(0, palette_->LoadGenreList());
  ASSERT_EQ(250u, Page().GenreList().size());
  EXPECT_EQ("アイコン250"_sjv, Page().FullTree().Items().back().text);
  EXPECT_GE(Page().GenreIcons()[248], 20000);  // a picture of the second page
  EXPECT_GE(palette_->NearPage()->Tree().FindChild(Page().GenreList(), "50000", "50250"), 0);

  Page().SetMode(0);
  Page().SetKeyword("分類"_sj);
  Page().OnSearchButton();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(350, Page().MatchedTree().ChildCount());
  EXPECT_EQ("該当ｼﾞｬﾝﾙ"_sjv, Page().GetView().caption);
  EXPECT_EQ("350 件"_sjv, Page().GetView().countText);
  EXPECT_GE(Child(Page().MatchedTree(), "分類350"_sj), 0);
}

// Without a folder for the icons the genres are listed all the same, and
// the user is told that their pictures are missing.
TEST_F(FacilityPageTest, GenresWithoutTheirIconFolderAreListedAndTold) {
  const std::string folder = GetIconListFolder();
  plat::fs::RemoveTree(folder);
  ASSERT_TRUE(plat::fs::WriteFileAtomic(folder, "not a folder"));
  ASSERT_EQ(0, Page().LoadGenreList());
  ASSERT_EQ(250u, Page().GenreList().size());
  EXPECT_EQ(0, Page().GenreIcons()[0]);
  ASSERT_EQ(1u, host_.messages.size());
  EXPECT_EQ("ジャンルのアイコンを保存できませんでした。\r\nアイコンなしで表示します。"_sjv, host_.messages[0]);
  plat::fs::RemoveFile(folder);
}

// The genres of the demo's icon list are the world's: each one finds
// facilities by genre, and around the world's centre on the nearby page.
TEST_F(FacilityPageTest, EveryGenreOfTheWorldFindsFacilities) {
  search_->UseWorldGenres();
  ASSERT_EQ(0, palette_->LoadGenreList());
  const auto& items = Page().FullTree().Items();
  int genres = 0;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (items[i].heading) continue;
    ++genres;
    Page().ToggleGenre(CFacilitySearchPage::kGenreTree, static_cast<int>(i));
    ASSERT_TRUE(Idle());
    EXPECT_FALSE(Page().Results().empty()) << items[i].text;
    EXPECT_GE(Page().GenreIcons()[static_cast<std::size_t>(items[i].record)], 20000) << items[i].text;
  }
  EXPECT_EQ(3, genres);
  CNearPoiSearchPage& near = *palette_->NearPage();
  host_.lon = testservice::SearchService::kCentreLon;
  host_.lat = testservice::SearchService::kCentreLat;
  near.SetMethod(1);
  near.SetValue("1000");
  for (std::size_t i = 0; i < near.Tree().Items().size(); ++i) {
    if (near.Tree().Items()[i].heading) continue;
    const int before = near.Total();
    near.ToggleGenre(static_cast<int>(i));
    ASSERT_TRUE(Pump([&] { return near.IsBusy() == 0; }));
    EXPECT_GT(near.Total(), before) << near.Tree().Items()[i].text;
  }
}

TEST_F(FacilityPageTest, ChosenResultCentresRecordsAndCopies) {
  SearchRamen();
  SetSettingFlag(0x40000);
  Page().Select(0);
  Page().OnShowOnMap();
  const tagSPOIDATA& r = Page().Results()[0];
  EXPECT_EQ(r.longitude, host_.lon);
  EXPECT_EQ(r.latitude, host_.lat);
  ASSERT_EQ(1, history_.GetCount(2));
  EXPECT_EQ(std::string_view(r.name), history_.GetEntry(2, 0)->name);
  EXPECT_EQ(std::string_view(r.phone), history_.GetEntry(2, 0)->tel);
  std::string phone = r.phone;
  std::erase(phone, '-');
  EXPECT_EQ(0u, host_.clipboard.find("QUELMA,"_sj + std::string("施設,"_sj) + r.name + "," + phone + "," + r.address + ",\""));
}

TEST_F(FacilityPageTest, KeywordChecksErrorsAndStop) {
  Page().SetMode(0);
  Page().SetKeyword("　 　"_sj);
  EXPECT_FALSE(Page().GetView().searchEnabled);
  Page().SetKeyword(std::string(129, 'a'));
  Page().OnSearchButton();
  EXPECT_EQ(std::vector<std::string>{"検索文字列は、128字以下にして下さい。"_sj}, host_.messages);
  std::string wide;
  for (int i = 0; i < 64; ++i) wide += "亜"_sj;
  Page().SetKeyword(wide);
  Page().OnSearchButton();
  ASSERT_TRUE(Idle());
  EXPECT_EQ(1u, host_.messages.size());
  EXPECT_EQ(std::vector<std::string>{"指定された情報では、該当するデータがありませんでした。"_sj}, Page().GetView().lines);
  EXPECT_EQ(0, host_.words.GetCount(2));  // not stored without a genre

  // 中止 while the genre search runs: idle, nothing shown.
  HoldRoute("SrchFreePOIGnr");
  Page().SetKeyword("ラーメン"_sj);
  Page().OnSearchButton();
  EXPECT_EQ("中止"_sjv, Page().GetView().searchText);
  Page().OnSearchButton();
  EXPECT_EQ("検索"_sjv, Page().GetView().searchText);
  EXPECT_EQ(0, Page().IsBusy());
  release_ = true;
  PumpFor(300);
  EXPECT_TRUE(Page().MatchedTree().Empty());

  // An error answer: the palette's text and the error path.
  service_.Route("POST", testservice::SearchService::PathOf("SrchFreePOIGnr"),
                 [](const RecordedRequest&) { return Reply(200, "2229000\t0\t0\r\n"); });
  host_.messages.clear();
  Page().OnSearchButton();
  ASSERT_TRUE(Pump([&] { return host_.messages.size() >= 2; }));
  EXPECT_EQ("データベースへのアクセスができません。検索パレットを終了します。"_sjv, host_.messages[0]);
  EXPECT_EQ(1, host_.offline);
}

// The palette's prefecture combo is off while a search of the shown page
// runs and on again when it ends, however it ends.
TEST_F(FacilityPageTest, ThePrefectureComboIsOffOnlyWhileASearchRuns) {
  palette_->Show(true);
  palette_->ShowPage(kPageFacility);
  ASSERT_TRUE(Page().IsVisible());
  plat::ctl::ComboBox& prefecture = palette_->PrefectureCombo();
  prefecture.Enable(true);
  Page().SetMode(0);
  Page().SetKeyword("ﾗｰﾒﾝ"_sj);

  // A genre's facilities: off while they load; unchecking the genre, クリア
  // and a mode switch each end the search.
  int child = -1;
  const struct {
    const char* how;
    std::function<void()> end;
  } ends[] = {
      {"answer", [&] { release_ = true; ASSERT_TRUE(Idle()); }},
      {"uncheck", [&] { Page().ToggleGenre(CFacilitySearchPage::kMatchedTree, child); }},
      {"clear", [&] { Page().OnClear(); }},
      {"mode", [&] { Page().SetMode(1); }},
  };
  for (const auto& e : ends) {
    child = Child(Page().MatchedTree(), "ラーメン"_sj);
    if (child < 0) {
      Page().SetKeyword("ﾗｰﾒﾝ"_sj);
      Page().OnSearchButton();
      ASSERT_TRUE(Idle());
      child = Child(Page().MatchedTree(), "ラーメン"_sj);
      ASSERT_GE(child, 0) << e.how;
    }
    if (Page().MatchedTree().Items()[static_cast<std::size_t>(child)].checked)
      Page().ToggleGenre(CFacilitySearchPage::kMatchedTree, child);
    HoldRoute("FreePOI2");
    Page().ToggleGenre(CFacilitySearchPage::kMatchedTree, child);
    EXPECT_FALSE(prefecture.IsEnabled()) << e.how;
    e.end();
    EXPECT_TRUE(prefecture.IsEnabled()) << e.how;
    release_ = true;
    PumpFor(200);
  }

  // The genre search: off while it runs, on with its answer; 中止 ends it too.
  Page().SetMode(0);
  Page().SetKeyword("ﾗｰﾒﾝ"_sj);
  Page().OnSearchButton();
  EXPECT_FALSE(prefecture.IsEnabled());
  ASSERT_TRUE(Idle());
  EXPECT_TRUE(prefecture.IsEnabled());
  Page().OnSearchButton();
  EXPECT_FALSE(prefecture.IsEnabled());
  Page().OnSearchButton();
  EXPECT_EQ("検索"_sjv, Page().GetView().searchText);
  EXPECT_TRUE(prefecture.IsEnabled());
}

}  // namespace
}  // namespace servicetest

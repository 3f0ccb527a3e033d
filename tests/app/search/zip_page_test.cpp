// The postal-code page against the local test service: valid codes, a
// single place shown at once and named with its hyphen, paging, no result,
// the stop, and an answer that arrives after the stop.
#include <gtest/gtest.h>

#include "app/common/registered_messages.h"
#include "app/search/zip_search_page.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/search/page_fixture.h"

using namespace plat::literals;
using testservice::RecordedRequest;
using testservice::Reply;

namespace servicetest {
namespace {

class ZipPageTest : public SearchPageTest {
 protected:
  CZipSearchPage& Page() { return *palette_->ZipPage(); }
  void Search(std::string_view code) {
    Page().SetEntry(code);
    Page().OnSearchButton();
    ASSERT_TRUE(Pump([&] { return Page().IsBusy() == 0; }));
  }
};

TEST_F(ZipPageTest, ValidCodes) {
  for (const char* code : {"1234567", "123-4567"}) EXPECT_TRUE(CZipSearchPage::IsValidZip(code)) << code;
  for (const char* code : {"123456", "12-34567", "1234-567", "123456a", "12345678", ""})
    EXPECT_FALSE(CZipSearchPage::IsValidZip(code)) << code;
  Page().SetEntry("123-4567");
  EXPECT_TRUE(Page().GetView().searchEnabled);
  Page().SetEntry("12a4567");
  Page().OnSearchButton();
  EXPECT_EQ(std::vector<std::string>{"半角数字で７桁の郵便番号を入力してください。"_sj}, host_.messages);
  EXPECT_TRUE(RequestsTo("Zip").empty());
}

TEST_F(ZipPageTest, SinglePlaceIsShownAtOnceNamedWithTheHyphen) {
  SetSettingFlag(0x40000);
  Search("1000001");
  ASSERT_EQ(1u, Page().Results().size());
  EXPECT_EQ(Page().Results()[0].longitude, host_.lon);
  EXPECT_EQ(Page().Results()[0].latitude, host_.lat);
  EXPECT_EQ(5000.0, host_.scale);
  ASSERT_EQ(1, history_.GetCount(5));
  EXPECT_EQ("100-0001", std::string_view(history_.GetEntry(5, 0)->name));
  EXPECT_EQ(1, host_.words.GetCount(1));
  EXPECT_EQ(0u, host_.clipboard.find("QUELMA,"_sj + std::string("郵便番号"_sj) + ",1000001,\""));
  EXPECT_EQ("1 件 (1/1 ﾍﾟｰｼﾞ)"_sjv, Page().GetView().countText);
  // The typed hyphen form finds the place too (the service takes seven digits).
  Search("100-0005");
  EXPECT_EQ("100-0005", std::string_view(history_.GetEntry(5, 0)->name));
}

TEST_F(ZipPageTest, SeventyFivePlacesComeInTwoPages) {
  service_.Route("POST", testservice::SearchService::PathOf("Zip"), [](const RecordedRequest& r) {
    const int pos = std::stoi(Value(r, "pos"));
    const int last = std::min(75, pos + 49);
    std::string body = std::string(last < 75 ? "2310001" : "2310000") + "\t" + std::to_string(last - pos + 1) + "\t75\n";
    for (int i = pos; i <= last; ++i) body += "128400000\t503100000\tplace" + std::to_string(i) + "\n";
    return Reply(200, body);
  });
  Search("1234567");
  const CZipSearchPage::View& view = Page().GetView();
  EXPECT_EQ("75 件 (1/2 ﾍﾟｰｼﾞ)"_sjv, view.countText);
  EXPECT_EQ(50u, view.lines.size());
  EXPECT_EQ(0, host_.mapUpdates);  // several places: nothing shown by itself
  EXPECT_TRUE(view.nextEnabled);
  Page().OnNextPage();
  ASSERT_TRUE(Pump([&] { return Page().IsBusy() == 0; }));
  EXPECT_EQ("75 件 (2/2 ﾍﾟｰｼﾞ)"_sjv, view.countText);
  EXPECT_EQ(25u, view.lines.size());
  EXPECT_EQ("place51", view.lines[0]);
  EXPECT_TRUE(view.prevEnabled);
  EXPECT_FALSE(view.nextEnabled);
  Page().Select(1);
  Page().OnShowOnMap();
  EXPECT_EQ(503100000, host_.lon);
  EXPECT_EQ("123-4567", std::string_view(history_.GetEntry(5, 0)->name));
}

TEST_F(ZipPageTest, NoPlaceAndStop) {
  Search("9999999");
  EXPECT_EQ(std::vector<std::string>{"該当するデータはありません"_sj}, Page().GetView().lines);
  EXPECT_EQ("0 件"_sjv, Page().GetView().countText);
  EXPECT_FALSE(Page().GetView().showEnabled);

  HoldRoute("Zip");
  Page().SetEntry("1000001");
  Page().OnSearchButton();
  EXPECT_EQ("中止"_sjv, Page().GetView().searchText);
  Page().OnSearchButton();
  EXPECT_EQ("検索"_sjv, Page().GetView().searchText);
  EXPECT_EQ(0, Page().IsBusy());
  release_ = true;
  PumpFor(300);
  EXPECT_TRUE(Page().GetView().lines.empty());
  EXPECT_EQ(0, host_.mapUpdates);
}

TEST_F(ZipPageTest, OutsideCommandShowsTheFirstPlaceThroughTheMainWindowAndEnds) {
  EXPECT_EQ(-1, Page().SearchOutside("12a4567"));
  EXPECT_EQ(-1, Page().SearchOutside(nullptr));
  host_.outside = true;
  ASSERT_EQ(0, Page().SearchOutside("100-0001"));
  ASSERT_TRUE(Pump([&] { return Page().IsBusy() == 0; }));
  ASSERT_EQ(1u, host_.shownOutside.size());
  EXPECT_NE(0, host_.shownOutside[0].first);
  EXPECT_NE(0, host_.shownOutside[0].second);
  EXPECT_TRUE(host_.messages.empty());
  EXPECT_TRUE(Page().GetView().lines.empty());  // the page is hidden: its list stays empty
  EXPECT_EQ("", Page().GetView().entry);
  EXPECT_FALSE(host_.outside);
  EXPECT_EQ(1, host_.commandEnds);

  // No place, and a main window that cannot show the position.
  host_.outside = true;
  ASSERT_EQ(0, Page().SearchOutside("9999999"));
  ASSERT_TRUE(Pump([&] { return Page().IsBusy() == 0; }));
  EXPECT_EQ(std::vector<std::string>{"該当する郵便番号がありませんでした。"_sj}, host_.messages);
  EXPECT_EQ(1u, host_.shownOutside.size());
  EXPECT_EQ(2, host_.commandEnds);
  host_.messages.clear();
  host_.outside = true;
  host_.showFails = true;
  ASSERT_EQ(0, Page().SearchOutside("1000001"));
  ASSERT_TRUE(Pump([&] { return Page().IsBusy() == 0; }));
  EXPECT_EQ(std::vector<std::string>{
                "パラメータが不正 か オフラインモードのため、外部コマンドの処理を行えませんでした。"_sj},
            host_.messages);
  EXPECT_FALSE(host_.outside);

  // Without an outside command the code goes through the entry as typed.
  ASSERT_EQ(0, Page().SearchOutside("1000001"));
  ASSERT_TRUE(Pump([&] { return Page().IsBusy() == 0; }));
  EXPECT_EQ("1000001", Page().GetView().entry);
  EXPECT_EQ(1u, Page().GetView().lines.size());
  EXPECT_EQ(2u, host_.shownOutside.size());
}

TEST_F(ZipPageTest, AnswerNotTakenStillEndsTheOutsideCommand) {
  // Postal code, then the stations around it: the search is stopped, which
  // ends the command, as no answer will come.
  host_.outside = true;
  HoldRoute("Zip");
  ASSERT_EQ(0, palette_->ExecSearchCommand(9, 2, "1000001"));
  EXPECT_EQ(1, palette_->StationFollowUp());
  palette_->StopAllSearches();
  EXPECT_FALSE(host_.outside);
  EXPECT_EQ(1, host_.commandEnds);
  EXPECT_EQ(0, palette_->StationFollowUp());
  // An answer already on its way when the search stopped is dropped, and
  // it ends a command still in progress too.
  host_.outside = true;
  plat::PostMessage(palette_->Handle(), VornNetForPC_GetZipInfo, 0, 0);
  PumpFor(200);
  EXPECT_FALSE(host_.outside);
  EXPECT_TRUE(host_.shownOutside.empty());
  EXPECT_TRUE(RequestsTo("NearEki").empty());

  // A server error ends the command as well.
  service_.Route("POST", testservice::SearchService::PathOf("Zip"),
                 [](const RecordedRequest&) { return Reply(200, "2000000\t0\t0\n"); });
  host_.outside = true;
  ASSERT_EQ(0, palette_->ExecSearchCommand(9, 2, "1000001"));
  ASSERT_TRUE(Pump([&] { return !host_.messages.empty(); }));
  EXPECT_EQ("サーバへのアクセスに失敗しました。検索パレットを終了します。"_sjv, host_.messages[0]);
  EXPECT_FALSE(host_.outside);
  EXPECT_EQ(0, palette_->StationFollowUp());
  EXPECT_TRUE(RequestsTo("NearEki").empty());
}

}  // namespace
}  // namespace servicetest

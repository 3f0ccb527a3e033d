// The address page's outside command against the local test service: the
// best match shown through the main window with its message, no match, a
// main window that cannot show it, the nearest stations asked next (and
// given up or failing before they arrive), and server errors, which only
// an outside command reports on this page.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/search/address_search_page.h"
#include "app/search/station_search_page.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/search/page_fixture.h"

using namespace plat::literals;
using testservice::RecordedRequest;
using testservice::Reply;
using testservice::SearchService;

namespace servicetest {
namespace {

class AddressOutsideTest : public SearchPageTest {
 protected:
  CAddressSearchPage& Page() { return *palette_->AddressPage(); }
  // Runs the outside address command and waits until `done`.
  void Run(int command, const char* text, const std::function<bool()>& done) {
    ASSERT_EQ(0, palette_->ExecSearchCommand(command, 1, text));
    ASSERT_TRUE(Pump(done));
    PumpFor(100);
  }
};

TEST_F(AddressOutsideTest, BestMatchNoMatchAndAFailedShow) {
  const std::string moved = "マッチングした住所は【東京都千代田区】です。\r\n地図を移動します。"_sj;
  const std::string failed = "パラメータが不正 か オフラインモードのため、外部コマンドの処理を行えませんでした。"_sj;
  const std::pair<long, long> centre{SearchService::kCentreLon, SearchService::kCentreLat};
  struct Case {
    const char* text;
    bool showFails;
    std::vector<std::pair<long, long>> shown;
    std::vector<std::string> messages;
  } cases[] = {
      {"  千代田 "_sj, false, {centre}, {moved}},
      {"存在しない"_sj, false, {}, {"該当する住所がありませんでした。"_sj}},
      {"千代田"_sj, true, {centre}, {failed}},
  };
  for (const Case& c : cases) {
    host_.outside = true;
    host_.showFails = c.showFails;
    host_.shownOutside.clear();
    host_.messages.clear();
    const int ends = host_.commandEnds;
    Run(1, c.text, [&] { return host_.commandEnds > ends; });
    EXPECT_EQ(c.shown, host_.shownOutside) << c.text;
    EXPECT_EQ(c.messages, host_.messages) << c.text;
    EXPECT_FALSE(host_.outside) << c.text;
    EXPECT_EQ(ends + 1, host_.commandEnds) << c.text;
  }
  // The reply leaves the page's trees and the map alone.
  EXPECT_EQ(0, Page().ResultTree().GetCount());
  EXPECT_EQ(0, host_.mapUpdates);
  EXPECT_EQ(0, history_.GetCount(1));
  EXPECT_EQ("千代田"_sjv, testservice::FormValue(RequestsTo("FreeAddrStr")[0].body, "frewd").value_or(""));
  // No text, or only blanks, asks nothing.
  EXPECT_EQ(-1, Page().SearchOutside(nullptr));
  EXPECT_EQ(-1, Page().SearchOutside(" \t"));
}

TEST_F(AddressOutsideTest, StationsFollowTheAddressWhenAsked) {
  host_.outside = true;
  const int ends = host_.commandEnds;
  Run(9, "千代田"_sj, [&] { return !RequestsTo("NearEki").empty(); });
  EXPECT_EQ(1u, host_.shownOutside.size());
  EXPECT_EQ(0, palette_->StationFollowUp());
  EXPECT_EQ(kPageStation, palette_->CurrentKind());
  // The stations' answer finishes the outside command, once.
  ASSERT_TRUE(Pump([&] { return !host_.outside; }));
  EXPECT_EQ(ends + 1, host_.commandEnds);
}

TEST_F(AddressOutsideTest, ServerErrorsAreShownOnlyForAnOutsideCommand) {
  const std::string serverText = "サーバへのアクセスに失敗しました。検索パレットを終了します。"_sj;
  service_.Route("POST", SearchService::PathOf("FreeAddrStr"),
                 [](const RecordedRequest&) { return Reply(200, "2000000\t0\t0\n"); });
  for (const bool outside : {true, false}) {
    host_.outside = outside;
    host_.messages.clear();
    // The palette's error path (offline) follows in both cases.
    Run(1, "千代田"_sj, [&] { return host_.offline > 0; });
    host_.offline = 0;
    EXPECT_EQ(outside ? 1 : 0, std::count(host_.messages.begin(), host_.messages.end(), serverText)) << outside;
    EXPECT_FALSE(host_.outside) << outside;
    EXPECT_TRUE(host_.shownOutside.empty());
  }
}

TEST_F(AddressOutsideTest, AGivenUpRequestEndsTheCommand) {
  // Stopped, or replaced by another page's search: no answer will come.
  const std::function<void()> giveUp[] = {
      [&] { palette_->StopAllSearches(); },
      [&] { palette_->EndSearch(1); },
  };
  for (const auto& action : giveUp) {
    HoldRoute("FreeAddrStr");
    host_.outside = true;
    const int ends = host_.commandEnds;
    ASSERT_EQ(0, palette_->ExecSearchCommand(9, 1, "千代田"_sj));
    EXPECT_EQ(1, palette_->StationFollowUp());
    action();
    EXPECT_FALSE(host_.outside);
    EXPECT_EQ(ends + 1, host_.commandEnds);
    EXPECT_EQ(0, palette_->StationFollowUp());
    release_ = true;
    PumpFor(200);
  }
  EXPECT_TRUE(host_.shownOutside.empty());
  EXPECT_TRUE(RequestsTo("NearEki").empty());
}

TEST_F(AddressOutsideTest, GivenUpStationsEndTheCommandOnce) {
  // The stations the command waits for are stopped or replaced before they
  // arrive: no answer will come, so the page ends the command itself.
  CStationSearchPage& stations = *palette_->StationPage();
  const std::pair<const char*, std::function<void()>> giveUp[] = {
      {"stop all", [&] { palette_->StopAllSearches(); }},
      {"another page", [&] { palette_->EndSearch(1); }},
      {"stop button", [&] { stations.OnSearchButton(); }},
      {"clear", [&] { stations.OnClear(); }},
      {"by name", [&] { stations.SetMode(0); }},
      {"stations again", [&] { palette_->ExecSearchCommand(5, 5, nullptr); }},
  };
  for (const auto& [name, action] : giveUp) {
    HoldRoute("NearEki");
    host_.outside = true;
    const int ends = host_.commandEnds;
    const std::size_t asked = RequestsTo("NearEki").size();
    Run(9, "千代田"_sj, [&] { return RequestsTo("NearEki").size() > asked; });
    EXPECT_TRUE(host_.outside) << name;
    action();
    EXPECT_FALSE(host_.outside) << name;
    EXPECT_EQ(ends + 1, host_.commandEnds) << name;
    release_ = true;
    ASSERT_TRUE(Pump([&] { return stations.IsBusy() == 0; })) << name;
    PumpFor(200);
    EXPECT_EQ(ends + 1, host_.commandEnds) << name;
  }
  // A failed answer ends it as well, once.
  service_.Route("POST", SearchService::PathOf("NearEki"),
                 [](const RecordedRequest&) { return Reply(200, "2000000\t0\t0\n"); });
  host_.outside = true;
  const int ends = host_.commandEnds;
  Run(9, "千代田"_sj, [&] { return host_.offline > 0; });
  EXPECT_FALSE(host_.outside);
  EXPECT_EQ(ends + 1, host_.commandEnds);
}

}  // namespace
}  // namespace servicetest

// The MapCode and latitude/longitude pages: entry checks and their
// messages, the map move that keeps the scale, the result and keyword
// histories, and the clipboard lines.
#include <gtest/gtest.h>

#include "app/search/latlon_search_page.h"
#include "app/search/mapcode_search_page.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/search/page_fixture.h"

using namespace plat::literals;

namespace servicetest {
namespace {

using LatLonPageTest = SearchPageTest;
using MapCodePageTest = SearchPageTest;

// 139°45′30.25″E 35°40′20.10″N.
constexpr long kLon = 139 * 3600000L + 45 * 60000 + 30 * 1000 + 250;
// Both constants are milliseconds of arc: kLon is 503130250 and kLat is 128420100. They are whole
// hundredths of a second (250 ms shows as 25), so they can survive the trip through the two-digit
// boxes unchanged.
constexpr long kLat = 35 * 3600000L + 40 * 60000 + 20 * 1000 + 100;

// The eight boxes run degrees, minutes, seconds, hundredths, first for longitude (0 to 3) and then
// for latitude (4 to 7). The field numbers in the tests below follow this order.
TEST_F(LatLonPageTest, CentreIsWrittenAsPlainNumbersAndReadBack) {
  CLatLonSearchPage& page = *palette_->LatLonPage();
  page.SetLonLat(kLon, kLat);
  EXPECT_EQ((std::array<std::string, 8>{"139", "45", "30", "25", "35", "40", "20", "10"}), page.GetView().fields);
  page.SetLonLat(kLon - 40 * 60000, kLat);
  EXPECT_EQ("5", page.GetView().fields[1]);  // no leading zero
  long lon = 0, lat = 0;
  page.SetLonLat(kLon, kLat);
  page.ReadLonLat(&lon, &lat);
  EXPECT_EQ(kLon, lon);
  EXPECT_EQ(kLat, lat);
  EXPECT_TRUE(host_.messages.empty());
}

// A digit check comes before the range check: " 139" would be in range but still gets the digits
// message. An empty box gets the range message of its own kind instead, which for a degree box is
// the one about missing map data.
TEST_F(LatLonPageTest, EachFieldIsCheckedInOrderWithItsMessage) {
  const std::string digits = "半角数字で指定してください。"_sj, noMap = "地図データがありません。入力しなおしてください。"_sj,
                    sixty = "0から59までの数値を入力してください。"_sj, hundred = "0から99までの数値を入力してください。"_sj;
  struct Case {
    int field;
    std::string text, message;
  } cases[] = {
      {0, "103", noMap}, {0, "169", noMap}, {0, "", noMap},   {4, "11", noMap},  {4, "56", noMap},
      {1, "60", sixty},  {1, "", sixty},    {6, "60", sixty}, {3, "", hundred},  {7, "", hundred},
      {2, "1a", digits}, {5, "-1", digits}, {3, "１"_sj, digits}, {0, " 139", digits},
  };
  CLatLonSearchPage& page = *palette_->LatLonPage();
  for (const Case& c : cases) {
    // Starting from a good position leaves c.field as the one bad box, so the single message and
    // the focus can be blamed on it.
    page.SetLonLat(kLon, kLat);
    page.SetField(c.field, c.text);
    host_.messages.clear();
    host_.mapUpdates = 0;
    // The outputs start at 1 so that the zeros below prove the refused read wrote them, rather
    // than left them alone.
    long lon = 1, lat = 1;
    page.ReadLonLat(&lon, &lat);
    EXPECT_EQ(0, lon) << c.field << " " << c.text;
    EXPECT_EQ(0, lat);
    ASSERT_EQ(1u, host_.messages.size()) << c.field << " " << c.text;
    EXPECT_EQ(c.message, host_.messages[0]) << c.field << " " << c.text;
    EXPECT_EQ(c.field, page.GetView().focus);
    page.OnShowOnMap();  // nothing moves
    EXPECT_EQ(0, host_.mapUpdates);
  }
  // The bounds themselves pass.
  page.SetLonLat(kLon, kLat);
  // Degrees are accepted from 104 for longitude and up to 55 for latitude; the refused neighbours
  // 103 and 56 are in the table above.
  page.SetField(0, "104");
  page.SetField(4, "55");
  page.SetField(1, "59");
  page.SetField(7, "99");
  host_.messages.clear();
  long lon = 0, lat = 0;
  page.ReadLonLat(&lon, &lat);
  EXPECT_TRUE(host_.messages.empty());
  // Seconds and hundredths are still those of kLon, so the sum is 374400000 + 3540000 + 30000 +
  // 250 = 377970250.
  EXPECT_EQ(104 * 3600000L + 59 * 60000 + 30 * 1000 + 250, lon);
}

// The longitude degree box is full at three characters, the others used here at two. "139"
// therefore moves the focus on, while "4" in the minute box leaves it there.
TEST_F(LatLonPageTest, FullBoxMovesTheFocusOnExceptTheLast) {
  CLatLonSearchPage& page = *palette_->LatLonPage();
  page.SetField(0, "139");
  EXPECT_EQ(1, page.GetView().focus);
  page.SetField(1, "4");
  EXPECT_EQ(1, page.GetView().focus);
  // The text is cut to "10" first and then counts as full, so the focus goes on to box 4.
  page.SetField(3, "100");  // the box holds two characters
  EXPECT_EQ("10", page.GetView().fields[3]);
  EXPECT_EQ(4, page.GetView().focus);
  page.SetField(7, "12");
  EXPECT_EQ(7, page.GetView().focus);
}

TEST_F(LatLonPageTest, ShowMovesKeepingTheScaleAndRecordsAndCopies) {
  CLatLonSearchPage& page = *palette_->LatLonPage();
  page.SetLonLat(kLon, kLat);
  // An odd scale that a default is unlikely to match, so finding it again afterwards shows that
  // the move passed the current scale on.
  host_.scale = 12345.0;
  SetSettingFlag(0);
  page.OnShowOnMap();
  EXPECT_EQ(kLon, host_.lon);
  EXPECT_EQ(kLat, host_.lat);
  EXPECT_EQ(12345.0, host_.scale);
  EXPECT_EQ(1, host_.focused);
  ASSERT_EQ(1, history_.GetCount(0));
  // GetEntry takes the kind and then the index, newest first; kind 0 stands for every kind
  // together. The entry itself carries kind 4 for a position from this page.
  const tagSSEARCHHISTORY* entry = history_.GetEntry(0, 0);
  EXPECT_EQ(4, entry->kind);
  EXPECT_EQ("経度 139°45′30.25″ \r\n 緯度  35°40′20.10″ "_sjv, std::string_view(entry->name));
  EXPECT_EQ("", host_.clipboard);  // the setting is off
  // Flag 0x40000 makes showing a position also write the clipboard line. OnCopy below works with
  // the flag cleared and uses a different text form.
  SetSettingFlag(0x40000);
  page.OnShowOnMap();
  EXPECT_EQ("QUELMA,"_sj + std::string("経緯度"_sj) + ",\"139,45,30.25\",\"35,40,20.10\"", host_.clipboard);
  SetSettingFlag(0);
  page.OnCopy();  // whatever the setting says
  EXPECT_EQ("E139°45′30.25″N35°40′20.10″"_sjv, host_.clipboard);
}

TEST_F(MapCodePageTest, CodeCentresTheMapAndGoesIntoBothHistories) {
  CMapCodeSearchPage& page = *palette_->MapCodePage();
  // A table row is zone, latitude and longitude, the last two in whole seconds of arc: 128400 is
  // 35°40′, 503100 is 139°45′ and 504000 is 140°.
  ASSERT_TRUE(page.Converter().SetTable("0,128400,503100\n12,128400,504000\n"));
  page.SetEntry("   ");
  EXPECT_FALSE(page.GetView().showEnabled);
  // The digits before the last six choose the zone, here 12. The blanks around the code do not
  // disturb the conversion, yet they stay in the history name and in the clipboard line.
  page.SetEntry(" 12000031*4 ");
  EXPECT_TRUE(page.GetView().showEnabled);
  host_.scale = 777.0;
  SetSettingFlag(0x40000);
  page.OnShowOnMap();
  EXPECT_TRUE(host_.messages.empty());
  // The point is one second plus 500 ms beyond the origin of row 12 in both directions. Longitude
  // 504001500 is therefore 140°00′01.50″, the value the clipboard line starts with.
  EXPECT_EQ((504000 + 1) * 1000L + 500, host_.lon);
  EXPECT_EQ((128400 + 1) * 1000L + 500, host_.lat);
  EXPECT_EQ(777.0, host_.scale);
  ASSERT_EQ(1, history_.GetCount(0));
  EXPECT_EQ(3, history_.GetEntry(0, 0)->kind);
  EXPECT_EQ(" 12000031*4 ", std::string_view(history_.GetEntry(0, 0)->name));
  EXPECT_EQ(1, host_.words.GetCount(4));
  // A find result of 0 means the clipboard begins with this text; what follows the longitude is
  // not compared.
  EXPECT_EQ(0u, host_.clipboard.find("QUELMA,"_sj + std::string("ﾏｯﾌﾟｺｰﾄﾞ"_sj) + ", 12000031*4 ,\"140,00,01.50\""));
}

TEST_F(MapCodePageTest, EveryFailureShowsItsMessageAndMovesNothing) {
  CMapCodeSearchPage& page = *palette_->MapCodePage();
  ASSERT_TRUE(page.Converter().SetTable("0,128400,503100\n"));
  // The table holds zone 0 alone, so "5000000" fails on its zone 5. "000900" finds its zone but
  // has no position inside it, and "*123" has one digit more than the suffix may have.
  struct Case {
    const char* entry;
    std::string message;
  } cases[] = {
      {"", "検索する数値を入力してください。"_sj},
      {"123-456", "マップコードでは使用しない文字が含まれています。"_sj},
      {"12a456", "マップコードでは使用しない文字が含まれています。"_sj},
      {"5000000", "ゾーンテーブルから該当するゾーンを見つけられませんでした。"_sj},
      {"000900", "ゾーンテーブルから該当する経緯度を見つけられませんでした。"_sj},
      {"000000*123", "マップコードのHR部の設定ミスです（3桁以上を設定しています）"_sj},
  };
  for (const Case& c : cases) {
    host_.messages.clear();
    page.SetEntry(c.entry);
    page.OnShowOnMap();
    ASSERT_EQ(1u, host_.messages.size()) << c.entry;
    EXPECT_EQ(c.message, host_.messages[0]) << c.entry;
  }
  // Checked once after the loop, so a single move or history entry from any of the six entries
  // would show here.
  EXPECT_EQ(0, host_.mapUpdates);
  EXPECT_EQ(0, history_.GetCount(0));
  long lon = 0, lat = 0;
  host_.messages.clear();
  // With false as second argument, Convert adds the refused code to the message on a new line;
  // OnShowOnMap showed the same message without it.
  EXPECT_FALSE(page.Convert("1x", false, &lon, &lat));
  EXPECT_EQ("マップコードでは使用しない文字が含まれています。\r\n[1x}"_sjv, host_.messages.at(0));
  EXPECT_FALSE(page.Convert(nullptr, true, &lon, &lat));
  EXPECT_EQ(-1, page.SearchOutside("  "));
  EXPECT_EQ(-1, page.SearchOutside(nullptr));
}

// Result 0 means the code was converted, -2 that the conversion failed with a message, and -1 that
// the code was blank. A failed show still returns 0 but adds its own message. The command is ended
// in all five cases, since whoever sent it would otherwise be left with it open.
TEST_F(MapCodePageTest, OutsideCommandShowsThePositionThroughTheMainWindowAndEnds) {
  CMapCodeSearchPage& page = *palette_->MapCodePage();
  ASSERT_TRUE(page.Converter().SetTable("0,128400,503100\n12,128400,504000\n"));
  page.SetEntry("typed");
  const struct Case {
    const char* code;
    bool showFails;
    int result;
    std::vector<std::pair<long, long>> shown;
    std::vector<std::string> messages;
  } cases[] = {
      {" 12000031*4 ", false, 0, {{(504000 + 1) * 1000L + 500, (128400 + 1) * 1000L + 500}}, {}},
      {"000000", true, 0, {{503100 * 1000L + 500, 128400 * 1000L + 500}},
       {"パラメータが不正 か オフラインモードのため、外部コマンドの処理を行えませんでした。"_sj}},
      {"5000000", false, -2, {}, {"ゾーンテーブルから該当するゾーンを見つけられませんでした。"_sj}},
      {"1x", false, -2, {}, {"マップコードでは使用しない文字が含まれています。"_sj}},
      {"   ", false, -1, {}, {}},
  };
  for (const Case& c : cases) {
    host_.outside = true;
    host_.showFails = c.showFails;
    host_.shownOutside.clear();
    host_.messages.clear();
    // The counter is not reset between cases, so the end of this command is measured against its
    // value before the call.
    const int ends = host_.commandEnds;
    EXPECT_EQ(c.result, page.SearchOutside(c.code)) << c.code;
    EXPECT_EQ(c.shown, host_.shownOutside) << c.code;
    EXPECT_EQ(c.messages, host_.messages) << c.code;
    EXPECT_FALSE(host_.outside) << c.code;
    EXPECT_EQ(ends + 1, host_.commandEnds) << c.code;
    // The outside code does not pass through the entry box; what the user had typed must still be
    // there.
    EXPECT_EQ("typed", page.GetView().entry) << c.code;
  }
  // The position went to the main window as a longitude and latitude pair in shownOutside, so the
  // page's own map update and the result history stay untouched.
  EXPECT_EQ(0, host_.mapUpdates);
  EXPECT_EQ(0, history_.GetCount(0));
}

}  // namespace
}  // namespace servicetest

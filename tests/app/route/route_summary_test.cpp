// The route palette's summary texts, the phone images' summary record and
// the palette's button and menu states.
#include <gtest/gtest.h>

#include "app/route/route_summary.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// Table-driven checks of plain functions that turn a route's figures into display text, a fixed
// record and enable flags. A record with its speeds goes through FormatRouteSummary for three
// lines of text, and through MakeRouteSummary for numbers plus strings. In both, the minutes come
// from length and speed unless traffic is set, when the supplied minutes are used and no speed is
// given. The last test covers the button states and the two menus. The tests share no state, so
// their order is free.
TEST(RouteSummaryTest, LinesByModeLengthSpeedAndTraffic) {
  const struct {
    const char* name;
    // Fields a case leaves out take their defaults, and the expected texts rely on that: without a
    // vehicle the line reads as it does for vehicle 0.
    RouteSummaryRecord r;
    // A remaining of -1 means none. From 0 up it would stand in for the distance only: with length
    // 3000 and remaining 2500 the first line shows 2.50km, yet the time stays 3 minutes, from the
    // full length.
    int carSpeed, walkSpeed, remaining;
    std::string line1, line2, line3;
  } cases[] = {
      {"metres below 1 km", {.length = 999, .toll = 1200, .vehicle = 1}, 60, 3, -1,
       "距離：999m  料金：1,200円 普通車"_sj, "所要時間：約1分  時速：60km/h"_sj, "検索条件：推奨ルート 渋滞考慮なし"_sj},
      {"kilometres from 1 km", {.length = 1000, .vehicle = 0, .priority = 3}, 60, 3, -1,
       "距離：1.00km  料金：0円 軽自動車"_sj, "所要時間：約1分  時速：60km/h"_sj, "検索条件：直進優先 渋滞考慮なし"_sj},
      {"30 km at 60 km/h", {.length = 30000, .vehicle = 4, .priority = 2}, 60, 3, -1,
       "距離：30.00km  料金：0円 特大車"_sj, "所要時間：約30分  時速：60km/h"_sj, "検索条件：一般優先 渋滞考慮なし"_sj},
      {"59.6 minutes read as an hour", {.length = 59600}, 60, 3, -1,
       "距離：59.60km  料金：0円 軽自動車"_sj, "所要時間：約1時間0分  時速：60km/h"_sj, "検索条件：推奨ルート 渋滞考慮なし"_sj},
      {"speed 0", {.length = 5000, .vehicle = 1}, 0, 3, -1,
       "距離：5.00km  料金：0円 普通車"_sj, "所要時間：約--分  時速：0km/h"_sj, "検索条件：推奨ルート 渋滞考慮なし"_sj},
      {"current traffic", {.length = 5000, .minutes = 75, .vehicle = 1, .priority = 1, .traffic = 1, .trafficKind = 1},
       60, 3, -1, "距離：5.00km  料金：0円 普通車"_sj, "所要時間：約1時間15分  時速：--km/h"_sj,
       "検索条件：有料優先 渋滞考慮(現在)"_sj},
      {"predicted traffic", {.length = -1, .minutes = -1, .vehicle = 1, .traffic = 1}, 60, 3, -1,
       "距離：--m  料金：0円 普通車"_sj, "所要時間：約--分  時速：--km/h"_sj, "検索条件：推奨ルート 渋滞考慮(未来)"_sj},
      {"walking in metres", {.length = 1500, .mode = 1, .priority = 2}, 60, 3, -1,
       "距離：1500m  料金：--円 徒歩"_sj, "所要時間：約30分  時速：3km/h"_sj, "検索条件：屋根のある道優先"_sj},
      {"remaining during the simulation", {.length = 3000, .vehicle = 1}, 60, 3, 2500,
       "残り：2.50km  料金：0円 普通車"_sj, "所要時間：約3分  時速：60km/h"_sj, "検索条件：推奨ルート 渋滞考慮なし"_sj},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Minutes are rounded before they are split into hours: 59600 m at 60 km/h is 59.6 minutes,
    // rounded to 60, shown as 1 hour 0 minutes and not as 60 minutes.
    const RouteSummaryLines lines = FormatRouteSummary(c.r, c.carSpeed, c.walkSpeed, c.remaining);
    EXPECT_EQ(lines.line1, c.line1);
    EXPECT_EQ(lines.line2, c.line2);
    EXPECT_EQ(lines.line3, c.line3);
  }
}

TEST(RouteSummaryTest, PhoneImageRecord) {
  // Without traffic the passed 99 minutes are ignored: 1500 m at 3 km/h, or 50 m a minute, gives
  // 30.
  const tagSROUTESUMMARY walk = MakeRouteSummary({.mode = 1, .priority = 1}, 1500, 0, 99, 60, 3);
  EXPECT_EQ(walk.minutes, 30);
  EXPECT_EQ(walk.speed, 3);
  EXPECT_STREQ(walk.vehicle, "徒歩"_sj);
  EXPECT_STREQ(walk.priority, "階段を使わない道優先"_sj);
  EXPECT_STREQ(walk.traffic, "");
  const tagSROUTESUMMARY traffic = MakeRouteSummary({.vehicle = 3, .traffic = 1, .trafficKind = 1}, 9000, 700, 42, 60, 3);
  EXPECT_EQ(traffic.minutes, 42);
  EXPECT_EQ(traffic.speed, -1);
  EXPECT_EQ(traffic.toll, 700);
  EXPECT_STREQ(traffic.traffic, " 渋滞考慮(現在)"_sj);
  EXPECT_STREQ(traffic.vehicle, "大型車"_sj);
  // Speed 0 without traffic yields -1, neither a division by zero nor the passed 42.
  EXPECT_EQ(MakeRouteSummary({}, 9000, 0, 42, 0, 3).minutes, -1);
}

TEST(RouteSummaryTest, PaletteButtonsAndMenus) {
  const struct {
    int points;
    bool route, enable, online;
    RoutePaletteButtons want;
  } cases[] = {
      {0, false, true, true, {false, false, true, false}},   // idle
      {1, false, true, true, {false, true, true, false}},    // one point
      {2, false, true, true, {true, true, true, false}},     // ready to search
      {2, false, true, false, {false, true, true, false}},   // offline
      {3, true, true, true, {true, true, true, true}},       // route shown
      {3, true, false, true, {false, false, false, false}},  // simulating
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.points << c.route << c.enable << c.online);
    const RoutePaletteButtons b = RoutePaletteButtonStates(c.points, c.route, c.enable, c.online);
    EXPECT_EQ(b.decide, c.want.decide);
    EXPECT_EQ(b.clear, c.want.clear);
    EXPECT_EQ(b.open, c.want.open);
    EXPECT_EQ(b.save, c.want.save);
  }
  const auto open = RouteOpenMenu(0, false);
  // Fatal on a wrong size, so the indexing below stays in range.
  ASSERT_EQ(open.size(), 2u);
  EXPECT_FALSE(open[0].enabled);
  EXPECT_FALSE(open[1].enabled);
  EXPECT_TRUE(RouteOpenMenu(1, true)[0].enabled);
  const auto save = RouteSaveMenu(true, false);
  ASSERT_EQ(save.size(), 4u);
  EXPECT_EQ(save[1].label, std::string("ﾙｰﾄ保存"_sj));
  EXPECT_FALSE(save[1].enabled);  // a saved or imported route is not saved again
  EXPECT_FALSE(save[2].enabled);
  EXPECT_TRUE(save[0].enabled && save[3].enabled);
  EXPECT_TRUE(RouteSaveMenu(false, true)[1].enabled);
}

}  // namespace

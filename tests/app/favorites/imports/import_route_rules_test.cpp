// The imported route list's rules.
#include "app/favorites/imports/import_route_rules.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// The first point becomes the start and the last the goal, so four points leave 4 - 2 = 2 via
// points, and via[1] is points[2].
TEST(ImportRouteRules, RouteBecomesConditions) {
  tagSREGROUTEDATA r{};
  r.pointCount = 4;
  for (int i = 0; i < 4; ++i) r.points[i] = {500000000 + i, 128000000 + i};
  r.conditionA = 0;
  r.conditionB = 1;
  tagSROUTECOND c{};
  c.vt = 3;
  ASSERT_TRUE(MakeRouteCond(&r, &c));
  EXPECT_EQ(std::make_pair(c.stx, c.sty), std::make_pair(500000000, 128000000));
  EXPECT_EQ(c.viaCount, 2);
  EXPECT_EQ(c.via[1].lon, 500000002);
  EXPECT_EQ(std::make_pair(c.edx, c.edy), std::make_pair(500000003, 128000003));
  EXPECT_EQ(std::make_pair(c.chg, c.str), std::make_pair(1, 0));
  EXPECT_EQ(c.vt, 3);  // other fields stay

  // Records that cannot be a route leave the conditions alone.
  for (int bad : {0, 1, 13, -5}) {
    // Only the count changes and the rest of the record stays valid, so the count alone causes the
    // refusal. The 7 set beforehand would be lost if anything were written before the check.
    r.pointCount = bad;
    tagSROUTECOND d{};
    d.viaCount = 7;
    EXPECT_FALSE(MakeRouteCond(&r, &d)) << bad;
    EXPECT_EQ(d.viaCount, 7);
  }
  EXPECT_FALSE(MakeRouteCond(nullptr, &c));
}

TEST(ImportRouteRules, TextsAndSavedNames) {
  EXPECT_EQ(RouteSaveStateText(0), "可"_sj);
  EXPECT_EQ(RouteSaveStateText(-1), "済"_sj);
  EXPECT_EQ(RouteSaveStateText(2), "不可"_sj);
  // The two spaces belong to the favourites part, not to a joint between parts, so they remain
  // even when nothing follows.
  EXPECT_EQ(RouteListStatusText(3, 0, 1), "お気に入り 3 件  自己位置 1 件"_sj);
  EXPECT_EQ(RouteListStatusText(0, 2, 0), "ﾙｰﾄ 2 件  "_sj);
  EXPECT_EQ(RouteListStatusText(0, 0, 0), "");

  std::set<std::string> used = {"r", "r(0)"};
  auto isUsed = [&](const std::string& n) { return used.count(n) > 0; };
  EXPECT_EQ(SavedRouteName("new", isUsed), "new");
  EXPECT_EQ(SavedRouteName("r", isUsed), "r(1)");
  // Freeing "r(0)" shows that numbering starts at 0 and takes the first gap.
  used.erase("r(0)");
  EXPECT_EQ(SavedRouteName("r", isUsed), "r(0)");
  const std::string long199(199, 'a');
  used.insert(long199);
  // The suffix would make 199 + 3 = 202 bytes, so the name comes back unchanged although it is
  // used; a caller cannot take the result as free.
  EXPECT_EQ(SavedRouteName(long199, isUsed), long199);  // "(0)" would pass 200 bytes
}

}  // namespace

// The store as the map view reaches it: the view's own answer flags on a
// lookup, the quiet lookup that posts nothing, and memos stored.
#include "app/frame/links/favourites_map_contents.h"

#include <cstring>

#include "app/common/registered_messages.h"
#include "tests/app/favorites/favorites_fixture.h"

namespace favtest {
namespace {

using MapContentsTest = StoreFixture;

TEST_F(MapContentsTest, LookupsCarryTheViewsFlagsOrPostNothing) {
  CFavouritesMapContents contents(store_);
  contents.AddObject(Place("memo"));
  const std::int32_t number = store_.Objects().back().detail.dtno;
  window_.Take();

  tagSMYBOXDETAIL found{};
  EXPECT_TRUE(contents.FindQuietly(number, &found));
  EXPECT_STREQ(found.title, "memo");
  EXPECT_FALSE(contents.FindQuietly(number + 1, &found));
  EXPECT_TRUE(window_.Take().empty());
  EXPECT_EQ(store_.NotifyWindow(), window_.Handle());

  struct Case {
    int flags;
    LPARAM lParam;
  } cases[] = {{0, 2}, {CMapContents::kEditFlag, 2 | 0x100}, {CMapContents::kUrlFlag, 2 | 0x1000}};
  for (const Case& c : cases) {
    ASSERT_TRUE(contents.SearchObjectByDtno(number, c.flags));
    const auto posted = window_.Take();
    ASSERT_EQ(posted.size(), 1u) << c.flags;
    EXPECT_EQ(posted[0].msg, VornNetForPC_SearchMyBox);
    EXPECT_EQ(posted[0].wParam, 3000000u);
    EXPECT_EQ(posted[0].lParam, c.lParam);
    tagSMYBOXDETAIL detail{};
    ASSERT_TRUE(contents.GetDetailResult(0, &detail));
    EXPECT_EQ(detail.dtno, number);
  }

  // Without a window to answer to nothing is posted, and the caller knows.
  store_.SetNotifyWindow(0);
  EXPECT_FALSE(contents.SearchObjectByDtno(number, 0));
}

}  // namespace
}  // namespace favtest

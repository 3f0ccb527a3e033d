// The rules of memos on the map: saved texts, titles, the change check,
// pop-up placement and the item menu's modes.
#include "app/frame/memo_text.h"

#include <gtest/gtest.h>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// MemoComment is checked on CP932 bytes: the blanks at the end go before the text is tested for
// emptiness, so a memo of only blanks and line breaks still gets a default text.
TEST(MemoText, CommentRulesOnCp932Texts) {
  const std::string a = "あ"_sj;  // double-byte
  std::string many;
  // 401 characters make 802 bytes; the limit counts characters, so the expected comment keeps 400
  // of them, which is 800 bytes.
  for (int i = 0; i < 401; ++i) many += a;
  struct Case {
    const char* name;
    std::string text;
    // memoMode decides whether an empty text gets a default at all, and registering picks which
    // one; outside memo mode an empty text stays empty.
    bool memoMode, registering;
    std::string comment;
  };
  const Case cases[] = {
      {"trailing blanks and line breaks go", "memo \t\r\n", true, true, "memo"},
      {"leading blanks stay", "  memo", true, true, "  memo"},
      {"empty new memo", " \r\n", true, true, "新規メモ"_sj},
      {"empty changed memo", "", true, false, "変更されたメモ"_sj},
      {"empty outside memo mode", "", false, false, ""},
      {"angle brackets removed", "<b>x</b>", true, true, "bx/b"},
      {"cut to 400 characters, never inside one", many, true, true, many.substr(0, 800)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MemoComment(c.text, c.memoMode, c.registering), c.comment) << c.name;
  }
}

TEST(MemoText, TitleIsTenCharactersOfTheFirstLine) {
  const std::string a = "あ"_sj;
  std::string twelve, ten, fifteen;
  for (int i = 0; i < 12; ++i) twelve += a;
  for (int i = 0; i < 10; ++i) ten += a;
  for (int i = 0; i < 15; ++i) fifteen += a;
  struct Case {
    const char* name;
    std::string comment;
    std::string title;
  };
  // Two limits work in turn: the first 30 bytes, then ten characters, with "..." when more than
  // ten are left. "x" and 15 double-byte characters are 31 bytes, so the cut leaves "x" and 14
  // whole ones, and the title is "x" with nine. The cut comes before leading blanks are dropped:
  // 25 blanks and three characters leave two, without "..." for the lost third.
  const Case cases[] = {
      {"12 double-byte characters", twelve, ten + "..."},
      {"exactly ten", ten, ten},
      {"first line only", "ab\r\ncd", "ab"},
      {"line feed alone", "ab\ncd", "ab"},
      {"leading blanks and tabs", "  a\tb", "a b"},
      {"30 bytes first: 15 characters give ten and the rest", fifteen, ten + "..."},
      {"the 30-byte cut never splits a character", "x" + fifteen, "x" + ten.substr(0, 18) + "..."},
      {"after leading blanks a split character would show", std::string(25, ' ') + "あいう"_sj, "あい"_sj},
      {"single-byte over ten", "abcdefghijkl", "abcdefghij..."},
      {"empty", "", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(MemoTitle(c.comment), c.title) << c.name;
  }
  // The count is in characters, not bytes: two of them are three bytes here. A count beyond the
  // end gives the whole text.
  EXPECT_EQ(LeftByCharacters("a"_sj + a + "b", 2), "a" + a);
  EXPECT_EQ(LeftByCharacters("ab", 5), "ab");
  EXPECT_EQ(MemoSummary("  first\r\nsecond"), "first");
}

TEST(MemoText, CommentsDifferingOnlyInLineBreaksAreTheSame) {
  EXPECT_TRUE(SameMemoComment("a\r\nb\r\n", "a\nb\n"));
  EXPECT_TRUE(SameMemoComment("a\rb", "a\nb"));
  // CR LF counts as one break, so this text has two breaks against one. Breaks are matched by
  // number, not merely ignored.
  EXPECT_FALSE(SameMemoComment("a\r\n\nb", "a\nb"));
  EXPECT_FALSE(SameMemoComment("a b", "a\nb"));
}

TEST(MemoText, PopupPlacementNearTheViewEdges) {
  // To the right, the pop-up starts 15 past the point and needs 15 more free before the edge: 669
  // + 15 + 200 + 15 = 899 fits below 900, while 670 gives 900 and flips it left, flush with the
  // point. In the narrow view the left side would start at 50, outside the view's 100, so it goes
  // to 100 + 15.
  const RECT wide{100, 50, 900, 650}, narrow{100, 50, 400, 650};
  struct Case {
    const char* name;
    RECT view;
    POINT point;
    RECT placed;
  };
  // A pop-up of 200 x 100.
  const Case cases[] = {
      {"right of the point, centred", wide, {400, 300}, {415, 250, 615, 350}},
      {"right edge + 15 just short of the view's edge", wide, {669, 300}, {684, 250, 884, 350}},
      {"right edge + 15 reaching it: left of the point", wide, {670, 300}, {470, 250, 670, 350}},
      {"no room either side: left edge + 15, lowered to the point", narrow, {250, 300}, {115, 300, 315, 400}},
      {"kept 15 below the top", wide, {400, 60}, {415, 65, 615, 165}},
      {"kept above the bottom", wide, {400, 620}, {415, 550, 615, 650}},
  };
  for (const Case& c : cases) {
    // Centring puts the top at y - 50. For y = 60 that is 10, raised to 50 + 15 = 65; for y = 620
    // the bottom would be 670, so it is moved up to end exactly at 650, with no gap.
    const RECT r = PlaceMemoPopup(c.point, 200, 100, c.view);
    EXPECT_EQ(r.left, c.placed.left) << c.name;
    EXPECT_EQ(r.top, c.placed.top) << c.name;
    EXPECT_EQ(r.right, c.placed.right) << c.name;
    EXPECT_EQ(r.bottom, c.placed.bottom) << c.name;
  }
}

TEST(MemoText, ItemMenuModes) {
  struct Case {
    const char* name;
    ItemUnderCursor item;
    int mode;
  };
  // Both helpers set iconText as well, so their cases also show that an import or a favourite
  // takes precedence over the icon within the scale limit.
  auto imported = [](bool editable, bool ownIcon, bool url) {
    ItemUnderCursor i;
    i.import = true, i.editable = editable, i.ownIcon = ownIcon, i.importUrl = url, i.iconText = true;
    return i;
  };
  auto favourite = [](bool memo, bool url) {
    ItemUnderCursor i;
    i.favourite = true, i.memo = memo, i.favouriteUrl = url, i.iconText = true;
    return i;
  };
  ItemUnderCursor icon;
  icon.iconText = true;
  // Every import flag is set, yet mode 1 is expected: past the limit just iconText counts. The
  // favourite below has it cleared and so gets -1.
  ItemUnderCursor farImport = imported(true, true, true);
  farImport.overScaleLimit = true;
  ItemUnderCursor farFavourite = favourite(false, true);
  farFavourite.overScaleLimit = true;
  farFavourite.iconText = false;
  const Case cases[] = {
      {"favourite with a URL", favourite(false, true), 0},
      {"search-result icon", icon, 1},
      {"memo", favourite(true, true), 2},
      {"editable import with a URL", imported(true, false, true), 3},
      {"fixed import without own icon", imported(false, false, true), 4},
      {"fixed import with own icon", imported(false, true, false), 5},
      {"favourite without a URL", favourite(false, false), 6},
      {"editable import without a URL", imported(true, true, false), 7},
      {"beyond 1:600,000 only the icon counts", farImport, 1},
      {"beyond 1:600,000 without an icon: no menu", farFavourite, -1},
      {"nothing: no menu", ItemUnderCursor{}, -1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(FavouriteItemMode(c.item), c.mode) << c.name;
  }
}

}  // namespace

TEST(MemoText, SearchResultIconTextFillsTheNewFavourite) {
  tagSMYBOXDETAIL r{};
  ASSERT_TRUE(ReadIconText("1390000\t356000\t東京駅\t千代田区\t100-0005\t03-0000-0000\t残り\tまだ"_sj, &r));
  EXPECT_EQ(r.lon, 1390000);
  EXPECT_EQ(r.lat, 356000);
  EXPECT_EQ(std::string(r.title), "東京駅"_sj);
  EXPECT_EQ(std::string(r.adr), "千代田区"_sj);
  EXPECT_EQ(std::string(r.postno), "100-0005");
  EXPECT_EQ(std::string(r.tel), "03-0000-0000");
  EXPECT_EQ(std::string(r.cmt), "残り\tまだ"_sj);  // the rest, tabs and all
  // A long name is cut on a character boundary within its field.
  std::string name = "a";
  for (int i = 0; i < 150; ++i) name += "駅"_sj;
  // r still holds the first record, so the empty address below shows that fields absent from the
  // text are cleared. The name is 301 bytes; one byte of the field is kept for the terminating
  // zero.
  ASSERT_TRUE(ReadIconText("1\t2\t" + name, &r));
  EXPECT_EQ(std::string(r.title).size(), 199u);  // "a" and 99 double-byte characters of the 200 bytes
  EXPECT_EQ(r.adr[0], '\0');
  // Without a whole-number position nothing is read.
  for (const char* bad : {"", "abc", "1\t", "1x\t2\tname", "1\t2.5\tname", "99999999999\t2"}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(ReadIconText(bad, &r));
    // The long-name read left 1 and a title in r, so these checks show that a failed read clears
    // the record. "1\t" has a valid longitude but no latitude, and even that longitude is not
    // kept; 99999999999 does not fit in 32 bits.
    EXPECT_EQ(r.lon, 0);
    EXPECT_EQ(r.title[0], '\0');
  }
}

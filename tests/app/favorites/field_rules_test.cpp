// The favourite field rules: limits, cleaning, genre changes, the memo
// title and the copies into the favourite and imported-point records.
#include "app/favorites/rules/field_rules.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

using fav::FieldTexts;

// n counts copies of the piece, not bytes: twelve copies of a double-byte character make 24 bytes.
std::string Repeat(std::string_view piece, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += piece;
  return s;
}

// The field number indexes the array directly, so the order here must match the field constants:
// customer, budget and seats come last, in that order. There is no bounds check.
std::string DetailField(const tagSMYBOXDETAIL& d, int field) {
  const char* fields[] = {d.title, d.cmt, d.postno, d.tel, d.adr, d.url, d.ptm, d.cl, d.pkg, d.acs, d.cstm, d.price, d.snum};
  return fields[field];
}

TEST(FieldRules, EveryFieldTakesItsLimitInDoubleByteCharactersAndRefusesOneMore) {
  for (int f = 0; f < fav::kFieldCount; ++f) {
    const fav::FieldRule& rule = fav::RuleOf(f);
    EXPECT_EQ(rule.bytes, 2 * rule.limit) << rule.key;
    FieldTexts texts;
    // A kanji takes two bytes in Shift-JIS, so this text fills exactly rule.bytes. The other
    // fields stay empty, so a failure can only come from field f.
    texts[static_cast<std::size_t>(f)] = Repeat("漢"_sj, rule.limit);
    tagSMYBOXDETAIL detail{};
    int failed = -1;
    ASSERT_TRUE(fav::CheckLengths(texts, detail, &failed)) << rule.key;
    EXPECT_EQ(DetailField(detail, f), Repeat("漢"_sj, rule.limit)) << rule.key;  // copied whole

    // One single-byte letter is enough to fail, because the length is measured in bytes: the text
    // now has 2 * limit + 1 of them.
    texts[static_cast<std::size_t>(f)] += "a";
    EXPECT_FALSE(fav::CheckLengths(texts, detail, &failed)) << rule.key;
    EXPECT_EQ(failed, f);
  }
  EXPECT_EQ(fav::LimitMessage(fav::kTitle), "【タイトル】 は 【100文字】 までしか指定できません。"_sj);
  EXPECT_EQ(fav::LimitMessage(fav::kCustomer), "【顧客】 は 【60文字】 までしか指定できません。"_sj);
  EXPECT_EQ(fav::LimitMessage(fav::kSeats), "【座席数】 は 【30文字】 までしか指定できません。"_sj);
}

TEST(FieldRules, LengthCheckCleansTextsAndStopsAtTheFirstLongField) {
  FieldTexts texts;
  // Only the angle brackets are removed; the text between them stays. The comment also loses its
  // trailing blanks, tabs and line breaks.
  texts[fav::kTitle] = "<a>";
  texts[fav::kComment] = "x<y> \r\n\t ";
  // 51 bytes are already too many for the address, so the check ends here and never reaches the
  // seats.
  texts[fav::kAddress] = Repeat("b", 51);
  texts[fav::kSeats] = "12";
  tagSMYBOXDETAIL detail{};
  int failed = -1;
  EXPECT_FALSE(fav::CheckLengths(texts, detail, &failed));
  EXPECT_EQ(failed, fav::kAddress);
  // Fields before the failing one are already copied, so after a false return the record is only
  // partly filled.
  EXPECT_STREQ(detail.title, "a");
  EXPECT_STREQ(detail.cmt, "xy");
  EXPECT_STREQ(detail.snum, "");  // after the failing field nothing is copied
  // The cleaning also changes the caller's own texts, not just the copies in the record.
  EXPECT_EQ(texts[fav::kComment], "xy");
}

TEST(FieldRules, FieldsShownByGenre) {
  using namespace fav;
  // Each field constant is a bit position in the mask. These eight fields are shown for every
  // genre in the table except A0400.
  const unsigned common = (1u << kPostNo) | (1u << kTel) | (1u << kAddress) | (1u << kUrl) | (1u << kHours) |
                          (1u << kClosed) | (1u << kParking) | (1u << kAccess);
  // Title and comment are shown even for A0400, where the title cannot be edited: a change to that
  // genre builds it from the comment.
  const unsigned always = (1u << kTitle) | (1u << kComment);
  struct Case {
    const char* genre;
    unsigned shown;
    bool titleEditable;
  } cases[] = {
      {"A0100", always | common | (1u << kBudget) | (1u << kSeats), true},
      {"A0300", always | common | (1u << kCustomer), true},
      {"A0900", always | common | (1u << kBudget), true},
      {"A0400", always, false},
      {"A0200", always | common, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ShownFields(c.genre), c.shown) << c.genre;
    EXPECT_EQ(TitleEditable(c.genre), c.titleEditable) << c.genre;
  }
}

TEST(FieldRules, GenreChangesMoveHiddenTextsIntoTheComment) {
  using namespace fav;
  // ChangeGenre edits the texts in place, so each case needs a fresh set. Budget, seats and
  // customer are all filled whatever the old genre shows, which reveals texts moved by mistake.
  auto filled = [] {
    FieldTexts t;
    t[kTitle] = "T";
    t[kComment] = "C";
    t[kBudget] = "B";
    t[kSeats] = "S";
    t[kCustomer] = "K";
    return t;
  };
  // A text moves only if the old genre shows its field and the new one does not. From A0900 to
  // A0300 the budget is hidden, so "C" becomes "C B"; the seats keep "S" because A0900 did not
  // show them either. Moved texts are joined with one space.
  struct Case {
    const char* from;
    const char* to;
    std::string comment, budget, seats, customer;
  } cases[] = {
      {"A0100", "A0900", "C S", "B", "", "K"},     // the budget stays
      {"A0100", "A0200", "C B S", "", "", "K"},    // budget first, then seats
      {"A0900", "A0100", "C", "B", "S", "K"},
      {"A0900", "A0300", "C B", "", "S", "K"},
      {"A0300", "A0100", "C K", "B", "S", ""},
      {"A0200", "A0100", "C", "B", "S", "K"},      // nothing moves
  };
  for (const Case& c : cases) {
    FieldTexts t = filled();
    ASSERT_TRUE(ChangeGenre(t, c.from, c.to));
    EXPECT_EQ(t[kComment], c.comment) << c.from << ">" << c.to;
    EXPECT_EQ(t[kBudget], c.budget) << c.from << ">" << c.to;
    EXPECT_EQ(t[kSeats], c.seats) << c.from << ">" << c.to;
    EXPECT_EQ(t[kCustomer], c.customer) << c.from << ">" << c.to;
  }
  FieldTexts t = filled();
  EXPECT_FALSE(ChangeGenre(t, "", "A0100"));
  EXPECT_FALSE(ChangeGenre(t, "A0100", ""));
  // A refused change must leave the texts as they were; the budget stands for them here.
  EXPECT_EQ(t[kBudget], "B");
}

TEST(FieldRules, ToMemoAndBackKeepsEverythingInTheComment) {
  using namespace fav;
  FieldTexts t;
  // The values follow the order of the field constants and are all different, so the joined
  // comment shows the order in which the fields were taken.
  const char* values[kFieldCount] = {"ti", "co", "po", "te", "ad", "ur", "ho", "cl", "pa", "ac", "cu", "bu", "se"};
  for (int f = 0; f < kFieldCount; ++f) t[static_cast<std::size_t>(f)] = values[f];
  ASSERT_TRUE(ChangeGenre(t, "A0100", "A0400"));
  // Unlike a change between other genres, the change to a memo joins all thirteen fields, title
  // first, with no space between them.
  EXPECT_EQ(t[kComment], "ticopoadteurhoclpaacbusecu");
  // The new title is made from the joined comment: its first ten characters, then dots because
  // more follows.
  EXPECT_EQ(t[kTitle], "ticopoadte...");
  for (int f = kPostNo; f < kFieldCount; ++f) EXPECT_EQ(t[static_cast<std::size_t>(f)], "") << f;
  // A text in a field that the memo does not show is dropped on the way back, not moved into the
  // comment. The joined comment is not split up again, and the title made from it stays.
  t[kSeats] = "left over";
  ASSERT_TRUE(ChangeGenre(t, "A0400", "A0100"));
  EXPECT_EQ(t[kComment], "ticopoadteurhoclpaacbusecu");
  EXPECT_EQ(t[kTitle], "ticopoadte...");
  EXPECT_EQ(t[kSeats], "");
}

// A title comes from the first line, within the first 30 bytes, and holds at most ten characters.
// Dots are added only if more characters remain on that line within the cut, so text after a line
// break adds none. Leading blanks and tabs go, and an inner tab becomes a space. The cut comes
// before the trimming: nine blanks leave 21 bytes, which is ten double-byte characters and a
// dropped half.
TEST(FieldRules, MemoTitles) {
  struct Case {
    std::string comment, title;
  } cases[] = {
      {Repeat("a", 30), Repeat("a", 10) + "..."},
      {Repeat("a", 10), Repeat("a", 10)},
      {"\r\nabc", ""},
      {"  \tab\tc\r\nnext", "ab c"},
      {"0123456789\nmore", "0123456789"},
      {Repeat("あ"_sj, 12), Repeat("あ"_sj, 10) + "..."},
      // The 30-byte cut drops the half of the sixteenth character; ten remain and more followed.
      {"a" + Repeat("あ"_sj, 20), "a" + Repeat("あ"_sj, 9) + "..."},
      // Leading blanks count in the 30 bytes: ten characters are left and nothing after them.
      {"         " + Repeat("あ"_sj, 20), Repeat("あ"_sj, 10)},
  };
  for (const Case& c : cases) EXPECT_EQ(fav::MemoTitle(c.comment), c.title) << c.comment;
  // A comment that begins with a line break makes no title, so the memo is refused.
  std::string title = fav::MemoTitle("\nmemo");
  EXPECT_EQ(fav::CheckTitle(title, "12"), fav::kTitleEmpty);
  // The second argument selects the memo wording, which names the comment, since that is where the
  // user types a memo's title.
  EXPECT_EQ(fav::TitleCheckMessage(fav::kTitleEmpty, true), "コメントは１文字以上で設定して下さい。"_sj);
}

// Brackets are removed before the title is judged, so "<>" counts as empty. Blanks are not
// trimmed: a title of spaces only gets its own result and keeps its text. An icon of "-1" counts
// as none.
TEST(FieldRules, TitleChecks) {
  struct Case {
    std::string title;
    const char* icon;
    fav::TitleCheck result;
    std::string after;
  } cases[] = {
      {"<a>", "3", fav::kTitleOk, "a"},
      {"<>", "3", fav::kTitleEmpty, ""},
      {"   ", "3", fav::kTitleBlank, "   "},
      {"a", "-1", fav::kNoIcon, "a"},
      {"a", "", fav::kNoIcon, "a"},
  };
  for (Case& c : cases) {
    // CheckTitle writes the cleaned title back, so it works on a copy and the case keeps its input
    // for the failure message.
    std::string title = c.title;
    EXPECT_EQ(fav::CheckTitle(title, c.icon), c.result) << c.title;
    EXPECT_EQ(title, c.after);
  }
  EXPECT_EQ(fav::TitleCheckMessage(fav::kTitleEmpty, false), "タイトルは１文字以上で設定して下さい。"_sj);
  EXPECT_EQ(fav::TitleCheckMessage(fav::kTitleBlank, false), "半角スペースのみのタイトルは扱えません。"_sj);
  EXPECT_EQ(fav::TitleCheckMessage(fav::kTitleBlank, true), "半角スペースのみのコメントは扱えません。"_sj);
  EXPECT_EQ(fav::TitleCheckMessage(fav::kNoIcon, false), "アイコンが設定されていません。"_sj);
}

TEST(FieldRules, FavouriteRecords) {
  FieldTexts texts;
  texts[fav::kTitle] = "title";
  texts[fav::kComment] = "comment";
  texts[fav::kCustomer] = "customer";
  tagSMYBOXDETAIL detail{};
  // The pointer for the failing field may be null here, as the lengths pass.
  ASSERT_TRUE(fav::CheckLengths(texts, detail, nullptr));
  fav::Placement place;
  place.gnrcd = "A0300";
  place.subgnr = "02";
  place.lon = 503000000;
  place.lat = 128000000;
  place.mkid = "31";
  place.fid = "000000000000000001";

  tagSMYBOXADD add;
  // The record starts full of 'x', so any field that FillAddRecord failed to clear or set would
  // show up in the comparisons below.
  std::memset(&add, 'x', sizeof add);
  fav::FillAddRecord(detail, texts[fav::kTitle], place, add);
  EXPECT_STREQ(add.gnrcd, "A0300");
  EXPECT_STREQ(add.subgnr, "02");
  EXPECT_EQ(add.lon, 503000000);
  EXPECT_EQ(add.lat, 128000000);
  EXPECT_STREQ(add.mkid, "31");
  EXPECT_STREQ(add.fid, "000000000000000001");
  EXPECT_STREQ(add.title, "title");
  EXPECT_STREQ(add.cmt, "comment");
  EXPECT_STREQ(add.cstm, "customer");
  EXPECT_STREQ(add.adr, "");
  EXPECT_STREQ(add.rtsearch, "");  // zero-filled first

  tagSMYBOXUPD upd{};
  // The last text is the icon the favourite had before. It equals place.mkid here, so the record's
  // icon stays empty; with "7" in the second call it differs, and the new icon "31" is written.
  fav::FillUpdateRecord(detail, texts[fav::kTitle], place, 42, "2024-01-02-03-04-05", "31", upd);
  EXPECT_EQ(upd.dtno, 42);
  EXPECT_STREQ(upd.lstupdt, "2024-01-02-03-04-05");
  EXPECT_STREQ(upd.mkid, "");  // the icon did not change
  EXPECT_STREQ(upd.cstm, "customer");
  fav::FillUpdateRecord(detail, texts[fav::kTitle], place, 42, "2024-01-02-03-04-05", "7", upd);
  EXPECT_STREQ(upd.mkid, "31");
}

TEST(FieldRules, ImportedPointRecordsAreCutToTheirWidthsWithoutAMessage) {
  FieldTexts texts;
  texts[fav::kComment] = Repeat("あ"_sj, 600);  // 1200 bytes
  texts[fav::kTitle] = "<b>";
  const std::string genre = "a" + Repeat("あ"_sj, 20);  // 41 bytes
  fav::ImportTexts names{genre, "sub"};
  tagSREGPOINTDATA rec{};
  // These values are set beforehand to show what a position-only fill leaves alone.
  std::strcpy(rec.address, "kept only when the position alone changes");
  rec.iconId = 5;
  // With true, only the position changes: address and icon keep their earlier values. The call
  // below passes false, so the empty address text replaces the old one.
  fav::FillImportRecord(texts, {}, 1, 2, "-1", true, rec);
  EXPECT_STREQ(rec.address, "kept only when the position alone changes");
  EXPECT_EQ(rec.lon, 1);
  EXPECT_EQ(rec.lat, 2);
  EXPECT_EQ(rec.iconId, 5);

  fav::FillImportRecord(texts, names, 3, 4, "17", false, rec);
  // 1200 bytes are cut to 1000, which is 500 whole characters.
  EXPECT_EQ(std::string(rec.comment), Repeat("あ"_sj, 500));
  EXPECT_EQ(std::string(rec.name), "<b>");  // no cleaning
  EXPECT_EQ(std::string(rec.genre), "a" + Repeat("あ"_sj, 19));  // 39 bytes: no half character
  EXPECT_STREQ(rec.address, "");
  EXPECT_EQ(rec.iconId, 17);
}

TEST(FieldRules, PreviewCopiesAreCutOnCharacterBoundaries) {
  FieldTexts texts;
  // One byte plus 49 double-byte characters makes 99 bytes; a fiftieth would need 101, so the cut
  // falls before it. The address ends at 49 bytes in the same way.
  texts[fav::kTitle] = "a" + Repeat("あ"_sj, 60);     // 121 bytes, preview width 100
  texts[fav::kAddress] = "a" + Repeat("あ"_sj, 30);   // 61 bytes, preview width 50
  texts[fav::kComment] = Repeat("x", 700);
  const std::string genre = "a" + Repeat("あ"_sj, 20);
  fav::ImportTexts names{genre, ""};
  tagSREGPOINTDATA rec{};
  fav::FillImportPreview(texts, names, 3, 4, "", rec);
  EXPECT_EQ(std::string(rec.name), "a" + Repeat("あ"_sj, 49));
  EXPECT_EQ(std::string(rec.address), "a" + Repeat("あ"_sj, 24));
  // The preview holds less than the import record: the same genre text keeps 19 bytes here against
  // 39 there, and the comment 500 against 1000.
  EXPECT_EQ(std::string(rec.genre), "a" + Repeat("あ"_sj, 9));
  EXPECT_EQ(std::string(rec.comment), Repeat("x", 500));
}

TEST(FieldRules, StoredCommentsShowEveryLineBreakAsCrLf) {
  // Only a line feed without a carriage return before it gains one. An existing pair is not
  // doubled, and a lone carriage return stays as it is.
  EXPECT_EQ(fav::CommentForEdit("a\r\nb\nc\rd"), "a\r\nb\r\nc\rd");
  EXPECT_EQ(fav::CommentForEdit("\n\n"), "\r\n\r\n");
}

}  // namespace

// The genre list: both sets filled the way the favourites palette fills
// them from a store's genre table, the sub-genre lookups and the names.
#include "app/favorites/rules/genre_list.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

struct SubRow {
  const char* code;
  const char* name;
  int count;
};
struct GenreRow {
  const char* code;
  const char* name;
  const char* icon;
  std::vector<SubRow> subs;
};

tagSMYBOXGENRE Genre(const GenreRow& row) {
  tagSMYBOXGENRE g{};
  std::strcpy(g.gnrcd, row.code);
  std::strcpy(g.name, row.name);
  std::strcpy(g.mkid, row.icon);
  g.subCount = static_cast<int>(row.subs.size());  // not taken by the list
  return g;
}

// A genre and then at once all of its sub-genres, as a filler does.
void Fill(CGenreList& list, const std::vector<GenreRow>& store, bool counted) {
  for (const GenreRow& row : store) {
    ASSERT_TRUE(list.AddGenre(Genre(row), counted));
    for (const SubRow& s : row.subs) {
      tagSMYBOXSUBGENRE sub{};
      std::strcpy(sub.gnrcd, row.code);
      std::strcpy(sub.subgnr, s.code);
      std::strcpy(sub.name, s.name);
      ASSERT_TRUE(list.AddSubGenre(sub, s.count));
    }
  }
}

// A store whose two genres share the sub-genre code "01"; "03" only the second has.
const std::vector<GenreRow>& FixtureStore() {
  static const std::vector<GenreRow> store = {
      {"A0100", "お店"_sj, "12", {{"01", "和食"_sj, 0}, {"02", "洋食"_sj, 0}}},
      {"A0400", "メモ"_sj, "40", {}},
      {"A0900", "飲み屋"_sj, "90", {{"01", "居酒屋"_sj, 0}, {"03", "バー"_sj, 0}}},
  };
  return store;
}

TEST(GenreList, EmptySetsAnswerNothing) {
  CGenreList list;
  for (bool counted : {false, true}) {
    EXPECT_EQ(list.GetGenre(0, counted), nullptr);
    EXPECT_EQ(list.FindGenre("A0100", counted), -1);
    EXPECT_EQ(list.GetSubGenre(0, counted), nullptr);
    EXPECT_EQ(list.GetGenreCount(counted), 0);
  }
  EXPECT_FALSE(list.IsLoaded());
}

TEST(GenreList, FullAndCountedSetsStayApart) {
  CGenreList list;
  Fill(list, FixtureStore(), false);
  list.SetLoaded(true);
  Fill(list, {{"A0900", "飲み屋"_sj, "90", {{"03", "バー"_sj, 7}}}}, true);

  ASSERT_EQ(list.GetGenreCount(false), 3);
  ASSERT_EQ(list.GetGenreCount(true), 1);
  EXPECT_STREQ(list.GetGenre(2, false)->gnrcd, "A0900");
  EXPECT_EQ(list.GetGenre(2, false)->subCount, 0);  // the list keeps only the texts
  EXPECT_EQ(list.GetGenre(3, false), nullptr);
  EXPECT_EQ(list.GetGenre(-1, false), nullptr);

  // Full set: each genre's own run of sub-genres.
  EXPECT_EQ(list.FindGenre("A0900", false), 2);
  EXPECT_STREQ(list.GetSubGenre(0, false)->rec.name, "居酒屋"_sj);
  EXPECT_STREQ(list.GetSubGenre(1, false)->rec.name, "バー"_sj);
  EXPECT_EQ(list.GetSubGenre(2, false), nullptr);
  EXPECT_EQ(list.GetSubGenre(-1, false), nullptr);
  EXPECT_EQ(list.FindGenre("A0400", false), 0);  // a genre without sub-genres
  EXPECT_EQ(list.GetSubGenre(0, false), nullptr);

  // Counted set: its own genre and count; the full set's current genre is not used for it.
  EXPECT_EQ(list.FindGenre("A0100", true), -1);
  EXPECT_EQ(list.FindGenre("A0100", false), 2);
  EXPECT_EQ(list.GetSubGenre(0, true), nullptr);
  EXPECT_EQ(list.FindGenre("A0900", true), 1);
  EXPECT_EQ(list.GetSubGenre(0, true)->count, 7);

  // Clearing the counted set forgets its current genre and leaves the full set.
  list.Clear(true);
  EXPECT_EQ(list.GetSubGenre(0, true), nullptr);
  EXPECT_TRUE(list.IsLoaded());
  EXPECT_EQ(list.GetGenreCount(false), 3);
  list.Clear(false);
  EXPECT_FALSE(list.IsLoaded());
  EXPECT_EQ(list.GetGenreCount(false), 0);
}

TEST(GenreList, OrphanSubGenresAndDuplicateCodes) {
  CGenreList list;
  tagSMYBOXGENRE first = Genre({"A0100", "first", "1", {}});
  tagSMYBOXGENRE second = Genre({"A0100", "second", "2", {}});
  ASSERT_TRUE(list.AddGenre(first, false));
  ASSERT_TRUE(list.AddGenre(second, false));
  tagSMYBOXSUBGENRE orphan{};
  std::strcpy(orphan.gnrcd, "Z9999");
  std::strcpy(orphan.subgnr, "01");
  ASSERT_TRUE(list.AddSubGenre(orphan));
  tagSMYBOXSUBGENRE sub{};
  std::strcpy(sub.gnrcd, "A0100");
  std::strcpy(sub.subgnr, "05");
  ASSERT_TRUE(list.AddSubGenre(sub));

  // The orphan stays in the list but no genre reaches it; the sub-genre
  // goes to the first genre of the code.
  EXPECT_EQ(list.FindGenre("Z9999", false), -1);
  EXPECT_EQ(list.FindGenre("A0100", false), 1);
  EXPECT_STREQ(list.GetSubGenre(0, false)->rec.subgnr, "05");
  EXPECT_EQ(GetGenreIconNo("A0100", list), 1);
  EXPECT_EQ(GetGenreIconNo("A0999", list), -1);
  EXPECT_EQ(GetGenreIconNo(nullptr, list), -1);
}

TEST(GenreList, NamesComeFromTheGenresOwnSubGenres) {
  CGenreList list;
  Fill(list, FixtureStore(), false);
  struct Case {
    const char* code;
    bool withSub;
    bool result;
    std::string genre;  // expected genre name buffer
    std::string sub;    // expected sub-genre name buffer
  };
  const std::string untouched = "untouched";
  const Case cases[] = {
      {"A090001", true, true, "飲み屋"_sj, "居酒屋"_sj},   // the shared code, second genre
      {"A010001", true, true, "お店"_sj, "和食"_sj},       // the shared code, first genre
      {"A010003", true, true, "お店"_sj, untouched},       // "03" belongs to the next genre only
      {"A010009", true, true, "お店"_sj, untouched},       // unknown sub-genre
      {"A040001", true, false, "メモ"_sj, untouched},      // genre without sub-genres
      {"A040001", false, true, "メモ"_sj, untouched},      // no sub-genre asked for
      {"A777701", true, false, untouched, untouched},      // unknown genre
      {"A01000", true, false, untouched, untouched},       // six characters
      {"A0100011", true, false, untouched, untouched},     // eight characters
  };
  for (const Case& c : cases) {
    char genre[21] = {}, sub[21] = {};
    std::strcpy(genre, untouched.c_str());
    std::strcpy(sub, untouched.c_str());
    EXPECT_EQ(list.GetGenreNames(c.code, genre, c.withSub ? sub : nullptr), c.result) << c.code;
    EXPECT_EQ(std::string(genre), c.genre) << c.code;
    EXPECT_EQ(std::string(sub), c.sub) << c.code;
  }
  EXPECT_FALSE(list.GetGenreNames(nullptr, nullptr, nullptr));
}

TEST(GenreList, LongNamesAreCutWithoutSplittingACharacter) {
  CGenreList list;
  // 1 + 2 x 20 = 41 bytes: the 20-byte cut falls inside the tenth double-byte character.
  std::string name = "a";
  for (int i = 0; i < 20; ++i) name += "あ"_sj;
  tagSMYBOXGENRE g = Genre({"A0100", "", "1", {}});
  std::memcpy(g.name, name.data(), 40);
  ASSERT_TRUE(list.AddGenre(g, false));
  tagSMYBOXSUBGENRE sub{};
  std::strcpy(sub.gnrcd, "A0100");
  std::strcpy(sub.subgnr, "01");
  std::memcpy(sub.name, name.data(), 40);
  ASSERT_TRUE(list.AddSubGenre(sub));

  char genre[21], subName[21];
  std::memset(genre, 'x', sizeof genre);
  std::memset(subName, 'x', sizeof subName);
  ASSERT_TRUE(list.GetGenreNames("A010001", genre, subName));
  for (const char* buf : {genre, subName}) {
    EXPECT_EQ(std::string(buf, 19), name.substr(0, 19));
    EXPECT_EQ(buf[19], '\0');  // the split lead byte is dropped
    EXPECT_EQ(buf[20], 'x');   // nothing written past 20 bytes
  }
}

}  // namespace

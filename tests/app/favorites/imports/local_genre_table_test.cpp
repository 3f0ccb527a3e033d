// The import manager's genre table over the favourite genres of the local
// contents store: names and codes turn into each other, and a renewed genre
// list is seen at once.
#include "app/favorites/imports/local_genre_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

namespace {

LocalGenre Genre(const char* code, const char* name, const char* icon,
                 std::vector<std::pair<const char*, const char*>> subs) {
  LocalGenre g;
  std::snprintf(g.genre.gnrcd, sizeof g.genre.gnrcd, "%s", code);
  std::snprintf(g.genre.name, sizeof g.genre.name, "%s", name);
  std::snprintf(g.genre.mkid, sizeof g.genre.mkid, "%s", icon);
  for (const auto& [subCode, subName] : subs) {
    tagSMYBOXSUBGENRE s{};
    std::snprintf(s.gnrcd, sizeof s.gnrcd, "%s", code);
    std::snprintf(s.subgnr, sizeof s.subgnr, "%s", subCode);
    std::snprintf(s.name, sizeof s.name, "%s", subName);
    g.subs.push_back(s);
  }
  return g;
}

TEST(LocalGenreTable, ManagerNamesAndCodesComeFromTheStoresGenres) {
  std::vector<LocalGenre> genres;
  bool storeExists = false;
  CLocalGenreTable table([&]() -> const std::vector<LocalGenre>* { return storeExists ? &genres : nullptr; });
  CImportManager manager;
  manager.SetGenreTable(&table);

  // No store yet: no genres, no codes.
  EXPECT_EQ(table.GenreCount(), 0);
  EXPECT_EQ(table.Genre(0), nullptr);
  char code[6] = "x", sub[3] = "y";
  EXPECT_EQ(manager.GetGenreCodes("food", "cafe", code, sub), 0);
  EXPECT_STREQ(code, "x");

  storeExists = true;
  genres = {Genre("A0100", "food", "10", {{"01", "cafe"}, {"02", "bar"}}), Genre("A0200", "stay", "11", {{"01", "inn"}})};
  EXPECT_EQ(table.GenreCount(), 2);
  EXPECT_EQ(table.Genre(2), nullptr);
  EXPECT_EQ(table.Genre(-1), nullptr);
  ASSERT_EQ(manager.GetGenreCodes("food", "bar", code, sub), 0);
  EXPECT_STREQ(code, "A0100");
  EXPECT_STREQ(sub, "02");
  ASSERT_EQ(manager.GetGenreCodes("stay", "inn", code, sub), 0);
  EXPECT_STREQ(code, "A0200");
  EXPECT_STREQ(sub, "01");
  char name[41] = {}, subName[41] = {};
  manager.GetGenreNames("A0100", "01", name, subName);
  EXPECT_STREQ(name, "food");
  EXPECT_STREQ(subName, "cafe");
  int icon = 0;
  ASSERT_EQ(manager.GetGenreIconNoByName("stay", &icon), 0);
  EXPECT_EQ(icon, 11);

  // A sync renews the store's genres: the table follows.
  genres = {Genre("B0100", "shop", "12", {{"05", "books"}})};
  EXPECT_EQ(table.GenreCount(), 1);
  ASSERT_EQ(manager.GetGenreCodes("shop", "books", code, sub), 0);
  EXPECT_STREQ(code, "B0100");
  EXPECT_STREQ(sub, "05");
  EXPECT_EQ(manager.GetGenreIconNoByName("food", &icon), -1);
}

}  // namespace

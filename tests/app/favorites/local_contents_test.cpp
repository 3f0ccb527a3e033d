// The local contents store's tables: changes, searches, counts, members and
// the answers it posts.
#include "app/favorites/store/local_contents.h"

#include <cstring>

#include "app/common/registered_messages.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/app/favorites/favorites_fixture.h"

using namespace plat::literals;

namespace favtest {
namespace {

// The helpers work through the store's public calls, so a test sees the table as callers do. Each
// test starts from the store, owner and message window it gets from StoreFixture.
class LocalContentsTest : public StoreFixture {
 protected:
  // Adds and returns the data number the store gave.
  std::int32_t Add(tagSMYBOXADD add) {
    // A new favourite is expected at the end of the table, which is why its number is read from
    // the last entry.
    EXPECT_EQ(store_.AddObject(add), 1);
    return store_.Objects().back().detail.dtno;
  }
  std::vector<std::int32_t> ListResults() const {
    std::vector<std::int32_t> out;
    tagSMYBOXDATA d{};
    // The loop walks indexes from 0 until the store returns something other than 1, so the numbers
    // come out in result order and an empty result gives an empty list.
    for (int i = 0; store_.GetListResult(i, &d) == 1; ++i) out.push_back(d.dtno);
    return out;
  }
  const tagSLOCALOBJDATA& Object(std::int32_t dtno) const {
    for (const tagSLOCALOBJDATA& o : store_.Objects())
      if (o.detail.dtno == dtno) return o;
    // An unknown number yields a blank record, static so that the returned reference outlives the
    // call. A check for zero or an empty text would pass on it, so pair such checks with one that
    // needs a real record.
    static tagSLOCALOBJDATA none{};
    return none;
  }
};

TEST_F(LocalContentsTest, AddNumbersLocallyPostsSavesBacksUpAndRefreshes) {
  const std::int32_t first = Add(Place("one"));
  EXPECT_EQ(first, 1'000'000'000);
  const tagSLOCALOBJDATA& o = store_.Objects()[0];
  EXPECT_EQ(o.added, 1);
  EXPECT_STREQ(o.detail.fid, "000000000000000000");  // an empty folder is the top folder
  EXPECT_STREQ(o.detail.regdt, "2024-05-06-07-08-09");
  EXPECT_STREQ(o.detail.lstupdt, "2024-05-06-07-08-09");
  EXPECT_EQ(o.detail.lon, 502920000);
  EXPECT_EQ(o.detail.lat, 128448000);

  // Take empties the window as it returns the messages, so each later call shows only what was
  // posted since the previous one. One add must give exactly one message.
  const auto posted = window_.Take();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].msg, VornNetForPC_AddMyBox);
  EXPECT_EQ(posted[0].wParam, 3000000u);
  EXPECT_EQ(posted[0].lParam, 0);
  // Fields in the store file are separated by a vertical tab: here the record mark, the data
  // number and then the genre code.
  EXPECT_NE(ReadStoreFile().find("O\v1000000000\vA0100"), std::string::npos);
  // The backup folder joins the user name and the clock as two-digit year, month, day, hour and
  // minute, so 2024-05-06 07:08 gives taro2405060708. A change of the test clock changes this
  // path.
  EXPECT_TRUE(plat::fs::IsFile(plat::fs::Join(owner_.cacheFolder, "pelmaroBAK_taro2405060708/VORN_LocalContents_taro.dat")));
  EXPECT_EQ(owner_.refreshes, 1);

  // A deleted favourite keeps its number until it is dropped.
  const std::int32_t numbers[] = {first};
  // The first argument is the length of the array. The record stays in the table marked deleted,
  // so the next add gets 1000000001 and not the first number again.
  store_.DeleteObjectsByDtno(1, numbers);
  EXPECT_EQ(Add(Place("two")), 1'000'000'001);
}

TEST_F(LocalContentsTest, AnAddThatCannotGrowTheTablePostsAFailure) {
  // The switch is static and so outlasts this test's store. The check between setting and clearing
  // it is an EXPECT, which lets the test carry on and reset it even on failure.
  CLocalContents::SetTableFullForTest(true);
  EXPECT_EQ(store_.AddObject(Place("one")), 0);
  CLocalContents::SetTableFullForTest(false);
  EXPECT_TRUE(store_.Objects().empty());
  const auto posted = window_.Take();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].msg, VornNetForPC_AddMyBox);
  EXPECT_NE(posted[0].wParam, 3000000u);  // never the success code
  EXPECT_EQ(owner_.refreshes, 0);
}

TEST_F(LocalContentsTest, UpdateReplacesTextsKeepsEmptyCodesAndUnsetPosition) {
  // The result is 2 here, where this test has written no store file; the genre test writes one
  // first and expects 0.
  ASSERT_EQ(store_.ReadFile("taro", owner_.cacheFolder), 2);
  // A favourite of the service (not added here).
  const std::int32_t dtno = Add(Place("svc"));
  const_cast<tagSLOCALOBJDATA&>(store_.Objects()[0]).added = 0;
  window_.Take();

  // Everything not set below is zero or empty, which is what separates the two rules: the empty
  // comment overwrites the old one, while the empty genre and icon codes leave the old ones in
  // place.
  tagSMYBOXUPD upd{};
  upd.dtno = dtno;
  // Longitude and latitude are judged separately: -1 keeps the old longitude although the latitude
  // in the same request is replaced by 7.
  upd.lon = -1;
  upd.lat = 7;
  Set(upd.title, "new title");
  // Moving the clock from 07:08 to 07:30 makes the update's time differ from the add's, so regdt
  // must change while lstupdt must still show 07-08.
  TestClock::now.minute = 30;
  EXPECT_EQ(store_.UpdateObject(upd, 0), 1);
  const tagSLOCALOBJDATA& o = Object(dtno);
  EXPECT_STREQ(o.detail.title, "new title");
  EXPECT_STREQ(o.detail.cmt, "");          // an empty text clears
  EXPECT_STREQ(o.detail.gnrcd, "A0100");   // an empty code keeps
  EXPECT_STREQ(o.detail.mkid, "0101");
  EXPECT_EQ(o.detail.lon, 502920000);      // -1 keeps
  EXPECT_EQ(o.detail.lat, 7);
  EXPECT_EQ(o.updated, 1);
  EXPECT_STREQ(o.detail.regdt, "2024-05-06-07-30-09");
  EXPECT_STREQ(o.detail.lstupdt, "2024-05-06-07-08-09");  // the service's stamp stays
  auto posted = window_.Take();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].msg, VornNetForPC_UpdateMyBox);
  EXPECT_EQ(posted[0].lParam, 1);

  Set(upd.mkid, "0202");
  EXPECT_EQ(store_.ChangeObjectIcon(upd), 1);
  EXPECT_STREQ(Object(dtno).detail.mkid, "0202");
  posted = window_.Take();
  ASSERT_EQ(posted.size(), 1u);
  // Both kinds of change post a message, and lParam tells them apart: 1 for a full update, 2 for
  // an icon change.
  EXPECT_EQ(posted[0].lParam, 2);

  // An unknown number: only the palette refresh.
  const int refreshes = owner_.refreshes;
  upd.dtno = 42;
  EXPECT_EQ(store_.UpdateObject(upd, 0), 0);
  EXPECT_EQ(store_.ChangeObjectIcon(upd), 0);
  EXPECT_TRUE(window_.Take().empty());
  // The two failed calls refresh once each, hence the 2, though neither posts a message.
  EXPECT_EQ(owner_.refreshes, refreshes + 2);
}

TEST_F(LocalContentsTest, DeleteObjectsParsesTheListAndAlwaysAnnounces) {
  const std::int32_t a = Add(Place("a")), b = Add(Place("b")), c = Add(Place("c"));
  window_.Take();
  // The list is numbers joined by commas, and a trailing comma is accepted without adding an
  // entry.
  EXPECT_EQ(store_.DeleteObjects(std::to_string(a) + "," + std::to_string(c) + ","), 0);
  EXPECT_EQ(Object(a).deleted, 1);
  EXPECT_EQ(Object(b).deleted, 0);
  EXPECT_EQ(Object(c).deleted, 1);
  const int refreshes = owner_.refreshes;
  // An empty list deletes nothing but still posts and refreshes. The second message below belongs
  // to this call, the first to the deletion before it.
  EXPECT_EQ(store_.DeleteObjects(""), 0);
  const auto posted = window_.Take();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[1].msg, VornNetForPC_DeleteMyBox);
  EXPECT_EQ(owner_.refreshes, refreshes + 1);
  // Added and then deleted: never written.
  EXPECT_EQ(ReadStoreFile().find("O\v" + std::to_string(a)), std::string::npos);
  EXPECT_NE(ReadStoreFile().find("O\v" + std::to_string(b)), std::string::npos);
}

TEST_F(LocalContentsTest, SearchObjectFiltersAndOrdersNewestFirst) {
  // The two times are kept apart because the search uses them differently: the date range filters
  // on the change time, while the order follows the stamp.
  struct Seed {
    const char* title;
    const char* genre;
    const char* sub;
    const char* changed;  // change time
    const char* stamp;    // lstupdt
    const char* access;
    const char* address;
  };
  const Seed seeds[] = {
      {"sushi bar", "A0100", "01", "2024-05-01-23-59-59", "2024-05-01-00-00-02", "", ""},
      {"pasta", "A0100", "02", "2024-05-02-00-00-00", "2024-05-01-00-00-03", "near station", ""},
      {"client", "A0300", "01", "2024-04-30-10-00-00", "2024-05-01-00-00-01", "", "station street"},
      {"home", "A1000", "01", "2024-05-01-00-00-00", "2024-05-01-00-00-04", "", ""},
      {"route", "A1100", "99", "2024-05-01-00-00-00", "2024-05-01-00-00-05", "", ""},
  };
  std::vector<std::int32_t> n;
  for (const Seed& s : seeds) {
    tagSMYBOXADD add = Place(s.title, s.genre, s.sub);
    Set(add.acs, s.access);
    Set(add.adr, s.address);
    n.push_back(Add(add));
    // Adding stamps both times from the clock, so the seed's own times can only be put in
    // afterwards. The cast is needed because the table is handed out as const.
    auto& o = const_cast<tagSLOCALOBJDATA&>(store_.Objects().back());
    Set(o.detail.regdt, s.changed);
    Set(o.detail.lstupdt, s.stamp);
  }
  // A null pointer switches that filter off. With special at 0 the A1000 and A1100 favourites are
  // left out; with 1 they are included.
  struct Case {
    const char *genre, *sub, *begin, *end, *words, *folder;
    int special;
    std::vector<std::int32_t> want;
  };
  // The stamps end in 02, 03, 01, 04 and 05 for seeds 0 to 4, so newest first is 4, 3, 1, 0, 2.
  // For the range of 2024-05-01 alone, seed 0 at 23:59:59 is in and seed 1 at midnight of the next
  // day is out; seeds 3 and 4 fall on that day too but drop out through special 0.
  const Case cases[] = {
      {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, {n[1], n[0], n[2]}},
      {nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 1, {n[4], n[3], n[1], n[0], n[2]}},
      {"A0100", "02", nullptr, nullptr, nullptr, nullptr, 0, {n[1]}},
      {nullptr, nullptr, "2024-05-01", "2024-05-01", nullptr, nullptr, 0, {n[0]}},  // inclusive, time ignored
      {nullptr, nullptr, "2024-04-30", "2024-05-02", nullptr, nullptr, 0, {n[1], n[0], n[2]}},
      {nullptr, nullptr, nullptr, nullptr, "station", nullptr, 0, {n[1]}},  // access, not address
      {nullptr, nullptr, nullptr, nullptr, "none sushi", nullptr, 0, {n[0]}},  // one keyword suffices
      {nullptr, nullptr, nullptr, nullptr, "  ", nullptr, 0, {}},               // blanks only take nothing
      {nullptr, nullptr, nullptr, nullptr, nullptr, "000000000000000000", 0, {n[1], n[0], n[2]}},
      {nullptr, nullptr, nullptr, nullptr, nullptr, "123", 0, {}},
  };
  for (const Case& c : cases) {
    window_.Take();
    EXPECT_EQ(store_.SearchObject(c.genre, c.sub, c.begin, c.end, c.words, c.folder, c.special), 0);
    EXPECT_EQ(ListResults(), c.want) << (c.words ? c.words : "") << (c.begin ? c.begin : "");
    EXPECT_EQ(store_.ResultCount(), static_cast<int>(c.want.size()));
    // A search posts one message even when it finds nothing, as the blank keyword and the unknown
    // folder show.
    const auto posted = window_.Take();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].msg, VornNetForPC_SearchMyBox);
    EXPECT_EQ(posted[0].lParam, 1);
  }
  tagSMYBOXDATA item{};
  EXPECT_EQ(store_.GetListResult(99, &item), 0);
}

TEST_F(LocalContentsTest, KeywordsMatchWholeCharactersOnly) {
  // "ア" is 0x83 0x41: its second byte is an ASCII "A".
  const std::int32_t katakana = Add(Place("\x83\x41\x83\x41"));
  const std::int32_t ascii = Add(Place("xA"));
  // A plain byte search would find 0x41 at offset 1 of the katakana title. Matching has to step
  // over two-byte characters whole.
  store_.SearchObject(nullptr, nullptr, nullptr, nullptr, "A", nullptr, 0);
  EXPECT_EQ(ListResults(), std::vector<std::int32_t>{ascii});
  store_.SearchObject(nullptr, nullptr, nullptr, nullptr, "\x83\x41", nullptr, 0);
  EXPECT_EQ(ListResults(), std::vector<std::int32_t>{katakana});
}

TEST_F(LocalContentsTest, DetailSearchKeepsRequestOrderAndTakesTheDetailMarker) {
  const std::int32_t a = Add(Place("a")), b = Add(Place("b"));
  window_.Take();
  // With no numbers the call ends without posting, unlike an empty delete list.
  EXPECT_EQ(store_.SearchObjectByDtno(0, nullptr), 0);
  EXPECT_TRUE(window_.Take().empty());
  owner_.detailMarker = true;
  // The unknown 77 leaves no gap: b lands at index 0 and a at index 1, in the order asked for and
  // not the order added.
  const std::int32_t wanted[] = {b, 77, a};
  store_.SearchObjectByDtno(3, wanted);
  tagSMYBOXDETAIL d{};
  ASSERT_EQ(store_.GetDetailResult(0, &d), 1);
  EXPECT_EQ(d.dtno, b);
  ASSERT_EQ(store_.GetDetailResult(1, &d), 1);
  EXPECT_EQ(d.dtno, a);
  EXPECT_EQ(store_.GetDetailResult(2, &d), 0);
  const auto posted = window_.Take();
  ASSERT_EQ(posted.size(), 1u);
  // The marker adds 0x100 to the detail value 2, giving 258, and is cleared by the search so that
  // it serves one answer only.
  EXPECT_EQ(posted[0].lParam, 2 + 0x100);
  EXPECT_FALSE(owner_.detailMarker);
  tagSMYBOXDATA item{};
  // This lookup goes by data number, not by position in the last result.
  EXPECT_EQ(store_.GetObjectListItem(a, &item), 1);
  EXPECT_EQ(item.dtno, a);
  EXPECT_EQ(store_.GetObjectListItem(77, &item), 0);
}

TEST_F(LocalContentsTest, FoldersByLevelAndTheirCounts) {
  ASSERT_EQ(store_.AddFolder("top", "000000000000000000", "100000000000000001"), 1);
  ASSERT_EQ(store_.AddFolder("child", "100000000000000001", "100000000000000002"), 1);
  ASSERT_EQ(store_.AddFolder("grandchild", "100000000000000002", "100000000000000003"), 1);
  // The arguments are title, parent and own id. A parent that is not in the table makes the add
  // fail.
  EXPECT_EQ(store_.AddFolder("lost", "999", "100000000000000004"), 0);
  // Each search gives direct children only, so the grandchild shows up under the child and not
  // under the top folder.
  auto names = [&](std::string_view id) {
    store_.SearchFolder(id);
    std::vector<std::string> out;
    tagSMYFOLDER f{};
    for (int i = 0; store_.GetFolderResult(i, &f) == 1; ++i) out.push_back(f.title);
    return out;
  };
  EXPECT_EQ(names("000000000000000000"), std::vector<std::string>{"top"});
  EXPECT_EQ(names("100000000000000001"), std::vector<std::string>{"child"});
  EXPECT_EQ(names("100000000000000002"), std::vector<std::string>{"grandchild"});
  EXPECT_TRUE(names("100000000000000003").empty());
  EXPECT_EQ(window_.Take().back().msg, VornNetForPC_SearchMyFolder);

  tagSMYBOXADD inFolder = Place("in");
  Set(inFolder.fid, "100000000000000002");
  Add(inFolder);
  tagSMYBOXADD route = Place("route", "A1100", "99");
  Set(route.fid, "100000000000000002");
  Add(route);
  Add(Place("home", "A1000", "01"));
  // The folder holds two favourites, but the A1100 route is not counted.
  EXPECT_EQ(store_.CountFolderObjects("100000000000000002"), 1);
  EXPECT_EQ(store_.CountFolderObjects(nullptr), 0);
  // Starting from -1 shows that both counts are really written. A null output pointer makes the
  // call return 0.
  int routes = -1, own = -1;
  EXPECT_EQ(store_.CountRoutesAndPositions(&routes, &own), 1);
  EXPECT_EQ(routes, 1);
  EXPECT_EQ(own, 1);
  EXPECT_EQ(store_.CountRoutesAndPositions(nullptr, &own), 0);
}

TEST_F(LocalContentsTest, GenreSearchAndUsedGenresCountLiveFavourites) {
  // Genres come from a file.
  ASSERT_TRUE(plat::fs::WriteFileAtomic(FilePath(),
                                        "[GNR]\r\nN\v2\r\nD\v2024-01-01-00-00-00\r\n"
                                        "G\vA0100\vfood\v01\v2\r\nS\v01\vjapanese\v0101\r\nS\v02\vwestern\v0102\r\n"
                                        "G\vA1000\vown\v10\v1\r\nS\v01\vpos\v1001\r\n[OBJ]\r\nN\v0\r\n"));
  // The file must be written before this read, and the read comes before the adds so that the
  // genres are known when they are searched and counted.
  ASSERT_EQ(store_.ReadFile("taro", owner_.cacheFolder), 0);
  Add(Place("sushi", "A0100", "01"));
  Add(Place("pasta", "A0100", "02"));
  const std::int32_t gone = Add(Place("ramen", "A0100", "02"));
  Add(Place("home", "A1000", "01"));
  const std::int32_t numbers[] = {gone};
  store_.DeleteObjectsByDtno(1, numbers);
  window_.Take();

  store_.SearchGenre(nullptr);
  // Results are split by subgenre: sushi and pasta share A0100 but take one entry each, so entry 1
  // carries the single subgenre 02.
  EXPECT_EQ(store_.ResultCount(), 2);  // A1000 never offered
  tagSMYBOXGENRE g{};
  ASSERT_EQ(store_.GetGenreResult(1, &g), 1);
  EXPECT_STREQ(g.gnrcd, "A0100");
  ASSERT_EQ(g.subCount, 1);
  EXPECT_STREQ(g.subgenres[0].subgnr, "02");
  EXPECT_EQ(window_.Take().back().lParam, 4);
  store_.SearchGenre("pasta");
  EXPECT_EQ(store_.ResultCount(), 1);
  // The message value is 3 for a search with keywords and 4 for one without.
  EXPECT_EQ(window_.Take().back().lParam, 3);

  // Here entries are grouped by genre, so A0100 is one entry with two subgenres and A1000 is the
  // other. Each subgenre's text holds its number of favourites.
  EXPECT_EQ(store_.CountUsedGenres(), 2);  // every genre counts here
  const std::optional<LocalGenre> used = store_.GetUsedGenre(0);
  ASSERT_TRUE(used.has_value());
  ASSERT_EQ(used->subs.size(), 2u);
  EXPECT_STREQ(used->subs[1].subgnr, "02");
  EXPECT_STREQ(used->subs[1].text, "1");  // the deleted one does not count
  EXPECT_FALSE(store_.GetUsedGenre(2).has_value());
}

TEST_F(LocalContentsTest, CanAddCountsLiveFavouritesAgainstTheLimit) {
  owner_.maxMyBox = 2;
  const std::int32_t a = Add(Place("a"));
  Add(Place("b"));
  // Two live favourites reach the limit of 2. Deleting one frees a place at once, although its
  // record is still held.
  EXPECT_FALSE(store_.CanAdd());
  const std::int32_t numbers[] = {a};
  store_.DeleteObjectsByDtno(1, numbers);
  EXPECT_TRUE(store_.CanAdd());
}

TEST_F(LocalContentsTest, MembersReplaceByUserAndClearKeepsOwn) {
  tagSGROUPOBJECT m{};
  Set(m.uqid, "hanako");
  m.lon = 1;
  EXPECT_EQ(store_.SetMember(m), 0);
  m.lon = 2;
  // Members are keyed by uqid, so the second call overwrites the first entry instead of adding
  // another.
  store_.SetMember(m);
  ASSERT_EQ(store_.Members().size(), 1u);
  EXPECT_EQ(store_.Members()[0].lon, 2);
  store_.SetOwnPosition(10, 20);
  // The own position is a member entry under the user's own name with genre A1000, and it is
  // replaced in the same way. ClearMembers with 0 keeps it and with 1 removes it too.
  store_.SetOwnPosition(11, 21);
  ASSERT_EQ(store_.Members().size(), 2u);
  EXPECT_STREQ(store_.Members()[1].gnrcd, "A1000");
  EXPECT_EQ(store_.Members()[1].lon, 11);
  store_.ClearMembers(0);
  ASSERT_EQ(store_.Members().size(), 1u);
  EXPECT_STREQ(store_.Members()[0].uqid, "taro");
  store_.ClearMembers(1);
  EXPECT_TRUE(store_.Members().empty());
}

TEST_F(LocalContentsTest, MemberChangesAndSavesWaitWhileAWorkerSyncRuns) {
  tagSGROUPOBJECT m{};
  Set(m.uqid, "hanako");
  store_.SetMember(m);
  ASSERT_EQ(store_.SaveFile(0), 0);
  const std::string before = ReadStoreFile();
  // From here member changes are put aside and made in the order of the calls when the sync ends:
  // hanako is cleared, then taro and jiro are added. Were the clear made last, jiro would be lost.
  store_.BeginWorkerSync();
  store_.ClearMembers(0);
  store_.SetOwnPosition(10, 20);
  Set(m.uqid, "jiro");
  store_.SetMember(m);
  // A save during the sync reports 0 as usual but writes nothing yet.
  EXPECT_EQ(store_.SaveFile(0), 0);
  // What the worker sees and writes is untouched.
  ASSERT_EQ(store_.Members().size(), 1u);
  EXPECT_STREQ(store_.Members()[0].uqid, "hanako");
  EXPECT_EQ(ReadStoreFile(), before);
  // The waiting member changes go in before the waiting save, which is why jiro is in the file.
  // The second call below returns false because no save is waiting any more.
  EXPECT_TRUE(store_.EndWorkerSync());  // the save that waited is made
  ASSERT_EQ(store_.Members().size(), 2u);
  EXPECT_STREQ(store_.Members()[0].uqid, "taro");
  EXPECT_STREQ(store_.Members()[1].uqid, "jiro");
  EXPECT_NE(ReadStoreFile().find("jiro"), std::string::npos);
  EXPECT_FALSE(store_.EndWorkerSync());
}

TEST(LocalContentsDates, CompareByParts) {
  // The result is 1 when the first date is earlier, -1 when it is later and 0 when they are equal.
  // Parts compare as numbers, so 1 equals 01, where a text comparison would see a difference.
  EXPECT_EQ(CLocalContents::CompareDateText("2024-1-2-3-4-5", "2024-01-02-03-04-06"), 1);
  EXPECT_EQ(CLocalContents::CompareDateText("2024-01-02-03-04-05", "2024-1-2-3-4-5"), 0);
  // A shorter date is accepted, and the year decides here before the absent parts matter. A null
  // date counts as earlier than a real one, and two nulls are equal.
  EXPECT_EQ(CLocalContents::CompareDateText("2025", "2024-12-31-23-59-59"), -1);
  EXPECT_EQ(CLocalContents::CompareDateText(nullptr, "2024"), 1);
  EXPECT_EQ(CLocalContents::CompareDateText(nullptr, nullptr), 0);
}

}  // namespace
}  // namespace favtest

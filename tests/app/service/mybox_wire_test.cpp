// The favourites client's wire: request bodies and the readers of its
// answers, as pure functions.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "app/service/answer_framing.h"
#include "app/service/mybox_facility_wire.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {

// BEL stands between fields, and ESC ends a head, a record or a section.
const std::string kB(1, '\x07'), kE(1, '\x1b');

// Fields joined by BEL.
std::string Fields(std::initializer_list<std::string> fields) {
  std::string out;
  // Compares addresses, not texts, to find the first field. Thus an empty field, or one equal to
  // the first, still gets its separator and the later fields keep their positions.
  for (const std::string& f : fields) out += (&f == fields.begin() ? "" : kB) + f;
  return out;
}

template <std::size_t N>
void Set(char (&field)[N], std::string_view text) {
  plat::text::CopyToField(field, N, text);
}

// A favourite with every place text filled.
template <typename Record>
Record Place(std::string_view genre) {
  // Works for the add and the update record alike, as both have these members. The folder, and for
  // updates the data number and stamp, stay empty for the test to fill. The route text holds '&'
  // and '=' so that its encoding is visible.
  Record r{};
  Set(r.gnrcd, genre);
  Set(r.subgnr, "01");
  r.lon = 502920000;
  r.lat = 128448000;
  Set(r.mkid, "0100");
  Set(r.title, "T");
  Set(r.cmt, "C");
  Set(r.adr, "A");
  Set(r.acs, "W");
  Set(r.postno, "P");
  Set(r.tel, "T1");
  Set(r.url, "U");
  Set(r.ptm, "H");
  Set(r.cl, "X");
  Set(r.pkg, "K");
  Set(r.snum, "S");
  Set(r.price, "Y");
  Set(r.cstm, "N");
  Set(r.rtsearch, "stx=1&sty=2");
  return r;
}

// The place texts in the order they are sent. Memos and saved routes go without them; other genres
// may add the seats and the price behind them.
constexpr char kPlaceTail[] = "&adr=A&acs=W&postno=P&tel=T1&url=U&ptm=H&cl=X&pkg=K";

// Checks the text each builder appends to the common prefix. Comparing whole strings fixes the
// order of the pairs as well as their presence, and nullopt means that the client must not send
// the request at all.
TEST(MyBoxBodies, PairsFollowTheRulesOfEachRequest) {
  tagSMYBOXCOND cond{};
  Set(cond.gnrcd, "A0100");
  Set(cond.subgnr, "02");
  cond.sort = 1;
  tagSMYBOXCOND full = cond;
  Set(full.kwd, "a b&c");
  Set(full.begregdt, "2024-01-01");
  Set(full.endregdt, "2024-12-31");
  Set(full.fid, "100000000000000001");
  full.sort = 2;
  full.lcnt = 20;
  full.pgno = 3;
  full.cmtsnum = 40;
  // The sub-genre "02" stays set. It is sent only as the tail of the genre value, as in A010002,
  // so without a genre it disappears too.
  tagSMYBOXCOND noGenre = cond;
  Set(noGenre.gnrcd, "");
  tagSMYBOXCOND sort0 = cond, sort3 = cond, negativeExcerpt = cond;
  sort0.sort = 0;
  sort3.sort = 3;
  // Zero and negative numbers behave differently by field: sort must be 1 or 2 or the list is
  // refused, while a negative cmtsnum is just left out.
  negativeExcerpt.cmtsnum = -1;

  auto memo = Place<tagSMYBOXADD>("A0400");
  // A memo consists of its comment, so adding one without it is refused; for the other genre tried
  // below an empty comment is merely left out.
  auto memoNoComment = memo;
  Set(memoNoComment.cmt, "");
  auto route = Place<tagSMYBOXADD>("A1100");
  // The place texts stay filled in the route, so their absence from the expected body shows that
  // the genre suppresses them, not a lack of data.
  auto routeNoText = route;
  Set(routeNoText.rtsearch, "");
  auto inFolder = Place<tagSMYBOXADD>("A0900");
  Set(inFolder.fid, "100000000000000001");
  auto noTitle = inFolder, noIcon = inFolder, noSub = inFolder, westOfZero = inFolder;
  Set(noTitle.title, "");
  Set(noIcon.mkid, "");
  Set(noSub.subgnr, "");
  // A longitude of 0 counts as not given, and an add needs a position.
  westOfZero.lon = 0;
  auto sparse = Place<tagSMYBOXADD>("A0300");
  // Walks over pointers because the fields differ in length and Set needs the array itself. Seats
  // and price stay filled, which shows that genre A0300 sends neither.
  for (char* f : {sparse.cmt, sparse.adr, sparse.acs, sparse.postno, sparse.tel, sparse.url, sparse.ptm, sparse.cl,
                  sparse.pkg, sparse.cstm})
    f[0] = '\0';

  auto upd = Place<tagSMYBOXUPD>("A0100");
  upd.dtno = 7;
  Set(upd.lstupdt, "2024-04-01-09-00-00");
  Set(upd.fid, "");
  // Shows what the flag governs. With 0 the empty address is sent as "&adr=" and clears the stored
  // one; with 1 it is left out and the stored one stays. The empty comment is sent as "&cmt="
  // either way.
  auto updEmpty = upd;
  Set(updEmpty.adr, "");
  Set(updEmpty.cmt, "");
  auto updMemo = Place<tagSMYBOXUPD>("A0400");
  updMemo.dtno = 7;
  Set(updMemo.lstupdt, "d");
  // Unlike the add, a memo update without a comment is accepted. The comment is left out even with
  // flag 0, so it is not cleared.
  Set(updMemo.cmt, "");
  // An update may leave out genre, sub-genre and position together. The seats and the price depend
  // on the genre, so they drop out as well although both are filled.
  auto updNoGenre = updEmpty;
  Set(updNoGenre.gnrcd, "");
  Set(updNoGenre.subgnr, "");
  updNoGenre.lon = updNoGenre.lat = 0;
  // A genre without its sub-genre is refused, whereas both empty, as above, is allowed.
  auto updNoSub = upd;
  Set(updNoSub.subgnr, "");
  auto updNoStamp = upd, updNoNumber = upd;
  Set(updNoStamp.lstupdt, "");
  updNoNumber.dtno = 0;
  auto updRoute = Place<tagSMYBOXUPD>("A1100");
  updRoute.dtno = 9;
  Set(updRoute.lstupdt, "d");

  struct Case {
    const char* name;
    // The lambdas refer to the records above and run in the loop at the end, so a later change to
    // a record would alter its case.
    std::function<std::optional<std::string>()> build;
    std::optional<std::string> pairs;  // nullopt: refused
  };
  const Case cases[] = {
      {"list: genre and sub-genre in one value", [&] { return SearchMyBoxPairs(cond); }, "&gnrcd=A010002&sort=1"},
      {"list: every condition",
       [&] { return SearchMyBoxPairs(full); },
       "&gnrcd=A010002&kwd=a+b%26c&begregdt=2024-01-01&endregdt=2024-12-31&fid=100000000000000001&sort=2&lcnt=20&pgno=3"
       "&cmtsnum=40"},
      {"list: no genre, no sub-genre either", [&] { return SearchMyBoxPairs(noGenre); }, "&sort=1"},
      {"list: a negative excerpt is left out", [&] { return SearchMyBoxPairs(negativeExcerpt); }, "&gnrcd=A010002&sort=1"},
      {"list: sort 0", [&] { return SearchMyBoxPairs(sort0); }, std::nullopt},
      {"list: sort 3", [&] { return SearchMyBoxPairs(sort3); }, std::nullopt},
      {"add: memo ends with the title",
       [&] { return AddMyBoxPairs(memo); },
       "&gnrcd=A0400&subgnr=01&lon=502920000&lat=128448000&mkid=0100&redist=1&cmt=C&title=T"},
      {"add: memo without comment", [&] { return AddMyBoxPairs(memoNoComment); }, std::nullopt},
      {"add: saved route carries its text and no place text",
       [&] { return AddMyBoxPairs(route); },
       "&gnrcd=A1100&subgnr=01&lon=502920000&lat=128448000&mkid=0100&redist=1&cmt=C&title=T&rtsearch=stx%3D1%26sty%3D2"},
      {"add: saved route without text", [&] { return AddMyBoxPairs(routeNoText); }, std::nullopt},
      {"add: folder then redist, budget genre",
       [&] { return AddMyBoxPairs(inFolder); },
       std::string("&gnrcd=A0900&subgnr=01&lon=502920000&lat=128448000&mkid=0100&fid=100000000000000001&redist=1&cmt=C"
                   "&title=T") + kPlaceTail + "&price=Y"},
      {"add: seats genre",
       [&] { return AddMyBoxPairs(Place<tagSMYBOXADD>("A0100")); },
       std::string("&gnrcd=A0100&subgnr=01&lon=502920000&lat=128448000&mkid=0100&redist=1&cmt=C&title=T") + kPlaceTail +
           "&snum=S&price=Y"},
      {"add: empty texts are left out",
       [&] { return AddMyBoxPairs(sparse); },
       "&gnrcd=A0300&subgnr=01&lon=502920000&lat=128448000&mkid=0100&redist=1&title=T"},
      {"add: no title", [&] { return AddMyBoxPairs(noTitle); }, std::nullopt},
      {"add: no icon", [&] { return AddMyBoxPairs(noIcon); }, std::nullopt},
      {"add: no sub-genre", [&] { return AddMyBoxPairs(noSub); }, std::nullopt},
      {"add: longitude 0", [&] { return AddMyBoxPairs(westOfZero); }, std::nullopt},
      {"update: all texts",
       [&] { return UpdateMyBoxPairs(upd, 0); },
       std::string("&dtno=7&gnrcd=A0100&subgnr=01&lon=502920000&lat=128448000&mkid=0100&lstupdt=2024-04-01-09-00-00"
                   "&cmt=C&title=T") + kPlaceTail + "&snum=S&price=Y"},
      {"update: flag 0 clears an empty address",
       [&] { return UpdateMyBoxPairs(updEmpty, 0); },
       "&dtno=7&gnrcd=A0100&subgnr=01&lon=502920000&lat=128448000&mkid=0100&lstupdt=2024-04-01-09-00-00&cmt=&title=T"
       "&adr=&acs=W&postno=P&tel=T1&url=U&ptm=H&cl=X&pkg=K&snum=S&price=Y"},
      {"update: flag 1 leaves it out",
       [&] { return UpdateMyBoxPairs(updEmpty, 1); },
       "&dtno=7&gnrcd=A0100&subgnr=01&lon=502920000&lat=128448000&mkid=0100&lstupdt=2024-04-01-09-00-00&cmt=&title=T"
       "&acs=W&postno=P&tel=T1&url=U&ptm=H&cl=X&pkg=K&snum=S&price=Y"},
      {"update: memo without comment sends none and ends with the title",
       [&] { return UpdateMyBoxPairs(updMemo, 0); },
       "&dtno=7&gnrcd=A0400&subgnr=01&lon=502920000&lat=128448000&mkid=0100&lstupdt=d&title=T"},
      {"update: saved route",
       [&] { return UpdateMyBoxPairs(updRoute, 0); },
       "&dtno=9&gnrcd=A1100&subgnr=01&lon=502920000&lat=128448000&mkid=0100&lstupdt=d&cmt=C&title=T"
       "&rtsearch=stx%3D1%26sty%3D2"},
      {"update: no genre is neither memo nor route",
       [&] { return UpdateMyBoxPairs(updNoGenre, 1); },
       "&dtno=7&mkid=0100&lstupdt=2024-04-01-09-00-00&cmt=&title=T&acs=W&postno=P&tel=T1&url=U&ptm=H&cl=X&pkg=K"},
      {"update: genre without sub-genre", [&] { return UpdateMyBoxPairs(updNoSub, 0); }, std::nullopt},
      {"update: no stamp", [&] { return UpdateMyBoxPairs(updNoStamp, 0); }, std::nullopt},
      {"update: data number 0", [&] { return UpdateMyBoxPairs(updNoNumber, 0); }, std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(c.build(), c.pairs) << c.name;
}

TEST(MyBoxBodies, FolderFormsAndTheCommonPrefix) {
  tagSMYFOLDERADD add{};
  Set(add.title, "仕事 用"_sj);
  Set(add.pfid, "000000000000000000");
  // The bytes are Shift_JIS. The first character is 8E 64, and 64 is the letter 'd', so it appears
  // as %8Ed; the last is 97 70 and appears as %97p in the same way. The space becomes '+'.
  EXPECT_EQ(AddMyFolderPairs(add), "&title=%8Ed%8E%96+%97p&pfid=000000000000000000");
  tagSMYFOLDERADD noParent = add;
  Set(noParent.pfid, "");
  EXPECT_EQ(AddMyFolderPairs(noParent), std::nullopt);

  tagSMYFOLDERUPD rename{};
  Set(rename.fid, "100000000000000001");
  Set(rename.title, "N");
  Set(rename.lstupdt, "d");
  EXPECT_EQ(UpdateMyFolderPairs(rename), "&fid=100000000000000001&title=N&lstupdt=d");
  // A move is the same request with the parent given and the title empty. An empty title or parent
  // is left out, so a rename does not move the folder and a move does not rename it.
  tagSMYFOLDERUPD move = rename;
  Set(move.title, "");
  Set(move.pfid, "000000000000000000");
  EXPECT_EQ(UpdateMyFolderPairs(move), "&fid=100000000000000001&pfid=000000000000000000&lstupdt=d");
  tagSMYFOLDERUPD noStamp = rename;
  Set(noStamp.lstupdt, "");
  EXPECT_EQ(UpdateMyFolderPairs(noStamp), std::nullopt);

  // The value is encoded as a whole, so the comma of a number list becomes %2C. An empty value
  // refuses the request instead of sending "&dtno=".
  EXPECT_EQ(RequiredPair("dtno", "3,12"), "&dtno=3%2C12");
  EXPECT_EQ(RequiredPair("dtno", ""), std::nullopt);
  // The prefix starts without '&' while the builders' pairs start with one, so the two can simply
  // be joined.
  EXPECT_EQ(MyBoxFormPrefix("C1", "S&1", "A=1"), "cid=C1&sid=S%261&aid=A%3D1");
}

// Builds the head that comes before the records: CGI name, code, total and count, with BEL between
// them and ESC at the end.
std::string Head(const std::string& cgi, const std::string& code, int total, int count) {
  return cgi + kB + code + kB + std::to_string(total) + kB + std::to_string(count) + kE;
}

TEST(MyBoxAnswers, RecordsReadWithTheirDefaults) {
  tagSMYBOXDATA empty{};
  // The fifteen fields of a list record. The first, "H", is not stored; the data number is the
  // second. The dates d1, d2 and d3 differ so that a swap would show: lstupdt is the second of
  // them and regdt the third.
  ReadMyBoxData(Fields({"H", "", "A0100", "01", "", "", "0100", "F", "", "", "d1", "d2", "d3", "T", "C"}), empty);
  EXPECT_EQ(empty.dtno, 0);
  EXPECT_EQ(empty.lat, 0);
  EXPECT_EQ(empty.lon, 0);
  EXPECT_EQ(empty.number1, 0);
  // An empty number2 reads 2, not 0. The next record gives "0" and keeps it, so the default stands
  // for an empty or missing field and not for zero.
  EXPECT_EQ(empty.number2, 2);
  EXPECT_STREQ(empty.regdt, "d3");
  EXPECT_STREQ(empty.cmt, "C");

  tagSMYBOXDATA full{};
  // The sixteenth field lies behind the record and must not run into cmt, the last one.
  ReadMyBoxData(Fields({"H", "12", "A0100", "02", "128448000", "502920000", "0100", "F", "5", "0", "d1", "d2", "d3",
                        "T", "C", "beyond the record"}),
                full);
  EXPECT_EQ(full.dtno, 12);
  EXPECT_EQ(full.lat, 128448000);  // the answer gives the latitude first
  EXPECT_EQ(full.lon, 502920000);
  EXPECT_EQ(full.number1, 5);
  EXPECT_EQ(full.number2, 0);
  EXPECT_STREQ(full.lstupdt, "d2");
  EXPECT_STREQ(full.cmt, "C");

  tagSMYBOXDATA shortRecord{};
  ReadMyBoxData(Fields({"H", "3", "A0100"}), shortRecord);
  EXPECT_EQ(shortRecord.dtno, 3);
  EXPECT_EQ(shortRecord.number2, 2);  // fields beyond the record read as empty ones
  EXPECT_STREQ(shortRecord.title, "");

  std::string longTitle;
  // 150 double-byte characters make 300 bytes, well over the room for a title.
  for (int i = 0; i < 150; ++i) longTitle += "あ"_sj;
  tagSMYBOXDATA cut{};
  ReadMyBoxData(Fields({"H", "1", "A0100", "01", "1", "1", "0100", "F", "0", "0", "d", "d", "d", longTitle, "C"}), cut);
  EXPECT_EQ(std::strlen(cut.title), 200u);  // 100 whole characters of the 201-byte field
  EXPECT_EQ(std::string(cut.title), longTitle.substr(0, 200));

  tagSMYBOXDETAIL detail{};
  // The detail record shares its first thirteen fields with the list record but then goes its own
  // way: the comment comes first and the title fourth, at field 17, where the list has the title
  // at 14 and the comment at 15.
  ReadMyBoxDetail(Fields({"H", "4", "A0300", "01", "", "", "0100", "F", "", "", "d1", "d2", "d3", "cmt", "adr", "acs",
                          "title", "post", "tel", "url", "ptm", "cl", "pkg", "snum", "price", "cstm", "rt"}),
                  detail);
  EXPECT_EQ(detail.dtno, 4);
  EXPECT_EQ(detail.number2, 2);
  EXPECT_STREQ(detail.cmt, "cmt");
  EXPECT_STREQ(detail.title, "title");
  EXPECT_STREQ(detail.cstm, "cstm");
  EXPECT_STREQ(detail.rtsearch, "rt");

  tagSMYFOLDER folder{};
  // Folder records begin with the id itself, without the leading "H" of the favourites.
  ReadMyFolder(Fields({"100000000000000001", "N", "d", "", ""}), folder);
  EXPECT_STREQ(folder.fid, "100000000000000001");
  EXPECT_EQ(folder.number, 0);
  EXPECT_EQ(folder.childCount, 0);
  // Reads into the record already used, so the new values have to replace the old ones.
  ReadMyFolder(Fields({"1", "N", "d", "3", "4"}), folder);
  EXPECT_EQ(folder.number, 3);
  EXPECT_EQ(folder.childCount, 4);
}

// Only the service's whole head and records are read: a page of another
// server, or an answer cut anywhere (inside its code, its head or its last
// record, or short of the records it announces) reads as the failed
// exchange "00000001" or a refused list (records -1).
TEST(MyBoxAnswers, HeadCodesAndRecordCounts) {
  const std::string rec = Fields({"H", "1"});
  struct Case {
    const char* name;
    std::string answer, expectedCgi, code;
    int total, count;
    // Counts the records read after a success code. For other codes no list is read and 0 is
    // expected, which keeps a failed head apart from a refused list.
    int records;  // -1: the list is refused
  };
  // The total of 5 exceeds the count of 2, as when an answer holds part of the matches.
  // Completeness is measured against the count.
  const std::string two = Head("v4mybox", "03000000", 5, 2) + rec + kE + rec + kE;
  const Case cases[] = {
      {"two records", two, "v4mybox", "03000000", 5, 2, 2},
      {"count 3, two records", Head("v4mybox", "03000000", 3, 3) + rec + kE + rec + kE, "v4mybox", "03000000", 3, 3, -1},
      {"last record cut", two.substr(0, two.size() - 2), "v4mybox", "03000000", 5, 2, -1},
      {"last record without its ESC", two.substr(0, two.size() - 1), "v4mybox", "03000000", 5, 2, -1},
      {"foreign CGI name", Head("v4other", "03000000", 1, 1) + rec + kE, "v4mybox", "00000001", 1, 1, 0},
      {"server code with any name", Head("v4other", "03030001", 0, 0), "v4mybox", "03030001", 0, 0, 0},
      {"server code without total and count", "v4mybox\x07" "03030001\x07", "v4mybox", "03030001", 0, 0, 0},
      {"no code", "v4mybox", "v4mybox", "00000001", 0, 0, 0},
      {"cut inside the code", "v4grbox\x07" "0300", "v4grbox", "00000001", 0, 0, 0},
      {"cut right after the code", "v4mybox\x07" "03000000", "v4mybox", "00000001", 0, 0, 0},
      {"cut inside the count", two.substr(0, two.find(kE)), "v4mybox", "00000001", 0, 0, 0},
      {"a code of seven digits", Head("v4mybox", "3000000", 0, 0), "v4mybox", "00000001", 0, 0, 0},
      {"a page of another server", "<!DOCTYPE html>\n<html><body>Maintenance</body></html>\n", "v4mybox", "00000001", 0,
       0, 0},
      {"empty answer", "", "v4mybox", "00000001", 0, 0, 0},
      {"name not checked", Head("x", "03000000", 0, 0), "", "03000000", 0, 0, 0},
  };
  for (const Case& c : cases) {
    // The name is checked for the success code alone: "v4other" with 03030001 keeps that code,
    // while with 03000000 it becomes 00000001. An empty expected name turns the check off.
    const MyBoxHead head = ReadMyBoxHead(c.answer, c.expectedCgi);
    EXPECT_EQ(head.code, c.code) << c.name;
    EXPECT_EQ(head.total, c.total) << c.name;
    // The numbers are those of the head even where a foreign name made the code a failure, so a
    // caller has to look at the code before it uses them.
    EXPECT_EQ(head.count, c.count) << c.name;
    int records = 0;
    if (head.code == "03000000") {
      const auto list = ReadMyBoxDataList(head.rest, head.count);
      records = list ? static_cast<int>(list->size()) : -1;
    }
    EXPECT_EQ(records, c.records) << c.name;
  }
  // An add's answer carries a single value behind the head, and it counts only with its closing
  // ESC: "42" and ESC is read, while nothing at all or "1" without ESC is not.
  EXPECT_EQ(ReadMyBoxToken(ReadMyBoxHead(Head("v4madd", "03000000", 0, 0) + "42" + kE, "v4madd").rest), "42");
  EXPECT_EQ(ReadMyBoxToken(ReadMyBoxHead(Head("v4madd", "03000000", 0, 0), "v4madd").rest), std::nullopt);
  // A number cut to its first digit is another favourite's.
  EXPECT_EQ(ReadMyBoxToken(ReadMyBoxHead(Head("v4madd", "03000000", 0, 0) + "1", "v4madd").rest), std::nullopt);
}

TEST(MyBoxAnswers, GenresOwnTheSubGenresThatFollowThem) {
  // The count of 3 covers the genres alone, though seven records follow. The fifth field of a
  // genre says how many of the next records are its sub-genres: three for A0100 and one for A1100.
  const std::string answer = Head("v4gnrsrch", "03000000", 2, 3) + Fields({"A0100", "Food", "0100", "t", "3"}) + kE +
                             Fields({"A0100", "01", "Japanese", "0101", "s1"}) + kE + Fields({"A0100", "02", "W", "0102", "s2"}) +
                             kE + Fields({"A0100", "03", "X", "0103", "s3"}) + kE + Fields({"A0400", "Memo", "0400", "", "-1"}) +
                             kE + Fields({"A1100", "Route", "1100", "", "1"}) + kE + Fields({"A1100", "99", "Car", "1101", ""}) + kE;
  const MyBoxHead head = ReadMyBoxHead(answer, "v4gnrsrch");
  ASSERT_EQ(head.code, "03000000");
  const auto read = ReadMyBoxGenreList(head.rest, head.count);
  ASSERT_TRUE(read.has_value());
  const std::vector<MyBoxGenreEntry>& genres = *read;
  ASSERT_EQ(genres.size(), 3u);
  EXPECT_STREQ(genres[0].genre.gnrcd, "A0100");
  EXPECT_EQ(genres[0].genre.subCount, 3);
  // Fatal, since the checks below index the third sub-genre.
  ASSERT_EQ(genres[0].subgenres.size(), 3u);
  EXPECT_STREQ(genres[0].subgenres[2].subgnr, "03");
  EXPECT_STREQ(genres[0].subgenres[2].text, "s3");
  EXPECT_EQ(genres[1].genre.subCount, 0);  // a negative count has none
  EXPECT_TRUE(genres[1].subgenres.empty());
  EXPECT_EQ(genres[2].genre.subCount, 1);
  EXPECT_STREQ(genres[2].subgenres[0].name, "Car");
  // A genre announcing more sub-genres than arrived, or a last sub-genre cut
  // short, is no list of the service.
  const std::string moreAnnounced = Fields({"A1100", "Route", "1100", "", "2"}) + kE + Fields({"A1100", "99", "Car", "1101", ""}) + kE;
  EXPECT_EQ(ReadMyBoxGenreList(moreAnnounced, 1), std::nullopt);
  const std::string oneAnnounced = Fields({"A1100", "Route", "1100", "", "1"}) + kE + Fields({"A1100", "99", "Car", "1101", ""}) + kE;
  // The same text is accepted when whole, so the refusal on the next line is due to the missing
  // last ESC and nothing else.
  ASSERT_TRUE(ReadMyBoxGenreList(oneAnnounced, 1).has_value());
  EXPECT_EQ(ReadMyBoxGenreList(oneAnnounced.substr(0, oneAnnounced.size() - 1), 1), std::nullopt);
}

// A few MB of short records announcing an endless count: the lists are
// refused without reading past their bound, and up to the bound they read
// whole; the sub-genres of the genre list count toward it.
TEST(MyBoxAnswers, ListsKeepBoundedRecords) {
  std::string records;
  // Each record is two bytes, "1" and ESC, which makes a million records in about 2 MB.
  for (int i = 0; i < 1000000; ++i) records += "1" + kE;
  const auto bound = static_cast<std::size_t>(kMaxV4Records);
  // 2147483647 is the largest 32-bit int, so a reader that reserved room for the announced count
  // would ask for far more than the text can hold.
  EXPECT_EQ(ReadMyBoxDataList(records, 2147483647), std::nullopt);
  EXPECT_EQ(ReadMyBoxDetailList(records, 2147483647), std::nullopt);
  EXPECT_EQ(ReadMyFolderList(records, 2147483647), std::nullopt);
  // A count exactly at the bound is still accepted, so the limit is inclusive.
  EXPECT_EQ(ReadMyBoxDataList(records, kMaxV4Records)->size(), bound);

  const std::string genre = Fields({"A0100", "Food", "0100", "t", "2147483647"}) + kE;
  EXPECT_EQ(ReadMyBoxGenreList(genre + records, 2147483647), std::nullopt);
  // The count announces a single genre, yet that genre announces 2147483647 sub-genres, so
  // checking the count alone would not be enough.
  EXPECT_EQ(ReadMyBoxGenreList(genre + records, 1), std::nullopt);
}

TEST(MyBoxAnswers, UpdateDateSections) {
  const std::string head = Head("synchrochk", "03000000", 0, 0);
  // The empty expected name skips the name check, and rest is the text behind the head.
  // "2,11,d1,12,d2" is the count followed by pairs of id and date.
  const MyBoxUpdateSections spec = ReadMyBoxUpdateSections(ReadMyBoxHead(head + "2,11,d1,12,d2" + kE + "0" + kE + "s" + kE, "").rest);
  ASSERT_EQ(spec.favourites.size(), 2u);
  EXPECT_EQ(spec.favourites[1].id, "12");
  EXPECT_EQ(spec.favourites[1].date, "d2");
  EXPECT_TRUE(spec.folders.empty());
  EXPECT_EQ(spec.stamp, "s");
  EXPECT_TRUE(spec.whole);

  // The folders start behind the ESC that ends the favourites, whatever those held.
  const auto emptyFavourites = ReadMyBoxUpdateSections(ReadMyBoxHead(head + kE + "1,F1,d" + kE + "s" + kE, "").rest);
  EXPECT_TRUE(emptyFavourites.favourites.empty());
  ASSERT_EQ(emptyFavourites.folders.size(), 1u);
  EXPECT_EQ(emptyFavourites.folders[0].id, "F1");
  // A section without even a count is taken as an empty list and does not make the answer
  // incomplete, because its ESC is there.
  EXPECT_TRUE(emptyFavourites.whole);

  const auto cutOff = ReadMyBoxUpdateSections(ReadMyBoxHead(head + "3,1,d1", "").rest);
  EXPECT_EQ(cutOff.favourites.size(), 1u);  // three announced, one pair present
  EXPECT_TRUE(cutOff.folders.empty());
  EXPECT_EQ(cutOff.stamp, "");
  // The pair that did arrive is still returned here, so whole is what a caller must check first.
  // Taking the shorter list for the full state would make the missing favourites look deleted.
  EXPECT_FALSE(cutOff.whole);

  // Ids are kept to 18 characters and dates to 19, the length of "2024-04-01-09-00-00". Here 25
  // characters are given for each.
  const std::string longId(25, '7'), longDate = "2024-04-01-09-00-00-extra";
  const auto cut = ReadMyBoxUpdateSections(
      ReadMyBoxHead(head + "1," + longId + "," + longDate + kE + "0" + kE + longDate + kE, "").rest);
  ASSERT_EQ(cut.favourites.size(), 1u);
  EXPECT_EQ(cut.favourites[0].id, std::string(18, '7'));
  EXPECT_EQ(cut.favourites[0].date, "2024-04-01-09-00-00");
  EXPECT_EQ(cut.stamp, "2024-04-01-09-00-00");
  // Cutting an overlong value does not count as a loss: whole depends on the sections being
  // complete, not on the length of their texts.
  EXPECT_TRUE(cut.whole);
}

}  // namespace

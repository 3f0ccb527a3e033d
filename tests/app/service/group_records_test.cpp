// Filling the group records from answer fields: order, empty values,
// flags and cuts.
#include "app/service/group_facility_records.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// Lists a record's fields literally. A list shorter than the record, such as three fields for a
// group of eighteen, reaches the readers' handling of missing fields.
AnswerFields RecordFields(std::initializer_list<std::string> list) { return AnswerFields(list); }

// RecordFields 1 to n of a record, each "f<k>", with some replaced.
AnswerFields Numbered(int n, std::initializer_list<std::pair<int, std::string>> replaced = {}) {
  AnswerFields f;
  for (int k = 1; k <= n; ++k) f.push_back("f" + std::to_string(k));
  // The keys count from 1 as the record's fields do, so {18, "1"} lands at index 17. A key outside
  // 1 to n would write past the vector, since the index is not checked.
  for (const auto& [k, text] : replaced) f[static_cast<std::size_t>(k - 1)] = text;
  return f;
}

TEST(GroupRecords, AGroupTakesItsEighteenFieldsInOrder) {
  const tagSGROUPDATA g = ReadGroupData(Numbered(18, {{4, "7"}, {7, "-3"}, {8, "8"}, {9, "9"}, {12, "0"},
                                                     {15, "30"}, {16, "Axx"}, {18, "10110011x"}}));
  EXPECT_STREQ(g.gid, "f1");
  EXPECT_STREQ(g.grnm, "f2");
  EXPECT_STREQ(g.cmt, "f3");
  EXPECT_EQ(g.attr4, 7);
  EXPECT_STREQ(g.attr5, "f5");
  EXPECT_STREQ(g.attr6, "f6");
  EXPECT_EQ(g.attr7, -3);
  EXPECT_EQ(g.attr9, 9);
  EXPECT_STREQ(g.date, "f10");
  EXPECT_STREQ(g.lstupdt, "f11");
  EXPECT_EQ(g.audit, 0);
  EXPECT_STREQ(g.attr14, "f14");
  EXPECT_EQ(g.ustat, 30);
  // The rank is one character, so "Axx" gives its first, 'A'.
  EXPECT_EQ(g.ulank, 'A');
  EXPECT_STREQ(g.ulstupdt, "f17");
  // One int for each character of "10110011x". The ninth character has no place in the array and
  // is dropped.
  const int flags[8] = {1, 0, 1, 1, 0, 0, 1, 1};
  EXPECT_EQ(std::memcmp(g.flags, flags, sizeof flags), 0);
}

TEST(GroupRecords, EmptyAndMissingFieldsTakeTheirEmptyValues) {
  struct Case {
    const char* name;
    AnswerFields fields;
    int attr4, audit, ustat;
    char ulank;
    // Elements left out of a case's list are zero, so {} expects eight clear flags. In "x1 01" the
    // characters at index 1 and 4 are '1', and the 'x', the space and the '0' read as clear, which
    // gives {0, 1, 0, 0, 1}.
    int flags[8];
  };
  // A field that is given but holds no number reads 0 ("f4" below).
  const Case cases[] = {
      {"empty fields", Numbered(18, {{4, ""}, {12, ""}, {15, ""}, {16, ""}, {18, ""}}), 1, 1, 0, 'U', {}},
      {"a record of three fields", RecordFields({"G", "name", "comment"}), 1, 1, 0, 'U', {}},
      {"one flag", Numbered(18, {{18, "1"}}), 0, 0, 0, 'f', {1}},
      {"flags other than '1'", Numbered(18, {{18, "x1 01"}}), 0, 0, 0, 'f', {0, 1, 0, 0, 1}},
      {"nine flags given", Numbered(18, {{18, "111111111"}}), 0, 0, 0, 'f', {1, 1, 1, 1, 1, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    const tagSGROUPDATA g = ReadGroupData(c.fields);
    EXPECT_EQ(g.attr4, c.attr4) << c.name;
    EXPECT_EQ(g.audit, c.audit) << c.name;
    EXPECT_EQ(g.ustat, c.ustat) << c.name;
    EXPECT_EQ(g.ulank, c.ulank) << c.name;
    EXPECT_EQ(std::memcmp(g.flags, c.flags, sizeof c.flags), 0) << c.name;
  }
  // The third field is the last one given, so cmt is still read from it while lstupdt, the
  // eleventh, falls back to an empty text.
  const tagSGROUPDATA shortRecord = ReadGroupData(RecordFields({"G", "name", "comment"}));
  EXPECT_STREQ(shortRecord.lstupdt, "");
  EXPECT_STREQ(shortRecord.cmt, "comment");
}

TEST(GroupRecords, TextsAreCutToTheirRoomNeverInsideACharacter) {
  const std::string twoByte = "あ"_sj;  // one double-byte character
  const tagSGROUPDATA g = ReadGroupData(RecordFields({std::string(30, 'g'), std::string(79, 'n') + twoByte,
                                                std::string(198, 'c') + twoByte}));
  EXPECT_EQ(std::string(g.gid), std::string(18, 'g'));
  EXPECT_EQ(std::string(g.grnm), std::string(79, 'n'));  // the character would need bytes 80 and 81
  EXPECT_EQ(std::string(g.cmt), std::string(198, 'c') + twoByte);  // exactly its 200 bytes

  const tagSNEWSDATA n = ReadNews(RecordFields({"2024-1-2-3-4-5", "7", "title", std::string(2100, 'b'), "http://x/"}));
  EXPECT_STREQ(n.date, "2024-1-2-3-4-5");
  EXPECT_EQ(n.value, 7);
  EXPECT_EQ(std::strlen(n.body), 2000u);
  EXPECT_STREQ(n.link, "http://x/");
  const tagSANNOUNCE a = ReadAnnounce(RecordFields({"2024-1-2-3-4-5", "", "t", std::string(4100, 'b'), "l", "extra"}));
  // An empty number reads 0 here, unlike attr4 and audit of a group, where an empty field reads 1.
  EXPECT_EQ(a.value, 0);
  EXPECT_EQ(std::strlen(a.body), 4001u);
  EXPECT_STREQ(a.extra, "extra");
}

TEST(GroupRecords, MembersObjectsUsersAndSelfLocations) {
  const tagSGROUPMEMBER m = ReadGroupMember(RecordFields({"U1", "Hanako", "", "31", "d", "", "01"}));
  EXPECT_STREQ(m.uqid, "U1");
  // The empty third field gives 0, where a group's empty rank gives 'U'.
  EXPECT_EQ(m.ulank, 0);
  EXPECT_EQ(m.ustat, 31);
  EXPECT_EQ(m.flags[0], 0);
  EXPECT_EQ(m.flags[1], 1);

  AnswerFields objectFields = Numbered(22, {{9, "A1000"}, {10, "99"}, {12, "128000000"}, {13, "503000000"},
                                            {16, "2024-01-02-03-04-05"}, {17, "17"}, {21, "21"}, {22, "101"}});
  const tagSGROUPOBJECT o = ReadGroupObject(objectFields);
  EXPECT_STREQ(o.uqid, "f1");
  EXPECT_STREQ(o.title, "f8");
  EXPECT_STREQ(o.gnrcd, "A1000");
  EXPECT_STREQ(o.subgnrcd, "99");
  EXPECT_STREQ(o.attr11, "f11");
  // The latitude is field 12 and comes before the longitude in field 13, so swapping the two would
  // show here.
  EXPECT_EQ(o.lat, 128000000);
  EXPECT_EQ(o.lon, 503000000);
  EXPECT_STREQ(o.cmt, "f14");
  EXPECT_STREQ(o.time, "2024-01-02-03-04-05");
  // Fields 17 to 21 fill attr17 in order, so the first and last elements pin both ends of the run.
  EXPECT_EQ(o.attr17[0], 17);
  EXPECT_EQ(o.attr17[4], 21);
  EXPECT_EQ(o.flags[0], 1);
  EXPECT_EQ(o.flags[1], 0);
  EXPECT_EQ(o.flags[2], 1);
  // Thirteen fields end the record exactly at the longitude: lon is still read, while cmt (field
  // 14) and the flags (field 22) are now missing and read as empty.
  objectFields.resize(13);
  const tagSGROUPOBJECT cut = ReadGroupObject(objectFields);
  EXPECT_EQ(cut.lon, 503000000);
  EXPECT_STREQ(cut.cmt, "");
  EXPECT_EQ(cut.flags[0], 0);

  const tagSGROUPUSER u = ReadGroupUser(RecordFields({"UQ", "Taro", "99"}));
  EXPECT_STREQ(u.uqid, "UQ");
  EXPECT_STREQ(u.name, "Taro");
  EXPECT_EQ(u.value, 0);
  const tagSSELFLOCATION s = ReadSelfLocation(RecordFields({"G1", "123456789012"}));
  EXPECT_STREQ(s.gid, "G1");
  // The twelve digits are cut to the eight bytes this text keeps.
  EXPECT_STREQ(s.text, "12345678");
  // Fields are joined by BEL and an empty one keeps its place, hence two BELs in a row. The
  // expected literal is split because "\x07b" would be read as one longer hex escape.
  EXPECT_EQ(WholeRecord(RecordFields({"a", "", "b"})), "a\x07\x07" "b");
}

}  // namespace

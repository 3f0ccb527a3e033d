// The store's file formats and the pieces that need no engine: mesh codes,
// the index text, keyword matching and the walk over the data files.
#include <gtest/gtest.h>

#include "importstore/search_records.h"
#include "importstore/store_files.h"
#include "importstore/store_index.h"
#include "platform/text/sjis_literal.h"
#include "store_fixture.h"

using namespace plat::literals;
using namespace stowen;

TEST(MeshCode, FollowsTheStoresOwnArithmetic) {
  // Expected codes worked out with the same double-precision steps by hand
  // (Python floats), and checked against the published JIS X 0410 meshes
  // where the position is not on a boundary.
  struct Case {
    const char* what;
    std::int32_t lon, lat, mesh;
  } cases[] = {
      {"Tokyo station 139.7671E 35.6812N", 503161560, 128452320, 533946},
      {"Sapporo 141.3544E 43.0621N", 508875840, 155023560, 644142},
      {"Naha 127.6792E 26.2124N", 459645120, 94364640, 392725},
      {"139 45' E, 35 40' N lands on the row above its edge", 503100000, 128400000, 533946},
      // 35 20' N exactly: 35.333... x 1.5 comes out as 52.999..., so the
      // store files it at the top of mesh 5239, not in 5339.
      {"139E 35 20'N corner", 500400000, 127200000, 523970},
      {"one ms south-west of that corner", 500399999, 127199999, 523877},
      {"near the origin of the grid", 360360000, 1800000, 50},  // "000050" in the files
      {"last mesh", 719964000, 239759999, 999977},
      {"200E has no six-digit code", 720000000, 126000000, -1},
      {"66.67N has no six-digit code", 500400000, 240012000, -1},
      {"south of the equator", 500400000, -360000, -1},
      {"0/0 (a file without positions)", 0, 0, -1},
  };
  for (const Case& c : cases) EXPECT_EQ(CalcStoreMeshCode(c.lon, c.lat), c.mesh) << c.what;
  EXPECT_EQ(MeshText(50), "000050");
  EXPECT_EQ(DataFilePath("/s", 533946), "/s/5339/533946.dat");
  EXPECT_EQ(DataFilePath("/s", 50), "/s/0000/000050.dat");
}

TEST(StoreIndex, ParsesAndWritesTheIndexText) {
  const std::string id1(32, 'A'), id2(32, 'B'), id3(32, 'C');
  const std::string text = "TotalNum=3\r\n"
                           "File=a*b.csv,2,1234,2,99\r\n"
                           "1:255/0/128\r\n" +
                           id1 + ",533946\r\n" + id2 + ",523503\r\n" +
                           "File=x.poix,1,5,0,0\r\n" + id3 + ",000050\r\n";
  StoreIndex index = ParseIndex(text);
  EXPECT_EQ(index.total, 3);
  ASSERT_EQ(index.files.size(), 2u);
  EXPECT_EQ(index.files[0].name, "a*b.csv");
  EXPECT_EQ(DecodeFileName(index.files[0].name), "a,b.csv");
  EXPECT_EQ(index.files[0].time, 1234);
  EXPECT_EQ(index.files[0].keepMode, 2);
  EXPECT_EQ(index.files[0].expiry, 99);
  EXPECT_EQ(index.files[0].style, "1:255/0/128");
  ASSERT_EQ(index.files[0].points.size(), 2u);
  EXPECT_EQ(index.files[0].points[1].mesh, 523503);
  EXPECT_EQ(index.files[1].points[0].mesh, 50);
  EXPECT_EQ(RenderIndex(index), text);

  std::int32_t width = 0, color = 0;
  ParseStyleLine("1:255/0/128", width, color);
  EXPECT_EQ(width, 1);
  EXPECT_EQ(color, 0x8000FF);
  ParseStyleLine("7:1/2/3", width, color);
  EXPECT_EQ(width, -1);
  EXPECT_EQ(MakeStyleLine(0, 0x336699), "0:153/102/51");

  // Names are keys, compared whole: "spots.poi" is not "spots.poix".
  StoreIndex two = ParseIndex("TotalNum=0\r\nFile=spots.poix,0,0,0,0\r\nFile=Spots.poi,0,0,0,0\r\n");
  EXPECT_EQ(FindFileExact(two, "spots.poi"), -1);
  EXPECT_EQ(FindFileExact(two, "spots.poix"), 0);
  EXPECT_EQ(FindFile(two, "SPOTS.POI"), 1);
  EXPECT_EQ(FindFile(two, "Spots.poix"), 0);
  // File names are keys: two names never share one written form. ',' is
  // written as '*' (so indexes written before read as they did) and '*'
  // as '/', which no file name holds.
  const struct {
    const char* name;
    const char* written;
  } names[] = {{"a,b.csv", "a*b.csv"}, {"a*b.csv", "a/b.csv"}, {"*,*", "/*/"}, {"plain.csv", "plain.csv"}};
  for (const auto& n : names) {
    EXPECT_EQ(EncodeFileName(n.name), n.written) << n.name;
    EXPECT_EQ(DecodeFileName(n.written), n.name) << n.name;
  }
  // A point line must be exactly 39 characters with ',' at 32.
  EXPECT_TRUE(ParseIndex("TotalNum=1\r\nFile=f,1,0,0,0\r\n" + id1 + ",53394\r\n").files[0].points.empty());
}

TEST(KeywordMatch, ComparesCharactersNotBytes) {
  const std::string hyo = "表示"_sj;  // 0x95 0x5C: the trail byte is a backslash
  const std::string so = "ソフト"_sj;  // 0x83 0x5C
  struct Case {
    std::string haystack, needle;
    bool found;
  } cases[] = {
      {hyo, "\\", false},
      {so, "\\", false},
      {"a\\b", "\\", true},
      {hyo, "示"_sj, true},
      {"東京タワー"_sj, "タワー"_sj, true},
      {"ｱｲ"_sj, "ｲ"_sj, true},  // half-width katakana are single bytes
      // "ア" is 0x83 0x41: "A" must not match its trail byte.
      {"ア"_sj, "A", false},
      {"xア"_sj, "A", false},
      {"カフェ"_sj, "フェ"_sj, true},
      {"abc", "", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ContainsText(c.haystack, c.needle), c.found) << c.needle;

  EXPECT_EQ(SplitKeywords("  cafe   bar "), (std::vector<std::string>{"cafe", "bar"}));
  EXPECT_TRUE(SplitKeywords("   ").empty());
  EXPECT_EQ(SplitKeywords("東京　駅"_sj).size(), 1u);  // the full-width space is no separator
}

TEST(StoreWalk, TakesOnlyTheStoresOwnDataFiles) {
  const std::string save = ::testing::TempDir() + "stowen-walk-" + std::to_string(::getpid());
  ASSERT_TRUE(plat::fs::MakeDirectories(save + "/5339/" + std::string(32, 'A')));
  ASSERT_TRUE(plat::fs::MakeDirectories(save + "/notes"));
  for (const char* name : {"5339/533946.dat", "5339/533945.DAT", "5339/523946.dat", "5339/533946.dat.bak",
                           "5339/.533946.dat.1-0-ab.tmp", "5339/53394.dat", "notes/533946.dat", "533946.dat"})
    ASSERT_TRUE(plat::fs::WriteFileAtomic(save + "/" + name, "x"));
  ASSERT_TRUE(plat::fs::WriteFileAtomic(save + "/5339/" + std::string(32, 'A') + "/photo.dat", "x"));
  std::vector<std::int32_t> meshes;
  ASSERT_TRUE(ListDataFiles(save, meshes));
  EXPECT_EQ(meshes, (std::vector<std::int32_t>{533945, 533946}));
  EXPECT_FALSE(ListDataFiles(save + "/missing", meshes));
  std::system(("rm -rf '" + save + "'").c_str());
}

TEST(StoreFiles, OnlyAPointsOwnFolderCountsAsItsAttachmentFolder) {
  const std::string id(32, 'A');
  EXPECT_TRUE(IsOwnAttachFolder("/s/IMPORT", "/s/IMPORT/5339/" + id + "/", id));
  EXPECT_TRUE(IsOwnAttachFolder("/s/IMPORT", "\\s\\IMPORT\\5339\\" + id + "\\", id));
  EXPECT_FALSE(IsOwnAttachFolder("/s/IMPORT", "/s/IMPORT/5339/" + std::string(32, 'B') + "/", id));
  EXPECT_FALSE(IsOwnAttachFolder("/s/IMPORT", "/s/IMPORT/5339/", id));
  EXPECT_FALSE(IsOwnAttachFolder("/s/IMPORT", "/s/IMPORT/../../home/" + id, id));
  EXPECT_FALSE(IsOwnAttachFolder("/s/IMPORT", "/home/user/icons/", id));
  EXPECT_FALSE(IsOwnAttachFolder("/s/IMPORT", "icon123", id));
  EXPECT_FALSE(IsPointId("../../../../../../../../etc/x123"));
  EXPECT_TRUE(IsPointId("0123456789ABCDEFabcdef0123456789"));
}

// The icon list file: its lines as the readers take them, appending, and
// the width field of the images.
#include "app/common/icon_list.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;
using namespace std::string_literals;

namespace {

TEST(IconList, ReaderTakesLinesAsTheReadersDo) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.ok());
  const std::string longPath(kIconListLineMax - 8, 'x');  // after "20099,16," (9 bytes): 260 in all
  const std::string fitPath(kIconListLineMax - 9, 'y');   // 259 in all
  const std::string jp = "C:\\tmp\\pelmaroIcon\\表示,1.bmp"_sj;  // a trail byte 0x5C and a comma in the path
  const std::string content =
      "20000,16,C:\\tmp\\pelmaroIcon\\a.bmp\r\n"
      "20001,-8,"s + jp + "\r\n"
      "\r\n"
      "20002,16\r\n"                // two fields only
      "x20003,16,b.bmp\r\n"          // not a number
      "20004,16x,b.bmp\r\n"
      "20005,,b.bmp\r\n"
      "99999999999,16,b.bmp\r\n"   // does not fit 32 bits
      "20099,16," + longPath + "\r\n"
      "20098,16," + fitPath + "\r\n"
      "20000,32,C:\\tmp\\pelmaroIcon\\c.bmp\n"  // same id again, LF only: replaces
      "20006,20,\r\n"                           // empty path
      "20007,24,last.bmp";                      // no line end
  ASSERT_TRUE(box.WriteFile("IconMng.dat", content));

  IconListMap map;
  map[5] = {1, "kept"};
  ASSERT_TRUE(ReadIconList(box.Path("IconMng.dat"), map));
  const IconListMap expected = {
      {5, {1, "kept"}},
      {20000, {32, "C:\\tmp\\pelmaroIcon\\c.bmp"}},
      {20001, {-8, jp}},
      {20006, {20, ""}},
      {20007, {24, "last.bmp"}},
      {20098, {16, fitPath}},
  };
  ASSERT_EQ(map.size(), expected.size());
  for (const auto& [id, e] : expected) {
    ASSERT_TRUE(map.count(id)) << id;
    EXPECT_EQ(map[id].width, e.width) << id;
    EXPECT_EQ(map[id].path, e.path) << id;
  }

  IconListMap untouched = {{1, {2, "p"}}};
  EXPECT_FALSE(ReadIconList(box.Path("missing/IconMng.dat"), untouched));
  EXPECT_EQ(untouched.size(), 1u);
}

TEST(IconList, AppendWritesCrLfLinesPageByPage) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.ok());
  const std::string folder = GetIconListFolder();
  const std::string file = GetIconListFile();
  EXPECT_EQ(plat::fs::BaseName(folder), "pelmaroIcon");
  EXPECT_EQ(plat::fs::DirName(file), folder);
  EXPECT_EQ(plat::fs::BaseName(file), "IconMng.dat");
  EXPECT_FALSE(AppendIconList(file, "x"));  // the folder is made by the downloader first
  ASSERT_TRUE(plat::fs::MakeDirectories(folder, 0700));

  const std::string a = folder + "\\a.bmp";
  EXPECT_EQ(FormatIconListLine(20000, 16, a), "20000,16," + a + "\r\n");
  ASSERT_TRUE(AppendIconList(file, FormatIconListLine(20000, 16, a) + FormatIconListLine(20001, 16, a)));
  ASSERT_TRUE(AppendIconList(file, FormatIconListLine(20002, -3, "b.bmp")));
  std::string content;
  ASSERT_TRUE(plat::fs::ReadFile(file, content));
  EXPECT_EQ(content, "20000,16," + a + "\r\n20001,16," + a + "\r\n20002,-3,b.bmp\r\n");

  IconListMap map;
  ASSERT_TRUE(ReadIconList(file, map));
  ASSERT_EQ(map.size(), 3u);
  EXPECT_EQ(map[20001].path, a);  // two ids, the same path
  EXPECT_EQ(map[20002].width, -3);
}

// A list whose last line lost its line end (a cut or hand-edited file):
// an append starts a line of its own instead of running into that line.
TEST(IconList, AppendAfterALastLineWithoutLineEnd) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.ok());
  const std::string file = GetIconListFile();
  ASSERT_TRUE(plat::fs::MakeDirectories(GetIconListFolder(), 0700));
  for (const std::string& last : {std::string("20000,16,a.bmp"), std::string("20000,16,a.bmp\r")}) {
    ASSERT_TRUE(plat::fs::WriteFileAtomic(file, last, 0600));
    ASSERT_TRUE(AppendIconList(file, FormatIconListLine(20001, 8, "b.bmp")));
    IconListMap map;
    ASSERT_TRUE(ReadIconList(file, map));
    ASSERT_EQ(map.size(), 2u) << last;
    EXPECT_EQ(map[20000].path, "a.bmp");
    EXPECT_EQ(map[20001].path, "b.bmp");
    EXPECT_EQ(map[20001].width, 8);
  }
}

TEST(IconList, BitmapWidthIsTheInformationHeaderField) {
  pntest::Sandbox box;
  ASSERT_TRUE(box.ok());
  std::string bmp(54, '\0');
  bmp[0] = 'B';
  bmp[1] = 'M';
  bmp[18] = '\x20';  // width 32, little-endian
  ASSERT_TRUE(box.WriteFile("w32.bmp", bmp));
  bmp.replace(18, 4, "\xFE\xFF\xFF\xFF");  // -2
  ASSERT_TRUE(box.WriteFile("neg.bmp", bmp));
  ASSERT_TRUE(box.WriteFile("short.bmp", bmp.substr(0, 53)));

  std::int32_t w = 0;
  EXPECT_TRUE(ReadBitmapWidth(box.Path("w32.bmp"), w));
  EXPECT_EQ(w, 32);
  EXPECT_TRUE(ReadBitmapWidth(box.Path("neg.bmp"), w));
  EXPECT_EQ(w, -2);
  w = 7;
  EXPECT_FALSE(ReadBitmapWidth(box.Path("short.bmp"), w));
  EXPECT_FALSE(ReadBitmapWidth(box.Path("none.bmp"), w));
  EXPECT_EQ(w, 7);
}

}  // namespace

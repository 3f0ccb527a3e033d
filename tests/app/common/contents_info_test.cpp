/*
 * Loads Contents.ini texts through CContentsInfo and checks the scales, map sizes, colours and
 * limits that come out. The first test reads the file as the install fixture provides it; the
 * others overwrite it in the sandbox with a short text of their own and load it from the same
 * path. A load reports failure through its return value, and some failures also leave a message in
 * GetMessages, so both are checked. Rows are numbered from 1 in the text but from 0 in the
 * getters.
 */
#include "app/common/contents_info.h"

#include <gtest/gtest.h>

#include "platform/text/sjis_literal.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;

namespace {

// The size bounds; more keys of [ROUTEMAPSIZE] may follow.
constexpr char kBounds[] = "[ROUTEMAPSIZE]\nWIDTH_MIN=1\nWIDTH_MAX=2\nHEIGHT_MIN=3\nHEIGHT_MAX=4\n";

// Joins the first count multiples of 1000 with "/", so a value shows its position: Sixteen(3)
// gives 1000/2000/3000. With 17 numbers, 16000 in the last slot shows that the 17th was dropped.
std::string Sixteen(int count) {
  std::string scales;
  for (int i = 1; i <= count; ++i) scales += (i > 1 ? "/" : "") + std::to_string(i * 1000);
  return scales;
}

class ContentsInfoTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(sandbox_->ok()); }

  // Replaces the whole file, so a loop can call this once per case without leftovers from the text
  // before.
  bool LoadText(CContentsInfo& info, const std::string& text) {
    sandbox_->WriteFile("Bin/Contents.ini", text);
    return info.Load(sandbox_->Path("Bin/Contents.ini"));
  }

  std::unique_ptr<pntest::Sandbox> sandbox_ = pntest::SandboxFromFixture("install");
};

TEST_F(ContentsInfoTest, FixtureValues) {
  CContentsInfo info;
  ASSERT_TRUE(info.Load(sandbox_->Path("Bin/Contents.ini")));
  EXPECT_TRUE(info.GetMessages().empty());
  ASSERT_EQ(info.GetScaleCount(), 3);
  const tagSROUTEMAPSCALE* crossing = info.GetScaleInfo(0);
  EXPECT_EQ(crossing->kind, 0);
  EXPECT_EQ(crossing->name, "交差点"_sj);
  EXPECT_EQ(crossing->sizeFactor, 10);
  EXPECT_EQ(crossing->is16, 1);
  EXPECT_EQ(crossing->scales[0], 1000);
  EXPECT_EQ(crossing->scales[15], 50000);
  const tagSROUTEMAPSCALE* detail = info.GetScaleInfo(1);
  EXPECT_EQ(detail->name, "詳細, 1/2500"_sj);  // quoted: the comma belongs to the name
  EXPECT_EQ(detail->sizeFactor, 8);
  EXPECT_EQ(detail->is16, 0);
  EXPECT_EQ(detail->scales[0], 2500);
  EXPECT_EQ(info.GetScaleInfo(2)->kind, 3);
  EXPECT_EQ(info.GetScaleInfo(3), nullptr);
  EXPECT_EQ(info.GetScaleInfo(-1), nullptr);

  int wMin = 0, hMin = 0, wMax = 0, hMax = 0;
  // Both minimums come before both maximums, width first in each pair. All four are int pointers,
  // so the compiler would accept a wrong order.
  info.GetMapSizeRange(&wMin, &hMin, &wMax, &hMax);
  EXPECT_EQ(wMin, 120);
  EXPECT_EQ(hMin, 100);
  EXPECT_EQ(wMax, 480);
  EXPECT_EQ(hMax, 640);
  std::string name = "unchanged";
  int width = 0, height = 0;
  ASSERT_TRUE(info.GetMapSize(1, &name, &width, &height));
  EXPECT_EQ(name, "VGA");
  EXPECT_EQ(width, 480);
  EXPECT_EQ(height, 640);
  EXPECT_FALSE(info.GetMapSize(2, &name, nullptr, nullptr));

  EXPECT_EQ(info.GetPRouteColor(0, 0), 0x0000FFu);  // 255/0/0: red in the low byte
  EXPECT_EQ(info.GetPRouteColor(0, 1), 0xFF8000u);  // 0/128/255
  EXPECT_EQ(info.GetPRouteColor(1, 1), 0x0080FFu);  // 255/128: blue missing
  EXPECT_EQ(info.GetPRouteColor(2, 2), 0u);
  EXPECT_EQ(info.searchProuteLimit, 10);
  EXPECT_EQ(info.crBase, 0xFF0000);
  EXPECT_EQ(info.crBaseToll, 0x00FF00);
  // -1 lies outside the 24-bit range 0 to 0xFFFFFF, so it cannot be mistaken for a colour.
  EXPECT_EQ(info.crSimPath, -1);
  EXPECT_EQ(info.crParallel1, -1);
  EXPECT_EQ(info.bResultBoxTrans, 0);
  EXPECT_EQ(info.crBoxParallel2Edge, 0x00FFFF);
  EXPECT_EQ(info.crossDistance, 500);
  EXPECT_EQ(info.jctDistance, 3000);
  EXPECT_EQ(info.vicsCacheSize, 5);
  EXPECT_EQ(info.resultOffsetX, 220);
  EXPECT_EQ(info.resultOffsetY, 100);
}

TEST_F(ContentsInfoTest, ScaleTables) {
  struct Case {
    std::string scales;
    bool ok;
    int is16;
    int first, last;  // scales[0] and scales[15]
  } cases[] = {
      {"25000", true, 0, 25000, 0},
      {"25000/", true, 0, 25000, 0},  // a "/" with nothing after it is one number
      {Sixteen(16), true, 1, 1000, 16000},
      {Sixteen(17), true, 1, 1000, 16000},  // the first 16 are kept
      {Sixteen(2), false, 0, 0, 0},
      {Sixteen(15), false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const Case& c : cases) {
    CContentsInfo info;
    // The bounds go in front because a text that lacks one can fail by itself, which would hide
    // how the scale list is judged.
    const bool ok = LoadText(info, std::string(kBounds) + "[ROUTEMAPSCALE]\nScaleNum=1\nScaleInfo1=1,n,2," + c.scales + "\n");
    EXPECT_EQ(ok, c.ok) << c.scales;
    if (!c.ok) {
      ASSERT_EQ(info.GetMessages().size(), 1u);
      EXPECT_EQ(info.GetMessages()[0], "縮尺テーブルの個数が1or16個ではありません"_sj);
      EXPECT_EQ(info.GetScaleCount(), 0);
      // A rejected table leaves no row, so the checks below would have nothing to read.
      continue;
    }
    ASSERT_EQ(info.GetScaleCount(), 1) << c.scales;
    EXPECT_EQ(info.GetScaleInfo(0)->is16, c.is16) << c.scales;
    EXPECT_EQ(info.GetScaleInfo(0)->scales[0], c.first) << c.scales;
    EXPECT_EQ(info.GetScaleInfo(0)->scales[15], c.last) << c.scales;
  }
}

// Scale and colour counts must match their rows: ScaleNum=3 without row 2 fails, and so does
// ColorNum=2 with only row 2. The counts of 2000000000 come without a single row and must be
// refused too. The second text lacks WIDTH_MAX.
TEST_F(ContentsInfoTest, InconsistentSectionsFail) {
  struct Case {
    std::string text;
    std::string message;  // empty: no message of its own
  } cases[] = {
      {std::string(kBounds) + "[ROUTEMAPSCALE]\nScaleNum=3\nScaleInfo1=0,a,1,1\nScaleInfo3=0,c,1,1\n",
       "縮尺情報の個数が一致しません"_sj},
      {"[ROUTEMAPSIZE]\nWIDTH_MIN=1\nHEIGHT_MIN=3\nHEIGHT_MAX=4\n", ""},
      {std::string(kBounds) + "[PROUTE_COLOR]\nColorNum=2\nColorInfo2=0,0,1/2/3\n", "歩行者用色情報の個数が一致しません"_sj},
      {std::string(kBounds) + "[PROUTE_COLOR]\nColorNum=2000000000\n", "歩行者用色情報の個数が一致しません"_sj},
      {std::string(kBounds) + "SizeNum=2000000000\n", ""},
  };
  for (const Case& c : cases) {
    CContentsInfo info;
    EXPECT_FALSE(LoadText(info, c.text)) << c.text;
    if (c.message.empty()) EXPECT_TRUE(info.GetMessages().empty()) << c.text;
    else EXPECT_EQ(info.GetMessages(), std::vector<std::string>{c.message}) << c.text;
  }
}

TEST_F(ContentsInfoTest, DefaultsAndRowShapes) {
  CContentsInfo info;
  ASSERT_TRUE(LoadText(info, std::string(kBounds) +
                                 "SizeNum=2\nSizeInfo2=\"a,b\",10\n"
                                 "[ROUTECOLOR]\nBoxParallelEdge2=1/2/3\nSimulation=300/1/2\n"));
  EXPECT_EQ(info.GetScaleCount(), 0);  // ScaleNum 0 is not an error
  // Starting values that no row contains tell a written result from an untouched one: for the
  // missing row the sizes change to 0 while the name stays.
  std::string name = "kept";
  int width = -1, height = -1;
  ASSERT_TRUE(info.GetMapSize(0, &name, &width, &height));  // a missing row: empty name, sizes 0
  EXPECT_EQ(name, "kept");
  EXPECT_EQ(width, 0);
  ASSERT_TRUE(info.GetMapSize(1, &name, &width, &height));
  EXPECT_EQ(name, "a,b");
  EXPECT_EQ(width, 10);
  EXPECT_EQ(height, 0);
  // Red is the low byte: 44 is 0x2C, green 1 adds 0x100 and blue 2 adds 0x20000.
  EXPECT_EQ(info.crSimPath, 0x2012C);  // 300 is cut to its low 8 bits (44)
  EXPECT_EQ(info.bResultBoxTrans, 1);
  // The text has no keys for this limit or the values after it, so these are defaults.
  EXPECT_EQ(info.searchProuteLimit, 5);
  EXPECT_EQ(info.crossDistance, 3000);
  EXPECT_EQ(info.vicsCacheSize, 1);
  EXPECT_EQ(info.resultOffsetY, 200);
}

}  // namespace

#include "mapctrl/engine/frames/map_frame.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/fs/fs.h"
#include "tests/support/frame_builder.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"

namespace {

using namespace pntest;

constexpr uint16_t kZx = 2558, kZy = 1509;

// A block with one vertical line at x: 14 bytes (count, 2 bytes, a 10-byte record).
std::string LineBlock(int x) {
  RecordBuilder r(1, kGroupLine);
  EXPECT_TRUE(r.AddLine({{x, 0}, {x, 255}}, 0));
  return BuildBlock({r.Build()});
}

BlockSpec Sub(int subBlock, uint16_t version, std::string data, uint8_t background = 0) {
  return {subBlock - 1, background, version, std::move(data)};
}

std::string Frame(const std::vector<BlockSpec>& blocks) {
  return BuildFrameFile(blocks, FrameHeaderBytes('j', kZx, kZy));
}

std::vector<uint16_t> Versions(const CMapFrame& f) {
  uint16_t v[19];
  f.GetBlockVersions(v);
  return std::vector<uint16_t>(v, v + 19);
}

TEST(MapFrame, BuilderFilesRoundTripByteForByte) {
  const std::vector<std::string> images = {
      Frame({Sub(1, 3, LineBlock(10), 20), Sub(6, 1, LineBlock(20)), Sub(16, 9, LineBlock(30), 21)}),
      Frame({Sub(2, 1, "", 20), Sub(3, 2, LineBlock(40))}),  // a block without records
      Frame({Sub(4, 5, ""), Sub(9, 5, "")}),                  // versions only: data offset 0xFFFF
  };
  for (const std::string& image : images) {
    CMapFrame f;
    ASSERT_EQ(0, f.LoadImage(image, kZx, kZy));
    EXPECT_EQ(image, f.SaveImage());
  }
  int frames = 0;
  for (char kind : std::string("ghijklmnopq")) {
    uint16_t x1, y1, x2, y2;
    ASSERT_TRUE(WorldFrameRange(kind, x1, y1, x2, y2));
    for (uint16_t zx = x1; zx <= x2; ++zx) {
      for (uint16_t zy = y1; zy <= y2; ++zy) {
        const std::string image = BuildWorldFrame(kind, zx, zy);
        ASSERT_FALSE(image.empty()) << kind << " " << zx << " " << zy;
        CMapFrame f;
        ASSERT_EQ(0, f.LoadImage(image, zx, zy));
        EXPECT_NE(0, f.GetBlockMask());
        EXPECT_EQ(image, f.SaveImage()) << kind << " " << zx << " " << zy;
        ++frames;
      }
    }
  }
  EXPECT_GE(frames, 11);
}

TEST(MapFrame, LoadAndSaveThroughFiles) {
  Sandbox box;
  ASSERT_TRUE(box.ok());
  const std::string image = Frame({Sub(1, 1, LineBlock(1)), Sub(11, 2, LineBlock(2))});
  ASSERT_TRUE(box.WriteFile("in.BjF", image));
  CMapFrame f;
  int64_t size = 0;
  ASSERT_EQ(0, f.LoadFile(box.Path("in.BjF").c_str(), kZx, kZy, &size));
  EXPECT_EQ(static_cast<int64_t>(image.size()), size);
  ASSERT_EQ(0, f.SaveFile(box.Path("out.BjF").c_str(), &size));
  EXPECT_EQ(static_cast<int64_t>(image.size()), size);
  EXPECT_EQ(image, box.ReadFile("out.BjF"));

  CMapFrame g;
  EXPECT_EQ(5, g.LoadFile(nullptr, 1, 2, &size));
  EXPECT_EQ(0, size);
  EXPECT_EQ(6, g.LoadFile(box.Path("missing.BjF").c_str(), 7, 8, &size));
  EXPECT_EQ(0, size);
  EXPECT_EQ(7, g.zx());
  EXPECT_EQ(8, g.zy());
  ASSERT_TRUE(box.WriteFile("empty.BjF", ""));
  EXPECT_EQ(9, g.LoadFile(box.Path("empty.BjF").c_str(), 7, 8, &size));
}

// Cached blocks 1 and 3, downloaded blocks 7 and 3 (in that order): 1 stays,
// 3 takes the new data and version, 7 is added, and the file is sorted.
TEST(MapFrame, MergeGivesSortedTable) {
  CMapFrame f;
  ASSERT_EQ(0, f.LoadImage(Frame({Sub(1, 1, LineBlock(1)), Sub(3, 1, LineBlock(3))}), kZx, kZy));
  ASSERT_EQ(0, f.MergeImage(Frame({Sub(7, 4, LineBlock(77), 20), Sub(3, 4, LineBlock(33))})));
  EXPECT_EQ(0x8000 | 0x2000 | 0x0200, f.GetBlockMask());
  EXPECT_EQ((std::vector<uint16_t>{kZx, kZy, 1, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}), Versions(f));
  EXPECT_EQ(4, f.GetMaxVersion());
  const std::string saved = f.SaveImage();
  EXPECT_EQ(Frame({Sub(1, 1, LineBlock(1)), Sub(3, 4, LineBlock(33)), Sub(7, 4, LineBlock(77), 20)}), saved);
  EXPECT_EQ(2, saved[13]);
  EXPECT_EQ(18, static_cast<uint8_t>(saved[16]) | (static_cast<uint8_t>(saved[17]) << 8));  // data offset in words
}

TEST(MapFrame, MergeOnFilesAndWithoutFrame) {
  Sandbox box;
  ASSERT_TRUE(box.ok());
  ASSERT_TRUE(box.WriteFile("dl.BjF", Frame({Sub(5, 2, LineBlock(5))})));
  ASSERT_TRUE(box.WriteFile("empty.BjF", ""));
  CMapFrame none;  // holds no frame: nothing is merged
  EXPECT_EQ(0, none.MergeFile(box.Path("dl.BjF").c_str()));
  EXPECT_EQ(0, none.GetBlockMask());

  CMapFrame f;
  ASSERT_EQ(0, f.LoadImage(Frame({Sub(1, 1, LineBlock(1))}), kZx, kZy));
  EXPECT_EQ(5, f.MergeFile(nullptr));
  EXPECT_EQ(6, f.MergeFile(box.Path("nothing.BjF").c_str()));
  EXPECT_EQ(0, f.MergeFile(box.Path("empty.BjF").c_str()));
  EXPECT_EQ(0, f.MergeFile(box.Path("dl.BjF").c_str()));
  EXPECT_EQ(0x8000 | 0x0800, f.GetBlockMask());
}

TEST(MapFrame, BlockMaskFollowsGridPosition) {
  struct Case {
    int subBlock;
    uint16_t mask;
  };
  for (const Case c : {Case{1, 0x8000}, Case{2, 0x4000}, Case{5, 0x0800}, Case{16, 0x0001}}) {
    CMapFrame f;
    ASSERT_EQ(0, f.LoadImage(Frame({Sub(c.subBlock, 1, LineBlock(0))}), kZx, kZy));
    EXPECT_EQ(c.mask, f.GetBlockMask()) << c.subBlock;
  }
  CMapFrame none;
  EXPECT_EQ(std::vector<uint16_t>(19, 0), Versions(none));
  EXPECT_EQ(0, none.GetMaxVersion());
}

// A frame whose last block goes away is written as the 18-byte empty frame
// (no table of 256 entries), which reads back empty and takes merges.
TEST(MapFrame, EmptyFrameIsWrittenWithoutTable) {
  CMapFrame f;
  ASSERT_EQ(0, f.LoadImage(Frame({Sub(2, 3, LineBlock(2))}), kZx, kZy));
  ASSERT_EQ(0, f.MergeImage(Frame({Sub(2, 0, "")})));
  const std::string saved = f.SaveImage();
  ASSERT_EQ(18u, saved.size());
  EXPECT_EQ(255, static_cast<uint8_t>(saved[12]));
  EXPECT_EQ(0, saved[13]);
  EXPECT_EQ(0xFF, static_cast<uint8_t>(saved[16]));
  EXPECT_EQ(0xFF, static_cast<uint8_t>(saved[17]));
  EXPECT_EQ(Frame({}), saved);

  CMapFrame g;
  ASSERT_EQ(0, g.LoadImage(saved, kZx, kZy));
  EXPECT_EQ(0, g.GetBlockMask());
  ASSERT_EQ(0, g.MergeImage(Frame({Sub(5, 2, LineBlock(5))})));
  EXPECT_EQ(0x0800, g.GetBlockMask());
}

TEST(MapFrame, SaveFileRules) {
  Sandbox box;
  ASSERT_TRUE(box.ok());
  const std::string target = box.Path("f.BjF");
  int64_t size = 77;

  CMapFrame none;
  EXPECT_EQ(0, none.SaveFile(target.c_str(), &size));
  EXPECT_FALSE(plat::fs::Exists(target));

  CMapFrame f;
  ASSERT_EQ(0, f.LoadImage(Frame({Sub(1, 1, LineBlock(1))}), kZx, kZy));
  EXPECT_EQ(5, f.SaveFile(nullptr, &size));
  EXPECT_EQ(0, size);

  // A write that stops before the rename leaves the old file whole.
  ASSERT_TRUE(box.WriteFile("f.BjF", "old"));
  plat::fs::SetFailBeforeRenameForTest(true);
  EXPECT_EQ(2, f.SaveFile(target.c_str(), &size));
  EXPECT_EQ(-1, size);
  std::atomic<int> run{0};
  EXPECT_EQ(0, f.SaveFile(target.c_str(), &size, &run));  // run flag down: given up at once
  EXPECT_EQ(-1, size);
  plat::fs::SetFailBeforeRenameForTest(false);
  EXPECT_EQ("old", box.ReadFile("f.BjF"));

  CMapFrame admin;
  ASSERT_EQ(0, admin.LoadImage(BuildAdminFile(1, {}), kZx, kZy));
  EXPECT_EQ(5, admin.SaveFile(target.c_str(), &size));
  EXPECT_EQ(-1, size);
  EXPECT_EQ("old", box.ReadFile("f.BjF"));
}

// Damaged files: the base has sub-blocks 1, 2, 3, each a 14-byte block (one
// 10-byte record), entries at 18 + 6 i and data at 36 + 14 i.
struct DamageCase {
  const char* name;
  std::function<void(std::string&)> damage;
  uint16_t mask;
};

std::string DamageBase() { return Frame({Sub(1, 1, LineBlock(1)), Sub(2, 2, LineBlock(2)), Sub(3, 3, LineBlock(3))}); }

class MapFrameDamageTest : public ::testing::TestWithParam<DamageCase> {};

TEST_P(MapFrameDamageTest, DamagedPartsReadAsAbsent) {
  std::string image = DamageBase();
  GetParam().damage(image);
  CMapFrame f;
  ASSERT_EQ(0, f.LoadImage(image, kZx, kZy));
  EXPECT_EQ(GetParam().mask, f.GetBlockMask());
  for (int slot = 0; slot < 3; ++slot) {  // surviving blocks keep their own data
    if (f.Entry(slot).version != 0) {
      EXPECT_EQ(LineBlock(slot + 1), std::string(f.Records(slot).data.begin(), f.Records(slot).data.end()));
    }
  }
  CMapFrame again;  // what is written reads back the same
  ASSERT_EQ(0, again.LoadImage(f.SaveImage(), kZx, kZy));
  EXPECT_EQ(GetParam().mask, again.GetBlockMask());
}

INSTANTIATE_TEST_SUITE_P(
    Damage, MapFrameDamageTest,
    ::testing::Values(
        DamageCase{"Intact", [](std::string&) {}, 0xE000},
        DamageCase{"SeventeenEntries", [](std::string& s) { s[13] = 16; }, 0},
        DamageCase{"TableCutShort", [](std::string& s) { s.resize(28); }, 0},
        DamageCase{"HeaderCutShort", [](std::string& s) { s.resize(10); }, 0},
        DamageCase{"ColumnAboveThree", [](std::string& s) { s[19] = 0x40; }, 0x6000},
        DamageCase{"RowAboveThree", [](std::string& s) { s[25] = 0x05; }, 0xA000},
        DamageCase{"VersionZero", [](std::string& s) { s[22] = s[23] = 0; }, 0x6000},
        DamageCase{"LastBlockCutShort", [](std::string& s) { s.resize(s.size() - 2); }, 0xC000},
        DamageCase{"DataOffsetBeyondFile", [](std::string& s) { s[16] = 0x00, s[17] = 0x7F; }, 0},
        DamageCase{"RecordCountTooLarge", [](std::string& s) { s[36 + 14] = 5; }, 0xA000},
        DamageCase{"RecordPastBlock", [](std::string& s) { s[36 + 6] = static_cast<char>(0xFF); }, 0x6000},
        DamageCase{"BlockShorterThanHead", [](std::string& s) { s[30 + 2] = 1; }, 0xC000}),
    [](const auto& info) { return std::string(info.param.name); });

// Blocks without records need no data bytes: one stays present even when
// the data offset points past the file, while a block with records goes.
TEST(MapFrame, EmptyBlockWithDataOffsetPastTheEnd) {
  std::string image = Frame({Sub(2, 1, ""), Sub(3, 2, LineBlock(3))});
  image[16] = 0x00;
  image[17] = 0x7F;
  CMapFrame f;
  ASSERT_EQ(0, f.LoadImage(image, kZx, kZy));
  EXPECT_EQ(0x4000, f.GetBlockMask());
}

TEST(MapFrame, DamagedDownloadMergesNothing) {
  CMapFrame f;
  ASSERT_EQ(0, f.LoadImage(Frame({Sub(1, 1, LineBlock(1))}), kZx, kZy));
  std::string download = Frame({Sub(2, 2, LineBlock(2))});
  download[13] = 20;
  EXPECT_EQ(3, f.MergeImage(download));
  EXPECT_EQ(3, f.MergeImage("short"));
  EXPECT_EQ(0x8000, f.GetBlockMask());
  // A download with a damaged block is refused whole: the cached block 1
  // stays with its data, and its good block 4 is not taken either.
  const std::vector<uint8_t> cachedData = f.Records(0).data;
  std::string badBlock = Frame({Sub(1, 2, LineBlock(9)), Sub(4, 2, LineBlock(4))});
  badBlock[30] = 9;  // record count of the first block
  EXPECT_EQ(3, f.MergeImage(badBlock));
  EXPECT_EQ(0x8000, f.GetBlockMask());
  EXPECT_EQ(1, f.Entry(0).version);
  EXPECT_EQ(cachedData, f.Records(0).data);
}

TEST(MapFrame, AdministrativeFrame) {
  const std::vector<AdminPolygonSpec> polygons = {
      {0, {{{{0, 0}, {2048, 0}, {2048, 2048}}, true}}},
      {5, {{{{100, 100}, {110, 90}, {50, 200}}, false}, {{{7, 8}, {9, 10}, {11, 3}}, true}}},
  };
  CMapFrame f;
  ASSERT_EQ(0, f.LoadImage(BuildAdminFile(7, polygons), kZx, kZy));
  EXPECT_TRUE(f.IsAdmin());
  EXPECT_FALSE(f.HasBlockTable());
  EXPECT_EQ(0, f.GetBlockMask());
  EXPECT_EQ(7, Versions(f)[18]);
  EXPECT_EQ(0, f.MergeImage(Frame({Sub(1, 1, LineBlock(1))})));  // no table to merge into
  EXPECT_EQ(0, f.GetBlockMask());
  const auto& items = f.Polygons().Items();
  ASSERT_EQ(2u, items.size());
  EXPECT_EQ(0, items[0].ColorIndex());
  EXPECT_EQ(5, items[1].ColorIndex());
  ASSERT_EQ((std::vector<uint16_t>{3, 3}), items[1].ringSizes);
  const std::vector<POINT> expected = {{100, 100}, {110, 90}, {50, 200}, {7, 8}, {9, 10}, {11, 3}};
  ASSERT_EQ(expected.size(), items[1].points.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].x, items[1].points[i].x);
    EXPECT_EQ(expected[i].y, items[1].points[i].y);
  }
}

TEST(MapFrame, DamagedPolygonSectionReadsAsVersionZero) {
  const std::vector<AdminPolygonSpec> polygons = {{1, {{{{0, 0}, {100, 0}, {100, 100}}, true}}}};
  const std::string good = BuildAdminFile(4, polygons);
  // Section at 20: head 16 bytes, polygon length word at 38, first ring head at 46.
  const std::vector<std::function<void(std::string&)>> damages = {
      [](std::string& s) { s[38] = 100; },                    // polygon longer than the file
      [](std::string& s) { s[38] = 2; },                      // shorter than its own head
      [](std::string& s) { s[46] = 50; },                     // ring longer than its polygon
      [](std::string& s) { s[16] = static_cast<char>(0xF0); },  // section beyond the file
      [](std::string& s) { s[26] = 9; },                      // more polygons than there are
      [](std::string& s) { s.resize(30); },                   // section head cut short
  };
  for (std::size_t i = 0; i < damages.size(); ++i) {
    std::string image = good;
    damages[i](image);
    CMapFrame f;
    ASSERT_EQ(0, f.LoadImage(image, kZx, kZy));
    EXPECT_EQ(0, Versions(f)[18]) << i;
    EXPECT_TRUE(f.Polygons().Items().empty()) << i;
  }
}

}  // namespace

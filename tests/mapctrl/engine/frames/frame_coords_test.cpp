// Expected values were worked out by hand from the frame grid (kind j frames
// are 450,000 x 300,000 ms, sub-blocks 112,500 x 75,000 ms) or with a
// separate calculation (haversine distances, a Liang-Barsky clipper), never
// by running these functions.
#include "mapctrl/engine/frames/frame_coords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

// The sample position: 139 deg 42 min east, 35 deg 40 min 48 s north, in kind
// j frame 2558 (0x09FE), 1509 (0x05E5), whose rectangle is
// west 502,650,000, south 128,400,000, east 503,100,000, north 128,700,000.
constexpr int32_t kLon = 502920000;
// The frame numbers follow from the grid origin at -648,000,000, -324,000,000 and count from 1:
// (502,920,000 + 648,000,000) / 450,000 = 2557.6 gives 2558, and (128,448,000 + 324,000,000) /
// 300,000 = 1508.16 gives 1509.
constexpr int32_t kLat = 128448000;
// The edges of frame 2558, 1509: west is 2557 * 450,000 - 648,000,000 and south is 1508 * 300,000
// - 324,000,000. East and north are one frame size further and already belong to the neighbours.
constexpr int32_t kWest = 502650000, kSouth = 128400000, kEast = 503100000, kNorth = 128700000;

// RECT in the geographic order west, north, east, south.
RECT Geo(int32_t west, int32_t south, int32_t east, int32_t north) { return RECT{west, north, east, south}; }

// Takes the edges in RECT order. For a geographic rectangle that means west, north, east, south,
// so top is the larger latitude and the south edge comes last.
void ExpectRect(const RECT& r, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  EXPECT_EQ(r.left, left);
  EXPECT_EQ(r.top, top);
  EXPECT_EQ(r.right, right);
  EXPECT_EQ(r.bottom, bottom);
}

// Pins the number, path and rectangle of one frame against each other. Both folder names in the
// path are a frame number without its last hex digit, padded to four: 0x09FE lies in 009F and
// 0xABCD in 0ABC.
TEST(FrameNumbers, SamplePositionAndPath) {
  uint16_t zx = 0, zy = 0;
  EXPECT_EQ(CalcFrameNo('j', kLon, kLat, &zx, &zy), 0);
  EXPECT_EQ(zx, 2558);
  EXPECT_EQ(zy, 1509);
  char path[kFramePathSize];
  EXPECT_EQ(MakeFramePath('j', zx, zy, path, sizeof path), 0);
  EXPECT_STREQ(path, "j00\\FRM2\\009F\\005E\\09FE05E5.BjF");
  EXPECT_EQ(MakeFramePath('q', 0xABCD, 0x0012, path, sizeof path), 0);
  EXPECT_STREQ(path, "q00\\FRM2\\0ABC\\0001\\ABCD0012.BqF");

  RECT r{};
  EXPECT_EQ(GetFrameRect('j', 2558, 1509, &r), 0);
  ExpectRect(r, kWest, kNorth, kEast, kSouth);
}

// Frames are half-open: a position on the west or south edge is inside, one on the east or north
// edge is in the next frame. This gives each position exactly one frame. The grid's own south-west
// corner is frame 1, 1, not 0, 0.
TEST(FrameNumbers, WestAndSouthEdgesBelongToTheFrame) {
  struct Case {
    int32_t lon, lat;
    uint16_t zx, zy;
  };
  const Case cases[] = {
      {kWest, kSouth, 2558, 1509},          {kEast - 1, kNorth - 1, 2558, 1509},
      {kEast, kLat, 2559, 1509},            {kLon, kNorth, 2558, 1510},
      {kWest - 1, kSouth - 1, 2557, 1508},  {-648000000, -324000000, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.lon << "," << c.lat);
    uint16_t zx = 0, zy = 0;
    CalcFrameNo('j', c.lon, c.lat, &zx, &zy);
    EXPECT_EQ(zx, c.zx);
    EXPECT_EQ(zy, c.zy);
  }
}

// CalcFrameNo and GetFrameRect return 0 even when they do nothing, so a caller can't detect a bad
// kind from the result. The preset 77 and 88 show that the outputs stay as they were. Kinds are
// case-sensitive: 'J' is unknown.
TEST(FrameNumbers, UnknownKindOrNullLeavesOutputs) {
  uint16_t zx = 77, zy = 88;
  for (char kind : {'a', 'J', 'r', '\0'}) {
    EXPECT_EQ(CalcFrameNo(kind, kLon, kLat, &zx, &zy), 0);
  }
  // With one output null the other isn't written either, so a caller never gets half a frame
  // number.
  EXPECT_EQ(CalcFrameNo('j', kLon, kLat, nullptr, &zy), 0);
  EXPECT_EQ(CalcFrameNo('j', kLon, kLat, &zx, nullptr), 0);
  EXPECT_EQ(zx, 77);
  EXPECT_EQ(zy, 88);

  RECT r{1, 2, 3, 4};
  EXPECT_EQ(GetFrameRect('x', 1, 1, &r), 0);
  ExpectRect(r, 1, 2, 3, 4);
  EXPECT_EQ(GetFrameRect('j', 1, 1, nullptr), 0);
}

// The table must stay in the order of kMapKinds, because the loop compares the two by index. Kinds
// g and h share one frame size, so the size alone doesn't identify a kind.
TEST(FrameNumbers, EveryKindsFrameSize) {
  struct Case {
    char kind;
    int32_t width, height;
  };
  const Case cases[] = {
      {'g', 28125, 18750},        {'h', 28125, 18750},       {'i', 112500, 75000},
      {'j', 450000, 300000},      {'k', 1800000, 1200000},   {'l', 3600000, 2400000},
      {'m', 7200000, 4800000},    {'n', 14400000, 9600000},  {'o', 28800000, 19200000},
      {'p', 115200000, 76800000}, {'q', 460800000, 307200000},
  };
  // Has to stop the test on a mismatch, since the loop below indexes kMapKinds by the table's
  // length.
  ASSERT_EQ(std::strlen(kMapKinds), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    SCOPED_TRACE(c.kind);
    EXPECT_EQ(kMapKinds[i], c.kind);
    RECT r{};
    GetFrameRect(c.kind, 1, 1, &r);
    ExpectRect(r, -648000000, -324000000 + c.height, -648000000 + c.width, -324000000);
    // Unequal numbers expose a swap of zx and zy. Frame 3, 5 starts two widths east and four
    // heights north of the origin; for kind j its west edge is -648,000,000 + 900,000 =
    // -647,100,000.
    GetFrameRect(c.kind, 3, 5, &r);
    ExpectRect(r, -648000000 + 2 * c.width, -324000000 + 5 * c.height, -648000000 + 3 * c.width,
               -324000000 + 4 * c.height);
    // The frame of the sample position holds it.
    uint16_t zx = 0, zy = 0;
    CalcFrameNo(c.kind, kLon, kLat, &zx, &zy);
    GetFrameRect(c.kind, zx, zy, &r);
    EXPECT_LE(r.left, kLon);
    EXPECT_GT(r.right, kLon);
    EXPECT_LE(r.bottom, kLat);
    EXPECT_GT(r.top, kLat);
  }
}

// Blocks are numbered 1 to 16 from the south-west corner, eastward first and then northward: row *
// 4 + column + 1. The sample in column 2, row 0 is block 3, and the position one sub-block east
// and north of the corner is 0 * 0 + 1 * 4 + 1 + 1 = 6.
TEST(SubBlocks, BlockOfPosition) {
  struct Case {
    char kind;
    int32_t lon, lat;
    int16_t block;
  };
  // Kind g frame holding the sample: 28,125 wide, quarters of 7,031, so the
  // last millisecond column (28,124 / 7,031 = 4) is clamped into column 3.
  const int32_t gWest = 502920000 - (502920000 + 648000000) % 28125;
  // The shifted latitude is positive, so the remainder is the distance from the frame's south
  // edge. A quarter of the height is 4,687 (4,687.5 truncated), so row 18,749 / 4,687 = 4 needs
  // the same clamp to 3 as the column.
  const int32_t gSouth = 128448000 - (128448000 + 324000000) % 18750;
  const Case cases[] = {
      {'j', kWest, kSouth, 1},           {'j', kEast - 1, kNorth - 1, 16},
      {'j', kLon, kLat, 3},              // column 2.4, row 0.64
      {'j', kWest + 112500, kSouth + 75000, 6},
      {'j', kWest + 112499, kSouth + 74999, 1},
      {'g', gWest, gSouth, 1},           {'g', gWest + 28124, gSouth + 18749, 16},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " " << c.lon << "," << c.lat);
    uint16_t zx = 0, zy = 0;
    int16_t block = 0;
    EXPECT_EQ(CalcFrameBlock(c.kind, c.lon, c.lat, &zx, &zy, &block), 0);
    EXPECT_EQ(block, c.block);
    // The block function has to name the same frame as CalcFrameNo for the same position, or the
    // block number would refer to another frame.
    uint16_t ex = 0, ey = 0;
    CalcFrameNo(c.kind, c.lon, c.lat, &ex, &ey);
    EXPECT_EQ(zx, ex);
    EXPECT_EQ(zy, ey);
  }
}

// Unlike CalcFrameNo, CalcFrameBlock reports a bad kind or a null output with 5. For a bad kind it
// also overwrites the outputs with 0, 0 and -1, none of which is a valid frame or block number.
TEST(SubBlocks, BlockErrors) {
  uint16_t zx = 9, zy = 9;
  int16_t block = 9;
  EXPECT_EQ(CalcFrameBlock('z', kLon, kLat, &zx, &zy, &block), 5);
  EXPECT_EQ(zx, 0);
  EXPECT_EQ(zy, 0);
  EXPECT_EQ(block, -1);
  EXPECT_EQ(CalcFrameBlock('j', kLon, kLat, nullptr, &zy, &block), 5);
  EXPECT_EQ(CalcFrameBlock('j', kLon, kLat, &zx, nullptr, &block), 5);
  EXPECT_EQ(CalcFrameBlock('j', kLon, kLat, &zx, &zy, nullptr), 5);
}

// Block numbers outside 1 to 16 aren't errors: 0, 17 and -1 give the rectangle of the whole frame
// with result 0. Block 6 is column 1, row 1, so it starts 112,500 east and 75,000 north of the
// frame's corner.
TEST(SubBlocks, BlockRectangles) {
  struct Case {
    int16_t block;
    int32_t west, south, east, north;
  };
  const Case cases[] = {
      {1, kWest, kSouth, kWest + 112500, kSouth + 75000},
      {4, kWest + 337500, kSouth, kEast, kSouth + 75000},
      {6, kWest + 112500, kSouth + 75000, kWest + 225000, kSouth + 150000},
      {13, kWest, kSouth + 225000, kWest + 112500, kNorth},
      {16, kWest + 337500, kSouth + 225000, kEast, kNorth},
      {0, kWest, kSouth, kEast, kNorth},
      {17, kWest, kSouth, kEast, kNorth},
      {-1, kWest, kSouth, kEast, kNorth},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.block);
    RECT r{};
    EXPECT_EQ(GetFrameBlockRect('j', 2558, 1509, c.block, &r), 0);
    ExpectRect(r, c.west, c.north, c.east, c.south);
  }
  // Kind g: quarters of 7,031 leave the frame's last millisecond outside.
  RECT g{}, b{};
  GetFrameRect('g', 100, 100, &g);
  GetFrameBlockRect('g', 100, 100, 16, &b);
  // Block 16 runs from 3 * 7,031 = 21,093 to 4 * 7,031 = 28,124 eastward and from 3 * 4,687 =
  // 14,061 to 18,748 northward. The frame is 28,125 by 18,750, yet CalcFrameBlock still puts the
  // leftover strip in the last column and row.
  ExpectRect(b, g.left + 21093, g.bottom + 18748, g.left + 28124, g.bottom + 14061);

  // A bad kind clears the rectangle here, whereas GetFrameRect leaves it unchanged.
  RECT r{1, 2, 3, 4};
  EXPECT_EQ(GetFrameBlockRect('x', 2558, 1509, 1, &r), 5);
  ExpectRect(r, 0, 0, 0, 0);
  EXPECT_EQ(GetFrameBlockRect('j', 2558, 1509, 1, nullptr), 5);
}

TEST(FramePath, BufferBounds) {
  char small[31];  // the path has 31 characters plus the terminator
  // The fill makes any stray write visible: after the failed call only the first byte may differ.
  std::memset(small, 'X', sizeof small);
  EXPECT_EQ(MakeFramePath('j', 0x09FE, 0x05E5, small, sizeof small), 5);
  // A path that doesn't fit leaves an empty string, not a truncated path that could name another
  // file.
  EXPECT_EQ(small[0], '\0');
  EXPECT_EQ(small[1], 'X');
  char exact[32];
  EXPECT_EQ(MakeFramePath('j', 0x09FE, 0x05E5, exact, sizeof exact), 0);
  EXPECT_EQ(std::string(exact), "j00\\FRM2\\009F\\005E\\09FE05E5.BjF");
  EXPECT_EQ(MakeFramePath('j', 1, 1, nullptr, 100), 5);
  // With size 0 there is no room even for the terminator, so this is an error although the pointer
  // is valid.
  EXPECT_EQ(MakeFramePath('j', 1, 1, exact, 0), 5);
}

// Returns the path as a std::string, so the text outlives the local buffer.
std::string Path(char kind, uint16_t zx, uint16_t zy) {
  char buf[kFramePathSize];
  MakeFramePath(kind, zx, zy, buf, sizeof buf);
  return buf;
}

// One expected list entry. In mask the highest bit is block 1 and the lowest is block 16, so block
// n is 0x8000 >> (n - 1).
struct Expected {
  uint16_t zx, zy, mask;
};

// Compares entry by entry, so the order of the list matters too. The size check must come first
// because expected is indexed by the list's length; when it fails, only this helper returns and
// the calling test goes on.
void ExpectList(const std::vector<tagSFRAMEREQ>& list, const std::vector<Expected>& expected) {
  ASSERT_EQ(list.size(), expected.size());
  for (std::size_t i = 0; i < list.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(list[i].kind, 'j');
    EXPECT_EQ(list[i].zx, expected[i].zx);
    EXPECT_EQ(list[i].zy, expected[i].zy);
    EXPECT_EQ(list[i].blockMask, expected[i].mask);
    EXPECT_EQ(std::string(list[i].path), Path('j', expected[i].zx, expected[i].zy));
    // The list builder must hand out these fields zeroed, as it knows neither the place in the
    // window nor the server's versions.
    ExpectRect(list[i].windowRect, 0, 0, 0, 0);
    EXPECT_EQ(list[i].serverAdminVersion, 0);
    for (uint16_t v : list[i].serverVersions) EXPECT_EQ(v, 0);
  }
}

TEST(ViewFrameList, ViewInsideOneFrame) {
  // Meets sub-blocks 1 and 2 only; the frame north of it is listed too.
  std::vector<tagSFRAMEREQ> list;
  int count = -1;
  ASSERT_EQ(MakeViewFrameList('j', Geo(502700000, 128420000, 502800000, 128460000), count, list), 0);
  // The count includes frames with an empty mask, so a caller that wants only frames meeting the
  // view has to filter by blockMask. Blocks 1 and 2 give 0x8000 + 0x4000 = 0xC000.
  EXPECT_EQ(count, 2);
  ExpectList(list, {{2558, 1509, 0xC000}, {2558, 1510, 0}});
}

TEST(ViewFrameList, TouchingNeighbourHasEmptyMask) {
  // The view ends exactly on the frame's east edge: frame 2559 only touches.
  // Order by distance of the frame centres from the view centre (haversine):
  // 2558/1509 4.6 km, 2559/1509 8.8 km, 2558/1510 13.0 km, 2559/1510 15.1 km.
  std::vector<tagSFRAMEREQ> list;
  int count = -1;
  ASSERT_EQ(MakeViewFrameList('j', Geo(502900000, 128420000, kEast, 128460000), count, list), 0);
  EXPECT_EQ(count, 4);
  // The view starts 250,000 ms into the frame, in column 2, and ends at its edge, so it covers
  // blocks 3 and 4: 0x2000 + 0x1000 = 0x3000.
  ExpectList(list, {{2558, 1509, 0x3000}, {2559, 1509, 0}, {2558, 1510, 0}, {2559, 1510, 0}});
}

TEST(ViewFrameList, ScreenViewAcrossTwoFrames) {
  // 1024 x 768 pixels at scale 25,000 around the sample: 307,200 x 192,000 ms.
  std::vector<tagSFRAMEREQ> list;
  int count = -1;
  // At this scale a pixel is 300 ms wide and 250 ms high, so half the window is 512 * 300 =
  // 153,600 by 384 * 250 = 96,000. The south edge falls 48,000 ms below frame 1509, in the top row
  // of 1508.
  const RECT view = Geo(kLon - 153600, kLat - 96000, kLon + 153600, kLat + 96000);
  ASSERT_EQ(MakeViewFrameList('j', view, count, list), 0);
  EXPECT_EQ(count, 2);
  // 1509: rows 0-1, columns 1-3 (blocks 2,3,4,6,7,8); 1508: row 3 (14,15,16).
  ExpectList(list, {{2558, 1509, 0x7700}, {2558, 1508, 0x0007}});
}

// Great-circle distance in metres between two positions in milliseconds of arc; 648,000,000 ms are
// 180 degrees. The longitudes are subtracted as doubles, since their difference may not fit in 32
// bits.
double Haversine(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2) {
  const double k = 3.14159265358979323846 / 648000000.0;
  const double p1 = lat1 * k, p2 = lat2 * k, dl = (static_cast<double>(lon2) - lon1) * k;
  const double a = std::pow(std::sin((p2 - p1) / 2), 2) + std::cos(p1) * std::cos(p2) * std::pow(std::sin(dl / 2), 2);
  return 2 * 6370000.0 * std::asin(std::sqrt(a));
}

// The reach of 100,000 ms is less than a sub-block's 112,500, and 50,000 less than 75,000, so each
// neighbour contributes just the row or column next to the centre frame.
TEST(ViewFrameList, NineFramesNearestFirst) {
  // The view reaches 100,000 ms into the east and west neighbours and 50,000
  // into the north and south ones; its centre is the centre of 2558/1509.
  const RECT view = Geo(kWest - 100000, kSouth - 50000, kEast + 100000, kNorth + 50000);
  std::vector<tagSFRAMEREQ> list;
  int count = 0;
  ASSERT_EQ(MakeViewFrameList('j', view, count, list), 0);
  ASSERT_EQ(count, 9);
  struct Mask {
    uint16_t zx, zy, mask;
  };
  // The east neighbour is met in its west column, blocks 1, 5, 9 and 13: 0x8000 + 0x0800 + 0x0080
  // + 0x0008 = 0x8888. The west neighbour is met in blocks 4, 8, 12 and 16, which give 0x1111.
  const Mask masks[] = {
      {2558, 1509, 0xFFFF}, {2557, 1509, 0x1111}, {2559, 1509, 0x8888}, {2558, 1508, 0x000F}, {2558, 1510, 0xF000},
      {2557, 1508, 0x0001}, {2559, 1508, 0x0008}, {2557, 1510, 0x1000}, {2559, 1510, 0x8000},
  };
  // Frames are looked up by number, not by position: the east and west neighbours are equally far
  // from the centre, so their order isn't fixed.
  for (const auto& m : masks) {
    SCOPED_TRACE(testing::Message() << m.zx << "/" << m.zy);
    int found = 0;
    for (const auto& e : list) {
      if (e.zx == m.zx && e.zy == m.zy) {
        ++found;
        EXPECT_EQ(e.blockMask, m.mask);
      }
    }
    EXPECT_EQ(found, 1);
  }
  EXPECT_EQ(list[0].zx, 2558);
  EXPECT_EQ(list[0].zy, 1509);
  const int32_t cLon = (kWest + kEast) / 2, cLat = (kSouth + kNorth) / 2;
  double previous = -1.0;
  for (const auto& e : list) {
    const int32_t west = (e.zx - 1) * 450000 - 648000000, south = (e.zy - 1) * 300000 - 324000000;
    const double d = Haversine(cLon, cLat, west + 225000, south + 150000);
    // The small tolerance lets equally distant frames differ by rounding without failing the order
    // check.
    EXPECT_GE(d, previous - 1e-6);
    previous = d;
  }
  // CompareFrameDistance agrees with the order.
  EXPECT_EQ(CompareFrameDistance(list[0], list[8], cLon, cLat), -1);
  // The result is -1 when the first frame is nearer, 1 when it is farther and 0 when both are
  // equally far.
  EXPECT_EQ(CompareFrameDistance(list[8], list[0], cLon, cLat), 1);
  EXPECT_EQ(CompareFrameDistance(list[3], list[3], cLon, cLat), 0);
}

// An unknown kind returns 0 and a view whose west lies east of its east returns 1. In both cases
// count becomes 0 but the list keeps its old entries, so callers must go by count and not by
// list.size().
TEST(ViewFrameList, UnknownKindAndReversedView) {
  std::vector<tagSFRAMEREQ> list(1);
  list[0].zx = 42;
  int count = -1;
  EXPECT_EQ(MakeViewFrameList('x', Geo(kWest, kSouth, kEast, kNorth), count, list), 0);
  EXPECT_EQ(count, 0);
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].zx, 42);

  // Reset so that the 0 checked below must come from the second call.
  count = -1;
  EXPECT_EQ(MakeViewFrameList('j', Geo(kEast + 2000000, kSouth, kEast, kNorth), count, list), 1);
  EXPECT_EQ(count, 0);
  EXPECT_EQ(list.size(), 1u);
}

// Transforms: window 1024 x 768 (centre 512, 384) around the sample position.
constexpr RECT kWindow{0, 0, 1024, 768};

// Offsets from the centre are divided by the size of a pixel and truncated, and y grows southward.
// At 25,000, 123,456 / 300 = 411 gives x = 512 + 411 = 923, and -98,765 / 250 = -395 gives y = 384
// + 395 = 779.
TEST(WindowTransform, PositionToWindow) {
  struct Case {
    int32_t dLon, dLat;
    double scale;
    int32_t x, y;
  };
  const Case cases[] = {
      {3000, 2500, 25000, 522, 374},      // 300 ms and 250 ms per pixel
      {-299, -249, 25000, 512, 384},      // truncated toward zero
      {-300, -250, 25000, 511, 385},
      {3000, 2500, 50000, 517, 379},      // 600 ms and 500 ms per pixel
      {3000, 2500, 12500, 532, 364},
      {123456, -98765, 25000, 923, 779},
      {1000000, 1000000, 100000, 1345, -616},
      {7, 7, 1000, 512, 384},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.dLon << "," << c.dLat << " @" << c.scale);
    int32_t x = 0, y = 0;
    EXPECT_EQ(ConvLonlatToWindow(kLon + c.dLon, kLat + c.dLat, kLon, kLat, kWindow, c.scale, &x, &y), 0);
    EXPECT_EQ(x, c.x);
    EXPECT_EQ(y, c.y);
  }
  // The window centre is an arithmetic shift of the edge sums.
  int32_t x = 0, y = 0;
  // Both edge sums are -1. Shifted right they give -1, where a division by 2 would give 0, so x is
  // -1 + 3,000 / 300 = 9.
  ConvLonlatToWindow(kLon + 3000, kLat, kLon, kLat, RECT{-11, -11, 10, 10}, 25000, &x, &y);
  EXPECT_EQ(x, 9);
  EXPECT_EQ(y, -1);
  EXPECT_EQ(ConvLonlatToWindow(kLon, kLat, kLon, kLat, kWindow, 25000, nullptr, &y), 5);
}

TEST(WindowTransform, WindowToPosition) {
  struct Case {
    int32_t x, y;
    double scale, angle;
    int32_t dLon, dLat;
  };
  // With an angle a, the pixel offset (dx, dy) becomes dx cos a + dy sin a eastward and dy cos a -
  // dx sin a southward. For (10, -10) at 30 degrees these are 3.66 and -13.66: the longitude
  // counts 3 whole pixels, 900 ms, while the latitude keeps the fraction, 3,415 ms.
  const Case cases[] = {
      {513, 384, 25000, 0.0, 300, 0},   {512, 385, 25000, 0.0, 0, -250},
      {513, 384, 50000, 0.0, 600, 0},   {512, 394, 25000, 90.0, 3000, 0},
      {612, 384, 25000, 180.0, -30000, 0}, {522, 374, 25000, 30.0, 900, 3415},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " @" << c.scale << " " << c.angle);
    int32_t lon = 0, lat = 0;
    EXPECT_EQ(ConvWindowToLonlat(c.x, c.y, kLon, kLat, kWindow, c.scale, c.angle, &lon, &lat), 0);
    EXPECT_EQ(lon - kLon, c.dLon);
    EXPECT_EQ(lat - kLat, c.dLat);
  }
}

// Going to a pixel drops the fraction, so coming back can't restore the exact position. The
// allowed error is one pixel in milliseconds, which grows with the scale: 12 by 10 ms at 1,000 but
// 300 by 250 ms at 25,000.
TEST(WindowTransform, RoundTripWithinOnePixel) {
  for (double scale : {1000.0, 10000.0, 25000.0, 70000.0, 400000.0, 3000000.0}) {
    const double pxLon = 300.0 * scale / 25000.0, pxLat = 250.0 * scale / 25000.0;
    for (int32_t dLon : {0, 1, -1, 12345, -98765, 150000, 449999}) {
      for (int32_t dLat : {0, 7, -7, 54321, -120000, 299999}) {
        SCOPED_TRACE(testing::Message() << scale << " " << dLon << "," << dLat);
        int32_t x = 0, y = 0, lon = 0, lat = 0;
        ConvLonlatToWindow(kLon + dLon, kLat + dLat, kLon, kLat, kWindow, scale, &x, &y);
        // The angle is 0 because ConvLonlatToWindow doesn't rotate.
        ConvWindowToLonlat(x, y, kLon, kLat, kWindow, scale, 0.0, &lon, &lat);
        EXPECT_LE(std::abs(lon - (kLon + dLon)), pxLon);
        EXPECT_LE(std::abs(lat - (kLat + dLat)), pxLat);
      }
    }
  }
}

// Turns a point about the rectangle's centre, clockwise on screen for positive angles since y
// points down. (70, 80) about (50, 50) by 30 degrees has offset (20, 30), which becomes (2.32,
// 35.98), is truncated to (2, 35) and gives (52, 85).
TEST(WindowTransform, RotatePoint) {
  struct Case {
    int32_t x, y;
    double degrees;
    RECT rect;
    int32_t ex, ey;
  };
  const Case cases[] = {
      {60, 50, 90, {0, 0, 100, 100}, 50, 60},     {60, 50, 180, {0, 0, 100, 100}, 40, 50},
      {60, 50, 0, {0, 0, 100, 100}, 60, 50},      {70, 80, 30, {0, 0, 100, 100}, 52, 85},
      {70, 80, -45, {10, 20, 110, 220}, 39, 85},  {0, 0, 90, {0, 0, 100, 100}, 100, 0},
      // Centre 50.5: the offset is truncated before the centre is added back.
      {60, 50, 0, {0, 0, 101, 101}, 59, 50},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.degrees);
    int32_t x = c.x, y = c.y;
    const double a = c.degrees * 3.14159265358979323846 / 180.0;
    EXPECT_EQ(RotatePoint(&x, &y, std::cos(a), std::sin(a), c.rect), 0);
    EXPECT_EQ(x, c.ex);
    EXPECT_EQ(y, c.ey);
  }
}

// Each side has its own bit: 1 below the x range, 2 above it, 4 below the y range, 8 above it.
// Corner regions add two of them, as in 1 + 4 = 5 for (-1, -1). Points on the border count as
// inside.
TEST(Clipping, OutCodes) {
  struct Case {
    double x, y;
    int code;
  };
  const Case cases[] = {
      {50, 50, 0}, {0, 0, 0},    {100, 100, 0}, {-1, 50, 1},  {101, 50, 2},  {50, -1, 4},
      {50, 101, 8}, {-1, -1, 5}, {101, -1, 6},  {-1, 101, 9}, {101, 101, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    EXPECT_EQ(CalcOutCode(c.x, c.y, 0, 0, 100, 100), c.code);
    EXPECT_EQ(CalcOutCode(c.x, c.y, 100, 100, 0, 0), c.code);  // corners in any order
  }
}

// The result is 1 when some part of the segment lies in the rectangle, and only then are the ends
// moved. For (50, 50) to (150, 100) the slope is 0.5, so the second end at x = 100 gets y = 75.
TEST(Clipping, SegmentTable) {
  struct Case {
    double x1, y1, x2, y2;
    int result;
    double ex1, ey1, ex2, ey2;
  };
  const Case cases[] = {
      {-50, 10, -10, 90, 0, -50, 10, -10, 90},    // wholly left, unchanged
      {10, 10, 90, 90, 1, 10, 10, 90, 90},        // inside, unchanged
      {-50, 50, 150, 50, 1, 0, 50, 100, 50},      // horizontal through
      {50, -20, 50, 120, 1, 50, 0, 50, 100},      // vertical through
      {-50, -50, 150, 150, 1, 0, 0, 100, 100},    // diagonal through corners
      {50, 50, 150, 100, 1, 50, 50, 100, 75},     // second end outside
      {50, 50, 150, 50, 1, 50, 50, 100, 50},      // horizontal, second end outside
      {-10, 50, 50, -10, 1, 0, 40, 40, 0},        // across the corner region
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2);
    double x1 = c.x1, y1 = c.y1, x2 = c.x2, y2 = c.y2;
    EXPECT_EQ(ClipLineToRect(0, &x1, &y1, &x2, &y2, 0, 0, 100, 100), c.result);
    EXPECT_DOUBLE_EQ(x1, c.ex1);
    EXPECT_DOUBLE_EQ(y1, c.ey1);
    EXPECT_DOUBLE_EQ(x2, c.ex2);
    EXPECT_DOUBLE_EQ(y2, c.ey2);
  }
  // A segment passing beside the corner is rejected.
  double x1 = -20, y1 = 10, x2 = 10, y2 = -20;
  // One end is left of the rectangle and the other below it, so they share no outside bit, and the
  // miss shows only once an intersection is worked out. On the line x + y = -10 no point has both
  // coordinates at least 0.
  EXPECT_EQ(ClipLineToRect(0, &x1, &y1, &x2, &y2, 100, 100, 0, 0), 0);
  // Test only: both ends inside or nothing; the ends stay.
  x1 = -50, y1 = 50, x2 = 150, y2 = 50;
  // With 1 as the first argument a segment that crosses the rectangle still gives 0, because both
  // of its ends are outside.
  EXPECT_EQ(ClipLineToRect(1, &x1, &y1, &x2, &y2, 0, 0, 100, 100), 0);
  EXPECT_EQ(x1, -50);
  EXPECT_EQ(x2, 150);
  x1 = 10, y1 = 10, x2 = 90, y2 = 90;
  EXPECT_EQ(ClipLineToRect(1, &x1, &y1, &x2, &y2, 0, 0, 100, 100), 1);
  EXPECT_EQ(ClipLineToRect(0, nullptr, &y1, &x2, &y2, 0, 0, 100, 100), 0);
}

// Reference clipper (Liang-Barsky on the closed rectangle).
bool ReferenceClip(double& x1, double& y1, double& x2, double& y2, double xmin, double ymin, double xmax,
                   double ymax) {
  // Points on the segment are start + t * (dx, dy), and the loop narrows t0 to t1 to the part
  // inside all four sides. For (-50, 50) to (150, 50) in 0 to 100, the left side gives t = 50 /
  // 200 = 0.25 and the right 150 / 200 = 0.75, hence x = 0 and x = 100.
  const double dx = x2 - x1, dy = y2 - y1;
  double t0 = 0.0, t1 = 1.0;
  const double p[] = {-dx, dx, -dy, dy};
  const double q[] = {x1 - xmin, xmax - x1, y1 - ymin, ymax - y1};
  for (int i = 0; i < 4; ++i) {
    // The segment is parallel to this side, so dividing would fail. It is either wholly outside
    // the side or not limited by it.
    if (p[i] == 0.0) {
      if (q[i] < 0.0) return false;
      continue;
    }
    const double t = q[i] / p[i];
    // A negative p means the segment enters through this side, which can only raise t0; a positive
    // p means it leaves, which can only lower t1. When they pass each other nothing is left
    // inside.
    if (p[i] < 0.0) {
      if (t > t1) return false;
      if (t > t0) t0 = t;
    } else {
      if (t < t0) return false;
      if (t < t1) t1 = t;
    }
  }
  // Both new ends are computed from the original start, so it is saved before x1 and y1 are
  // overwritten.
  const double ox = x1, oy = y1;
  x1 = ox + t0 * dx;
  y1 = oy + t0 * dy;
  x2 = ox + t1 * dx;
  y2 = oy + t1 * dy;
  return true;
}

// The fixed seed repeats the same random sequence on each run. The range of -300 to 400 is centred
// on the rectangle, so ends fall on all sides of it.
TEST(Clipping, AgreesWithReferenceOnRandomSegments) {
  std::mt19937 rng(12345);
  std::uniform_real_distribution<double> coord(-300.0, 400.0);
  int inside = 0;
  for (int i = 0; i < 20000; ++i) {
    const double ax = coord(rng), ay = coord(rng), bx = coord(rng), by = coord(rng);
    double x1 = ax, y1 = ay, x2 = bx, y2 = by;
    double r1 = ax, s1 = ay, r2 = bx, s2 = by;
    const bool expected = ReferenceClip(r1, s1, r2, s2, 0, 0, 100, 100);
    const int got = ClipLineToRect(0, &x1, &y1, &x2, &y2, 0, 0, 100, 100);
    // Stops at the first disagreement and prints the segment, as comparing the ends makes sense
    // only when both clippers kept something.
    ASSERT_EQ(got, expected ? 1 : 0) << ax << "," << ay << " " << bx << "," << by;
    if (got == 1) {
      ++inside;
      // The two methods reach the ends by different arithmetic, so they may differ by rounding.
      EXPECT_NEAR(x1, r1, 1e-6);
      EXPECT_NEAR(y1, s1, 1e-6);
      EXPECT_NEAR(x2, r2, 1e-6);
      EXPECT_NEAR(y2, s2, 1e-6);
    }
  }
  EXPECT_GT(inside, 1000);  // the sample exercises both outcomes
}

// Here a RECT holds the two ends of a segment, the first in left and top, the second in right and
// bottom. It needn't be ordered.
RECT Seg(int32_t x1, int32_t y1, int32_t x2, int32_t y2) { return RECT{x1, y1, x2, y2}; }

// GetSide is the sign of a cross product: for (5, 5) and the segment to (10, 0) it is 10 * 5 - 0 *
// 5 = 50, so 1. It judges the endless line, which is why (20, 0), beyond the end, gives 0.
// IsOppositeSide accepts an end that lies on the line.
TEST(Crossing, SidesAndSegments) {
  EXPECT_EQ(GetSide(POINT{5, 5}, Seg(0, 0, 10, 0)), 1);
  EXPECT_EQ(GetSide(POINT{5, -5}, Seg(0, 0, 10, 0)), -1);
  EXPECT_EQ(GetSide(POINT{20, 0}, Seg(0, 0, 10, 0)), 0);
  EXPECT_EQ(IsOppositeSide(Seg(0, 0, 10, 0), Seg(5, 5, 5, -5)), 1);
  EXPECT_EQ(IsOppositeSide(Seg(0, 0, 10, 0), Seg(5, 5, 6, 1)), 0);
  EXPECT_EQ(IsOppositeSide(Seg(0, 0, 10, 0), Seg(5, 0, 6, 1)), 1);

  struct Case {
    RECT a, b;
    int cross;
  };
  // Both collinear rows have side 0 throughout, so only their boxes tell overlapping from apart;
  // the parallel row needs the sides instead. In the long diagonals differences reach
  // 4,000,000,000 and their products 1.6e19, beyond signed 64-bit integers.
  const Case cases[] = {
      {Seg(0, 0, 10, 10), Seg(0, 10, 10, 0), 1},       // X
      {Seg(0, 0, 10, 0), Seg(5, 0, 5, 10), 1},         // T: an end on the other
      {Seg(0, 0, 10, 0), Seg(10, 0, 20, 5), 1},        // shared end
      {Seg(0, 0, 10, 10), Seg(5, 5, 20, 20), 1},       // collinear overlap
      {Seg(0, 0, 1, 1), Seg(2, 2, 3, 3), 0},           // collinear apart
      {Seg(0, 0, 10, 10), Seg(0, 1, 10, 11), 0},       // parallel, boxes overlap
      {Seg(0, 0, 10, 10), Seg(6, 0, 10, 3), 0},        // boxes overlap, no cross
      {Seg(0, 0, 10, 0), Seg(0, 5, 10, 6), 0},         // boxes apart
      {Seg(-2000000000, -2000000000, 2000000000, 2000000000), Seg(-2000000000, 2000000000, 2000000000, -2000000000),
       1},
      // Passes half a unit below B; needs more than double precision.
      {Seg(0, 0, 2000000000, 2000000001), Seg(1000000000, 1000000001, 1000000000, 1000000002), 0},
  };
  for (std::size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(IsCrossLine(cases[i].a, cases[i].b), cases[i].cross);
    // Swapping the segments must not change the answer.
    EXPECT_EQ(IsCrossLine(cases[i].b, cases[i].a), cases[i].cross);
  }
}

// Only p2 moves, along the line towards p1, first onto a left or right edge and then onto a top or
// bottom one. From (50, 50) to (150, -150) the right edge gives (100, -50), and the top edge then
// gives (75, 0).
TEST(Clipping, MoveEndOntoWindow) {
  struct Case {
    POINT p1, p2;
    int32_t x, y;
  };
  const Case cases[] = {
      {{50, 50}, {150, 100}, 100, 75},     // right edge
      {{50, 50}, {250, 250}, 100, 100},    // through the corner
      {{50, 50}, {150, -150}, 75, 0},      // right, then top
      {{10, 50}, {10, 500}, 10, 100},      // vertical: clamp y
      {{10, 50}, {-40, 50}, 0, 50},        // horizontal: clamp x
      {{0, 0}, {103, 10}, 100, 10},        // 3 * 10 / 103 truncates to 0
      {{50, 50}, {-50, 100}, 0, 75},       // left edge
      {{50, 50}, {60, 250}, 53, 100},      // bottom edge: 60 - 150 * 10 / 200 (truncated)
      {{50, 50}, {70, 60}, 70, 60},        // already inside
      // After the left edge the end is level with p1 (which lies on that
      // edge): no slope remains, so only y is clamped.
      {{0, -10}, {-10, 20}, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.p2.x << "," << c.p2.y);
    POINT p2 = c.p2;
    // The result is 1 even when p2 was already inside, so it doesn't tell whether the point moved.
    // Only a null p2 gives 0.
    EXPECT_EQ(ClipPointToRect(c.p1, &p2, RECT{0, 0, 100, 100}), 1);
    EXPECT_EQ(p2.x, c.x);
    EXPECT_EQ(p2.y, c.y);
  }
  // Far-off window coordinates: the products need more than 32 bits.
  POINT p2{3000000, 2000000};
  ClipPointToRect(POINT{0, 0}, &p2, RECT{-1000000, -1000000, 1000000, 1000000});
  EXPECT_EQ(p2.x, 1000000);
  EXPECT_EQ(p2.y, 666667);  // 2,000,000 - 2,000,000 * 2,000,000 / 3,000,000 (truncated)
  EXPECT_EQ(ClipPointToRect(POINT{0, 0}, nullptr, RECT{0, 0, 1, 1}), 0);
}

// A COLORREF keeps red in the lowest byte, then green, then blue, so RGB(1, 2, 3) is 0x030201.
// Each component is cut to its low byte: 0x1FF becomes 0xFF and doesn't spill into green.
TEST(Colours, ColourModes) {
  EXPECT_EQ(RGB(1, 2, 3), 0x030201u);
  EXPECT_EQ(RGB(0x1FF, 0, 0), 0x0000FFu);
  EXPECT_EQ(GetRValue(0x00332211u), 0x11);
  EXPECT_EQ(GetGValue(0x00332211u), 0x22);
  EXPECT_EQ(GetBValue(0x00332211u), 0x33);

  struct Case {
    COLORREF colour;
    int mode;
    COLORREF expected;
  };
  // Mode 1 writes one weighted grey into all three bytes and truncates it: 98.67 becomes 98 =
  // 0x62, not 99. Mode 0 returns the value unchanged, top byte included, and the other modes tried
  // here give 0.
  const Case cases[] = {
      {0xFFFFFF, 1, 0xFFFFFF},           // 0.299 + 0.587 + 0.114 = 1
      {0x000000, 1, 0x000000},
      {RGB(255, 0, 0), 1, 0x4C4C4C},     // 76.245
      {RGB(0, 255, 0), 1, 0x959595},     // 149.685
      {RGB(0, 0, 255), 1, 0x1D1D1D},     // 29.07
      {RGB(10, 20, 30), 1, 0x121212},    // 18.15
      {RGB(128, 64, 200), 1, 0x626262},  // 98.67
      {0x7F00FF00, 1, 0x959595},         // only the low three bytes count
      {0x123456, 0, 0x123456},           {0x7FFFFFFF, 0, 0x7FFFFFFF},
      {0xFFFFFF, 2, 0},                  {0x123456, -1, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << c.colour << " mode " << c.mode);
    EXPECT_EQ(ConvColorMode(c.colour, c.mode), c.expected);
  }
}

}  // namespace

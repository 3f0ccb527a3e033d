/*
 * Drives DecodeShapeStream with byte streams and compares the points, the return value and the
 * consumed count it gives back. The hand-worked cases go through one parameterised test, and two
 * plain tests feed it an unknown encoding and streams that end too early. The last test writes
 * pseudo-random shapes with pntest::EncodeShapeStream and decodes them again. That one shows only
 * that builder and decoder agree, while the table pins the bit layout without the builder.
 */
#include "mapctrl/engine/frames/shape_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/frame_builder.h"

namespace {

struct StreamCase {
  const char* name;
  int encoding;
  POINT first;
  std::vector<uint8_t> stream;
  std::vector<POINT> expected;  // first point included
  std::size_t consumed;
};

class DecodeShapeStreamTest : public ::testing::TestWithParam<StreamCase> {};

TEST_P(DecodeShapeStreamTest, DecodesPointsAndCountsBytes) {
  const StreamCase& c = GetParam();
  // The fill value marks slots the decoder has not touched, so points[n] below shows a write one
  // past the shape. That check needs n to stay below kShapeBufferSize.
  std::vector<POINT> points(kShapeBufferSize, POINT{-999, -999});
  // A start value that no case expects, so a decoder that leaves the count unset fails even where
  // 0 bytes are right, as in SinglePoint.
  std::size_t consumed = 12345;
  const int n = static_cast<int>(c.expected.size());
  EXPECT_EQ(n, DecodeShapeStream(c.encoding, c.first.x, c.first.y, c.stream.data(), c.stream.size(), n,
                                 points.data(), &consumed));
  EXPECT_EQ(c.consumed, consumed);
  for (int i = 0; i < n; ++i) {
    EXPECT_EQ(c.expected[i].x, points[i].x) << "point " << i;
    EXPECT_EQ(c.expected[i].y, points[i].y) << "point " << i;
  }
  EXPECT_EQ(-999, points[n].x) << "wrote past the last point";
}

// Bit strings worked out by hand: values most significant bit first, dx before dy.
INSTANTIATE_TEST_SUITE_P(
    Encodings, DecodeShapeStreamTest,
    ::testing::Values(
        StreamCase{"Absolute", 0, {5, 6}, {1, 2, 3, 4}, {{5, 6}, {1, 2}, {3, 4}}, 4},
        // 000001 111111 100000 011111: (+1, -1), (-32, +31); 3 points take 3 bytes.
        StreamCase{"SixBit", 2, {10, 20}, {0x07, 0xF8, 0x1F}, {{10, 20}, {11, 19}, {-21, 50}}, 3},
        // 10000 01111: (-16, +15); 2 points take 2 bytes.
        StreamCase{"FiveBit", 3, {50, 50}, {0x83, 0xC0}, {{50, 50}, {34, 65}}, 2},
        // 1000 0111 0001 1111: (-8, +7), (+1, -1); 3 points take 2 bytes.
        StreamCase{"FourBit", 4, {100, 100}, {0x87, 0x1F}, {{100, 100}, {92, 107}, {93, 106}}, 2},
        // A four-bit run adding 2 points (3,1), (4,-2), then an absolute run of 2
        // that starts from (257, 9) taken modulo 256.
        StreamCase{"Runs", 1, {250, 10}, {0x41, 0x31, 0x4E, 0x01, 7, 8, 9, 10},
                   {{250, 10}, {253, 11}, {1, 9}, {7, 8}, {9, 10}}, 8},
        // A six-bit run of one step (-1, -1): 111111 111111.
        StreamCase{"RunSixBit", 1, {0, 0}, {0xC0, 0xFF, 0xF0}, {{0, 0}, {-1, -1}}, 3},
        // A run adding 5 four-bit points to a 3-point shape: only 2 are written,
        // the whole run is consumed.
        StreamCase{"RunLongerThanShape", 1, {0, 0}, {0x44, 0x11, 0x11, 0x11, 0x11, 0x11}, {{0, 0}, {1, 1}, {2, 2}},
                   6},
        StreamCase{"SinglePoint", 2, {7, 9}, {}, {{7, 9}}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DecodeShapeStream, UnknownEncodingAddsNothing) {
  POINT points[4] = {};
  const uint8_t stream[] = {1, 2, 3, 4};
  std::size_t consumed = 99;
  // Encoding 5 still yields the given first point, so the result is 1 and not -1, and no stream
  // byte is counted.
  EXPECT_EQ(1, DecodeShapeStream(5, 3, 4, stream, sizeof stream, 3, points, &consumed));
  EXPECT_EQ(0u, consumed);
  EXPECT_EQ(3, points[0].x);
  EXPECT_EQ(4, points[0].y);
}

TEST(DecodeShapeStream, StreamRunningPastItsBytesIsRefused) {
  POINT points[8] = {};
  std::size_t consumed = 0;
  // Three points leave two to read at two bytes each, so 4 bytes are needed and 3 are there.
  const uint8_t absolute[] = {1, 2, 3};
  EXPECT_EQ(-1, DecodeShapeStream(0, 0, 0, absolute, sizeof absolute, 3, points, &consumed));
  // Two six-bit steps take 2 x 12 = 24 bits, or 3 bytes.
  const uint8_t sixBit[] = {0x07, 0xF8};
  EXPECT_EQ(-1, DecodeShapeStream(2, 0, 0, sixBit, sizeof sixBit, 3, points, &consumed));
  const uint8_t runs[] = {0x41, 0x31, 0x4E};  // a second run is needed but missing
  EXPECT_EQ(-1, DecodeShapeStream(1, 0, 0, runs, sizeof runs, 5, points, &consumed));
  // 0x41 promises two four-bit points, which take 2 bytes, and one follows.
  const uint8_t shortRun[] = {0x41, 0x31};  // the run's own bytes are missing
  EXPECT_EQ(-1, DecodeShapeStream(1, 0, 0, shortRun, sizeof shortRun, 3, points, &consumed));
}

// Every encoding the builder writes decodes back to the same points.
TEST(DecodeShapeStream, BuilderStreamsRoundTrip) {
  uint32_t seed = 12345;
  auto next = [&](int range) {
    // The unsigned product wraps, and the fixed seed gives the same shapes on each run.
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % static_cast<uint32_t>(range));
  };
  for (int trial = 0; trial < 200; ++trial) {
    const int n = 2 + next(150);
    const int step = 1 + next(60);
    std::vector<POINT> pts{{next(256), next(256)}};
    // A coordinate moves by -step to +step before clamping; 0 to 255 is what one absolute byte can
    // hold.
    for (int i = 1; i < n; ++i)
      pts.push_back({std::clamp(pts.back().x + next(2 * step + 1) - step, 0, 255),
                     std::clamp(pts.back().y + next(2 * step + 1) - step, 0, 255)});
    for (int enc = 0; enc <= 4; ++enc) {
      std::string stream;
      // Steps can reach 60, beyond the -32 to +31 of six bits, so the fixed-width encodings may
      // refuse a shape.
      if (!pntest::EncodeShapeStream(enc, pts, stream)) {
        EXPECT_GE(enc, 2) << "absolute and runs always encode";
        continue;
      }
      std::vector<POINT> out(kShapeBufferSize);
      std::size_t consumed = 0;
      ASSERT_EQ(n, DecodeShapeStream(enc, pts[0].x, pts[0].y, reinterpret_cast<const uint8_t*>(stream.data()),
                                     stream.size(), n, out.data(), &consumed));
      EXPECT_EQ(stream.size(), consumed);
      for (int i = 0; i < n; ++i) ASSERT_TRUE(out[i].x == pts[i].x && out[i].y == pts[i].y) << enc << " " << i;
    }
  }
}

}  // namespace

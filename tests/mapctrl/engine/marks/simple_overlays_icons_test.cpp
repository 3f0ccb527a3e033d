// The host's blocks, the built-in icon strip and the result-icon drawing,
// checked on pixels of an off-screen bitmap.
#include "mapctrl/engine/marks/simple_overlays_icons.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "mapctrl/engine/marks/simple_overlays_marks.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"
#include "tests/mapctrl/engine/marks/overlay_blocks.h"
#include "tests/mapctrl/engine/draw_colours.h"
#include "tests/support/gui_environment.h"
#include "tests/support/sandbox.h"

using namespace plat::literals;
using namespace overlay_test;
using plat::draw::Bitmap;
using plat::draw::Brush;
using plat::draw::DC;

namespace {

// A negative x makes IconBlock write 0, 0 as the reference position instead of converting a pixel.
constexpr POINT kNoRef{-1, -1};

// Cell k (1 to 13) of the test strip is RGB(10 k, 100, 200), with its
// top-left 4 x 4 pixels in the key colour.
COLORREF CellColour(int k) { return RGB(10 * k, 100, 200); }
// The default width of 208 gives 13 cells of 16 pixels; a width of 192 gives 12, one too few for a
// strip.
Bitmap StripPicture(int width = 208) {
  Bitmap b = Bitmap::CreateDibSection(width, 16);
  auto dc = DC::CreateMemory();
  dc->SelectBitmap(b);
  // k counts from 1, so cell k covers x from (k - 1) * 16 to k * 16 - 1; cell 13 starts at 192.
  for (int k = 1; k <= width / 16; ++k) {
    dc->FillRect(RECT{(k - 1) * 16, 0, k * 16, 16}, Brush::Solid(CellColour(k)));
    dc->FillRect(RECT{(k - 1) * 16, 0, (k - 1) * 16 + 4, 4}, Brush::Solid(kMarkKeyColour));
  }
  return b;
}

// A picture source that records its calls; files named "ok*" draw a 2 x 2
// green square at the point.
class FakePictures : public IconPictureSource {
 public:
  // One record serves both kinds of call, so for images the size field holds the image id.
  struct Call {
    std::string path;
    int x, y, size;
  };
  std::vector<Call> files;
  std::vector<Call> images;  // path empty, size = image id
  int DrawBitmapFile(const std::string& path, DC& dc, int x, int y, int width, int, int, double, double) override {
    // Recorded before the name is looked at, so attempts on missing files are counted too. The
    // tests use this to see whether a file is tried again.
    files.push_back({path, x, y, width});
    // rfind with position 0 can match only at the start, which makes it a prefix test; 0 reports
    // that nothing was drawn.
    if (path.rfind("ok", 0) != 0) return 0;
    dc.FillRect(RECT{x, y, x + 2, y + 2}, Brush::Solid(RGB(0, 255, 0)));
    return 1;
  }
  void DrawPointListImage(DC&, int x, int y, int imageId, int, double, double) override {
    images.push_back({"", x, y, imageId});
  }
  bool HasPointListImage(int imageId) const override { return imageId < 100; }
};

// A minimal icon file with one 32 x 32 32-bit image of one colour.
std::string IconFile(COLORREF colour) {
  std::string f;
  // Both helpers append the low byte first, the byte order of icon files.
  auto put16 = [&](unsigned v) { f += static_cast<char>(v & 0xFF), f += static_cast<char>((v >> 8) & 0xFF); };
  auto put32 = [&](unsigned v) { put16(v & 0xFFFF), put16(v >> 16); };
  const unsigned pixels = 32 * 32 * 4, mask = 32 * 4;
  put16(0), put16(1), put16(1);
  f += static_cast<char>(32), f += static_cast<char>(32), f += '\0', f += '\0';
  // Planes, bits per pixel, the size of the image data and its offset: 6 bytes of file header plus
  // one 16-byte directory entry put it at byte 22.
  put16(1), put16(32), put32(40 + pixels + mask), put32(6 + 16);
  // The height is 64 for a 32-pixel icon because it counts the colour rows and the mask rows
  // together.
  put32(40), put32(32), put32(64), put16(1), put16(32), put32(0), put32(pixels + mask);
  put32(0), put32(0), put32(0), put32(0);
  // COLORREF keeps red in the low byte and the file wants blue there, so red and blue change
  // places. RGB(255, 255, 0) becomes 0xFFFFFF00, with the top byte as full alpha.
  const unsigned bgra = 0xFF000000u | (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
  for (unsigned i = 0; i < 32 * 32; ++i) put32(bgra);
  // Mask bits of 0 leave the pixel opaque, so the whole 32 x 32 square shows its colour.
  f.append(mask, '\0');
  return f;
}

// Holds a 400 x 300 canvas, the strip and the fake picture source, and wires them into in_ by
// pointer. A test fills block_, points_ and iconList_, calls Draw and then reads pixels with At or
// the recorded calls.
class IconOverlayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dc_->SelectBitmap(bitmap_);
    Clear();
    strip_ = BuildIconStrip(StripPicture());
    in_.strip = &strip_;
    in_.pictures = &pictures_;
    in_.iconList = &iconList_;
  }
  void Clear() { dc_->FillRect(RECT{0, 0, 400, 300}, Brush::Solid(kCanvas)); }
  void Draw(double xm = 1.0, double ym = 1.0, int colourMode = 0, bool* stop = nullptr) {
    // Set again for each draw because tests assign block_ in between, which can move its bytes.
    // DrawIconInfo also writes through this view: the fallback test finds changed icon numbers in
    // block_ afterwards.
    in_.iconInfo = block_;
    in_.pointList = points_;
    DrawIconInfo(*dc_, View(), 0.0, colourMode, xm, ym, nullptr, in_, stop);
  }
  COLORREF At(int x, int y) const { return bitmap_.GetPixel(x, y); }

  std::unique_ptr<DC> dc_ = DC::CreateMemory();
  Bitmap bitmap_ = Bitmap::CreateDibSection(400, 300);
  IconStrip strip_;
  FakePictures pictures_;
  IconListMap iconList_;
  std::vector<uint8_t> block_, points_;
  IconInfoInputs in_;
};

TEST(IconBlocks, RecordsAreReadWithinTheBlockAndItsSize) {
  // The block is 12 + 20 + 4 + 20 = 56 bytes: the head, a record with its 4-byte text, and a
  // record without text.
  const auto good = IconBlock({10, 20}, {{{100, 100}, 1, 0, "店\tA"_sj}, {{110, 120}, 10000, 20001, ""}});
  const auto parsed = ParseIconInfoBlock(good);
  ASSERT_TRUE(parsed);
  EXPECT_EQ(parsed->refLon, Pos(10, 20).x);
  ASSERT_EQ(parsed->records.size(), 2u);
  EXPECT_EQ(parsed->records[0].text, "店\tA"_sj);
  EXPECT_EQ(parsed->records[1].offset, 12u + 20u + 4u);  // the text is 4 CP932 bytes
  EXPECT_EQ(parsed->records[1].iconNumber, 20001);
  EXPECT_EQ(parsed->records[1].lat, Pos(110, 120).y);

  // A head alone is an empty block; more bytes than the size field are not read.
  EXPECT_TRUE(ParseIconInfoBlock(IconBlock(kNoRef, {}))->records.empty());
  auto padded = good;
  // The size field still says 56, so the 7 extra bytes must not be taken for the start of a third
  // record.
  padded.resize(good.size() + 7, 0xEE);
  EXPECT_EQ(ParseIconInfoBlock(padded)->records.size(), 2u);

  auto lyingText = good;
  // The length follows four 32-bit values in the record, hence 16 bytes past the 12-byte head.
  // Only its lowest and highest bytes are changed.
  lyingText[12 + 16] = 0xFF;  // the first text length becomes 0x7F0000FF
  lyingText[12 + 19] = 0x7F;
  auto fragment = IconBlock(kNoRef, {{{1, 1}, 1, 0, "x"}});
  fragment.insert(fragment.end(), {0, 0, 0, 0, 0});
  // The size field is raised from 33 to 38 to match the bytes, so only the 5 left over, too few
  // for a 20-byte record, can cause the refusal. One byte is enough because the total is below
  // 256.
  fragment[0] = static_cast<uint8_t>(fragment.size());
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
  } bad[] = {{"no size", {1, 0}},
             {"size below the head", IconBlock(kNoRef, {}, -1)},
             {"size past the bytes", IconBlock(kNoRef, {{{1, 1}, 1, 0, "x"}}, 1)},
             {"truncated copy", std::vector<uint8_t>(good.begin(), good.end() - 1)},
             {"fragment after the last record", fragment},
             {"text past the block", lyingText}};
  for (const auto& c : bad) EXPECT_FALSE(ParseIconInfoBlock(c.bytes)) << c.what;
}

TEST(IconBlocks, PointListRecordsAndBadPointLists) {
  const auto good = PointBlock({{7, {10, 10}, 3, "P"}, {8, {20, 10}, 4, ""}});
  const auto parsed = ParsePointListBlock(good);
  ASSERT_TRUE(parsed);
  ASSERT_EQ(parsed->size(), 2u);
  EXPECT_EQ((*parsed)[0].id, 7);
  EXPECT_EQ((*parsed)[0].name, "P");
  EXPECT_EQ((*parsed)[1].imageId, 4);
  EXPECT_TRUE(ParsePointListBlock(PointBlock({}))->empty());
  // The size field claims 28 bytes where the block has 4 + 20 + 1 = 25.
  EXPECT_FALSE(ParsePointListBlock(PointBlock({{7, {10, 10}, 3, "P"}}, 3)));
  EXPECT_FALSE(ParsePointListBlock(std::vector<uint8_t>(good.begin(), good.end() - 2)));
  EXPECT_FALSE(ParsePointListBlock({}));
}

TEST(IconStripTest, CellsOfIndexesAndTheKeyColour) {
  // Cell 0 means no icon. Indexes 1 to 12 name their own cell, 10000 and above share cell 13, and
  // the values between and below give 0.
  const struct {
    int32_t index;
    int cell;
  } cases[] = {{0, 0}, {1, 1}, {12, 12}, {13, 0}, {9999, 0}, {10000, 13}, {15000, 13}, {-1, 0}};
  for (const auto& c : cases) EXPECT_EQ(IconStripCell(c.index), c.cell) << c.index;

  const IconStrip strip = BuildIconStrip(StripPicture());
  ASSERT_TRUE(strip);
  EXPECT_EQ(strip.mask.GetPixel(16, 0), RGB(255, 255, 255));  // key: transparent
  EXPECT_EQ(strip.colour.GetPixel(16, 0), RGB(0, 0, 0));      // and black in the colours
  // Cell 2 starts at x = 16 and its key corner is 4 pixels wide, so (20, 4) is the first pixel
  // diagonally past the corner.
  EXPECT_EQ(strip.mask.GetPixel(20, 4), RGB(0, 0, 0));
  EXPECT_EQ(strip.colour.GetPixel(20, 4), CellColour(2));
  EXPECT_FALSE(BuildIconStrip(StripPicture(192)));  // 12 cells only
  EXPECT_FALSE(BuildIconStrip(Bitmap()));
}

TEST(IconStripTest, LoadsFromBitmapResource203) {
  pntest::Sandbox sandbox;
  ASSERT_TRUE(sandbox.ok());
  // Must come before the files are written. The later call then also shows that an empty result is
  // not kept.
  EXPECT_FALSE(LoadIconStrip());  // no resource: an empty strip
  ASSERT_TRUE(sandbox.WriteFile("Bin/Res/Resource.ini", "[Bitmap]\r\n203=strip.bmp\r\n"));
  ASSERT_TRUE(StripPicture().SaveBmp(sandbox.Path("Bin/Res/strip.bmp")));
  const IconStrip strip = LoadIconStrip();
  ASSERT_TRUE(strip);
  // x = 197 lies in the last cell, past its key corner.
  EXPECT_EQ(strip.colour.GetPixel(12 * 16 + 5, 5), CellColour(13));
}

TEST_F(IconOverlayTest, BuiltInIconsAreDrawnFromTheirStripCell) {
  // The icons are centred on their points: 16 pixels around 100 cover 92 to 107, which gives the
  // corner pixels checked below.
  block_ = IconBlock(kNoRef, {{{100, 100}, 1, 0, ""}, {{200, 100}, 10000, 0, ""}, {{300, 100}, 0, 0, ""}});
  Draw();
  EXPECT_EQ(At(100, 100), CellColour(1));
  EXPECT_EQ(At(92 + 15, 92 + 15), CellColour(1));
  EXPECT_EQ(At(93, 93), kCanvas);  // the key corner stays transparent
  EXPECT_EQ(At(91, 100), kCanvas);
  EXPECT_EQ(At(200, 100), CellColour(13));
  EXPECT_EQ(At(300, 100), kCanvas);  // index 0 draws nothing

  // Scaled and grey: pixel by pixel, each pixel 2 x 2.
  Clear();
  // At twice the size the icon covers 84 to 115 and its key corner 84 to 91, so 92 is the first
  // coloured pixel.
  Draw(2.0, 2.0, 1);
  const COLORREF grey = At(100, 100);
  EXPECT_EQ(GetRValue(grey), GetGValue(grey));
  EXPECT_EQ(GetGValue(grey), GetBValue(grey));
  EXPECT_NE(At(84 + 8, 84 + 8), kCanvas);  // row 4, column 4
  EXPECT_EQ(At(84 + 7, 84 + 7), kCanvas);  // key corner, 8 x 8 now
  EXPECT_NE(At(115, 115), kCanvas);
  EXPECT_EQ(At(116, 116), kCanvas);
}

TEST_F(IconOverlayTest, DownloadedIconsFallBackToTheirBuiltInIconForGood) {
  iconList_[20000] = {24, "ok.bmp"};
  iconList_[20001] = {16, "missing.bmp"};
  // The three records take the three paths: a file that draws, a listed file that fails, and a
  // number absent from iconList_, which never reaches the picture source.
  block_ = IconBlock(kNoRef, {{{100, 100}, 2, 20000, ""}, {{200, 100}, 3, 20001, ""}, {{300, 100}, 4, 20002, ""}});
  Draw();
  ASSERT_EQ(pictures_.files.size(), 2u);
  EXPECT_EQ(pictures_.files[0].path, "ok.bmp");
  // The source is handed the point itself, not the top-left corner of the icon.
  EXPECT_EQ(pictures_.files[0].x, 100);
  EXPECT_EQ(pictures_.files[0].size, 24);
  EXPECT_EQ(At(100, 100), RGB(0, 255, 0));     // the file
  // This pixel lies inside the built-in icon's square and past its key corner, but outside the 2 x
  // 2 green square, so it would show a strip icon drawn underneath.
  EXPECT_EQ(At(96, 104), kCanvas);             // and not the strip
  EXPECT_EQ(At(200, 100), CellColour(3));      // file missing: built-in now
  EXPECT_EQ(At(300, 100), CellColour(4));      // number not in the list
  // The fallback is stored in the block itself: a number that could not be drawn becomes 0, and
  // later draws go straight to the built-in icon.
  const auto after = ParseIconInfoBlock(block_);
  EXPECT_EQ(after->records[0].iconNumber, 20000);
  EXPECT_EQ(after->records[1].iconNumber, 0);
  EXPECT_EQ(after->records[2].iconNumber, 0);

  pictures_.files.clear();
  Draw();
  EXPECT_EQ(pictures_.files.size(), 1u);  // the missing file is not tried again

  // Without a picture source the built-in icon shows and the number stays.
  in_.pictures = nullptr;
  Clear();
  Draw();
  EXPECT_EQ(At(100, 100), CellColour(2));
  EXPECT_EQ(ParseIconInfoBlock(block_)->records[0].iconNumber, 20000);
}

TEST_F(IconOverlayTest, MarkerBlinksOnScreenUntilTheCounterPassesEleven) {
  pntest::Sandbox sandbox;
  ASSERT_TRUE(sandbox.ok());
  ASSERT_TRUE(sandbox.WriteFile("Bin/Res/Resource.ini", "[Icon]\r\n204=ref.ico\r\n205=blink.ico\r\n"));
  ASSERT_TRUE(sandbox.WriteFile("Bin/Res/ref.ico", IconFile(RGB(0, 0, 255))));
  ASSERT_TRUE(sandbox.WriteFile("Bin/Res/blink.ico", IconFile(RGB(255, 255, 0))));
  iconList_[20000] = {24, "ok.bmp"};
  block_ = IconBlock({50, 250}, {{{100, 100}, 1, 0, ""}, {{200, 150}, 2, 20000, ""}});
  // The marker shows at the even counters up to 10 and is hidden at the odd ones. At 12 it stays
  // hidden and stop is raised; a preview factor of 2 hides it even at 0.
  const struct {
    int counter;
    double preview;
    bool marker, stop;
  } cases[] = {{0, 1.0, true, false},  {1, 1.0, false, false}, {10, 1.0, true, false},
               {11, 1.0, false, false}, {12, 1.0, false, true}, {0, 2.0, false, false}};
  for (const POINT blink : {POINT{100, 100}, POINT{200, 150}}) {
    for (const auto& c : cases) {
      Clear();
      in_.blinkCounter = c.counter;
      in_.previewMul = c.preview;
      // The blinking icon is picked by its position, so these are the same coordinates that
      // IconBlock wrote for the record.
      in_.blinkLon = Pos(blink.x, blink.y).x;
      in_.blinkLat = Pos(blink.x, blink.y).y;
      // Starts as the opposite of the expected value, so DrawIconInfo has to write it in both
      // directions.
      bool stop = !c.stop;
      Draw(1.0, 1.0, 0, &stop);
      EXPECT_EQ(stop, c.stop) << c.counter;
      EXPECT_EQ(At(40, 240), RGB(0, 0, 255));  // the reference mark, 16 left of and above (50, 250)
      // The probe at (85, 85) is inside the 32-pixel marker but outside the 16-pixel icon, which
      // begins at 92.
      if (blink.x == 100) {
        // Built-in icon: icon 205 from (84, 84).
        EXPECT_EQ(At(85, 85) == RGB(255, 255, 0), c.marker) << c.counter << " " << c.preview;
      } else {
        // Downloaded icon of size 24: brackets 14 left/above and 13 right/below.
        EXPECT_EQ(At(186 + 3, 136) == kRed, c.marker) << c.counter;
        // The bottom right corner is (200 + 13, 150 + 13); 3 pixels up is still within the 7-pixel
        // arm.
        EXPECT_EQ(At(213, 163 - 3) == kRed, c.marker) << c.counter;
        EXPECT_EQ(At(185, 136), kCanvas);
      }
    }
  }
}

TEST_F(IconOverlayTest, BracketSizesFollowTheIconSize) {
  // Sizes on both sides of the steps at 16 and 24. In these rows b is a - 1 and arm is half of a.
  const struct {
    int size, a, b, arm;
  } cases[] = {{16, 10, 9, 5}, {17, 14, 13, 7}, {24, 14, 13, 7}, {25, 18, 17, 9}, {48, 18, 17, 9}};
  for (const auto& c : cases) {
    const BlinkBrackets k = BlinkBracketsFor(c.size);
    EXPECT_EQ(k.a, c.a) << c.size;
    EXPECT_EQ(k.b, c.b) << c.size;
    EXPECT_EQ(k.arm, c.arm) << c.size;
  }
}

TEST_F(IconOverlayTest, PointListIsDrawnAtItsPointsEvenWithoutIconInfo) {
  points_ = PointBlock({{1, {120, 80}, 5, "A"}, {2, {10, 290}, 200, "B"}});
  // block_ is empty here, and the factor of 3 must not move the points.
  Draw(3.0, 3.0, 1);
  ASSERT_EQ(pictures_.images.size(), 2u);
  EXPECT_EQ(pictures_.images[0].x, 120);
  EXPECT_EQ(pictures_.images[0].y, 80);
  // Id 200 is one that HasPointListImage denies, yet the draw call is still made; the source has
  // to cope with it.
  EXPECT_EQ(pictures_.images[1].size, 200);
}

TEST_F(IconOverlayTest, BadBlocksDrawNothing) {
  iconList_[20000] = {24, "ok.bmp"};
  const auto good = IconBlock({50, 250}, {{{100, 100}, 1, 20000, "x"}});
  block_ = std::vector<uint8_t>(good.begin(), good.end() - 1);  // the copy is one byte short
  points_ = PointBlock({{1, {120, 80}, 5, "A"}}, 40);
  // Starts true, and the counter is past the value that raised stop in the blink test, so a
  // refused block must clear it.
  bool stop = true;
  in_.blinkCounter = 20;
  Draw(1.0, 1.0, 0, &stop);
  EXPECT_FALSE(stop);
  EXPECT_TRUE(pictures_.files.empty());
  EXPECT_TRUE(pictures_.images.empty());
  // Every third pixel is enough to hit an icon of 16 or 32 pixels; the 2 x 2 square could slip
  // through, but the empty call lists rule it out.
  for (int y = 0; y < 300; y += 3)
    for (int x = 0; x < 400; x += 3) ASSERT_EQ(At(x, y), kCanvas) << x << "," << y;
}

}  // namespace

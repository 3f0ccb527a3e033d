// Bitmaps, masks and blits.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "draw_test_util.h"
#include "platform/draw/jpeg.h"
#include "tests/support/jpeg_reader.h"

namespace plat::draw {
namespace {

using namespace testing;

constexpr COLORREF kKey = RGB(255, 153, 255);

// A 4 x 1 sprite: key, red, key, green.
Canvas Sprite() {
  Canvas s(4, 1);
  s.dc->SetPixel(0, 0, kKey);
  s.dc->SetPixel(1, 0, kRed);
  s.dc->SetPixel(2, 0, kKey);
  s.dc->SetPixel(3, 0, kGreen);
  return s;
}

TEST(Masks, KeyColourMaskThenAndAndOr) {
  Canvas sprite = Sprite();
  // Colour to monochrome: the source's background colour becomes white.
  auto maskDc = DC::CreateMemory();
  Bitmap mask = Bitmap::CreateMonochrome(4, 1);
  maskDc->SelectBitmap(mask);
  sprite.dc->SetBkColor(kKey);
  ASSERT_TRUE(maskDc->BitBlt(0, 0, 4, 1, *sprite.dc, 0, 0, SRCCOPY));
  EXPECT_EQ(mask.GetPixel(0, 0), kWhite);
  EXPECT_EQ(mask.GetPixel(1, 0), kBlack);
  EXPECT_EQ(mask.GetPixel(2, 0), kWhite);
  EXPECT_EQ(mask.GetPixel(3, 0), kBlack);
  // The key pixels of the sprite made black: sprite AND NOT mask, done as
  // the usual two blits (mask inverted into the sprite through SRCINVERT
  // of white, then AND).
  Canvas inverse(4, 1, kWhite);
  inverse.dc->BitBlt(0, 0, 4, 1, *maskDc, 0, 0, SRCINVERT);  // white ^ mask
  sprite.dc->BitBlt(0, 0, 4, 1, *inverse.dc, 0, 0, SRCAND);
  EXPECT_EQ(sprite.At(0, 0), kBlack);
  EXPECT_EQ(sprite.At(1, 0), kRed);

  // Mask by AND, sprite by OR over a blue background.
  Canvas dst(6, 1, kBlue);
  dst.dc->BitBlt(1, 0, 4, 1, *maskDc, 0, 0, SRCAND);
  dst.dc->BitBlt(1, 0, 4, 1, *sprite.dc, 0, 0, SRCPAINT);
  EXPECT_EQ(dst.At(0, 0), kBlue);
  EXPECT_EQ(dst.At(1, 0), kBlue);  // key: background kept
  EXPECT_EQ(dst.At(2, 0), kRed);
  EXPECT_EQ(dst.At(3, 0), kBlue);
  EXPECT_EQ(dst.At(4, 0), kGreen);
  EXPECT_EQ(dst.At(5, 0), kBlue);

  // SRCINVERT twice restores.
  const std::vector<COLORREF> before = dst.Pixels();
  dst.dc->BitBlt(0, 0, 4, 1, *sprite.dc, 0, 0, SRCINVERT);
  EXPECT_NE(dst.Pixels(), before);
  dst.dc->BitBlt(0, 0, 4, 1, *sprite.dc, 0, 0, SRCINVERT);
  EXPECT_EQ(dst.Pixels(), before);
}

TEST(Masks, MonochromeSourceTakesTheTargetsColours) {
  auto maskDc = DC::CreateMemory();
  Bitmap mask = Bitmap::CreateMonochrome(2, 1);
  maskDc->SelectBitmap(mask);
  maskDc->SetPixel(1, 0, kWhite);
  Canvas dst(2, 1);
  dst.dc->SetTextColor(kRed);
  dst.dc->SetBkColor(kGreen);
  dst.dc->BitBlt(0, 0, 2, 1, *maskDc, 0, 0, SRCCOPY);
  EXPECT_EQ(dst.At(0, 0), kRed);    // black bit: text colour
  EXPECT_EQ(dst.At(1, 0), kGreen);  // white bit: background colour
}

TEST(Blits, StretchTransparentAndUnknownRop) {
  Canvas sprite = Sprite();
  Canvas dst(8, 2, kBlue);
  ASSERT_TRUE(dst.dc->StretchBlt(0, 0, 8, 2, *sprite.dc, 0, 0, 4, 1, SRCCOPY));
  EXPECT_EQ(dst.At(2, 1), kRed);
  EXPECT_EQ(dst.At(3, 0), kRed);
  EXPECT_EQ(dst.At(7, 1), kGreen);

  Canvas t(4, 1, kBlue);
  ASSERT_TRUE(t.dc->TransparentBlt(0, 0, 4, 1, *sprite.dc, 0, 0, 4, 1, kKey));
  EXPECT_EQ(t.At(0, 0), kBlue);
  EXPECT_EQ(t.At(1, 0), kRed);
  EXPECT_EQ(t.At(2, 0), kBlue);

  EXPECT_FALSE(t.dc->BitBlt(0, 0, 4, 1, *sprite.dc, 0, 0, 0x00BB0226 /* not supported */));
  EXPECT_FALSE(t.dc->BitBlt(0, 0, 0, 1, *sprite.dc, 0, 0, SRCCOPY));
}

TEST(Blits, OverlappingCopyWithinOneBitmap) {
  Canvas c(6, 1);
  for (int x = 0; x < 6; ++x) c.dc->SetPixel(x, 0, RGB(x * 10, 0, 0));
  c.dc->BitBlt(1, 0, 5, 1, *c.dc, 0, 0, SRCCOPY);
  for (int x = 1; x < 6; ++x) EXPECT_EQ(c.At(x, 0), RGB((x - 1) * 10, 0, 0));
}

TEST(DibSection, BitsAreBottomUpBgrWithAlignedRows) {
  Canvas c(3, 2, kBlack, /*dib=*/true);
  ASSERT_TRUE(c.bitmap.IsDibSection());
  EXPECT_EQ(c.bitmap.Stride(), 12);  // 9 bytes padded to 12
  c.dc->SetPixel(0, 0, RGB(1, 2, 3));     // top row: the second row in memory
  c.dc->SetPixel(2, 1, RGB(10, 20, 30));  // bottom row: the first in memory
  const uint8_t* bits = c.bitmap.Bits();
  EXPECT_EQ(bits[12], 3);
  EXPECT_EQ(bits[13], 2);
  EXPECT_EQ(bits[14], 1);
  EXPECT_EQ(bits[6], 30);
  EXPECT_EQ(bits[7], 20);
  EXPECT_EQ(bits[8], 10);
  // Writing the bits is seen by the DC.
  c.bitmap.Bits()[12 + 3] = 200;  // blue of (1, 0)
  EXPECT_EQ(c.dc->GetPixel(1, 0), RGB(0, 0, 200));
}

TEST(Bitmaps, CompatibleFollowsTheDcAndSizesAreChecked) {
  auto fresh = DC::CreateMemory();
  EXPECT_TRUE(Bitmap::CreateCompatible(*fresh, 4, 4).IsMonochrome());
  Canvas colour(2, 2);
  EXPECT_FALSE(Bitmap::CreateCompatible(*colour.dc, 4, 4).IsMonochrome());
  EXPECT_FALSE(Bitmap::CreateDibSection(0, 5));
  EXPECT_FALSE(Bitmap::CreateDibSection(5, -1));
  EXPECT_FALSE(Bitmap::CreateCompatible(*colour.dc, 100000, 100000));
  EXPECT_FALSE(fresh->SelectBitmap(Bitmap()));
}

class BmpFile : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string tmpl = ::testing::TempDir() + "pn_draw_test_XXXXXX";
    ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
    dir_ = tmpl;
  }
  void TearDown() override {
    std::remove((dir_ + "/pic.bmp").c_str());
    std::remove((dir_ + "/pic.jpg").c_str());
    rmdir(dir_.c_str());
  }
  std::string dir_;
};

TEST_F(BmpFile, SavesTwentyFourBitsAndLoadsBack) {
  Canvas c(5, 3, kWhite, true);
  c.dc->SetPixel(0, 0, kRed);
  c.dc->SetPixel(4, 2, RGB(12, 34, 56));
  const std::string path = dir_ + "\\pic.bmp";  // either separator
  ASSERT_TRUE(c.bitmap.SaveBmp(path));
  std::ifstream in(dir_ + "/pic.bmp", std::ios::binary);
  char header[30] = {};
  in.read(header, sizeof header);
  EXPECT_EQ(header[0], 'B');
  EXPECT_EQ(header[1], 'M');
  EXPECT_EQ(header[28], 24);  // bits per pixel

  Bitmap loaded = Bitmap::LoadBmp(path);
  ASSERT_TRUE(loaded);
  EXPECT_TRUE(loaded.IsDibSection());
  EXPECT_EQ(loaded.Width(), 5);
  EXPECT_EQ(loaded.Height(), 3);
  EXPECT_EQ(loaded.GetPixel(0, 0), kRed);
  EXPECT_EQ(loaded.GetPixel(4, 2), RGB(12, 34, 56));
  EXPECT_EQ(loaded.GetPixel(2, 1), kWhite);

  EXPECT_FALSE(Bitmap::LoadBmp(dir_ + "/missing.bmp"));
  EXPECT_FALSE(c.bitmap.SaveBmp(dir_ + "/no/such/folder/pic.bmp"));
}

// JPEG output: the picture decodes at its size with its colours (within
// the loss of the compression) and the resolution in its header; a
// compatible (32-bit) bitmap is written like a DIB section.
TEST_F(BmpFile, SavesJpegWithQualityAndResolution) {
  for (const bool dib : {true, false}) {
    Canvas c(40, 24, kWhite, dib);
    RECT red{0, 0, 20, 24};
    c.dc->FillRect(red, Brush::Solid(kRed));
    const std::string path = dir_ + "\\pic.jpg";
    ASSERT_TRUE(SaveJpeg(c.bitmap, path, 90, 96)) << dib;
    pntest::DecodedJpeg back;
    ASSERT_TRUE(pntest::DecodeJpeg(dir_ + "/pic.jpg", back)) << dib;
    EXPECT_EQ(back.width, 40);
    EXPECT_EQ(back.height, 24);
    EXPECT_EQ(back.densityUnit, 1);
    EXPECT_EQ(back.xDensity, 96);
    auto near = [](uint32_t got, uint32_t want) {
      for (int shift : {0, 8, 16})
        if (std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF)) > 12)
          return false;
      return true;
    };
    EXPECT_TRUE(near(back.At(5, 12), 0xFF0000)) << std::hex << back.At(5, 12);
    EXPECT_TRUE(near(back.At(35, 12), 0xFFFFFF)) << std::hex << back.At(35, 12);
  }
  Canvas c(4, 4);
  EXPECT_FALSE(SaveJpeg(c.bitmap, dir_ + "/no/such/folder/pic.jpg", 90, 96));
  EXPECT_FALSE(SaveJpeg(Bitmap(), dir_ + "/pic.jpg", 90, 96));
}

}  // namespace
}  // namespace plat::draw

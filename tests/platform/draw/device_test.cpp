// Device contexts over Qt images and paint devices, and their capabilities.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <QFileInfo>
#include <QImage>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <string>

#include "draw_test_util.h"
#include "platform/draw/qt_surface.h"

namespace plat::draw {
namespace {

using namespace testing;

TEST(DeviceCaps, ScreenMemoryAndImage) {
  auto screen = DC::CreateMemory();
  EXPECT_EQ(screen->GetDeviceCaps(LOGPIXELSX), 96);
  EXPECT_EQ(screen->GetDeviceCaps(LOGPIXELSY), 96);
  EXPECT_EQ(screen->GetDeviceCaps(PHYSICALWIDTH), 0);

  QImage image(300, 200, QImage::Format_RGB32);
  image.fill(Qt::white);
  auto dc = CreateImageDC(&image, 120, 120);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 120);
  EXPECT_EQ(dc->GetDeviceCaps(HORZRES), 300);
  EXPECT_EQ(dc->GetDeviceCaps(VERTRES), 200);
  // Half a millimetre rounds up here; plain truncation would report 63.
  EXPECT_EQ(dc->GetDeviceCaps(HORZSIZE), 64);  // 300 / 120 inch = 63.5 mm
  // A memory DC made from another takes over that DC's resolution, 120 here rather than the 96 of
  // one made from nothing.
  EXPECT_EQ(DC::CreateMemory(dc.get())->GetDeviceCaps(LOGPIXELSY), 120);
  EXPECT_EQ(CreateImageDC(&image)->GetDeviceCaps(LOGPIXELSX), 96);

  // A 24-bit RGB888 image is refused with a null DC, which is why the other tests check the
  // pointer before they draw.
  QImage rgb888(10, 10, QImage::Format_RGB888);
  EXPECT_EQ(CreateImageDC(&rgb888), nullptr);
}

TEST(ImageDc, OwnImageReportsItsResolutionAndStartsWhite) {
  auto dc = DC::CreateImage(640, 480, 600, 600);
  ASSERT_NE(dc, nullptr);
  EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 600);
  EXPECT_EQ(dc->GetDeviceCaps(HORZRES), 640);
  EXPECT_EQ(dc->GetDeviceCaps(VERTRES), 480);
  // (639, 479) is the last pixel of a 640 x 480 image, so the white fill must have reached the far
  // corner.
  EXPECT_EQ(dc->GetPixel(639, 479), RGB(255, 255, 255));
  dc->SetPixel(5, 6, RGB(10, 20, 30));
  EXPECT_EQ(dc->GetPixel(5, 6), RGB(10, 20, 30));
  // A resolution of zero falls back to 96 dpi, whereas a zero width yields no DC at all.
  EXPECT_EQ(DC::CreateImage(10, 10, 0, 0)->GetDeviceCaps(LOGPIXELSY), 96);
  EXPECT_EQ(DC::CreateImage(0, 10, 96, 96), nullptr);
}

TEST(ImageDc, DrawsIntoTheImageAndFollowsAResize) {
  QImage image(20, 20, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  auto dc = CreateImageDC(&image);
  // Right and bottom are exclusive: the fill covers pixels 2 and 3 each way, so (3, 3) turns red
  // and (4, 4) stays white.
  RECT r{2, 2, 4, 4};
  dc->FillRect(r, Brush::Solid(kRed));
  EXPECT_EQ(image.pixel(3, 3), qRgb(255, 0, 0));
  EXPECT_EQ(image.pixel(4, 4), qRgb(255, 255, 255));

  // The assignment swaps size, format and pixel buffer behind the same QImage object. The DC has
  // to look them up afresh: (35, 25) lies outside the former 20 x 20 picture, so a remembered size
  // or buffer would fail below.
  image = QImage(40, 30, QImage::Format_RGB32);
  image.fill(Qt::black);
  EXPECT_EQ(dc->GetDeviceCaps(HORZRES), 40);
  EXPECT_EQ(dc->SetPixel(35, 25, kGreen), kGreen);
  EXPECT_EQ(image.pixel(35, 25), qRgb(0, 255, 0));

  // The paint area of a window clips besides the drawing code's own clip.
  QRegion paint(0, 0, 10, 10);
  SetSystemClip(*dc, &paint);
  // An empty Region takes away the DC's own clip but leaves the system clip in force. The fill
  // asks for all of 40 x 30, yet only the 10 x 10 paint area turns blue and (15, 5) stays black.
  dc->SelectClipRgn(Region());
  RECT all{0, 0, 40, 30};
  dc->FillRect(all, Brush::Solid(kBlue));
  EXPECT_EQ(image.pixel(5, 5), qRgb(0, 0, 255));
  EXPECT_EQ(image.pixel(15, 5), qRgb(0, 0, 0));
  EXPECT_EQ(ToQRegion(RegionFromQRegion(paint)), paint);
}

TEST(PaintDeviceDc, PrinterCapabilitiesAndPages) {
  // mkdtemp overwrites the six X characters in place, so it needs a writable buffer, and the file
  // path can only be put together afterwards.
  std::string tmpl = ::testing::TempDir() + "pn_draw_pdf_XXXXXX";
  ASSERT_NE(mkdtemp(tmpl.data()), nullptr);
  const std::string path = tmpl + "/page.pdf";
  {
    // The inner scope ends the writer's life before the file size is read, so the PDF is complete
    // by then.
    QPdfWriter writer(QString::fromStdString(path));
    writer.setResolution(150);
    writer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(10, 10, 10, 10),
                                     QPageLayout::Millimeter));
    auto dc = CreatePaintDeviceDC(&writer);
    ASSERT_NE(dc, nullptr);
    // A4 is 210 mm wide: 1240 pixels at 150 dpi; 10 mm is 59 pixels.
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX), 150);
    EXPECT_NEAR(dc->GetDeviceCaps(PHYSICALWIDTH), 1240, 1);
    EXPECT_NEAR(dc->GetDeviceCaps(PHYSICALOFFSETX), 59, 1);
    // Both margins come off the width, and each may be rounded by itself, hence the wider
    // tolerance of 2.
    EXPECT_NEAR(dc->GetDeviceCaps(HORZRES), 1240 - 2 * 59, 2);
    EXPECT_NEAR(dc->GetDeviceCaps(HORZSIZE), 190, 1);
    // The map's printing multiplier: printer dpi / screen dpi, integers.
    EXPECT_EQ(dc->GetDeviceCaps(LOGPIXELSX) / DC::CreateMemory()->GetDeviceCaps(LOGPIXELSX), 1);
    // Drawn before a painter is open on the writer; FlushPage later puts the page out through the
    // painter it is given. (100, 100) is a corner of this outline, so finding it white afterwards
    // shows that the page was cleared.
    dc->Rectangle(100, 100, 600, 400);
    QPainter painter(&writer);
    FlushPage(*dc, painter);
    EXPECT_EQ(dc->GetPixel(100, 100), kWhite);  // the page starts anew
    painter.end();
  }
  EXPECT_GT(QFileInfo(QString::fromStdString(path)).size(), 500);
  // rmdir removes only an empty directory, so the file has to go first.
  unlink(path.c_str());
  rmdir(tmpl.c_str());
}

// A picture drawn band by band, each through a DC bounded to the band's rows
// (a clip selected meanwhile never reaches past them), is the picture drawn
// whole: thin, dashed and wide lines at every slope and with ends far
// outside, fills, hatches, a clipped part and turned and upright text. The
// box a bounded DC reports is its band cut to its clip.
TEST(BoundedDc, BandsDrawnApartMakeTheWholePicture) {
  auto picture = [](DC& dc) {
    // The last segment moves one pixel sideways over 6000 rows, with the step about halfway, near
    // y = 0. A band that worked out the slope from its own cut ends would put that step elsewhere.
    const POINT fan[] = {{3, 5}, {157, 118}, {9, 117}, {150, 2}, {-900, 40}, {1200, 70}, {80, -3000}, {81, 3000}};
    for (int style : {PS_SOLID, PS_DASH, PS_DOT}) {
      dc.SelectPen(Pen::Create(style, 1, style == PS_SOLID ? kRed : kBlue));
      dc.Polyline(fan, 8);
    }
    const POINT road[] = {{10, 100}, {60, 20}, {120, 90}, {150, 10}};
    dc.SelectPen(Pen::Create(PS_SOLID, 7, kGreen));
    dc.Polyline(road, 4);
    dc.SelectPen(Pen::Create(PS_SOLID, 3, kBlack));
    dc.Polyline(road, 4);
    dc.SelectBrush(Brush::Hatch(HS_DIAGCROSS, kBlue));
    const POINT area[] = {{20, 30}, {140, 45}, {90, 110}, {30, 95}};
    dc.Polygon(area, 4);
    dc.SelectClipRgn(Region::Rect(40, 25, 110, 80));
    dc.FillRect(RECT{0, 0, 160, 120}, Brush::Solid(RGB(200, 230, 200)));
    dc.SelectPen(Pen::Create(PS_SOLID, 5, kRed));
    dc.Ellipse(30, 20, 120, 100);
    dc.SelectClipRgn(Region());
    FontSpec upright;
    upright.height = -14;
    upright.face = "ＭＳ ゴシック"_sj;
    // Angles are in tenths of a degree, so these are the four quarter turns. Upright text starts
    // at row 58 and is 14 high, which takes it across the border at row 60 when there are two
    // bands.
    for (int turn : {0, 900, 1800, 2700}) {
      FontSpec spec = upright;
      spec.escapement = spec.orientation = turn;
      dc.SetBkMode(turn == 1800 ? OPAQUE : TRANSPARENT);
      dc.SetTextAlign(turn == 900 ? TA_BASELINE | TA_CENTER : TA_TOP | TA_LEFT);
      dc.SelectFont(Font::Create(spec));
      dc.TextOut(75, 58, "帯の境を跨ぐ文字 AbgY"_sj);
    }
    upright.face = "@ＭＳ ゴシック"_sj;  // stacked downwards
    upright.escapement = upright.orientation = -900;
    dc.SelectFont(Font::Create(upright));
    dc.TextOut(140, 5, "縦書きの文字"_sj);
  };
  Canvas whole(160, 120);
  picture(*whole.dc);
  for (int bands : {2, 3, 7}) {
    Canvas parts(160, 120);
    for (int band = 0; band < bands; ++band) {
      // Each band's bottom is the same expression as the next one's top, so integer division
      // leaves no gap or overlap. Seven bands start at 0, 17, 34, 51, 68, 85 and 102, and the last
      // ends at 120.
      const RECT rows{0, 120 * band / bands, 160, 120 * (band + 1) / bands};
      auto dc = DC::CreateMemory();
      dc->SelectBitmap(parts.bitmap);
      dc->SetBoundsRect(&rows);
      RECT box{};
      ASSERT_TRUE(dc->GetClipBox(box));
      EXPECT_EQ(rows.top, box.top);
      EXPECT_EQ(rows.bottom, box.bottom);
      dc->SelectClipRgn(Region::Rect(0, 0, 160, rows.top + 1));
      ASSERT_TRUE(dc->GetClipBox(box));
      EXPECT_EQ(rows.top + 1, box.bottom);
      // With an exclusive bottom this clip stops just above the band, so they share no row and
      // GetClipBox returns false.
      dc->SelectClipRgn(Region::Rect(0, 0, 160, rows.top));
      EXPECT_FALSE(dc->GetClipBox(box)) << band;
      // The picture must start without a clip, as it did on the whole canvas; the band's bounds
      // stay in force.
      dc->SelectClipRgn(Region());
      picture(*dc);
    }
    EXPECT_EQ(whole.Pixels(), parts.Pixels()) << bands << " bands";
  }
}

}  // namespace
}  // namespace plat::draw

// Internals of the drawing module shared by its sources (Qt allowed here).
//
// Every drawing operation ends in our own pixel loops over a Surface: the
// memory of a window image, a bitmap or a printer page. QPainter rasterises
// shapes and glyphs into coverage masks (Format_Alpha8), and draws solid
// copied shapes and wide lines straight into 32-bit surfaces, where its
// result is the same pixels (DirectPainter). Loops
// over many pixels go row by row with the format resolved once per row
// (ReadRow, WriteRow, FillRow) rather than through Get and Put.
#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/objects.h"

namespace plat::draw::detail {

enum class Format : uint8_t {
  Xrgb32,   // 32-bit 0xAARRGGBB words, top-down (window images, compatible bitmaps)
  Bgr24Up,  // DIB section: blue, green, red bytes, bottom-up rows
  Mono8,    // one byte per pixel, 0 black or 1 white, top-down
};

// Colours inside the loops are 0x00RRGGBB.
constexpr uint32_t ToRgb(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
constexpr COLORREF ToColorRef(uint32_t rgb) { return ToRgb(rgb); }  // the swap is its own inverse
// Nearest of black and white.
constexpr uint32_t ToMono(uint32_t rgb) {
  return ((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)) >= 384 ? 0xFFFFFF : 0;
}

struct Surface {
  Format format = Format::Xrgb32;
  uint8_t* bits = nullptr;
  int width = 0, height = 0;
  std::ptrdiff_t stride = 0;
  // Xrgb32 only: every alpha byte is 0xFF, so rows may be copied as they are.
  bool opaque = false;

  bool Valid() const { return bits != nullptr && width > 0 && height > 0; }
  uint8_t* Row(int y) const {
    return bits + (format == Format::Bgr24Up ? height - 1 - y : y) * stride;
  }
  uint32_t Get(int x, int y) const;
  void Put(int x, int y, uint32_t rgb) const;
};

struct BitmapData {
  Format format = Format::Xrgb32;
  int width = 0, height = 0;
  std::ptrdiff_t stride = 0;
  std::vector<uint8_t> bits;
  // Our own loops write every Xrgb32 pixel with alpha 0xFF.
  Surface AsSurface() { return Surface{format, bits.data(), width, height, stride, format == Format::Xrgb32}; }
};
// Rows of pixels; x .. x + n - 1 lie within the surface.
// Reads n pixels of row y as 0x00RRGGBB (alpha | colour when `alpha` is
// given), from x on, or from the columns xs[0 .. n - 1] when xs is given.
void ReadRow(const Surface& s, int y, int x, int n, const int* xs, uint32_t* out, uint32_t alpha = 0);
// Writes n 0x00RRGGBB colours (monochrome surfaces take the nearest of
// black and white).
void WriteRow(const Surface& s, int y, int x, int n, const uint32_t* rgb);
void FillRow(const Surface& s, int y, int x, int n, uint32_t rgb);

std::shared_ptr<BitmapData> NewBitmapData(Format format, int width, int height);

struct FontData;  // defined in font.h
struct RegionData {
  QRegion region;
};

// Reaches the private data of the public handles.
struct Access {
  static BitmapData* Data(const Bitmap& b) { return b.data_.get(); }
  static Bitmap Wrap(std::shared_ptr<BitmapData> d) { return Bitmap(std::move(d)); }
  static const FontData* Data(const Font& f) { return f.data_.get(); }
  static Font Wrap(std::shared_ptr<const FontData> d) {
    Font f;
    f.data_ = std::move(d);
    return f;
  }
  static const RegionData* Data(const Region& r) { return r.data_.get(); }
  static Region Wrap(QRegion q) {
    Region r;
    r.data_ = std::make_shared<RegionData>(RegionData{std::move(q)});
    return r;
  }
};

// The pixels a drawing may touch: the clip region within the surface.
class ClipRects {
 public:
  ClipRects(const Surface& s, const QRegion* clip);
  bool Empty() const { return rects_.empty(); }
  const QRect& Bounds() const { return bounds_; }
  const std::vector<QRect>& Rects() const { return rects_; }
  bool Contains(int x, int y) const {
    if (!Inside(bounds_, x, y)) return false;
    if (rects_.size() == 1) return true;
    for (const QRect& r : rects_) {
      if (Inside(r, x, y)) return true;
    }
    return false;
  }

 private:
  static bool Inside(const QRect& r, int x, int y) {
    return x >= r.left() && x <= r.right() && y >= r.top() && y <= r.bottom();
  }
  QRect bounds_;
  std::vector<QRect> rects_;
};

uint32_t ApplyRop2(uint32_t dst, uint32_t src, int rop);
// One pixel with a line raster operation (inside the clip).
void PlotAny(const Surface& s, int x, int y, uint32_t rgb, int rop);
// One pixel with a line raster operation, when inside the clip; the lines'
// common case, a copied colour on a 32-bit surface, written in place.
inline void Plot(const Surface& s, const ClipRects& clip, int x, int y, uint32_t rgb, int rop) {
  if (!clip.Contains(x, y)) return;
  if (s.format == Format::Xrgb32 && rop == R2_COPYPEN) {
    reinterpret_cast<uint32_t*>(s.Row(y))[x] = 0xFF000000u | (rgb & 0xFFFFFF);
    return;
  }
  PlotAny(s, x, y, rgb, rop);
}

// Where fill colours come from: a brush with the DC's colours.
struct PaintSource {
  Brush::Kind kind = Brush::Kind::Null;
  uint32_t rgb = 0, bk = 0xFFFFFF, fg = 0;  // fg: text colour for mono patterns
  bool opaque = true;
  int hatch = 0;
  BitmapData* pattern = nullptr;
  // False when the pixel is left alone.
  bool At(int x, int y, uint32_t& out) const;
};
PaintSource SolidSource(uint32_t rgb);

// Coverage of a shape: an Alpha8 image placed at `origin` in device pixels.
struct Coverage {
  QImage mask;
  QPoint origin;
  std::shared_ptr<void> lease;  // holds the thread's mask memory while in use
};
// A coverage of `area` with a cleared mask. Its memory is kept per thread
// and reused by the next coverage once this one is gone, so that large
// masks do not fault fresh pages in for every shape.
Coverage NewCoverage(const QRect& area);
// Paints the rectangle `area` (within the clip) with a line raster operation.
void PaintRect(const Surface& s, const ClipRects& clip, const QRect& area, const PaintSource& src, int rop);
// QPainter drawing straight into a 32-bit surface within the clip, where
// its aliased, opaque result is the pixels our coverage would paint. A DC
// keeps one from shape to shape while it draws into the same pixels:
// starting a painter (and its raster engine) costs more than most shapes.
class DirectPainter {
 public:
  // The painter over `s`, clipped to `clip`, copying colours.
  QPainter& Begin(const Surface& s, const ClipRects& clip);
  // Ends the painter (the DC's pixels change).
  void Reset();

 private:
  uint8_t* bits_ = nullptr;
  int width_ = 0, height_ = 0;
  std::ptrdiff_t stride_ = 0;
  QImage image_;  // over the surface's pixels
  std::unique_ptr<QPainter> painter_;
  bool clipped_ = false;  // the painter is clipped to clipRects_
  std::vector<QRect> clipRects_;
};

// Applies a coverage (alpha >= 128 counts as covered).
void ApplyCoverage(const Surface& s, const ClipRects& clip, const Coverage& cov, const PaintSource& src, int rop);

}  // namespace plat::draw::detail

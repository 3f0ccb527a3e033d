// Internals of the drawing module shared by its sources (Qt allowed here).
//
// Every drawing operation ends in our own pixel loops over a Surface: the
// memory of a window image, a bitmap or a printer page. QPainter is used only
// to rasterise shapes and glyphs into coverage masks (Format_Alpha8).
#pragma once

#include <QImage>
#include <QRegion>
#include <cstddef>
#include <cstdint>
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
  Surface AsSurface() { return Surface{format, bits.data(), width, height, stride}; }
};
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
  bool Contains(int x, int y) const;

 private:
  QRect bounds_;
  std::vector<QRect> rects_;
};

uint32_t ApplyRop2(uint32_t dst, uint32_t src, int rop);
// One pixel with a line raster operation, when inside the clip.
void Plot(const Surface& s, const ClipRects& clip, int x, int y, uint32_t rgb, int rop);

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
};
// Applies a coverage (alpha >= 128 counts as covered).
void ApplyCoverage(const Surface& s, const ClipRects& clip, const Coverage& cov, const PaintSource& src, int rop);

}  // namespace plat::draw::detail

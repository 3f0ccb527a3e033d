// Drawing objects: pens, brushes and regions (fonts: platform/draw/font.h).
//
// All are small values or shared handles to immutable data: copy them
// freely and share them between threads. A default-constructed object is
// "no object"; selecting it into a DC changes nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/draw/bitmap.h"
#include "platform/draw/font.h"
#include "platform/draw/gdi_constants.h"
#include "platform/draw/geometry_types.h"

namespace plat::draw {

namespace detail {
struct RegionData;
}  // namespace detail

// A pen. Width 0 or 1 draws one-pixel lines; a styled pen (PS_DASH ...) wider
// than one pixel draws solid, as in the window system. PS_NULL draws nothing.
class Pen {
 public:
  Pen() = default;
  static Pen Create(int style, int width, COLORREF color);
  // A pen dashed by a 16-bit mask read from bit 0x8000 on, one bit per step
  // along the major axis; the run goes on across the vertices of a polyline.
  // Each segment is walked from its end with the smaller major coordinate,
  // both ends included, and every drawn step is widened across the minor
  // axis to `width` pixels at offsets 0, -1, +1, -2, +2, ...
  static Pen Mask16(uint16_t mask, int width, COLORREF color);

  explicit operator bool() const { return valid_; }
  int Style() const { return style_; }
  int Width() const { return width_; }
  COLORREF Color() const { return color_; }
  uint16_t DashMask() const { return mask_; }

 private:
  bool valid_ = false;
  int style_ = PS_SOLID;
  int width_ = 1;
  COLORREF color_ = 0;
  uint16_t mask_ = 0xFFFF;
};

// A brush. Hatches are 8 x 8 patterns aligned with the device origin:
// horizontal lines on rows y % 8 == 0, vertical lines on columns x % 8 == 0,
// HS_FDIAGONAL ("\") where (x - y) % 8 == 0, HS_BDIAGONAL ("/") where
// (x + y) % 8 == 7; the other pixels get the DC's background colour when its
// background mode is OPAQUE and are left alone when it is TRANSPARENT. A
// pattern brush tiles its bitmap from the device origin (a monochrome
// pattern draws black bits in the text colour and white in the background
// colour).
class Brush {
 public:
  enum class Kind { None, Null, Solid, Hatch, Pattern };
  Brush() = default;
  static Brush Solid(COLORREF color);
  static Brush Hatch(int hatchStyle, COLORREF color);
  static Brush Pattern(const Bitmap& bitmap);
  static Brush Null();

  explicit operator bool() const { return kind_ != Kind::None; }
  Kind GetKind() const { return kind_; }
  COLORREF Color() const { return color_; }
  int HatchStyle() const { return hatch_; }
  const Bitmap& PatternBitmap() const { return pattern_; }

 private:
  Kind kind_ = Kind::None;
  COLORREF color_ = 0;
  int hatch_ = HS_HORIZONTAL;
  Bitmap pattern_;
};

// A region of pixels.
class Region {
 public:
  Region() = default;  // no region
  static Region Rect(int left, int top, int right, int bottom);  // right, bottom exclusive
  static Region Polygon(const POINT* points, int count, int fillMode);
  // a combined with b: RGN_AND, RGN_OR, RGN_XOR, RGN_DIFF or RGN_COPY (a).
  static Region Combine(const Region& a, const Region& b, int mode);

  explicit operator bool() const { return data_ != nullptr; }
  bool IsEmpty() const;
  bool Contains(int x, int y) const;
  RECT Box() const;  // bounding box; all 0 when empty

 private:
  friend struct detail::Access;
  std::shared_ptr<const detail::RegionData> data_;
};

}  // namespace plat::draw

// Bitmaps: colour bitmaps compatible with a device context, 24-bit DIB
// sections whose bits the caller reads and writes, and monochrome masks.
//
// A Bitmap is a shared handle: copies refer to the same pixels, and the
// pixels are freed with the last copy. A default-constructed Bitmap is
// "no bitmap". Pixels are not locked: one thread at a time may draw into a
// bitmap (through the memory DC that holds it, or through Bits()), while any
// number of threads may read a bitmap that nobody draws into. As in the
// window system, a bitmap is held by at most one memory DC at a time.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/draw/geometry_types.h"

namespace plat::draw {

class DC;
namespace detail {
struct BitmapData;
struct Access;
}  // namespace detail

class Bitmap {
 public:
  Bitmap() = default;

  // A 24-bit DIB section, black. Its bits are bottom-up rows (the first row
  // in memory is the lowest row of the picture) of blue, green, red bytes,
  // each row padded to a multiple of 4 bytes: pixel (x, y) is at
  // Bits() + (Height() - 1 - y) * Stride() + 3 * x.
  static Bitmap CreateDibSection(int width, int height);
  // A bitmap for drawing that matches the DC: monochrome when the DC holds a
  // monochrome bitmap (a fresh memory DC holds a 1 x 1 monochrome bitmap,
  // as in the window system), colour otherwise. Black.
  static Bitmap CreateCompatible(const DC& dc, int width, int height);
  // A monochrome bitmap (each pixel black or white), black.
  static Bitmap CreateMonochrome(int width, int height);
  // Every creation returns no bitmap for a size below 1 or too large.

  // Reads a BMP file (CP932 path, either separator) into a 24-bit DIB
  // section; no bitmap when the file cannot be read.
  static Bitmap LoadBmp(std::string_view path);
  // Writes the bitmap as a 24-bit BMP file, through a temporary file that is
  // renamed over the target. False on failure (the target is untouched).
  bool SaveBmp(std::string_view path) const;

  explicit operator bool() const { return data_ != nullptr; }
  bool operator==(const Bitmap& other) const { return data_ == other.data_; }
  int Width() const;
  int Height() const;
  bool IsMonochrome() const;
  bool IsDibSection() const;

  // DIB sections only (null and 0 otherwise): the bits and the row stride.
  uint8_t* Bits();
  const uint8_t* Bits() const;
  int Stride() const;

  // The colour of a pixel (monochrome: black or white); CLR_INVALID outside.
  COLORREF GetPixel(int x, int y) const;

 private:
  friend struct detail::Access;
  explicit Bitmap(std::shared_ptr<detail::BitmapData> data) : data_(std::move(data)) {}
  std::shared_ptr<detail::BitmapData> data_;
};

}  // namespace plat::draw

// Pictures taken from an own-icon file (a .ico or .png file the user or an
// imported file brought along): `CIconImage`, 32 x 32, drawn by the
// program's favourite lists, and `CSmallIconImage`, 16 x 16, drawn by the
// map control for imported points. Both fill their picture with the key
// colour RGB(255, 153, 255), draw the file's icon over it, and treat the
// key-coloured pixels as transparent; drawing is always pixel by pixel.
//
// A file that holds no readable icon leaves the whole picture transparent
// (nothing is drawn for it).
//
// Threading: one object is used by one thread at a time.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mapctrl/overlays/icons/icon_cells.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"

namespace iconset {

// The shared part: a side x side picture with its mask and opacity map.
class OwnIconPicture {
 public:
  explicit OwnIconPicture(int side);
  // -1 when the file does not exist (nothing changes); else 0, the path kept.
  int Load(std::string_view path);
  // -2 when nothing is loaded; else every opaque pixel (c, r) fills the
  // rectangle from x + trunc(mx * (c - side / 2)) to x + trunc(mx * (c -
  // side / 2 + 1)), likewise down, with its colour through convert. 0.
  int Draw(plat::draw::DC& dc, int x, int y, double mx, double my, int colourMode = 0,
           ColourConvert convert = nullptr) const;

  const std::string& Path() const { return path_; }
  const plat::draw::Bitmap& Colour() const { return colour_; }
  const plat::draw::Bitmap& Mask() const { return mask_; }
  // 1 for a transparent pixel, row by row.
  const std::vector<std::uint8_t>& Opacity() const { return transparent_; }

 private:
  int side_;
  std::string path_;
  plat::draw::Bitmap colour_, mask_;
  std::vector<std::uint8_t> transparent_;
};

class CIconImage {
 public:
  CIconImage() : picture_(32) {}
  int LoadFromFile(const char* file) { return picture_.Load(file != nullptr ? file : ""); }
  // Centred at (x, y); -2 when nothing is loaded, else 0.
  int Draw(plat::draw::DC& dc, int x, int y, double scaleX, double scaleY) const {
    return picture_.Draw(dc, x, y, scaleX, scaleY);
  }
  const OwnIconPicture& Picture() const { return picture_; }

 private:
  OwnIconPicture picture_;
};

class CSmallIconImage {
 public:
  CSmallIconImage() : picture_(16) {}
  int Load(const char* file) { return picture_.Load(file != nullptr ? file : ""); }
  // In grey (through convert with mode 1) when grey is set.
  int Draw(plat::draw::DC& dc, int x, int y, double mx, double my, int grey, ColourConvert convert) const {
    return picture_.Draw(dc, x, y, mx, my, grey != 0 ? 1 : 0, convert);
  }
  const OwnIconPicture& Picture() const { return picture_; }

 private:
  OwnIconPicture picture_;
};

}  // namespace iconset

using iconset::CIconImage;
using iconset::CSmallIconImage;

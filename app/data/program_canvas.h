// A drawing surface for the pictures the program installs with itself (its
// skin, its icons): a 24-bit bitmap with a memory DC over it and the few
// shapes those pictures are made of. Text is CP932 and needs the
// plat::Application to exist (fonts).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"

namespace pndata {

class Canvas {
 public:
  Canvas(int width, int height, COLORREF background);
  int Width() const { return bitmap_.Width(); }
  int Height() const { return bitmap_.Height(); }
  plat::draw::DC& dc() { return *dc_; }
  const plat::draw::Bitmap& bitmap() const { return bitmap_; }

  void Fill(const RECT& r, COLORREF colour);
  // Rows from `top` colour at r.top to `bottom` colour at r.bottom - 1.
  void VerticalGradient(const RECT& r, COLORREF top, COLORREF bottom);
  void Frame(const RECT& r, COLORREF colour);
  void RoundBox(const RECT& r, int radius, COLORREF fill, COLORREF edge);
  void Ellipse(const RECT& r, COLORREF fill, COLORREF edge);
  void Polygon(const POINT* points, int count, COLORREF fill, COLORREF edge);
  void Line(int x0, int y0, int x1, int y1, COLORREF colour, int width = 1);
  // One line of text in r, vertically centred and aligned by `align`
  // (DT_CENTER, DT_LEFT), in the proportional Gothic face at `pixels`
  // character height.
  void Text(const RECT& r, std::string_view text, int pixels, COLORREF colour, bool bold = false,
            unsigned align = DT_CENTER);
  // Copies a picture of another canvas to (x, y).
  void Paste(int x, int y, Canvas& from);

  // Writes a 24-bit BMP file (temporary name, then renamed).
  bool SaveBmp(std::string_view path) const { return bitmap_.SaveBmp(path); }

 private:
  plat::draw::Bitmap bitmap_;
  std::unique_ptr<plat::draw::DC> dc_;
};

// Writes the canvas as bitmap `id` of the program folder's numbered
// resources (<programFolder>\Res\<file>, named in the table).
bool WriteCanvasBitmap(std::string_view programFolder, int id, const char* file, const Canvas& canvas,
                       std::string* error);

// Mixes two colours: t 0 gives a, 1 gives b.
COLORREF Mix(COLORREF a, COLORREF b, double t);

}  // namespace pndata

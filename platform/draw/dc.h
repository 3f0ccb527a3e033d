// Device contexts: drawing into windows, off-screen bitmaps and printers.
//
// Coordinates are device pixels. As in the window system, rectangles and
// ellipses leave out their right and bottom edges (Rectangle(0, 0, 10, 10)
// covers pixels 0 to 9), LineTo leaves out its end point, and raster
// operations on lines and blits are done pixel by pixel with our own loops.
// Text is CP932. Window DCs come from the window module, printer DCs from
// the print module (platform/draw/qt_surface.h); memory DCs from here.
//
// Threads: a DC is used by one thread at a time. Different threads may draw
// at the same time through their own DCs into different targets, for
// example a drawing thread into an off-screen bitmap. Text needs the
// QGuiApplication to exist (see Font).
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>

#include "platform/draw/bitmap.h"
#include "platform/draw/gdi_constants.h"
#include "platform/draw/geometry_types.h"
#include "platform/draw/objects.h"

namespace plat::draw {

struct Size {
  int32_t cx = 0, cy = 0;
};

struct TextMetrics {
  int32_t height = 0, ascent = 0, descent = 0, aveCharWidth = 0;
};

class DC {
 public:
  // A memory DC holding a 1 x 1 monochrome bitmap, with the device
  // capabilities of `like` (the screen, 96 dpi, when null).
  static std::unique_ptr<DC> CreateMemory(const DC* like = nullptr);
  // A DC over a white image of its own, width x height pixels, reporting the
  // given resolution (96 dpi for a value of 0 or less), as an image or
  // printer context that a caller hands to drawing code. Null for an empty
  // size or when memory is short.
  static std::unique_ptr<DC> CreateImage(int width, int height, int dpiX, int dpiY);
  ~DC();
  DC(const DC&) = delete;
  DC& operator=(const DC&) = delete;

  // Selection returns the object selected before. Selecting no object
  // changes nothing and returns no object; SelectBitmap works on memory
  // DCs only.
  Pen SelectPen(const Pen& pen);
  Brush SelectBrush(const Brush& brush);
  Font SelectFont(const Font& font);
  Bitmap SelectBitmap(const Bitmap& bitmap);

  // Each setter returns the previous value (SetBkMode, SetROP2 and
  // SetPolyFillMode return 0 for an unknown mode, which is not taken).
  // A new DC has a black one-pixel pen, a white brush, black text on an
  // OPAQUE white background, TA_LEFT | TA_TOP, R2_COPYPEN, ALTERNATE and
  // "MS UI Gothic" with 12-pixel characters.
  COLORREF SetTextColor(COLORREF color);
  COLORREF SetBkColor(COLORREF color);
  int SetBkMode(int mode);
  unsigned SetTextAlign(unsigned align);
  int SetROP2(int rop);
  int SetPolyFillMode(int mode);

  // Lines with the pen and the line raster operation. MoveTo returns the
  // previous position and restarts the dash pattern.
  POINT MoveTo(int x, int y);
  bool LineTo(int x, int y);
  bool Polyline(const POINT* points, int count);
  // Shapes: the inside with the brush, the edge with the pen.
  bool Polygon(const POINT* points, int count);
  bool PolyPolygon(const POINT* points, const int* counts, int polygons);
  bool Rectangle(int left, int top, int right, int bottom);
  bool RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight);
  bool Ellipse(int left, int top, int right, int bottom);
  // Fills with the brush, ignoring the pen and the line raster operation.
  bool FillRect(const RECT& rect, const Brush& brush);

  COLORREF SetPixel(int x, int y, COLORREF color);  // CLR_INVALID outside
  COLORREF GetPixel(int x, int y) const;            // CLR_INVALID outside

  // Text at a reference point, placed by the text alignment and turned by
  // the font's escapement; the cell is filled with the background colour
  // when the background mode is OPAQUE.
  bool TextOut(int x, int y, std::string_view text);
  // A vertical Japanese column with the current font's size: characters
  // drawn one by one downward from (x, y), full-width ones upright, long
  // vowel marks, dashes and brackets turned, 、 and 。 moved to the upper
  // right. The cell's top faces right: with TA_TOP the column lies left of
  // x, with TA_BOTTOM right of it, with TA_BASELINE its baseline is on x;
  // TA_LEFT starts it at y, TA_CENTER centres it on y, TA_RIGHT ends it at y.
  // This is what TextOut does with a vertical ("@") face at escapement -900.
  bool TextOutVertical(int x, int y, std::string_view text);
  // cx: length along the text (the same for a vertical face); cy: cell height.
  Size GetTextExtent(std::string_view text) const;
  TextMetrics GetTextMetrics() const;
  // Lines broken at CR, LF or CR LF (DT_SINGLELINE keeps one line). Without
  // DT_NOPREFIX "&&" draws "&" and "&x" underlines x. DT_CALCRECT only sets
  // rect.right and rect.bottom. Returns the text height, 0 on failure.
  int DrawText(std::string_view text, RECT& rect, unsigned format);

  // Blits with SRCCOPY, SRCAND, SRCPAINT or SRCINVERT. Monochrome to colour
  // turns black into this DC's text colour and white into its background
  // colour; colour to monochrome turns the source DC's background colour
  // white and every other colour black. StretchBlt picks nearest pixels.
  bool BitBlt(int x, int y, int width, int height, const DC& source, int sx, int sy, uint32_t rop);
  bool StretchBlt(int x, int y, int width, int height, const DC& source, int sx, int sy, int sw, int sh,
                  uint32_t rop);
  // Copies every source pixel whose colour is not `key` (stretched as above).
  bool TransparentBlt(int x, int y, int width, int height, const DC& source, int sx, int sy, int sw, int sh,
                      COLORREF key);

  // Clipping in device pixels. No region removes the clip.
  bool SelectClipRgn(const Region& region);
  bool IntersectClipRect(int left, int top, int right, int bottom);
  // A rectangle that every clip is cut to, whatever region is selected
  // later (null: none): the part of a shared bitmap one drawing thread owns.
  void SetBoundsRect(const RECT* rect);
  // The smallest rectangle holding every pixel that drawing may change now
  // (surface, bounds and clip); false when there is none.
  bool GetClipBox(RECT& rect) const;

  // LOGPIXELSX/Y; HORZRES/VERTRES: the pixels drawn into (a memory DC: its
  // bitmap); HORZSIZE/VERTSIZE in mm; PHYSICALWIDTH/HEIGHT and
  // PHYSICALOFFSETX/Y for printers (0 elsewhere); 0 for other indexes.
  int GetDeviceCaps(int index) const;

  // Internal to the drawing module and platform/ (see qt_surface.h).
  struct Impl;
  explicit DC(std::unique_ptr<Impl> impl);
  Impl& impl() const { return *impl_; }

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::draw

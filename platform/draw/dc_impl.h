// The state behind a DC (internal to the drawing module).
#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QRegion>
#include <cstdint>

#include "platform/draw/dc.h"
#include "platform/draw/internal.h"

namespace plat::draw {

// Device capabilities that do not follow from the surface size.
struct DeviceCaps {
  int dpiX = 96, dpiY = 96;
  bool printer = false;
  int widthMm = 0, heightMm = 0;  // printers: the printable area
  int physicalWidth = 0, physicalHeight = 0, offsetX = 0, offsetY = 0;
};

// Where dashes stand along the current line: pixels walked since the
// pattern started (MoveTo or the start of a Polyline).
struct DashState {
  int64_t pos = 0;
};

struct DC::Impl {
  enum class Kind { Image, Memory, Page };
  Kind kind = Kind::Memory;
  QImage* image = nullptr;  // Image: the window's backing image, not owned
  QImage page;              // Page: the printer page, composed here
  Bitmap bitmap;            // Memory: the selected bitmap
  DeviceCaps caps;

  Pen pen = Pen::Create(PS_SOLID, 1, RGB(0, 0, 0));
  Brush brush = Brush::Solid(RGB(255, 255, 255));
  Font font;  // made on first use of text
  COLORREF textColor = RGB(0, 0, 0);
  COLORREF bkColor = RGB(255, 255, 255);
  int bkMode = OPAQUE;
  unsigned textAlign = TA_LEFT | TA_TOP;
  int rop2 = R2_COPYPEN;
  int fillMode = ALTERNATE;
  POINT pos{0, 0};
  DashState dash;
  bool hasClip = false;  // the clip region selected by the drawing code
  QRegion clip;
  bool hasSystemClip = false;  // the area a window paints (SetSystemClip)
  QRegion systemClip;
  bool hasBounds = false;  // the part of the surface this DC draws (SetBoundsRect)
  QRect bounds;
  // Last, so that it ends before the pixels it paints go.
  detail::DirectPainter painter;

  // The pixels to draw into; invalid when there are none.
  detail::Surface Lock();
  // Both clips within the surface.
  detail::ClipRects Clip(const detail::Surface& s) const;
  QRegion ClipRegion(const detail::Surface& s) const;
  // The selected font, or the default one (IPAPGothic, 12-pixel characters).
  const Font& CurrentFont();
  // The brush with this DC's colours.
  detail::PaintSource BrushSource(const Brush& b) const;
};

namespace detail {

// One-pixel line from a to b without b, with a pen style and raster operation.
struct LinePaint {
  int style = PS_SOLID;
  uint32_t rgb = 0, bk = 0xFFFFFF;
  bool opaque = false;
  int rop = R2_COPYPEN;
};
void ThinLine(const Surface& s, const ClipRects& clip, POINT a, POINT b, const LinePaint& paint, DashState& dash);
// A segment of a Pen::Mask16 line (both ends, widened).
void MaskLine(const Surface& s, const ClipRects& clip, POINT a, POINT b, const Pen& pen, int rop, DashState& dash);
// Coverage of a wide pen along a polyline (closed: back to the first point).
Coverage WideStroke(const ClipRects& clip, const POINT* points, int count, bool closed, int width);
// Draws a polyline (or the closed outline of a polygon) with the DC's pen.
void StrokePolyline(DC::Impl& dc, const Surface& s, const ClipRects& clip, const POINT* points, int count,
                    bool closed);

}  // namespace detail
}  // namespace plat::draw

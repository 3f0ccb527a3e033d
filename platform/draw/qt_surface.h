// Device contexts over Qt images and paint devices, for the modules inside
// platform/ only (window, print, image). Code above platform/ never sees Qt.
#pragma once

#include <QImage>
#include <QPaintDevice>
#include <QPainter>
#include <QRegion>
#include <memory>

#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "platform/draw/objects.h"

namespace plat::draw {

// A DC that draws straight into `image` (a window's backing image). The
// image must be Format_RGB32, Format_ARGB32 or Format_ARGB32_Premultiplied
// (pixels are written opaque); other formats give null. The image is not
// owned and must outlive the DC; it may be replaced or resized between
// drawing calls, as the DC looks at it anew for each call. The DC reports
// the given resolution (96 dpi unless set) and the image's size.
std::unique_ptr<DC> CreateImageDC(QImage* image, int dpiX = 96, int dpiY = 96);

// A DC for a printer or another paint device. Drawing goes into a white
// page image of the device's size in its own pixels (so the device's
// resolution sets the memory: an A4 page at 300 dpi takes about 35 MB);
// FlushPage paints that image through `painter` (active on the device) and
// whitens it for the next page. Device capabilities come from the device:
// resolution, printable size in pixels and millimetres, and for paged
// devices the full page and the printable area's offsets. Null for a
// device without a size.
std::unique_ptr<DC> CreatePaintDeviceDC(QPaintDevice* device);
void FlushPage(DC& dc, QPainter& painter);

// The area a window paints (its invalid region), which every drawing of the
// DC is clipped to besides the clip the drawing code selects; null removes it.
void SetSystemClip(DC& dc, const QRegion* region);

// Regions to and from Qt (window shapes, paint areas).
Region RegionFromQRegion(const QRegion& region);
QRegion ToQRegion(const Region& region);

// Copies between bitmaps and Qt images (the bitmap from an image is a
// 24-bit DIB section).
QImage BitmapToQImage(const Bitmap& bitmap);
Bitmap BitmapFromQImage(const QImage& image);

}  // namespace plat::draw

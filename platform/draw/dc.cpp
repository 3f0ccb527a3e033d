// Device contexts: creation, selection, state, pixels, clipping and device
// capabilities.
#include "platform/draw/dc.h"

#include <QPagedPaintDevice>
#include <cmath>
#include <utility>

#include "platform/draw/dc_impl.h"
#include "platform/draw/font_data.h"
#include "platform/draw/qt_surface.h"

namespace plat::draw {

using detail::Access;

// Gives a view of the live pixels, not a copy: the image for Image and Page, the selected bitmap
// for Memory. QImage::bits() first detaches an image that shares its data, so the address can
// change between calls; take a new surface for each operation and test Valid() before using it.
detail::Surface DC::Impl::Lock() {
  QImage* target = kind == Kind::Image ? image : kind == Kind::Page ? &page : nullptr;
  if (target != nullptr) {
    QImage::Format f = target->format();
    if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied) return {};
    // RGB32 images keep alpha 0xFF; the others may hold any alpha.
    return detail::Surface{detail::Format::Xrgb32, target->bits(), target->width(), target->height(),
                           target->bytesPerLine(), f == QImage::Format_RGB32};
  }
  detail::BitmapData* data = Access::Data(bitmap);
  return data ? data->AsSurface() : detail::Surface{};
}

// The clips are kept apart and only intersected here, so changing one leaves the others in force.
// The flags tell "no clip" from "an empty clip": an empty region whose flag is set hides
// everything.
QRegion DC::Impl::ClipRegion(const detail::Surface& s) const {
  QRegion region(0, 0, s.width, s.height);
  if (hasClip) region &= clip;
  if (hasSystemClip) region &= systemClip;
  if (hasBounds) region &= bounds;
  return region;
}

detail::ClipRects DC::Impl::Clip(const detail::Surface& s) const {
  // With no clip set, the null region spares building a QRegion for each drawing call.
  if (!hasClip && !hasSystemClip && !hasBounds) return detail::ClipRects(s, nullptr);
  QRegion region = ClipRegion(s);
  return detail::ClipRects(s, &region);
}

// The default font is made at first use, so a DC that never handles text does not create one.
const Font& DC::Impl::CurrentFont() {
  if (!font) font = Font::Create(FontSpec{-12, 0, 0, 0, FW_NORMAL, false, false, "MS UI Gothic"});
  return font;
}

// Joins the brush's own settings with the DC's colours and background mode as they are at this
// moment. The pattern is a plain pointer to the brush's bitmap data, so the brush must outlive the
// result.
detail::PaintSource DC::Impl::BrushSource(const Brush& b) const {
  detail::PaintSource s;
  s.kind = b.GetKind();
  s.rgb = detail::ToRgb(b.Color());
  s.bk = detail::ToRgb(bkColor);
  s.fg = detail::ToRgb(textColor);
  s.opaque = bkMode == OPAQUE;
  s.hatch = b.HatchStyle();
  s.pattern = Access::Data(b.PatternBitmap());
  return s;
}

DC::DC(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
DC::~DC() = default;

std::unique_ptr<DC> DC::CreateMemory(const DC* like) {
  auto impl = std::make_unique<Impl>();
  impl->kind = Impl::Kind::Memory;
  impl->bitmap = Bitmap::CreateMonochrome(1, 1);
  if (like != nullptr) {
    impl->caps = like->impl_->caps;
    // The copied resolution stays, but a memory DC must not pass for a printer: GetDeviceCaps then
    // derives its size in millimetres from the selected bitmap and reports no page margins.
    impl->caps.printer = false;
  }
  return std::make_unique<DC>(std::move(impl));
}

std::unique_ptr<DC> DC::CreateImage(int width, int height, int dpiX, int dpiY) {
  if (width <= 0 || height <= 0) return nullptr;
  auto impl = std::make_unique<Impl>();
  impl->kind = Impl::Kind::Image;
  // The image lives in the DC's own state, which stays where it is.
  impl->page = QImage(width, height, QImage::Format_RGB32);
  if (impl->page.isNull()) return nullptr;
  impl->page.fill(Qt::white);
  impl->image = &impl->page;
  // A resolution of zero or less becomes 96, which also keeps GetDeviceCaps from dividing by zero.
  impl->caps.dpiX = dpiX > 0 ? dpiX : 96;
  impl->caps.dpiY = dpiY > 0 ? dpiY : 96;
  return std::make_unique<DC>(std::move(impl));
}

std::unique_ptr<DC> CreateImageDC(QImage* image, int dpiX, int dpiY) {
  if (image == nullptr) return nullptr;
  QImage::Format f = image->format();
  if (f != QImage::Format_RGB32 && f != QImage::Format_ARGB32 && f != QImage::Format_ARGB32_Premultiplied)
    return nullptr;
  auto impl = std::make_unique<DC::Impl>();
  impl->kind = DC::Impl::Kind::Image;
  // Only the pointer is kept, so the caller's image must stay alive, at the same address, as long
  // as the DC is used.
  impl->image = image;
  impl->caps.dpiX = dpiX > 0 ? dpiX : 96;
  impl->caps.dpiY = dpiY > 0 ? dpiY : 96;
  return std::make_unique<DC>(std::move(impl));
}

// Drawing goes to a white image of the device's size and reaches the device only through
// FlushPage. The device is read here for its measures and not kept.
std::unique_ptr<DC> CreatePaintDeviceDC(QPaintDevice* device) {
  if (device == nullptr || device->width() <= 0 || device->height() <= 0) return nullptr;
  auto impl = std::make_unique<DC::Impl>();
  impl->kind = DC::Impl::Kind::Page;
  impl->page = QImage(device->width(), device->height(), QImage::Format_RGB32);
  if (impl->page.isNull()) return nullptr;
  impl->page.fill(Qt::white);
  DeviceCaps& caps = impl->caps;
  caps.printer = true;
  caps.dpiX = device->logicalDpiX();
  caps.dpiY = device->logicalDpiY();
  caps.widthMm = device->widthMM();
  caps.heightMm = device->heightMM();
  caps.physicalWidth = device->width();
  caps.physicalHeight = device->height();
  // A paged device knows its whole sheet as well as its printable part. The offsets are the
  // distance between their corners: a sheet starting at 0 with a printable area starting at 118
  // gives an offset of 118 pixels.
  if (auto* paged = dynamic_cast<QPagedPaintDevice*>(device)) {
    QPageLayout layout = paged->pageLayout();
    QRect full = layout.fullRectPixels(caps.dpiX), paint = layout.paintRectPixels(caps.dpiX);
    caps.physicalWidth = full.width();
    caps.physicalHeight = full.height();
    caps.offsetX = paint.left() - full.left();
    caps.offsetY = paint.top() - full.top();
  }
  return std::make_unique<DC>(std::move(impl));
}

void FlushPage(DC& dc, QPainter& painter) {
  DC::Impl& d = dc.impl();
  if (d.kind != DC::Impl::Kind::Page) return;
  painter.drawImage(QPoint(0, 0), d.page);
  // Back to white, so the next page does not start with this one's drawing.
  d.page.fill(Qt::white);
}

void SetSystemClip(DC& dc, const QRegion* region) {
  DC::Impl& d = dc.impl();
  // Held apart from the clip set through SelectClipRgn, so a caller that replaces or removes its
  // own clip still cannot draw outside this one.
  d.hasSystemClip = region != nullptr;
  d.systemClip = region ? *region : QRegion();
}

Region RegionFromQRegion(const QRegion& region) { return Access::Wrap(region); }

QRegion ToQRegion(const Region& region) {
  const detail::RegionData* data = Access::Data(region);
  return data ? data->region : QRegion();
}

// Returns the pen that was selected, for the caller to put back later. An empty pen changes
// nothing and comes back as an empty pen; brushes, fonts and bitmaps follow the same rule.
Pen DC::SelectPen(const Pen& pen) {
  if (!pen) return Pen{};
  return std::exchange(impl_->pen, pen);
}

Brush DC::SelectBrush(const Brush& brush) {
  if (!brush) return Brush{};
  return std::exchange(impl_->brush, brush);
}

Font DC::SelectFont(const Font& font) {
  if (!font) return Font{};
  // Going through CurrentFont makes the default font if none was selected yet, so even the first
  // call returns a font that can be selected again.
  Font previous = impl_->CurrentFont();
  impl_->font = font;
  return previous;
}

Bitmap DC::SelectBitmap(const Bitmap& bitmap) {
  if (!bitmap || impl_->kind != Impl::Kind::Memory) return Bitmap{};
  // Reset before the exchange, so that the painter does not carry on with the bitmap being taken
  // out.
  impl_->painter.Reset();
  return std::exchange(impl_->bitmap, bitmap);
}

// The top byte is dropped, so the stored value is a plain colour: 0x01123456 becomes 0x00123456.
COLORREF DC::SetTextColor(COLORREF color) { return std::exchange(impl_->textColor, color & 0xFFFFFF); }
COLORREF DC::SetBkColor(COLORREF color) { return std::exchange(impl_->bkColor, color & 0xFFFFFF); }
int DC::SetBkMode(int mode) {
  // An unknown mode leaves the state alone. The 0 cannot be mistaken for an earlier mode, as
  // TRANSPARENT is 1 and OPAQUE is 2.
  if (mode != TRANSPARENT && mode != OPAQUE) return 0;
  return std::exchange(impl_->bkMode, mode);
}
unsigned DC::SetTextAlign(unsigned align) { return std::exchange(impl_->textAlign, align); }
int DC::SetROP2(int rop) {
  if (rop != R2_COPYPEN && rop != R2_XORPEN && rop != R2_NOT) return 0;
  return std::exchange(impl_->rop2, rop);
}
int DC::SetPolyFillMode(int mode) {
  if (mode != ALTERNATE && mode != WINDING) return 0;
  return std::exchange(impl_->fillMode, mode);
}

COLORREF DC::SetPixel(int x, int y, COLORREF color) {
  detail::Surface s = impl_->Lock();
  if (!s.Valid() || !impl_->Clip(s).Contains(x, y)) return CLR_INVALID;
  s.Put(x, y, detail::ToRgb(color));
  // Read back rather than echoed, as the surface may not hold the exact colour: a monochrome
  // bitmap answers black or white.
  return detail::ToColorRef(s.Get(x, y));
}

COLORREF DC::GetPixel(int x, int y) const {
  detail::Surface s = impl_->Lock();
  // A pixel outside the clip counts as outside the DC, even where the surface has one.
  if (!s.Valid() || !impl_->Clip(s).Contains(x, y)) return CLR_INVALID;
  return detail::ToColorRef(s.Get(x, y));
}

bool DC::SelectClipRgn(const Region& region) {
  const detail::RegionData* data = Access::Data(region);
  // A null region removes the clip, while a region that exists but is empty clips everything away.
  impl_->hasClip = data != nullptr;
  impl_->clip = data ? data->region : QRegion();
  return true;
}

bool DC::IntersectClipRect(int left, int top, int right, int bottom) {
  // The right and bottom edges are exclusive here but inclusive in QRect, hence the - 1: left 10
  // and right 20 cover columns 10 to 19. A reversed or empty rectangle becomes an empty QRect,
  // which leaves nothing to draw on.
  QRect r = right > left && bottom > top ? QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)) : QRect();
  // Without a clip yet, the rectangle itself becomes the clip; intersecting with the unset, empty
  // region would hide everything.
  impl_->clip = impl_->hasClip ? impl_->clip.intersected(r) : QRegion(r);
  impl_->hasClip = true;
  return true;
}

void DC::SetBoundsRect(const RECT* rect) {
  // Null lifts the bounds, but an empty rectangle keeps them in force and hides all drawing.
  impl_->hasBounds = rect != nullptr;
  impl_->bounds = rect != nullptr && rect->right > rect->left && rect->bottom > rect->top
                      ? QRect(QPoint(rect->left, rect->top), QPoint(rect->right - 1, rect->bottom - 1))
                      : QRect();
}

bool DC::GetClipBox(RECT& rect) const {
  const detail::Surface s = impl_->Lock();
  if (!s.Valid()) return false;
  const QRect box = impl_->ClipRegion(s).boundingRect();
  if (box.isEmpty()) return false;
  // QRect's right and bottom are the last pixels inside, so 1 is added for RECT's exclusive edges:
  // columns 0 to 99 give right = 100. When the call returns false, rect is left as it was.
  rect = RECT{box.left(), box.top(), box.right() + 1, box.bottom() + 1};
  return true;
}

int DC::GetDeviceCaps(int index) const {
  const DeviceCaps& c = impl_->caps;
  detail::Surface s = impl_->Lock();
  // Pixels to millimetres at 25.4 mm to the inch, rounded: 960 pixels at 96 dpi are 254 mm.
  auto mm = [](int pixels, int dpi) { return static_cast<int>(std::lround(pixels * 25.4 / dpi)); };
  switch (index) {
    case LOGPIXELSX: return c.dpiX;
    case LOGPIXELSY: return c.dpiY;
    // The size of the current surface, so for a memory DC it changes with the selected bitmap and
    // is 1 for a fresh one.
    case HORZRES: return s.width;
    case VERTRES: return s.height;
    case HORZSIZE: return c.printer ? c.widthMm : mm(s.width, c.dpiX);
    case VERTSIZE: return c.printer ? c.heightMm : mm(s.height, c.dpiY);
    case PHYSICALWIDTH: return c.printer ? c.physicalWidth : 0;
    case PHYSICALHEIGHT: return c.printer ? c.physicalHeight : 0;
    case PHYSICALOFFSETX: return c.printer ? c.offsetX : 0;
    case PHYSICALOFFSETY: return c.printer ? c.offsetY : 0;
    default: return 0;
  }
}

}  // namespace plat::draw

// Bitmaps: creation, pixel access and BMP files through Qt image I/O.
#include "platform/draw/bitmap.h"

#include <unistd.h>

#include <QImage>
#include <QString>
#include <atomic>
#include <cstdio>
#include <string>

#include "platform/draw/dc_impl.h"
#include "platform/draw/qt_surface.h"
#include "platform/fs/fs.h"

namespace plat::draw {

using detail::Access;
using detail::Format;

Bitmap Bitmap::CreateDibSection(int width, int height) {
  return Bitmap(detail::NewBitmapData(Format::Bgr24Up, width, height));
}

// The format follows the surface the DC holds now. A DC holding a 24-bit DIB section gets a 32-bit
// bitmap here, not another DIB section, so Bits() on the result is null; a DC with no valid
// surface also counts as colour.
Bitmap Bitmap::CreateCompatible(const DC& dc, int width, int height) {
  detail::Surface s = dc.impl().Lock();
  Format format = s.Valid() && s.format == Format::Mono8 ? Format::Mono8 : Format::Xrgb32;
  return Bitmap(detail::NewBitmapData(format, width, height));
}

Bitmap Bitmap::CreateMonochrome(int width, int height) {
  return Bitmap(detail::NewBitmapData(Format::Mono8, width, height));
}

int Bitmap::Width() const { return data_ ? data_->width : 0; }
int Bitmap::Height() const { return data_ ? data_->height : 0; }
bool Bitmap::IsMonochrome() const { return data_ && data_->format == Format::Mono8; }
bool Bitmap::IsDibSection() const { return data_ && data_->format == Format::Bgr24Up; }

uint8_t* Bitmap::Bits() { return IsDibSection() ? data_->bits.data() : nullptr; }
const uint8_t* Bitmap::Bits() const { return IsDibSection() ? data_->bits.data() : nullptr; }
int Bitmap::Stride() const { return IsDibSection() ? static_cast<int>(data_->stride) : 0; }

COLORREF Bitmap::GetPixel(int x, int y) const {
  if (!data_ || x < 0 || y < 0 || x >= data_->width || y >= data_->height) return CLR_INVALID;
  return detail::ToColorRef(data_->AsSurface().Get(x, y));
}

QImage BitmapToQImage(const Bitmap& bitmap) {
  detail::BitmapData* data = Access::Data(bitmap);
  if (data == nullptr) return QImage();
  QImage image(data->width, data->height, QImage::Format_RGB32);
  detail::Surface s = data->AsSurface();
  for (int y = 0; y < data->height; ++y) {
    // Format_RGB32 expects 0xFF in the top byte of each pixel, hence the last argument. Row y
    // counts from the top of the picture in both images, even when the bitmap's rows lie bottom-up
    // in memory.
    detail::ReadRow(s, y, 0, data->width, nullptr, reinterpret_cast<uint32_t*>(image.scanLine(y)), 0xFF000000u);
  }
  return image;
}

Bitmap BitmapFromQImage(const QImage& image) {
  if (image.isNull()) return Bitmap();
  // After this conversion each scan line can be read as 32-bit pixels, whatever the depth of the
  // source image.
  QImage rgb = image.convertToFormat(QImage::Format_RGB32);
  Bitmap bitmap = Bitmap::CreateDibSection(rgb.width(), rgb.height());
  detail::BitmapData* data = Access::Data(bitmap);
  // A size that CreateDibSection refuses ends here as no bitmap.
  if (data == nullptr) return Bitmap();
  detail::Surface s = data->AsSurface();
  for (int y = 0; y < rgb.height(); ++y) {
    detail::WriteRow(s, y, 0, rgb.width(), reinterpret_cast<const uint32_t*>(rgb.constScanLine(y)));
  }
  return bitmap;
}

Bitmap Bitmap::LoadBmp(std::string_view path) {
  std::string native = plat::fs::ToNative(path);
  QImage image;
  // Naming the format keeps Qt to its BMP reader, so a file of another image type fails to load.
  if (native.empty() || !image.load(QString::fromStdString(native), "BMP")) return Bitmap();
  return BitmapFromQImage(image);
}

bool Bitmap::SaveBmp(std::string_view path) const {
  if (!data_) return false;
  std::string native = plat::fs::ToNative(path);
  if (native.empty()) return false;
  static std::atomic<unsigned> counter{0};
  // The process id separates programs saving to the same target, and the counter separates saves
  // within this one. The file sits beside the target, as in "a.bmp.4321.0.tmp", so the rename
  // stays within one file system.
  std::string temp = native + "." + std::to_string(::getpid()) + "." + std::to_string(counter++) + ".tmp";
  QImage image = BitmapToQImage(*this).convertToFormat(QImage::Format_RGB888);
  if (!image.save(QString::fromStdString(temp), "BMP")) {
    std::remove(temp.c_str());
    return false;
  }
  // The rename replaces an existing target in one step, so a reader finds either the old file or
  // the complete new one.
  if (std::rename(temp.c_str(), native.c_str()) != 0) {
    std::remove(temp.c_str());
    return false;
  }
  return true;
}

}  // namespace plat::draw

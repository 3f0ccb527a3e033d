// Icons: .ico files read through Qt image I/O, kept in a table by id.
#include "platform/controls/icon.h"

#include <QImage>
#include <QImageReader>
#include <QString>
#include <cstdlib>
#include <map>
#include <mutex>

#include "platform/draw/dc.h"
#include "platform/fs/fs.h"

namespace plat::ctl {

namespace {

// Decodes .ico pictures into ARGB32 images and keeps them in one table for the whole process, so
// that callers hold only a number. Loading decodes without the lock and takes it just to assign an
// id and store the picture. Size queries and drawing go through Find, which copies the image
// object under the lock; Qt shares the pixel data between copies, so a picture being drawn
// outlives a DestroyIcon on another thread.
struct IconTable {
  std::mutex m;
  HICON next = 1;
  std::map<HICON, QImage> icons;  // ARGB32
};

IconTable& Table() {
  static auto* table = new IconTable;  // never destroyed: any thread may ask at exit
  return *table;
}

QImage Find(HICON icon) {
  IconTable& t = Table();
  std::lock_guard lock(t.m);
  auto it = t.icons.find(icon);
  return it != t.icons.end() ? it->second : QImage();
}

}  // namespace

HICON LoadIconFromFile(std::string_view path, int size) {
  const std::string native = fs::ToNative(path);
  if (native.empty()) return 0;
  QImageReader reader(QString::fromStdString(native), "ICO");
  QImage best;
  int bestScore = -1;
  // At least one read is tried, even when the reader reports no images.
  for (int i = 0; i < std::max(1, reader.imageCount()); ++i) {
    if (i > 0 && !reader.jumpToImage(i)) break;
    QImage image = reader.read();
    if (image.isNull()) continue;
    // Only the width is compared, and a tie keeps the earlier image: for size 32, widths 16 and 48
    // both score 16, so whichever comes first stays.
    const int score = size <= 0 ? 0 : std::abs(image.width() - size);
    if (bestScore < 0 || score < bestScore) {
      best = image;
      bestScore = score;
    }
    if (size <= 0) break;
  }
  if (best.isNull()) return 0;
  IconTable& t = Table();
  std::lock_guard lock(t.m);
  const HICON id = t.next++;
  t.icons[id] = best.convertToFormat(QImage::Format_ARGB32);
  return id;
}

bool DestroyIcon(HICON icon) {
  IconTable& t = Table();
  std::lock_guard lock(t.m);
  return t.icons.erase(icon) > 0;
}

bool GetIconSize(HICON icon, int* width, int* height) {
  const QImage image = Find(icon);
  if (image.isNull()) return false;
  if (width != nullptr) *width = image.width();
  if (height != nullptr) *height = image.height();
  return true;
}

bool DrawIcon(draw::DC& dc, int x, int y, HICON icon) {
  const QImage image = Find(icon);
  if (image.isNull()) return false;
  for (int row = 0; row < image.height(); ++row) {
    const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(row));
    for (int col = 0; col < image.width(); ++col) {
      // There is no blending: alpha 127 leaves the DC's pixel, 128 replaces it.
      if (qAlpha(line[col]) >= 128) dc.SetPixel(x + col, y + row, RGB(qRed(line[col]), qGreen(line[col]), qBlue(line[col])));
    }
  }
  return true;
}

}  // namespace plat::ctl

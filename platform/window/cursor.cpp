// Cursors: the standard shapes and cursors read from .cur and .ico files.
#include <QCursor>
#include <QImage>
#include <QPixmap>
#include <map>
#include <mutex>

#include "platform/fs/fs.h"
#include "platform/window/cursor.h"
#include "platform/window/window_impl.h"

namespace plat {

namespace {

struct CursorEntry {
  QCursor cursor;
  POINT hotSpot;
  // Set for standard shapes; DestroyCursor then reports success but keeps the entry.
  bool shared;
};

// m guards the maps and next. Add takes it itself, and std::mutex is not recursive, so a caller
// must release m before calling Add.
struct CursorTable {
  std::mutex m;
  std::map<HCURSOR, CursorEntry> entries;
  std::map<unsigned, HCURSOR> standard;
  HCURSOR next = 1;

  HCURSOR Add(CursorEntry entry) {
    std::lock_guard lock(m);
    const HCURSOR id = next++;
    entries.emplace(id, std::move(entry));
    return id;
  }
};

// Never destroyed: its cursors must not outlive Qt at process exit.
CursorTable& Table() {
  static auto* table = new CursorTable;
  return *table;
}

// Little-endian; at + 1 must lie inside data. The casts to unsigned char keep a byte such as F0
// from turning negative: F0 01 gives 0x01F0, 496.
unsigned Read16(const std::string& data, std::size_t at) {
  return static_cast<unsigned char>(data[at]) | (static_cast<unsigned>(static_cast<unsigned char>(data[at + 1])) << 8);
}

// The icon directory both file kinds start with: reserved 0, type (1 icon,
// 2 cursor), count, then 16-byte entries; a cursor's first entry keeps its
// hot spot where an icon keeps planes and bit count.
bool CheckDirectory(const std::string& data, unsigned type) {
  // The size test comes first because the reads after it do no bounds check. These 22 bytes also
  // cover the hot spot fields at offsets 10 and 12, which LoadCursorFromFile reads.
  return data.size() >= 6 + 16 && Read16(data, 0) == 0 && Read16(data, 2) == type && Read16(data, 4) >= 1;
}

QImage FirstImage(const std::string& data) {
  return QImage::fromData(reinterpret_cast<const uchar*>(data.data()), static_cast<int>(data.size()), "ICO");
}

}  // namespace

HCURSOR LoadStandardCursor(unsigned idc) {
  Qt::CursorShape shape;
  switch (idc) {
    case IDC_ARROW: shape = Qt::ArrowCursor; break;
    case IDC_IBEAM: shape = Qt::IBeamCursor; break;
    case IDC_WAIT: shape = Qt::WaitCursor; break;
    case IDC_CROSS: shape = Qt::CrossCursor; break;
    case IDC_SIZEWE: shape = Qt::SizeHorCursor; break;
    case IDC_SIZENS: shape = Qt::SizeVerCursor; break;
    case IDC_SIZENWSE: shape = Qt::SizeFDiagCursor; break;
    case IDC_SIZENESW: shape = Qt::SizeBDiagCursor; break;
    case IDC_SIZEALL: shape = Qt::SizeAllCursor; break;
    case IDC_HAND: shape = Qt::PointingHandCursor; break;
    default: return 0;
  }
  CursorTable& t = Table();
  {
    std::lock_guard lock(t.m);
    auto it = t.standard.find(idc);
    if (it != t.standard.end()) return it->second;
  }
  // The lock was released above because Add locks the table. emplace keeps an id already recorded
  // for idc, so the recorded id is returned even if another call got there first.
  const HCURSOR id = t.Add(CursorEntry{QCursor(shape), POINT{0, 0}, true});
  std::lock_guard lock(t.m);
  return t.standard.emplace(idc, id).first->second;
}

HCURSOR LoadCursorFromFile(std::string_view path) {
  std::string data;
  if (!fs::ReadFile(path, data) || !CheckDirectory(data, 2)) return 0;
  const QImage image = FirstImage(data);
  if (image.isNull()) return 0;
  // The header's hot spot is clamped into the decoded image: x 40 in an image 32 wide becomes 31.
  // The null test above ensures a width and height of at least 1, so the upper bound is never
  // negative.
  const int x = std::min(static_cast<int>(Read16(data, 6 + 4)), image.width() - 1);
  const int y = std::min(static_cast<int>(Read16(data, 6 + 6)), image.height() - 1);
  return Table().Add(CursorEntry{QCursor(QPixmap::fromImage(image), x, y), POINT{x, y}, false});
}

HCURSOR LoadIconCursorFromFile(std::string_view path) {
  std::string data;
  if (!fs::ReadFile(path, data) || !CheckDirectory(data, 1)) return 0;
  const QImage image = FirstImage(data);
  if (image.isNull()) return 0;
  const POINT hot{image.width() / 2, image.height() / 2};
  return Table().Add(CursorEntry{QCursor(QPixmap::fromImage(image), hot.x, hot.y), hot, false});
}

// Widgets that already show the cursor keep it, since setCursor stored their own copy of the
// QCursor.
bool DestroyCursor(HCURSOR cursor) {
  CursorTable& t = Table();
  std::lock_guard lock(t.m);
  auto it = t.entries.find(cursor);
  if (it == t.entries.end()) return false;
  if (!it->second.shared) t.entries.erase(it);
  return true;
}

// On failure *hotSpot is left untouched. A standard shape reports 0, 0, the value
// LoadStandardCursor stored.
bool GetCursorHotSpot(HCURSOR cursor, POINT* hotSpot) {
  CursorTable& t = Table();
  std::lock_guard lock(t.m);
  auto it = t.entries.find(cursor);
  if (it == t.entries.end() || hotSpot == nullptr) return false;
  *hotSpot = it->second.hotSpot;
  return true;
}

namespace input {

// widget must not be null. An id absent from the table, such as a destroyed one, leaves the
// widget's cursor as it was.
void ApplyCursor(QWidget* widget, HCURSOR cursor) {
  if (cursor == 0) {
    widget->setCursor(Qt::BlankCursor);
    return;
  }
  CursorTable& t = Table();
  std::lock_guard lock(t.m);
  auto it = t.entries.find(cursor);
  if (it != t.entries.end()) widget->setCursor(it->second.cursor);
}

}  // namespace input

}  // namespace plat

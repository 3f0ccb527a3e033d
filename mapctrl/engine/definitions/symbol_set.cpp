/*
 * Loads symbol pictures with an index from ids to cells, and paints single symbols from them.
 * LoadFile parses the index, loads both pictures and turns key-coloured pixels transparent, all on
 * a private SymbolData that is then swapped in under the mutex. DrawSymbol takes a Snapshot, looks
 * up the cell and either copies it with two blits or, for other sizes and colour modes, fills one
 * rectangle for each opaque pixel.
 */
#include "mapctrl/engine/definitions/symbol_set.h"

#include <cmath>
#include <new>
#include <utility>

#include "mapctrl/engine/definitions/definition_text.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"

using namespace plat::literals;
using plat::draw::Bitmap;
using plat::draw::Brush;
using plat::draw::DC;

namespace {

void ReportUnreadable(std::string_view path) {
  std::string text(path);
  text += "の読み込みに失敗しました"_sjv;
  plat::MessageBox(0, text, "Error Message", MB_OK);
}

// A failure is reported but does not stop the load: the empty bitmap is stored, and DrawSymbol
// then paints nothing.
Bitmap LoadPicture(std::string_view path) {
  Bitmap picture = Bitmap::LoadBmp(path);
  if (!picture) ReportUnreadable(path);
  return picture;
}

// Rows are addressed bottom-up: in a picture 24 high, y = 0 is the row at index 23. Each pixel
// takes 3 bytes, so x = 5 starts at byte 15. There is no bounds check; the caller keeps x and y
// inside the bitmap and Bits() non-null.
void PutPixel(Bitmap& bitmap, int x, int y, uint8_t blue, uint8_t green, uint8_t red) {
  uint8_t* p = bitmap.Bits() + static_cast<std::ptrdiff_t>(bitmap.Height() - 1 - y) * bitmap.Stride() + 3 * x;
  p[0] = blue;
  p[1] = green;
  p[2] = red;
}

// Pixels of the key colour in the colour picture become transparent: black
// in the colour picture and white in the mask, as the drawing expects.
void ApplyKeyColor(Bitmap& color, Bitmap& mask) {
  if (!color || color.Bits() == nullptr) return;
  const bool hasMask = mask && mask.Bits() != nullptr;
  for (int y = 0; y < color.Height(); ++y) {
    for (int x = 0; x < color.Width(); ++x) {
      if (color.GetPixel(x, y) != kSymbolKeyColor) continue;
      PutPixel(color, x, y, 0, 0, 0);
      // The mask may be missing or smaller than the colour picture, so its own bounds are tested.
      if (hasMask && x < mask.Width() && y < mask.Height()) PutPixel(mask, x, y, 255, 255, 255);
    }
  }
}

}  // namespace

CSymbolSet::CSymbolSet() : data_(std::make_shared<const SymbolData>()) {}
CSymbolSet::~CSymbolSet() = default;

std::shared_ptr<const SymbolData> CSymbolSet::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return data_;
}

int CSymbolSet::Count() const { return static_cast<int>(Snapshot()->pairs.size()); }

int CSymbolSet::LoadFile(std::string_view indexPath, std::string_view colorPath, std::string_view maskPath) {
  if (indexPath.empty()) return 5;
  if (!plat::fs::Exists(indexPath)) return 6;
  std::string content;
  if (!plat::fs::ReadFile(indexPath, content)) {
    ReportUnreadable(indexPath);
    return 2;
  }
  std::shared_ptr<SymbolData> data;
  try {
    data = std::make_shared<SymbolData>();
    // No line is skipped here, so Count() equals the number of lines split from the index.
    for (std::string_view line : mapdef::SplitLines(content))
      data->pairs.push_back({mapdef::ParseInt(GetCommaField(line, 0)), mapdef::ParseInt(GetCommaField(line, 1))});
    data->folder = plat::fs::WithSlash(plat::fs::DirName(indexPath));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  data->color = LoadPicture(colorPath);
  data->mask = LoadPicture(maskPath);
  // Must come before the swap, since drawing threads read published pictures without a lock.
  ApplyKeyColor(data->color, data->mask);

  // Declared before the lock because locals are destroyed in reverse order: the mutex is released
  // first, then the old pictures.
  std::shared_ptr<const SymbolData> old;
  std::lock_guard<std::mutex> lock(mutex_);
  old = std::exchange(data_, std::move(data));  // freed after the lock, unless a drawing still holds it
  return 0;
}

int CSymbolSet::DrawSymbol(DC& dc, int id, int x, int y, int colorMode, double multiplier,
                           plat::draw::Size* size) const {
  // Set first, so an unknown id or a rejected multiplier leaves 0 x 0.
  if (size != nullptr) *size = plat::draw::Size{0, 0};
  std::shared_ptr<const SymbolData> data = Snapshot();
  const SymbolData::Pair* pair = nullptr;
  for (const SymbolData::Pair& p : data->pairs) {
    // Id 65537 matches an entry with id 1; the first match in file order wins.
    if (static_cast<uint16_t>(p.id) == static_cast<uint16_t>(id)) {
      pair = &p;
      break;
    }
  }
  // A multiplier that is not a sane size draws nothing.
  if (pair == nullptr || !std::isfinite(multiplier) || multiplier <= 0 || multiplier > 1000) return 0;
  const double m = multiplier;
  // Filled in before the picture check, so a known id reports its size even when nothing can be
  // painted. A multiplier of 1.5 gives 27.
  if (size != nullptr) {
    const int side = static_cast<int>(18 * m);
    *size = plat::draw::Size{side, side};
  }
  if (!data->color || !data->mask || pair->cell < 0) return 0;
  // Cell 10 is column 2 of row 1, so its corner is at (48, 24).
  const int cellX = pair->cell % kSymbolCellsPerRow * kSymbolCell;
  const int cellY = pair->cell / kSymbolCellsPerRow * kSymbolCell;

  if (m == 1.0 && colorMode == 0) {
    auto source = DC::CreateMemory(&dc);
    // The mask goes first: AND clears the opaque pixels to black and keeps the rest, then OR puts
    // the colours into the cleared places. In the other order the AND would wipe out the colours.
    source->SelectBitmap(data->mask);
    dc.BitBlt(x - 12, y - 12, kSymbolCell, kSymbolCell, *source, cellX, cellY, SRCAND);
    source->SelectBitmap(data->color);
    dc.BitBlt(x - 12, y - 12, kSymbolCell, kSymbolCell, *source, cellX, cellY, SRCPAINT);
    return 0;
  }
  for (int r = 0; r < kSymbolCell; ++r) {
    for (int c = 0; c < kSymbolCell; ++c) {
      // Only exact black in the mask is opaque on this path; any other value is skipped.
      if (data->mask.GetPixel(cellX + c, cellY + r) != RGB(0, 0, 0)) continue;
      COLORREF color = ConvColorMode(data->color.GetPixel(cellX + c, cellY + r), colorMode);
      // A pixel's right edge uses the same formula as its neighbour's left edge, so no gaps open.
      // At 1.5, column 12 covers 0 to 1 and column 13 covers 1 to 3, relative to x. Below 1.0 some
      // rectangles come out empty.
      RECT cell{x + static_cast<int>(m * (c - 12)), y + static_cast<int>(m * (r - 12)),
                x + static_cast<int>(m * (c - 11)), y + static_cast<int>(m * (r - 11))};
      dc.FillRect(cell, Brush::Solid(color));
    }
  }
  return 0;
}

// The host's icon-info and point-list blocks, and the built-in icon strip.
#include <cstring>

#include "mapctrl/engine/frames/le_bytes.h"
#include "mapctrl/engine/marks/simple_overlays_icons.h"
#include "mapctrl/engine/marks/simple_overlays_marks.h"
#include "platform/dialog/resources.h"
#include "platform/draw/dc.h"

using plat::draw::Bitmap;
using plat::draw::Brush;
using plat::draw::DC;

namespace {

// Both blocks' records: four 32-bit integers, a text length, the text.
constexpr std::size_t kRecordHead = 20;

int32_t LoadInt(const uint8_t* p) { return static_cast<int32_t>(LoadLE32(p)); }

// The block's bytes up to its total size; nullopt when the size field is
// missing, smaller than the head, or larger than the bytes at hand.
std::optional<std::span<const uint8_t>> Bounded(std::span<const uint8_t> block, std::size_t head) {
  // The size field itself needs four bytes, so this test has to precede the read.
  if (block.size() < 4) return std::nullopt;
  const uint32_t total = LoadLE32(block.data());
  if (total < head || total > block.size()) return std::nullopt;
  // Bytes beyond the stated total are dropped here, so the record walk ends exactly at the block's
  // own size.
  return block.first(total);
}

// Walks whole records from `from` to the end; calls add(record start,
// text) for each. False when a record runs past the end.
template <typename Add>
bool WalkRecords(std::span<const uint8_t> bytes, std::size_t from, Add add) {
  std::size_t at = from;
  while (at < bytes.size()) {
    if (bytes.size() - at < kRecordHead) return false;
    const uint32_t n = LoadLE32(bytes.data() + at + 16);
    // The length is compared with what remains instead of being added to the position, so a huge
    // value cannot wrap the sum. A length of 0 is valid and makes a record of 20 bytes.
    if (n > bytes.size() - at - kRecordHead) return false;
    add(at, std::string_view(reinterpret_cast<const char*>(bytes.data() + at + kRecordHead), n));
    // Records follow each other without padding: one at 12 with a text of 5 bytes puts the next at
    // 37.
    at += kRecordHead + n;
  }
  return true;
}

}  // namespace

std::optional<IconInfoItems> ParseIconInfoBlock(std::span<const uint8_t> block) {
  const auto bytes = Bounded(block, 12);
  if (!bytes) return std::nullopt;
  const uint8_t* p = bytes->data();
  IconInfoItems out;
  out.refLon = LoadInt(p + 4);
  out.refLat = LoadInt(p + 8);
  // A block holding only its 12-byte head yields no records but still succeeds, whereas one
  // damaged record discards the whole result. The offset counts from the start of the block, which
  // is what ClearDownloadedIcon needs to find the record again.
  const bool whole = WalkRecords(*bytes, 12, [&](std::size_t at, std::string_view text) {
    out.records.push_back({LoadInt(p + at), LoadInt(p + at + 4), LoadInt(p + at + 8), LoadInt(p + at + 12), text, at});
  });
  if (!whole) return std::nullopt;
  return out;
}

std::optional<std::vector<PointListItem>> ParsePointListBlock(std::span<const uint8_t> block) {
  const auto bytes = Bounded(block, 4);
  if (!bytes) return std::nullopt;
  const uint8_t* p = bytes->data();
  std::vector<PointListItem> out;
  const bool whole = WalkRecords(*bytes, 4, [&](std::size_t at, std::string_view name) {
    out.push_back({LoadInt(p + at), LoadInt(p + at + 4), LoadInt(p + at + 8), LoadInt(p + at + 12), name});
  });
  if (!whole) return std::nullopt;
  return out;
}

void ClearDownloadedIcon(std::span<uint8_t> block, const IconInfoItem& record) {
  // The record must come from a parse of this same block layout. For offset 12 the bytes 24 to 27
  // are zeroed, which are the fourth integer as ParseIconInfoBlock reads it; the others stay.
  if (record.offset + 16 > block.size()) return;
  std::memset(block.data() + record.offset + 12, 0, 4);
}

IconStrip BuildIconStrip(const Bitmap& picture) {
  const int width = kIconCellSize * kIconStripCells, height = kIconCellSize;
  if (!picture || picture.Width() < width || picture.Height() < height) return {};
  IconStrip strip{Bitmap::CreateDibSection(width, height), Bitmap::CreateMonochrome(width, height)};
  if (!strip) return {};
  auto maskDc = DC::CreateMemory();
  maskDc->SelectBitmap(strip.mask);
  // The mask starts all black, meaning opaque, and the loop turns just the key-coloured pixels
  // white. Those pixels become black in the colour bitmap, the usual pairing for masked drawing
  // with AND and OR.
  maskDc->FillRect(RECT{0, 0, width, height}, Brush::Solid(RGB(0, 0, 0)));
  uint8_t* bits = strip.colour.Bits();
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      COLORREF c = picture.GetPixel(x, y);
      if (c == kMarkKeyColour) {
        maskDc->SetPixel(x, y, RGB(255, 255, 255));
        c = RGB(0, 0, 0);
      }
      // Rows are stored bottom-up, so y = 0 goes to the last row in memory. The stride is used for
      // the step because DIB rows are padded to four bytes; each pixel is three bytes in the order
      // blue, green, red.
      uint8_t* px = bits + static_cast<std::size_t>(height - 1 - y) * strip.colour.Stride() + 3 * x;
      px[0] = GetBValue(c);
      px[1] = GetGValue(c);
      px[2] = GetRValue(c);
    }
  }
  // A bitmap can be selected into only one device context at a time, so the mask is released
  // before the strip is handed out.
  maskDc->SelectBitmap(Bitmap());
  return strip;
}

IconStrip LoadIconStrip() { return BuildIconStrip(plat::dlg::LoadResourceBitmap(kIconStripResource)); }

// Indexes 1 to 12 map to their own cell and 10000 upwards share cell 13. Everything else,
// including 0, negative values and 13 to 9999, falls to cell 0.
int IconStripCell(int32_t iconIndex) {
  if (iconIndex >= 1 && iconIndex <= 12) return iconIndex;
  if (iconIndex >= 10000) return 13;
  return 0;
}

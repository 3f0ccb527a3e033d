// Reading the polygon section of an administrative frame file.
#include "mapctrl/engine/frames/admin_polygons.h"

#include <algorithm>
#include <cmath>

#include "mapctrl/engine/frames/le_bytes.h"

namespace {

constexpr std::size_t kSectionHead = 16;
constexpr std::size_t kPolygonHead = 10;

// Reads the rings of a polygon from [pos, end). False when one runs past end.
bool ReadRings(const uint8_t* s, std::size_t pos, std::size_t end, AdminPolygon& poly) {
  // The caller guarantees pos <= end, and each read below is checked before pos moves, so end -
  // pos never wraps around as an unsigned value.
  for (int r = 0; r < poly.RingCount(); ++r) {
    if (end - pos < 2) return false;
    const uint16_t head = LoadLE16(s + pos);
    pos += 2;
    const std::size_t count = head & 0x3FFF;
    poly.ringSizes.push_back(static_cast<uint16_t>(count));
    if (count == 0) continue;
    // A head of 0x4003 means three absolute points in 12 bytes. A head of 0x0003 means three
    // points in 8 bytes: one full point, then two delta pairs.
    if ((head & 0xC000) != 0) {
      if ((end - pos) / 4 < count) return false;
      for (std::size_t i = 0; i < count; ++i, pos += 4)
        poly.points.push_back({LoadLE16(s + pos), LoadLE16(s + pos + 2)});
      continue;
    }
    // The empty ring was skipped above, so count - 1 cannot wrap.
    if (end - pos < 4 || (end - pos - 4) / 2 < count - 1) return false;
    uint16_t x = LoadLE16(s + pos), y = LoadLE16(s + pos + 2);
    pos += 4;
    poly.points.push_back({x, y});
    for (std::size_t i = 1; i < count; ++i, pos += 2) {
      // The delta is sign-extended and the sum is cut back to 16 bits, so 5 with a delta byte of
      // 0xFA (-6) becomes 65535.
      x = static_cast<uint16_t>(x + static_cast<int8_t>(s[pos]));
      y = static_cast<uint16_t>(y + static_cast<int8_t>(s[pos + 1]));
      poly.points.push_back({x, y});
    }
  }
  return true;
}

}  // namespace

int CAdminPolygons::Load(const uint8_t* section, std::size_t size) {
  Clear();
  if (section == nullptr) return 0;
  if (size < kSectionHead) return 3;
  for (int i = 0; i < 4; ++i) head_[i] = LoadLE32(section + 4 * i);
  const unsigned count = head_[1] >> 16;
  std::size_t pos = kSectionHead;
  for (unsigned n = 0; n < count; ++n) {
    AdminPolygon poly;
    std::size_t length = 0;
    bool ok = size - pos >= kPolygonHead;
    if (ok) {
      poly.kept0 = LoadLE16(section + pos);
      poly.lengthWords = LoadLE16(section + pos + 2);
      poly.kept4 = LoadLE32(section + pos + 4);
      poly.colorRings = LoadLE16(section + pos + 8);
      length = std::size_t{poly.lengthWords} * 2;
      // The length includes the polygon's own 10-byte head. Both bounds must hold before ReadRings
      // runs, because it relies on its start not lying past its end.
      ok = length >= kPolygonHead && length <= size - pos &&
           ReadRings(section, pos + kPolygonHead, pos + length, poly);
    }
    if (!ok) {
      Clear();
      return 3;
    }
    polygons_.push_back(std::move(poly));
    // Advances by the stated length, not by where the rings stopped, so spare words after the last
    // ring are skipped.
    pos += length;
  }
  return 0;
}

void CAdminPolygons::Clear() {
  head_ = {};
  polygons_.clear();
  polygons_.shrink_to_fit();
}

POINT AdminPointToWindow(const POINT& p, const RECT& frameRect) {
  // frame edge + trunc(offset), held inside the 32-bit range
  auto at = [](int32_t edge, double offset) {
    // Clamping before the cast matters: converting a double outside the 64-bit range is undefined.
    // The sum is made in 64 bits, then cut.
    const int64_t v = edge + (std::isnan(offset) ? 0 : static_cast<int64_t>(std::clamp(offset, -4.0e9, 4.0e9)));
    return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
  };
  const double w = static_cast<double>(frameRect.right) - frameRect.left;
  const double h = static_cast<double>(frameRect.bottom) - frameRect.top;
  // Grid y points north and window y points down, hence 2048 - p.y. In a frame from 0 to 512, the
  // grid point (1024, 2048) lands on (256, 0).
  return {at(frameRect.left, p.x * w / 2048.0), at(frameRect.top, (2048.0 - p.y) * h / 2048.0)};
}

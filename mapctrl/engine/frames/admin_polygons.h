// The polygon section of an administrative frame file: the coloured areas
// of administrative units, on a 2,048 x 2,048 grid per frame with y
// pointing north.
//
// Section: four 32-bit head values (the second holds the section's version
// in its low and the polygon count in its high 16 bits), then polygons:
// 2 bytes kept, the length in 16-bit words, 4 bytes kept, a word with the
// colour index (bits 12..15) and the ring count (bits 6..11), then rings.
// A ring head gives the point count (bits 0..13); bits 14 or 15 mark
// absolute points (16-bit x, y), else a 16-bit first point and signed byte
// deltas.
//
// Threading: belongs to its frame object (one thread at a time).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/draw/geometry_types.h"

namespace plat::draw {
class DC;
}
class CLayerInfo;

struct AdminPolygon {
  uint16_t kept0 = 0;
  uint16_t lengthWords = 0;
  uint32_t kept4 = 0;
  uint16_t colorRings = 0;          // colour index << 12 | ring count << 6
  std::vector<uint16_t> ringSizes;  // points of every ring
  std::vector<POINT> points;        // the rings' points back to back

  int ColorIndex() const { return colorRings >> 12; }
  int RingCount() const { return (colorRings >> 6) & 0x3F; }
};

class CAdminPolygons {
 public:
  // Frees the old polygons and reads a section of `size` bytes. A null
  // section reads nothing (0). 3 when the head or a polygon or ring runs
  // past the section or its polygon (the section is then left empty, head
  // 0, so that its version reads 0 and it is fetched again); else 0.
  int Load(const uint8_t* section, std::size_t size);
  // Fills every ring of every polygon in the area colour of slot colour
  // index + 1 (grey with filter bit 0x20), clipped to clipRect. Returns 0.
  int Draw(plat::draw::DC& dc, const RECT& frameRect, const RECT& clipRect, double scale, double reserved,
           int filter, const CLayerInfo* layer) const;
  void Clear();

  const std::array<uint32_t, 4>& Head() const { return head_; }
  const std::vector<AdminPolygon>& Items() const { return polygons_; }

 private:
  std::array<uint32_t, 4> head_{};
  std::vector<AdminPolygon> polygons_;
};

// Window point of a polygon point (2,048-unit grid) in a frame rectangle.
POINT AdminPointToWindow(const POINT& p, const RECT& frameRect);

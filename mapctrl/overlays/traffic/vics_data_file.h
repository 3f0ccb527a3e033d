// One loaded traffic data file of the map control: its congestion links and
// its restriction and event items with their polylines, drawn over the map
// and hit-tested for the pop-up text of a symbol.
//
// The file is outside input: every section start, count and polyline
// length is checked against the bytes left before anything is read or
// allocated; a file that points past its end is refused whole (3).
//
// Threading: GUI thread only.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "mapctrl/engine/marks/overlay_view.h"
#include "platform/draw/geometry_types.h"

namespace plat::draw {
class DC;
}
class CVicsManager;
struct tagSVICSLINESTYLE;

inline constexpr int kVicsFileNoMemory = 1;
inline constexpr int kVicsFileCannotOpen = 2;
inline constexpr int kVicsFileBad = 3;  // counts or starts reach past the end
inline constexpr int kVicsFileNoPath = 5;
inline constexpr int kVicsFileMissing = 6;

struct VicsPolyline {
  std::uint32_t head = 0;
  std::vector<POINT> points;  // lon, lat
  RECT bounds{};              // west, north, east, south
};

struct VicsLink {
  std::uint32_t head = 0;
  std::vector<VicsPolyline> polylines;
};

struct VicsItem {
  std::uint32_t head = 0;
  std::uint32_t codes = 0;
  std::optional<std::array<std::uint8_t, 6>> period;
  std::vector<VicsPolyline> polylines;
  int RoadClass() const { return static_cast<int>((head >> 14) & 3); }
  int EventClass() const { return static_cast<int>((codes >> 12) & 15); }
  int RestrictionClass() const { return static_cast<int>((codes >> 8) & 15); }
  int EventCode() const { return static_cast<int>((codes >> 16) & 0xFF); }
  int RestrictionCode() const { return static_cast<int>((codes >> 24) & 0xFF); }
};

class CVicsDataFile {
 public:
  explicit CVicsDataFile(const CVicsManager& owner) : owner_(owner) {}

  int Load(const char* path);
  // Parses the bytes of a file (0, or kVicsFileBad / kVicsFileNoMemory).
  int Parse(std::string_view bytes);
  void Release();

  // Each returns 0, or 1 when drawing ran out of memory. The multipliers
  // (1.0 on screen) scale the definition's pixel sizes and the symbols.
  int DrawCongestion(plat::draw::DC& dc, const OverlayView& view, int execMode, int grey, double mx, double my) const;
  int DrawRestrictionLines(plat::draw::DC& dc, const OverlayView& view, int execMode, int grey, double mx,
                           double my) const;
  int DrawSymbols(plat::draw::DC& dc, const OverlayView& view, int grey, double mx, double my) const;
  // 1 with the pop-up text of the symbol at the window point, else 0.
  int HitTest(POINT cursor, const OverlayView& view, std::string* text) const;

  const std::vector<VicsLink>& Links() const { return links_; }
  const std::vector<VicsItem>& Items() const { return items_; }
  const RECT& Bounds() const { return bounds_; }

 private:
  int SymbolNumber(const VicsItem& item) const;
  // The symbol's window place, its offset times mul; false outside the window.
  bool SymbolPlace(const VicsItem& item, const OverlayView& view, double mul, POINT* place) const;
  int DrawPolyline(plat::draw::DC& dc, const OverlayView& view, const VicsPolyline& line,
                   const tagSVICSLINESTYLE& style, int execMode, int grey, double mx, double my) const;
  std::string PopupText(const VicsItem& item) const;

  const CVicsManager& owner_;
  std::array<std::uint8_t, 34> header_{};
  std::vector<VicsLink> links_;
  std::vector<VicsItem> items_;
  RECT bounds_{INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX};
};

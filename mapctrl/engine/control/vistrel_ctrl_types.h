// Small records of the map control object: route slots, temporary icons,
// route colours, the copying of the two bulk blocks, and the constants the
// control's files share.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/component/global_memory.h"
#include "platform/draw/geometry_types.h"

class CRouteResult;
class CPRouteResult;

namespace vistrel {

// Positions the view's centre may take (104 to 168 degrees east, 12 to 55
// degrees north, in ms of arc, bounds included).
inline constexpr int32_t kMinCentreLon = 374400000, kMaxCentreLon = 604800000;
inline constexpr int32_t kMinCentreLat = 43200000, kMaxCentreLat = 198000000;
inline constexpr double kScaleLimitLow = 750.0, kScaleLimitHigh = 20000000.0;
inline constexpr int32_t kDefaultCacheSize = 52428800;
inline constexpr int32_t kDefaultExecMode = 0x47;
inline constexpr int kDefaultRubberMax = 12;

// Timers of the control window.
inline constexpr unsigned kDragTimer = 1;   // 100 ms, scroll towards the cursor
inline constexpr unsigned kBlinkTimer = 2;  // 500 ms, blinking result icon
inline constexpr unsigned kVicsTimer = 3;   // traffic emphasis

enum RouteKind : int32_t { kRouteNone = 0, kRouteCar = 1, kRoutePedestrian = 2 };

struct RouteSlot {
  int32_t kind = kRouteNone;
  CRouteResult* car = nullptr;
  CPRouteResult* pedestrian = nullptr;
};

struct TempIcon1 {
  int16_t type = 0;  // genre icon number; 0 none
  int32_t lon = 0, lat = 0;
};
struct TempIcon2 {
  std::string file;  // icon file of type 2, without double quotes
  int16_t type = 0;  // 1 genre icon 2016, 2 the icon file, 0 none
  int32_t lon = 0, lat = 0;
};
struct TempIcon3 {
  int16_t type = 0;  // 1 point-list picture addOn
  int32_t lon = 0, lat = 0;
  int16_t addOn = -1;  // -1 none
};

// The SetRouteColor values; -1 arguments keep a stored colour.
struct RouteColourSet {
  COLORREF simPath = 0xFF6633, base = 0x0000FF, baseToll = 0x40DC00;
  COLORREF parallel1 = 0x0000C0, parallel1Toll = 0x40A000, parallel2 = 0x0000C0, parallel2Toll = 0x40A000;
  int32_t resultBoxTrans = 1;
  COLORREF boxBaseEdge = 0x0000FF, boxBaseBk = 0x8080A0, boxParallel1Edge = 0x00FF00, boxParallel1Bk = 0x80A080;
  COLORREF boxParallel2Edge = 0xFF0000, boxParallel2Bk = 0xA08080;
};

// The bytes of a bulk block that may be read: its first 32-bit integer
// (the size it claims) cut to the block's real size. Empty for no block or
// a block too short to hold that integer.
std::string_view BulkBlockBytes(HGLOBAL block);
// A movable zero-filled copy of those bytes (0 when there are none or
// memory is short). The head is copied as it is, so a block that claims
// more than it holds stays malformed in the copy. Its records are read
// with ParseIconInfoBlock and ParsePointListBlock (simple_overlays_icons.h).
HGLOBAL CopyBulkBlock(HGLOBAL from);

}  // namespace vistrel

// The records of a route search: the caller's identity and the search
// conditions, with the option words and flags the route search page uses.
// The conditions are also what the saved routes and the route export keep
// (as the parameter text of CRouteRequest / CPRouteRequest). Plain data.
#pragma once

#include <cstdint>
#include <string>

inline constexpr int kRouteMaxVia = 20;

// Option words and traffic flags of a car search.
inline constexpr std::int32_t kRouteOptionNormal = 0xb702;
inline constexpr std::int32_t kRouteOptionShifted = 0x8502;  // a search at a shifted time
inline constexpr std::int32_t kRouteOptionSecond = 0xe010;
inline constexpr std::uint8_t kTrafficCurrent = 0x40;
inline constexpr std::uint8_t kTrafficPredicted = 0x10;  // at the time in tma
inline constexpr std::uint8_t kTrafficArrival = 0x20;    // tma is the arrival time
inline constexpr std::uint8_t kTrafficSmartIc = 0x01;

// The caller's identity, copied in before every search.
struct tagSROUTEREQINFO {
  std::string host;         // host of service 1; only checked to be non-empty
  std::string cacheFolder;  // the map control's cache folder
  std::string cid, sid;     // the map service's
  std::string aid;          // the account's
  char byteOrder = 'L';     // carried, not sent
  bool secure = true;       // https; plain http only where the settings choose it
};

struct tagSROUTEPOINT {
  std::int32_t lon, lat;  // milliseconds of arc, Tokyo datum
};

// The conditions of one search; the car and the pedestrian request each use
// their own fields. Plain data of 320 bytes, zeroed by ParseParam.
struct tagSROUTECOND {
  std::int32_t stx, sty;  // start
  std::int32_t viaCount;  // 0 to 20
  std::int32_t mt[kRouteMaxVia];  // via kinds (pedestrian)
  tagSROUTEPOINT via[kRouteMaxVia];
  std::int32_t edx, edy;  // destination
  // car priority as (chg, str): (1, 1) recommended, (1, 0) toll roads first,
  // (0, 0) ordinary roads first, (0, 1) straight.
  std::int32_t chg;       // car: toll road use
  std::int32_t str;       // car: straight preference
  std::int32_t odt, ost;  // car: option words, sent as four hexadecimal digits
  std::uint8_t gcf;       // car: traffic flags
  char tma[15];           // car: "yyyymmddhhmm" when gcf has kTrafficPredicted
  std::int32_t variant;   // car: result folder: 0 or 1 plain, 2 earlier, 3 later time
  std::int32_t vt;        // car: vehicle class 0 to 4
  std::int32_t stt, edt;  // pedestrian: start and end kinds
  std::int32_t psc;       // pedestrian: 1 recommended, 3 no stairs, 5 roofed
  std::uint8_t otf;       // pedestrian: option flags
  std::int32_t kind;      // 1 car, 2 pedestrian: filled only by the saved-route list
};
static_assert(sizeof(tagSROUTECOND) == 320);

// The reader of the car route result file "RouteResult.dat" (the route
// service's answer as stored): the header, the links with their shape
// points and guide entries, and the guide points with their pictures.
//
// The file comes from outside: every offset, count and section length is
// checked against the bytes that hold it before it is read or anything is
// allocated for it, and a file that does not hold what it announces is
// refused whole (kRouteUnreadable) with nothing kept. A header length above
// the 33 bytes the reader keeps is cut to 33; fixed link parts longer than
// 14 bytes are stepped over.
//
// Threading: none of its own; the caller's thread.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "mapctrl/overlays/route/route_guide_point.h"
#include "mapctrl/overlays/route/route_line.h"

inline constexpr std::size_t kRouteHeaderBytes = 33;
inline constexpr uint16_t kLinkViaPoint = 0x0010;
inline constexpr uint16_t kLinkExtra4 = 0x0020;
inline constexpr uint16_t kLinkExtra6 = 0x0040;
inline constexpr uint16_t kLinkToll = 0x0400;

// The kept copy of the file header (fields beyond the file's own header
// length read as 0).
struct CRouteHeader {
  std::array<uint8_t, kRouteHeaderBytes> bytes{};

  uint8_t Length() const { return bytes[4]; }
  uint16_t LinkCount() const { return U16(6); }
  uint32_t LinkOffset() const { return U32(8); }
  uint16_t Toll() const { return U16(16); }  // units of 10 yen; 0xFFFF not given
  uint16_t GuideCount() const { return U16(18); }
  uint32_t GuideOffset() const { return U32(20); }
  uint16_t GuideSkipWords() const { return U16(28); }
  uint16_t Minutes() const { return U16(30); }
  // Bytes of a link record's fixed part (0 in the file means 14).
  uint8_t LinkFixedBytes() const { return bytes[32] == 0 ? 14 : bytes[32]; }

 private:
  uint16_t U16(std::size_t at) const { return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)); }
  uint32_t U32(std::size_t at) const { return U16(at) | (static_cast<uint32_t>(U16(at + 2)) << 16); }
};

struct RouteGuideEntry {
  uint16_t kindWord = 0;  // top 4 bits: guide kind
  uint16_t words = 0;     // length of the guide record in 16-bit words
  uint32_t unread = 0;
  int Kind() const { return kindWord >> 12; }
};

// One link of a car route: the polyline of its n + 1 points in driving order.
class CRouteLink : public CRouteLineBase {
 public:
  uint16_t Flags() const { return flags_; }
  bool UsesSecondColour() const override { return (flags_ & kLinkToll) != 0; }
  const std::vector<RouteGuideEntry>& GuideEntries() const { return guides_; }

  // Reads one link record at the reader's position. False when it does not fit.
  bool Parse(RouteBytes& in, std::size_t fixedBytes);

 private:
  uint16_t flags_ = 0;
  uint8_t extra6_[6] = {};
  uint32_t extra4_ = 0;
  std::vector<RouteGuideEntry> guides_;
};

struct RouteFileContent {
  CRouteHeader header;
  std::vector<CRouteLink> links;
  std::vector<std::unique_ptr<CRouteGuidePoint>> guides;
};

// Reads count shape deltas (int16 dx, dy in steps of 10 ms) after first:
// points receives first and the count points. False when they do not fit.
bool ReadShapeDeltas(RouteBytes& in, POINT first, uint16_t count, std::vector<POINT>& points);

// Reads the route from the bytes of a file. With skipGuide the guide points
// are not read. cacheFolder and routeFolder are where the guide points
// write their pictures. kRouteOk; kRouteUnreadable for a damaged file
// (out is left empty); the junction pictures' status when one could not be
// written (the route is kept).
int ParseRouteFile(std::string_view file, bool skipGuide, const std::string& cacheFolder,
                   const std::string& routeFolder, RouteFileContent& out);
// The same from a file: kRouteBadArgument for a null path,
// kRouteFileMissing when it does not exist, kRouteUnreadable when it cannot
// be read. An empty file loads nothing (kRouteOk).
int ReadRouteFile(const char* path, bool skipGuide, const std::string& cacheFolder, RouteFileContent& out);

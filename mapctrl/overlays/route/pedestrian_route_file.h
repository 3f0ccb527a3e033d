// The reader of the pedestrian route file "PRouteResult.dat" (the
// pedestrian route service's answer as stored): a header of 20 bytes and
// the link records, each a first point, an attribute word, a length and
// its shape deltas.
//
// The file comes from outside and is checked as the car route file is:
// every offset and count is checked against the bytes that hold it before
// it is read or anything is allocated for it, and a file that does not hold
// what it announces is refused whole (kRouteUnreadable) with nothing kept.
// A header length above the 20 bytes the reader keeps is cut to 20.
//
// Threading: none of its own; the caller's thread.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "mapctrl/overlays/route/route_line.h"

class RouteBytes;

inline constexpr std::size_t kPRouteHeaderBytes = 20;

// One link of a pedestrian route.
class CPRouteLink : public CRouteLineBase {
 public:
  uint16_t Attribute() const { return attribute_; }
  int Class() const { return attribute_ >> 12; }             // attribute class, also the road class
  int Category2() const { return (attribute_ >> 7) & 0x7; }  // bits 7-9
  int Category1() const { return (attribute_ >> 6) & 0x1; }  // bit 6: drawn in the second colour
  bool IsViaPoint() const { return (attribute_ & 0x10) != 0; }
  bool UsesSecondColour() const override { return Category1() != 0; }

  // Reads one link record (fixed part of 14 bytes and the deltas). False
  // when it does not fit.
  bool Parse(RouteBytes& in);

 private:
  uint16_t attribute_ = 0;
};

struct PRouteFileContent {
  std::array<uint8_t, kPRouteHeaderBytes> header{};
  std::vector<CPRouteLink> links;

  uint16_t LinkCount() const { return static_cast<uint16_t>(header[6] | (header[7] << 8)); }
  uint32_t LinkOffset() const {
    return header[8] | (header[9] << 8) | (header[10] << 16) | (static_cast<uint32_t>(header[11]) << 24);
  }
  int32_t RouteLength() const { return header[16] | (header[17] << 8); }
};

// Reads the route from the bytes of a file: kRouteOk (an empty file loads
// nothing), kRouteUnreadable for a damaged file (out is left empty),
// kRouteNoMemory with what was read.
int ParsePRouteFile(std::string_view file, PRouteFileContent& out);
// The same from a file: kRouteBadArgument for a null path,
// kRouteFileMissing when it does not exist, kRouteUnreadable when it
// cannot be read.
int ReadPRouteFile(const char* path, PRouteFileContent& out);

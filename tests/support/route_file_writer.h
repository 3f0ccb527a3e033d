// Writes car route result files ("RouteResult.dat" bodies) for tests and
// the local test service: header, links with shape deltas, guide entries,
// and the guide records (crossing records with their sections and
// pictures, toll and service-area records).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/geometry_types.h"

namespace pntest {

struct RouteFixtureGuide {
  int kind = 1;        // 2: toll and service-area record
  std::string record;  // the record's bytes (padded to whole words)
};

struct RouteFixtureLink {
  std::vector<POINT> points;  // the first point, then one per shape delta (steps of 10 ms)
  uint16_t flags = 0;         // via point 0x10, toll 0x400; the guide count and extras are added
  uint16_t metres = 0;
  bool extra6 = false, extra4 = false;
  std::vector<RouteFixtureGuide> guides;
};

struct RouteFixture {
  uint8_t headerLength = 33;
  uint8_t fixedBytes = 14;  // written into the header (0 stands for 14)
  uint16_t toll = 0;        // units of 10 yen; 0xFFFF: the guide points' sum
  uint16_t minutes = 0;
  uint16_t skipWords = 0;   // words before the first guide record
  int guideCount = -1;      // -1: every guide written
  std::vector<RouteFixtureLink> links;
};

std::string WriteRouteFile(const RouteFixture& route);

// A pedestrian route file ("PRouteResult.dat" body): a 20-byte header and
// the link records.
struct PRouteFixtureLink {
  std::vector<POINT> points;  // the first point, then one per shape delta (steps of 10 ms)
  uint16_t attribute = 0;     // bits 12-15 class, 7-9 category 2, 6 category 1, 4 via point
  uint16_t metres = 0;
};
struct PRouteFixture {
  uint8_t headerLength = 20;
  int linkCount = -1;      // -1: the number of links written
  uint16_t metres = 0;     // the route's length; 0: the sum of the links
  std::vector<PRouteFixtureLink> links;
};
std::string WritePRouteFile(const PRouteFixture& route);

// A road of a crossing drawing.
struct FixtureRoad {
  int roadClass = 3;
  int32_t key = 0;
  std::vector<std::pair<uint16_t, uint16_t>> points;
  bool symbol = false;
};

struct CrossingFixture {
  std::string name;  // CP932
  struct Direction {
    int32_t roadKey = 0;
    std::string name;
  };
  std::vector<Direction> directions;
  struct Turn {
    int32_t roadKey = 0;
    uint16_t turn = 0;
  };
  std::vector<Turn> turns;
  std::vector<std::pair<uint16_t, uint16_t>> landmarks;  // x, y
  std::vector<FixtureRoad> roads[4];
  std::vector<std::string> junctionPictures;  // PNG bytes (even lengths)
  std::vector<std::string> pictures[3];       // crossing, direction board, toll gate
};
std::string CrossingRecord(const CrossingFixture& crossing);

struct TollFixture {
  std::string pointName, exitName;
  uint8_t facilities = 0;          // 0x08 service area, 0x04 parking area
  std::vector<uint16_t> tolls;     // units of 10 yen, 0xFFFF none
  bool serviceArea = false;
  std::string serviceText;         // even length
  std::vector<uint16_t> serviceCodes;
};
std::string TollRecord(const TollFixture& toll);

// Bytes that stand for a PNG picture of a given length (even).
std::string FixturePng(int seed, std::size_t length = 24);

}  // namespace pntest

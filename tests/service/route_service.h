// The car and pedestrian route CGIs of the local test service.
//
// Routes (GET, paths as the service table of AccountService names them):
//   /cgi-bin/SrchRoute.cgi?cid&sid&aid&stx&sty[&mxN&myN]&edx&edy&...   car route
//   /cgi-bin/SrchPRoute.cgi?cid&sid&aid&stx&sty&stt[&mxN&myN&mtN]&edx&...  pedestrian route
// The answer is an 8-byte little-endian head {code, value} and, when the
// code is 0, the route result body. The route follows the request's points
// (start, via points by number, end); each leg follows the synthetic
// world's streets. A car body has the layout of "RouteResult.dat": a
// header, one link per street piece with its shape deltas, and a crossing
// guide point at the start and at each turn, the turns' with the roads of
// the crossing drawing, the direction's name and the turn (and, when asked
// for, a crossing picture and a direction board at the first turn and
// every second one after it). A pedestrian body has the
// layout of "PRouteResult.dat" over the same links, with the route's
// length (at most 65535 m) at byte 16. The value of a car head is the route's minutes.
//
// Refusals: kRouteMissingIds without cid, sid or aid; kRouteBadPoints
// without a non-zero start and end; any code set with SetCode.
//
// Threading: the handlers run on the service's threads; the members may be
// called from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "tests/service/test_service.h"

namespace testservice {

// 139°42'E 35°40'48"N in milliseconds of arc: the area the test routes run in.
inline constexpr std::int32_t kRouteAreaLon = 502920000;
inline constexpr std::int32_t kRouteAreaLat = 128448000;

inline constexpr std::int32_t kRouteMissingIds = 101;
inline constexpr std::int32_t kRouteBadPoints = 102;

struct RoutePoint {
  std::int32_t lon = 0, lat = 0;
};

// The bodies the service answers for these points (at least two).
std::string CarRouteBody(const std::vector<RoutePoint>& points, bool guidePictures = false);
std::string PedestrianRouteBody(const std::vector<RoutePoint>& points);
// Length in metres of the pedestrian and the car route the bodies describe.
std::int32_t RouteLengthMetres(const std::vector<RoutePoint>& points);
std::int32_t CarRouteLengthMetres(const std::vector<RoutePoint>& points);

class RouteService {
 public:
  static constexpr char kCarPath[] = "/cgi-bin/SrchRoute.cgi";
  static constexpr char kPedestrianPath[] = "/cgi-bin/SrchPRoute.cgi";

  // Installs the routes on service; car routes with guide pictures when asked.
  explicit RouteService(TestService& service, bool guidePictures = false);

  // A non-zero code refuses every route with that code; 0 answers again.
  void SetCode(std::int32_t code);

 private:
  Reply Answer(const RecordedRequest& request, bool car) const;

  const bool guidePictures_;
  mutable std::mutex mutex_;  // guards code_
  std::int32_t code_ = 0;
  OwnedRoutes routes_;  // last: withdrawn before the members its handlers use
};

}  // namespace testservice

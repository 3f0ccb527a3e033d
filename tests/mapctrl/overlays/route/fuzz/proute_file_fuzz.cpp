// libFuzzer target: the stored pedestrian route "PRouteResult.dat", read
// from a file as the control loads it, and the route's queries over what
// was read: the guide list, the rectangle, positions along the route, the
// nearest point and the cut lists written to a private folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "mapctrl/overlays/route/pedestrian_route_file.h"
#include "mapctrl/overlays/route/route_result.h"
#include "tests/support/fuzz_input.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = pnfuzz::Text(data, size);
  static const std::string out = pnfuzz::Box().Path("walk/RouteCutInfo.dat");
  const std::string path = pnfuzz::InputFile("walk/PRouteResult.dat", bytes);
  CPRouteResult route;
  const int status = route.LoadFile(path.c_str());
  PRouteFileContent read;
  if (ParsePRouteFile(bytes, read) != status) __builtin_trap();
  const std::vector<CPRouteLink>& links = route.Content().links;
  if (links.size() != read.links.size() || (status != 0 && !links.empty())) __builtin_trap();
  if (links.empty()) return 0;

  const int count = static_cast<int>(links.size());
  if (route.GetGuideInfo(-1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) != count + 1) __builtin_trap();
  for (int n = 0; n <= count; ++n) {
    int32_t kind = -1, lon = 0, lat = 0, distance = 0;
    std::string text;
    if (route.GetGuideInfo(n, &kind, &text, &lon, &lat, &distance, nullptr) != n || kind < 0 || kind > 3)
      __builtin_trap();
  }
  RECT rect{};
  if (route.GetRouteRect(&rect) != 1) __builtin_trap();
  for (const CPRouteLink& link : links) {
    if (link.Points().empty()) __builtin_trap();
    for (const POINT& p : link.Points())
      if (p.x < rect.left || p.x > rect.right || p.y > rect.top || p.y < rect.bottom) __builtin_trap();
  }
  int32_t cost = -1, length = -1, minutes = -1;
  route.GetRouteInfo(&cost, &length, &minutes);
  if (length != read.RouteLength()) __builtin_trap();

  // Positions along the route, and the nearest point to a link's corner.
  for (int32_t at : {-1, 0, length / 2, length, length + 1}) {
    int32_t lon = 0, lat = 0;
    int link = -1, shape = -1;
    double fromLink = 0, heading = 0;
    if (route.GetPositionAtDistance(at, &lon, &lat, &link, &shape, &fromLink, &heading) == 1 &&
        (link < 0 || link >= count))
      __builtin_trap();
    RouteSimInfo sim;
    route.GetSimInfo(at, 0, sim);
  }
  const POINT corner = links[static_cast<std::size_t>(data[size - 1]) % links.size()].Points().back();
  int32_t nearLon = 0, nearLat = 0, fromStart = 0;
  double metres = -1;
  if (route.GetNearestInfo(corner.x, corner.y, &nearLon, &nearLat, &metres, &fromStart) != 1) __builtin_trap();
  std::vector<int32_t> scales(17, 10000);
  route.WriteCutInfo(-1, scales.data(), 400, 400, out.c_str());
  route.WriteCutInfo(-3, scales.data(), 0, 0, out.c_str());
  return 0;
}

// The pedestrian route: loading "PRouteResult.dat", its totals and its
// guide list (start, every link's first point, destination).
#include "mapctrl/overlays/route_result.h"

int CPRouteResult::LoadFile(const char* path) {
  Clear();
  const int status = ReadPRouteFile(path, route_);
  SetMapRoute(MapLinks());
  return status;
}

void CPRouteResult::Clear() {
  CRouteResultBase::Clear();
  route_ = PRouteFileContent();
}

int CPRouteResult::GetRouteInfo(int32_t* cost, int32_t* length, int32_t* minutes) {
  if (route_.links.empty()) return 0;
  if (cost) *cost = 0;
  if (length) *length = route_.RouteLength();
  if (minutes) *minutes = 0;
  return 0;
}

int CPRouteResult::GetGuideInfo(int n, int32_t* kind, std::string* text, int32_t* lon, int32_t* lat,
                                int32_t* distance, int32_t* /*icon*/) {
  const int count = LinkCount();
  if (count == 0) return -1;
  if (n < 0) return count + 1;
  if (n > count) return -1;
  int k = 0;
  POINT at{};
  int32_t metres = 0;
  if (n == count) {
    k = 1;
    if (!route_.links.back().Points().empty()) at = route_.links.back().Points().back();
    metres = route_.RouteLength();
  } else {
    const CPRouteLink& link = route_.links[static_cast<std::size_t>(n)];
    if (!link.Points().empty()) at = link.Points().front();
    k = n == 0 ? 0 : link.IsViaPoint() ? 2 : 3;
    metres = GetDistanceToLink(n);
  }
  if (kind) *kind = k;
  // The attribute captions come from the icon set, which the route does not hold.
  if (text) text->clear();
  if (lon) *lon = at.x;
  if (lat) *lat = at.y;
  if (distance) *distance = metres;
  return n;
}

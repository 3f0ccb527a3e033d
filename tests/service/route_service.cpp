#include "tests/service/route_service.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/text/sjis_literal.h"
#include "app/common/geometry.h"
#include "tests/service/account_service.h"
#include "tests/support/guide_pictures.h"
#include "tests/support/route_file_writer.h"
#include "tests/support/street_network.h"

using namespace plat::literals;

namespace testservice {

namespace {

constexpr std::uint16_t kViaFlag = 0x0010;
constexpr int kMetresPerMinute = 500;             // 30 km/h

void Put16(std::string& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
std::string Le32(std::uint32_t v) {
  std::string b(4, '\0');
  Put32(b, 0, v);
  return b;
}

// Crossing coordinates (0-65535, y upward) of a position near a crossing:
// the drawing shows about 120 m on each side of it; a farther position is
// brought to the drawing's edge along its direction.
std::pair<std::uint16_t, std::uint16_t> CrossingPoint(POINT p, POINT centre) {
  constexpr double kSpanLon = 4800, kSpanLat = 3900;  // ms of arc for about 120 m
  double dx = (p.x - centre.x) / kSpanLon, dy = (p.y - centre.y) / kSpanLat;
  const double far = std::max(std::fabs(dx), std::fabs(dy));
  if (far > 1) dx /= far, dy /= far;
  return {static_cast<std::uint16_t>(std::lround(32767.5 + dx * 32767)),
          static_cast<std::uint16_t>(std::lround(32767.5 + dy * 32767))};
}

// A turn's crossing as the guide window draws it: the road the route
// enters on (road list 0), its way inside (list 1), the road it leaves on
// (list 2, key 3, with its direction name and the turn's angle) and the
// crossing's other streets (list 3); with pictures, every second turn from
// the first also brings a crossing picture and a direction board.
pntest::CrossingFixture TurnCrossing(const std::string& name, int number, POINT from, POINT at, POINT to,
                                     double turn, bool pictures) {
  static const char* const kPlaces[] = {"新宿"_sj, "渋谷"_sj, "品川"_sj, "池袋"_sj};
  pntest::CrossingFixture crossing;
  crossing.name = name;
  const auto centre = CrossingPoint(at, at);
  crossing.roads[0].push_back({3, 1, {CrossingPoint(from, at), centre}});
  crossing.roads[1].push_back({3, 2, {centre, centre}});
  crossing.roads[2].push_back({3, 3, {centre, CrossingPoint(to, at)}});
  int key = 10;
  for (POINT n : pntest::StreetNeighbours(at))
    if ((n.x != from.x || n.y != from.y) && (n.x != to.x || n.y != to.y))
      crossing.roads[3].push_back({3, key++, {centre, CrossingPoint(n, at)}});
  crossing.directions.push_back({3, kPlaces[number % 4]});
  crossing.turns.push_back({3, static_cast<std::uint16_t>(std::lround(turn) % 360)});
  if (pictures && number % 2 == 1) {
    const pntest::PictureTurn way = turn >= 23 && turn < 180    ? pntest::PictureTurn::Right
                                    : turn >= 180 && turn < 338 ? pntest::PictureTurn::Left
                                                                : pntest::PictureTurn::Straight;
    crossing.pictures[0].push_back(pntest::CrossingPicturePng(way));
    crossing.pictures[1].push_back(pntest::DirectionBoardPng(way));
  }
  return crossing;
}

// Each leg follows the synthetic world's streets from the street node
// nearest to its start to the one nearest to its end; one link per street
// piece between crossings, a guide point at the start and wherever the
// route turns.
std::vector<pntest::RouteFixtureLink> StreetLinks(const std::vector<RoutePoint>& points, bool pictures = false) {
  std::vector<pntest::RouteFixtureLink> links;
  double previousHeading = 0;
  int turns = 0;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const std::vector<POINT> path =
        pntest::StreetPath(POINT{points[i].lon, points[i].lat}, POINT{points[i + 1].lon, points[i + 1].lat});
    for (std::size_t k = 0; k == 0 || k + 1 < path.size(); ++k) {
      pntest::RouteFixtureLink link;
      link.points.push_back(path[k]);
      if (k + 1 < path.size()) link.points.push_back(path[k + 1]);
      const POINT a = link.points.front(), b = link.points.back();
      link.metres = static_cast<std::uint16_t>(std::min(65535.0, std::round(Points2Dist(a.x, a.y, b.x, b.y))));
      if (i > 0 && k == 0) link.flags = kViaFlag;
      const double heading = std::atan2(static_cast<double>(b.y - a.y), static_cast<double>(b.x - a.x)) * 180 / 3.14159265358979;
      double turn = std::fabs(heading - previousHeading);
      if (turn > 180) turn = 360 - turn;
      if (links.empty()) {
        pntest::CrossingFixture crossing;
        crossing.name = std::string("出発地"_sjv);
        link.guides.push_back({1, pntest::CrossingRecord(crossing)});
      } else if (link.points.size() > 1 && turn > 45) {
        // The angle clockwise from straight on: a right turn is 90.
        const double clockwise = std::fmod(previousHeading - heading + 720.0, 360.0);
        const std::string name = std::string("交差点"_sjv) + std::to_string(++turns);
        link.guides.push_back(
            {1, pntest::CrossingRecord(TurnCrossing(name, turns, links.back().points.front(), a, b, clockwise, pictures))});
      }
      if (link.points.size() > 1) previousHeading = heading;
      links.push_back(std::move(link));
    }
  }
  return links;
}

}  // namespace

std::int32_t RouteLengthMetres(const std::vector<RoutePoint>& points) {
  return std::min(65535, CarRouteLengthMetres(points));
}

std::int32_t CarRouteLengthMetres(const std::vector<RoutePoint>& points) {
  std::int32_t total = 0;
  for (const pntest::RouteFixtureLink& link : StreetLinks(points)) total += link.metres;
  return total;
}

std::string CarRouteBody(const std::vector<RoutePoint>& points, bool guidePictures) {
  pntest::RouteFixture route;
  route.links = StreetLinks(points, guidePictures);
  route.minutes = static_cast<std::uint16_t>(std::max(1, CarRouteLengthMetres(points) / kMetresPerMinute));
  return pntest::WriteRouteFile(route);
}

std::string PedestrianRouteBody(const std::vector<RoutePoint>& points) {
  // The same streets as a car route; walkways have road class 0 and via
  // points their flag.
  pntest::PRouteFixture route;
  for (const pntest::RouteFixtureLink& l : StreetLinks(points))
    route.links.push_back(pntest::PRouteFixtureLink{l.points, static_cast<std::uint16_t>(l.flags & kViaFlag), l.metres});
  return pntest::WritePRouteFile(route);
}

RouteService::RouteService(TestService& service, bool guidePictures) : guidePictures_(guidePictures), routes_(service) {
  routes_.Add("GET", kCarPath, [this](const RecordedRequest& r) { return Answer(r, true); });
  routes_.Add("GET", kPedestrianPath, [this](const RecordedRequest& r) { return Answer(r, false); });
}

void RouteService::SetCode(std::int32_t code) {
  std::lock_guard lock(mutex_);
  code_ = code;
}

Reply RouteService::Answer(const RecordedRequest& request, bool car) const {
  auto number = [&](const std::string& key) {
    const auto value = FormValue(request.query, key);
    return value ? static_cast<std::int32_t>(std::atol(value->c_str())) : 0;
  };
  std::int32_t code = 0;
  {
    std::lock_guard lock(mutex_);
    code = code_;
  }
  for (const char* key : {"cid", "sid", "aid"})
    if (FormValue(request.query, key).value_or("").empty()) code = kRouteMissingIds;
  std::vector<RoutePoint> points{{number("stx"), number("sty")}};
  for (int i = 1; i <= 20; ++i) {
    const std::string n = std::to_string(i);
    if (FormValue(request.query, "mx" + n)) points.push_back({number("mx" + n), number("my" + n)});
  }
  points.push_back({number("edx"), number("edy")});
  if (code == 0 && (points.front().lon == 0 || points.front().lat == 0 || points.back().lon == 0 || points.back().lat == 0))
    code = kRouteBadPoints;

  std::string bytes = Le32(static_cast<std::uint32_t>(code));
  if (code == 0) {
    const std::int32_t minutes = std::max(1, (car ? CarRouteLengthMetres(points) : RouteLengthMetres(points)) / kMetresPerMinute);
    bytes += Le32(car ? static_cast<std::uint32_t>(minutes) : 0) + (car ? CarRouteBody(points, guidePictures_) : PedestrianRouteBody(points));
  } else {
    bytes += Le32(0);
  }
  Reply reply(200, std::move(bytes));
  reply.contentType = "application/octet-stream";
  return reply;
}

}  // namespace testservice

#include "tests/service/route_service.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "platform/text/sjis_literal.h"
#include "tests/service/account_service.h"

using namespace plat::literals;

namespace testservice {

namespace {

constexpr std::size_t kCarHeaderBytes = 36;  // 33 announced, padded to a word boundary
constexpr std::uint8_t kCarHeaderLength = 33;
constexpr std::uint8_t kLinkFixedBytes = 14;
constexpr std::size_t kPedestrianHeaderBytes = 20;
constexpr std::uint16_t kViaFlag = 0x0010;
constexpr std::uint16_t kCrossingGuide = 0x1000;  // guide kind 1 in the top four bits
constexpr int kMetresPerMinute = 500;             // 30 km/h

void Put16(std::string& b, std::size_t at, std::uint32_t v) {
  b[at] = static_cast<char>(v & 0xFF);
  b[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, std::size_t at, std::uint32_t v) {
  Put16(b, at, v & 0xFFFF);
  Put16(b, at + 2, v >> 16);
}
std::string Le16(std::uint32_t v) {
  std::string b(2, '\0');
  Put16(b, 0, v);
  return b;
}
std::string Le32(std::uint32_t v) {
  std::string b(4, '\0');
  Put32(b, 0, v);
  return b;
}

struct Link {
  RoutePoint start;
  bool atVia = false;
  std::uint16_t metres = 0;
  std::vector<std::pair<std::int16_t, std::int16_t>> deltas;  // units of 10 ms
  std::string guide;  // crossing name (CP932); empty: no guide point
};

// A straight segment as shape deltas of at most 32767 units each.
Link Segment(RoutePoint a, RoutePoint b) {
  Link link;
  link.start = a;
  const long long dx = (static_cast<long long>(b.lon) - a.lon) / 10, dy = (static_cast<long long>(b.lat) - a.lat) / 10;
  const long long steps = std::max((std::llabs(dx) + 32766) / 32767, (std::llabs(dy) + 32766) / 32767);
  for (long long k = 0; k < steps; ++k)
    link.deltas.emplace_back(static_cast<std::int16_t>(dx * (k + 1) / steps - dx * k / steps),
                             static_cast<std::int16_t>(dy * (k + 1) / steps - dy * k / steps));
  const double latRad = a.lat / 3600000.0 * 3.14159265358979 / 180.0;
  const double metres = std::abs(static_cast<double>(b.lon - a.lon)) * std::cos(latRad) * 111320.0 / 3600000.0 +
                        std::abs(static_cast<double>(b.lat - a.lat)) * 110950.0 / 3600000.0;
  link.metres = static_cast<std::uint16_t>(std::min(65535.0, std::round(metres)));
  return link;
}

// Each leg: first along the parallel to the next point's longitude, then
// along its meridian.
std::vector<Link> Links(const std::vector<RoutePoint>& points) {
  std::vector<Link> links;
  for (std::size_t i = 0; i + 1 < points.size(); ++i) {
    const RoutePoint corner{points[i + 1].lon, points[i].lat};
    Link along = Segment(points[i], corner);
    along.atVia = i > 0;
    if (i == 0) along.guide = std::string("出発地"_sjv);
    Link across = Segment(corner, points[i + 1]);
    across.guide = std::string("交差点"_sjv) + std::to_string(i + 1);
    links.push_back(std::move(along));
    links.push_back(std::move(across));
  }
  return links;
}

// A crossing record with the name as its only section.
std::string CrossingRecord(std::string name) {
  if (name.size() % 2 != 0) name += '\0';
  const std::uint32_t words = static_cast<std::uint32_t>(name.size() / 2);
  return Le16(8 - 2) + Le16(0x8000) + Le16(1 + words) + Le16(words & 0xFF) + name;
}

std::string LinkRecord(const Link& link, std::uint16_t flags, const std::string& guideEntry) {
  std::string b = Le32(static_cast<std::uint32_t>(link.start.lon)) + Le32(static_cast<std::uint32_t>(link.start.lat)) +
                  Le16(flags) + Le16(link.metres) + Le16(static_cast<std::uint32_t>(link.deltas.size())) + guideEntry;
  for (const auto& [dx, dy] : link.deltas)
    b += Le16(static_cast<std::uint16_t>(dx)) + Le16(static_cast<std::uint16_t>(dy));
  return b;
}

}  // namespace

std::int32_t RouteLengthMetres(const std::vector<RoutePoint>& points) {
  std::int32_t total = 0;
  for (const Link& link : Links(points)) total += link.metres;
  return total;
}

std::string CarRouteBody(const std::vector<RoutePoint>& points) {
  const std::vector<Link> links = Links(points);
  std::string linkSection, guideSection;
  std::uint32_t guides = 0;
  for (const Link& link : links) {
    std::uint16_t flags = link.atVia ? kViaFlag : 0;
    std::string entry;
    if (!link.guide.empty()) {
      const std::string record = CrossingRecord(link.guide);
      flags |= 1;  // one guide entry on this link
      entry = Le16(kCrossingGuide) + Le16(static_cast<std::uint32_t>(record.size() / 2)) + Le32(0);
      guideSection += record;
      ++guides;
    }
    linkSection += LinkRecord(link, flags, entry);
  }
  std::string header(kCarHeaderBytes, '\0');
  header[4] = static_cast<char>(kCarHeaderLength);
  Put16(header, 6, static_cast<std::uint32_t>(links.size()));
  Put32(header, 8, static_cast<std::uint32_t>(kCarHeaderBytes));
  Put16(header, 16, 0);  // no toll
  Put16(header, 18, guides);
  Put32(header, 20, static_cast<std::uint32_t>(kCarHeaderBytes + linkSection.size()));
  Put16(header, 28, 0);  // no words skipped before the guide records
  Put16(header, 30, static_cast<std::uint32_t>(std::max(1, RouteLengthMetres(points) / kMetresPerMinute)));
  header[32] = static_cast<char>(kLinkFixedBytes);
  return header + linkSection + guideSection;
}

std::string PedestrianRouteBody(const std::vector<RoutePoint>& points) {
  const std::vector<Link> links = Links(points);
  std::string header(kPedestrianHeaderBytes, '\0');
  header[4] = static_cast<char>(kPedestrianHeaderBytes);
  Put16(header, 6, static_cast<std::uint32_t>(links.size()));
  Put32(header, 8, static_cast<std::uint32_t>(kPedestrianHeaderBytes));
  Put16(header, 16, static_cast<std::uint32_t>(std::min(65535, RouteLengthMetres(points))));
  std::string body = header;
  for (const Link& link : links) body += LinkRecord(link, link.atVia ? kViaFlag : 0, std::string());
  return body;
}

RouteService::RouteService(TestService& service) {
  service.Route("GET", kCarPath, [this](const RecordedRequest& r) { return Answer(r, true); });
  service.Route("GET", kPedestrianPath, [this](const RecordedRequest& r) { return Answer(r, false); });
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
    const std::int32_t minutes = std::max(1, RouteLengthMetres(points) / kMetresPerMinute);
    bytes += Le32(car ? static_cast<std::uint32_t>(minutes) : 0) + (car ? CarRouteBody(points) : PedestrianRouteBody(points));
  } else {
    bytes += Le32(0);
  }
  Reply reply(200, std::move(bytes));
  reply.contentType = "application/octet-stream";
  return reply;
}

}  // namespace testservice

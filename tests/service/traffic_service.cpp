/*
 * Answers traffic requests in the test service and encodes the traffic file that goes with a good
 * answer. A request passes a chain of checks, and the first failing one sets the status. A good
 * request gets a copy of the fixed world data, stamped with the time asked for and encoded behind
 * an 8-byte head. The encoder appends records to one growing string and writes each section start
 * into the file head once it is known. The test's own status reaches the handler threads under a
 * mutex.
 */
#include "tests/service/traffic_service.h"

#include <algorithm>
#include <cstdlib>
#include <ctime>

#include "platform/sync/local_time.h"
#include "tests/service/account_service.h"
#include "tests/support/street_network.h"
#include "tests/support/synthetic_world.h"

namespace testservice {
namespace {

void Put16(std::string& b, unsigned v) {
  b += static_cast<char>(v & 0xFF);
  b += static_cast<char>((v >> 8) & 0xFF);
}
void Put32(std::string& b, std::uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}
void Set32(std::string& b, std::size_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) b[at + static_cast<std::size_t>(i)] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void PadToWord(std::string& b) {
  if (b.size() % 2 != 0) b += '\0';
}

// Writes the number of steps, the first point in full, then each step divided by 10^exponent. With
// exponent 1 a step of 250 is stored as 25; a remainder would be dropped and shift the later
// points once the steps are added up. An empty polyline is just the count word.
void PutPolyline(std::string& b, const std::vector<POINT>& points, int exponent, bool noArrow) {
  int unit = 1;
  for (int i = 0; i < exponent; ++i) unit *= 10;
  Put32(b, static_cast<std::uint32_t>(points.empty() ? 0 : points.size() - 1) | (noArrow ? 0x40000000u : 0));
  if (points.empty()) return;
  Put32(b, static_cast<std::uint32_t>(points[0].x));
  Put32(b, static_cast<std::uint32_t>(points[0].y));
  for (std::size_t i = 1; i < points.size(); ++i) {
    Put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>((points[i].x - points[i - 1].x) / unit)));
    Put16(b, static_cast<std::uint16_t>(static_cast<std::int16_t>((points[i].y - points[i - 1].y) / unit)));
  }
}

std::string LeInt32(std::int32_t v) {
  std::string b;
  Put32(b, static_cast<std::uint32_t>(v));
  return b;
}

// A street path split so that no step exceeds the 16-bit deltas.
std::vector<POINT> Street(double x1, double y1, double x2, double y2) {
  std::vector<POINT> path = pntest::StreetPath(pntest::WorldPosition(x1, y1), pntest::WorldPosition(x2, y2));
  std::vector<POINT> out;
  for (const POINT& p : path) {
    if (!out.empty()) {
      const POINT q = out.back();
      const long dx = p.x - q.x, dy = p.y - q.y;
      // Each part stays below 300000, which divided by 10 fits 16 bits. A dx of 700000 gives 3
      // parts, with points at offsets 233330, 466660 and 700000. The offsets are cut to tens
      // because the world data uses exponent 1.
      const long steps = std::max(std::labs(dx), std::labs(dy)) / 300000 + 1;
      for (long k = 1; k < steps; ++k)
        out.push_back(POINT{static_cast<std::int32_t>(q.x + dx * k / steps / 10 * 10),
                            static_cast<std::int32_t>(q.y + dy * k / steps / 10 * 10)});
    }
    out.push_back(p);
  }
  return out;
}

}  // namespace

std::string TrafficFileBytes(const TrafficData& data) {
  std::string b(38, '\0');
  b[4] = '\0';
  // The head has two bits for the exponent, so it must be 0 to 3 to agree with the divisor in
  // PutPolyline.
  b[5] = static_cast<char>((data.exponent & 3) << 6);
  b[6] = static_cast<char>(data.linkHeadWords);
  b[20] = static_cast<char>(data.itemHeadWords);
  Set32(b, 8, static_cast<std::uint32_t>(data.lines.size()));
  Set32(b, 22, static_cast<std::uint32_t>(data.items.size()));
  b[34] = static_cast<char>(data.date & 0xFF);
  b[35] = static_cast<char>(data.date >> 8);
  b[36] = static_cast<char>(data.time & 0xFF);
  b[37] = static_cast<char>(data.time >> 8);
  // The head is 38 bytes, so the links start at word 19. An absent section has all bits set as its
  // start, while its count above is still written.
  Set32(b, 12, data.noLinks ? 0xFFFFFFFFu : static_cast<std::uint32_t>(b.size() / 2));
  if (!data.noLinks)
    for (const TrafficLine& l : data.lines) {
      const std::size_t at = b.size();
      b.resize(at + static_cast<std::size_t>(data.linkHeadWords) * 2, '\0');
      // Needs linkHeadWords of at least 2. The polyline count is in the low 12 bits, the level in
      // bits 12-13 and the class in bits 14-15: one polyline of level 3 and class 1 gives 0x7001.
      Set32(b, at, static_cast<std::uint32_t>(l.polylines.size()) | (static_cast<std::uint32_t>(l.level & 3) << 12) |
                       (static_cast<std::uint32_t>(l.roadClass & 3) << 14));
      for (const auto& p : l.polylines) PutPolyline(b, p, data.exponent, l.noArrow);
      PadToWord(b);
    }
  Set32(b, 26, data.noItems ? 0xFFFFFFFFu : static_cast<std::uint32_t>(b.size() / 2));
  if (!data.noItems)
    for (const TrafficItem& it : data.items) {
      const std::size_t at = b.size();
      b.resize(at + static_cast<std::size_t>(data.itemHeadWords) * 2, '\0');
      // This and the three bytes below fill the first 8 bytes, so itemHeadWords must be at least
      // 4.
      Set32(b, at, static_cast<std::uint32_t>(it.polylines.size()) | (it.hasPeriod ? 0x2000u : 0) |
                       (static_cast<std::uint32_t>(it.roadClass & 3) << 14));
      b[at + 5] = static_cast<char>(((it.eventClass & 15) << 4) | (it.restrictionClass & 15));
      b[at + 6] = static_cast<char>(it.eventCode);
      b[at + 7] = static_cast<char>(it.restrictionCode);
      if (it.hasPeriod) {
        const TrafficPeriod& p = it.period;
        // The period takes six bytes between the head and the polylines. Day, hour and minute
        // share a word: day 14, 08:30 gives 0x721E.
        b += '\0';
        b += static_cast<char>(((p.startMonth & 15) << 4) | (p.endMonth & 15));
        Put16(b, static_cast<unsigned>(((p.startDay & 31) << 11) | ((p.startHour & 31) << 6) | (p.startMinute & 63)));
        Put16(b, static_cast<unsigned>(((p.endDay & 31) << 11) | ((p.endHour & 31) << 6) | (p.endMinute & 63)));
      }
      for (const auto& p : it.polylines) PutPolyline(b, p, data.exponent, false);
      PadToWord(b);
    }
  return b;
}

const TrafficData& WorldTraffic() {
  // Built on first use; when several handler threads arrive together, one runs the initialiser and
  // the others wait for it.
  static const TrafficData data = [] {
    TrafficData d;
    d.lines.push_back(TrafficLine{1, 3, {Street(-900, 0, 900, 0)}, false});     // jam along the east-west street
    d.lines.push_back(TrafficLine{1, 2, {Street(0, -900, 0, 900)}, false});     // crowded north-south
    d.lines.push_back(TrafficLine{0, 1, {Street(-900, 600, 900, 600)}, false});  // smooth expressway
    TrafficItem closed;
    closed.roadClass = 1;
    closed.eventClass = kWorldEventClass;
    closed.eventCode = kWorldEventCode;
    closed.restrictionClass = kWorldRestrictionClass;
    closed.restrictionCode = kWorldRestrictionCode;
    closed.hasPeriod = true;
    closed.period = TrafficPeriod{12, 14, 8, 30, 12, 15, 17, 0};
    closed.polylines = {Street(-600, -500, 600, -500)};
    d.items.push_back(closed);
    return d;
  }();
  return data;
}

TrafficService::TrafficService(TestService& service) : routes_(service) {
  routes_.Add("GET", kPath, [this](const RecordedRequest& r) { return Answer(r); });
}

void TrafficService::SetStatus(std::int32_t status) {
  std::lock_guard lock(mutex_);
  status_ = status;
}

namespace {

// Minutes of a "YYYYMMDDhhmm" time (or of the local time) counted in one
// calendar, enough to compare two of them.
long long Minutes(int y, int mo, int d, int h, int mi) {
  // timegm reads the fields as UTC, so no daylight-saving jump falls between two times. Fields out
  // of range are carried over: month 13 counts as January of the next year.
  std::tm t{};
  t.tm_year = y - 1900;
  t.tm_mon = mo - 1;
  t.tm_mday = d;
  t.tm_hour = h;
  t.tm_min = mi;
  return static_cast<long long>(timegm(&t)) / 60;
}

}  // namespace

// Statistics are given for times at least 30 minutes after the service's
// own now (the process's local time, which tests may fix); a time that is
// not twelve digits is refused the same way.
bool TrafficService::TooSoon(const std::string& tma) {
  // The digit check comes first so that stoi below cannot throw. With now at 09:35, 10:04 is too
  // soon and 10:05 is accepted.
  if (tma.size() != 12 || !std::all_of(tma.begin(), tma.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return true;
  const auto part = [&](std::size_t at, std::size_t n) { return std::stoi(tma.substr(at, n)); };
  const plat::LocalTime now = plat::GetLocalTime();
  return Minutes(part(0, 4), part(4, 2), part(6, 2), part(8, 2), part(10, 2)) <
         Minutes(now.year, now.month, now.day, now.hour, now.minute) + 30;
}

Reply TrafficService::Answer(const RecordedRequest& request) const {
  std::int32_t status = 0;
  {
    // The lock covers only the copy, so encoding an answer does not hold up SetStatus or other
    // requests.
    std::lock_guard lock(mutex_);
    status = status_;
  }
  const auto value = [&](const char* name) { return FormValue(request.query, name).value_or(""); };
  // Each check runs only while status is still 0, so a status set by the test wins over them, and
  // the ids are checked before area, time and mesh.
  if (status == 0 && (value("cid").empty() || value("sid").empty() || value("aid").empty())) status = kTrafficNoIds;
  const bool area = !value("ld2").empty() || !value("z1x").empty() || !value("rux").empty();
  if (status == 0 && !area) status = 0x40200BF;
  const std::string tma = value("tma");
  if (status == 0 && !tma.empty() && TooSoon(tma)) status = kTrafficTooSoon;
  // A tma request that names its area by z1x or rux alone has an empty ld2 and is refused here
  // too.
  if (status == 0 && !tma.empty() && value("ld2") != kTrafficWorldMesh) status = 0x40200C0;
  if (status != 0) return Reply(200, LeInt32(status) + LeInt32(0));
  TrafficData data = WorldTraffic();
  if (tma.size() == 12) {  // statistics carry the time asked for
    // TooSoon has let this tma through, so it is twelve digits. The year counts from 2000: 14
    // December 2026 packs to 0x358E.
    const int y = std::stoi(tma.substr(0, 4)) - 2000, mo = std::stoi(tma.substr(4, 2)), d = std::stoi(tma.substr(6, 2));
    const int h = std::stoi(tma.substr(8, 2)), mi = std::stoi(tma.substr(10, 2));
    data.date = static_cast<std::uint16_t>((y << 9) | (mo << 5) | d);
    data.time = static_cast<std::uint16_t>((h << 11) | (mi << 5));
  }
  const std::string body = TrafficFileBytes(data);
  return Reply(200, LeInt32(0) + LeInt32(static_cast<std::int32_t>(body.size())) + body);
}

}  // namespace testservice

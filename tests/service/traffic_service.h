// The traffic CGI of the local test service, and a builder of traffic data
// files (the layout the program stores and the map control reads).
//
// Route (GET): /cgi-bin/SrchVICS.cgi?cid&sid&aid&bo&<area>&odt&edt[&lmt][&tma]
// The answer is an 8-byte little-endian head {status, data size} and, when
// the status is 0, a traffic data file of the synthetic world's streets:
// three streets with the congestion levels 1, 2 and 3, and one closed
// street with a restriction symbol and a period. Statuses:
// kTrafficNoIds without cid, sid or aid; 0x40200BF without an area;
// kTrafficTooSoon for a statistics time (tma) less than 30 minutes after
// the service's now (the process's local time); 0x40200C0 for a one-mesh
// request (tma given) of another mesh than kTrafficWorldMesh; any status
// set with SetStatus.
//
// Threading: the handler runs on the service's threads; members may be
// called from any thread.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/draw/geometry_types.h"
#include "tests/service/test_service.h"

namespace testservice {

// The second-level mesh that holds the synthetic world.
inline constexpr char kTrafficWorldMesh[] = "533945";
inline constexpr std::int32_t kTrafficNoIds = 0x4020003;
inline constexpr std::int32_t kTrafficTooSoon = 0x4020002;
// The data time of the world's traffic: 2026-12-14 09:35.
inline constexpr std::uint16_t kTrafficDate = (26 << 9) | (12 << 5) | 14;
inline constexpr std::uint16_t kTrafficTime = (9 << 11) | (35 << 5);
inline constexpr char kTrafficStamp[] = "202612140935";

struct TrafficLine {
  int roadClass = 0;  // link code 0-3
  int level = 0;      // congestion level 0-3
  std::vector<std::vector<POINT>> polylines;
  bool noArrow = false;
};

struct TrafficPeriod {
  int startMonth = 0, startDay = 0, startHour = 31, startMinute = 63;
  int endMonth = 0, endDay = 0, endHour = 31, endMinute = 63;
};

struct TrafficItem {
  int roadClass = 0;
  int eventClass = 0, restrictionClass = 0, eventCode = 0, restrictionCode = 0;
  bool hasPeriod = false;
  TrafficPeriod period;
  std::vector<std::vector<POINT>> polylines;
};

struct TrafficData {
  int exponent = 1;  // deltas are multiplied by 10^exponent
  std::vector<TrafficLine> lines;
  std::vector<TrafficItem> items;
  std::uint16_t date = kTrafficDate, time = kTrafficTime;
  int linkHeadWords = 2, itemHeadWords = 4;
  bool noLinks = false, noItems = false;  // -1 as the section start
};

// The file bytes of the data. Points must differ from their predecessor by
// a multiple of 10^exponent that fits 16 bits once divided.
std::string TrafficFileBytes(const TrafficData& data);
// The synthetic world's traffic as the service serves it.
const TrafficData& WorldTraffic();

// Event and restriction codes of the world's closed street, and the symbol
// the test definition gives them.
inline constexpr int kWorldEventClass = 1, kWorldEventCode = 2;
inline constexpr int kWorldRestrictionClass = 3, kWorldRestrictionCode = 4;

class TrafficService {
 public:
  static constexpr char kPath[] = "/cgi-bin/SrchVICS.cgi";

  explicit TrafficService(TestService& service);
  // A non-zero status refuses every request with it; 0 answers again.
  void SetStatus(std::int32_t status);

 private:
  Reply Answer(const RecordedRequest& request) const;
  static bool TooSoon(const std::string& tma);

  mutable std::mutex mutex_;  // guards status_
  std::int32_t status_ = 0;
  OwnedRoutes routes_;  // last: withdrawn before the members its handlers use
};

}  // namespace testservice

// The weather and area-address client: the weather text at a position
// (service 82) and the address of the area that holds a position at a
// match level (service 74).
//
// Each request is a POST of its form to "https://<host>/<path>" of its
// service ("http://" where the settings' secure flag is 0); every form
// value is form-encoded. The answers are text: the
// weather answer's tokens are TAB-separated (code, two counts, the weather
// text); the area-address answer begins with a fixed-width head (code,
// two counts of eight characters, an area code) followed by TAB-separated
// tokens, the first of them the address. A failed fetch, or an answer
// without a first token, gives the code "02000000". A code whose fifth
// character is 1, 7, 8 or 9 carries no text. Texts are cut to 200
// (weather) and 256 (address) bytes, never inside a double-byte character;
// the code keeps at most eight characters. The worker posts
// VornNetForPC_WeatherInfo or VornNetForPC_AreaAddress with wParam the
// numeric code and lParam the request tag; it never sets its request event.
//
// Threading and ownership: the map view owns two instances. Starters,
// StopRequest, the setters and the getters run on its GUI thread; each
// request runs on a worker thread, which stores its results under mutex_
// only while it is still current, so a stopped request changes nothing
// and posts nothing. StopRequest makes the transfer fail, then waits for
// the worker (under the wait cursor). The endpoint table and the settings
// object must outlive the client.
#pragma once

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "app/service/facility_base.h"
#include "app/service/request_pattern.h"

class CMapServiceTable;
class CSettingInfo;

inline constexpr char kWeatherFailure[] = "02000000";
inline constexpr std::size_t kWeatherTextBytes = 200;
inline constexpr std::size_t kAreaAddressBytes = 256;

struct WeatherAnswer {
  std::string code = kWeatherFailure;
  std::string text;  // the weather text, or the area address
};

// The answer readers (pure functions). An answer that is not the
// service's, or that was cut short (an answer with a text must end its
// line; the text must not end inside a character; a weather answer must
// hold the record line its head announces), gives kWeatherFailure.
WeatherAnswer ReadWeatherAnswer(std::string_view answer);
WeatherAnswer ReadAreaAddressAnswer(std::string_view answer);

class CWeatherFacility : public CFacilityBase {
 public:
  CWeatherFacility(const CMapServiceTable& services, const CSettingInfo& settings);
  ~CWeatherFacility() override;

  // Identities are cut to 32 bytes.
  void SetAccessInfo(std::string_view cid, std::string_view sid, std::string_view aid, HWND notify);
  // The second parameter of both result messages (0 after construction).
  void SetRequestTag(int tag) { requestTag_ = tag; }
  int GetRequestTag() const { return requestTag_; }

  // 1 started; 0 refused (a position not above 0, or no request event).
  int WeatherInfo(long lttd, long lgtd);
  int AreaAddress(long kdo, long ido, int mchlv);
  // 1 with the text copied; 0 (out emptied) when there is none.
  int GetWeatherText(std::string& out) const;
  int GetAreaAddressText(std::string& out) const;
  std::string GetResultCode() const;
  void StopRequest();

 private:
  enum class Kind { Weather, AreaAddress };
  void Work(std::uint32_t token, Kind kind, const std::string& body);

  const CMapServiceTable& services_;
  const CSettingInfo& settings_;
  CRequestPattern pattern_{"WeatherFacilityKill"};
  std::atomic<int> requestTag_{0};

  mutable std::mutex mutex_;  // guards the values below
  std::string cid_, sid_, aid_;
  std::string code_;
  std::string weather_;
  std::string address_;
};

// The weather and area-address CGIs of the local test service.
//
// Routes: POST /cgi-bin/Weather.cgi (cid, sid, aid, pos, cnt, enc=SJIS,
// lttd, lgtd) and POST /cgi-bin/GetAddrStr.cgi (cid, sid, aid, mchlv, kdo,
// ido). Forms are percent-decoded. cid and sid must be the options' ids,
// else the code is kWeatherAuthFailed; with a session check (SetSessions)
// an aid that is no live session gives kWeatherSessionInvalid, as the
// service answers a session it has ended; a position missing or not above 0
// gives kWeatherBadRequest. Answers:
// - weather: "<code>\t1\t1\n<weather text>\n";
// - area address: a head of the code, two eight-digit counts and a
//   21-character area code, then "\t<address>\t<address>\t<three numbers>\n".
// The texts are the test's (SetTexts); SetAnswer replaces a whole answer.
//
// Threading: the handlers run on the service's threads; the members may be
// called from any thread.
#pragma once

#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "tests/service/account_service.h"
#include "tests/service/test_service.h"

namespace testservice {

// Codes of the local service; the fifth character 1, 7 or 9 means no text.
inline constexpr char kWeatherOk[] = "02110000";
inline constexpr char kWeatherNoData[] = "02111000";
inline constexpr char kWeatherBadRequest[] = "02117000";
inline constexpr char kWeatherAuthFailed[] = "02119000";
inline constexpr char kWeatherSessionInvalid[] = "04017000";

class WeatherService {
 public:
  static constexpr char kWeatherPath[] = "/cgi-bin/Weather.cgi";
  static constexpr char kAreaPath[] = "/cgi-bin/GetAddrStr.cgi";

  // Installs the routes on service, which must be started.
  WeatherService(TestService& service, ServiceIds ids = {"00010", "00010"});

  // The weather text and the area address of every answer (CP932).
  void SetTexts(std::string weather, std::string address);
  // The whole answer of a path from now on (nullopt: the normal one again).
  void SetAnswer(std::string_view path, std::optional<std::string> text);
  // From now on only an aid that `live` accepts is served (the sessions of
  // the account service); an empty function serves any aid.
  void SetSessions(std::function<bool(const std::string& aid)> live);

 private:
  Reply Weather(const RecordedRequest& request) const;
  Reply Area(const RecordedRequest& request) const;
  std::optional<std::string> CheckForm(const std::string& form, const char* first, const char* second) const;

  ServiceIds ids_;
  mutable std::mutex mutex_;  // guards the values below
  std::string weather_ = "sunny", address_ = "Chiyoda";
  std::map<std::string, std::string, std::less<>> answers_;
  std::function<bool(const std::string& aid)> live_;
  OwnedRoutes routes_;  // last: withdrawn before the members its handlers use
};

}  // namespace testservice

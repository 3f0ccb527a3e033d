/*
 * Serves weather texts and area addresses in answer to posted forms. Both handlers work alike: an
 * answer fixed by the test goes out first; otherwise the form is checked, and a good one gets the
 * test's text behind a success code. Refusals also come as HTTP 200, with the reason in the code
 * that starts the body. One mutex guards what the setters change, and a handler holds it for its
 * whole run.
 */
#include "tests/service/weather_service.h"

#include <cstdlib>

namespace testservice {

namespace {

// atol gives 0 for text that does not start with a number, so such a value fails.
bool Positive(const std::optional<std::string>& value) { return value && std::atol(value->c_str()) > 0; }

}  // namespace

WeatherService::WeatherService(TestService& service, ServiceIds ids) : ids_(std::move(ids)), routes_(service) {
  routes_.Add("POST", kWeatherPath, [this](const RecordedRequest& r) { return Weather(r); });
  routes_.Add("POST", kAreaPath, [this](const RecordedRequest& r) { return Area(r); });
}

void WeatherService::SetTexts(std::string weather, std::string address) {
  std::lock_guard lock(mutex_);
  weather_ = std::move(weather);
  address_ = std::move(address);
}

void WeatherService::SetAnswer(std::string_view path, std::optional<std::string> text) {
  std::lock_guard lock(mutex_);
  if (text) answers_[std::string(path)] = *text;
  else answers_.erase(std::string(path));
}

// The handlers call live_ with mutex_ held, so live must not call a setter of this object: the
// mutex is not recursive.
void WeatherService::SetSessions(std::function<bool(const std::string& aid)> live) {
  std::lock_guard lock(mutex_);
  live_ = std::move(live);
}

// The code of a refused form, nullopt for a good one.
std::optional<std::string> WeatherService::CheckForm(const std::string& form, const char* first,
                                                     const char* second) const {
  // The caller holds mutex_. An absent value compares unequal to an id, and the aid found here
  // makes the dereference below valid.
  if (FormValue(form, "cid") != ids_.cid || FormValue(form, "sid") != ids_.sid || !FormValue(form, "aid"))
    return kWeatherAuthFailed;
  if (live_ && !live_(*FormValue(form, "aid"))) return kWeatherSessionInvalid;
  if (!Positive(FormValue(form, first)) || !Positive(FormValue(form, second))) return kWeatherBadRequest;
  return std::nullopt;
}

Reply WeatherService::Weather(const RecordedRequest& request) const {
  std::lock_guard lock(mutex_);
  if (const auto it = answers_.find(kWeatherPath); it != answers_.end()) return Reply(200, it->second);
  if (const auto refused = CheckForm(request.body, "lttd", "lgtd")) return Reply(200, *refused + "\t0\t0\n");
  if (FormValue(request.body, "enc") != "SJIS") return Reply(200, std::string(kWeatherBadRequest) + "\t0\t0\n");
  return Reply(200, std::string(kWeatherOk) + "\t1\t1\n" + weather_ + "\n");
}

Reply WeatherService::Area(const RecordedRequest& request) const {
  std::lock_guard lock(mutex_);
  if (const auto it = answers_.find(kAreaPath); it != answers_.end()) return Reply(200, it->second);
  const std::string counts = "0000000100000001", areaCode = "131010000000000000000";
  std::string code = kWeatherOk;
  if (const auto refused = CheckForm(request.body, "kdo", "ido")) code = *refused;
  else if (!FormValue(request.body, "mchlv")) code = kWeatherBadRequest;
  if (code != kWeatherOk) return Reply(200, code + "0000000000000000\n");
  // The head is 8 + 16 + 21 = 45 characters, and the first tab follows it.
  return Reply(200, code + counts + areaCode + "\t" + address_ + "\t" + address_ + "\t1\t2\t3\n");
}

}  // namespace testservice

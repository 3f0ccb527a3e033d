#include "app/service/weather_facility.h"


#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "platform/sync/sync.h"
#include "platform/text/text.h"
#include "platform/window/cursor.h"

namespace {

constexpr int kWeatherService = 82;
constexpr int kAreaAddressService = 74;
constexpr std::size_t kCodeChars = 8;
constexpr char kLineEnds[] = "\t\r\n";

// A code whose fifth character is 1, 7, 8 or 9 carries no text.
bool CarriesNoText(std::string_view code) {
  return code.size() >= 5 && std::string_view("1789").find(code[4]) != std::string_view::npos;
}

// An answer that carries a text ends its lines: one that does not end with
// a line end was cut short (a connection closed early, with no length to
// tell), and so was a text whose last byte is the first of a character.
bool EndsALine(std::string_view answer) {
  return !answer.empty() && (answer.back() == '\n' || answer.back() == '\r');
}

bool EndsInsideACharacter(std::string_view text) {
  std::size_t at = 0;
  while (at < text.size()) at += plat::text::IsLeadByte(static_cast<unsigned char>(text[at])) ? 2 : 1;
  return at > text.size();
}

}  // namespace

WeatherAnswer ReadWeatherAnswer(std::string_view answer) {
  WeatherAnswer read;
  TokenReader reader(answer);
  const auto code = reader.Next("\t");
  // An answer that is not the service's keeps "02000000".
  if (!code || !IsResultCodeToken(code->substr(0, code->find_first_of("\r\n")))) return read;
  read.code = std::string(code->substr(0, kCodeChars));
  const auto records = reader.Next("\t");  // records in this answer
  reader.Next(kLineEnds);                  // hits in all
  if (CarriesNoText(read.code)) return read;
  const auto text = reader.Next(kLineEnds);
  // The record the head announces is a line of its own after the head's.
  const std::size_t headEnd = answer.find('\n');
  const bool recordLine = headEnd != std::string_view::npos && headEnd + 1 < answer.size();
  if (!EndsALine(answer) || (text && EndsInsideACharacter(*text)) ||
      (!text && records && DecimalValue(*records) > 0 && !recordLine))
    return WeatherAnswer{};
  if (text) read.text = CutToBytes(*text, kWeatherTextBytes);
  return read;
}

WeatherAnswer ReadAreaAddressAnswer(std::string_view answer) {
  WeatherAnswer read;
  TokenReader reader(answer);
  // The head: the code and two counts of eight characters each, then the
  // 21-character area code; only the code is used.
  const auto head = reader.Next("\t");
  if (!head || !IsResultCodeToken(head->substr(0, kCodeChars))) return read;
  read.code = std::string(head->substr(0, kCodeChars));
  if (CarriesNoText(read.code)) return read;
  const auto address = reader.Next(kLineEnds);
  if (!EndsALine(answer) || (address && EndsInsideACharacter(*address))) return WeatherAnswer{};
  if (address) read.text = CutToBytes(*address, kAreaAddressBytes);
  return read;
}

CWeatherFacility::CWeatherFacility(const CMapServiceTable& services, const CSettingInfo& settings)
    : services_(services), settings_(settings) {
  AttachPattern(&pattern_);
}

CWeatherFacility::~CWeatherFacility() {
  CancelTransfer();
  pattern_.Shutdown();
}

void CWeatherFacility::SetAccessInfo(std::string_view cid, std::string_view sid, std::string_view aid, HWND notify) {
  {
    std::lock_guard lock(mutex_);
    cid_ = CutToBytes(cid, kIdentityBytes);
    sid_ = CutToBytes(sid, kIdentityBytes);
    aid_ = CutToBytes(aid, kIdentityBytes);
  }
  pattern_.SetNotifyWindow(notify);
}

int CWeatherFacility::WeatherInfo(long lttd, long lgtd) {
  StopRequest();  // first, so that the stopped worker cannot refill what is emptied here
  std::string body;
  {
    std::lock_guard lock(mutex_);
    code_.clear();
    weather_.clear();
    if (lttd <= 0 || lgtd <= 0) return 0;
    body = "cid=" + UrlEncode(cid_) + "&sid=" + UrlEncode(sid_) + "&aid=" + UrlEncode(aid_) +
           "&pos=1&cnt=1&enc=SJIS&lttd=" + std::to_string(lttd) + "&lgtd=" + std::to_string(lgtd);
  }
  const bool started = pattern_.Start("WeatherInfo", false, [this, body = std::move(body)](std::uint32_t token) {
    Work(token, Kind::Weather, body);
  });
  return started ? 1 : 0;
}

int CWeatherFacility::AreaAddress(long kdo, long ido, int mchlv) {
  StopRequest();
  std::string body;
  {
    std::lock_guard lock(mutex_);
    code_.clear();
    address_.clear();
    if (kdo <= 0 || ido <= 0) return 0;
    body = "cid=" + UrlEncode(cid_) + "&sid=" + UrlEncode(sid_) + "&aid=" + UrlEncode(aid_) +
           "&mchlv=" + std::to_string(mchlv) + "&kdo=" + std::to_string(kdo) + "&ido=" + std::to_string(ido);
  }
  const bool started = pattern_.Start("AreaAddress", false, [this, body = std::move(body)](std::uint32_t token) {
    Work(token, Kind::AreaAddress, body);
  });
  return started ? 1 : 0;
}

void CWeatherFacility::Work(std::uint32_t token, Kind kind, const std::string& body) {
  const bool weather = kind == Kind::Weather;
  const bool secure = settings_.UseSecureRequests();
  const std::string url = std::string(secure ? "https://" : "http://") +
                          services_.GetServiceURL(weather ? kWeatherService : kAreaAddressService);
  std::string answer;
  WeatherAnswer read;  // "02000000" unless an answer says otherwise
  const int fetched =
      secure ? HttpsRequest(url, body.c_str(), answer, nullptr) : HttpRequest(url, body.c_str(), answer, nullptr);
  if (fetched != 0)
    read = weather ? ReadWeatherAnswer(answer) : ReadAreaAddressAnswer(answer);

  pattern_.IfCurrent(token, [&] {
    std::lock_guard lock(mutex_);
    code_ = read.code;
    (weather ? weather_ : address_) = read.text;
  });
  pattern_.PostIfCurrent(token, pattern_.NotifyWindow(), weather ? VornNetForPC_WeatherInfo : VornNetForPC_AreaAddress,
                         static_cast<WPARAM>(static_cast<LPARAM>(DecimalValue(read.code))),
                         static_cast<LPARAM>(requestTag_.load()));
}

int CWeatherFacility::GetWeatherText(std::string& out) const {
  std::lock_guard lock(mutex_);
  out = weather_;
  return out.empty() ? 0 : 1;
}

int CWeatherFacility::GetAreaAddressText(std::string& out) const {
  std::lock_guard lock(mutex_);
  out = address_;
  return out.empty() ? 0 : 1;
}

std::string CWeatherFacility::GetResultCode() const {
  std::lock_guard lock(mutex_);
  return code_;
}

void CWeatherFacility::StopRequest() {
  pattern_.ClearToken();
  pattern_.ReleaseRequestEvent();
  pattern_.SetKillEvent();
  // The transfer is made to fail before the wait, so the wait ends as soon
  // as the worker has seen it, instead of after the network time-outs.
  CancelTransfer();
  if (!pattern_.WaitWorker(0)) {
    const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
    pattern_.WaitWorker(plat::kInfinite);
    plat::SetCursor(previous);
  }
  pattern_.ForgetWorker();
  CloseRequest();
  pattern_.ClearRunning();
}

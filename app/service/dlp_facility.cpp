#include "app/service/dlp_facility.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>

#include "app/common/map_service_table.h"
#include "app/common/registered_messages.h"
#include "app/common/setting_info.h"
#include "platform/net/net_error.h"
#include "platform/sync/thread.h"
#include "platform/text/text.h"

namespace {

constexpr int kDLPService = 91;
constexpr double kMsPerDegree = 3600000.0;

// The number at the start of a text as the C library reads it (leading
// blanks, a sign, a decimal fraction); 0.0 without one. Independent of the
// process locale.
double NumberValue(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  if (i < text.size() && text[i] == '+') ++i;
  double value = 0.0;
  const auto result = std::from_chars(text.data() + i, text.data() + text.size(), value);
  return result.ec == std::errc() ? value : 0.0;
}

// Degrees to milliseconds of arc, truncated toward zero; 0 for a value
// that no int holds.
int Milliseconds(std::optional<std::string_view> line) {
  if (!line) return 0;
  const double ms = NumberValue(*line) * kMsPerDegree;
  if (!std::isfinite(ms) || ms >= 2147483648.0 || ms <= -2147483649.0) return 0;
  return static_cast<int>(ms);
}

// The number after the line's letter when the line begins with one of
// letters; -1.0 otherwise.
double LetterValue(std::optional<std::string_view> line, std::string_view letters) {
  if (!line || line->empty() || letters.find(line->front()) == std::string_view::npos) return -1.0;
  return NumberValue(line->substr(1));
}

// One position after its time line; false when the answer ends before its
// latitude or longitude line (a cut answer, not a position at 0, 0).
bool ReadPosition(CTokenSplitter& lines, std::string_view time, tagSDLPPOSITION& p) {
  std::memset(&p, 0, sizeof p);
  plat::text::CopyToField(p.time, sizeof p.time, time);
  const auto lat = lines.SplitToken(std::nullopt, "\n");
  const auto lon = lines.SplitToken(std::nullopt, "\n");
  if (!lat || !lon) return false;
  p.lat = Milliseconds(lat);
  p.lon = Milliseconds(lon);
  const auto hl = lines.SplitToken(std::nullopt, "\n");
  p.hlFlag = hl && !hl->empty() && (hl->front() == 'H' || hl->front() == 'h') ? 1 : 0;
  p.hlValue = LetterValue(hl, "HhLl");
  p.vValue = LetterValue(lines.SplitToken(std::nullopt, "\n"), "Vv");
  p.aValue = LetterValue(lines.SplitToken(std::nullopt, "\n"), "Aa");
  return true;
}

}  // namespace

int ReadDLPReferenceAnswer(std::string_view answer) {
  // Only the service's whole code line is a code: a page of another server
  // (read as a number it would be 0, the phone being located) or an answer
  // cut inside its code is a failed exchange.
  const std::size_t start = answer.find_first_not_of("\r\n");  // runs of line breaks collapse
  const std::optional<CodeLine> line = ReadCodeLine(answer.substr(std::min(start, answer.size())));
  return line ? line->code : kDLPFailure;
}

int ReadDLPPositionAnswer(std::string_view answer, std::vector<tagSDLPPOSITION>& positions) {
  std::string text;
  text.reserve(answer.size());
  for (std::size_t i = 0; i < answer.size(); ++i) {
    if (answer[i] == '\r' && i + 1 < answer.size() && answer[i + 1] == '\n') continue;  // CR LF becomes LF
    text += answer[i];
  }
  const std::optional<CodeLine> first = ReadCodeLine(text);
  if (!first) return kDLPFailure;
  const int code = first->code;
  if (code != 0) return code;
  // The service's success always carries its count line: an answer that
  // ends behind the code was cut, and is no "nothing found yet".
  if (first->rest.empty()) return kDLPFailure;
  // The rest is whole: the count is a line of its own and the last line is
  // ended, so that no number was cut to its first digits.
  const std::optional<CodeLine> countLine = ReadCodeLine(first->rest);
  if (!countLine || text.back() != '\n') return kDLPFailure;
  const int count = countLine->code;
  CTokenSplitter lines;
  if (!lines.SplitToken(std::string_view(text), "\n") || !lines.SplitToken(std::nullopt, "\n")) return kDLPFailure;
  const std::size_t before = positions.size();
  for (int i = 0; i < count; ++i) {
    // Fewer positions than the count announces: the answer was cut after
    // its last whole position (or its count), and the positions read are
    // not all the service found.
    const auto time = lines.SplitToken(std::nullopt, "\n");
    tagSDLPPOSITION p;
    if (!time || !ReadPosition(lines, *time, p)) {
      positions.resize(before);
      return kDLPFailure;
    }
    positions.push_back(p);
  }
  return code;
}

CDLPFacility::CDLPFacility(const CMapServiceTable& services, const CSettingInfo& settings)
    : services_(services), settings_(settings) {
  AttachPattern(&pattern_);
}

CDLPFacility::~CDLPFacility() {
  CancelTransfer();
  pattern_.Shutdown();
}

int CDLPFacility::ReferencePos(const char* userId, const char* password, const char* dlpId, const char* dlpPassword,
                               int timeOut) {
  return Begin(Kind::ReferencePos, userId, password, dlpId, dlpPassword, timeOut);
}

int CDLPFacility::GetPos(const char* userId, const char* password, const char* dlpId, const char* dlpPassword,
                         int timeOut) {
  return Begin(Kind::GetPos, userId, password, dlpId, dlpPassword, timeOut);
}

int CDLPFacility::Begin(Kind kind, const char* userId, const char* password, const char* dlpId,
                        const char* dlpPassword, int timeOut) {
  StopRequest();
  const bool reference = kind == Kind::ReferencePos;
  {
    std::lock_guard lock(mutex_);
    code_ = 0;
    if (!reference) positions_.clear();
  }
  if (userId == nullptr || password == nullptr || dlpId == nullptr || dlpPassword == nullptr) return 0;
  const std::string key = reference ? settings_.GetDLPReferencePosCID() : settings_.GetDLPGetPosCID();
  std::string body = "CID=" + UrlEncode(key) + "&xeltId=" + UrlEncode(userId) + "&xeltPass=" + UrlEncode(password) +
                     "&dlpId=" + UrlEncode(dlpId) + "&dlpPass=" + UrlEncode(dlpPassword);
  if (timeOut != -1) body += "&timeOut=" + std::to_string(timeOut);
  const bool started = pattern_.Start(reference ? "ReferencePos" : "GetPos", false,
                                      [this, kind, body = std::move(body)](std::uint32_t token) {
                                        Work(token, kind, body);
                                      });
  return started ? 1 : 0;
}

void CDLPFacility::Work(std::uint32_t token, Kind kind, const std::string& body) {
  const std::string url = "https://" + services_.GetServiceURL(kDLPService);
  std::string answer;
  std::vector<tagSDLPPOSITION> positions;
  int code = kDLPFailure;
  if (HttpsRequest(url, body.c_str(), answer, nullptr) != 0)
    code = kind == Kind::ReferencePos ? ReadDLPReferenceAnswer(answer) : ReadDLPPositionAnswer(answer, positions);

  pattern_.IfCurrent(token, [&] {
    std::lock_guard lock(mutex_);
    code_ = code;
    if (kind == Kind::GetPos) positions_ = std::move(positions);
  });
  if (IsCancelledError(LastError())) return;  // a cancelled transfer reports nothing
  pattern_.PostIfCurrent(token, pattern_.NotifyWindow(),
                         kind == Kind::ReferencePos ? VornNetForPC_DLPReferencePos : VornNetForPC_DLPGetPos,
                         static_cast<WPARAM>(static_cast<LPARAM>(code)), 0);
}

void CDLPFacility::StopRequest() { StopRequestPausing(kWorkerStopWaitMs, kWorkerStopPauseMs); }

void CDLPFacility::ClearPositions() {
  std::lock_guard lock(mutex_);
  positions_.clear();
}

int CDLPFacility::GetPosition(int index, tagSDLPPOSITION* out) const {
  if (out == nullptr) return -1;
  std::lock_guard lock(mutex_);
  if (index >= 0 && static_cast<std::size_t>(index) < positions_.size()) *out = positions_[static_cast<std::size_t>(index)];
  return 0;
}

int CDLPFacility::GetPositionCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(positions_.size());
}

int CDLPFacility::GetResultCode() const {
  std::lock_guard lock(mutex_);
  return code_;
}

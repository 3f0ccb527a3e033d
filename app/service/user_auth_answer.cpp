// The login answers of the authentication client and its getters.
#include <algorithm>
#include <climits>

#include "app/common/setting_info.h"
#include "app/service/answer_framing.h"
#include "app/service/user_auth_facility.h"
#include "platform/window/message_loop.h"

namespace {

constexpr std::size_t kVICSHeadSize = 36;

// The fields of a login answer; bytes beyond those received read as zero.
LoginRecord ParseLoginRecord(std::string_view received) {
  std::string record(received.substr(0, kLoginAnswerSize));
  record.resize(kLoginAnswerSize, '\0');
  LeReader reader(record);
  LoginRecord r;
  std::string_view field;
  std::int32_t value = 0;
  reader.ReadInt32(r.code);
  reader.ReadBytes(32, field);
  r.sessionId = FixedFieldText(field);
  reader.ReadInt32(r.firstTime);
  reader.ReadInt32(r.secondTime);
  reader.ReadBytes(12, field);
  r.userId = FixedFieldText(field);
  reader.ReadUInt16(r.limits.favourites);
  reader.Skip(2);
  const auto lowByte = [](std::int32_t v) { return static_cast<int>(static_cast<std::int8_t>(v & 0xFF)); };
  reader.ReadInt32(value);
  r.limits.folders = lowByte(value);
  reader.Skip(4);
  reader.ReadInt32(value);
  r.limits.groups = lowByte(value);
  reader.ReadInt32(value);
  r.limits.groupMembers = lowByte(value);
  reader.ReadInt32(value);
  r.limits.groupObjects = lowByte(value);
  return r;
}

}  // namespace

int ReadLoginAnswerBytes(std::string_view bytes, std::optional<LoginRecord>& record) {
  record.reset();
  // The service answers every login with its whole record. A page of
  // another server read as a code would be a refusal: the user would be
  // told the saved password is wrong.
  const std::optional<std::int32_t> code = ReadBinaryCode(bytes, kLoginAnswerSize);
  if (!code) return -1;  // not the service's answer, or one cut short
  record = ParseLoginRecord(bytes);
  return *code;
}

int ReadVICSLoginAnswerBytes(std::string_view bytes, std::string& sessionId) {
  sessionId.clear();
  const std::optional<std::int32_t> code = ReadBinaryCode(bytes, 4);
  if (!code || (*code == 0 && bytes.size() < kVICSHeadSize)) return -1;  // a success needs its session id
  if (*code == 0) sessionId = FixedFieldText(bytes.substr(4, kVICSHeadSize - 4));
  return *code;
}

int CUserAuthFacility::ReadLoginAnswer(std::uint32_t token, const Exchange& exchange, bool& whole) {
  whole = false;
  int result = exchange.result;
  std::optional<LoginRecord> record;
  if (exchange.answered) {
    result = ReadLoginAnswerBytes(exchange.bytes, record);
    whole = record.has_value();
  }
  const bool current = pattern_.IfCurrent(token, [&] {
    std::lock_guard lock(mutex_);
    resultCode_ = std::to_string(result);
    loggedIn_ = result == 0 ? 1 : 0;
    if (!record) return;
    sessionId_ = record->sessionId;
    userId_ = record->userId;
    limits_ = record->limits;
    if (result == 0) {
      const long long lifetime = static_cast<long long>(record->firstTime) - record->secondTime;
      lifetime_ = static_cast<int>(std::clamp<long long>(lifetime, INT_MIN, INT_MAX));
    }
  });
  if (current && result == 0) {
    // The settings' account values change on the GUI thread only.
    const std::string aid = record->sessionId;
    plat::RunOnGuiThreadAndWait([&] {
      if (pattern_.IsCurrent(token)) settings_.SetAID(aid);
    });
  }
  return result;
}

int CUserAuthFacility::ReadVICSLoginAnswer(std::uint32_t token, const Exchange& exchange) {
  int result = exchange.result;
  std::string sessionId;
  if (exchange.answered) result = ReadVICSLoginAnswerBytes(exchange.bytes, sessionId);
  pattern_.IfCurrent(token, [&] {
    std::lock_guard lock(mutex_);
    vicsSessionId_ = sessionId;  // emptied unless the login succeeded
  });
  return result;
}

int CUserAuthFacility::IsLoggedIn() const {
  std::lock_guard lock(mutex_);
  return loggedIn_;
}

std::string CUserAuthFacility::GetSessionID() const {
  std::lock_guard lock(mutex_);
  return sessionId_;
}

std::string CUserAuthFacility::GetVICSSessionID() const {
  std::lock_guard lock(mutex_);
  return vicsSessionId_;
}

std::string CUserAuthFacility::GetUserID() const {
  std::lock_guard lock(mutex_);
  return userId_;
}

std::string CUserAuthFacility::GetResultCode() const {
  std::lock_guard lock(mutex_);
  return resultCode_;
}

int CUserAuthFacility::GetSessionLifetime() const {
  std::lock_guard lock(mutex_);
  return lifetime_;
}

UserLimits CUserAuthFacility::GetLimits() const {
  std::lock_guard lock(mutex_);
  return limits_;
}

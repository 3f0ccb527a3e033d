// The session check: asks the session-check service (service 92 of the
// endpoint table) whether the current login session is still the signed-in
// user's own.
//
// One synchronous POST to "https://<service 92>?aid=..&sid=..&cid=.." (or
// "http://" where the settings' secure flag is 0) with
// the same form as body (every value form-encoded), then one line of the
// answer: "<code>[,<user id>]" (ReadAidCheckLine). Results: 0 the session
// is valid and the user's own; -1 success for another user id;
// a positive server code; 2000000 the check could not be made; 2317000 no
// session id given (none or an empty one: no request is made).
//
// Threads: the caller waits for the exchange, which runs on a worker; the
// wait ends at waitLimitMs at the latest (the check then failed), and on the
// GUI thread the windows keep painting meanwhile. The main frame makes one on the stack
// per check; the settings object and the endpoint table must outlive it.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/service/bounded_call.h"
#include "app/service/facility_base.h"

class CSettingInfo;
class CMapServiceTable;

inline constexpr int kAidCheckOtherUser = -1;
inline constexpr int kAidCheckFailed = 2000000;
inline constexpr int kAidCheckNoSession = 2317000;
inline constexpr int kAidCheckService = 92;

class CAidCheckFacility : public CFacilityBase {
 public:
  CAidCheckFacility(const CSettingInfo& settings, const CMapServiceTable& services);
  ~CAidCheckFacility() override;

  int CheckAid(const char* sessionId);

  // The longest wait for the answer.
  std::uint32_t waitLimitMs = kServiceWaitLimitMs;

 private:
  const CSettingInfo& settings_;
  const CMapServiceTable& services_;
};

// The result of an answer line (as read: up to and including its first
// LF, CR bytes dropped) for the signed-in user id. The line is cut at
// commas (runs collapse); the first token read as a decimal number is the
// result, and a 0 also needs the second token, exactly as read, to equal
// userId: "0,<id>" is the user's own session, while "0,<id>" ending in a
// line feed or another id gives -1. A 0 with no id, or with the first
// letters of userId only, is an answer cut short: 2000000.
int ReadAidCheckLine(std::string_view line, std::string_view userId);

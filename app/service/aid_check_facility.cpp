#include "app/service/aid_check_facility.h"

#include "app/common/map_service_table.h"
#include "app/common/setting_info.h"
#include "app/service/bounded_call.h"
#include "platform/net/request.h"
#include "platform/net/session.h"

namespace {
constexpr std::size_t kMaxLineChars = 1022;
}  // namespace

int ReadAidCheckLine(std::string_view line, std::string_view userId) {
  TokenReader reader(line);
  const auto first = reader.Next(",");
  // A line without a result code (a maintenance page or a proxy's page in
  // the service's place) is a check that could not be made, never a
  // session of someone else.
  if (!first || !IsResultCodeToken(first->substr(0, first->find('\n')))) return kAidCheckFailed;
  const int result = DecimalValue(*first);
  if (result != 0) return result;
  // The user id exactly as read: the service's line "0,<id>" ends with
  // the answer, and any other ending names someone else. An answer cut
  // short (no id behind the code, or the first letters of the user's own
  // id) names no one: the check could not be made, and the session is not
  // taken for someone else's.
  const auto second = reader.Next(",");
  if (!second || (second->size() < userId.size() && userId.substr(0, second->size()) == *second))
    return kAidCheckFailed;
  return *second == userId ? 0 : kAidCheckOtherUser;
}

CAidCheckFacility::CAidCheckFacility(const CSettingInfo& settings, const CMapServiceTable& services)
    : settings_(settings), services_(services) {}

CAidCheckFacility::~CAidCheckFacility() = default;

int CAidCheckFacility::CheckAid(const char* sessionId) {
  // An empty session id is no session either: nothing to ask the server.
  if (sessionId == nullptr || *sessionId == '\0') return kAidCheckNoSession;
  const std::string form = "aid=" + UrlEncode(sessionId) + "&sid=" + UrlEncode(settings_.GetAuthSID()) +
                           "&cid=" + UrlEncode(settings_.GetAuthCID());
  const bool secure = settings_.UseSecureRequests();
  const std::string url =
      std::string(secure ? "https://" : "http://") + services_.GetServiceURL(kAidCheckService) + "?" + form;
  const auto parts = SplitUrl(url);
  if (!parts || parts->scheme != (secure ? "https" : "http")) return kAidCheckFailed;

  plat::net::SessionOptions options;
  options.userAgent = kServiceAgent;
  plat::net::Session session(options);
  int result = kAidCheckFailed;
  // The exchange runs on a worker while the caller waits at most
  // waitLimitMs; a server that answers too slowly counts as a failed check.
  RunWithinDeadline(
      [&] {
        plat::net::Request request(session, plat::net::Method::Post, url, form);
        if (!request.Send() || request.Status() != 200) return;
        std::string line;
        if (request.ReadLine(line, kMaxLineChars) < 0) return;
        result = ReadAidCheckLine(line, settings_.GetID());
      },
      [&] { session.Cancel(); }, waitLimitMs);
  return session.IsCancelled() ? kAidCheckFailed : result;
}

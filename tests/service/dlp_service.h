// The phone locator CGI of the local test service (meant to run over
// HTTPS, as the locator client requires).
//
// Route: POST /cgi-bin/DlpService.cgi with CID, xeltId, xeltPass, dlpId,
// dlpPass and an optional timeOut, percent-decoded. The CID picks the
// request: the options' reference key asks to locate the phone, the get
// key fetches its positions; any other CID gives kDlpUnknownKey. The
// account (xeltId, xeltPass) and the phone (dlpId, dlpPass) must be the
// options' ones, else kDlpRefused. Answers are CRLF lines: the code, and
// for a fetch after a locate request "0", the count and six lines per
// position (time, latitude and longitude in degrees, H/L, V and A lines);
// a fetch before any locate request gives kDlpNotLocated. SetAnswer
// replaces the whole answer.
//
// Threading: the handlers run on the service's threads; the members may be
// called from any thread.
#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "tests/service/test_service.h"

namespace testservice {

inline constexpr int kDlpUnknownKey = 1001;
inline constexpr int kDlpRefused = 1002;
inline constexpr int kDlpNotLocated = 2001;

struct DlpOptions {
  std::string referenceKey = "UIANXI8225", getKey = "KOAVEV3883";
  std::string userId, password;  // the account
  std::string dlpId, dlpPassword;  // the phone
  // The positions found, six lines each.
  std::vector<std::vector<std::string>> positions = {{"20240101120000", "35.5", "139.25", "H10", "V120", "A3"}};
};

class DlpService {
 public:
  static constexpr char kPath[] = "/cgi-bin/DlpService.cgi";

  // Installs the route on service, which must be started.
  DlpService(TestService& service, DlpOptions options);

  // The whole answer from now on (nullopt: the normal one again).
  void SetAnswer(std::optional<std::string> text);
  // The endpoint-table text that points service 91 at host.
  static std::string ServiceTableText(const std::string& host);

 private:
  Reply Answer(const RecordedRequest& request);

  DlpOptions options_;
  mutable std::mutex mutex_;  // guards the values below
  std::optional<std::string> answer_;
  bool located_ = false;
  OwnedRoutes routes_;  // last: withdrawn before the members its handlers use
};

}  // namespace testservice

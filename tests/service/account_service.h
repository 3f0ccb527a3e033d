// The account CGIs of the local test service: login and logout of the map
// and traffic services, the environment questions, and the session check.
//
// Routes (paths as the clients build them from a server named Host()):
// - GET  /<login>.cgi?cid&sid&uid&password&limit&endian=L: an 88-byte
//   little-endian record: code, session id (32), first and second time
//   value (their difference is limit), user id (12), the limits. The map
//   identities issue a map session, the traffic identities a traffic one.
// - GET  /<logout>.cgi?cid&sid&aid&endian=L: a 4-byte code.
// - POST /checkenv.cgi (cid, sid, aid, clver): code 0, support flag 1, the
//   newest version (the options' or the client's own) and a small data block.
// - POST /getenv.cgi (..., sysver, apver, endian=L): code 0, two values,
//   a service table that points all 103 services at Host(), an
//   application-resource table.
// - POST /cgi-bin/ChkAid.cgi?aid&sid&cid (the same form as body): one line,
//   "0,<user id>" for a live map session, else "1", ended by LineEnd.
// Form values are percent-decoded ("+" is a space), as the clients encode
// every value. Faults (404, 500, 407, stalls, cut answers) come from
// TestService::SetFault on these paths; a test may replace any route.
//
// Threading: the handlers run on the service's threads; the members may be
// called from any thread.
#pragma once

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/service/test_service.h"

namespace testservice {

// Codes of the test service's own refusals.
inline constexpr int kAccountUnknownIds = 900;      // cid and sid of no known service
inline constexpr int kAccountRefused = 100;         // unknown user or wrong password
inline constexpr int kAccountUnknownSession = 200;  // logout of a session not issued
inline constexpr int kEnvBadRequest = 300;          // a field missing

// Percent-decoding of one form value ("+" is a space).
std::string FormDecode(std::string_view text);
// The pairs of a form, decoded, in order.
std::vector<std::pair<std::string, std::string>> ParseForm(std::string_view form);
// The decoded value of the first pair called name; nullopt when absent.
std::optional<std::string> FormValue(std::string_view form, std::string_view name);

struct ServiceIds {
  std::string cid, sid;
};

struct AccountOptions {
  std::string loginCgi = "user_login_boxrid_ext";  // CGI names without ".cgi"
  std::string logoutCgi = "user_logout";
  ServiceIds map{"00010", "00010"};
  ServiceIds vics{"0001000070", "00400"};
  ServiceIds env{"00010", "00010"};
  // The newest program version CheckEnv answers; 0: the asking client's own
  // version, so that no update is offered.
  int newestVersion = 620;
  // The host of the locator service (DlpService) in the service table, when
  // it runs on another (HTTPS) service; empty: this service.
  std::string dlpHost;
  // The host the service table gives the other services (empty: this
  // service), and the traffic service's own (empty: as the others).
  std::string tableHost, vicsHost;
  // The CheckEnv answer's support flag and data block (the digests of the
  // packages, PackageService::DigestLine), and the application-resource
  // table GetEnv hands out; unset: 1, CheckEnvData() and ApTableText().
  int supportFlag = 1;
  std::optional<std::string> checkEnvData, apTable;
};

// The identities and login CGI of the program's own settings (the install
// fixture of the tests and the files scripts/run-navi.sh writes).
AccountOptions ProgramAccountOptions();

class AccountService {
 public:
  // Installs the routes on service, which must be started.
  explicit AccountService(TestService& service, AccountOptions options = {});

  void AddAccount(std::string userId, std::string password);

  std::string LoginPath() const { return "/" + options_.loginCgi + ".cgi"; }
  std::string LogoutPath() const { return "/" + options_.logoutCgi + ".cgi"; }
  static constexpr char kCheckEnvPath[] = "/checkenv.cgi";
  static constexpr char kGetEnvPath[] = "/getenv.cgi";
  static constexpr char kCheckAidPath[] = "/cgi-bin/ChkAid.cgi";

  // "127.0.0.1:<port>": the server name for the settings.
  std::string Host() const;
  std::string ServiceTableText() const;
  static std::string ApTableText();
  static std::string CheckEnvData() { return "notice"; }

  // The live sessions issued to a user ("" when none).
  std::string MapSessionOf(const std::string& userId) const;
  std::string VICSSessionOf(const std::string& userId) const;

  // The session check's line ending (none at first: the service's answer
  // line "0,<user id>" ends with the answer), or a whole answer line of the
  // test's own in place of the normal one.
  void SetCheckAidLineEnd(std::string end);
  void SetCheckAidAnswer(std::optional<std::string> line);

 private:
  Reply Login(const RecordedRequest& request);
  Reply Logout(const RecordedRequest& request);
  Reply CheckEnv(const RecordedRequest& request) const;
  Reply GetEnv(const RecordedRequest& request) const;
  Reply CheckAid(const RecordedRequest& request) const;

  TestService& service_;
  AccountOptions options_;
  mutable std::mutex mutex_;  // guards the values below
  std::map<std::string, std::string> passwords_;
  std::map<std::string, std::string> mapSessions_, vicsSessions_;  // session id -> user id
  int issued_ = 0;
  std::string lineEnd_;
  std::optional<std::string> checkAidAnswer_;
  OwnedRoutes routes_;  // last: withdrawn before the members its handlers use
};

}  // namespace testservice

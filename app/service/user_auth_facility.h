// Login and logout of the map service and of the traffic (VICS) service.
//
// Each request is a GET of "<scheme>://<auth server>/<cgi>.cgi?<form>" on a
// worker thread of its own, with a session of its own; every form value is
// form-encoded. The answers are binary little-endian records: the map login
// answer has 88 bytes, the traffic login answer the same 36-byte head, the
// logouts 4 bytes. Unless the secure flag is 0 the request is HTTPS and
// the server's certificate is verified like every other.
//
// Results: 0 success, the server's non-zero code, -1 transport failure
// (or an answer too short for its code), -2 proxy authentication required
// (logins only). The map login posts VornNetForPC_Login (wParam 1 when the
// exchange gave a whole answer, else 0; lParam the result) to the login
// dialog while the dialog-target flag is 0, else to the notify window when
// Login's post flag was 1; the map logout posts VornNetForPC_Logout to the
// notify window. The traffic requests post nothing.
//
// Threading and ownership: the main frame owns one instance. Starters,
// StopRequest, WaitForWorker, the setters and the getters run on the GUI
// thread. A request is refused (0) while the previous one runs; it is never
// superseded. The worker stores its results under the pattern's lock only
// while it is current, and copies a new session id into the settings' AID
// on the GUI thread (it waits for the GUI thread to run that step, so the
// GUI thread's waits for it serve sends). The settings object must outlive
// the client.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/service/request_pattern.h"

class CSettingInfo;
namespace plat::net {
class Session;
}

struct UserLimits {
  std::uint16_t favourites = 0;
  int folders = 0, groups = 0, groupMembers = 0, groupObjects = 0;  // signed 8-bit values
};

// The fields of a map login answer.
struct LoginRecord {
  std::int32_t code = 0;
  std::string sessionId, userId;
  std::int32_t firstTime = 0, secondTime = 0;
  UserLimits limits;
};

// Reads the bytes of a map login answer: its code, or -1 when they are too
// short for the code or are a success shorter than the 88-byte record.
// Whenever the code is the result, record holds the answer's fields (bytes
// beyond those received read as zero); otherwise it is empty.
int ReadLoginAnswerBytes(std::string_view bytes, std::optional<LoginRecord>& record);
inline constexpr std::size_t kLoginAnswerSize = 88;
// Reads the bytes of a traffic login answer: its code, or -1 when they are
// too short for the code or are a success shorter than the 36-byte head.
// sessionId is the session id of a success, else empty.
int ReadVICSLoginAnswerBytes(std::string_view bytes, std::string& sessionId);

class CUserAuthFacility {
 public:
  explicit CUserAuthFacility(CSettingInfo& settings);
  ~CUserAuthFacility();
  CUserAuthFacility(const CUserAuthFacility&) = delete;
  CUserAuthFacility& operator=(const CUserAuthFacility&) = delete;

  // Stores the window and the identities; empties the traffic session id.
  int SetAccessInfo(HWND notify, std::string_view cid, std::string_view sid, std::string_view vicsCid,
                    std::string_view vicsSid);
  // 0: the main frame's login dialog receives the login result; 1: the
  // notify window does (when Login's post flag is 1).
  void SetDialogTarget(int flag, HWND loginDialog);

  // 1 when the worker started; 0 when a request still runs or the request
  // event cannot be made.
  int Login(std::string_view userId, std::string_view password, int postFlag);
  int Logout(std::string_view sessionId);
  int VICSLogin(std::string_view userId, std::string_view password);
  int VICSLogout();
  // Fails the exchange under way, then waits for the worker; returns 1.
  int StopRequest();
  // Waits up to timeoutMs for the current worker, the windows painting
  // meanwhile; true when none runs.
  bool WaitForWorker(std::uint32_t timeoutMs);

  int IsLoggedIn() const;
  std::string GetSessionID() const;
  std::string GetVICSSessionID() const;
  std::string GetUserID() const;
  std::string GetResultCode() const;  // "%d" of the last map login's result
  int GetSessionLifetime() const;     // seconds
  UserLimits GetLimits() const;

 private:
  struct Exchange {
    int result = -1;        // 0 answered, -1 transport failure, -2 proxy authentication required
    bool answered = false;  // status 200 and the answer read to its record size or its end
    std::string bytes;
    std::string failureLine;  // the runtime-log line of a transport failure
  };
  enum class Kind { Login, Logout, VICSLogin, VICSLogout };
  int Begin(Kind kind, std::string form, int postFlag);
  void Work(std::uint32_t token, Kind kind, const std::string& form, int postFlag);
  Exchange Fetch(Kind kind, const std::string& url);
  std::string Url(Kind kind, const std::string& form) const;
  int ReadLoginAnswer(std::uint32_t token, const Exchange& exchange, bool& whole);
  int ReadVICSLoginAnswer(std::uint32_t token, const Exchange& exchange);
  void CancelSession();

  CSettingInfo& settings_;
  CRequestPattern pattern_{"UserAuthFacilityKill"};

  mutable std::mutex mutex_;  // guards the values below (the worker writes them)
  std::shared_ptr<plat::net::Session> session_;
  std::string cid_, sid_, vicsCid_, vicsSid_;
  std::string resultCode_, sessionId_, vicsSessionId_, userId_;
  int lifetime_ = 0;
  int loggedIn_ = 0;
  int dialogTarget_ = 0;
  HWND loginDialog_ = 0;
  UserLimits limits_;
};

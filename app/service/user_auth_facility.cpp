/*
 * Sends the login and logout requests of two services, one at a time, and turns each answer into a
 * result code. A starter builds its form under mutex_, Begin hands it to the request pattern, and
 * Work runs on the worker: Url, then Fetch, then a reader of the answer, then the log line and the
 * message. The pattern's token decides whether a result is still stored or posted. The pattern
 * runs callbacks that take mutex_, so no pattern call here is made with mutex_ held.
 */
#include "app/service/user_auth_facility.h"

#include "app/common/registered_messages.h"
#include "app/common/runtime_log.h"
#include "app/common/setting_info.h"
#include "app/service/facility_base.h"
#include "platform/net/request.h"
#include "platform/net/session.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// One day (24 * 60 * 60), sent as the limit field of both kinds of login.
constexpr int kLoginLimitSeconds = 86400;
constexpr std::size_t kLogoutAnswerSize = 4;

std::string Encoded(std::string_view value) { return CFacilityBase::UrlEncode(value); }

// Each caller's value is encoded, so an '&' or '=' inside a password cannot start another field.
// The views may point at members, so the caller holds mutex_ until the form is built.
std::string LoginForm(std::string_view cid, std::string_view sid, std::string_view userId,
                      std::string_view password) {
  return "cid=" + Encoded(cid) + "&sid=" + Encoded(sid) + "&uid=" + Encoded(userId) + "&password=" +
         Encoded(password) + "&limit=" + std::to_string(kLoginLimitSeconds) + "&endian=L";
}

std::string LogoutForm(std::string_view cid, std::string_view sid, std::string_view sessionId) {
  return "cid=" + Encoded(cid) + "&sid=" + Encoded(sid) + "&aid=" + Encoded(sessionId) + "&endian=L";
}

}  // namespace

CUserAuthFacility::CUserAuthFacility(CSettingInfo& settings) : settings_(settings) {}

// The transfer is cancelled first, so the pattern shuts down with the exchange already failing.
CUserAuthFacility::~CUserAuthFacility() {
  CancelSession();
  pattern_.Shutdown();
}

int CUserAuthFacility::SetAccessInfo(HWND notify, std::string_view cid, std::string_view sid,
                                     std::string_view vicsCid, std::string_view vicsSid) {
  {
    std::lock_guard lock(mutex_);
    cid_ = cid;
    sid_ = sid;
    vicsCid_ = vicsCid;
    vicsSid_ = vicsSid;
    // Without an id, VICSLogout sends nothing until another traffic login succeeds.
    vicsSessionId_.clear();
  }
  pattern_.SetNotifyWindow(notify);
  return 1;
}

void CUserAuthFacility::SetDialogTarget(int flag, HWND loginDialog) {
  std::lock_guard lock(mutex_);
  dialogTarget_ = flag;
  loginDialog_ = loginDialog;
}

int CUserAuthFacility::Login(std::string_view userId, std::string_view password, int postFlag) {
  std::unique_lock lock(mutex_);
  std::string form = LoginForm(cid_, sid_, userId, password);
  lock.unlock();
  return Begin(Kind::Login, std::move(form), postFlag);
}

int CUserAuthFacility::Logout(std::string_view sessionId) {
  std::unique_lock lock(mutex_);
  std::string form = LogoutForm(cid_, sid_, sessionId);
  lock.unlock();
  return Begin(Kind::Logout, std::move(form), 0);
}

int CUserAuthFacility::VICSLogin(std::string_view userId, std::string_view password) {
  std::unique_lock lock(mutex_);
  std::string form = LoginForm(vicsCid_, vicsSid_, userId, password);
  lock.unlock();
  return Begin(Kind::VICSLogin, std::move(form), 0);
}

int CUserAuthFacility::VICSLogout() {
  std::unique_lock lock(mutex_);
  // Logout gets its session id from the caller; this one uses the id that the last traffic login
  // stored.
  std::string form = LogoutForm(vicsCid_, vicsSid_, vicsSessionId_);
  lock.unlock();
  return Begin(Kind::VICSLogout, std::move(form), 0);
}

int CUserAuthFacility::Begin(Kind kind, std::string form, int postFlag) {
  if (pattern_.RequestPending()) return 0;  // one request at a time: refused, not superseded
  // Indexed by the value of Kind, as is kLabels in Work: both must keep the enum's order.
  static constexpr const char* kEventNames[] = {"Login", "Logout", "VISCLogin", "VICSLogout"};
  // The worker owns its copy of the form but only borrows this object, which must outlive it.
  const bool started = pattern_.Start(kEventNames[static_cast<int>(kind)], true,
                                      [this, kind, form = std::move(form), postFlag](std::uint32_t token) {
                                        Work(token, kind, form, postFlag);
                                      });
  return started ? 1 : 0;
}

int CUserAuthFacility::StopRequest() {
  // The token goes first: a worker whose transfer the cancel makes fail
  // finds itself stale and posts no answer.
  pattern_.ClearToken();
  CancelSession();
  pattern_.ReleaseRequestEvent();
  pattern_.SetKillEvent();
  pattern_.WaitWorker(plat::kInfinite);  // the cancelled exchange ends at once; sends are served meanwhile
  pattern_.ClearRunning();
  return 1;
}

bool CUserAuthFacility::WaitForWorker(std::uint32_t timeoutMs) { return pattern_.WaitWorker(timeoutMs, true); }

void CUserAuthFacility::CancelSession() {
  std::shared_ptr<plat::net::Session> session;
  {
    std::lock_guard lock(mutex_);
    // The swap takes the session out under the lock, and Cancel runs after it is released. The
    // shared pointer keeps the session alive even if Fetch lets go of it meanwhile.
    session.swap(session_);
  }
  if (session) session->Cancel();
}

std::string CUserAuthFacility::Url(Kind kind, const std::string& form) const {
  // The secure flag picks the host as well as the scheme; Fetch checks the scheme against the flag
  // again.
  const bool secure = settings_.UseSecureRequests();
  const bool login = kind == Kind::Login || kind == Kind::VICSLogin;
  return std::string(secure ? "https" : "http") + "://" +
         (secure ? settings_.GetAuthSecureServer() : settings_.GetAuthServer()) + "/" +
         (login ? settings_.GetLoginCgi() : settings_.GetLogoutCgi()) + ".cgi?" + form;
}

void CUserAuthFacility::Work(std::uint32_t token, Kind kind, const std::string& form, int postFlag) {
  static constexpr const char* kLabels[] = {"Login", "Logout", "VICSLogin", "VICSLogout"};
  const std::string url = Url(kind, form);
  // The URL carries the password or session id in its query, so it is masked before it is logged.
  std::string log = LogLinePrefix() + kLabels[static_cast<int>(kind)] + " URL:[" + MaskLogSecrets(url) + "]\n";

  bool send = true;
  if (kind == Kind::VICSLogout) {
    std::lock_guard lock(mutex_);
    // With no traffic session there is nothing to end: the request is skipped and the result stays
    // 0.
    send = !vicsSessionId_.empty();
  }
  int result = 0;
  bool whole = false;  // a status 200 answer long enough for its code
  if (send) {
    const Exchange exchange = Fetch(kind, url);
    log += exchange.failureLine;
    switch (kind) {
      case Kind::Login:
        result = ReadLoginAnswer(token, exchange, whole);
        break;
      case Kind::VICSLogin:
        result = ReadVICSLoginAnswer(token, exchange);
        break;
      case Kind::Logout:
      case Kind::VICSLogout: {
        const std::optional<std::int32_t> code =
            exchange.answered ? ReadBinaryCode(exchange.bytes, 4) : std::optional<std::int32_t>();
        whole = code.has_value();
        // Any failed logout becomes -1, including a status other than 200 and an answer too short
        // for its code.
        result = code.value_or(-1);
        break;
      }
    }
  }
  if (kind == Kind::VICSLogout) {
    pattern_.IfCurrent(token, [this] {
      std::lock_guard lock(mutex_);
      // The id is dropped whatever the server answered, so a failed logout is not repeated with
      // it.
      vicsSessionId_.clear();
    });
  }
  log += LogLinePrefix() + "リターンコード:["_sj + std::to_string(result) + "]\n\n";
  settings_.WriteRuntimeLog(log.c_str(), 0);

  const HWND notify = pattern_.NotifyWindow();
  HWND target = 0;
  {
    std::lock_guard lock(mutex_);
    // Read after the exchange, so a dialog target changed meanwhile counts. Traffic requests leave
    // target at 0 and post nothing.
    if (kind == Kind::Login) target = dialogTarget_ == 0 ? loginDialog_ : (postFlag == 1 ? notify : 0);
    if (kind == Kind::Logout) target = notify;
  }
  if (target != 0) {
    const UINT msg = kind == Kind::Login ? VornNetForPC_Login : VornNetForPC_Logout;
    pattern_.PostIfCurrent(token, target, msg, whole ? 1 : 0, static_cast<LPARAM>(result), true);
  }
}

CUserAuthFacility::Exchange CUserAuthFacility::Fetch(Kind kind, const std::string& url) {
  Exchange exchange;
  const bool secure = settings_.UseSecureRequests();
  const bool login = kind == Kind::Login || kind == Kind::VICSLogin;
  const auto parts = SplitUrl(url);
  // This return keeps the defaults: result -1, not answered, and no failure line for the log.
  if (!parts || parts->scheme != (secure ? "https" : "http")) return exchange;

  plat::net::SessionOptions options;
  options.userAgent = kServiceAgent;
  if (login) {
    options.proxyUser = settings_.GetProxyUserName();
    options.proxyPassword = settings_.GetProxyPassword();
  }
  auto session = std::make_shared<plat::net::Session>(options);
  {
    std::lock_guard lock(mutex_);
    // CancelSession reaches only the session stored here, so one left over is cancelled before it
    // is replaced.
    if (session_) session_->Cancel();
    session_ = session;
  }
  plat::net::Error error;
  {
    plat::net::Request request(*session, plat::net::Method::Get, url);
    // Both logins ask for up to 88 bytes; a 36-byte traffic answer simply ends the loop early.
    const std::size_t want = login ? kLoginAnswerSize : kLogoutAnswerSize;
    if (!request.Send()) {
      error = request.LastError();
    } else if (request.Status() == 407 && login) {
      // No transport error is recorded here, so the block at the end leaves the -2 alone.
      exchange.result = -2;
    } else if (request.Status() == 200) {
      // Read until the record is whole or the answer ends: a short answer
      // stays short and is judged by its length, never padded into success.
      char piece[kAnswerReadPiece];
      while (exchange.bytes.size() < want) {
        // Asks only for what is lacking: after 60 of 88 bytes, 28. The record thus never overruns,
        // but piece must hold the largest want.
        const std::ptrdiff_t n = request.Read(piece, want - exchange.bytes.size());
        if (n < 0) error = request.LastError();
        if (n <= 0) break;
        exchange.bytes.append(piece, static_cast<std::size_t>(n));
      }
      // A short answer still counts as answered; other statuses keep -1 without a failure line.
      if (error.reason == plat::net::Reason::Ok) {
        exchange.answered = true;
        exchange.result = 0;
      }
    }
  }
  {
    std::lock_guard lock(mutex_);
    // CancelSession may have emptied the slot already, so only this call's own session is removed.
    if (session_ == session) session_.reset();
  }
  if (error.reason != plat::net::Reason::Ok) {
    // Bytes received before a read error are discarded, so a partial record is never parsed.
    exchange.result = -1;
    exchange.answered = false;
    exchange.bytes.clear();
    exchange.failureLine = FailureLogLine(plat::net::InternetErrorCode(error.reason));
  }
  return exchange;
}

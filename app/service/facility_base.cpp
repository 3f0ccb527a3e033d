/*
 * Carries out HTTP and HTTPS exchanges for the service clients and lets another thread break them
 * off. The request methods all lead to Fetch, which publishes its session in session_ under mutex_
 * so that CancelTransfer can take it and cancel it during a blocking call. The error of the last
 * exchange stays in lastError_, which CloseRequest uses to decide whether to wait for the worker.
 * The two stop routines combine cancelling with the attached pattern's token, events and worker
 * wait, each in its own order.
 */
#include "app/service/facility_base.h"

#include <cstdio>

#include "app/common/runtime_log.h"
#include "app/service/request_pattern.h"
#include "platform/net/form_encode.h"
#include "platform/net/request.h"
#include "platform/net/session.h"
#include "platform/sync/thread.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {
constexpr std::uint32_t kCancelledWorkerWaitMs = 2000;
}  // namespace

std::optional<UrlParts> SplitUrl(std::string_view url) {
  const std::size_t sep = url.find("://");
  if (sep == std::string_view::npos) return std::nullopt;
  UrlParts parts;
  const std::string scheme = plat::text::ToUpperAscii(url.substr(0, sep));
  if (scheme != "HTTP" && scheme != "HTTPS") return std::nullopt;
  parts.scheme = scheme == "HTTPS" ? "https" : "http";
  std::string_view rest = url.substr(sep + 3);
  // Ending the authority here keeps a colon or an @ in the path or query from being taken for a
  // port or credentials.
  const std::size_t authorityEnd = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, authorityEnd);
  rest.remove_prefix(authorityEnd == std::string_view::npos ? rest.size() : authorityEnd);
  if (authority.find('@') != std::string_view::npos) return std::nullopt;  // no credentials in URLs

  std::string_view host = authority;
  std::string_view port;
  // A bracketed address contains colons itself, so its port is looked for only behind the bracket:
  // "[::1]:81" gives host "[::1]", brackets kept, and port 81.
  if (!host.empty() && host.front() == '[') {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    port = host.substr(close + 1);
    host = host.substr(0, close + 1);
    if (!port.empty() && port.front() != ':') return std::nullopt;
    if (!port.empty()) port.remove_prefix(1);
  } else if (const std::size_t colon = host.rfind(':'); colon != std::string_view::npos) {
    port = host.substr(colon + 1);
    host = host.substr(0, colon);
  }
  if (host.empty()) return std::nullopt;
  parts.host = std::string(host);
  parts.port = parts.scheme == "https" ? 443 : 80;
  if (!port.empty()) {
    // Five digits at most keep the number no larger than 99999 before the range check, which then
    // refuses 0 and 65536. An empty port, as in "host:", keeps the scheme's default.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    parts.port = DecimalValue(port);
    if (parts.port < 1 || parts.port > 65535) return std::nullopt;
  }
  parts.path = rest.empty() || rest.front() != '/' ? "/" + std::string(rest) : std::string(rest);
  return parts;
}

std::string CutToBytes(std::string_view text, std::size_t maxBytes) {
  return std::string(text.substr(0, plat::text::SafeCutLength(text, maxBytes)));
}

bool IsCancelledError(int error) { return error == plat::net::kInternetErrorOperationCancelled; }

std::string FailureLogLine(int error, int context) {
  char numbers[64];
  std::snprintf(numbers, sizeof numbers, "Error[%d], Context[%d]\n", error, context);
  return LogLinePrefix() + "失敗: "_sj + numbers;
}

CFacilityBase::CFacilityBase() = default;

CFacilityBase::~CFacilityBase() { CancelTransfer(); }

int CFacilityBase::HttpRequest(const std::string& url, const char* body, std::string& answer, std::string* log) {
  return Fetch("http", url, body, false, answer, log);
}

int CFacilityBase::HttpsRequest(const std::string& url, const char* body, std::string& answer, std::string* log) {
  return Fetch("https", url, body, false, answer, log);
}

int CFacilityBase::HttpRequestBinary(const std::string& url, const char* body, std::string& bytes, std::string* log) {
  return Fetch("http", url, body, true, bytes, log);
}

int CFacilityBase::HttpsRequestBinary(const std::string& url, const char* body, std::string& bytes,
                                      std::string* log) {
  return Fetch("https", url, body, true, bytes, log);
}

// Returns 1 only for status 200 with the body read to its end; otherwise out is left untouched. A
// null body makes a GET, while an empty but non-null one still makes a POST.
int CFacilityBase::Fetch(std::string_view scheme, const std::string& url, const char* body, bool binary,
                         std::string& out, std::string* log) {
  const auto parts = SplitUrl(url);
  if (!parts || parts->scheme != scheme) return 0;
  lastError_ = 0;

  plat::net::SessionOptions options;
  options.userAgent = kServiceAgent;
  auto session = std::make_shared<plat::net::Session>(options);
  {
    std::lock_guard lock(mutex_);
    if (session_) session_->Cancel();  // a session still held from before
    // The session is published before Send, so a cancel from another thread can reach the whole
    // exchange.
    session_ = session;
  }

  std::string answer;
  plat::net::Error error;
  bool ok = false;
  {
    plat::net::Request request(*session, body != nullptr ? plat::net::Method::Post : plat::net::Method::Get, url,
                               body != nullptr ? std::string(body) : std::string());
    request.SetNoCache();  // every answer comes fresh from the service, never from a cache
    if (!request.Send()) {
      error = request.LastError();
    } else if (request.Status() == 200) {
      char piece[kAnswerReadPiece];
      for (;;) {
        const std::ptrdiff_t n = request.Read(piece, sizeof piece);
        if (n < 0) {
          error = request.LastError();
          break;
        }
        if (n == 0) {
          ok = true;
          break;
        }
        const std::string_view bytes(piece, static_cast<std::size_t>(n));
        // Text answers keep each piece only up to its first zero byte; binary ones keep every
        // byte, since their integers and blocks may contain zeros.
        answer.append(binary ? bytes : bytes.substr(0, bytes.find('\0')));
        if (answer.size() > kMaxAnswerBytes) {
          error = {plat::net::Reason::Other, "answer too long"};
          break;
        }
      }
    }
  }
  {
    std::lock_guard lock(mutex_);
    // CancelTransfer may have taken the session, or a later Fetch replaced it, so only this call's
    // own session is cleared.
    if (session_ == session) session_.reset();
  }
  if (error.reason != plat::net::Reason::Ok) {
    lastError_ = plat::net::InternetErrorCode(error.reason);
    if (log != nullptr) *log = FailureLogLine(lastError_.load());
    return 0;
  }
  // A status other than 200 ends here, with lastError_ at 0 and nothing written to log.
  if (!ok) return 0;
  out = std::move(answer);
  return 1;
}

void CFacilityBase::CancelTransfer() {
  std::shared_ptr<plat::net::Session> session;
  {
    std::lock_guard lock(mutex_);
    // Taking the session out under the lock but cancelling it outside keeps mutex_ free for
    // Fetch's cleanup. A second call finds nothing and does nothing.
    session.swap(session_);
  }
  if (session) session->Cancel();
}

void CFacilityBase::CloseRequest() {
  // Cancelling first lets a worker that is still in a transfer end at once.
  CancelTransfer();
  const int error = lastError_.load();
  if ((error == plat::net::kInternetErrorOperationCancelled || error == plat::net::kInternetErrorConnectionAborted) &&
      pattern_ != nullptr)
    pattern_->WaitWorker(kCancelledWorkerWaitMs);
}

// The token is cleared first, so a worker that finishes late no longer counts as current. The
// worker gets a second wait if the first runs out: with waitMs at 1000, that is up to 2000 ms
// before it is forgotten.
void CFacilityBase::StopRequestShared(std::uint32_t waitMs) {
  if (pattern_ == nullptr) {
    CloseRequest();
    return;
  }
  pattern_->ClearToken();
  pattern_->ReleaseRequestEvent();
  pattern_->SetKillEvent();
  CancelTransfer();
  if (!pattern_->WaitWorker(waitMs)) pattern_->WaitWorker(waitMs);
  pattern_->ForgetWorker();
  pattern_->ClearRunning();
  CloseRequest();
}

// A pattern must be attached. The pause is added even when the worker has already ended, and
// CloseRequest may wait up to 2000 ms before waitMs begins to count.
void CFacilityBase::StopRequestPausing(std::uint32_t waitMs, std::uint32_t pauseMs) {
  pattern_->ClearToken();
  CloseRequest();
  pattern_->ReleaseRequestEvent();
  pattern_->SetKillEvent();
  pattern_->WaitWorker(waitMs);
  pattern_->ForgetWorker();
  plat::Sleep(pauseMs);
  pattern_->ClearRunning();
}

std::string CFacilityBase::UrlEncode(std::string_view text) {
  // Encodes only the text before the first zero byte, as a C string would end there.
  return plat::net::FormEncode(text.substr(0, text.find('\0')));
}

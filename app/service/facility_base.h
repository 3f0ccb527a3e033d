// The request base of the service clients: one HTTP or HTTPS exchange per
// call, with a new session each time, a text or binary answer, the last
// internet error, form encoding and the field tokenizer of the answers.
//
// Threading and ownership:
// - A client's worker thread runs the fetch operations; CloseRequest (and
//   StopRequestShared) run on the GUI thread and may run while a fetch is
//   under way: they cancel its session, which makes the worker's call fail
//   at once with the internet error 12017. Each session is released once,
//   by whichever side lets go of it last.
// - The base never logs by itself: a failed exchange describes itself in
//   the caller's log text, which the caller writes to the runtime log
//   (where secrets are masked).
// - The destructor of a derived client must end its workers (its
//   CRequestPattern's Shutdown) before the base is destroyed.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/service/answer_framing.h"

namespace plat::net {
class Session;
}
class CRequestPattern;

// The application's name: the agent of the service clients' sessions.
inline constexpr char kServiceAgent[] = "PelmaroNavi";

struct UrlParts {
  std::string scheme;  // "http" or "https"
  std::string host;
  int port = 0;          // the scheme's default when the URL names none
  std::string path;      // from the first "/" (or "?"), "/" when empty
};

// Splits an http or https URL; nullopt for another scheme, no host, or a
// port that is not a number from 1 to 65535.
std::optional<UrlParts> SplitUrl(std::string_view url);

// "<time> : 失敗: Error[<error>], Context[<context>]\n" in CP932.
std::string FailureLogLine(int error, int context = 1);

// Size limit of one answer; a longer one fails like a broken transfer.
inline constexpr std::size_t kMaxAnswerBytes = 64u << 20;
// What one receive asks for while an answer is read.
inline constexpr std::size_t kAnswerReadPiece = 1023;
// How long a stop waits for a client's worker, and the pause after a stop.
inline constexpr std::uint32_t kWorkerStopWaitMs = 1000, kWorkerStopPauseMs = 300;
// The bytes of an access identity (cid, sid, aid) a client keeps.
inline constexpr std::size_t kIdentityBytes = 32;

// text cut to at most maxBytes bytes, never inside a double-byte character.
std::string CutToBytes(std::string_view text, std::size_t maxBytes);
// True for the error of a transfer this client cancelled (a stop). A
// connection the service dropped is not one: that is a failed request,
// which the asking window is told of.
bool IsCancelledError(int error);

class CFacilityBase {
 public:
  CFacilityBase();
  virtual ~CFacilityBase();
  CFacilityBase(const CFacilityBase&) = delete;
  CFacilityBase& operator=(const CFacilityBase&) = delete;

  // Fetch an answer: POST of body (already form-encoded) when body is
  // given, else GET. 1 with the answer, or 0 with answer untouched. Text
  // answers keep each piece up to a NUL inside it; binary answers keep every
  // byte. A URL of the wrong scheme gives 0 and leaves LastError; a status
  // other than 200 gives 0 with LastError 0; a transport failure gives 0,
  // its internet error as LastError and, when log is given, the failure
  // line as *log.
  int HttpRequest(const std::string& url, const char* body, std::string& answer, std::string* log);
  int HttpsRequest(const std::string& url, const char* body, std::string& answer, std::string* log);
  int HttpRequestBinary(const std::string& url, const char* body, std::string& bytes, std::string* log);
  int HttpsRequestBinary(const std::string& url, const char* body, std::string& bytes, std::string* log);

  // Releases the session of a request that may still be under way (which
  // makes its transfer fail); after a cancelled or aborted transfer it then
  // waits up to 2000 ms for the client's worker to end.
  void CloseRequest();

  // Form encoding of a text up to its first NUL (see plat::net::FormEncode).
  static std::string UrlEncode(std::string_view text);

  int LastError() const { return lastError_.load(); }

  // The field tokenizer of the answers (see FieldTokenizer); worker only.
  std::optional<std::string_view> NextField(std::optional<std::string_view> text, std::string_view delimiters) {
    return fields_.Next(text, delimiters);
  }

 protected:
  // The pattern whose worker CloseRequest waits for; set by the client.
  void AttachPattern(CRequestPattern* pattern) { pattern_ = pattern; }
  // Cancels and releases the session under way, without waiting.
  void CancelTransfer();
  // Stop of the clients without a variant of their own: token 0, request
  // event set and closed, kill event set, the transfer cancelled, the
  // worker waited for up to waitMs twice and forgotten, running flag 0,
  // CloseRequest. The transfer is cancelled before the waits, so that a
  // worker blocked in a read ends at once instead of after the waits.
  void StopRequestShared(std::uint32_t waitMs);
  // Stop of the environment and locator clients: token 0 first (a worker
  // whose transfer the close cancels finds itself stale and posts nothing),
  // CloseRequest, request event set and closed, kill event set, the worker
  // waited for up to waitMs and forgotten, a pause of pauseMs, running
  // flag 0. Needs an attached pattern.
  void StopRequestPausing(std::uint32_t waitMs, std::uint32_t pauseMs);

 private:
  int Fetch(std::string_view scheme, const std::string& url, const char* body, bool binary, std::string& out,
            std::string* log);

  std::mutex mutex_;  // guards session_
  std::shared_ptr<plat::net::Session> session_;
  std::atomic<int> lastError_{0};
  FieldTokenizer fields_;
  CRequestPattern* pattern_ = nullptr;
};

// One HTTP or HTTPS request: GET, or POST of a form body.
//
// Use: construct, Send() (waits for the status line and the headers), then
// read the answer with Read, ReadLine or ReadAll while it arrives. Any HTTP
// status counts as an answer, 407 and 500 included; redirects are not
// followed. A failure makes the call return false or -1 and LastError()
// tells why; nothing is thrown.
//
// Threading: a request is used by one thread at a time; Cancel() may be
// called from any other thread while the request exists, and makes a call
// blocked in Send or Read return promptly with Reason::Cancelled (so does
// Cancel() of its session). The request never logs anything.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/net/net_error.h"
#include "platform/net/session.h"

namespace plat::net {

enum class Method { Get, Post };

class Request {
 public:
  // POST sends formBody (already form-encoded) with the header
  // "Content-Type: application/x-www-form-urlencoded"; GET sends no body.
  Request(const Session& session, Method method, std::string url, std::string formBody = {});
  ~Request();
  Request(const Request&) = delete;
  Request& operator=(const Request&) = delete;

  // Replaces the session's user agent for this request (before Send).
  void SetUserAgent(std::string agent);
  // Asks every cache on the way for a fresh answer: sends
  // "Cache-Control: no-cache" and "Pragma: no-cache" (before Send). The
  // layer itself keeps no cache.
  void SetNoCache();

  // Sends the request and waits for the answer's headers. Once per request.
  bool Send();

  // After a successful Send: the HTTP status (also 407 when a proxy refused
  // the tunnel of an https request), the named header (name compared
  // without case; the first of several), Content-Length or -1 when absent.
  int Status() const;
  std::optional<std::string> Header(std::string_view name) const;
  std::int64_t ContentLength() const;

  // Up to size bytes of the answer: the count (> 0), 0 at its end, or -1 on
  // failure. The bytes that arrived before a failure are handed out first;
  // an answer cut short of its Content-Length ends in Reason::Aborted.
  std::ptrdiff_t Read(char* buffer, std::size_t size);
  // One line: the bytes up to and including the first LF, CR bytes
  // dropped, at most maxChars kept bytes. 1 with a line, 0 at the end of
  // the answer, -1 on failure (line then holds what was read of it).
  int ReadLine(std::string& line, std::size_t maxChars);
  // The rest of the answer. False on failure, or when it passes maxBytes
  // (Reason::Other); body then holds what was read.
  bool ReadAll(std::string& body, std::size_t maxBytes);

  void Cancel();
  const Error& LastError() const;

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace plat::net

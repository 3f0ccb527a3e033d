// A request runs as a libcurl easy transfer inside a multi handle of its
// own, driven by the calling thread: Send and Read turn the transfer until
// what they wait for has arrived, and sleep in curl_multi_poll in between.
// Cancel wakes that sleep (curl_multi_wakeup), and the transfer is ended at
// once, which closes its connection.
#include "platform/net/request.h"

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/net/curl_internal.h"

namespace plat::net {

namespace {
constexpr int kPollMs = 500;  // longest sleep between two looks at the cancel flags

// The four-iterator std::equal also compares lengths, so "Content" does not match
// "Content-Length". Only ASCII letters are folded, whatever the locale.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}

// Line ends are cut only at the back, where libcurl leaves them on a header line. The blank line
// that closes the headers thus becomes empty, which OnHeader looks for.
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
  return s;
}
}  // namespace

// There is no lock here: the calling thread works on all of it, the libcurl callbacks included, as
// they run inside curl_multi_perform. Cancel touches only the atomic flag and the wake-up of
// multi, which libcurl allows from another thread.
struct Request::Impl {
  std::shared_ptr<detail::SessionState> session;
  SessionOptions options;
  std::string caFile;
  Method method;
  std::string url;
  std::string body;
  std::string agent;
  bool noCache = false;

  CURLM* multi = nullptr;  // lives as long as the request, so Cancel can wake it
  CURL* easy = nullptr;    // only while the transfer runs
  curl_slist* headerList = nullptr;
  // libcurl writes here while the easy handle lives, so it must stay in place that long.
  char errorBuffer[CURL_ERROR_SIZE] = {};
  std::atomic<bool> cancelled{false};

  bool started = false;
  bool sent = false;
  bool ended = false;  // the transfer is over; endError tells how
  Error endError;
  // Status the proxy gave to a CONNECT, taken when the transfer ends; Send uses it to recognise a
  // refused tunnel.
  long connectCode = 0;

  int lineStatus = 0;  // status of the response whose headers are arriving
  // Headers collect here and move to headers at the blank line, so those of an interim answer are
  // not mixed into the real one.
  std::vector<std::pair<std::string, std::string>> lineHeaders;
  bool headersDone = false;
  int status = 0;
  std::vector<std::pair<std::string, std::string>> headers;

  std::string pending;  // answer bytes received and not yet read
  std::size_t pendingPos = 0;
  Error error;

  bool IsCancelled() const { return cancelled.load() || session->cancelled.load(); }
  std::size_t Buffered() const { return pending.size() - pendingPos; }

  bool Fail(Reason reason, std::string message) {
    error = Error{reason, std::move(message)};
    return false;
  }

  bool Start();
  void EndTransfer(Error result);
  template <typename Ready>
  void Run(Ready ready);
  int Fill();

  static std::size_t OnHeader(char* data, std::size_t size, std::size_t count, void* user);
  static std::size_t OnBody(char* data, std::size_t size, std::size_t count, void* user);
  static int OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t);
};

// Called once per header line; data has no terminating NUL, and returning anything but n would
// make libcurl abort. For "HTTP/1.1 100", a blank line, "HTTP/1.1 200 OK" and a blank line, the
// first blank is passed over because 100 < 200, and the second publishes status 200.
std::size_t Request::Impl::OnHeader(char* data, std::size_t size, std::size_t count, void* user) {
  auto* self = static_cast<Impl*>(user);
  const std::size_t n = size * count;
  if (self->headersDone) return n;  // trailers
  const std::string_view line = Trim(std::string_view(data, n));
  if (line.starts_with("HTTP/")) {
    self->lineHeaders.clear();
    self->lineStatus = 0;
    self->status = 0;  // a 401/407 that was followed by another answer
    const std::size_t space = line.find(' ');
    if (space != std::string_view::npos) {
      for (std::size_t i = space + 1; i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
        self->lineStatus = self->lineStatus * 10 + (line[i] - '0');
    }
  } else if (line.empty()) {
    if (self->lineStatus >= 200) {  // a 1xx answer is followed by the real one
      self->status = self->lineStatus;
      self->headers = std::move(self->lineHeaders);
      // libcurl answers a 401 or 407 itself when it can authenticate, so
      // such an answer is final only once its body or its end arrives.
      self->headersDone = self->status != 401 && self->status != 407;
    }
  } else if (const std::size_t colon = line.find(':'); colon != std::string_view::npos) {
    // Splits at the first colon only, so "Host: a:80" keeps "a:80" as its value. Repeated headers
    // stay separate entries in order of arrival.
    self->lineHeaders.emplace_back(std::string(Trim(line.substr(0, colon))), std::string(Trim(line.substr(colon + 1))));
  }
  return n;
}

std::size_t Request::Impl::OnBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* self = static_cast<Impl*>(user);
  const std::size_t n = size * count;
  // Body bytes settle a 401 or 407 that OnHeader left open, and so let Send return.
  if (self->status != 0) self->headersDone = true;
  // Once everything was read the buffer starts over, so a long answer read in step does not pile
  // up in memory.
  if (self->pendingPos == self->pending.size()) {
    self->pending.clear();
    self->pendingPos = 0;
  }
  self->pending.append(data, n);
  return n;
}

// A non-zero return makes libcurl end the transfer with CURLE_ABORTED_BY_CALLBACK, so a cancel
// also takes effect while curl_multi_perform is at work.
int Request::Impl::OnProgress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  return static_cast<Impl*>(user)->IsCancelled() ? 1 : 0;
}

bool Request::Impl::Start() {
  if (multi == nullptr || (easy = curl_easy_init()) == nullptr) return Fail(Reason::Other, "out of memory");
  curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
  curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, errorBuffer);
  // A redirect is not followed: the caller gets the 3xx status and can read Location through
  // Header.
  curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
  if (!agent.empty()) curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.c_str());
  // At least 1, because libcurl takes 0 as its own default time-out, not as none.
  curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, std::max(1L, options.connectTimeoutMs));
  // Ends a transfer that stays below one byte per second for the time set next. A long download
  // that keeps moving is not limited.
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
  curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, std::max(1L, options.lowSpeedTimeoutSec));
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(easy, CURLOPT_SSL_VERIFYHOST, 2L);
  // The extra file is added to the system's authorities: the built-in
  // certificate folder stays in use beside it.
  if (!caFile.empty()) curl_easy_setopt(easy, CURLOPT_CAINFO, caFile.c_str());

  if (options.proxyMode == ProxyMode::Direct) {
    curl_easy_setopt(easy, CURLOPT_PROXY, "");
  } else if (options.proxyMode == ProxyMode::Named) {
    curl_easy_setopt(easy, CURLOPT_PROXY, options.proxy.c_str());
  }
  if (!options.proxyUser.empty()) {
    curl_easy_setopt(easy, CURLOPT_PROXYUSERNAME, options.proxyUser.c_str());
    curl_easy_setopt(easy, CURLOPT_PROXYPASSWORD, options.proxyPassword.c_str());
    // Lets libcurl choose among the methods the proxy offers, which it learns from a first 407.
    curl_easy_setopt(easy, CURLOPT_PROXYAUTH, static_cast<long>(CURLAUTH_ANY));
  }
  // Keeps the proxy's reply to CONNECT away from OnHeader, where its 200 would pass for the
  // server's answer.
  curl_easy_setopt(easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

  if (noCache) {
    headerList = curl_slist_append(headerList, "Cache-Control: no-cache");
    headerList = curl_slist_append(headerList, "Pragma: no-cache");
  }
  if (method == Method::Post) {
    headerList = curl_slist_append(headerList, "Content-Type: application/x-www-form-urlencoded");
    // A header name without a value removes the header. Otherwise libcurl may send "Expect:
    // 100-continue" with a larger body and wait for the server before sending it.
    headerList = curl_slist_append(headerList, "Expect:");
    curl_easy_setopt(easy, CURLOPT_POST, 1L);
    // The explicit size lets a body contain NUL bytes. libcurl does not copy POSTFIELDS, so body
    // must stay unchanged until the transfer ends.
    curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(easy, CURLOPT_POSTFIELDS, body.c_str());
  }

  if (headerList != nullptr) curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headerList);
  curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
  curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
  curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
  curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
  curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Impl::OnProgress);
  curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
  // Progress calls are off by default; without this OnProgress would not run.
  curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);

  if (curl_multi_add_handle(multi, easy) != CURLM_OK) {
    curl_easy_cleanup(easy);
    easy = nullptr;
    return Fail(Reason::Other, "cannot start the transfer");
  }
  // From here a cancel of the session can wake this transfer. One that came just before is still
  // seen by the first check in Run.
  session->Register(multi);
  return true;
}

// May be called again after the transfer is over: with easy null it only replaces endError. The
// header list is freed after the easy handle, which refers to it until then.
void Request::Impl::EndTransfer(Error result) {
  // A 401 or 407 without a body becomes final here, as no other answer can follow.
  if (status != 0) headersDone = true;
  if (easy != nullptr) {
    session->Unregister(multi);
    curl_multi_remove_handle(multi, easy);
    curl_easy_cleanup(easy);  // closes the connection
    easy = nullptr;
  }
  curl_slist_free_all(headerList);
  headerList = nullptr;
  ended = true;
  endError = std::move(result);
  // A cancelled request gives up its unread bytes at once. After other failures they stay
  // readable, and the error comes once they are used up.
  if (endError.reason == Reason::Cancelled) {
    pending.clear();
    pendingPos = 0;
  }
}

// Turns the transfer until ready() holds, the transfer ends, or a cancel.
template <typename Ready>
void Request::Impl::Run(Ready ready) {
  while (!ended) {
    if (IsCancelled()) {
      EndTransfer(Error{Reason::Cancelled, "request cancelled"});
      return;
    }
    int running = 0;
    if (curl_multi_perform(multi, &running) != CURLM_OK) {
      EndTransfer(Error{Reason::Other, "transfer failed"});
      return;
    }
    int left = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
      if (msg->msg != CURLMSG_DONE) continue;
      // Has to be read before EndTransfer frees the handle. The result code is copied for the same
      // reason: msg does not outlive the handle's removal from multi.
      curl_easy_getinfo(msg->easy_handle, CURLINFO_HTTP_CONNECTCODE, &connectCode);
      const CURLcode code = msg->data.result;
      Error result = detail::ErrorFromCurl(code, errorBuffer);
      if (code == CURLE_ABORTED_BY_CALLBACK) result.message = "request cancelled";
      EndTransfer(std::move(result));
      return;
    }
    // Asked after the finished messages, so a transfer that completes in this turn is already
    // closed down when Run returns.
    if (ready()) return;
    curl_multi_poll(multi, nullptr, 0, kPollMs, nullptr);
  }
}

// Makes answer bytes available: > 0 buffered, 0 at the end, -1 on failure.
int Request::Impl::Fill() {
  if (!sent) {
    if (error.reason == Reason::Ok) Fail(Reason::Other, "no answer: the request was not sent");
    return -1;
  }
  // Applies even when the whole answer has arrived: a cancel between two reads still turns the
  // rest into a failure.
  if (IsCancelled() && endError.reason != Reason::Cancelled) EndTransfer({Reason::Cancelled, "request cancelled"});
  if (Buffered() == 0) Run([this] { return Buffered() > 0; });
  // Bytes go before the error: if the connection breaks after 100 bytes, the caller reads those
  // 100 and gets -1 on the call after them.
  if (Buffered() > 0) return 1;
  if (endError.reason == Reason::Ok) return 0;
  error = endError;
  return -1;
}

// Settings are copied, so later changes to the session's options do not reach this request. The
// cancel state is shared instead, and the shared_ptr keeps it alive for as long as the request
// needs it.
Request::Request(const Session& session, Method method, std::string url, std::string formBody)
    : impl_(std::make_unique<Impl>()) {
  detail::EnsureCurl();
  impl_->session = session.State();
  impl_->options = session.Options();
  impl_->caFile = session.TrustedCaFile();
  impl_->method = method;
  impl_->url = std::move(url);
  impl_->body = std::move(formBody);
  impl_->agent = impl_->options.userAgent;
  impl_->multi = curl_multi_init();
}

Request::~Request() {
  // The easy handle must leave multi, and multi the session's list, before multi is destroyed.
  impl_->EndTransfer({});
  if (impl_->multi != nullptr) curl_multi_cleanup(impl_->multi);
}

void Request::SetUserAgent(std::string agent) { impl_->agent = std::move(agent); }

void Request::SetNoCache() { impl_->noCache = true; }

// One use per object: a second call fails even if the first did. Returns once the final headers
// are in, while the body may still be on its way; Read and ReadLine then drive the rest.
bool Request::Send() {
  Impl& r = *impl_;
  if (r.started) return r.Fail(Reason::Other, "request already sent");
  r.started = true;
  if (r.IsCancelled()) return r.Fail(Reason::Cancelled, "request cancelled");
  if (!r.Start()) return false;
  r.Run([&r] { return r.headersDone; });
  // Headers count as success even if the transfer has broken since; reading reports that error
  // later.
  if (r.headersDone) {
    r.sent = true;
    return true;
  }
  if (r.connectCode == 407) {  // the proxy refused the tunnel: show its status as the answer
    r.status = 407;
    r.sent = true;
    // Clears the tunnel's failure, so reading finds an empty body and not an error.
    r.endError = {};
    return true;
  }
  r.error = r.endError.reason != Reason::Ok ? r.endError : Error{Reason::Protocol, "no HTTP answer"};
  return false;
}

int Request::Status() const { return impl_->sent ? impl_->status : 0; }

std::optional<std::string> Request::Header(std::string_view name) const {
  for (const auto& [key, value] : impl_->headers)
    if (EqualNoCase(key, name)) return value;
  return std::nullopt;
}

// -1 when the header is missing or is not plain digits. The limit of 18 digits keeps the sum below
// 10^18, which fits std::int64_t, so the loop cannot overflow.
std::int64_t Request::ContentLength() const {
  const auto value = Header("Content-Length");
  if (!value || value->empty() || value->size() > 18) return -1;
  std::int64_t n = 0;
  for (char c : *value) {
    if (c < '0' || c > '9') return -1;
    n = n * 10 + (c - '0');
  }
  return n;
}

// Blocks only while nothing is buffered, so it may return fewer bytes than asked for; only 0 means
// the end.
std::ptrdiff_t Request::Read(char* buffer, std::size_t size) {
  Impl& r = *impl_;
  if (buffer == nullptr || size == 0) {
    r.Fail(Reason::Other, "no buffer");
    return -1;
  }
  const int state = r.Fill();
  if (state <= 0) return state;
  const std::size_t n = std::min(size, r.Buffered());
  std::memcpy(buffer, r.pending.data() + r.pendingPos, n);
  r.pendingPos += n;
  return static_cast<std::ptrdiff_t>(n);
}

// Keeps '\n' and drops each '\r', so "ab\r\n" gives "ab\n". A line longer than maxChars comes in
// pieces over several calls, and a last line without '\n' still returns 1.
int Request::ReadLine(std::string& line, std::size_t maxChars) {
  Impl& r = *impl_;
  line.clear();
  if (maxChars == 0) {
    r.Fail(Reason::Other, "no room for a line");
    return -1;
  }
  bool any = false;
  while (line.size() < maxChars) {
    const int state = r.Fill();
    if (state < 0) return -1;
    if (state == 0) return any ? 1 : 0;
    const char c = r.pending[r.pendingPos++];
    any = true;
    if (c == '\r') continue;
    line.push_back(c);
    if (c == '\n') break;
  }
  return 1;
}

bool Request::ReadAll(std::string& body, std::size_t maxBytes) {
  body.clear();
  char chunk[16384];
  for (;;) {
    const std::ptrdiff_t n = Read(chunk, sizeof chunk);
    if (n < 0) return false;
    if (n == 0) return true;
    // An answer of exactly maxBytes passes. Beyond that body keeps the chunks that fitted, and the
    // unread bytes are dropped by hand, since EndTransfer does so only for a cancel.
    if (body.size() + static_cast<std::size_t>(n) > maxBytes) {
      Error tooLarge{Reason::Other, "answer larger than " + std::to_string(maxBytes) + " bytes"};
      impl_->EndTransfer(tooLarge);
      impl_->pending.clear();
      impl_->pendingPos = 0;
      impl_->error = std::move(tooLarge);
      return false;
    }
    body.append(chunk, static_cast<std::size_t>(n));
  }
}

void Request::Cancel() {
  // The flag is set before the wake-up, so the woken thread finds it. If no poll is under way, the
  // next one returns at once.
  impl_->cancelled = true;
  if (impl_->multi != nullptr) curl_multi_wakeup(impl_->multi);
}

const Error& Request::LastError() const { return impl_->error; }

}  // namespace plat::net

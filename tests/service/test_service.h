// A real HTTP (or HTTPS) server on 127.0.0.1 for tests: it listens on a
// free port, answers the routes a test registers, records every request it
// receives, and can be told per path to fail (before or after carrying the
// request out), stall or cut an answer short.
//
// Threading: the server answers on threads of its own. Route, SetFault,
// Requests and the other members may be called from any thread while it
// runs; handlers run on the server's threads and must be thread-safe.
// Stop() (or the destructor) wakes every stalled answer and joins the
// server's threads. An object whose handlers use its own members adds them
// through an OwnedRoutes member, so that they are withdrawn before it dies.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace testservice {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

struct RecordedRequest {
  std::string method;  // "GET", "POST", ...
  std::string path;    // as sent, up to the "?" (a proxy sees the whole URL)
  std::string query;   // as sent, after the "?"; "" without one
  std::string body;
  HeaderList headers;
  // The first header of that name (compared without case); "" when absent.
  std::string Header(std::string_view name) const;
};

struct Reply {
  Reply() = default;
  Reply(int status_, std::string body_, HeaderList headers_ = {})
      : status(status_), body(std::move(body_)), headers(std::move(headers_)) {}

  int status = 200;
  std::string body;
  std::string contentType = "text/plain";
  HeaderList headers;
};

using Handler = std::function<Reply(const RecordedRequest&)>;

// Stalls are cut to this length, so a forgotten stall cannot hang a test.
inline constexpr std::chrono::milliseconds kMaxStall{30000};
// The same for a stall that ClearFault ends (Fault::clearEndsStall).
inline constexpr std::chrono::milliseconds kMaxHeldStall{120000};

struct Fault {
  int status = 0;                      // answer with this status and no body instead
  std::chrono::milliseconds stall{0};  // wait this long ...
  long stallAfter = -1;                // ... before answering (-1), or after this many body bytes
  long cutAfter = -1;                  // announce the whole Content-Length, close after this many bytes
  // Announce no Content-Length: the answer ends where the connection is
  // closed (with cutAfter, after that many bytes), as some servers and
  // proxies answer; a client cannot tell a cut answer from the whole.
  bool noLength = false;
  // Trickle the body one byte at a time with this pause before each byte:
  // a server too slow to finish yet fast enough for any low-speed limit.
  std::chrono::milliseconds trickle{0};
  // With status: the route's handler runs first, so the request takes
  // effect on the service, and its answer is then replaced by the status.
  // (A cut or stalled answer always comes from a handler that ran.)
  bool carryOut = false;
  // -1: every request to the path meets the fault; n: only the n-th one
  // (counted from 0 since SetFault), the others are answered as usual.
  int nth = -1;
  // When set, only the requests it accepts meet the fault (and count for
  // nth). Called under the service's lock: it must not call the service.
  std::function<bool(const RecordedRequest&)> meets = nullptr;
  // Called once the handler ran, before the answer goes out (for instance
  // to have a client stopped just as its request took effect).
  std::function<void()> afterHandler = nullptr;
  // A stall (before the answer) ends when ClearFault removes the path's
  // fault: the answers held back go out at once. Such a stall may last up
  // to kMaxHeldStall.
  bool clearEndsStall = false;
  // Answer status 200 with this HTML page instead, without asking the
  // route: another server's page in the service's place (a proxy's
  // maintenance notice). Cuts and stalls apply to it as to any answer.
  std::optional<std::string> page;
};

// An answer held inside the service, for a test that acts while a client
// waits for it: the fault Hold() makes lets the handler run (the request
// takes effect) and then keeps the answer until Release(), the holder's
// end, or kMaxHold.
class HeldAnswer {
 public:
  static constexpr std::chrono::milliseconds kMaxHold{60000};
  HeldAnswer();
  ~HeldAnswer();
  HeldAnswer(const HeldAnswer&) = delete;
  HeldAnswer& operator=(const HeldAnswer&) = delete;

  Fault Hold() const;
  // Whether a request met the fault (its handler has run).
  bool Reached() const;
  // Waits until a request has met the fault; false when none did in time.
  bool WaitReached(std::chrono::milliseconds timeout = kMaxHold) const;
  void Release();

 private:
  struct State;
  std::shared_ptr<State> state_;
};

class TestService {
 public:
  enum class Scheme { Http, Https };
  explicit TestService(Scheme scheme = Scheme::Http);
  ~TestService();
  TestService(const TestService&) = delete;
  TestService& operator=(const TestService&) = delete;

  // Binds 127.0.0.1 on a free port and serves in the background. For
  // Https it first makes a self-signed certificate for 127.0.0.1 and
  // localhost (or the names of SetCertificateNames). False when it cannot.
  bool Start();
  // Before Start: the subject alternative names of the certificate
  // ("DNS:other.example" makes one that does not fit 127.0.0.1).
  void SetCertificateNames(std::string altNames);
  void Stop();

  int Port() const;
  std::string BaseUrl() const;  // "http://127.0.0.1:<port>" or "https://..."
  // Https: the PEM file of the server's certificate, for the client's
  // trusted authorities; "" for Http.
  std::string CaFile() const;

  // method "GET" or "POST"; path exact, without the query. Requests without
  // a route get 404.
  // owner: the object the handler answers for, or nullptr.
  void Route(std::string method, std::string path, Handler handler, const void* owner = nullptr);
  // Removes the routes of owner that no later Route replaced, and waits
  // until the calls running in them have returned.
  void Withdraw(const void* owner);
  void SetFault(std::string path, Fault fault);
  void ClearFault(const std::string& path);

  std::vector<RecordedRequest> Requests() const;
  std::size_t RequestCount() const;
  void ClearRequests();

  struct Impl;

 private:
  std::unique_ptr<Impl> impl_;
};

// The routes of one answering object, withdrawn as it is destroyed: a test
// may destroy the object while the service still runs and a client's
// request is being answered. Declare it as the object's last member, so
// that it goes before the members its handlers use.
class OwnedRoutes {
 public:
  explicit OwnedRoutes(TestService& service) : service_(service) {}
  ~OwnedRoutes() { service_.Withdraw(this); }
  OwnedRoutes(const OwnedRoutes&) = delete;
  OwnedRoutes& operator=(const OwnedRoutes&) = delete;

  void Add(std::string method, std::string path, Handler handler) {
    service_.Route(std::move(method), std::move(path), std::move(handler), this);
  }

 private:
  TestService& service_;
};

}  // namespace testservice

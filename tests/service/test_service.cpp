/*
 * Runs an httplib server on a background thread and hands its GET and POST requests to
 * Impl::Serve, which records the request and picks its route and fault under the mutex, then
 * answers from its own copies without holding it. Tests can therefore change routes and faults
 * while requests run. One condition variable ends stalls early on Stop or ClearFault, another
 * tells Withdraw that a handler call has ended. HeldAnswer needs no support in the server: it
 * waits inside a fault's afterHandler, on state of its own.
 */
#include "tests/service/test_service.h"

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

#include "tests/service/self_signed_cert.h"

namespace testservice {

namespace {
// Folds ASCII letters only, whatever the locale; names of different length compare unequal.
bool EqualNoCase(std::string_view a, std::string_view b) {
  return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    return lower(x) == lower(y);
  });
}
}  // namespace

std::string RecordedRequest::Header(std::string_view name) const {
  for (const auto& [key, value] : headers)
    if (EqualNoCase(key, name)) return value;
  return {};
}

struct TestService::Impl {
  Scheme scheme;
  std::string certNames = SelfSignedCert::kLocalNames;
  std::unique_ptr<SelfSignedCert> cert;
  std::unique_ptr<httplib::Server> server;
  std::thread thread;
  // Set when listening ends for whatever reason, so that the loops polling is_running() in Start
  // and Stop cannot spin forever.
  std::atomic<bool> loopEnded{false};
  int port = 0;

  mutable std::mutex mutex;  // guards everything below
  std::condition_variable wake;
  bool stopping = false;
  struct Routed {
    std::shared_ptr<const Handler> handler;  // one copy more per running call
    const void* owner = nullptr;
  };
  std::condition_variable callEnded;
  std::map<std::pair<std::string, std::string>, Routed> routes;  // (method, path)
  std::map<std::string, Fault> faults;
  std::map<std::string, int> faultCounts;  // requests to a path since its SetFault
  std::vector<RecordedRequest> requests;

  // A count, not a flag: each stall compares it with the value it saw at its start, so one
  // ClearFault ends all stalls under way on the path and leaves later ones alone.
  std::map<std::string, long> faultClears;  // ClearFault calls per path
  // Sleeps for d (at most kMaxStall); false when the service stops first.
  // With a path, ClearFault of that path ends the sleep too, which may then
  // last up to kMaxHeldStall.
  bool Stall(std::chrono::milliseconds d, const std::string* clearedPath = nullptr) {
    std::unique_lock lock(mutex);
    const long clears = clearedPath ? faultClears[*clearedPath] : 0;
    // A d of 200000 ms is cut to 120000 with a path and to 30000 without. Running out of time and
    // being cleared both return true, so the answer still goes out.
    wake.wait_for(lock, std::min(d, clearedPath ? kMaxHeldStall : kMaxStall), [&] {
      return stopping || (clearedPath != nullptr && faultClears[*clearedPath] != clears);
    });
    return !stopping;
  }

  void Serve(const httplib::Request& req, httplib::Response& res);
};

void TestService::Impl::Serve(const httplib::Request& req, httplib::Response& res) {
  RecordedRequest rec;
  rec.method = req.method;
  const std::size_t q = req.target.find('?');
  rec.path = req.target.substr(0, q);
  if (q != std::string::npos) rec.query = req.target.substr(q + 1);
  rec.body = req.body;
  for (const auto& [key, value] : req.headers) rec.headers.emplace_back(key, value);

  std::shared_ptr<const Handler> handler;
  Fault fault;
  {
    std::lock_guard lock(mutex);
    requests.push_back(rec);
    // The copy is taken under the lock and raises the use count that Withdraw watches.
    if (auto it = routes.find({rec.method, rec.path}); it != routes.end()) handler = it->second.handler;
    if (auto it = faults.find(rec.path); it != faults.end() && (!it->second.meets || it->second.meets(rec))) {
      // n is the count before this request: with nth 1 the first request sees 0 and is answered as
      // usual, the second sees 1 and meets the fault.
      const int n = faultCounts[rec.path]++;
      if (it->second.nth < 0 || it->second.nth == n) fault = it->second;
    }
  }

  Reply reply;
  // A page wins over a status, and neither asks the handler; a status with carryOut falls through
  // to it and replaces its reply further down.
  if (fault.page) {
    reply = Reply(200, *fault.page);
    reply.contentType = "text/html";
  } else if (fault.status != 0 && !fault.carryOut) {
    reply.status = fault.status;
  } else if (handler) {
    reply = (*handler)(rec);
  } else {
    reply.status = 404;
    reply.body = "not found";
  }
  if (handler) {
    std::lock_guard lock(mutex);
    // Dropped under the mutex, so that Withdraw cannot miss the notice between its check and its
    // sleep, and before the stalls, so that it need not wait for a delayed answer.
    handler.reset();
    callEnded.notify_all();
  }
  // Called without the lock, so it may use the service; it also runs when no handler did, as for a
  // page or a 404.
  if (fault.afterHandler) fault.afterHandler();
  if (fault.status != 0 && fault.carryOut) reply = Reply(fault.status, std::string());
  if (fault.stallAfter < 0 && fault.stall.count() > 0 &&
      !Stall(fault.stall, fault.clearEndsStall ? &rec.path : nullptr))
    return;

  res.status = reply.status;
  for (const auto& [key, value] : reply.headers) res.set_header(key, value);
  if (fault.noLength) {
    const std::size_t end = fault.cutAfter >= 0 ? std::min(static_cast<std::size_t>(fault.cutAfter), reply.body.size())
                                                : reply.body.size();
    // Shared, because the provider runs after Serve has returned.
    auto part = std::make_shared<std::string>(reply.body.substr(0, end));
    res.set_header("Connection", "close");
    res.set_content_provider(reply.contentType, [part](std::size_t offset, httplib::DataSink& sink) {
      if (offset < part->size() && !sink.write(part->data() + offset, part->size() - offset)) return false;
      sink.done();
      return true;
    });
    return;
  }
  if (fault.stallAfter < 0 && fault.cutAfter < 0 && fault.trickle.count() == 0) {
    res.set_content(reply.body, reply.contentType);
    return;
  }
  // Send the body through a provider, so that it can pause or stop part way.
  auto body = std::make_shared<std::string>(std::move(reply.body));
  res.set_content_provider(body->size(), reply.contentType,
                           [this, body, fault](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                             std::size_t pos = offset;
                             // end is a position in the body, not a count, and one already passed
                             // sends nothing. With 10 bytes and stallAfter 4, bytes 0 to 3 go out,
                             // then after the pause 4 to 9.
                             auto sendTo = [&](std::size_t end) {
                               end = std::min(end, body->size());
                               if (end <= pos) return true;
                               const bool ok = sink.write(body->data() + pos, end - pos);
                               pos = end;
                               return ok;
                             };
                             if (fault.stallAfter >= 0) {
                               if (!sendTo(static_cast<std::size_t>(fault.stallAfter))) return false;
                               // Without a path, so ClearFault does not shorten a stall in
                               // mid-body.
                               if (!Stall(fault.stall)) return false;
                             }
                             if (fault.cutAfter >= 0) {
                               sendTo(static_cast<std::size_t>(fault.cutAfter));
                               return false;  // closes the connection short of the announced length
                             }
                             while (fault.trickle.count() > 0 && pos < body->size()) {
                               if (!Stall(fault.trickle) || !sendTo(pos + 1)) return false;
                             }
                             return sendTo(body->size());
                           });
}

TestService::TestService(Scheme scheme) : impl_(std::make_unique<Impl>()) { impl_->scheme = scheme; }

TestService::~TestService() { Stop(); }

bool TestService::Start() {
  Impl& s = *impl_;
  if (s.server) return true;
  if (s.scheme == Scheme::Https) {
    s.cert = SelfSignedCert::Make(s.certNames);
    if (!s.cert) return false;
    s.server = std::make_unique<httplib::SSLServer>(s.cert->Certificate(), s.cert->Key());
  } else {
    s.server = std::make_unique<httplib::Server>();
  }
  if (!s.server->is_valid()) return false;
  // One request per connection, so that an idle client does not keep a server thread busy.
  s.server->set_keep_alive_max_count(1);
  s.server->set_read_timeout(2, 0);
  auto serve = [&s](const httplib::Request& req, httplib::Response& res) { s.Serve(req, res); };
  // The pattern takes every path; Serve looks up the route itself, which lets routes change while
  // the server runs.
  s.server->Get(".*", serve);
  s.server->Post(".*", serve);
  // Binding here, before the thread starts, makes the port known by the time Start returns.
  s.port = s.server->bind_to_any_port("127.0.0.1");
  if (s.port <= 0) return false;
  s.thread = std::thread([&s] {
    s.server->listen_after_bind();
    s.loopEnded = true;
  });
  while (!s.server->is_running() && !s.loopEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  return !s.loopEnded;
}

void TestService::Stop() {
  Impl& s = *impl_;
  {
    std::lock_guard lock(s.mutex);
    s.stopping = true;
  }
  // Stalled answers must wake before the join, which waits for them. One kept by HeldAnswer waits
  // on its own state and lasts until Release or kMaxHold.
  s.wake.notify_all();
  if (s.thread.joinable()) {
    // stop() only takes effect once the server loop runs.
    while (!s.server->is_running() && !s.loopEnded) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    s.server->stop();
    s.thread.join();
  }
}

void TestService::SetCertificateNames(std::string altNames) { impl_->certNames = std::move(altNames); }

int TestService::Port() const { return impl_->port; }

std::string TestService::BaseUrl() const {
  return std::string(impl_->scheme == Scheme::Https ? "https" : "http") + "://127.0.0.1:" + std::to_string(impl_->port);
}

std::string TestService::CaFile() const { return impl_->cert ? impl_->cert->PemFile() : std::string(); }

void TestService::Route(std::string method, std::string path, Handler handler, const void* owner) {
  std::lock_guard lock(impl_->mutex);
  // Replaces an earlier route of the same method and path; a call already running keeps its copy
  // of the old handler.
  impl_->routes[{std::move(method), std::move(path)}] =
      Impl::Routed{std::make_shared<const Handler>(std::move(handler)), owner};
}

// Must not be called from a handler it withdraws, as it would wait for its own caller. With
// nullptr it removes the routes registered without an owner.
void TestService::Withdraw(const void* owner) {
  Impl& s = *impl_;
  std::unique_lock lock(s.mutex);
  std::vector<std::shared_ptr<const Handler>> withdrawn;
  for (auto it = s.routes.begin(); it != s.routes.end();) {
    if (it->second.owner != owner) {
      ++it;
      continue;
    }
    withdrawn.push_back(std::move(it->second.handler));
    it = s.routes.erase(it);
  }
  // With the routes erased no new copies can start, so a count of 1 means only this list still
  // holds the handler. The wait gives up the mutex, which Serve needs to drop its copy.
  s.callEnded.wait(lock, [&] {
    return std::all_of(withdrawn.begin(), withdrawn.end(), [](const auto& h) { return h.use_count() == 1; });
  });
}

void TestService::SetFault(std::string path, Fault fault) {
  std::lock_guard lock(impl_->mutex);
  // Setting a fault again restarts the count for nth.
  impl_->faultCounts[path] = 0;
  impl_->faults[std::move(path)] = std::move(fault);
}

void TestService::ClearFault(const std::string& path) {
  std::lock_guard lock(impl_->mutex);
  impl_->faults.erase(path);
  ++impl_->faultClears[path];
  impl_->wake.notify_all();
}

std::vector<RecordedRequest> TestService::Requests() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests;
}

std::size_t TestService::RequestCount() const {
  std::lock_guard lock(impl_->mutex);
  return impl_->requests.size();
}

void TestService::ClearRequests() {
  std::lock_guard lock(impl_->mutex);
  impl_->requests.clear();
}

// Shared with the faults Hold() makes, whose copies in the service may outlive the HeldAnswer.
struct HeldAnswer::State {
  std::atomic<bool> reached{false};
  std::mutex mutex;
  std::condition_variable released;
  std::condition_variable arrived;  // told when reached becomes true
  bool release = false;
};

HeldAnswer::HeldAnswer() : state_(std::make_shared<State>()) {}

HeldAnswer::~HeldAnswer() { Release(); }

Fault HeldAnswer::Hold() const {
  Fault fault;
  fault.afterHandler = [state = state_] {
    std::unique_lock lock(state->mutex);
    state->reached = true;
    state->arrived.notify_all();
    // release is never reset, so once Release was called later requests pass without waiting.
    state->released.wait_for(lock, kMaxHold, [&] { return state->release; });
  };
  return fault;
}

bool HeldAnswer::Reached() const { return state_->reached; }

bool HeldAnswer::WaitReached(std::chrono::milliseconds timeout) const {
  std::unique_lock lock(state_->mutex);
  return state_->arrived.wait_for(lock, timeout, [&] { return state_->reached.load(); });
}

void HeldAnswer::Release() {
  {
    std::lock_guard lock(state_->mutex);
    state_->release = true;
  }
  state_->released.notify_all();
}

}  // namespace testservice

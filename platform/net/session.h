// An internet session: the settings shared by its requests (agent, proxy,
// time-outs, trusted certificates) and a cancel switch for all of them.
//
// Threading and ownership:
// - Options are fixed at construction; any thread may create requests of a
//   session at the same time.
// - Cancel() may be called from any thread at any time. It makes every
//   request of the session that is running return promptly with
//   Reason::Cancelled, and every request of it that starts later fail at once
//   the same way: a cancelled session stays cancelled.
// - A request keeps what it needs of its session, so a session may be
//   destroyed while its requests still run. To stop a worker's session from
//   another thread, share the session (std::shared_ptr) between the two.
// - HTTPS certificates are always verified, against the system's trusted
//   authorities plus the extra CA file (SetExtraCaFile) when one is named.
#pragma once

#include <memory>
#include <string>

namespace plat::net {

namespace detail {
struct SessionState;
}

enum class ProxyMode {
  System,  // the system's proxy: http_proxy, https_proxy and no_proxy of the environment
  Direct,  // no proxy, whatever the environment says
  Named,   // the proxy given in SessionOptions::proxy
};

struct SessionOptions {
  std::string userAgent;  // sent as User-Agent unless a request names its own
  ProxyMode proxyMode = ProxyMode::System;
  std::string proxy;  // Named: "host:port" of an HTTP proxy
  // Credentials for the proxy in use (System or Named); empty: none.
  std::string proxyUser;
  std::string proxyPassword;
  long connectTimeoutMs = 30000;
  // A transfer that moves less than one byte per second for this many
  // seconds fails with Reason::Timeout.
  long lowSpeedTimeoutSec = 60;
};

class Session {
 public:
  explicit Session(SessionOptions options = {});
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  const SessionOptions& Options() const { return options_; }
  // The extra CA file in force when the session was made ("" for none).
  const std::string& TrustedCaFile() const { return caFile_; }

  void Cancel();
  bool IsCancelled() const;

  // For Request: the shared cancel state.
  const std::shared_ptr<detail::SessionState>& State() const { return state_; }

 private:
  SessionOptions options_;
  std::string caFile_;
  std::shared_ptr<detail::SessionState> state_;
};

// Names a PEM file of certificate authorities trusted in addition to the
// system's (for the local test service); "" trusts the system's alone.
// Applies to sessions created afterwards. Thread-safe.
void SetExtraCaFile(std::string path);
std::string ExtraCaFile();

}  // namespace plat::net

/*
 * Keeps the curl multi handles that a session's cancel must wake, and the process-wide CA path
 * that each new session copies.
 */
#include "platform/net/session.h"

#include <algorithm>
#include <utility>

#include "platform/net/curl_internal.h"

namespace plat::net {

namespace detail {

void SessionState::Register(CURLM* multi) {
  std::lock_guard lock(mutex);
  active.push_back(multi);
}

void SessionState::Unregister(CURLM* multi) {
  std::lock_guard lock(mutex);
  // Drops each entry equal to multi; an unregistered handle changes nothing.
  active.erase(std::remove(active.begin(), active.end(), multi), active.end());
}

void SessionState::Cancel() {
  // Set before locking, so a transfer registering after the loop can still see the flag.
  cancelled = true;
  std::lock_guard lock(mutex);
  // The lock stays held, so Unregister waits until the wakeups are done.
  for (CURLM* multi : active) curl_multi_wakeup(multi);
}

}  // namespace detail

namespace {
std::mutex g_caMutex;
std::string g_caFile;
}  // namespace

void SetExtraCaFile(std::string path) {
  std::lock_guard lock(g_caMutex);
  g_caFile = std::move(path);
}

std::string ExtraCaFile() {
  std::lock_guard lock(g_caMutex);
  return g_caFile;
}

Session::Session(SessionOptions options)
    : options_(std::move(options)), caFile_(ExtraCaFile()), state_(std::make_shared<detail::SessionState>()) {}

Session::~Session() = default;

void Session::Cancel() { state_->Cancel(); }

bool Session::IsCancelled() const { return state_->cancelled.load(); }

}  // namespace plat::net

// Internal to the net module: what its sources share over libcurl.
#pragma once

#include <curl/curl.h>

#include <atomic>
#include <mutex>
#include <vector>

#include "platform/net/net_error.h"

namespace plat::net::detail {

// Initialises libcurl once per process; safe from any thread.
void EnsureCurl();

// The one mapping from libcurl's result codes to a Reason and a message.
// detail is libcurl's error buffer for the transfer (may be empty).
Error ErrorFromCurl(CURLcode code, const char* detail);

// Cancel state shared by a session and its requests.
struct SessionState {
  std::atomic<bool> cancelled{false};
  std::mutex mutex;               // guards active
  std::vector<CURLM*> active;     // multi handles of transfers under way

  void Register(CURLM* multi);
  void Unregister(CURLM* multi);
  // Sets cancelled and wakes every transfer under way.
  void Cancel();
};

}  // namespace plat::net::detail

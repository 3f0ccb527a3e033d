// A MessagePoster for engine tests that records every posted message.
// Thread-safe: the engine's threads post while the test reads.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <vector>

#include "mapctrl/engine/threads/control_messages.h"
#include "platform/messages/registered_message.h"

namespace enginetest {

struct Posted {
  unsigned msg;
  std::uintptr_t wParam;
  std::intptr_t lParam;
};

class RecordingPoster : public MessagePoster {
 public:
  void Post(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
    std::lock_guard lock(mutex_);
    posts_.push_back({msg, wParam, lParam});
    changed_.notify_all();
  }
  // Waits until at least count posts of the message registered under name
  // were recorded; false when they were not within the limit.
  bool WaitFor(const char* name, std::size_t count = 1,
               std::chrono::milliseconds limit = std::chrono::minutes(1)) const {
    const unsigned msg = plat::RegisterWindowMessage(name);
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, limit, [&] {
      std::size_t n = 0;
      for (const Posted& p : posts_) n += p.msg == msg;
      return n >= count;
    });
  }
  std::vector<Posted> Posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
  }
  // The posts of the message registered under name.
  std::vector<Posted> Of(const char* name) const {
    const unsigned msg = plat::RegisterWindowMessage(name);
    std::vector<Posted> out;
    for (const Posted& p : Posts())
      if (p.msg == msg) out.push_back(p);
    return out;
  }

 private:
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<Posted> posts_;
};

}  // namespace enginetest

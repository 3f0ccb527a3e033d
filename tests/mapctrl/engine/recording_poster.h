// A MessagePoster for engine tests that records every posted message.
// Thread-safe: the engine's threads post while the test reads.
#pragma once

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
  std::vector<Posted> posts_;
};

}  // namespace enginetest

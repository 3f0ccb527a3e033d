// The process-wide frame-in-use identity.
#include "mapctrl/engine/cache/frame_guard.h"

#include <chrono>

namespace {
// How often a waiting holder looks at its run flag.
constexpr auto kRunFlagPoll = std::chrono::milliseconds(20);
}  // namespace

CFrameGuard& CFrameGuard::Files() {
  static CFrameGuard guard;
  return guard;
}

CFrameGuard& CFrameGuard::Downloads() {
  static CFrameGuard guard;
  return guard;
}

bool CFrameGuard::Take(char kind, uint16_t zx, uint16_t zy, uint32_t timeoutMs, const std::atomic<int>* runFlag) {
  const Key key{kind, zx, zy};
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  std::unique_lock lock(mutex_);
  while (held_.count(key) != 0) {
    // Tested only after finding the frame held, and before the deadline; with a timeout of 0 a
    // free frame is still taken and a held one is refused at once.
    if (runFlag != nullptr && runFlag->load() == 0) return false;
    const auto now = std::chrono::steady_clock::now();
    if (now >= deadline) return false;
    // Only Release signals the condition, not a change of the run flag, so waits are cut into
    // slices: 50 ms left gives about 20, 20 and 10.
    released_.wait_for(lock, std::min<std::chrono::steady_clock::duration>(deadline - now, kRunFlagPoll));
  }
  if (runFlag != nullptr && runFlag->load() == 0) return false;
  held_.insert(key);
  return true;
}

void CFrameGuard::Release(char kind, uint16_t zx, uint16_t zy) {
  {
    std::lock_guard lock(mutex_);
    held_.erase(Key{kind, zx, zy});
  }
  // Waiters for different frames share one condition, so waking a single one could pick the wrong
  // thread.
  released_.notify_all();
}

bool CFrameGuard::IsHeld(char kind, uint16_t zx, uint16_t zy) const {
  std::lock_guard lock(mutex_);
  return held_.count(Key{kind, zx, zy}) != 0;
}

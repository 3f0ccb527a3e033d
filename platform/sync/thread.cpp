#include "platform/sync/thread.h"

#include <chrono>
#include <system_error>
#include <thread>

namespace plat {

// Shared by a Thread and its worker. Heap-held, so its address survives
// moves of the Thread; freed only after the worker has been joined.
struct StopToken::State {
  std::thread thread;
  std::atomic<bool> stop{false};
  Event stopEvent{true, false};
  Event ended{true, false};  // set as the body returns
};

bool StopToken::StopRequested() const { return state_->stop.load(); }

Event& StopToken::StopEvent() const { return state_->stopEvent; }

bool StopToken::SleepFor(std::uint32_t timeoutMs) const {
  return state_->stopEvent.Wait(timeoutMs) == WaitResult::Signalled;
}

Thread::Thread() = default;

Thread::~Thread() {
  RequestStop();
  Join();
}

Thread::Thread(Thread&& other) noexcept : state_(std::move(other.state_)) {}

Thread& Thread::operator=(Thread&& other) noexcept {
  if (this != &other) {
    RequestStop();
    Join();
    state_ = std::move(other.state_);
  }
  return *this;
}

bool Thread::Start(std::function<void(StopToken)> body) {
  if (state_ || !body) return false;
  auto state = std::make_unique<StopToken::State>();
  StopToken::State* s = state.get();
  try {
    s->thread = std::thread([s, body = std::move(body)] {
      body(StopToken(s));
      s->ended.Set();
    });
  } catch (const std::system_error&) {
    return false;
  }
  state_ = std::move(state);
  return true;
}

void Thread::RequestStop() {
  if (!state_) return;
  state_->stop.store(true);
  state_->stopEvent.Set();
}

void Thread::Join() {
  if (!state_) return;
  state_->thread.join();
  state_.reset();
}

bool Thread::Join(std::uint32_t timeoutMs) {
  if (!state_) return true;
  if (state_->ended.Wait(timeoutMs) == WaitResult::Timeout) return false;
  Join();  // the body has returned, so this join is immediate
  return true;
}

void Sleep(std::uint32_t ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

namespace {

class SteadyClock final : public Clock {
 public:
  std::uint64_t NowMs() const override {
    auto since = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
  }
};

// constinit: usable from static initialisers of other translation units.
constinit const SteadyClock kSystemClock;
constinit std::atomic<const Clock*> gClock{nullptr};

}  // namespace

void SetClock(const Clock* clock) { gClock.store(clock); }

std::uint32_t GetTickCount() {
  const Clock* clock = gClock.load();
  if (!clock) clock = &kSystemClock;
  return static_cast<std::uint32_t>(clock->NowMs());
}

}  // namespace plat

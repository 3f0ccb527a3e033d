// Worker threads that stop cooperatively, sleeping, and the tick count.
//
// Threading contract:
// - A Thread is driven (Start, RequestStop, Join, destruction, moves) by
//   one thread at a time, its owner; the worker sees only its StopToken.
// - Stopping is cooperative: RequestStop raises the stop flag and sets the
//   worker's stop event; the worker tests the flag or waits on the event
//   (alone or with its own events) and returns. No thread is ever killed.
// - The destructor (and a move onto a running Thread) requests a stop and
//   joins without limit, so a worker must not wait without limit for the
//   thread that owns it.
// - The worker body must not throw.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/sync/sync.h"

namespace plat {

// What a worker sees of its Thread. Valid while the worker body runs.
class StopToken {
 public:
  bool StopRequested() const;
  // Manual-reset event set by RequestStop; wait on it with WaitForMultiple.
  Event& StopEvent() const;
  // Sleeps up to timeoutMs; true when a stop is requested (before or during).
  bool SleepFor(std::uint32_t timeoutMs) const;

 private:
  friend class Thread;
  struct State;
  explicit StopToken(State* state) : state_(state) {}
  State* state_;
};

class Thread {
 public:
  Thread();
  ~Thread();
  Thread(Thread&& other) noexcept;
  Thread& operator=(Thread&& other) noexcept;

  // Starts a worker. False when this Thread still holds a worker that has not
  // been joined, or when the system cannot create a thread.
  bool Start(std::function<void(StopToken)> body);
  // Raises the stop flag and wakes the worker; no effect without a worker.
  void RequestStop();
  // Waits for the worker to end and releases it. No effect without a worker.
  void Join();
  // As Join, but gives up after timeoutMs and returns false (the worker
  // keeps running and stays held); true when there is no worker.
  bool Join(std::uint32_t timeoutMs);
  // True while a worker is held (running or ended, not yet joined).
  bool Joinable() const { return state_ != nullptr; }

 private:
  std::unique_ptr<StopToken::State> state_;
};

// Suspends the calling thread for ms milliseconds.
void Sleep(std::uint32_t ms);

// Milliseconds of a monotonic clock; replaceable in tests.
class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::uint64_t NowMs() const = 0;
};

// A clock that moves only when told to. Thread-safe.
class TestClock : public Clock {
 public:
  explicit TestClock(std::uint64_t startMs = 0) : now_(startMs) {}
  std::uint64_t NowMs() const override { return now_.load(); }
  void Set(std::uint64_t ms) { now_.store(ms); }
  void Advance(std::uint64_t ms) { now_.fetch_add(ms); }

 private:
  std::atomic<std::uint64_t> now_;
};

// Makes GetTickCount read `clock` (nullptr: the system's monotonic clock).
// Safe to call at any time; the clock must outlive its use.
void SetClock(const Clock* clock);

// The clock's milliseconds cut to 32 bits: wraps like the system tick count,
// so compare ticks by unsigned difference.
std::uint32_t GetTickCount();

}  // namespace plat

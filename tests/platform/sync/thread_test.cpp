/*
 * Follows a worker thread from start through stop request to join, then checks the tick counter
 * under an injected clock. Several tests run the same worker loop, which sleeps on two events and
 * leaves once its stop token is set, while the test reads the worker's atomics from outside. The
 * thread functions capture those objects by reference, so they are declared before the thread and
 * outlive it.
 */
#include "platform/sync/thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>

namespace {

using plat::Event;
using plat::StopToken;
using plat::Thread;
using namespace std::chrono_literals;

constexpr std::uint32_t kThreadLongMs = 10000;

// A worker in the shape the service clients use: it waits for work or for
// the stop request, whichever comes first.
struct Worker {
  Event work{false, false};
  std::atomic<int> jobs{0};
  std::atomic<bool> ended{false};
  void Run(StopToken token) {
    while (!token.StopRequested()) {
      // The stop event is listed first, so index 0 means stop and index 1 means work, and only
      // work counts as a job.
      int got = plat::WaitForMultiple({&token.StopEvent(), &work}, false, plat::kInfinite);
      if (got == 1) ++jobs;
    }
    ended = true;
  }
};

TEST(Thread, StopsCooperativelyAndJoins) {
  Worker w;
  Thread t;
  ASSERT_TRUE(t.Start([&](StopToken token) { w.Run(token); }));
  EXPECT_TRUE(t.Joinable());
  w.work.Set();
  // At most 1000 rounds of a 1 ms sleep: a worker that misses the signal fails the next check
  // instead of hanging the test.
  for (int i = 0; i < 1000 && w.jobs == 0; ++i) plat::Sleep(1);
  EXPECT_EQ(w.jobs.load(), 1);
  EXPECT_FALSE(t.Join(20));  // still waiting for work: not ended, still held
  EXPECT_TRUE(t.Joinable());
  t.RequestStop();
  EXPECT_TRUE(t.Join(kThreadLongMs));
  EXPECT_TRUE(w.ended.load());
  EXPECT_FALSE(t.Joinable());
  EXPECT_TRUE(t.Join(0));  // nothing left to join
}

TEST(Thread, DestructorRequestsStopAndJoins) {
  Worker w;
  {
    // The inner scope ends the thread before the flag is read. Nothing here asks for a stop, so
    // only the destructor can release the worker from its endless wait.
    Thread t;
    ASSERT_TRUE(t.Start([&](StopToken token) { w.Run(token); }));
  }
  EXPECT_TRUE(w.ended.load());
}

TEST(Thread, SleepForWakesOnStop) {
  std::atomic<bool> woken{false};
  Thread t;
  ASSERT_TRUE(t.Start([&](StopToken token) { woken = token.SleepFor(kThreadLongMs); }));
  auto start = std::chrono::steady_clock::now();
  t.RequestStop();
  t.Join();
  EXPECT_TRUE(woken.load());
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kThreadLongMs));
}

TEST(Thread, StartRefusedWhileAWorkerIsHeld) {
  Thread t;
  ASSERT_TRUE(t.Start([](StopToken) {}));
  EXPECT_FALSE(t.Start([](StopToken) {}));  // ended but not joined yet
  t.Join();
  EXPECT_TRUE(t.Start([](StopToken) {}));
  t.Join();
  EXPECT_FALSE(Thread().Start(nullptr));
}

TEST(Thread, MoveAssignmentStopsThePreviousWorker) {
  Worker first, second;
  Thread t;
  ASSERT_TRUE(t.Start([&](StopToken token) { first.Run(token); }));
  Thread other;
  ASSERT_TRUE(other.Start([&](StopToken token) { second.Run(token); }));
  // The assignment has to finish the first worker before it returns; the second runs on, now held
  // by t.
  t = std::move(other);
  EXPECT_TRUE(first.ended.load());
  EXPECT_FALSE(second.ended.load());
  EXPECT_FALSE(other.Joinable());
  t.RequestStop();
  t.Join();
  EXPECT_TRUE(second.ended.load());
}

TEST(Clock, TickCountFollowsTheInjectedClockAndWraps) {
  plat::TestClock clock(1000);
  plat::SetClock(&clock);
  EXPECT_EQ(plat::GetTickCount(), 1000u);
  clock.Advance(250);
  EXPECT_EQ(plat::GetTickCount(), 1250u);
  clock.Set(0xFFFFFFFFull);
  std::uint32_t before = plat::GetTickCount();
  clock.Advance(6);
  EXPECT_EQ(plat::GetTickCount(), 5u);                          // 2^32 + 5, cut to 32 bits
  EXPECT_EQ(static_cast<std::uint32_t>(plat::GetTickCount() - before), 6u);  // unsigned difference
  // The test clock is a local object, so it must be uninstalled before it goes out of scope. The
  // sleep below is then measured on the real clock.
  plat::SetClock(nullptr);

  std::uint32_t t0 = plat::GetTickCount();
  plat::Sleep(30);
  std::uint32_t elapsed = plat::GetTickCount() - t0;
  EXPECT_GE(elapsed, 30u);
}

}  // namespace

#include "platform/sync/sync.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/sync/thread.h"

namespace {

using plat::Event;
using plat::kInfinite;
using plat::WaitResult;
using namespace std::chrono_literals;

// Generous bound for things that must happen "soon"; only a hang reaches it.
constexpr std::uint32_t kLongMs = 60000;

// Polls until pred holds or kLongMs pass.
template <typename Pred>
bool Eventually(Pred pred) {
  auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLongMs);
  while (!pred()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(1ms);
  }
  return true;
}

TEST(Event, ManualResetReleasesEveryWaiterAndStaysSet) {
  Event e(true, false);
  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 4; ++i)
    waiters.emplace_back([&] {
      if (e.Wait(kLongMs) == WaitResult::Signalled) ++released;
    });
  e.Set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), 4);
  EXPECT_EQ(e.Wait(0), WaitResult::Signalled);  // a wait does not reset it
  e.Reset();
  EXPECT_EQ(e.Wait(0), WaitResult::Timeout);
}

TEST(Event, AutoResetReleasesExactlyOneWaiterPerSet) {
  Event e(false, true);
  EXPECT_EQ(e.Wait(0), WaitResult::Signalled);
  EXPECT_EQ(e.Wait(0), WaitResult::Timeout);  // the first wait took it

  std::atomic<int> released{0};
  std::vector<std::thread> waiters;
  for (int i = 0; i < 3; ++i)
    waiters.emplace_back([&] {
      if (e.Wait(kLongMs) == WaitResult::Signalled) ++released;
    });
  std::this_thread::sleep_for(100ms);  // let all three block
  e.Set();
  ASSERT_TRUE(Eventually([&] { return released == 1; }));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(released.load(), 1);
  EXPECT_EQ(e.Wait(0), WaitResult::Timeout);  // handed to the waiter, not left set
  // Two quick Sets release two waiters: each Set hands over to a waiter
  // instead of finding the event still set.
  e.Set();
  e.Set();
  for (auto& t : waiters) t.join();
  EXPECT_EQ(released.load(), 3);
}

TEST(Event, WaitTimesOutWhenNotSet) {
  Event e(true, false);
  EXPECT_EQ(e.Wait(0), WaitResult::Timeout);
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(e.Wait(40), WaitResult::Timeout);
  EXPECT_GE(std::chrono::steady_clock::now() - start, 40ms);
  // A Set from another thread during a timed wait releases it.
  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    e.Set();
  });
  EXPECT_EQ(e.Wait(kLongMs), WaitResult::Signalled);
  setter.join();
}

TEST(NamedObjects, SameNameGivesSameObject) {
  bool existed = true;
  auto a = Event::CreateNamed("SearchFacilityKill", true, true, &existed);
  ASSERT_NE(a, nullptr);
  EXPECT_FALSE(existed);
  // The second creation gets the live object; its arguments are ignored.
  auto b = Event::CreateNamed("SearchFacilityKill", false, false, &existed);
  EXPECT_EQ(a, b);
  EXPECT_TRUE(existed);
  EXPECT_EQ(b->Wait(0), WaitResult::Signalled);
  EXPECT_EQ(b->Wait(0), WaitResult::Signalled);  // still manual reset

  // Names are case-sensitive; empty names make separate unnamed objects.
  auto other = Event::CreateNamed("searchfacilitykill", true, false, &existed);
  EXPECT_NE(other, a);
  EXPECT_FALSE(existed);
  auto u1 = Event::CreateNamed("", true, false, &existed);
  auto u2 = Event::CreateNamed("", true, false, &existed);
  EXPECT_NE(u1, u2);
  EXPECT_FALSE(existed);

  // A mutex cannot take an event's name, nor an event a mutex's.
  EXPECT_EQ(plat::Mutex::CreateNamed("SearchFacilityKill", false, &existed), nullptr);
  EXPECT_FALSE(existed);
  auto m = plat::Mutex::CreateNamed("FrameBuffer", false);
  EXPECT_EQ(Event::CreateNamed("FrameBuffer", true, false), nullptr);
  EXPECT_EQ(plat::Mutex::CreateNamed("FrameBuffer", false, &existed), m);
  EXPECT_TRUE(existed);
}

TEST(NamedObjects, NameIsFreedWhenLastHolderDrops) {
  bool existed = true;
  auto a = Event::CreateNamed("Login", true, true, &existed);
  std::weak_ptr<Event> weak = a;
  a.reset();
  EXPECT_TRUE(weak.expired());
  auto b = Event::CreateNamed("Login", true, false, &existed);
  EXPECT_FALSE(existed);
  EXPECT_EQ(b->Wait(0), WaitResult::Timeout);  // a new object with the new state
}

TEST(Mutex, RecursiveForOwnerExclusiveForOthers) {
  plat::Mutex m;
  ASSERT_EQ(m.Wait(0), WaitResult::Signalled);
  ASSERT_EQ(m.Wait(kInfinite), WaitResult::Signalled);  // owner takes it again
  auto tryFromOtherThread = [&](std::uint32_t ms) {
    WaitResult r{};
    bool releasedByOther = true;
    std::thread t([&] {
      releasedByOther = m.Release();
      r = m.Wait(ms);
      if (r == WaitResult::Signalled) m.Release();
    });
    t.join();
    EXPECT_FALSE(releasedByOther);  // only the owner may release
    return r;
  };
  EXPECT_EQ(tryFromOtherThread(20), WaitResult::Timeout);
  EXPECT_TRUE(m.Release());
  EXPECT_EQ(tryFromOtherThread(0), WaitResult::Timeout);  // one level still held
  EXPECT_TRUE(m.Release());
  EXPECT_FALSE(m.Release());  // not owned any more
  EXPECT_EQ(tryFromOtherThread(0), WaitResult::Signalled);
}

TEST(Mutex, InitiallyOwnedAndNamed) {
  bool existed = true;
  auto m = plat::Mutex::CreateNamed("ImportLock", true, &existed);
  EXPECT_FALSE(existed);
  WaitResult fromOther{};
  std::thread([&] { fromOther = m->Wait(0); }).join();
  EXPECT_EQ(fromOther, WaitResult::Timeout);
  // Asking again does not make the caller owner a second time.
  auto again = plat::Mutex::CreateNamed("ImportLock", true, &existed);
  EXPECT_TRUE(existed);
  EXPECT_TRUE(again->Release());
  EXPECT_FALSE(again->Release());
}

TEST(CriticalSection, RecursiveAndExclusive) {
  plat::CriticalSection cs;
  auto otherCanEnter = [&] {
    bool entered = false;
    std::thread([&] {
      entered = cs.TryEnter();
      if (entered) cs.Leave();
    }).join();
    return entered;
  };
  {
    plat::CriticalSectionLock outer(cs);
    plat::CriticalSectionLock inner(cs);
    EXPECT_TRUE(cs.TryEnter());
    cs.Leave();
    EXPECT_FALSE(otherCanEnter());
  }
  EXPECT_TRUE(otherCanEnter());
}

TEST(WaitForMultiple, AnyReturnsLowestSetIndexAndTakesOnlyThatEvent) {
  Event a(false, false), b(false, true), c(false, true);
  EXPECT_EQ(plat::WaitForMultiple({&a, &b, &c}, false, 0), 1);
  EXPECT_EQ(plat::WaitForMultiple({&a, &b, &c}, false, 0), 2);  // b was taken, c was not
  EXPECT_EQ(plat::WaitForMultiple({&a, &b, &c}, false, 0), plat::kWaitTimeout);

  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    c.Set();
  });
  EXPECT_EQ(plat::WaitForMultiple({&a, &b, &c}, false, kLongMs), 2);
  setter.join();
}

TEST(WaitForMultiple, AllTakesEveryEventTogetherOrNone) {
  Event manual(true, true), autoSet(false, true), autoUnset(false, false);
  EXPECT_EQ(plat::WaitForMultiple({&manual, &autoSet, &autoUnset}, true, 30), plat::kWaitTimeout);
  // The timed-out wait took nothing: the set auto-reset event is still set.
  EXPECT_EQ(autoSet.Wait(0), WaitResult::Signalled);
  autoSet.Set();

  std::thread setter([&] {
    std::this_thread::sleep_for(20ms);
    autoUnset.Set();
  });
  EXPECT_EQ(plat::WaitForMultiple({&manual, &autoSet, &autoUnset}, true, kLongMs), 0);
  setter.join();
  EXPECT_EQ(manual.Wait(0), WaitResult::Signalled);
  EXPECT_EQ(autoSet.Wait(0), WaitResult::Timeout);
  EXPECT_EQ(autoUnset.Wait(0), WaitResult::Timeout);
}

TEST(WaitForMultiple, BadListsFail) {
  Event a(true, true);
  EXPECT_EQ(plat::WaitForMultiple(std::span<Event* const>(), false, 0), plat::kWaitFailed);
  EXPECT_EQ(plat::WaitForMultiple({&a, nullptr}, false, 0), plat::kWaitFailed);
  EXPECT_EQ(plat::WaitForMultiple({&a, &a}, true, 0), plat::kWaitFailed);
  EXPECT_EQ(plat::WaitForMultiple({&a, &a}, false, 0), 0);
}

// Many threads pass a token around a ring of auto-reset events. A lost or a
// doubled wake-up shows as a wait that times out or a count that is off.
TEST(SyncStress, TokenRingOfAutoResetEvents) {
  constexpr int kThreads = 8, kRounds = 2000;
  std::vector<std::unique_ptr<Event>> ring;
  for (int i = 0; i < kThreads; ++i) ring.push_back(std::make_unique<Event>(false, false));
  Event noise(true, false);
  int passes = 0;  // guarded by the token itself
  std::atomic<bool> failed{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i)
    threads.emplace_back([&, i] {
      Event* mine = ring[i].get();
      Event* next = ring[(i + 1) % kThreads].get();
      for (int r = 0; r < kRounds; ++r) {
        int got = plat::WaitForMultiple({mine, &noise}, false, kLongMs);
        if (got != 0) {
          failed = true;
          return;
        }
        ++passes;
        next->Set();
      }
    });
  // A bystander that sets and resets an unrelated event waited on by all.
  std::thread bystander([&] {
    for (int i = 0; i < 2000; ++i) {
      Event other(true, false);
      other.Set();
      other.Reset();
    }
  });
  ring[0]->Set();
  for (auto& t : threads) t.join();
  bystander.join();
  EXPECT_FALSE(failed.load());
  EXPECT_EQ(passes, kThreads * kRounds);
}

TEST(SyncStress, AutoResetNeverReleasesMoreWaitsThanSets) {
  Event e(false, false);
  std::atomic<int> sets{0}, released{0};
  std::atomic<bool> stop{false};
  std::vector<std::thread> threads;
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      while (!stop)
        if (e.Wait(1) == WaitResult::Signalled) ++released;
    });
  for (int i = 0; i < 4; ++i)
    threads.emplace_back([&] {
      for (int n = 0; n < 5000; ++n) {
        ++sets;  // counted before the Set, so released can never lead
        e.Set();
      }
    });
  for (std::size_t i = 4; i < threads.size(); ++i) threads[i].join();
  stop = true;
  for (std::size_t i = 0; i < 4; ++i) threads[i].join();
  EXPECT_GT(released.load(), 0);
  EXPECT_LE(released.load(), sets.load());
}

TEST(SyncStress, MutexGuardsCounter) {
  plat::Mutex m;
  long counter = 0;
  std::vector<std::thread> threads;
  for (int i = 0; i < 6; ++i)
    threads.emplace_back([&] {
      for (int n = 0; n < 5000; ++n) {
        ASSERT_EQ(m.Wait(kInfinite), WaitResult::Signalled);
        ASSERT_EQ(m.Wait(0), WaitResult::Signalled);
        ++counter;
        m.Release();
        m.Release();
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(counter, 6 * 5000);
}

}  // namespace

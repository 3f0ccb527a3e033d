// Events, mutexes and critical sections with the semantics of the window
// system's synchronisation objects, over std::mutex and condition variables.
//
// Threading contract:
// - Every member may be called from any thread, except where noted.
// - An unnamed object must outlive every wait on it. Named objects are held
//   by shared_ptr; the name stays taken while any holder keeps its object.
// - Waits take a time-out in milliseconds (kInfinite waits without limit)
//   and measure it with the steady clock, not with the injectable tick clock.
// - Names form one process-wide table shared by events and mutexes; names
//   compare case-sensitively and an empty name means an unnamed object.
// - No call of this module waits on anything but the objects it is given.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace plat {

inline constexpr std::uint32_t kInfinite = 0xFFFFFFFF;

enum class WaitResult { Signalled, Timeout };

namespace detail {
struct EventWaiter;
struct EventOps;
// Base of the objects that can carry a name in the process-wide table.
class NamedObject {
 public:
  virtual ~NamedObject();  // frees the name when this object held it

 protected:
  NamedObject() = default;
  // The live object called `name`, or a new one from `make` entered under
  // that name (an empty name makes an unnamed object).
  static std::shared_ptr<NamedObject> FindOrCreate(std::string_view name, bool* alreadyExisted,
                                                   const std::function<std::shared_ptr<NamedObject>()>& make);

 private:
  std::string name_;
};
}  // namespace detail

class Event : public detail::NamedObject {
 public:
  // A manual-reset event stays set until Reset; an auto-reset event is reset
  // by the one wait it releases, so each Set releases at most one waiter.
  Event(bool manualReset, bool initiallySet);
  ~Event() override;
  Event(const Event&) = delete;
  Event& operator=(const Event&) = delete;

  // Creates the event of a name, or returns the live event of that name
  // (its reset mode and state unchanged) with *alreadyExisted = true. An
  // empty name makes an unnamed event. nullptr when a mutex has the name.
  static std::shared_ptr<Event> CreateNamed(std::string_view name, bool manualReset, bool initiallySet,
                                            bool* alreadyExisted = nullptr);

  void Set();
  void Reset();
  WaitResult Wait(std::uint32_t timeoutMs);

 private:
  friend struct detail::EventOps;
  // Guarded by the module's one event lock.
  const bool manual_;
  bool set_;
  std::vector<detail::EventWaiter*> waiters_;  // in arrival order
};

inline constexpr int kWaitTimeout = -1;
inline constexpr int kWaitFailed = -2;  // empty list, null entry, or a duplicate with waitAll

// Waits until one event (waitAll false: the lowest set index is returned) or
// all events together (waitAll true: 0 is returned) are set. Auto-reset
// events are reset only by the wait they release; a wait for all takes all
// its events at once or none of them.
int WaitForMultiple(std::span<Event* const> events, bool waitAll, std::uint32_t timeoutMs);
inline int WaitForMultiple(std::initializer_list<Event*> events, bool waitAll, std::uint32_t timeoutMs) {
  return WaitForMultiple(std::span<Event* const>(events.begin(), events.size()), waitAll, timeoutMs);
}

// A mutex that its owning thread may take again (each Wait needs a Release).
class Mutex : public detail::NamedObject {
 public:
  explicit Mutex(bool initiallyOwned = false);
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // As Event::CreateNamed; initiallyOwned applies only to a new mutex.
  static std::shared_ptr<Mutex> CreateNamed(std::string_view name, bool initiallyOwned,
                                            bool* alreadyExisted = nullptr);

  WaitResult Wait(std::uint32_t timeoutMs);
  // False when the calling thread does not own the mutex. A mutex whose
  // owner ends without releasing it stays owned (there is no abandoned state).
  bool Release();

 private:
  std::mutex m_;
  std::condition_variable freed_;
  std::thread::id owner_;  // guarded by m_
  unsigned count_ = 0;     // recursion depth, guarded by m_
};

// Recursive lock for data shared inside the process; Leave only on the
// thread that entered.
class CriticalSection {
 public:
  void Enter() { m_.lock(); }
  void Leave() { m_.unlock(); }
  bool TryEnter() { return m_.try_lock(); }

 private:
  std::recursive_mutex m_;
};

class CriticalSectionLock {
 public:
  explicit CriticalSectionLock(CriticalSection& cs) : cs_(cs) { cs_.Enter(); }
  ~CriticalSectionLock() { cs_.Leave(); }
  CriticalSectionLock(const CriticalSectionLock&) = delete;
  CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

 private:
  CriticalSection& cs_;
};

}  // namespace plat

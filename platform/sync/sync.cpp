#include "platform/sync/sync.h"

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace plat {

namespace {

// All event state is guarded by this one lock, so that a wait for several
// events can test and take them together. Each waiting thread sleeps on a
// condition variable of its own and is woken only when a Set released it.
// Built on first use and never destroyed, so that objects made or dropped
// during static initialisation or at exit still find it.
std::mutex& EventLock() {
  static std::mutex* lock = new std::mutex;
  return *lock;
}

struct NameTable {
  std::mutex lock;
  std::unordered_map<std::string, std::weak_ptr<detail::NamedObject>> objects;
};

NameTable& Names() {
  static NameTable* table = new NameTable;
  return *table;
}

}  // namespace

namespace detail {

// ---- named objects ----

NamedObject::~NamedObject() {
  if (name_.empty()) return;
  NameTable& t = Names();
  std::lock_guard lk(t.lock);
  // The entry is ours unless a new object took the name after ours expired.
  auto it = t.objects.find(name_);
  if (it != t.objects.end() && it->second.expired()) t.objects.erase(it);
}

std::shared_ptr<NamedObject> NamedObject::FindOrCreate(std::string_view name, bool* alreadyExisted,
                                                       const std::function<std::shared_ptr<NamedObject>()>& make) {
  *alreadyExisted = false;
  if (name.empty()) return make();
  NameTable& t = Names();
  std::lock_guard lk(t.lock);
  std::weak_ptr<NamedObject>& slot = t.objects[std::string(name)];
  if (std::shared_ptr<NamedObject> live = slot.lock()) {
    *alreadyExisted = true;
    return live;
  }
  std::shared_ptr<NamedObject> created = make();
  created->name_ = std::string(name);
  slot = created;
  return created;
}

// ---- events ----

// One thread's wait on one or more events; lives on the waiting thread's
// stack and is listed in each of its events while the thread sleeps.
struct EventWaiter {
  std::condition_variable wake;
  std::span<Event* const> events;
  bool all = false;
  bool done = false;
  int index = kWaitTimeout;
};

// Every function here requires EventLock() to be held.
struct EventOps {
  // Takes what the waiter needs when it is available: the lowest set event
  // for a wait for any, every event for a wait for all. Taking an
  // auto-reset event resets it.
  static bool TryTake(EventWaiter& w) {
    if (!w.all) {
      for (std::size_t i = 0; i < w.events.size(); ++i) {
        Event* e = w.events[i];
        if (!e->set_) continue;
        if (!e->manual_) e->set_ = false;
        w.index = static_cast<int>(i);
        return true;
      }
      return false;
    }
    for (Event* e : w.events)
      if (!e->set_) return false;
    for (Event* e : w.events)
      if (!e->manual_) e->set_ = false;
    w.index = 0;
    return true;
  }

  static void Enlist(EventWaiter& w) {
    for (Event* e : w.events) e->waiters_.push_back(&w);
  }

  static void Delist(EventWaiter& w) {
    for (Event* e : w.events) std::erase(e->waiters_, &w);
  }

  // Offers a newly set event to its waiters in arrival order until it is
  // taken (auto-reset) or every waiter has had its chance (manual reset).
  static void Offer(Event& e) {
    std::size_t i = 0;
    while (e.set_ && i < e.waiters_.size()) {
      EventWaiter& w = *e.waiters_[i];
      if (!TryTake(w)) {
        ++i;
        continue;
      }
      Delist(w);  // removes it from e.waiters_ too, so i now names the next one
      w.done = true;
      w.wake.notify_one();
    }
  }

  static int Wait(std::span<Event* const> events, bool all, std::uint32_t timeoutMs) {
    if (events.empty() || std::find(events.begin(), events.end(), nullptr) != events.end()) return kWaitFailed;
    if (all) {
      for (std::size_t i = 0; i < events.size(); ++i)
        if (std::find(events.begin() + i + 1, events.end(), events[i]) != events.end()) return kWaitFailed;
    }
    EventWaiter w;
    w.events = events;
    w.all = all;
    std::unique_lock lk(EventLock());
    if (TryTake(w)) return w.index;
    if (timeoutMs == 0) return kWaitTimeout;
    Enlist(w);
    if (timeoutMs == kInfinite) {
      w.wake.wait(lk, [&] { return w.done; });
    } else {
      auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
      if (!w.wake.wait_until(lk, deadline, [&] { return w.done; })) {
        Delist(w);
        return kWaitTimeout;
      }
    }
    return w.index;
  }
};

}  // namespace detail

Event::Event(bool manualReset, bool initiallySet) : manual_(manualReset), set_(initiallySet) {}

Event::~Event() = default;

std::shared_ptr<Event> Event::CreateNamed(std::string_view name, bool manualReset, bool initiallySet,
                                          bool* alreadyExisted) {
  bool existed = false;
  auto event = std::dynamic_pointer_cast<Event>(
      FindOrCreate(name, &existed, [&] { return std::make_shared<Event>(manualReset, initiallySet); }));
  if (alreadyExisted) *alreadyExisted = event && existed;
  return event;
}

void Event::Set() {
  std::lock_guard lk(EventLock());
  if (set_) return;
  set_ = true;
  detail::EventOps::Offer(*this);
}

void Event::Reset() {
  std::lock_guard lk(EventLock());
  set_ = false;
}

WaitResult Event::Wait(std::uint32_t timeoutMs) {
  Event* self = this;
  return detail::EventOps::Wait(std::span<Event* const>(&self, 1), false, timeoutMs) == 0 ? WaitResult::Signalled
                                                                                           : WaitResult::Timeout;
}

int WaitForMultiple(std::span<Event* const> events, bool waitAll, std::uint32_t timeoutMs) {
  return detail::EventOps::Wait(events, waitAll, timeoutMs);
}

// ---- mutexes ----

Mutex::Mutex(bool initiallyOwned) {
  if (initiallyOwned) {
    owner_ = std::this_thread::get_id();
    count_ = 1;
  }
}

std::shared_ptr<Mutex> Mutex::CreateNamed(std::string_view name, bool initiallyOwned, bool* alreadyExisted) {
  bool existed = false;
  auto mutex = std::dynamic_pointer_cast<Mutex>(
      FindOrCreate(name, &existed, [&] { return std::make_shared<Mutex>(initiallyOwned); }));
  if (alreadyExisted) *alreadyExisted = mutex && existed;
  return mutex;
}

WaitResult Mutex::Wait(std::uint32_t timeoutMs) {
  const std::thread::id me = std::this_thread::get_id();
  std::unique_lock lk(m_);
  auto free = [&] { return count_ == 0 || owner_ == me; };
  if (timeoutMs == kInfinite) {
    freed_.wait(lk, free);
  } else if (!freed_.wait_for(lk, std::chrono::milliseconds(timeoutMs), free)) {
    return WaitResult::Timeout;
  }
  owner_ = me;
  ++count_;
  return WaitResult::Signalled;
}

bool Mutex::Release() {
  std::lock_guard lk(m_);
  if (count_ == 0 || owner_ != std::this_thread::get_id()) return false;
  if (--count_ == 0) {
    owner_ = std::thread::id();
    // Notified under the lock: the next owner may destroy the mutex as soon
    // as it has it.
    freed_.notify_one();
  }
  return true;
}

}  // namespace plat

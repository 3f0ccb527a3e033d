#include "mapctrl/engine/threads/band_workers.h"

#include <algorithm>
#include <system_error>

CBandWorkers::~CBandWorkers() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

void CBandWorkers::Run(int bands, const std::function<void(int)>& job) {
  if (bands <= 1) {
    job(0);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // A helper that cannot be made is done without: the bands nobody takes
    // are drawn here.
    try {
      while (static_cast<int>(helpers_.size()) < bands - 1) helpers_.emplace_back([this] { Helper(); });
    } catch (const std::system_error&) {
    }
    job_ = &job;
    bands_ = bands;
    next_ = 1;
    ended_ = 0;
    ++round_;
  }
  wake_.notify_all();
  job(0);
  // Bands no helper has started yet are drawn here: a helper that does not
  // get a processor soon (a busy machine) holds up nothing.
  std::unique_lock lock(mutex_);
  ++ended_;
  while (next_ < bands_) {
    const int band = next_++;
    lock.unlock();
    job(band);
    lock.lock();
    ++ended_;
  }
  done_.wait(lock, [this] { return ended_ == bands_; });
  job_ = nullptr;
}

void CBandWorkers::Helper() {
  unsigned long seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || (round_ != seen && next_ < bands_); });
    if (stop_) return;
    // Bands are taken under the lock and only from the run under way, so
    // a helper never starts a band of a run that has ended.
    seen = round_;
    while (next_ < bands_) {
      const int band = next_++;
      const std::function<void(int)>* job = job_;
      lock.unlock();
      (*job)(band);
      lock.lock();
      if (++ended_ == bands_) done_.notify_all();
    }
  }
}

int DrawBandsFor(int height, int wanted) {
  int bands = wanted;
  if (bands <= 0) bands = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, 4);
  return std::clamp(std::min(bands, height / 64), 1, 8);
}

RECT DrawBandRect(const RECT& client, int band, int bands) {
  const long height = client.bottom - client.top;
  auto row = [&](int i) { return static_cast<int32_t>(client.top + height * i / bands); };
  return RECT{client.left, row(band), client.right, row(band + 1)};
}

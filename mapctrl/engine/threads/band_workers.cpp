#include "mapctrl/engine/threads/band_workers.h"

#include <algorithm>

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
    while (static_cast<int>(helpers_.size()) < bands - 1) {
      const int band = static_cast<int>(helpers_.size()) + 1;
      helpers_.emplace_back([this, band] { Helper(band); });
    }
    job_ = &job;
    bands_ = bands;
    running_ = bands - 1;
    ++round_;
  }
  wake_.notify_all();
  job(0);
  std::unique_lock lock(mutex_);
  ended_.wait(lock, [this] { return running_ == 0; });
  job_ = nullptr;
}

void CBandWorkers::Helper(int band) {
  unsigned long seen = 0;
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [&] { return stop_ || round_ != seen; });
    if (stop_) return;
    seen = round_;
    if (band >= bands_) continue;  // this run has fewer bands
    const std::function<void(int)>* job = job_;
    lock.unlock();
    (*job)(band);
    lock.lock();
    if (--running_ == 0) ended_.notify_all();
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

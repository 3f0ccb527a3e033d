// The helper threads that draw bands of a view beside the drawing thread.
#include "mapctrl/engine/threads/band_workers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

// Every band of every run is run once, whatever the number of bands from
// one run to the next; the run returns only when all have ended.
TEST(BandWorkersTest, EachBandRunsOnceAndTheRunWaitsForAll) {
  CBandWorkers workers;
  for (int round = 0; round < 300; ++round) {
    const int bands = 1 + round % 6;
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(bands));
    std::atomic<int> ended{0};
    workers.Run(bands, [&](int band) {
      ASSERT_GE(band, 0);
      ASSERT_LT(band, bands);
      if (band % 2 == 1) std::this_thread::sleep_for(std::chrono::microseconds(50));
      runs[static_cast<std::size_t>(band)].fetch_add(1);
      ended.fetch_add(1);
    });
    EXPECT_EQ(ended.load(), bands) << "round " << round;
    for (int b = 0; b < bands; ++b) EXPECT_EQ(runs[static_cast<std::size_t>(b)].load(), 1) << round << " " << b;
  }
}

// A band no helper takes in time (here: each helper is held by the first
// band it took until every band has been taken) is drawn by the calling
// thread once its own band is done.
TEST(BandWorkersTest, TheCallingThreadTakesTheBandsTheHelpersHaveNotStarted) {
  CBandWorkers workers;
  workers.Run(4, [](int) {});  // the three helpers exist
  std::vector<std::atomic<std::thread::id>> ranOn(8);
  std::atomic<int> taken{0};
  const std::thread::id caller = std::this_thread::get_id();
  workers.Run(8, [&](int band) {
    ranOn[static_cast<std::size_t>(band)].store(std::this_thread::get_id());
    taken.fetch_add(1);
    if (std::this_thread::get_id() == caller) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (taken.load() < 8 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::microseconds(100));
  });
  int byCaller = 0;
  for (const auto& id : ranOn) byCaller += id.load() == caller ? 1 : 0;
  EXPECT_GE(byCaller, 5);
  EXPECT_EQ(taken.load(), 8);
}

}  // namespace

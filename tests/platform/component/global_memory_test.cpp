// Global memory blocks over the handle table.
#include "platform/component/global_memory.h"

#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <thread>
#include <vector>

namespace plat {
namespace {

// Takes global memory blocks through allocation, nested locks and freeing, then tries ids that
// name no block and allocation from several threads. The ids come from one handle table shared by
// the whole process, so the tests compare ids with each other and never with fixed numbers. Bytes
// are reached through GlobalLock, which counts its calls until GlobalUnlock takes them back.
TEST(GlobalMemory, BlocksLockUnlockAndFree) {
  const HGLOBAL h = GlobalAlloc(GHND, 12);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(GlobalSize(h), 12u);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(p, p + 12), std::vector<unsigned char>(12, 0));  // zero-filled
  std::memcpy(p, "abcdefghijkl", 12);
  EXPECT_EQ(GlobalLock(h), p);  // the same bytes, a second lock
  EXPECT_EQ(GlobalLockCount(h), 2u);
  EXPECT_TRUE(GlobalUnlock(h));
  // The unlock that brings the count from 1 to 0 still answers true, unlike the Win32 call, which
  // returns zero there.
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));  // not locked any more
  EXPECT_EQ(GlobalLockCount(h), 0u);
  // This lock is left open so that the free below meets a locked block.
  EXPECT_EQ(std::memcmp(GlobalLock(h), "abcdefghijkl", 12), 0);
  EXPECT_EQ(GlobalFree(h), 0u);  // frees a locked block too

  // A freed id names nothing, and freeing it again fails with the id.
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GlobalSize(h), 0u);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GlobalFree(h), h);
  EXPECT_NE(GlobalAlloc(GMEM_MOVEABLE, 12), h);  // ids are not reused

  const HGLOBAL empty = GlobalAlloc(GMEM_FIXED, 0);
  ASSERT_NE(empty, 0u);
  EXPECT_EQ(GlobalSize(empty), 0u);
  // An empty block still locks to a real pointer, so null keeps its one meaning, failure.
  EXPECT_NE(GlobalLock(empty), nullptr);
  EXPECT_EQ(GlobalFree(empty), 0u);
}

TEST(GlobalMemory, IdsOfOtherKindsAreNotBlocks) {
  const HandleId other = HandleTable::Instance().Add(HandleKind::Window, std::make_shared<int>(1));
  EXPECT_EQ(GlobalLock(other), nullptr);
  EXPECT_EQ(GlobalSize(other), 0u);
  EXPECT_EQ(GlobalFree(other), other);
  EXPECT_TRUE(HandleTable::Instance().Contains(other, HandleKind::Window));  // left alone
  EXPECT_EQ(GlobalLock(0), nullptr);
  // Freeing 0 answers 0, which looks the same as success.
  EXPECT_EQ(GlobalFree(0), 0u);
  // The table outlives the test, so the entry has to be taken out by hand.
  HandleTable::Instance().Remove(other);
}

TEST(GlobalMemory, ThreadsAllocateDistinctBlocks) {
  constexpr int kThreads = 4, kBlocks = 200;
  // Sized before the threads start: each thread appends to its own inner vector, so no lock is
  // needed.
  std::vector<std::vector<HGLOBAL>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([t, &ids] {
      for (int i = 0; i < kBlocks; ++i) {
        const HGLOBAL h = GlobalAlloc(GHND, 8);
        auto* p = static_cast<int*>(GlobalLock(h));
        p[0] = t;
        p[1] = i;
        GlobalUnlock(h);
        ids[t].push_back(h);
      }
    });
  for (auto& th : threads) th.join();
  // All 800 blocks are still allocated at this point, so two equal ids would mean that two threads
  // were given the same block.
  std::set<HGLOBAL> all;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kBlocks; ++i) {
      const HGLOBAL h = ids[t][i];
      all.insert(h);
      const auto* p = static_cast<const int*>(GlobalLock(h));
      EXPECT_EQ(p[0], t);
      EXPECT_EQ(p[1], i);
      GlobalUnlock(h);
      EXPECT_EQ(GlobalFree(h), 0u);
    }
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kBlocks));
}

}  // namespace
}  // namespace plat

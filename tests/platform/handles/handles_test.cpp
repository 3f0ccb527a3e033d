/*
 * Exercises a table that hands out numeric ids for shared objects and finds them again by id and
 * kind. Ids must rise, never be reused after a removal, and stay distinct when several threads add
 * at once. Most tests share the one global table, so they remove what they add; the test that
 * needs exact ids makes separate tables with a chosen first id.
 */
#include "platform/handles/handles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <vector>

namespace {

using plat::HandleId;
using plat::HandleKind;
using plat::HandleTable;

TEST(HandleTable, AddFindRemove) {
  HandleTable& table = HandleTable::Instance();
  auto window = std::make_shared<int>(42);
  HandleId id = table.Add(HandleKind::Window, window);
  ASSERT_NE(id, 0u);
  EXPECT_EQ(table.FindAs<int>(id, HandleKind::Window), window);
  EXPECT_TRUE(table.Contains(id, HandleKind::Window));
  // The same id under another kind does not resolve.
  EXPECT_EQ(table.Find(id, HandleKind::DeviceContext), nullptr);
  EXPECT_FALSE(table.Contains(id, HandleKind::TreeItem));
  EXPECT_EQ(table.Find(0, HandleKind::Window), nullptr);

  EXPECT_TRUE(table.Remove(id));
  EXPECT_FALSE(table.Contains(id, HandleKind::Window));
  EXPECT_FALSE(table.Remove(id));
  // The pointers returned by the lookups above were temporaries and are gone by now, so a count
  // above 1 would mean the table still holds a reference.
  EXPECT_EQ(window.use_count(), 1);  // the table let go of the object
  EXPECT_EQ(table.Add(HandleKind::Window, nullptr), 0u);
}

TEST(HandleTable, RemovedIdsNeverComeBack) {
  HandleTable& table = HandleTable::Instance();
  std::vector<HandleId> removed;
  for (int i = 0; i < 100; ++i) {
    HandleId id = table.Add(HandleKind::GlobalMemory, std::make_shared<int>(i));
    removed.push_back(id);
    table.Remove(id);
  }
  for (int i = 0; i < 100; ++i) {
    HandleId id = table.Add(HandleKind::GlobalMemory, std::make_shared<int>(i));
    EXPECT_EQ(std::count(removed.begin(), removed.end(), id), 0) << id;
    // Ids rise, so the last one removed is the highest of the first batch and each new id must
    // exceed it.
    EXPECT_GT(id, removed.back());
    table.Remove(id);
  }
}

TEST(HandleTable, IdsStartAtOneAndRunOutInsteadOfWrapping) {
  auto fresh = HandleTable::CreateSeparate(1);
  EXPECT_EQ(fresh->Add(HandleKind::Other, std::make_shared<int>(0)), 1u);
  EXPECT_EQ(fresh->Add(HandleKind::Other, std::make_shared<int>(0)), 2u);

  // Starting at 0xFFFFFFFE leaves two ids. Removing the first gives no number back, so the third
  // Add returns 0, the failure value.
  auto nearEnd = HandleTable::CreateSeparate(0xFFFFFFFE);
  EXPECT_EQ(nearEnd->Add(HandleKind::Other, std::make_shared<int>(1)), 0xFFFFFFFEu);
  EXPECT_EQ(nearEnd->Add(HandleKind::Other, std::make_shared<int>(2)), 0xFFFFFFFFu);
  EXPECT_TRUE(nearEnd->Remove(0xFFFFFFFE));
  EXPECT_EQ(nearEnd->Add(HandleKind::Other, std::make_shared<int>(3)), 0u);  // no wrap to 0 or 1
  EXPECT_EQ(*nearEnd->FindAs<int>(0xFFFFFFFF, HandleKind::Other), 2);  // earlier ids still work
}

TEST(HandleTable, ConcurrentAddsGiveDistinctIds) {
  constexpr int kThreads = 8, kPerThread = 2000;
  HandleTable& table = HandleTable::Instance();
  // Sized before the threads start, so each thread appends to its own inner vector and needs no
  // lock.
  std::vector<std::vector<HandleId>> ids(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      for (int i = 0; i < kPerThread; ++i) {
        HandleId id = table.Add(HandleKind::TreeItem, std::make_shared<int>(t * kPerThread + i));
        ids[t].push_back(id);
        // Readers and removers run alongside the writers.
        auto found = table.FindAs<int>(id, HandleKind::TreeItem);
        if (!found || *found != t * kPerThread + i) ADD_FAILURE() << "lost id " << id;
        // Odd rounds free their id while other threads are adding; an id given out again would
        // show up as a duplicate in the sorted list below.
        if (i % 2) table.Remove(id);
      }
    });
  for (auto& th : threads) th.join();
  std::vector<HandleId> all;
  for (auto& v : ids) all.insert(all.end(), v.begin(), v.end());
  std::sort(all.begin(), all.end());
  EXPECT_EQ(std::adjacent_find(all.begin(), all.end()), all.end());
  EXPECT_EQ(std::count(all.begin(), all.end(), 0u), 0);
  EXPECT_EQ(all.size(), static_cast<std::size_t>(kThreads * kPerThread));
  for (HandleId id : all) table.Remove(id);
}

}  // namespace

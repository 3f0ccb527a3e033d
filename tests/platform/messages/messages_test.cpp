/*
 * Checks how names are numbered: one number from 0xC000 to 0xFFFF per name in any case, the next
 * number for a new name, and 0 for an empty name or a full table. The table is shared by the whole
 * program and keeps its entries from test to test, so the tests use names of their own and compare
 * numbers relative to each other.
 */
#include "platform/messages/registered_message.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <thread>
#include <vector>

// A const at namespace scope is local to its file by default; extern here and at the definition
// makes both name one object.
extern const unsigned gStaticInitFirst;
extern const unsigned gStaticInitSecond;

namespace {

using plat::RegisterWindowMessage;

TEST(RegisteredMessage, SameNameSameNumberInAnyCase) {
  unsigned n = RegisterWindowMessage("Test_SelectMenu");
  EXPECT_GE(n, 0xC000u);
  EXPECT_LE(n, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessage("Test_SelectMenu"), n);
  EXPECT_EQ(RegisterWindowMessage("TEST_SELECTMENU"), n);
  EXPECT_EQ(RegisterWindowMessage("test_selectmenu"), n);
  EXPECT_NE(RegisterWindowMessage("Test_SelectMenu2"), n);
  EXPECT_EQ(RegisterWindowMessage(""), 0u);
}

TEST(RegisteredMessage, NewNamesNumberedInRegistrationOrder) {
  unsigned a = RegisterWindowMessage("Order_A");
  unsigned b = RegisterWindowMessage("Order_B");
  unsigned c = RegisterWindowMessage("Order_C");
  // Consecutive numbers can be expected only because no other thread registers names during this
  // test.
  EXPECT_EQ(b, a + 1);
  EXPECT_EQ(c, a + 2);
  EXPECT_EQ(RegisterWindowMessage("order_b"), b);  // known names take no new number
  EXPECT_EQ(RegisterWindowMessage("Order_D"), a + 3);
}

TEST(RegisteredMessage, StaticInitialiserOfAnotherUnitRegisters) {
  ASSERT_GE(gStaticInitFirst, 0xC000u);
  EXPECT_EQ(gStaticInitSecond, gStaticInitFirst);
  EXPECT_EQ(RegisterWindowMessage("staticinit_first"), gStaticInitFirst);
}

TEST(RegisteredMessage, ConcurrentRegistrationIsConsistent) {
  constexpr int kThreads = 8, kNames = 300;
  std::vector<std::vector<unsigned>> seen(kThreads, std::vector<unsigned>(kNames));
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] {
      // Each thread walks the names in its own order and case.
      for (int k = 0; k < kNames; ++k) {
        // 7 and 300 share no factor, so each thread meets every index once. Thread 1 starts with
        // 37, 44, 51.
        int i = (k * 7 + t * 37) % kNames;
        std::string name = "Concurrent_" + std::to_string(i);
        if (t % 2) name = "CONCURRENT_" + std::to_string(i);
        // Each thread writes only its own row, so the results need no lock.
        seen[t][i] = RegisterWindowMessage(name);
      }
    });
  for (auto& th : threads) th.join();
  std::set<unsigned> distinct;
  for (int i = 0; i < kNames; ++i) {
    for (int t = 1; t < kThreads; ++t) EXPECT_EQ(seen[t][i], seen[0][i]) << i;
    EXPECT_NE(seen[0][i], 0u);
    distinct.insert(seen[0][i]);
  }
  EXPECT_EQ(distinct.size(), static_cast<std::size_t>(kNames));
}

// Fills the table, so it runs last in this program.
TEST(RegisteredMessage, FullTableGivesZeroButKeepsKnownNames) {
  unsigned known = RegisterWindowMessage("Known_BeforeFull");
  unsigned last = known;
  // 0x4000 is the size of the whole range; earlier names hold part of it, so the loop meets 0
  // before its bound.
  for (int i = 0; i < 0x4000; ++i) {
    unsigned n = RegisterWindowMessage("Fill_" + std::to_string(i));
    if (n == 0) break;
    EXPECT_EQ(n, last + 1);
    last = n;
  }
  EXPECT_EQ(last, 0xFFFFu);
  EXPECT_EQ(RegisterWindowMessage("One_More"), 0u);
  EXPECT_EQ(RegisterWindowMessage("KNOWN_BEFOREFULL"), known);
}

}  // namespace

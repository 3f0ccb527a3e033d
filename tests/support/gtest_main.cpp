// The main function of every test program: the cases run only with a home
// folder that is not the account's own (tests/support/test_home.h).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "tests/support/test_home.h"

int main(int argc, char** argv) {
  bool listing = false;
  for (int i = 1; i < argc; ++i) listing = listing || std::strcmp(argv[i], "--gtest_list_tests") == 0;
  // Listing the cases runs none of them.
  if (!listing) {
    if (const std::string problem = pntest::RealHomeProblem(); !problem.empty()) {
      std::fprintf(stderr, "The tests would touch the real home folder: %s\n", problem.c_str());
      return 1;
    }
    pntest::MakeHomeFolders();
  }
  testing::InitGoogleTest(&argc, argv);
  return RUN_ALL_TESTS();
}

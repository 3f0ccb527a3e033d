// The program's exports: the nineteen geometry functions by name, read
// from the built program's dynamic symbol table.
#include <gtest/gtest.h>

#include "tests/support/exported_functions.h"

namespace {

TEST(NaviExports, TheProgramExportsEveryGeometryFunctionByName) {
  const std::set<std::string> exported = pntest::ExportedFunctions(PN_NAVI_PATH);
  ASSERT_FALSE(exported.empty()) << "no dynamic symbols read from " << PN_NAVI_PATH;
  for (const char* name : pntest::kGeometryFunctions) EXPECT_EQ(exported.count(name), 1u) << name;
}

}  // namespace

// The home and XDG folders a test process runs with. CTest gives every
// test a home of its own inside the build folder (HOME and the XDG base
// folders, cmake/PelmaroHelpers.cmake); a test process that would read or
// write the real user's home refuses to run (tests/support/gtest_main.cpp).
#pragma once

#include <string>

namespace pntest {

// Why the process must not run its tests: HOME is unset or is the account's
// home folder (getpwuid), or an XDG base folder lies in the account's home
// outside HOME. Empty when the folders are a sandbox's.
std::string RealHomeProblem();

// Makes HOME and the XDG base folders that are set (XDG_RUNTIME_DIR with
// mode 0700), so that a test process started outside CTest with the same
// environment finds them.
void MakeHomeFolders();

}  // namespace pntest

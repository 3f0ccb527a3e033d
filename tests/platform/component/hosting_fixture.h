// Shared set-up of the hosting tests: a sandbox (registry and folders) and
// the GUI thread's Application, with the test component's library path.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <string>

#include "platform/component/host.h"
#include "platform/component/registration.h"
#include "platform/registry/registry.h"
#include "platform/window/message_loop.h"
#include "tests/platform/component/test_component/test_component_ids.h"
#include "tests/support/sandbox.h"

namespace pntest::component {

inline const std::string kLibrary = PN_TEST_COMPONENT_PATH;
inline const std::string kNotComponent = PN_TEST_NOT_COMPONENT_PATH;

class HostingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    ASSERT_TRUE(sandbox_.ok());
    app_ = std::make_unique<plat::Application>();
  }
  void TearDown() override { app_.reset(); }

  // Writes a class entry by hand, as a stale or foreign registration would.
  static void RegisterPath(std::string_view classId, std::string_view path) {
    auto k = plat::reg::RegKey::Create(plat::reg::Hive::CurrentUser,
                                       "Software\\Classes\\CLSID\\" + std::string(classId) + "\\InprocServer32");
    ASSERT_TRUE(k);
    ASSERT_TRUE(k->SetString("", path));
  }

  Sandbox sandbox_;
  std::unique_ptr<plat::Application> app_;
};

}  // namespace pntest::component

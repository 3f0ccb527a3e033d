// Shared set-up of the tests that host the recording stand-in of the map
// control: a sandbox holding the install fixture, the stand-in registered
// under the control's class identifier in the sandbox's user hive, and
// access to its record of calls and to its events.
#pragma once

#include <dlfcn.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/component/registration.h"
#include "tests/app/frame/fake_vistrel/fake_vistrel.h"
#include "tests/support/gui_environment.h"
#include "tests/support/sandbox.h"

namespace pntest {

class FakeVistrelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(sandbox_ && sandbox_->ok());
    const auto registered = plat::component::RegisterServer(PN_FAKE_VISTREL_PATH, plat::reg::Hive::CurrentUser);
    ASSERT_TRUE(registered.ok()) << registered.message;
    library_ = dlopen(PN_FAKE_VISTREL_PATH, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(library_, nullptr);
    calls_ = reinterpret_cast<fake_vistrel::CallsFunction>(dlsym(library_, fake_vistrel::kCallsSymbol));
    fire_ = reinterpret_cast<fake_vistrel::FireFunction>(dlsym(library_, fake_vistrel::kFireSymbol));
    setProperty_ = reinterpret_cast<fake_vistrel::SetPropertyFunction>(
        dlsym(library_, fake_vistrel::kSetPropertySymbol));
    setLongOutput_ = reinterpret_cast<fake_vistrel::LongOutputFunction>(
        dlsym(library_, fake_vistrel::kLongOutputSymbol));
    ASSERT_TRUE(calls_ != nullptr && fire_ != nullptr && setProperty_ != nullptr && setLongOutput_ != nullptr);
    setLongOutput_(0, 0, 0);  // every test starts from the default outputs
    Calls().clear();
  }
  void TearDown() override {
    if (library_ != nullptr) dlclose(library_);  // drops the extra reference only
  }

  std::vector<std::string>& Calls() { return *calls_(); }
  std::string LastCall() { return Calls().empty() ? std::string() : Calls().back(); }
  long Fire(int id, std::vector<plat::component::Value> args = {}) { return fire_(id, &args); }
  long SetProperty(int id, plat::component::Value value) { return setProperty_(id, &value); }
  // Method id writes value to its output long at argument arg from now on.
  void SetLongOutput(int id, int arg, long value) { setLongOutput_(id, arg, value); }

  std::unique_ptr<Sandbox> sandbox_ = SandboxFromFixture("install");

 private:
  void* library_ = nullptr;
  fake_vistrel::CallsFunction calls_ = nullptr;
  fake_vistrel::FireFunction fire_ = nullptr;
  fake_vistrel::SetPropertyFunction setProperty_ = nullptr;
  fake_vistrel::LongOutputFunction setLongOutput_ = nullptr;
};

}  // namespace pntest

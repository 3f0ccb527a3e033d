// Including this header gives a test program one application object for
// all its tests (fonts and windows need it), created before the first test
// and destroyed after the last; headless unless QT_QPA_PLATFORM says else.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

#include "platform/window/message_loop.h"

namespace pntest {

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app_ = std::make_unique<plat::Application>();
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<plat::Application> app_;
};

// One registration per program, however many files include the header.
inline ::testing::Environment* const kGuiEnvironment = ::testing::AddGlobalTestEnvironment(new GuiEnvironment);

}  // namespace pntest

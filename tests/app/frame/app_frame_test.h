// A frame test over one offline start of the program.
#pragma once

#include <memory>

#include "tests/app/frame/frame_test_env.h"

namespace frametest {

// Start() runs a fresh application with the login cancelled and forgets
// the messages shown and the links called during the start; TearDown ends
// the application a test left running.
class OfflineFrameTest : public FrameTest {
 protected:
  CMainFrame& Start() {
    login_.cancel = true;
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance());
    shown_.clear();
    links_.calls.clear();
    return *app_->MainFrame();
  }
  void TearDown() override {
    if (app_) app_->ExitInstance();
    app_.reset();
    FrameTest::TearDown();
  }
  std::unique_ptr<CNaviApp> app_;
};

}  // namespace frametest

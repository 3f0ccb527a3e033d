// Frame tests that run the program's application object.
#pragma once

#include <memory>

#include "tests/app/frame/frame_test_env.h"

namespace frametest {

// Keeps the application a test made in app_ and ends it at TearDown when
// the test left it running.
class AppFrameTest : public FrameTest {
 protected:
  void TearDown() override {
    if (app_) app_->ExitInstance();
    app_.reset();
    FrameTest::TearDown();
  }
  std::unique_ptr<CNaviApp> app_;
};

// Start() runs a fresh application with the login cancelled and forgets
// the messages shown and the links called during the start.
class OfflineFrameTest : public AppFrameTest {
 protected:
  CMainFrame& Start() {
    login_.cancel = true;
    app_ = MakeApp();
    EXPECT_TRUE(app_->InitInstance());
    shown_.clear();
    links_.calls.clear();
    return *app_->MainFrame();
  }
};

}  // namespace frametest

// Including this header gives a test program its one application object on
// a real display: a private Xvfb screen of 1280 x 1024 managed by openbox,
// with Qt on its xcb platform, so that the checks see what a person sees
// (the screen buffer) and type as a person types (xdotool). Where Xvfb,
// openbox or xdotool is missing the application is headless and the checks
// skip with the reason (a developer's machine); where the environment says
// CI=true or PN_REQUIRE_DISPLAY=1 (scripts/test.sh, after installing them)
// they fail instead.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "platform/window/message_loop.h"
#include "tests/support/xvfb_display.h"

namespace pntest {

class DisplayEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    display_ = std::make_unique<XvfbDisplay>(XvfbDisplay::Options{1280, 1024, true});
    Missing().clear();
    if (!display_->ok()) {
      Missing() = display_->error();
    } else if (FindOnPath("xdotool").empty()) {
      Missing() = "xdotool is not installed";
    }
    if (Missing().empty()) {
      Name() = display_->name();
      setenv("DISPLAY", Name().c_str(), 1);
      setenv("QT_QPA_PLATFORM", "xcb", 1);
    } else {
      setenv("QT_QPA_PLATFORM", "offscreen", 1);
    }
    app_ = std::make_unique<plat::Application>();
  }
  void TearDown() override {
    app_.reset();
    display_.reset();
  }

  // Why there is no display ("" when there is one) and its name.
  static std::string& Missing() {
    static std::string missing = "the display environment did not run";
    return missing;
  }
  static std::string& Name() {
    static std::string name;
    return name;
  }

 private:
  std::unique_ptr<XvfbDisplay> display_;
  std::unique_ptr<plat::Application> app_;
};

// Where the display checks must run: in CI (CI=true) and under the
// README's test command (PN_REQUIRE_DISPLAY=1), which installs what they need.
inline bool InContinuousIntegration() {
  const char* ci = std::getenv("CI");
  const char* required = std::getenv("PN_REQUIRE_DISPLAY");
  return (ci != nullptr && std::strcmp(ci, "true") == 0) || (required != nullptr && std::strcmp(required, "1") == 0);
}

// One registration per program, however many files include the header.
inline ::testing::Environment* const kDisplayEnvironment =
    ::testing::AddGlobalTestEnvironment(new DisplayEnvironment);

}  // namespace pntest

// In a test or its fixture's SetUp: skips without a display (fails in CI).
#define PN_REQUIRE_DISPLAY()                                                           \
  do {                                                                                 \
    if (!::pntest::DisplayEnvironment::Missing().empty()) {                            \
      if (::pntest::InContinuousIntegration()) {                                       \
        FAIL() << "no display for the check: " << ::pntest::DisplayEnvironment::Missing(); \
      }                                                                                \
      GTEST_SKIP() << "no display for the check: " << ::pntest::DisplayEnvironment::Missing(); \
    }                                                                                  \
  } while (0)

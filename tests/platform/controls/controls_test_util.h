// Shared pieces of the control tests: an Application per test and a parent
// that reflects like a dialog and records what reaches it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <vector>

#include "platform/controls/control.h"
#include "platform/window/message_loop.h"

namespace plat::testing {

class ControlsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app_ = std::make_unique<Application>();
  }
  void TearDown() override { app_.reset(); }
  std::unique_ptr<Application> app_;
};

struct Seen {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
};

// A parent that reflects as dialogs do and records its messages.
class ParentWindow : public ctl::Control {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    seen.push_back(Seen{msg, wParam, lParam});
    LRESULT r = 0;
    if (ctl::ReflectMessage(*this, msg, wParam, lParam, &r)) return r;
    if (answerStatic && msg == WM_CTLCOLORSTATIC) return reinterpret_cast<LRESULT>(answerStatic);
    return ctl::Control::WindowProc(msg, wParam, lParam);
  }
  std::vector<Seen> Of(UINT msg) const {
    std::vector<Seen> out;
    for (const Seen& s : seen) {
      if (s.msg == msg) out.push_back(s);
    }
    return out;
  }
  std::vector<Seen> seen;
  const draw::Brush* answerStatic = nullptr;
};

}  // namespace plat::testing

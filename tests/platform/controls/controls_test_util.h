// Shared pieces of the control tests: an Application per test and a parent
// that reflects like a dialog and records what reaches it.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <memory>
#include <vector>

#include "platform/controls/control.h"
#include "platform/window/message_loop.h"
#include "tests/platform/window/test_window.h"

namespace plat::testing {

// An Application per test, as the window tests have it.
class ControlsTest : public WindowTest {};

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

// Shared pieces of the window tests: an Application per test and a window
// that records the messages it gets.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "platform/window/message_loop.h"
#include "platform/window/window.h"

namespace plat::testing {

class WindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    app_ = std::make_unique<Application>();
  }
  void TearDown() override { app_.reset(); }

  std::unique_ptr<Application> app_;
};

struct Received {
  UINT msg;
  WPARAM wParam;
  LPARAM lParam;
  std::thread::id thread;
};

// Records every message that reaches WindowProc, then handles it as usual.
// `answer` may return a result for a message (and true) instead.
class RecordingWindow : public Window {
 public:
  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    received.push_back(Received{msg, wParam, lParam, std::this_thread::get_id()});
    if (answer) {
      LRESULT result = 0;
      if (answer(msg, wParam, lParam, result)) return result;
    }
    return Window::WindowProc(msg, wParam, lParam);
  }

  std::vector<Received> Of(UINT msg) const {
    std::vector<Received> out;
    for (const Received& r : received) {
      if (r.msg == msg) out.push_back(r);
    }
    return out;
  }

  std::vector<Received> received;
  std::function<bool(UINT, WPARAM, LPARAM, LRESULT&)> answer;
};

}  // namespace plat::testing

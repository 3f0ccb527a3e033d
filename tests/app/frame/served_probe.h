// A window that a test service hook pokes while it holds an answer: the poke
// (and, for a shown probe, the paint that follows) is served only by a GUI
// thread that is not waiting for that answer.
#pragma once

#include "platform/sync/sync.h"
#include "platform/window/window.h"

namespace frametest {

class ServedProbe : public plat::Window {
 public:
  static constexpr UINT kPoke = WM_APP + 0x317;
  plat::Event served{true, false};
  plat::Event painted{true, false};

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override {
    if (msg != kPoke) return plat::Window::WindowProc(msg, wParam, lParam);
    poked_ = true;
    served.Set();
    Invalidate();
    return 0;
  }

 protected:
  void OnPaint(plat::PaintContext&) override {
    if (poked_) painted.Set();
  }

 private:
  bool poked_ = false;
};

}  // namespace frametest

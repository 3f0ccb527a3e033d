// A device context over a window's backing image for drawing outside the
// paint handler, and for the window's device capabilities (the window
// system's GetDC and ReleaseDC). GUI thread only; the object must not
// outlive the window object.
#pragma once

#include <memory>

#include "platform/draw/dc.h"
#include "platform/window/win_types.h"

namespace plat {

class WindowDC {
 public:
  explicit WindowDC(HWND hwnd);
  ~WindowDC();  // shows on screen what was drawn
  WindowDC(const WindowDC&) = delete;
  WindowDC& operator=(const WindowDC&) = delete;

  draw::DC* get() const { return dc_.get(); }  // nullptr when the window is gone
  draw::DC* operator->() const { return dc_.get(); }
  explicit operator bool() const { return dc_ != nullptr; }

 private:
  HWND hwnd_;
  std::unique_ptr<draw::DC> dc_;
};

}  // namespace plat

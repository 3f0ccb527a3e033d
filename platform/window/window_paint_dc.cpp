// Device contexts over a window's backing image.
#include "platform/window/window_paint_dc.h"

#include "platform/draw/qt_surface.h"
#include "platform/window/window_dc.h"
#include "platform/window/window_impl.h"

namespace plat {

PaintDC::PaintDC(QImage& image, const QRegion& clip) : dc_(draw::CreateImageDC(&image)) {
  if (dc_) draw::SetSystemClip(*dc_, &clip);
}

PaintDC::~PaintDC() = default;

WindowDC::WindowDC(HWND hwnd) : hwnd_(hwnd) {
  if (Window* w = Window::FromHandle(hwnd)) dc_ = draw::CreateImageDC(&w->impl().backing);
}

WindowDC::~WindowDC() {
  dc_.reset();
  // Show what was drawn.
  if (Window* w = Window::FromHandle(hwnd_)) {
    if (w->impl().widget != nullptr) w->impl().widget->update();
  }
}

}  // namespace plat

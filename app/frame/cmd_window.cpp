#include "app/frame/cmd_window.h"

RECT CCmdWindow::PaletteRect() const {
  RECT r = GetClientRect();
  r.top += topOffset_;
  return r;
}

void CCmdWindow::SetCurrentPalette(int code, plat::Window* window) {
  currentCode_ = code;
  currentWindow_ = window;
  if (currentWindow_ != nullptr && currentWindow_->Handle() != 0) currentWindow_->Move(PaletteRect());
}

void CCmdWindow::OnSize(UINT, int, int) {
  // The palette shown follows the column's size.
  if (currentWindow_ != nullptr && currentWindow_->Handle() != 0) {
    currentWindow_->Move(PaletteRect());
    currentWindow_->Invalidate();
  }
}

// Internal to platform/window: the device context a paint handler draws
// with, over the window's backing image and clipped to the area to repaint.
#pragma once

#include <QImage>
#include <QRegion>
#include <memory>

#include "platform/draw/dc.h"

namespace plat {

class PaintDC {
 public:
  PaintDC(QImage& image, const QRegion& clip);
  ~PaintDC();
  PaintDC(const PaintDC&) = delete;
  PaintDC& operator=(const PaintDC&) = delete;
  draw::DC* get() const { return dc_.get(); }

 private:
  std::unique_ptr<draw::DC> dc_;
};

}  // namespace plat

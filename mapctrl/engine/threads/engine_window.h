// What the map engine's threads need of the control's window: posting its
// registered messages (MessagePoster), its client rectangle, invalidating a
// part of it, and whether it still exists. The control implements it over
// its window; tests record the calls.
//
// Threading: called from the drawing and loading threads and from the GUI
// thread. No member may block on the GUI thread or call back into the
// engine.
#pragma once

#include "mapctrl/engine/threads/control_messages.h"
#include "platform/draw/geometry_types.h"

class EngineWindow : public MessagePoster {
 public:
  // The client rectangle in window pixels.
  virtual RECT ClientRect() = 0;
  // Marks a rectangle (null: the whole client area) for repainting,
  // without erasing.
  virtual void Invalidate(const RECT* rect) = 0;
  virtual bool Exists() = 0;
};

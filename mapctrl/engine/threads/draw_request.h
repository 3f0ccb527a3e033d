// The view the GUI thread hands to the engine's drawing thread. The engine
// holds one; RequestDraw rewrites it only while no draw is running (after
// the draw-done event), and the drawing thread reads it only between its
// wake-up and setting that event.
#pragma once

#include <cstdint>
#include <string>

#include "platform/draw/geometry_types.h"

namespace plat::draw {
class DC;
}
class COffscreenBuffer;

struct tagSDRAWREQ {
  int viewChanged = 0;                 // the caller's flag, kept with the request
  plat::draw::DC* target = nullptr;    // the caller's DC, kept; the thread draws only off screen
  COffscreenBuffer* buffer = nullptr;  // the bitmaps drawn into by turns
  char kind = 0;                       // map kind letter
  int level = 0;                       // display level of the scale-table line
  int32_t lon = 0, lat = 0;            // centre, ms of arc
  double scale = 0;                    // scale denominator
  double printMultiplier = 1.0;        // 1.0 on screen
  double reserved = 0;                 // handed to the frame drawing unchanged
  RECT client{};                       // window pixels of the area to draw
  int layerBits = 0;                   // 1 underlay; 4, 8 record groups of the last pass
  int sequence = 0;                    // draw sequence number
  int mode = 0;                        // 1 layer background, 2 administrative frames, 4 grey
  std::string cacheFolder;             // with a final separator
};

// Draw state values.
inline constexpr int kDrawIdle = 1;     // idle, or abandon the running draw
inline constexpr int kDrawRunning = 0;  // the drawing thread is drawing

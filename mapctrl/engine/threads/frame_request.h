// One entry of a frame list: a frame that meets a view, with what the
// loading and drawing threads need to fetch and draw it.
//
// A list is a std::vector of entries owned by whoever built or copied it.
// MakeViewFrameList fills kind, zx, zy, blockMask and path; the drawing thread
// fills windowRect and the rectangle list fills the server versions. A
// value-initialised entry ({}) is all zero.
#pragma once

#include <cstdint>

#include "platform/draw/geometry_types.h"

// Size of the relative frame file path field, terminating zero included.
inline constexpr int kFramePathSize = 262;

struct tagSFRAMEREQ {
  char kind;                  // map kind letter, one of "ghijklmnopq"
  uint16_t zx;                // frame numbers, from 1 at -180 deg / -90 deg
  uint16_t zy;
  uint16_t blockMask;         // bit 0x8000 >> (n - 1) for sub-block n; 0: only touches the view
  char path[kFramePathSize];  // relative frame file path, zero-terminated
  RECT windowRect;            // the frame in window pixels of the view
  uint16_t serverVersions[16];  // server's version of sub-blocks 1..16 (0: none)
  uint16_t serverAdminVersion;  // server's version of the administrative block
};

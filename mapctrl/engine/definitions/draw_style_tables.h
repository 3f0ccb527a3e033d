// The index tables of the drawing styles (internal to CDrawStyle).
#pragma once

#include <cstdint>

#include "platform/draw/gdi_constants.h"

namespace drawstyle {

// Pen style index: 0 solid, 1 dash, 2 dot, 3 dash-dot, 4 dash-dot-dot;
// other indexes draw solid.
constexpr int PenStyleOf(int index) {
  constexpr int kStyles[] = {PS_SOLID, PS_DASH, PS_DOT, PS_DASHDOT, PS_DASHDOTDOT};
  return index >= 0 && index < 5 ? kStyles[index] : PS_SOLID;
}

// The 16-bit mask of a pen style index for lines drawn by hand.
constexpr uint16_t DashMaskOf(int index) {
  constexpr uint16_t kMasks[] = {0xFFFF, 0xFF00, 0xCCCC, 0xCCFF, 0x333F};
  return index >= 0 && index < 5 ? kMasks[index] : 0xFFFF;
}

// Fill pattern 1..6 to its hatch style; -1 for the others.
constexpr int HatchOf(int pattern) {
  constexpr int kHatches[] = {HS_HORIZONTAL, HS_BDIAGONAL, HS_CROSS, HS_DIAGCROSS, HS_FDIAGONAL, HS_HORIZONTAL};
  return pattern >= 1 && pattern <= 6 ? kHatches[pattern - 1] : -1;
}

}  // namespace drawstyle

// The scale at which the map comes out on paper, for the readout of a print
// preview and of printed output.
//
// Threading: GUI thread (the control's drawing); the functions keep no state.
#pragma once

#include <cstdint>

#include "mapctrl/engine/marks/simple_overlays.h"

// Paper metrics of a printer in device pixels, millimetres and pixels per
// inch, as SetPaperInfo stores them (-1: not given).
struct PaperInfo {
  int32_t physicalWidth = -1, physicalHeight = -1;
  int32_t offsetX = -1, offsetY = -1;
  int32_t horzSize = -1, vertSize = -1;  // mm
  int32_t logPixelsX = -1, logPixelsY = -1;
  // True when no value is -1.
  bool Complete() const;
};
// The metrics of a printer device context.
PaperInfo PaperInfoOf(const plat::draw::DC& printer);

// The scale denominator of the page: the ground length L (metres) of the
// paper's short side W, drawn at `scale` around (lon, lat), against that
// side's length on paper: trunc(L x 1000 / ((W + 2 x offset) x M / W)),
// with M the shorter printable size in mm and the offset on the short side.
// -1 when the metrics cannot give a scale (a size of 0 or less).
double CalcPaperScale(int32_t lon, int32_t lat, double scale, const PaperInfo& paper);

// The scale denominator at which the view comes out on a printer's paper:
// the paper scale of the view's scale divided by the printer/screen
// resolution ratio as a whole number (at least 1), the ratio DrawMapToDC2
// draws the printed map at. -1 when the metrics give none.
double CalcPrintScale(const OverlayView& view, const PaperInfo& paper, const plat::draw::DC& screen);

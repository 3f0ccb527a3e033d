// The printed scale shown by the readout in print preview and on paper.
#include "mapctrl/engine/marks/simple_overlays_print.h"

#include <algorithm>
#include <cmath>

#include "app/common/geometry.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/draw/dc.h"

bool PaperInfo::Complete() const {
  return physicalWidth != -1 && physicalHeight != -1 && offsetX != -1 && offsetY != -1 && horzSize != -1 &&
         vertSize != -1 && logPixelsX != -1 && logPixelsY != -1;
}

PaperInfo PaperInfoOf(const plat::draw::DC& printer) {
  return {printer.GetDeviceCaps(PHYSICALWIDTH),   printer.GetDeviceCaps(PHYSICALHEIGHT),
          printer.GetDeviceCaps(PHYSICALOFFSETX), printer.GetDeviceCaps(PHYSICALOFFSETY),
          printer.GetDeviceCaps(HORZSIZE),        printer.GetDeviceCaps(VERTSIZE),
          printer.GetDeviceCaps(LOGPIXELSX),      printer.GetDeviceCaps(LOGPIXELSY)};
}

double CalcPaperScale(int32_t lon, int32_t lat, double scale, const PaperInfo& paper) {
  const int32_t w = std::min(paper.physicalWidth, paper.physicalHeight);
  const int32_t h = std::max(paper.physicalWidth, paper.physicalHeight);
  const int32_t offset = paper.physicalWidth > paper.physicalHeight ? paper.offsetY : paper.offsetX;
  const int32_t mm = std::min(paper.horzSize, paper.vertSize);
  if (w <= 0 || mm <= 0 || scale <= 0.0) return -1.0;
  // Ground length of the page's short side.
  const RECT page{0, 0, w, h};
  int32_t lon1 = 0, lat1 = 0, lon2 = 0, lat2 = 0;
  ConvWindowToLonlat(0, 0, lon, lat, page, scale, 0, &lon1, &lat1);
  ConvWindowToLonlat(w, 0, lon, lat, page, scale, 0, &lon2, &lat2);
  const double metres = Points2Dist(lon1, lat1, lon2, lat2);
  const double paperMm = static_cast<double>(w + 2 * offset) * mm / w;
  if (paperMm <= 0.0) return -1.0;
  return std::trunc(metres * 1000.0 / paperMm);
}

double CalcPrintScale(const OverlayView& view, const PaperInfo& paper, const plat::draw::DC& screen) {
  const int screenX = screen.GetDeviceCaps(LOGPIXELSX), screenY = screen.GetDeviceCaps(LOGPIXELSY);
  if (screenX <= 0 || screenY <= 0) return -1.0;
  // The ratio the printed map is drawn at (DrawMapToDC2): whole printer
  // pixels per screen pixel, a printer coarser than the screen printing
  // pixel for pixel.
  const int ratio = std::max({paper.logPixelsX / screenX, paper.logPixelsY / screenY, 1});
  return CalcPaperScale(view.lon, view.lat, view.scale / ratio, paper);
}

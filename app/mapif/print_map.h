// What the print panel and the print job ask of the map control: the
// current view, the print settings and drawing the map into a device
// context. The map control's wrapper (CVistrel) implements it; each member
// makes the control's call of the same name and returns its result
// unchanged (see CVistrel for the types and the failure values).
#pragma once

#include <cstdint>

class CPrintMap {
 public:
  using L = std::int32_t;

  virtual ~CPrintMap() = default;

  virtual L GetLongitude() = 0;
  virtual L GetLatitude() = 0;
  virtual double GetScale() = 0;
  virtual L UpdateMap(L lLongitude, L lLatitude, double dScale, double dAngle) = 0;
  virtual L SetLayerFileNum(std::int16_t shLayerFileNum) = 0;
  virtual L SetPrintMode(L lPrintMode) = 0;
  virtual L SetPaperInfo(L lPhysicalWidth, L lPhysicalHeight, L lPhysicalOffsetX, L lPhysicalOffsetY, L lHorzSize,
                         L lVertSize, L lLogPixelsX, L lLogPixelsY) = 0;
  virtual L DrawMapToDC(L hDC, L lLongitude, L lLatitude, double dScale, double dAngle, L lLeft, L lTop, L lRight,
                        L lBottom) = 0;
  virtual L DrawMapToDC2(L hDrawDC, L hPrinterDC, L lLongitude, L lLatitude, double dScale, double dAngle, L lLeft,
                         L lTop, L lRight, L lButton, double dPrintMul) = 0;
};

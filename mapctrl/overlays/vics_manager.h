// The traffic layer of the map control: drawing and event definitions
// ("QVicsDraw.xml", "QVicsEvent.xml") and the loaded traffic data files.
//
// This is the control's stand-in until the traffic layer is built: it
// reads no definitions, so no map kind is drawn, and it takes no data file
// (AddFile checks only the path: 5 null, 6 missing, else 3).
//
// Threading: GUI thread only.
#pragma once

#include <cstdint>
#include <string>

#include "mapctrl/engine/marks/overlay_view.h"

namespace plat::draw {
class DC;
}
class CScaleTable;

class CVicsManager {
 public:
  // Remembers the control and reads the two definition files. 0.
  int LoadDefinitions(void* control) {
    control_ = control;
    return 0;
  }
  void ClearFiles() { dataLoaded = 0; }
  // -1 when no scale-table item covers the scale, 0 when its kind lies in
  // a draw range of the definitions, 1 otherwise.
  int IsEnable(const CScaleTable& scales, double scale) const;
  // The link-parameter codes of the drawing definition, four bits each.
  int32_t GetCgiParam() const { return 0; }
  // Reads one traffic data file and appends it.
  int AddFile(const char* path);
  void Draw(plat::draw::DC&, const OverlayView&, int /*execMode*/, int /*grey*/) {}
  // The pop-up text of the traffic symbol under a window point; empty when none.
  std::string HitTest(int, int, const OverlayView&) const { return {}; }

  int emphasisPhase = 0;         // toggled by the emphasis timer
  int dataLoaded = 0;            // 1 while a data file is loaded
  uint16_t emphasisSeconds = 0;  // emphasis interval of the drawing definition
  int32_t secondParam = 0;       // the second traffic request value

 private:
  void* control_ = nullptr;
};

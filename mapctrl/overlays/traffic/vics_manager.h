// The traffic layer of the map control: the drawing and event definitions
// ("QVicsDraw.xml", "QVicsEvent.xml" of the program folder) and the loaded
// traffic data files, drawn by congestion level with arrows, restriction
// lines and symbols, blinking or shadowed emphasis, and the pop-up text of
// the symbol under the mouse.
//
// Threading: GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapctrl/engine/marks/overlay_view.h"
#include "mapctrl/overlays/traffic/vics_data_file.h"
#include "mapctrl/overlays/traffic/vics_defs.h"

namespace plat::draw {
class DC;
}
class CScaleTable;
class CIconImageStore;

class CVicsManager {
 public:
  CVicsManager() = default;
  CVicsManager(const CVicsManager&) = delete;
  CVicsManager& operator=(const CVicsManager&) = delete;

  // Remembers the control and reads the two definition files of the
  // program folder; a missing or broken file leaves the defaults. 0.
  int LoadDefinitions(void* control);
  // The traffic symbols' pictures (none: no symbol is drawn or hit).
  void SetIconStore(const CIconImageStore* icons) { icons_ = icons; }

  void ClearFiles();
  // -1 when no scale-table item covers the scale, 0 when traffic can be
  // shown at its map kind, 1 otherwise.
  int IsEnable(const CScaleTable& scales, double scale) const;
  // The display flags of the line styles 0-4, four bits each.
  int32_t GetCgiParam() const;
  // Reads one traffic data file and appends it: 0, or 5 null path,
  // 6 missing, 2 cannot open, 3 malformed, 1 out of memory.
  int AddFile(const char* path);
  int IsLinkHidden(int linkCode, char kind) const;
  // Congestion lines, restriction lines, then symbols of every file; the
  // multipliers are 1.0 on screen and scale the pixel sizes on a printer.
  int Draw(plat::draw::DC& dc, const OverlayView& view, int execMode, int grey, double mx, double my);
  // The pop-up text of the traffic symbol under a window point; empty when none.
  std::string HitTest(int x, int y, const OverlayView& view) const;

  const CVicsDrawDef& DrawDef() const { return drawDef_; }
  const CVicsEventDef& EventDef() const { return eventDef_; }
  const CIconImageStore* Icons() const { return icons_; }
  std::size_t FileCount() const { return files_.size(); }

  int emphasisPhase = 0;         // blink state, toggled by the emphasis timer
  int dataLoaded = 0;            // 1 while a data file is loaded
  uint16_t emphasisSeconds = 0;  // emphasis interval of the drawing definition
  int32_t secondParam = 1;       // the edt value of the drawing definition

 private:
  void* control_ = nullptr;
  const CIconImageStore* icons_ = nullptr;
  CVicsDrawDef drawDef_;
  CVicsEventDef eventDef_;
  std::vector<std::unique_ptr<CVicsDataFile>> files_;
};

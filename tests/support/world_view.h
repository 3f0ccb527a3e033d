// A view of the synthetic world drawn the way the engine's drawing thread
// draws one: the frames that cover the view are cut from the world and
// loaded, the administrative frames are drawn first, then every frame's
// backgrounds, lines and areas clipped per sub-block, then its labels and
// symbols over the whole view.
//
// Threading: one object on one thread.
#pragma once

#include <memory>
#include <vector>

#include "mapctrl/engine/frames/map_frame.h"
#include "tests/support/synthetic_world.h"

class CLayerInfo;
class CSymbolSet;

namespace pntest {

struct WorldView {
  char kind = 'h';
  int level = 1;
  int32_t lon = kWorldCentreLon;
  int32_t lat = kWorldCentreLat;
  double scale = 10000.0;
  RECT client{0, 0, 1024, 768};
  int mode = 3;  // bit 0 layer background colour (else white), bit 1 administrative frames, bit 2 grey
};

class WorldViewFrames {
 public:
  explicit WorldViewFrames(const WorldView& view, const WorldOptions& options = {});
  // The loaded map frames.
  int FrameCount() const { return static_cast<int>(entries_.size()); }
  // Paints the client rectangle's background and draws the view into dc.
  void Draw(plat::draw::DC& dc, const CLayerInfo* layer, const CSymbolSet* symbols);

 private:
  struct Entry {
    std::unique_ptr<CMapFrame> frame;
    std::unique_ptr<CMapFrame> admin;  // null when the frame has none
    RECT window;
  };
  WorldView view_;
  std::vector<Entry> entries_;
};

}  // namespace pntest

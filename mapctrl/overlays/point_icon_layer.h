// The point-icon layer of the map overlays as the map engine holds it: the
// favourite and group-member icons of the local contents, the imported
// points, and the position history of the selected phone. The engine owns
// the layer's data blocks and its guard and forwards its drawing members
// to the layer object; the layer does the selecting and drawing.
//
// CEmptyPointIconLayer is what the engine holds until the overlay layer is
// plugged in with CMapEngine::SetPointIconLayer: it selects nothing, draws
// nothing and finds nothing.
//
// Threading: the layer's members are called on the GUI thread (drawing
// into the control's bitmap during a paint, or into a caller's DC).
#pragma once

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "importstore/stowen_records.h"
#include "mapctrl/engine/marks/overlay_view.h"
#include "platform/draw/geometry_types.h"
#include "platform/sync/sync.h"

namespace plat::draw {
class DC;
}
class CDLPHistory;

// One favourite or group-member record of the local contents in the view.
struct tagSLOCALCONTENT {
  uint32_t figureId;
  int32_t lon, lat;  // ms of arc
  uint32_t markId;
  char genre[8];  // genre code; "A0400" marks a memo
};

// The blocks the engine keeps for the layer, freed by FreeIconData.
struct PointIconData {
  struct FreeBlock {
    void operator()(tagSREGRECTDATA* p) const { std::free(p); }
  };
  std::unique_ptr<tagSREGRECTDATA, FreeBlock> imported;  // the store's rectangle search result
  int importedCount = 0;
  RECT importedRect{};
  std::vector<tagSLOCALCONTENT> local;
  int localCount = 0;
  RECT localRect{};
};

// Keeps the local contents from being replaced while they are drawn.
struct PointLayerGuard {
  plat::Event drawn{true, true};  // reset while the local-contents points are drawn
  std::atomic<int> ready{1};      // 0 while the local contents are being re-read
};

class CPointIconLayer {
 public:
  virtual ~CPointIconLayer() = default;
  virtual void DrawImportPoints(plat::draw::DC& dc, const OverlayView& view, int execMode, int groupFlag, int requery,
                                int grey, double mx, double my, PointIconData& data, PointLayerGuard& guard) = 0;
  // Replaces the local-contents block; returns 0.
  virtual int ReadLocalContents(PointIconData& data, PointLayerGuard& guard) = 0;
  virtual void DrawPhonePositions(plat::draw::DC& dc, const OverlayView& view, const CDLPHistory& history,
                                  const std::string& phone, int printMode, double mx, double my) = 0;
  virtual void ReloadPhoneHistory(CDLPHistory& history, const std::string& phone) = 0;
  // The icon file of the imported point at a window point; empty when none.
  virtual std::string GetIconFileAt(int x, int y, const OverlayView& view, const PointIconData& data, int* editable,
                                    int* iconExists) = 0;
};

class CEmptyPointIconLayer final : public CPointIconLayer {
 public:
  void DrawImportPoints(plat::draw::DC&, const OverlayView&, int, int, int, int, double, double, PointIconData&,
                        PointLayerGuard&) override {}
  int ReadLocalContents(PointIconData&, PointLayerGuard&) override { return 0; }
  void DrawPhonePositions(plat::draw::DC&, const OverlayView&, const CDLPHistory&, const std::string&, int, double,
                          double) override {}
  void ReloadPhoneHistory(CDLPHistory&, const std::string&) override {}
  std::string GetIconFileAt(int, int, const OverlayView&, const PointIconData&, int* editable,
                            int* iconExists) override {
    if (editable != nullptr) *editable = 0;
    if (iconExists != nullptr) *iconExists = 0;
    return {};
  }
};

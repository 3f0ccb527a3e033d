// The point-icon layer of the map overlays as the map engine holds it: the
// favourite and group-member icons of the local contents, the imported
// points, and the position history of the selected phone. The engine owns
// the layer's data blocks and the lock over them, and forwards its drawing
// members to the layer object; the layer does the selecting and drawing.
//
// CEmptyPointIconLayer is what the engine holds until the real layer is
// plugged in with CMapEngine::SetPointIconLayer: it selects nothing, draws
// nothing and finds nothing.
//
// Threading: the engine calls every member with its point-layer lock held
// (the control's GUI thread, or a thread drawing into a caller's DC).
#pragma once

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "importstore/stowen_records.h"
#include "mapctrl/engine/marks/overlay_view.h"
#include "platform/draw/geometry_types.h"

namespace plat::draw {
class DC;
}
class CDLPHistory;

// One favourite or group-member record of the local contents.
struct tagSLOCALCONTENT {
  int32_t id;                  // data number (favourite) or member id
  int32_t lon, lat;            // ms of arc
  char title[202];             // at most 201 bytes
  int32_t iconNumber;          // genre icon; 2000 a member, 2001 the user's own member position
  char genre[10];              // genre code, at most 9 bytes; "A0400" marks a memo; empty for members
};

// The blocks the engine keeps for the layer, freed by FreeIconData.
struct PointIconData {
  struct FreeBlock {
    void operator()(tagSREGRECTDATA* p) const { std::free(p); }
  };
  std::unique_ptr<tagSREGRECTDATA, FreeBlock> imported;  // the store's rectangle search result
  int importedCount = 0;
  RECT importedRect{};  // west, north, east, south the search was made for
  std::vector<tagSLOCALCONTENT> local;
  int localCount = 0;
  RECT localRect{};
};

// Where the layer finds the user's files.
struct PointLayerFolders {
  std::string cacheFolder;  // with a final separator
  std::string userId;
};

class CPointIconLayer {
 public:
  virtual ~CPointIconLayer() = default;
  // 0, or the failure code of the local-contents selection or of the
  // store's search (the drawing stops there). keepLocal: the local contents
  // are not selected again; grey: the print mode's grey bit.
  virtual int DrawImportPoints(plat::draw::DC& dc, const OverlayView& view, int execMode, int keepLocal, int requery,
                               int grey, double mx, double my, const PointLayerFolders& folders,
                               PointIconData& data) = 0;
  // Selects the local contents of the stored area again; 0 when the area
  // was never set, else the selection's result.
  virtual int ReadLocalContents(const PointLayerFolders& folders, PointIconData& data) = 0;
  virtual void DrawPhonePositions(plat::draw::DC& dc, const OverlayView& view, const CDLPHistory& history,
                                  const std::string& phone, int printMode, double mx, double my) = 0;
  virtual void ReloadPhoneHistory(CDLPHistory& history, const std::string& phone,
                                  const PointLayerFolders& folders) = 0;
  // The point id of the imported point drawn at a window point; empty when none.
  virtual std::string GetImportPointIdAt(int x, int y, const OverlayView& view, const PointIconData& data,
                                         int* editable, int* iconExists) = 0;
};

class CEmptyPointIconLayer final : public CPointIconLayer {
 public:
  int DrawImportPoints(plat::draw::DC&, const OverlayView&, int, int, int, int, double, double,
                       const PointLayerFolders&, PointIconData&) override {
    return 0;
  }
  int ReadLocalContents(const PointLayerFolders&, PointIconData&) override { return 0; }
  void DrawPhonePositions(plat::draw::DC&, const OverlayView&, const CDLPHistory&, const std::string&, int, double,
                          double) override {}
  void ReloadPhoneHistory(CDLPHistory&, const std::string&, const PointLayerFolders&) override {}
  std::string GetImportPointIdAt(int, int, const OverlayView&, const PointIconData&, int* editable,
                                 int* iconExists) override {
    if (editable != nullptr) *editable = 0;
    if (iconExists != nullptr) *iconExists = 0;
    return {};
  }
};

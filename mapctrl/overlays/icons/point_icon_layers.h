// The real point-icon layers of the map: favourites and group members of
// the local contents file, imported points of the store Stowen (searched
// by the view's rectangle), and the positions of the selected GPS phone,
// drawn with the genre icons of the control's icon image store, and the
// hit test on imported points.
//
// Threading: called by the engine with its point-layer lock held; the
// store's lock is taken inside Stowen's calls (lock order: the engine's
// point-layer lock, then Stowen's). The icon store may be drawn from on
// any thread.
#pragma once

#include "importstore/stowen.h"
#include "mapctrl/overlays/icons/icon_image_store.h"
#include "mapctrl/overlays/icons/local_contents_reader.h"
#include "mapctrl/overlays/point_icon_layer.h"

// Icon numbers of the layers in the genre icon set.
inline constexpr int kMemberIcon = 2000;
inline constexpr int kOwnMemberIcon = 2001;
inline constexpr int kPhoneNewestIcon = 2004;  // ... 2013 the oldest
inline constexpr int kImportedPointIcon = 2014;
inline constexpr int kStyledPointIcon = 2015;
// Scale denominators above this show only group members and no imported point.
inline constexpr double kPointLayerMaxScale = 600000.0;

class CPointIconLayers final : public CPointIconLayer {
 public:
  // The store must outlive the layer.
  explicit CPointIconLayers(const CIconImageStore& icons);

  int DrawImportPoints(plat::draw::DC& dc, const OverlayView& view, int execMode, int keepLocal, int requery, int grey,
                       double mx, double my, const PointLayerFolders& folders, PointIconData& data) override;
  int ReadLocalContents(const PointLayerFolders& folders, PointIconData& data) override;
  void DrawPhonePositions(plat::draw::DC& dc, const OverlayView& view, const CDLPHistory& history,
                          const std::string& phone, int printMode, double mx, double my) override;
  void ReloadPhoneHistory(CDLPHistory& history, const std::string& phone, const PointLayerFolders& folders) override;
  std::string GetImportPointIdAt(int x, int y, const OverlayView& view, const PointIconData& data, int* editable,
                                 int* iconExists) override;

  // The own-icon file of an imported point: its attachment folder and its
  // source file's name with the extension replaced by ".ico"; empty when
  // the folder is empty or the name would leave the folder.
  static std::string OwnIconFile(const tagSREGRECTDATA& point);

 private:
  void DrawLocalContents(plat::draw::DC& dc, const OverlayView& view, int execMode, int grey, double mx, double my,
                         const PointIconData& data);
  void DrawImported(plat::draw::DC& dc, const OverlayView& view, int execMode, int grey, double mx, double my,
                    const PointIconData& data);

  const CIconImageStore& icons_;
  CLocalContentsReader reader_;
  CStowen stowen_;
};

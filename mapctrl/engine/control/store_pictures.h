// The control's icon image store as the picture source of the simple
// overlays (downloaded icons, point-list pictures) and their pop-up.
//
// Threading: as the store: any thread may draw.
#pragma once

#include "mapctrl/engine/marks/simple_overlays_icons.h"
#include "mapctrl/overlays/icons/icon_image_store.h"

class StorePictures final : public IconPictureSource {
 public:
  explicit StorePictures(const CIconImageStore& store) : store_(store) {}
  int DrawBitmapFile(const std::string& path, plat::draw::DC& dc, int x, int y, int width, int height, int colourMode,
                     double xm, double ym) override {
    return store_.DrawBitmapFile(path, dc, x, y, width, height, colourMode, xm, ym);
  }
  void DrawPointListImage(plat::draw::DC& dc, int x, int y, int imageId, int colourMode, double xm,
                          double ym) override {
    store_.DrawPointListImage(dc, x, y, imageId, colourMode, xm, ym);
  }
  bool HasPointListImage(int imageId) const override { return store_.HasPointListImage(imageId); }

 private:
  const CIconImageStore& store_;
};

// Window shapes: a window's background and its region taken from a bitmap.
// CToolBarShape gives the one-click tool bar the skin's tool-bar background
// and a region cut out of it. GUI thread only.
#pragma once

#include <vector>

#include "platform/controls/control.h"
#include "platform/draw/bitmap.h"
#include "platform/draw/objects.h"

class CWindowShape {
 public:
  virtual ~CWindowShape() = default;
  virtual int HasBackground() = 0;
  virtual void DrawBackground(HDC dc, int left, int top, int right, int bottom) = 0;

  void SetOwner(plat::ctl::Control* owner) { owner_ = owner; }
  // The region of the bitmap's pixels that are not transparent (a pixel is
  // transparent when it has every bit of `transparent` set); also kept in
  // the shape. No region when the bitmap is missing.
  plat::draw::Region CreateRegionFromBitmap(const plat::draw::Bitmap& bitmap, COLORREF transparent);
  // The same region without keeping it: the runs below joined in batches of
  // 200 rectangles, then each batch into the result.
  static plat::draw::Region RegionFromBitmap(const plat::draw::Bitmap& bitmap, COLORREF transparent);
  // The runs the region is made of: per row from the top, each maximal run
  // of non-transparent pixels as (x, row, x + n, row + 1).
  static std::vector<RECT> BitmapRuns(const plat::draw::Bitmap& bitmap, COLORREF transparent);

  const plat::draw::Region& LastRegion() const { return region_; }

 protected:
  plat::draw::Region region_;
  plat::ctl::Control* owner_ = nullptr;
};

class CToolBarShape : public CWindowShape {
 public:
  int HasBackground() override;
  void DrawBackground(HDC dc, int left, int top, int right, int bottom) override;
  // Sets the owner's frame style and returns its region: with a background
  // the owner loses its caption and frame and the region is the
  // background's opaque pixels (none when the bitmap cannot be loaded);
  // without one it gets its caption back and the region is its rectangle.
  plat::draw::Region ApplyShape(COLORREF transparent, HDC dc);
  // The tool bar's window size (cx, cy).
  POINT GetWindowSize();

 private:
  POINT BaseSize();
};

// The control's double buffer: two bitmaps of the client size that the
// engine's drawing thread draws into by turns, with the view each shows.
//
// Hand-over: at the start of a draw the drawing thread turns the buffer
// over (BeginDraw: the other bitmap becomes the current one) and draws into
// it; EndDraw stores the view it now shows, and the thread posts
// VORN_DRAWMAP_DONE with the bitmap's handle. The GUI thread takes the
// bitmap of a handle for one paint (BeginPaint ... EndPaint) and may draw
// overlays onto it meanwhile. The two sides never share a bitmap:
// BeginPaint refuses (returns no bitmap, the paint is skipped; a newer
// VORN_DRAWMAP_DONE follows) the bitmap being drawn, and BeginDraw waits
// while the GUI paints from the bitmap it turns to. The GUI thread must not
// wait for the drawing thread between BeginPaint and EndPaint.
//
// Handles are numbers given to each bitmap when it is created, never
// reused in the process; a handle of bitmaps since released finds nothing.
//
// Threading: every member may be called from any thread; one lock inside.
// Create, Release, Fill, the requested view and the background belong to
// the GUI thread; BeginDraw and EndDraw to the drawing thread.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform/draw/bitmap.h"
#include "platform/draw/geometry_types.h"

namespace plat::draw {
class DC;
}

// Paints a whole bitmap one colour: a DIB section row by row through its
// bits (much faster than a fill through a DC), others through a memory DC.
// The bitmap must not be selected into a DC.
void FillWholeBitmap(plat::draw::Bitmap bitmap, COLORREF colour);

struct OffscreenView {
  int32_t lon = -1, lat = -1;
  double scale = -1.0;
  bool operator==(const OffscreenView&) const = default;
};

class COffscreenBuffer {
 public:
  COffscreenBuffer() = default;
  ~COffscreenBuffer();
  COffscreenBuffer(const COffscreenBuffer&) = delete;
  COffscreenBuffer& operator=(const COffscreenBuffer&) = delete;

  // Two bitmaps compatible with `like` (24-bit DIB sections when null),
  // filled with colour; bitmap A becomes current. 0, or 4 when a bitmap
  // cannot be made (the size then stays unset).
  int Create(const plat::draw::DC* like, int width, int height, COLORREF colour);
  // Drops both bitmaps; views, size and background return to their start.
  int Release();
  // Fills the current bitmap (colour 0x7FFFFFFF: the background) in white,
  // in colour or in its grey; nothing while the size is unset. A bitmap
  // being drawn is left alone (the draw paints it whole). forget: both
  // views become unknown.
  void Fill(int forget, int useColour, int grey, COLORREF colour);

  struct Handed {
    plat::draw::Bitmap bitmap;  // none when there is nothing to draw into
    std::uintptr_t handle = 0;
  };
  Handed BeginDraw();
  void EndDraw(std::uintptr_t handle, const OffscreenView& drawn);

  plat::draw::Bitmap BeginPaint(std::uintptr_t handle);
  void EndPaint();

  OffscreenView DrawnView() const;
  OffscreenView RequestedView() const;
  void SetRequestedView(const OffscreenView& view);
  COLORREF Background() const;
  void SetBackground(COLORREF colour);
  int Width() const;
  int Height() const;
  std::uintptr_t CurrentHandle() const;
  // The bitmap of a handle (no bitmap when unknown), for reading pixels.
  plat::draw::Bitmap BitmapOf(std::uintptr_t handle) const;

 private:
  int IndexOf(std::uintptr_t handle) const;  // -1 when none; lock held
  void ReleaseLocked();

  mutable std::mutex mutex_;
  std::condition_variable painted_;
  plat::draw::Bitmap bitmaps_[2];
  std::uintptr_t handles_[2] = {0, 0};
  int current_ = 0;
  std::uintptr_t drawing_ = 0;   // handle being drawn, 0 none
  std::uintptr_t painting_ = 0;  // handle held by a paint, 0 none
  OffscreenView drawn_, requested_;
  int width_ = -1, height_ = -1;
  COLORREF background_ = RGB(255, 255, 255);
};

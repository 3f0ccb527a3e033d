// The pin mark (drawn at rubber-band points) and the centre mark (drawn at
// the centre of the view): 32 x 32 pictures whose key colour RGB(255, 153,
// 255) marks transparent pixels, drawn pixel by pixel so that they scale
// with the drawing multipliers and follow the colour mode.
//
// Threading: built once by the control's start-up, then drawn on the GUI
// thread only.
#pragma once

#include <array>
#include <cstdint>

#include "platform/draw/bitmap.h"

namespace plat::draw {
class DC;
}

inline constexpr COLORREF kMarkKeyColour = RGB(255, 153, 255);

class CMapMarks {
 public:
  static constexpr int kSize = 32;
  static constexpr int kPinResource = 212;
  static constexpr int kCentreResource = 223;

  CMapMarks() = default;
  // Forgets both pictures.
  void Release();

  // From the control's bitmap resources: 1, or 0 when the resource cannot
  // be had (the mark then stays empty and draws nothing).
  int LoadPinMark();
  int LoadCentreMark();
  // The same from a picture in hand (32 x 32, 24-bit or compatible).
  int LoadPinMark(const plat::draw::Bitmap& picture) { return pin_.Load(picture); }
  int LoadCentreMark(const plat::draw::Bitmap& picture) { return centre_.Load(picture); }

  // Anchors: the pin's picture pixel (4, 32) lies on (x, y); the centre
  // mark's centre lies on (x, y).
  void DrawPinMark(plat::draw::DC& dc, int x, int y, int colourMode, double xm, double ym) const;
  void DrawCentreMark(plat::draw::DC& dc, int x, int y, int colourMode, double xm, double ym) const;
  bool HasPinMark() const { return pin_.loaded; }
  bool HasCentreMark() const { return centre_.loaded; }

 private:
  struct Mark {
    bool loaded = false;
    std::array<COLORREF, kSize * kSize> colours{};
    std::array<bool, kSize * kSize> opaque{};
    int Load(const plat::draw::Bitmap& picture);
    void Draw(plat::draw::DC& dc, int left, int top, int colourMode, double xm, double ym) const;
    void DrawReduced(plat::draw::DC& dc, int left, int top, int colourMode, double xm, double ym) const;
  };
  Mark pin_, centre_;
};

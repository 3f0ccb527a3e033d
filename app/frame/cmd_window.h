// The palette column: the child window at the left of the map view that
// holds the palette shown at the moment, filling its client area below the
// top offset. The palettes themselves are created and switched by the
// column as they are added; this is the window frame the map view lays out.
//
// Ownership: a member of the map view. GUI thread only.
#pragma once

#include "platform/window/window.h"

// A plain child window without behaviour of its own.
class CCmdWindowBase : public plat::Window {};

class CCmdWindow : public CCmdWindowBase {
 public:
  // The palette number shown (-1 none) and its window (not owned).
  int GetCurrentCode() const { return currentCode_; }
  plat::Window* GetCurrentWindow() const { return currentWindow_; }
  // Makes window (null: none) the palette shown for code and places it.
  void SetCurrentPalette(int code, plat::Window* window);
  // Distance from the column's top to the palette's top (no header: 0).
  int GetTopOffset() const { return topOffset_; }
  // The rectangle a palette takes: the client area below the top offset.
  RECT PaletteRect() const;

 protected:
  void OnSize(UINT type, int cx, int cy) override;

 private:
  int currentCode_ = -1;
  plat::Window* currentWindow_ = nullptr;
  int topOffset_ = 0;
};

// The bar between the tree and the list of a favourites palette page: the
// user drags it up or down to share the height between the two panes.
// Over the bar the cursor is the north-south sizing arrow; a press captures
// the mouse and draws a track line across the page (exclusive-or, as thick
// as the bar, so drawing it again erases it) that follows the mouse within
// the limits; the release moves the bar there, the upper pane's bottom and
// the lower pane's top with it. Each pane keeps at least kMinPane pixels.
//
// GUI thread only. The panes belong to the page; they must outlive the bar
// or be told again with SetPanes.
#pragma once

#include "app/ui/controls/skin_small_controls.h"

class CPaneSplitterBar : public CSkinStatic {
 public:
  static constexpr int kMinPane = 10;
  static constexpr COLORREF kTrackColor = 0x282828;

  // The bar is drawn as a separator: its template text is never shown.
  CPaneSplitterBar() { separatorMode = 1; }

  // The pane above the bar and the pane below it (siblings of the bar).
  void SetPanes(plat::Window* upper, plat::Window* lower) {
    upper_ = upper;
    lower_ = lower;
  }
  bool Dragging() const { return dragging_; }

  // The top the bar may take for a wanted top: no higher than kMinPane
  // below the upper pane's top, no lower than kMinPane above the lower
  // pane's bottom (page coordinates).
  static int ClampTop(int wanted, int upperTop, int lowerBottom);

 protected:
  void OnLButtonDown(UINT flags, POINT p) override;
  void OnMouseMove(UINT flags, POINT p) override;
  void OnLButtonUp(UINT flags, POINT p) override;
  bool OnSetCursor(HWND, UINT, UINT) override;
  void OnCaptureChanged(HWND gaining) override;

 private:
  RECT InPage(const plat::Window& w) const;
  int TopFor(POINT barPoint) const;
  void DrawTrack(int top);
  void EndDrag(bool apply, int top);

  plat::Window* upper_ = nullptr;
  plat::Window* lower_ = nullptr;
  bool dragging_ = false;
  int grab_ = 0;      // the press's distance from the bar's top
  int start_ = 0;     // the bar's top when the drag began
  int track_ = -1;    // the top of the drawn track line, -1 none
  int upperTop_ = 0, lowerBottom_ = 0;
};

// The bar between the tree and the list of a favourites palette page: the
// shared splitter bar (sizing cursor, capture, a track line as thick as the
// bar that follows the mouse) whose release moves the bar itself, the upper
// pane's bottom and the lower pane's top. Each pane keeps at least kMinPane
// pixels.
//
// GUI thread only. The panes belong to the page; they must outlive the bar
// or be told again with SetPanes.
#pragma once

#include "app/ui/controls/splitter_bar.h"

class CPaneSplitterBar : public CSplitterBar {
 public:
  static constexpr int kMinPane = 10;

  CPaneSplitterBar();

  // The pane above the bar and the pane below it (siblings of the bar).
  void SetPanes(plat::Window* upper, plat::Window* lower) {
    upper_ = upper;
    lower_ = lower;
  }

  // The top the bar may take for a wanted top: no higher than kMinPane
  // below the upper pane's top, no lower than kMinPane above the lower
  // pane's bottom (page coordinates).
  static int ClampTop(int wanted, int upperTop, int lowerBottom);

  // Lays the panes and the bar out again when the page was resized: the
  // panes span [paneLeft, paneRight), the bar [barLeft, barRight); the
  // upper pane keeps its top and the gaps between pane, bar and pane stay.
  // The lower pane is to end at lowerBottom: with `share` the change of
  // its bottom is shared, half (rounded toward zero) to the upper pane and
  // the rest to the lower one; without it, and on the first layout (the
  // page had no earlier size), the lower pane takes all of it. Each pane
  // keeps at least kMinPane pixels (CMyBoxPalette::BalancePaneHeights).
  void LayoutPanes(int paneLeft, int paneRight, int barLeft, int barRight, int lowerBottom, bool share);

 protected:
  void OnLButtonDown(UINT flags, POINT p) override;

 private:
  RECT InPage(const plat::Window& w) const;
  // Moves the bar to `top` with the two panes' facing edges.
  void MoveTo(int top);

  plat::Window* upper_ = nullptr;
  plat::Window* lower_ = nullptr;
  bool laidOut_ = false;
};

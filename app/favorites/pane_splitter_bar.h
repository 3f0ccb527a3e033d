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

 protected:
  void OnLButtonDown(UINT flags, POINT p) override;

 private:
  RECT InPage(const plat::Window& w) const;
  // Moves the bar to `top` with the two panes' facing edges.
  void MoveTo(int top);

  plat::Window* upper_ = nullptr;
  plat::Window* lower_ = nullptr;
};

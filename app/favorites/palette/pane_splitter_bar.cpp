/*
 * Keeps two stacked panes and the bar between them in step, both during a drag and when the page
 * is resized. A button press sets the drag limits and hands over to CSplitterBar, whose onMoved
 * callback leads to MoveTo. LayoutPanes handles resizing on its own path. Both read the current
 * window rectangles through InPage, so the windows themselves hold the layout and only laidOut_ is
 * remembered between calls.
 */
#include "app/favorites/palette/pane_splitter_bar.h"

#include <algorithm>

#include "app/favorites/palette/mybox_palette.h"

CPaneSplitterBar::CPaneSplitterBar() {
  onMoved = [this](int top) { MoveTo(top); };
}

int CPaneSplitterBar::ClampTop(int wanted, int upperTop, int lowerBottom) {
  const int low = upperTop + kMinPane, high = lowerBottom - kMinPane;
  // std::clamp is undefined when its bounds are reversed, so panes that are too short pin the bar
  // to the low limit: upperTop 0 and lowerBottom 15 give low 10, high 5 and the result 10.
  if (high < low) return low;
  return std::clamp(wanted, low, high);
}

// A sibling's rectangle in the page's client coordinates.
RECT CPaneSplitterBar::InPage(const plat::Window& w) const {
  const plat::Window* page = plat::Window::FromHandle(Parent());
  const RECT r = plat::ctl::GetWindowRect(w.Handle());
  if (page == nullptr) return r;
  const POINT a = page->ScreenToClient(POINT{r.left, r.top});
  const POINT b = page->ScreenToClient(POINT{r.right, r.bottom});
  return RECT{a.x, a.y, b.x, b.y};
}

void CPaneSplitterBar::OnLButtonDown(UINT flags, POINT p) {
  // Without two live panes the base class never sees the press, so no drag begins.
  if (upper_ == nullptr || lower_ == nullptr || upper_->Handle() == 0 || lower_->Handle() == 0) return;
  // The limits of this drag: each pane keeps kMinPane pixels.
  const int upperTop = InPage(*upper_).top, lowerBottom = InPage(*lower_).bottom;
  const int low = ClampTop(upperTop + kMinPane, upperTop, lowerBottom);
  SetLimits(low, ClampTop(lowerBottom - kMinPane, upperTop, lowerBottom));
  CSplitterBar::OnLButtonDown(flags, p);
}

void CPaneSplitterBar::MoveTo(int top) {
  if (upper_ == nullptr || lower_ == nullptr) return;
  RECT bar = InPage(*this), upper = InPage(*upper_), lower = InPage(*lower_);
  const int moved = top - bar.top;
  if (moved == 0) return;
  // The bar moves; the upper pane's bottom and the lower pane's top follow.
  bar.top += moved, bar.bottom += moved;
  upper.bottom += moved;
  lower.top += moved;
  plat::ctl::MoveWindow(upper_->Handle(), upper, true);
  plat::ctl::MoveWindow(Handle(), bar, true);
  plat::ctl::MoveWindow(lower_->Handle(), lower, true);
  if (plat::Window* page = plat::Window::FromHandle(Parent())) page->Invalidate(true);
}

void CPaneSplitterBar::LayoutPanes(int paneLeft, int paneRight, int barLeft, int barRight, int lowerBottom,
                                   bool share) {
  if (upper_ == nullptr || lower_ == nullptr || upper_->Handle() == 0 || lower_->Handle() == 0) return;
  const RECT bar = InPage(*this), upper = InPage(*upper_), lower = InPage(*lower_);
  const int grown = lowerBottom - lower.bottom;
  // Division rounds toward zero and the lower pane takes the remainder: a change of -5 gives -2 to
  // the upper pane and -3 to the lower.
  const int toUpper = share && laidOut_ ? grown / 2 : 0;
  int upperH = upper.bottom - upper.top + toUpper;
  int lowerH = lower.bottom - lower.top + grown - toUpper;
  CMyBoxPalette::BalancePaneHeights(&upperH, &lowerH);
  // The old gaps are carried over from the rectangles read before any window moves.
  const int barTop = upper.top + upperH + (bar.top - upper.bottom);
  const int lowerTop = barTop + (lower.top - bar.top);
  plat::ctl::MoveWindow(upper_->Handle(), RECT{paneLeft, upper.top, paneRight, upper.top + upperH}, true);
  plat::ctl::MoveWindow(Handle(), RECT{barLeft, barTop, barRight, barTop + (bar.bottom - bar.top)}, true);
  plat::ctl::MoveWindow(lower_->Handle(), RECT{paneLeft, lowerTop, paneRight, lowerTop + lowerH}, true);
  laidOut_ = true;
}

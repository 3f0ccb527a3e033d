/*
 * Folds and unfolds the stacked route panes by changing their window height. MeasureAndFold has to
 * run first, since it takes both heights from the finished layout and connects the caption's click
 * to ToggleFold. No folded flag is kept: IsFolded compares the present height with the unfolded
 * one.
 */
#include "app/route/route_fold.h"

#include "platform/text/sjis_literal.h"
#include "platform/window/input.h"

using namespace plat::literals;

CFoldCaption::CFoldCaption() {
  colorScheme = 5;
  fontHeight = 12;
  topOffset = 2;
}

void CFoldCaption::OnLButtonDown(UINT, POINT pt) {
  pressed_ = true;
  down_ = pt;
  plat::SetCapture(Handle());
}

void CFoldCaption::OnLButtonUp(UINT, POINT pt) {
  if (!pressed_) return;
  pressed_ = false;
  plat::ReleaseCapture();
  const RECT client = GetClientRect();
  const bool inside = pt.x >= client.left && pt.x < client.right && pt.y >= client.top && pt.y < client.bottom;
  // The release must hit the very pixel of the press; a drag of one pixel does nothing.
  if (inside && pt.x == down_.x && pt.y == down_.y && onClick) onClick();
}

bool CFoldingPane::IsFolded() const { return Handle() == 0 || ClientHeight() != unfoldedHeight_; }

int CFoldingPane::ClientHeight() const {
  if (Handle() == 0) return 0;
  const RECT r = GetWindowRect();
  return r.bottom - r.top;
}

int CFoldingPane::UnfoldedBottom() const { return GetWindowRect().top + unfoldedHeight_; }

void CFoldingPane::MeasureAndFold(plat::ctl::Button& fold, CFoldCaption& caption) {
  fold_ = &fold;
  unfoldedHeight_ = GetClientRect().bottom;
  const RECT f = fold.GetWindowRect();
  foldedHeight_ = (f.bottom - f.top) + 1;
  caption.onClick = [this] { ToggleFold(0); };
  SetFolded(true);
}

void CFoldingPane::SetFolded(bool fold) {
  if (Handle() == 0) return;
  if (fold_ != nullptr) fold_->SetWindowText(fold ? "▼"_sj : "▲"_sj);
  AnimateHeight(fold ? foldedHeight_ : unfoldedHeight_, unfoldedHeight_ - foldedHeight_);
}

bool CFoldingPane::FoldForRoom(int overflow, std::initializer_list<CFoldingPane*> panes) {
  int sum = 0;
  bool allUnfolded = true;
  for (CFoldingPane* pane : panes) {
    if (pane == nullptr || pane->IsFolded()) {
      allUnfolded = false;
      // A null pane also clears allUnfolded, so the last loop, which does not test for null, is
      // not reached.
      continue;
    }
    if (overflow < pane->ClientHeight()) {
      pane->ToggleFold(-1);
      return true;
    }
    sum += pane->ClientHeight();
  }
  // With overflow 120 and unfolded panes of 100 and 90, neither suffices alone, but 190 does, so
  // both fold.
  if (!allUnfolded || overflow >= sum) return false;
  for (CFoldingPane* pane : panes) pane->ToggleFold(-1);
  return true;
}

#include "app/favorites/pane_splitter_bar.h"

#include <algorithm>

#include "platform/draw/dc.h"
#include "platform/draw/gdi_constants.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/window_dc.h"

int CPaneSplitterBar::ClampTop(int wanted, int upperTop, int lowerBottom) {
  const int low = upperTop + kMinPane, high = lowerBottom - kMinPane;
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

// The bar's top (page coordinates) for a mouse point on the bar, held
// within the limits of the drag.
int CPaneSplitterBar::TopFor(POINT barPoint) const {
  const int wanted = InPage(*this).top + barPoint.y - grab_;
  return ClampTop(wanted, upperTop_, lowerBottom_);
}

// The track line: as thick as the bar, across the page at the bar's
// middle; exclusive-or, so drawing it again at the same place erases it.
void CPaneSplitterBar::DrawTrack(int top) {
  const plat::Window* page = plat::Window::FromHandle(Parent());
  if (page == nullptr) return;
  plat::WindowDC dc(page->Handle());
  if (!dc) return;
  const RECT bar = GetClientRect();
  const int thick = std::max<int>(1, bar.bottom - bar.top);
  const int y = top + thick / 2;
  const plat::draw::Pen old = dc->SelectPen(plat::draw::Pen::Create(PS_SOLID, thick, kTrackColor));
  const int rop = dc->SetROP2(R2_XORPEN);
  dc->MoveTo(0, y);
  dc->LineTo(page->GetClientRect().right, y);
  dc->SetROP2(rop);
  dc->SelectPen(old);
}

void CPaneSplitterBar::OnLButtonDown(UINT, POINT p) {
  if (upper_ == nullptr || lower_ == nullptr || upper_->Handle() == 0 || lower_->Handle() == 0) return;
  upperTop_ = InPage(*upper_).top;
  lowerBottom_ = InPage(*lower_).bottom;
  grab_ = p.y;
  start_ = InPage(*this).top;
  dragging_ = true;
  plat::SetCapture(Handle());
  track_ = TopFor(p);
  DrawTrack(track_);
}

void CPaneSplitterBar::OnMouseMove(UINT, POINT p) {
  if (!dragging_) return;
  const int top = TopFor(p);
  if (top == track_) return;
  if (track_ >= 0) DrawTrack(track_);
  DrawTrack(top);
  track_ = top;
}

void CPaneSplitterBar::OnLButtonUp(UINT, POINT p) {
  if (dragging_) EndDrag(true, TopFor(p));
}

void CPaneSplitterBar::OnCaptureChanged(HWND gaining) {
  // The capture taken away: the drag ends where it began.
  if (dragging_ && gaining != Handle()) EndDrag(false, start_);
}

bool CPaneSplitterBar::OnSetCursor(HWND, UINT, UINT) {
  plat::SetCursor(plat::LoadStandardCursor(IDC_SIZENS));
  return true;
}

void CPaneSplitterBar::EndDrag(bool apply, int top) {
  dragging_ = false;
  if (track_ >= 0) DrawTrack(track_);
  track_ = -1;
  if (plat::GetCapture() == Handle()) plat::ReleaseCapture();
  const int moved = top - start_;
  if (!apply || moved == 0 || upper_ == nullptr || lower_ == nullptr) return;
  // The bar moves; the upper pane's bottom and the lower pane's top follow.
  RECT bar = InPage(*this), upper = InPage(*upper_), lower = InPage(*lower_);
  bar.top += moved, bar.bottom += moved;
  upper.bottom += moved;
  lower.top += moved;
  plat::ctl::MoveWindow(upper_->Handle(), upper, true);
  plat::ctl::MoveWindow(Handle(), bar, true);
  plat::ctl::MoveWindow(lower_->Handle(), lower, true);
  if (plat::Window* page = plat::Window::FromHandle(Parent())) page->Invalidate(true);
}

/*
 * Runs the drag with the existence of line_ as its state. A press creates the line and takes the
 * capture, mouse moves shift only the line, and a release or a lost capture goes through EndDrag,
 * which reports the final top; the bar itself is not moved here. SplitPanes is separate arithmetic
 * on the pane heights.
 */
#include "app/ui/controls/splitter_bar.h"

#include <algorithm>

#include "platform/draw/dc.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"

namespace {

// The drag line: a bar-thick strip across the page in the line colour.
class DragLine : public plat::Window {
 protected:
  void OnPaint(plat::PaintContext& pc) override {
    pc.dc->FillRect(GetClientRect(), plat::draw::Brush::Solid(CSplitterBar::kLineColor));
  }
};

}  // namespace

CSplitterBar::~CSplitterBar() { line_.reset(); }

void CSplitterBar::SetLimits(int top, int bottom) {
  limitTop_ = top;
  // std::clamp needs a lower bound that does not exceed the upper one, so a bottom smaller than
  // top becomes top.
  limitBottom_ = std::max(top, bottom);
}

bool CSplitterBar::OnSetCursor(HWND, UINT, UINT) {
  plat::SetCursor(plat::LoadStandardCursor(IDC_SIZENS));
  return true;
}

int CSplitterBar::TopAt(POINT p) const {
  const RECT bar = GetWindowRect();
  const plat::Window* page = plat::Window::FromHandle(GetParentWindow());
  const int barTop = page != nullptr ? page->ScreenToClient(POINT{bar.left, bar.top}).y : 0;
  // With the bar at 100, pressed at 3, a mouse at 23 gives 100 + 23 - 3 = 120, so the line keeps
  // its distance to the pointer.
  return std::clamp(barTop + p.y - grab_, limitTop_, limitBottom_);
}

void CSplitterBar::OnLButtonDown(UINT, POINT p) {
  plat::Window* page = plat::Window::FromHandle(GetParentWindow());
  if (page == nullptr || Dragging()) return;
  grab_ = p.y;
  auto line = std::make_unique<DragLine>();
  const RECT area = page->GetClientRect();
  const int height = std::max(1, static_cast<int>(GetClientRect().bottom));
  lineTop_ = TopAt(p);
  // On failure line_ stays null and the capture is not taken, so no drag begins.
  if (!line->Create(page->Handle(), RECT{0, lineTop_, area.right, lineTop_ + height}, WS_CHILD | WS_VISIBLE)) return;
  line_ = std::move(line);
  plat::SetCapture(Handle());
}

void CSplitterBar::MoveLine(int top) {
  if (!line_ || top == lineTop_) return;
  const RECT r = line_->GetClientRect();
  lineTop_ = top;
  line_->Move(RECT{0, top, r.right, top + r.bottom});
}

void CSplitterBar::OnMouseMove(UINT, POINT p) {
  if (Dragging()) MoveLine(TopAt(p));
}

void CSplitterBar::OnLButtonUp(UINT, POINT p) {
  if (!Dragging()) return;
  MoveLine(TopAt(p));
  EndDrag();
}

void CSplitterBar::OnCaptureChanged(HWND gaining) {
  // Capture taken away: the drag ends where the line stands.
  if (gaining != Handle() && Dragging()) EndDrag();
}

void CSplitterBar::EndDrag() {
  if (ending_) return;
  ending_ = true;
  // Clamped again, since SetLimits may have changed the range after the last move.
  const int top = std::clamp(lineTop_, limitTop_, limitBottom_);
  line_.reset();
  plat::ReleaseCapture();
  ending_ = false;
  if (onMoved) onMoved(top);
}

void SplitPanes::Resize(int newRoom) {
  if (room < 0) upper = newRoom / 2;
  else upper += (newRoom - room) / 2;
  room = newRoom;
  // Below a room of 20 both bounds meet at half of it: 15 gives 7 and 7, so the upper pane gets 7
  // and the lower 8.
  upper = std::clamp(upper, std::min(kMinPane, room / 2), std::max(room - kMinPane, room / 2));
}

void SplitPanes::SetUpper(int height) {
  upper = std::clamp(height, std::min(kMinPane, room / 2), std::max(room - kMinPane, room / 2));
}


// CMapView: the splitter right of the palette column, and painting.
#include "app/frame/map_view.h"

#include "platform/draw/dc.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"
#include "platform/window/window_dc.h"

namespace {

constexpr COLORREF kDragLineColor = 0x8080FF;

}  // namespace

bool CMapView::OnSplitter(POINT p) const {
  return columnShown_ && p.x >= columnWidth_ && p.x < columnWidth_ + kMapViewSplitterWidth;
}

bool CMapView::OnSetCursor(HWND, UINT, UINT) {
  POINT p{};
  if (!plat::GetCursorPos(&p)) return false;
  if (!dragging_ && !OnSplitter(ScreenToClient(p))) return false;
  plat::SetCursor(plat::LoadStandardCursor(IDC_SIZEWE));
  return true;
}

// The drag line: 6 pixels wide, drawn with XOR so that drawing it again
// at the same place erases it.
void CMapView::DrawSplitterLine(int x) {
  plat::WindowDC dc(Handle());
  if (!dc) return;
  const RECT client = GetClientRect();
  const plat::draw::Pen old = dc->SelectPen(plat::draw::Pen::Create(PS_SOLID, kMapViewSplitterWidth, kDragLineColor));
  const int rop = dc->SetROP2(R2_XORPEN);
  dc->MoveTo(x, 0);
  dc->LineTo(x, client.bottom);
  dc->SetROP2(rop);
  dc->SelectPen(old);
}

void CMapView::OnLButtonDown(UINT, POINT p) {
  if (!OnSplitter(p)) return;
  vistrel_.SetVicsDispInfo(0, 0);
  plat::SetCapture(Handle());
  dragging_ = true;
  dragAnchor_ = p.x - columnWidth_;
  dragLow_ = kMapViewColumnMin + dragAnchor_;
  dragHigh_ = columnRightLimit_ + dragAnchor_;
  dragLine_ = columnWidth_ + kMapViewSplitterWidth / 2;
  DrawSplitterLine(dragLine_);
}

void CMapView::OnMouseMove(UINT, POINT p) {
  if (!dragging_ || dragLine_ < 0) return;
  const int x = SplitterLineX(p.x, dragLow_, dragHigh_);
  if (x == dragLine_) return;
  DrawSplitterLine(dragLine_);
  DrawSplitterLine(x);
  dragLine_ = x;
}

void CMapView::OnLButtonUp(UINT, POINT p) {
  if (dragging_) EndSplitterDrag(p);
}

void CMapView::OnPaint(plat::PaintContext& pc) {
  const RECT client = GetClientRect();
  if (palette_ != 53 && palette_ != 54) {
    pc.dc->FillRect(client, plat::draw::Brush::Solid(frame_.GetDialogBackground()));
  }
  if (columnShown_ && cmdWindow_.IsEnabled()) {
    const plat::draw::Pen old = pc.dc->SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, frame_.GetSplitterColor()));
    for (int i = 0; i < kMapViewSplitterWidth; ++i) {
      pc.dc->MoveTo(columnWidth_ + i, client.top);
      pc.dc->LineTo(columnWidth_ + i, client.bottom);
    }
    pc.dc->SelectPen(old);
  }
}

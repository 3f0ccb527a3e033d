// CMapView: the splitter right of the palette column, and painting.
#include "app/frame/map_view.h"

#include <algorithm>
#include <cmath>

#include "platform/draw/dc.h"
#include "platform/window/cursor.h"
#include "platform/window/input.h"

namespace {

constexpr COLORREF kDragLineColor = 0x8080FF;
constexpr COLORREF kPreviewGrey = 0x808080;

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

namespace {

// The drag line: a window of its own, 6 pixels wide, over the view's
// children, so that it shows over the palette column and the map.
class CSplitterDragLine final : public plat::Window {
 protected:
  void OnPaint(plat::PaintContext& pc) override {
    pc.dc->FillRect(GetClientRect(), plat::draw::Brush::Solid(kDragLineColor));
  }
};

}  // namespace

void CMapView::DrawSplitterLine(int x) {
  if (x < 0) {
    if (dragLineWindow_) dragLineWindow_->Destroy();
    dragLineWindow_.reset();
    return;
  }
  const RECT client = GetClientRect();
  const RECT line{x - kMapViewSplitterWidth / 2, 0, x - kMapViewSplitterWidth / 2 + kMapViewSplitterWidth,
                  client.bottom};
  if (!dragLineWindow_) {
    // Made anew for each drag: the newest child lies above the others.
    auto window = std::make_unique<CSplitterDragLine>();
    if (!window->Create(Handle(), line, WS_CHILD | WS_VISIBLE)) return;
    dragLineWindow_ = std::move(window);
    return;
  }
  dragLineWindow_->Move(line);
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
  if (palette_ == palette_code::kPrint && preview_.page.right > preview_.page.left) PaintPrintPreview(*pc.dc, client);
  if (columnShown_ && cmdWindow_.IsEnabled()) {
    const plat::draw::Pen old = pc.dc->SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, frame_.GetSplitterColor()));
    for (int i = 0; i < kMapViewSplitterWidth; ++i) {
      pc.dc->MoveTo(columnWidth_ + i, client.top);
      pc.dc->LineTo(columnWidth_ + i, client.bottom);
    }
    pc.dc->SelectPen(old);
  }
}

// The print preview: grey right of the splitter, the page white, and the
// title and the comment in their bands in the panel's fonts, sized to the
// bands, inside the printable part of the page.
void CMapView::PaintPrintPreview(plat::draw::DC& dc, const RECT& client) {
  dc.FillRect(RECT{columnWidth_ + kMapViewSplitterWidth, client.top, client.right, client.bottom},
              plat::draw::Brush::Solid(kPreviewGrey));
  dc.FillRect(preview_.page, plat::draw::Brush::Solid(RGB(255, 255, 255)));
  dc.SelectClipRgn(plat::draw::Region::Rect(preview_.printable.left, preview_.printable.top,
                                            preview_.printable.right, preview_.printable.bottom));
  dc.SetBkMode(TRANSPARENT);
  dc.SetTextColor(RGB(0, 0, 0));
  const auto draw = [&](const std::string& text, plat::draw::FontSpec font, RECT band, int lines, unsigned format) {
    if (text.empty() || band.bottom <= band.top) return;
    font.height = std::max(1, static_cast<int>((band.bottom - band.top) / lines));
    const plat::draw::Font old = dc.SelectFont(plat::draw::Font::Create(font));
    dc.DrawText(text, band, format);
    dc.SelectFont(old);
  };
  draw(previewPage_.title, previewPage_.titleFont, preview_.titleBand, 1, DT_SINGLELINE | DT_NOPREFIX);
  const std::string& comment = previewPage_.comment;
  const int lines = 1 + static_cast<int>(std::count(comment.begin(), comment.end(), '\r'));
  draw(comment, previewPage_.commentFont, preview_.commentBand, lines, DT_NOPREFIX);
  dc.SelectClipRgn(plat::draw::Region{});
}

void CPrintAttributionWnd::Place(const RECT& shown, POINT textEnd, int fontHeight) {
  textEnd_ = textEnd;
  fontHeight_ = fontHeight;
  Move(shown);
  Show(true);
  Invalidate();
}

void CPrintAttributionWnd::OnPaint(plat::PaintContext& pc) {
  const RECT client = GetClientRect();
  pc.dc->FillRect(client, plat::draw::Brush::Solid(RGB(255, 255, 255)));
  const plat::draw::Font old = pc.dc->SelectFont(plat::draw::Font::Create(PrintAttributionFont(fontHeight_)));
  pc.dc->SetBkMode(OPAQUE);
  pc.dc->SetBkColor(RGB(255, 255, 255));
  pc.dc->SetTextColor(RGB(0, 0, 0));
  const unsigned align = pc.dc->SetTextAlign(TA_RIGHT | TA_BOTTOM);
  pc.dc->TextOut(textEnd_.x, textEnd_.y, PrintAttributionText());
  pc.dc->SetTextAlign(align);
  pc.dc->SelectFont(old);
}

// The attribution where the print job writes it, scaled to the preview:
// its line ends at the corner the layout gives, starts no further left than
// the printable area, and what leaves the printable area is cut, as on paper.
void CMapView::PlacePrintAttribution(bool shown) {
  if (!shown) {
    if (attribution_.Handle() != 0) attribution_.Show(false);
    return;
  }
  // Made after the control, so it stands above it.
  if (attribution_.Handle() == 0 && !attribution_.Create(Handle(), RECT{0, 0, 0, 0}, WS_CHILD)) return;
  // The line as long as on paper, scaled: the preview's few pixels high
  // font is the largest that is not longer.
  const auto measure = [](int fontHeight) {
    const auto dc = plat::draw::DC::CreateMemory();
    dc->SelectFont(plat::draw::Font::Create(PrintAttributionFont(fontHeight)));
    RECT size{0, 0, 0, 0};
    dc->DrawText(PrintAttributionText(), size, DT_CALCRECT | DT_NOPREFIX | DT_SINGLELINE);
    return size;
  };
  const RECT paper = measure(preview_.attributionPrinterHeight);
  const int width = static_cast<int>(std::lround((paper.right - paper.left) * preview_.pageScale));
  const int height = static_cast<int>(std::lround((paper.bottom - paper.top) * preview_.pageScale));
  int fontHeight = std::max(1, static_cast<int>(std::lround(preview_.attributionPrinterHeight * preview_.pageScale)));
  for (; fontHeight > 1; --fontHeight) {
    const RECT size = measure(fontHeight);
    if (size.right - size.left <= width) break;
  }
  const RECT& printable = preview_.printable;
  const int right = preview_.attributionCorner.x, bottom = preview_.attributionCorner.y;
  const int left = std::max(printable.left, right - width);
  const RECT shownPart{left, std::max(bottom - height, printable.top), std::min(left + width, printable.right),
                       std::min(bottom, printable.bottom)};
  if (width <= 0 || shownPart.right <= shownPart.left || shownPart.bottom <= shownPart.top) {
    attribution_.Show(false);
    return;
  }
  attribution_.Place(shownPart, POINT{left + width - shownPart.left, bottom - shownPart.top}, fontHeight);
}

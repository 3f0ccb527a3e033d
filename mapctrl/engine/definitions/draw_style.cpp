// The drawing style object: its life, line set-up and polylines.
#include "mapctrl/engine/definitions/draw_style.h"

#include "mapctrl/engine/definitions/draw_style_tables.h"

using plat::draw::Pen;

CDrawStyle::CDrawStyle() = default;
CDrawStyle::~CDrawStyle() { Release(); }

void CDrawStyle::Release() {
  DeletePens();
  DeleteFonts();
  DeleteFill();
}

void CDrawStyle::DeletePens() {
  corePen_ = Pen{};
  casingPen_ = Pen{};
  lineFlags_ = 0;
  kind_ = kStyleNone;
}

// Fill set-ups call this as well, so the kind they leave is none: an outline has to be set after
// the fill, or DrawPolyline refuses it.
void CDrawStyle::DeleteFonts() {
  horizontalFont_ = plat::draw::Font{};
  verticalFont_ = plat::draw::Font{};
  kind_ = kStyleNone;
}

void CDrawStyle::DeleteFill() {
  fillBrush_ = plat::draw::Brush{};
  fillPen_ = Pen{};
}

namespace {

// The pen of one part (core or casing) and the flag saying how it draws.
int MakeLinePen(int isDouble, int style, int width, COLORREF color, Pen& pen, int penFlag, int maskFlag,
                int doubleFlag) {
  const int penStyle = drawstyle::PenStyleOf(style);
  // Dash styles in GDI show only at width 1, so a wider styled line gets no pen and falls through
  // to the mask flag. Style 1 at width 1 gives a dash pen, at width 3 the mask. A double line
  // wider than 1 uses a pen of width 1 for each of its two strokes.
  if ((penStyle == PS_SOLID && isDouble == 0) || width == 1) {
    pen = Pen::Create(penStyle, width, color);
    return penFlag;
  }
  if (isDouble != 0) {
    pen = Pen::Create(penStyle, 1, color);
    return doubleFlag;
  }
  return maskFlag;
}

}  // namespace

int CDrawStyle::SetLineStyle(DC* dc, int coreDouble, int casingDouble, int coreStyle, int casingStyle,
                             int coreWidth, int casingWidth, COLORREF coreColor, COLORREF casingColor) {
  // The fill is left alone so that an area keeps it under its outline. Both calls reset the kind,
  // so it's set after them.
  DeleteFonts();
  DeletePens();
  dc_ = dc;
  kind_ = kStyleLine;
  if (coreStyle == casingStyle && coreWidth == casingWidth && coreColor == casingColor) lineFlags_ |= kLineCasingOnly;
  lineFlags_ |= MakeLinePen(coreDouble, coreStyle, coreWidth, coreColor, corePen_, kLineCorePen, kLineCoreMask,
                            kLineCoreDouble);
  lineFlags_ |= MakeLinePen(casingDouble, casingStyle, casingWidth, casingColor, casingPen_, kLineCasingPen,
                            kLineCasingMask, kLineCasingDouble);
  // Kept because the mask and double branches of DrawLinePart need them at drawing time.
  coreStyle_ = coreStyle;
  casingStyle_ = casingStyle;
  coreWidth_ = coreWidth;
  casingWidth_ = casingWidth;
  coreColor_ = coreColor;
  casingColor_ = casingColor;
  return 1;
}

void CDrawStyle::DrawLinePart(DC& dc, const POINT* points, int count, bool casing) {
  // With flags 0x44 the core gives 0x22, whose bit 1 selects the mask, and the casing gives 4, the
  // double line. Casing bits left above bit 2 in the core's value aren't tested.
  const int flags = casing ? lineFlags_ >> 4 : lineFlags_ >> 1;  // pen, mask, double at bits 0..2
  const Pen& pen = casing ? casingPen_ : corePen_;
  const int width = casing ? casingWidth_ : coreWidth_;
  if (flags & 1) {
    dc.SelectPen(pen);
    dc.Polyline(points, count);
  } else if (flags & 2) {
    const uint16_t mask = drawstyle::DashMaskOf(casing ? casingStyle_ : coreStyle_);
    DrawDashedPolyline(dc, casing ? casingColor_ : coreColor_, mask, width, count, points);
  } else if (flags & 4) {
    dc.SelectPen(pen);
    DrawDoublePolyline(dc, points, count, width);
  }
}

int CDrawStyle::DrawPolyline(const POINT* points, int count) {
  if (kind_ != kStyleLine || points == nullptr || count < 2 || dc_ == nullptr) return 0;
  DC& dc = *dc_;
  const int oldMode = dc.SetBkMode(TRANSPARENT);
  // Selecting a null pen here only fetches the caller's pen, so it can be put back once whichever
  // branches run below.
  const Pen oldPen = dc.SelectPen(Pen::Create(PS_NULL, 1, 0));
  // The casing goes first so that a narrower core leaves it visible as an edge on both sides.
  DrawLinePart(dc, points, count, true);
  if (!(lineFlags_ & kLineCasingOnly)) DrawLinePart(dc, points, count, false);
  dc.SelectPen(oldPen);
  dc.SetBkMode(oldMode);
  return 1;
}

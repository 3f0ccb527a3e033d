// Pens, brushes and regions.
#include "platform/draw/objects.h"

#include <QPolygon>
#include <algorithm>

#include "platform/draw/internal.h"

namespace plat::draw {

using detail::Access;

Pen Pen::Create(int style, int width, COLORREF color) {
  Pen pen;
  pen.valid_ = true;
  // Any style outside this range becomes solid, so a mask-dashed pen has to come from Mask16.
  pen.style_ = (style >= PS_SOLID && style <= PS_NULL) ? style : PS_SOLID;
  pen.width_ = std::max(width, 0);
  pen.color_ = color & 0xFFFFFF;
  if (pen.width_ > 1 && pen.style_ != PS_NULL) pen.style_ = PS_SOLID;  // wide styled pens draw solid
  return pen;
}

Pen Pen::Mask16(uint16_t mask, int width, COLORREF color) {
  Pen pen;
  pen.valid_ = true;
  // StrokePolyline tests this style before it looks at the width, so a masked pen goes to MaskLine
  // even when it is wide.
  pen.style_ = PS_USERSTYLE;
  pen.width_ = std::max(width, 1);
  pen.color_ = color & 0xFFFFFF;
  pen.mask_ = mask;
  return pen;
}

Brush Brush::Solid(COLORREF color) {
  Brush b;
  b.kind_ = Kind::Solid;
  b.color_ = color & 0xFFFFFF;
  return b;
}

Brush Brush::Hatch(int hatchStyle, COLORREF color) {
  // A bad style yields kind None, which tests false, unlike the brush from Null(), which tests
  // true.
  if (hatchStyle < HS_HORIZONTAL || hatchStyle > HS_DIAGCROSS) return Brush{};
  Brush b;
  b.kind_ = Kind::Hatch;
  b.color_ = color & 0xFFFFFF;
  b.hatch_ = hatchStyle;
  return b;
}

Brush Brush::Pattern(const Bitmap& bitmap) {
  if (!bitmap) return Brush{};
  Brush b;
  b.kind_ = Kind::Pattern;
  b.pattern_ = bitmap;
  return b;
}

Brush Brush::Null() {
  Brush b;
  b.kind_ = Kind::Null;
  return b;
}

Region Region::Rect(int left, int top, int right, int bottom) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  // A rectangle without area still gets region data: it tests true but contains no pixel, unlike a
  // default Region.
  if (left == right || top == bottom) return Access::Wrap(QRegion());
  // QRect takes both corners as inside, so left 4 and right 10 become columns 4 to 9.
  return Access::Wrap(QRegion(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1))));
}

Region Region::Polygon(const POINT* points, int count, int fillMode) {
  if (points == nullptr || count < 3) return Access::Wrap(QRegion());
  QPolygon polygon;
  polygon.reserve(count);
  for (int i = 0; i < count; ++i) polygon << QPoint(points[i].x, points[i].y);
  // Every mode other than WINDING falls back to the even-odd rule.
  return Access::Wrap(QRegion(polygon, fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill));
}

Region Region::Combine(const Region& a, const Region& b, int mode) {
  // An operand without data counts as empty, so RGN_DIFF with no b gives a, and RGN_COPY of no
  // region gives an empty one that tests true.
  QRegion qa = a.data_ ? a.data_->region : QRegion();
  QRegion qb = b.data_ ? b.data_->region : QRegion();
  switch (mode) {
    case RGN_AND: return Access::Wrap(qa & qb);
    case RGN_OR: return Access::Wrap(qa | qb);
    case RGN_XOR: return Access::Wrap(qa ^ qb);
    case RGN_DIFF: return Access::Wrap(qa - qb);
    case RGN_COPY: return Access::Wrap(qa);
    default: return Region{};
  }
}

bool Region::IsEmpty() const { return !data_ || data_->region.isEmpty(); }

bool Region::Contains(int x, int y) const { return data_ && data_->region.contains(QPoint(x, y)); }

RECT Region::Box() const {
  if (IsEmpty()) return RECT{0, 0, 0, 0};
  QRect r = data_->region.boundingRect();
  // QRect's right and bottom are the last pixels inside; adding 1 turns columns 4 to 9 back into 4
  // and 10, as Rect takes them.
  return RECT{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
}

}  // namespace plat::draw

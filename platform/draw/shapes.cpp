// Filled shapes: polygons, rectangles, rounded rectangles, ellipses.
//
// Shapes are rasterised by pixel centres, so a shape whose corners lie on
// whole coordinates covers its left and top edges but not its right and
// bottom ones. A rectangle, rounded rectangle or ellipse with a pen has its
// one-pixel edge on the pixels from left to right - 1 and top to bottom - 1
// and the brush inside; without a pen the brush covers left to right - 2, as
// in the window system.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <utility>

#include "platform/draw/dc_impl.h"

namespace plat::draw {

namespace {

using detail::ClipRects;
using detail::Coverage;

// Coverage of `shape` without `hole` (when given).
Coverage PathCoverage(const ClipRects& clip, const QPainterPath& shape, const QPainterPath* hole = nullptr) {
  Coverage cov;
  if (clip.Empty() || shape.isEmpty()) return cov;
  QRect area = shape.boundingRect().toAlignedRect().adjusted(-1, -1, 1, 1) & clip.Bounds();
  if (area.isEmpty()) return cov;
  cov = detail::NewCoverage(area);
  QPainter p(&cov.mask);
  p.translate(-area.left(), -area.top());
  p.fillPath(shape, QColor(255, 255, 255));
  if (hole != nullptr) {
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    p.fillPath(*hole, QColor(0, 0, 0));
  }
  return cov;
}

// Fills `shape` with a paint source and a line raster operation. A solid
// colour copied onto a 32-bit surface goes straight in through QPainter,
// whose (aliased) fill covers the very pixels of the shape's coverage;
// everything else goes through the coverage.
void FillShape(detail::DirectPainter& direct, const detail::Surface& s, const ClipRects& clip,
               const QPainterPath& shape, const detail::PaintSource& src, int rop) {
  if (src.kind != Brush::Kind::Solid || rop != R2_COPYPEN || s.format != detail::Format::Xrgb32) {
    detail::ApplyCoverage(s, clip, PathCoverage(clip, shape), src, rop);
    return;
  }
  if (clip.Empty() || shape.isEmpty()) return;
  QPainter& p = direct.Begin(s, clip);
  p.fillPath(shape, QColor::fromRgb(src.rgb >> 16 & 0xFF, src.rgb >> 8 & 0xFF, src.rgb & 0xFF));
}

QPainterPath PolygonPath(const POINT* points, const int* counts, int polygons, int fillMode) {
  QPainterPath path;
  path.setFillRule(fillMode == WINDING ? Qt::WindingFill : Qt::OddEvenFill);
  for (int k = 0; k < polygons; ++k) {
    int n = counts[k];
    if (n < 2) {
      points += std::max(n, 0);
      continue;
    }
    path.moveTo(points[0].x, points[0].y);
    for (int i = 1; i < n; ++i) path.lineTo(points[i].x, points[i].y);
    path.closeSubpath();
    points += n;
  }
  return path;
}

enum class Shape { Rect, RoundRect, Ellipse };

QPainterPath ShapePath(Shape shape, const QRectF& r, double rx, double ry) {
  QPainterPath path;
  if (r.width() <= 0 || r.height() <= 0) return path;
  switch (shape) {
    case Shape::Rect: path.addRect(r); break;
    case Shape::RoundRect: path.addRoundedRect(r, std::max(rx, 0.0), std::max(ry, 0.0)); break;
    case Shape::Ellipse: path.addEllipse(r); break;
  }
  return path;
}

bool DrawFramedShape(DC::Impl& d, Shape shape, int left, int top, int right, int bottom, double rx, double ry) {
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  detail::Surface s = d.Lock();
  if (!s.Valid()) return false;
  if (right - left < 1 || bottom - top < 1) return true;
  ClipRects clip = d.Clip(s);
  const bool hasPen = d.pen.Style() != PS_NULL;
  const double w = std::max(1, d.pen.Width());
  // The path of the pen runs through the centres of the edge pixels.
  const QRectF path(left + 0.5, top + 0.5, right - left - 1, bottom - top - 1);
  QRectF inside = hasPen ? path.adjusted(w / 2, w / 2, -w / 2, -w / 2) : QRectF(left, top, right - left - 1, bottom - top - 1);
  QPainterPath fill = ShapePath(shape, inside, rx - w / 2, ry - w / 2);
  FillShape(d.painter, s, clip, fill, d.BrushSource(d.brush), d.rop2);
  if (!hasPen) return true;
  if (shape == Shape::Rect && d.pen.Width() <= 1) {
    // The exact edge, with the pen's dashes.
    POINT corners[4] = {{left, top}, {right - 1, top}, {right - 1, bottom - 1}, {left, bottom - 1}};
    d.dash = DashState{};
    detail::StrokePolyline(d, s, clip, corners, 4, true);
    return true;
  }
  QPainterPath outer = ShapePath(shape, path.adjusted(-w / 2, -w / 2, w / 2, w / 2), rx + w / 2, ry + w / 2);
  detail::ApplyCoverage(s, clip, PathCoverage(clip, outer, &fill), detail::SolidSource(detail::ToRgb(d.pen.Color())),
                        d.rop2);
  return true;
}

}  // namespace

bool DC::Polygon(const POINT* points, int count) {
  if (points == nullptr || count < 2) return false;
  return PolyPolygon(points, &count, 1);
}

bool DC::PolyPolygon(const POINT* points, const int* counts, int polygons) {
  Impl& d = *impl_;
  if (points == nullptr || counts == nullptr || polygons < 1) return false;
  detail::Surface s = d.Lock();
  if (!s.Valid()) return false;
  ClipRects clip = d.Clip(s);
  QPainterPath path = PolygonPath(points, counts, polygons, d.fillMode);
  FillShape(d.painter, s, clip, path, d.BrushSource(d.brush), d.rop2);
  const POINT* p = points;
  for (int k = 0; k < polygons; ++k) {
    int n = std::max(counts[k], 0);
    d.dash = DashState{};
    detail::StrokePolyline(d, s, clip, p, n, true);
    p += n;
  }
  return true;
}

bool DC::Rectangle(int left, int top, int right, int bottom) {
  return DrawFramedShape(*impl_, Shape::Rect, left, top, right, bottom, 0, 0);
}

bool DC::RoundRect(int left, int top, int right, int bottom, int ellipseWidth, int ellipseHeight) {
  return DrawFramedShape(*impl_, Shape::RoundRect, left, top, right, bottom, ellipseWidth / 2.0, ellipseHeight / 2.0);
}

bool DC::Ellipse(int left, int top, int right, int bottom) {
  return DrawFramedShape(*impl_, Shape::Ellipse, left, top, right, bottom, 0, 0);
}

bool DC::FillRect(const RECT& rect, const Brush& brush) {
  Impl& d = *impl_;
  detail::Surface s = d.Lock();
  if (!s.Valid() || !brush) return false;
  if (rect.right <= rect.left || rect.bottom <= rect.top) return true;
  const QRect area(QPoint(rect.left, rect.top), QPoint(rect.right - 1, rect.bottom - 1));
  detail::PaintRect(s, d.Clip(s), area, d.BrushSource(brush), R2_COPYPEN);
  return true;
}

}  // namespace plat::draw

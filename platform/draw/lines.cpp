// Lines: one-pixel lines with styles and raster operations, lines dashed by
// a 16-bit mask, and wide pens.
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <bit>
#include <cstdlib>
#include <span>
#include <unordered_map>
#include <vector>

#include "platform/draw/dc_impl.h"

namespace plat::draw::detail {

namespace {

// Dash patterns of the styled one-pixel pens (on, off, on, off ...).
std::span<const int> StylePattern(int style) {
  static constexpr int kDash[] = {18, 6};
  static constexpr int kDot[] = {3, 3};
  static constexpr int kDashDot[] = {9, 6, 3, 6};
  static constexpr int kDashDotDot[] = {9, 3, 3, 3, 3, 3};
  switch (style) {
    case PS_DASH: return kDash;
    case PS_DOT: return kDot;
    case PS_DASHDOT: return kDashDot;
    case PS_DASHDOTDOT: return kDashDotDot;
    default: return {};
  }
}

bool PatternOn(std::span<const int> pattern, int64_t pos) {
  int total = 0;
  for (int v : pattern) total += v;
  int p = static_cast<int>(pos % total);
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (p < pattern[i]) return i % 2 == 0;
    p -= pattern[i];
  }
  return true;
}

// The minor coordinate offsets along a walk of n steps with a minor extent
// d (|d| <= n): at step i, i * |d| / n rounded half away from zero, with
// the sign of d. Stepped without a division per pixel; the start is worked
// out in 128 bits, as i * |d| overflows 64 bits for the widest lines.
class MinorWalk {
 public:
  MinorWalk(int64_t first, int64_t d, int64_t n) : negative_(d < 0) {
    if (n == 0) return;
    step_ = 2 * std::llabs(d);
    den_ = 2 * n;
    const __int128 num = static_cast<__int128>(first) * step_ + n;
    q_ = static_cast<int64_t>(num / den_);
    r_ = static_cast<int64_t>(num % den_);
  }
  int64_t Offset() const { return negative_ ? -q_ : q_; }
  void Next() {
    r_ += step_;
    if (r_ >= den_) {
      r_ -= den_;
      ++q_;
    }
  }

 private:
  bool negative_;
  int64_t step_ = 0, den_ = 1, q_ = 0, r_ = 0;
};

// The steps [first, last] of a walk along the major axis from `start` in
// direction `dir` that stay within [lo, hi].
void ClipSteps(int64_t start, int dir, int64_t lo, int64_t hi, int64_t& first, int64_t& last) {
  if (dir > 0) {
    first = std::max(first, lo - start);
    last = std::min(last, hi - start);
  } else {
    first = std::max(first, start - hi);
    last = std::min(last, start - lo);
  }
}

}  // namespace

void ThinLine(const Surface& s, const ClipRects& clip, POINT a, POINT b, const LinePaint& paint, DashState& dash) {
  const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
  const int64_t n = std::max(std::llabs(dx), std::llabs(dy));
  if (n == 0) return;
  if (clip.Empty()) {
    dash.pos += n;
    return;
  }
  const bool xMajor = std::llabs(dx) >= std::llabs(dy);
  const QRect& box = clip.Bounds();
  int64_t first = 0, last = n - 1;
  if (xMajor)
    ClipSteps(a.x, dx > 0 ? 1 : -1, box.left(), box.right(), first, last);
  else
    ClipSteps(a.y, dy > 0 ? 1 : -1, box.top(), box.bottom(), first, last);
  // The steps whose minor coordinate lies within the clip too (it moves one
  // way only): found by halving, each step's offset worked out as the walk
  // gives it.
  const int64_t d = xMajor ? dy : dx, from = xMajor ? a.y : a.x;
  const int64_t lo = xMajor ? box.top() : box.left(), hi = xMajor ? box.bottom() : box.right();
  auto at = [&](int64_t i) { return from + MinorWalk(i, d, n).Offset(); };
  if (first <= last && d != 0) {
    // The first step not yet inside, then the last step still inside.
    auto before = [&](int64_t i) { return d > 0 ? at(i) < lo : at(i) > hi; };
    auto inside = [&](int64_t i) { return d > 0 ? at(i) <= hi : at(i) >= lo; };
    int64_t l = first, r = last + 1;
    while (l < r) {
      const int64_t mid = l + (r - l) / 2;
      if (before(mid)) l = mid + 1; else r = mid;
    }
    first = l;
    l = first, r = last + 1;
    while (l < r) {
      const int64_t mid = l + (r - l) / 2;
      if (inside(mid)) l = mid + 1; else r = mid;
    }
    last = l - 1;
  } else if (from < lo || from > hi) {
    last = first - 1;
  }
  std::span<const int> pattern = StylePattern(paint.style);
  MinorWalk minor(first, d, n);
  for (int64_t i = first; i <= last; ++i, minor.Next()) {
    int64_t x = xMajor ? a.x + (dx > 0 ? i : -i) : a.x + minor.Offset();
    int64_t y = xMajor ? a.y + minor.Offset() : a.y + (dy > 0 ? i : -i);
    if (pattern.empty() || PatternOn(pattern, dash.pos + i)) {
      Plot(s, clip, static_cast<int>(x), static_cast<int>(y), paint.rgb, paint.rop);
    } else if (paint.opaque) {
      Plot(s, clip, static_cast<int>(x), static_cast<int>(y), paint.bk, paint.rop);
    }
  }
  dash.pos += n;
}

void MaskLine(const Surface& s, const ClipRects& clip, POINT a, POINT b, const Pen& pen, int rop, DashState& dash) {
  const bool xMajor = std::abs(int64_t{b.x} - a.x) >= std::abs(int64_t{b.y} - a.y);
  // Walk from the end with the smaller major coordinate.
  if (xMajor ? b.x < a.x : b.y < a.y) std::swap(a, b);
  const int64_t dMajor = xMajor ? int64_t{b.x} - a.x : int64_t{b.y} - a.y;
  const int64_t dMinor = xMajor ? int64_t{b.y} - a.y : int64_t{b.x} - a.x;
  const int64_t majorStart = xMajor ? a.x : a.y, minorStart = xMajor ? a.y : a.x;
  const int width = std::max(1, pen.Width());
  const uint32_t rgb = ToRgb(pen.Color());
  const uint16_t mask = pen.DashMask();
  int64_t first = 0, last = dMajor;
  if (!clip.Empty()) {
    const QRect& box = clip.Bounds();
    ClipSteps(majorStart, 1, xMajor ? box.left() : box.top(), xMajor ? box.right() : box.bottom(), first, last);
  } else {
    last = -1;
  }
  MinorWalk walk(first, dMinor, dMajor);
  for (int64_t i = first; i <= last; ++i, walk.Next()) {
    uint16_t bit = static_cast<uint16_t>(0x8000u >> ((dash.pos + i) % 16));
    if ((mask & bit) == 0) continue;
    int64_t major = majorStart + i;
    int64_t minor = minorStart + walk.Offset();
    for (int k = 0; k < width; ++k) {
      int64_t offset = (k + 1) / 2 * (k % 2 == 1 ? -1 : 1);
      int64_t m = minor + offset;
      if (m < INT32_MIN || m > INT32_MAX) continue;
      int x = static_cast<int>(xMajor ? major : m), y = static_cast<int>(xMajor ? m : major);
      Plot(s, clip, x, y, rgb, rop);
    }
  }
  dash.pos += dMajor + 1;
}

namespace {

// The centre line of a wide pen, through the pixel centres.
QPainterPath CentreLine(const POINT* points, int count, bool closed) {
  QPainterPath path;
  path.moveTo(points[0].x + 0.5, points[0].y + 0.5);
  for (int i = 1; i < count; ++i) path.lineTo(points[i].x + 0.5, points[i].y + 0.5);
  if (closed) path.closeSubpath();
  return path;
}

QPen WidePen(int width, uint32_t rgb) {
  return QPen(QColor::fromRgb(rgb >> 16 & 0xFF, rgb >> 8 & 0xFF, rgb & 0xFF), width, Qt::SolidLine, Qt::RoundCap,
              Qt::RoundJoin);
}

// A wide pen copied onto a 32-bit surface: QPainter's (aliased) stroke
// covers the very pixels of the coverage WideStroke makes, so the colour is
// put straight into the surface without a mask.
void WideStrokeDirect(DirectPainter& direct, const Surface& s, const ClipRects& clip, const POINT* points, int count,
                      bool closed, int width, uint32_t rgb) {
  QPainter& p = direct.Begin(s, clip);
  p.setPen(WidePen(width, rgb));
  p.setBrush(Qt::NoBrush);
  p.drawPath(CentreLine(points, count, closed));
}

// A wide pen's single segment moved by whole pixels covers the same pixels
// moved, as long as every value of the stroker's arithmetic keeps its
// binary exponent: its ends sit on pixel centres, and its sums, halvings
// and differences of coordinates then round alike at both places, so the
// outline moves exactly and the fixed-point rasteriser follows it. (Moved
// into another power-of-two range, a cap apex that falls exactly on a
// pixel centre can come out either way.) The pixels QPainter covers for
// one width, one (dx, dy) and one such range of x and of y are kept as row
// runs relative to the first end, and each later segment of that kind
// copies them instead of stroking again: a map draws thousands of short
// round-capped segments of a few widths and directions.
class SegmentStamps {
 public:
  struct Run {
    int y, x0, x1;  // relative to the first end; x1 exclusive
  };
  static constexpr int kMaxDelta = 128, kMaxWidth = 32;
  // Ends as far out as this are stroked by QPainter itself.
  static constexpr int64_t kMaxCoordinate = 1 << 15;

  // The power-of-two range [2^k, 2^(k+1)) (negated for negative values)
  // that holds every coordinate from lo to hi, as +-(k + 1); 0 when none
  // holds them all.
  static int Range(int64_t lo, int64_t hi) {
    if (lo > 0) {
      const int k = std::bit_width(static_cast<uint64_t>(lo)) - 1;
      return std::bit_width(static_cast<uint64_t>(hi)) - 1 == k ? k + 1 : 0;
    }
    if (hi < 0) {
      const int k = std::bit_width(static_cast<uint64_t>(-hi)) - 1;
      return std::bit_width(static_cast<uint64_t>(-lo)) - 1 == k ? -(k + 1) : 0;
    }
    return 0;
  }

  // The runs of segment a-b (drawn at its own place when first met), or
  // null when the segment is one QPainter has to stroke.
  const std::vector<Run>* Find(POINT a, POINT b, int width) {
    const int64_t dx = int64_t{b.x} - a.x, dy = int64_t{b.y} - a.y;
    if (width > kMaxWidth || std::llabs(dx) > kMaxDelta || std::llabs(dy) > kMaxDelta) return nullptr;
    for (int64_t c : {int64_t{a.x}, int64_t{a.y}, int64_t{b.x}, int64_t{b.y}})
      if (c < -kMaxCoordinate || c > kMaxCoordinate) return nullptr;
    // Every value the stroke computes lies within a width (and a pixel)
    // of the ends; the half-pixel offset of the centres is kept in.
    const int64_t m = width + 2;
    const int rx = Range(2 * (std::min<int64_t>(a.x, b.x) - m) + 1, 2 * (std::max<int64_t>(a.x, b.x) + m) + 1);
    const int ry = Range(2 * (std::min<int64_t>(a.y, b.y) - m) + 1, 2 * (std::max<int64_t>(a.y, b.y) + m) + 1);
    if (rx == 0 || ry == 0) return nullptr;
    const uint64_t key = static_cast<uint64_t>(width) << 40 | static_cast<uint64_t>(dx + kMaxDelta) << 30 |
                         static_cast<uint64_t>(dy + kMaxDelta) << 20 | static_cast<uint64_t>(rx + 128) << 10 |
                         static_cast<uint64_t>(ry + 128);
    auto it = stamps_.find(key);
    if (it != stamps_.end()) return &it->second;
    if (stamps_.size() >= 16384) stamps_.clear();  // bounds the memory of unusual drawings
    return &stamps_.emplace(key, Make(a, b, width)).first->second;
  }

 private:
  // QPainter's stroke of a-b at its own place, into a mask moved by whole
  // pixels (as the coverage of any wide stroke is).
  static std::vector<Run> Make(POINT a, POINT b, int width) {
    const int m = width + 2;
    const QRect area(QPoint(std::min(a.x, b.x) - m, std::min(a.y, b.y) - m),
                     QPoint(std::max(a.x, b.x) + m, std::max(a.y, b.y) + m));
    QImage mask(area.size(), QImage::Format_Alpha8);
    mask.fill(0);
    {
      QPainter p(&mask);
      p.translate(-area.left(), -area.top());
      p.setPen(WidePen(width, 0xFFFFFF));
      p.setBrush(Qt::NoBrush);
      const POINT ends[2] = {a, b};
      p.drawPath(CentreLine(ends, 2, false));
    }
    std::vector<Run> runs;
    const int ox = a.x - area.left(), oy = a.y - area.top();
    for (int y = 0; y < mask.height(); ++y) {
      const uchar* row = mask.constScanLine(y);
      for (int x = 0; x < mask.width();) {
        if (row[x] < 128) {
          ++x;
          continue;
        }
        const int start = x;
        while (x < mask.width() && row[x] >= 128) ++x;
        runs.push_back(Run{y - oy, start - ox, x - ox});
      }
    }
    return runs;
  }

  std::unordered_map<uint64_t, std::vector<Run>> stamps_;
};

// A copied wide pen's open segment a-b on a 32-bit surface from the
// thread's stamps; false when the segment is one QPainter has to stroke.
bool StampSegment(const Surface& s, const ClipRects& clip, POINT a, POINT b, int width, uint32_t rgb) {
  thread_local SegmentStamps stamps;
  const std::vector<SegmentStamps::Run>* runs = stamps.Find(a, b, width);
  if (runs == nullptr) return false;
  const uint32_t pixel = 0xFF000000u | (rgb & 0xFFFFFF);
  for (const QRect& r : clip.Rects()) {
    for (const SegmentStamps::Run& run : *runs) {
      const int y = a.y + run.y;
      if (y < r.top() || y > r.bottom()) continue;
      const int x0 = std::max(a.x + run.x0, r.left()), x1 = std::min(a.x + run.x1, r.right() + 1);
      if (x0 < x1) std::fill_n(reinterpret_cast<uint32_t*>(s.Row(y)) + x0, x1 - x0, pixel);
    }
  }
  return true;
}

}  // namespace

Coverage WideStroke(const ClipRects& clip, const POINT* points, int count, bool closed, int width) {
  Coverage cov;
  if (count < 2 || clip.Empty()) return cov;
  const QPainterPath path = CentreLine(points, count, closed);
  double grow = width / 2.0 + 2;
  QRect area = path.boundingRect().adjusted(-grow, -grow, grow, grow).toAlignedRect() & clip.Bounds();
  if (area.isEmpty()) return cov;
  cov = NewCoverage(area);
  QPainter p(&cov.mask);
  p.translate(-area.left(), -area.top());
  p.setPen(WidePen(width, 0xFFFFFF));
  p.setBrush(Qt::NoBrush);
  p.drawPath(path);
  return cov;
}

void StrokePolyline(DC::Impl& dc, const Surface& s, const ClipRects& clip, const POINT* points, int count,
                    bool closed) {
  const Pen& pen = dc.pen;
  if (count < 2 || pen.Style() == PS_NULL) return;
  const int segments = closed ? count : count - 1;
  auto next = [&](int i) { return points[(i + 1) % count]; };
  if (pen.Style() == PS_USERSTYLE) {
    for (int i = 0; i < segments; ++i) MaskLine(s, clip, points[i], next(i), pen, dc.rop2, dc.dash);
    return;
  }
  if (pen.Width() > 1) {
    if (dc.rop2 == R2_COPYPEN && s.format == Format::Xrgb32) {
      if (clip.Empty()) return;
      const uint32_t rgb = ToRgb(pen.Color());
      if (count == 2 && !closed && StampSegment(s, clip, points[0], points[1], pen.Width(), rgb)) return;
      WideStrokeDirect(dc.painter, s, clip, points, count, closed, pen.Width(), rgb);
      return;
    }
    ApplyCoverage(s, clip, WideStroke(clip, points, count, closed, pen.Width()), SolidSource(ToRgb(pen.Color())),
                  dc.rop2);
    return;
  }
  LinePaint paint{pen.Style(), ToRgb(pen.Color()), ToRgb(dc.bkColor), dc.bkMode == OPAQUE, dc.rop2};
  for (int i = 0; i < segments; ++i) ThinLine(s, clip, points[i], next(i), paint, dc.dash);
}

}  // namespace plat::draw::detail

namespace plat::draw {

POINT DC::MoveTo(int x, int y) {
  POINT old = impl_->pos;
  impl_->pos = POINT{x, y};
  impl_->dash = DashState{};
  return old;
}

bool DC::LineTo(int x, int y) {
  Impl& d = *impl_;
  detail::Surface s = d.Lock();
  POINT line[2] = {d.pos, POINT{x, y}};
  d.pos = line[1];
  if (!s.Valid()) return false;
  detail::StrokePolyline(d, s, d.Clip(s), line, 2, false);
  return true;
}

bool DC::Polyline(const POINT* points, int count) {
  Impl& d = *impl_;
  if (points == nullptr || count < 2) return false;
  detail::Surface s = d.Lock();
  if (!s.Valid()) return false;
  d.dash = DashState{};
  detail::StrokePolyline(d, s, d.Clip(s), points, count, false);
  return true;
}

}  // namespace plat::draw

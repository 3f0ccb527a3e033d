// Pixel access, clipping, raster operations and brush sources.
#include "platform/draw/internal.h"

namespace plat::draw::detail {

uint32_t Surface::Get(int x, int y) const {
  const uint8_t* row = Row(y);
  switch (format) {
    case Format::Xrgb32:
      return reinterpret_cast<const uint32_t*>(row)[x] & 0xFFFFFF;
    case Format::Bgr24Up: {
      const uint8_t* p = row + 3 * x;
      return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
    }
    case Format::Mono8:
      return row[x] ? 0xFFFFFF : 0;
  }
  return 0;
}

void Surface::Put(int x, int y, uint32_t rgb) const {
  uint8_t* row = Row(y);
  switch (format) {
    case Format::Xrgb32:
      reinterpret_cast<uint32_t*>(row)[x] = 0xFF000000u | (rgb & 0xFFFFFF);
      break;
    case Format::Bgr24Up: {
      uint8_t* p = row + 3 * x;
      p[0] = static_cast<uint8_t>(rgb);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb >> 16);
      break;
    }
    case Format::Mono8:
      row[x] = ToMono(rgb) ? 1 : 0;
      break;
  }
}

std::shared_ptr<BitmapData> NewBitmapData(Format format, int width, int height) {
  // Keeps every size and offset well inside int and the allocation sane.
  constexpr int kMaxSide = 32767;
  constexpr std::size_t kMaxBytes = std::size_t{1} << 30;
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
  std::ptrdiff_t stride = 0;
  switch (format) {
    case Format::Xrgb32: stride = std::ptrdiff_t{width} * 4; break;
    case Format::Bgr24Up: stride = (std::ptrdiff_t{width} * 3 + 3) & ~std::ptrdiff_t{3}; break;
    case Format::Mono8: stride = (std::ptrdiff_t{width} + 3) & ~std::ptrdiff_t{3}; break;
  }
  std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  if (bytes > kMaxBytes) return nullptr;
  auto data = std::make_shared<BitmapData>();
  data->format = format;
  data->width = width;
  data->height = height;
  data->stride = stride;
  data->bits.assign(bytes, 0);
  if (format == Format::Xrgb32) {
    for (std::size_t i = 3; i < bytes; i += 4) data->bits[i] = 0xFF;  // opaque black
  }
  return data;
}

ClipRects::ClipRects(const Surface& s, const QRegion* clip) {
  if (!s.Valid()) return;
  QRect all(0, 0, s.width, s.height);
  if (clip == nullptr) {
    rects_.push_back(all);
  } else {
    for (const QRect& r : clip->intersected(all)) rects_.push_back(r);
  }
  for (const QRect& r : rects_) bounds_ |= r;
}

bool ClipRects::Contains(int x, int y) const {
  if (!bounds_.contains(x, y)) return false;
  if (rects_.size() == 1) return true;
  for (const QRect& r : rects_) {
    if (r.contains(x, y)) return true;
  }
  return false;
}

uint32_t ApplyRop2(uint32_t dst, uint32_t src, int rop) {
  switch (rop) {
    case R2_XORPEN: return (dst ^ src) & 0xFFFFFF;
    case R2_NOT: return ~dst & 0xFFFFFF;
    default: return src;
  }
}

void Plot(const Surface& s, const ClipRects& clip, int x, int y, uint32_t rgb, int rop) {
  if (!clip.Contains(x, y)) return;
  if (s.format == Format::Mono8) rgb = ToMono(rgb);
  s.Put(x, y, rop == R2_COPYPEN ? rgb : ApplyRop2(s.Get(x, y), rgb, rop));
}

namespace {

bool HatchBit(int hatch, int x, int y) {
  x &= 7;
  y &= 7;
  bool horizontal = y == 0, vertical = x == 0;
  bool forward = ((x - y) & 7) == 0, backward = ((x + y) & 7) == 7;
  switch (hatch) {
    case HS_HORIZONTAL: return horizontal;
    case HS_VERTICAL: return vertical;
    case HS_FDIAGONAL: return forward;
    case HS_BDIAGONAL: return backward;
    case HS_CROSS: return horizontal || vertical;
    case HS_DIAGCROSS: return forward || backward;
    default: return false;
  }
}

int PositiveMod(int v, int m) {
  int r = v % m;
  return r < 0 ? r + m : r;
}

}  // namespace

bool PaintSource::At(int x, int y, uint32_t& out) const {
  switch (kind) {
    case Brush::Kind::Solid:
      out = rgb;
      return true;
    case Brush::Kind::Hatch:
      if (HatchBit(hatch, x, y)) {
        out = rgb;
        return true;
      }
      out = bk;
      return opaque;
    case Brush::Kind::Pattern: {
      if (pattern == nullptr) return false;
      Surface p = pattern->AsSurface();
      uint32_t c = p.Get(PositiveMod(x, p.width), PositiveMod(y, p.height));
      out = p.format == Format::Mono8 ? (c ? bk : fg) : c;
      return true;
    }
    default:
      return false;
  }
}

PaintSource SolidSource(uint32_t rgb) {
  PaintSource s;
  s.kind = Brush::Kind::Solid;
  s.rgb = rgb;
  return s;
}

void ApplyCoverage(const Surface& s, const ClipRects& clip, const Coverage& cov, const PaintSource& src, int rop) {
  if (cov.mask.isNull() || src.kind == Brush::Kind::Null || src.kind == Brush::Kind::None) return;
  QRect area(cov.origin, cov.mask.size());
  for (const QRect& r : clip.Rects()) {
    QRect part = r & area;
    for (int y = part.top(); y <= part.bottom(); ++y) {
      const uchar* m = cov.mask.constScanLine(y - cov.origin.y());
      for (int x = part.left(); x <= part.right(); ++x) {
        if (m[x - cov.origin.x()] < 128) continue;
        uint32_t c;
        if (!src.At(x, y, c)) continue;
        if (s.format == Format::Mono8) c = ToMono(c);
        s.Put(x, y, rop == R2_COPYPEN ? c : ApplyRop2(s.Get(x, y), c, rop));
      }
    }
  }
}

}  // namespace plat::draw::detail

// Blits between device contexts with raster operations, colour keys and
// the monochrome/colour conversions of the window system.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/draw/dc_impl.h"

namespace plat::draw {

namespace {

using detail::Format;
using detail::Surface;

bool KnownRop(uint32_t rop) { return rop == SRCCOPY || rop == SRCAND || rop == SRCPAINT || rop == SRCINVERT; }

uint32_t BlitRop(uint32_t dst, uint32_t src, uint32_t rop) {
  switch (rop) {
    case SRCAND: return dst & src;
    case SRCPAINT: return dst | src;
    case SRCINVERT: return (dst ^ src) & 0xFFFFFF;
    default: return src;
  }
}

struct BlitArgs {
  int x, y, width, height;
  int sx, sy, sw, sh;
  uint32_t rop = SRCCOPY;
  bool useKey = false;
  uint32_t key = 0;
};

// The pixels of `s` in rows top .. bottom, copied aside so that a blit
// within one surface reads them as they were before it writes.
struct Snapshot {
  std::unique_ptr<uint8_t[]> bytes;
  Surface surface;
  int top = 0;  // the surface's row 0 is row `top` of the original
};

Snapshot TakeSnapshot(const Surface& s, int top, int bottom) {
  Snapshot snap;
  snap.top = top;
  const int rows = bottom - top + 1;
  const std::size_t size = static_cast<std::size_t>(s.stride) * static_cast<std::size_t>(rows);
  snap.bytes.reset(new uint8_t[size]);
  // The rows lie together in memory in either row order.
  const uint8_t* first = s.format == Format::Bgr24Up ? s.Row(bottom) : s.Row(top);
  std::memcpy(snap.bytes.get(), first, size);
  snap.surface = Surface{s.format, snap.bytes.get(), s.width, rows, s.stride, s.opaque};
  return snap;
}

bool Blit(DC::Impl& dst, DC::Impl& src, const BlitArgs& a) {
  if (a.width <= 0 || a.height <= 0 || a.sw <= 0 || a.sh <= 0 || !KnownRop(a.rop)) return false;
  auto fits = [](int from, int size) { return int64_t{from} + size <= INT32_MAX; };
  if (!fits(a.x, a.width) || !fits(a.y, a.height) || !fits(a.sx, a.sw) || !fits(a.sy, a.sh)) return false;
  Surface d = dst.Lock();
  Surface s = src.Lock();
  if (!d.Valid() || !s.Valid()) return false;
  const QRect srcArea = QRect(a.sx, a.sy, a.sw, a.sh) & QRect(0, 0, s.width, s.height);
  if (srcArea.isEmpty()) return true;
  const detail::ClipRects clip = dst.Clip(d);
  const QRect reach = QRect(a.x, a.y, a.width, a.height) & clip.Bounds();
  if (reach.isEmpty()) return true;

  // The source column of each destination column in reach, and the
  // destination columns whose source column lies within the source.
  const bool oneToOne = a.sw == a.width && a.sh == a.height;
  std::vector<int> columns;
  int64_t lo = reach.left(), hi = reach.right();
  if (oneToOne) {
    lo = std::max<int64_t>(lo, int64_t{a.x} + srcArea.left() - a.sx);
    hi = std::min<int64_t>(hi, int64_t{a.x} + srcArea.right() - a.sx);
  } else {
    columns.resize(static_cast<std::size_t>(reach.width()));
    int64_t first = INT64_MAX, last = INT64_MIN;
    for (int x = reach.left(); x <= reach.right(); ++x) {
      const int64_t sx = a.sx + (int64_t{x} - a.x) * a.sw / a.width;
      if (sx < srcArea.left() || sx > srcArea.right()) continue;
      columns[static_cast<std::size_t>(x - reach.left())] = static_cast<int>(sx);
      first = std::min<int64_t>(first, x);
      last = std::max<int64_t>(last, x);
    }
    lo = first;
    hi = last;
  }
  if (lo > hi) return true;

  // Within one surface the source is read from a copy when the areas meet.
  Snapshot snap;
  if (s.bits == d.bits && srcArea.intersects(reach)) {
    snap = TakeSnapshot(s, srcArea.top(), srcArea.bottom());
    s = snap.surface;
  }

  const bool srcMono = s.format == Format::Mono8, dstMono = d.format == Format::Mono8;
  const uint32_t srcBk = detail::ToRgb(src.bkColor);
  const uint32_t dstText = detail::ToRgb(dst.textColor), dstBk = detail::ToRgb(dst.bkColor);
  // Whole rows copied as they are: same format, no conversion, no key.
  const bool copyRows = oneToOne && a.rop == SRCCOPY && !a.useKey && s.format == d.format &&
                        (d.format != Format::Xrgb32 || s.opaque);
  // Colour read straight into a 32-bit row.
  const bool readInto = a.rop == SRCCOPY && !a.useKey && d.format == Format::Xrgb32 && !srcMono;
  const int bytesPerPixel = d.format == Format::Xrgb32 ? 4 : d.format == Format::Bgr24Up ? 3 : 1;
  std::vector<uint32_t> pixels, under;
  if (!copyRows && !readInto) {
    pixels.resize(static_cast<std::size_t>(hi - lo + 1));
    if (a.rop != SRCCOPY) under.resize(pixels.size());
  }

  // A run of source colours written at (x, y) with the raster operation.
  auto applyRun = [&](int x, int y, const uint32_t* c, int n) {
    if (a.rop == SRCCOPY) {
      detail::WriteRow(d, y, x, n, c);
      return;
    }
    if (d.format == Format::Xrgb32) {
      // One loop per operation, so that each runs over whole vectors; the
      // source's alpha does not matter, as the result's is set.
      auto* p = reinterpret_cast<uint32_t*>(d.Row(y)) + x;
      switch (a.rop) {
        case SRCAND:
          for (int i = 0; i < n; ++i) p[i] = (p[i] & c[i]) | 0xFF000000u;
          break;
        case SRCPAINT:
          for (int i = 0; i < n; ++i) p[i] = (p[i] | c[i]) | 0xFF000000u;
          break;
        default:
          for (int i = 0; i < n; ++i) p[i] = (p[i] ^ c[i]) | 0xFF000000u;
          break;
      }
      return;
    }
    detail::ReadRow(d, y, x, n, nullptr, under.data());
    for (int i = 0; i < n; ++i) under[static_cast<std::size_t>(i)] = BlitRop(under[static_cast<std::size_t>(i)], c[i], a.rop);
    detail::WriteRow(d, y, x, n, under.data());
  };
  // The same after the monochrome/colour conversion.
  auto writeRun = [&](int x, int y, uint32_t* c, int n) {
    if (srcMono && !dstMono) {
      for (int i = 0; i < n; ++i) c[i] = c[i] ? dstBk : dstText;
    } else if (!srcMono && dstMono) {
      for (int i = 0; i < n; ++i) c[i] = c[i] == srcBk ? 0xFFFFFF : 0;
    }
    applyRun(x, y, c, n);
  };
  // Raster operations between 32-bit rows take the source row as it is.
  const bool ropRows = oneToOne && a.rop != SRCCOPY && !a.useKey && s.format == Format::Xrgb32 &&
                       d.format == Format::Xrgb32;

  for (const QRect& r : clip.Rects()) {
    const QRect part = r & reach;
    if (part.isEmpty()) continue;
    const int x0 = static_cast<int>(std::max<int64_t>(part.left(), lo));
    const int x1 = static_cast<int>(std::min<int64_t>(part.right(), hi));
    if (x0 > x1) continue;
    const int n = x1 - x0 + 1;
    const int sx0 = oneToOne ? static_cast<int>(int64_t{a.sx} + x0 - a.x) : 0;
    const int* xs = oneToOne ? nullptr : columns.data() + (x0 - reach.left());
    for (int y = part.top(); y <= part.bottom(); ++y) {
      const int64_t sy = a.sy + (int64_t{y} - a.y) * a.sh / a.height;
      if (sy < srcArea.top() || sy > srcArea.bottom()) continue;
      const int row = static_cast<int>(sy) - snap.top;
      if (copyRows) {
        std::memcpy(d.Row(y) + std::ptrdiff_t{bytesPerPixel} * x0, s.Row(row) + std::ptrdiff_t{bytesPerPixel} * sx0,
                    static_cast<std::size_t>(n) * bytesPerPixel);
        continue;
      }
      if (ropRows) {
        applyRun(x0, y, reinterpret_cast<const uint32_t*>(s.Row(row)) + sx0, n);
        continue;
      }
      if (readInto) {
        detail::ReadRow(s, row, sx0, n, xs, reinterpret_cast<uint32_t*>(d.Row(y)) + x0, 0xFF000000u);
        continue;
      }
      uint32_t* c = pixels.data();
      detail::ReadRow(s, row, sx0, n, xs, c);
      if (!a.useKey) {
        writeRun(x0, y, c, n);
        continue;
      }
      // Runs of pixels without the key colour.
      for (int i = 0; i < n;) {
        while (i < n && c[i] == a.key) ++i;
        const int start = i;
        while (i < n && c[i] != a.key) ++i;
        if (i > start) writeRun(x0 + start, y, c + start, i - start);
      }
    }
  }
  return true;
}

}  // namespace

bool DC::BitBlt(int x, int y, int width, int height, const DC& source, int sx, int sy, uint32_t rop) {
  return Blit(*impl_, source.impl(), BlitArgs{x, y, width, height, sx, sy, width, height, rop});
}

bool DC::StretchBlt(int x, int y, int width, int height, const DC& source, int sx, int sy, int sw, int sh,
                    uint32_t rop) {
  return Blit(*impl_, source.impl(), BlitArgs{x, y, width, height, sx, sy, sw, sh, rop});
}

bool DC::TransparentBlt(int x, int y, int width, int height, const DC& source, int sx, int sy, int sw, int sh,
                        COLORREF key) {
  return Blit(*impl_, source.impl(), BlitArgs{x, y, width, height, sx, sy, sw, sh, SRCCOPY, true, detail::ToRgb(key)});
}

}  // namespace plat::draw

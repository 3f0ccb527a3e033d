// Blits between device contexts with raster operations, colour keys and
// the monochrome/colour conversions of the window system.
#include <cstdint>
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

bool Blit(DC::Impl& dst, DC::Impl& src, const BlitArgs& a) {
  if (a.width <= 0 || a.height <= 0 || a.sw <= 0 || a.sh <= 0 || !KnownRop(a.rop)) return false;
  auto fits = [](int from, int size) { return int64_t{from} + size <= INT32_MAX; };
  if (!fits(a.x, a.width) || !fits(a.y, a.height) || !fits(a.sx, a.sw) || !fits(a.sy, a.sh)) return false;
  Surface d = dst.Lock();
  Surface s = src.Lock();
  if (!d.Valid() || !s.Valid()) return false;
  // The source rectangle within the source surface, read before writing so
  // that a blit within one surface sees the pixels as they were.
  const QRect srcArea = QRect(a.sx, a.sy, a.sw, a.sh) & QRect(0, 0, s.width, s.height);
  if (srcArea.isEmpty()) return true;
  std::vector<uint32_t> pixels(static_cast<std::size_t>(srcArea.width()) * srcArea.height());
  for (int y = 0; y < srcArea.height(); ++y) {
    for (int x = 0; x < srcArea.width(); ++x) {
      pixels[static_cast<std::size_t>(y) * srcArea.width() + x] = s.Get(srcArea.left() + x, srcArea.top() + y);
    }
  }
  const bool srcMono = s.format == Format::Mono8, dstMono = d.format == Format::Mono8;
  const uint32_t srcBk = detail::ToRgb(src.bkColor);
  const uint32_t dstText = detail::ToRgb(dst.textColor), dstBk = detail::ToRgb(dst.bkColor);
  const QRect dstArea(a.x, a.y, a.width, a.height);
  const detail::ClipRects clip = dst.Clip(d);
  for (const QRect& r : clip.Rects()) {
    QRect part = r & dstArea;
    for (int y = part.top(); y <= part.bottom(); ++y) {
      int64_t sy = a.sy + (int64_t{y} - a.y) * a.sh / a.height;
      if (sy < srcArea.top() || sy > srcArea.bottom()) continue;
      for (int x = part.left(); x <= part.right(); ++x) {
        int64_t sx = a.sx + (int64_t{x} - a.x) * a.sw / a.width;
        if (sx < srcArea.left() || sx > srcArea.right()) continue;
        uint32_t c = pixels[static_cast<std::size_t>(sy - srcArea.top()) * srcArea.width() + (sx - srcArea.left())];
        if (a.useKey && c == a.key) continue;
        if (srcMono && !dstMono)
          c = c ? dstBk : dstText;
        else if (!srcMono && dstMono)
          c = c == srcBk ? 0xFFFFFF : 0;
        d.Put(x, y, a.rop == SRCCOPY ? c : BlitRop(d.Get(x, y), c, a.rop));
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

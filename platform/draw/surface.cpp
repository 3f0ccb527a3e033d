// Pixel access, clipping, raster operations and brush sources.
#include "platform/draw/internal.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace plat::draw::detail {

// The row loops move 24-bit pixels as little-endian words.
static_assert(std::endian::native == std::endian::little);

// Gives 0xRRGGBB with a zero top byte for all three formats; in Mono8 a non-zero byte reads as
// white. Neither x nor y is checked, so callers must stay inside the surface.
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

// Sets the top byte to 0xFF on 32-bit surfaces, so pixels stay opaque whatever the caller left in
// bits 24 to 31. Mono8 stores 1 or 0 as ToMono decides. Coordinates are unchecked, as in Get.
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

// With xs set, out[i] is the pixel in column xs[i] and x is ignored; otherwise the run starts at
// x. alpha is ORed in whole, so it must keep to the top byte or it would change the colour.
void ReadRow(const Surface& s, int y, int x, int n, const int* xs, uint32_t* out, uint32_t alpha) {
  const uint8_t* row = s.Row(y);
  switch (s.format) {
    case Format::Xrgb32: {
      const auto* p = reinterpret_cast<const uint32_t*>(row);
      if (xs != nullptr) {
        for (int i = 0; i < n; ++i) out[i] = (p[xs[i]] & 0xFFFFFF) | alpha;
      } else {
        p += x;
        for (int i = 0; i < n; ++i) out[i] = (p[i] & 0xFFFFFF) | alpha;
      }
      break;
    }
    case Format::Bgr24Up: {
      auto at = [row](int column) {
        const uint8_t* p = row + 3 * column;
        return (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      };
      if (xs != nullptr) {
        for (int i = 0; i < n; ++i) out[i] = at(xs[i]) | alpha;
      } else if (n > 0) {
        // Four pixels from three words: B0 G0 R0 B1 | G1 R1 B2 G2 | R2 B3 G3 R3.
        const uint8_t* p = row + 3 * x;
        int i = 0;
        for (; i + 4 <= n; i += 4, p += 12) {
          // Bytes 01 02 03 04 | 05 06 07 08 load as 0x04030201 and 0x08070605. The first pixel is
          // 0x030201; the second joins 04 from the first word with 0x0605 from the next, giving
          // 0x060504. memcpy is used because row + 3 * x need not lie on a word boundary.
          uint32_t w[3];
          std::memcpy(w, p, 12);
          out[i] = (w[0] & 0xFFFFFF) | alpha;
          out[i + 1] = (w[0] >> 24 | (w[1] & 0xFFFF) << 8) | alpha;
          out[i + 2] = (w[1] >> 16 | (w[2] & 0xFF) << 16) | alpha;
          out[i + 3] = (w[2] >> 8) | alpha;
        }
        // The last one to three pixels are read bytewise, since another 12-byte load would run
        // past the requested pixels and perhaps the row.
        for (; i < n; ++i) out[i] = at(x + i) | alpha;
      }
      break;
    }
    case Format::Mono8:
      if (xs != nullptr) {
        for (int i = 0; i < n; ++i) out[i] = (row[xs[i]] ? 0xFFFFFFu : 0u) | alpha;
      } else {
        for (int i = 0; i < n; ++i) out[i] = (row[x + i] ? 0xFFFFFFu : 0u) | alpha;
      }
      break;
  }
}

void WriteRow(const Surface& s, int y, int x, int n, const uint32_t* rgb) {
  uint8_t* row = s.Row(y);
  switch (s.format) {
    case Format::Xrgb32: {
      auto* p = reinterpret_cast<uint32_t*>(row) + x;
      for (int i = 0; i < n; ++i) p[i] = 0xFF000000u | (rgb[i] & 0xFFFFFF);
      break;
    }
    case Format::Bgr24Up: {
      if (n <= 0) break;
      // Four pixels into three words (the layout ReadRow takes apart).
      uint8_t* p = row + 3 * x;
      int i = 0;
      for (; i + 4 <= n; i += 4, p += 12) {
        // The masks matter: a top byte left in a, b or c would be ORed into the blue byte of the
        // pixel after it.
        const uint32_t a = rgb[i] & 0xFFFFFF, b = rgb[i + 1] & 0xFFFFFF, c = rgb[i + 2] & 0xFFFFFF,
                       d = rgb[i + 3] & 0xFFFFFF;
        const uint32_t w0 = a | b << 24, w1 = b >> 8 | c << 16, w2 = c >> 16 | d << 8;
        std::memcpy(p, &w0, 4);
        std::memcpy(p + 4, &w1, 4);
        std::memcpy(p + 8, &w2, 4);
      }
      for (; i < n; ++i, p += 3) {
        p[0] = static_cast<uint8_t>(rgb[i]);
        p[1] = static_cast<uint8_t>(rgb[i] >> 8);
        p[2] = static_cast<uint8_t>(rgb[i] >> 16);
      }
      break;
    }
    case Format::Mono8:
      for (int i = 0; i < n; ++i) row[x + i] = ToMono(rgb[i]) ? 1 : 0;
      break;
  }
}

void FillRow(const Surface& s, int y, int x, int n, uint32_t rgb) {
  // Needed before the format cases: the 24-bit one writes its first pixel unconditionally, and a
  // negative n would turn into a huge size_t for memset.
  if (n <= 0) return;
  uint8_t* row = s.Row(y);
  switch (s.format) {
    case Format::Xrgb32:
      std::fill_n(reinterpret_cast<uint32_t*>(row) + x, n, 0xFF000000u | (rgb & 0xFFFFFF));
      break;
    case Format::Bgr24Up: {
      // One pixel, then the filled part copied onto the rest, doubling.
      uint8_t* p = row + 3 * x;
      p[0] = static_cast<uint8_t>(rgb);
      p[1] = static_cast<uint8_t>(rgb >> 8);
      p[2] = static_cast<uint8_t>(rgb >> 16);
      const std::size_t total = std::size_t{3} * static_cast<std::size_t>(n);
      // For five pixels (15 bytes) the copies are 3, 6 and then 3 bytes, the last one cut by the
      // min. A chunk is at most `done` long, so source and target never overlap, as memcpy
      // requires.
      for (std::size_t done = 3; done < total;) {
        const std::size_t chunk = std::min(done, total - done);
        std::memcpy(p + done, p, chunk);
        done += chunk;
      }
      break;
    }
    case Format::Mono8:
      std::memset(row + x, ToMono(rgb) ? 1 : 0, static_cast<std::size_t>(n));
      break;
  }
}

std::shared_ptr<BitmapData> NewBitmapData(Format format, int width, int height) {
  // Keeps every size and offset well inside int and the allocation sane.
  constexpr int kMaxSide = 32767;
  constexpr std::size_t kMaxBytes = std::size_t{1} << 30;
  // A null result covers both bad sides and too many bytes. The byte limit is still needed after
  // the side limit: 32767 x 32767 at four bytes a pixel would come to almost 4 GiB.
  if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return nullptr;
  std::ptrdiff_t stride = 0;
  switch (format) {
    case Format::Xrgb32: stride = std::ptrdiff_t{width} * 4; break;
    // Rows are padded to a multiple of four bytes: a width of 5 takes 15 bytes, rounded up to 16,
    // and in Mono8 takes 8.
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

// Turns an optional region into rectangles cut to the surface; a null clip means the whole
// surface. The row painters have no bounds checks of their own and rely on this cut. An invalid
// surface, or a region that misses it, leaves no rectangles. Those of a QRegion do not overlap, so
// an XOR or NOT touches a pixel once.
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

// Codes other than R2_XORPEN and R2_NOT act as a plain copy. R2_NOT ignores src, and the masks
// keep the inverted or combined top byte out of the result.
uint32_t ApplyRop2(uint32_t dst, uint32_t src, int rop) {
  switch (rop) {
    case R2_XORPEN: return (dst ^ src) & 0xFFFFFF;
    case R2_NOT: return ~dst & 0xFFFFFF;
    default: return src;
  }
}

void PlotAny(const Surface& s, int x, int y, uint32_t rgb, int rop) {
  // Reduced before the raster operation, so that XOR combines two mono values instead of a shade
  // that Put would reduce only afterwards.
  if (s.format == Format::Mono8) rgb = ToMono(rgb);
  s.Put(x, y, rop == R2_COPYPEN ? rgb : ApplyRop2(s.Get(x, y), rgb, rop));
}

namespace {

// The pattern is an 8 x 8 tile fixed to the surface's origin; masking with 7 also wraps negative
// coordinates properly. The forward diagonal has x equal to y, the backward one runs from (7, 0)
// to (0, 7). An unknown hatch sets no bits.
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

// The C++ remainder takes the sign of v: -1 % 8 is -1, which becomes 7 here, so a pattern repeats
// evenly to the left of and above zero. m must be positive.
int PositiveMod(int v, int m) {
  int r = v % m;
  return r < 0 ? r + m : r;
}

}  // namespace

// Returns false where the destination must stay as it is: the gaps of a transparent hatch, a
// missing pattern, or a kind that paints nothing. `out` is to be used only after true.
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
      // In a mono pattern the set pixels take the background colour and the clear ones the
      // foreground; a colour pattern is used as it is.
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

// Hands out a cleared mask, normally over one buffer per thread that grows and is reused, so that
// a shape needs no new allocation. The buffer is resized only while not busy, because moving it
// would leave a living mask pointing at freed memory.
Coverage NewCoverage(const QRect& area) {
  Coverage cov;
  cov.origin = area.topLeft();
  if (area.isEmpty()) return cov;
  struct Store {
    std::vector<uchar> bytes;
    bool busy = false;
  };
  thread_local Store store;
  const int stride = (area.width() + 3) & ~3;
  const std::size_t size = static_cast<std::size_t>(stride) * static_cast<std::size_t>(area.height());
  if (store.busy) {
    // Another coverage of this thread is alive: this one gets its own image.
    cov.mask = QImage(area.size(), QImage::Format_Alpha8);
    cov.mask.fill(0);
    return cov;
  }
  if (store.bytes.size() < size) store.bytes.resize(size);
  std::memset(store.bytes.data(), 0, size);
  store.busy = true;
  cov.mask = QImage(store.bytes.data(), area.width(), area.height(), stride, QImage::Format_Alpha8);
  // A shared_ptr holding null still runs its deleter, so the buffer is released when the last copy
  // of the coverage goes. A mask copied out without its lease would have its pixels overwritten by
  // the next shape.
  cov.lease = std::shared_ptr<void>(nullptr, [s = &store](void*) { s->busy = false; });
  return cov;
}

// Returns a painter kept between calls while the surface's memory, size and stride stay the same.
// The format is not compared, and the image is opened as RGB32, so the surface must be Xrgb32.
QPainter& DirectPainter::Begin(const Surface& s, const ClipRects& clip) {
  const bool whole = clip.Rects().size() == 1 && clip.Rects().front() == QRect(0, 0, s.width, s.height);
  // A painter whose clipping was turned off does not clip again as a fresh
  // one would: a clipped painter that is to paint everywhere starts anew.
  if (!painter_ || bits_ != s.bits || width_ != s.width || height_ != s.height || stride_ != s.stride ||
      (whole && clipped_)) {
    Reset();
    bits_ = s.bits;
    width_ = s.width;
    height_ = s.height;
    stride_ = s.stride;
    // This image wraps the surface's own memory without copying it, which is why painting shows up
    // there directly.
    image_ = QImage(s.bits, s.width, s.height, static_cast<qsizetype>(s.stride), QImage::Format_RGB32);
    painter_ = std::make_unique<QPainter>(&image_);
    // Only opaque colours come this way: copying them is what blending would
    // give, without the blend.
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
  }
  // The clip is set again only when it changed (shapes of a map cell share one).
  if (!whole && (!clipped_ || clipRects_ != clip.Rects())) {
    clipped_ = true;
    clipRects_ = clip.Rects();
    QRegion region;
    // setRects expects sorted rectangles that do not overlap; they qualify because ClipRects takes
    // them from a QRegion in order.
    region.setRects(clipRects_.data(), static_cast<int>(clipRects_.size()));
    painter_->setClipRegion(region);
  }
  return *painter_;
}

void DirectPainter::Reset() {
  // The painter must end first: it is still active on image_, which is replaced below.
  painter_.reset();
  clipped_ = false;
  image_ = QImage();
  bits_ = nullptr;
  width_ = height_ = 0;
  stride_ = 0;
}

namespace {

// Paints n pixels of row y from x with a paint source and a line raster
// operation.
void PaintSpan(const Surface& s, int y, int x, int n, const PaintSource& src, int rop) {
  // The two branches before the general loop are shortcuts for solid colours and must give the
  // same pixels as it does.
  if (src.kind == Brush::Kind::Solid && rop == R2_COPYPEN) {
    FillRow(s, y, x, n, src.rgb);
    return;
  }
  if (src.kind == Brush::Kind::Solid && s.format == Format::Xrgb32) {
    auto* p = reinterpret_cast<uint32_t*>(s.Row(y)) + x;
    const uint32_t c = src.rgb;
    for (int i = 0; i < n; ++i) p[i] = 0xFF000000u | ApplyRop2(p[i] & 0xFFFFFF, c, rop);
    return;
  }
  for (int i = x; i < x + n; ++i) {
    uint32_t c;
    // Skipping leaves the old pixel in place, which is how a transparent hatch lets the background
    // show through.
    if (!src.At(i, y, c)) continue;
    if (s.format == Format::Mono8) c = ToMono(c);
    s.Put(i, y, rop == R2_COPYPEN ? c : ApplyRop2(s.Get(i, y), c, rop));
  }
}

}  // namespace

// Cuts the area to each clip rectangle before painting, as PaintSpan does no clipping. QRect's
// bottom() is the last row inside, hence the <= in the loop.
void PaintRect(const Surface& s, const ClipRects& clip, const QRect& area, const PaintSource& src, int rop) {
  for (const QRect& r : clip.Rects()) {
    const QRect part = r & area;
    if (part.isEmpty()) continue;
    for (int y = part.top(); y <= part.bottom(); ++y) PaintSpan(s, y, part.left(), part.width(), src, rop);
  }
}

// Uses the mask as a yes-or-no test, without blending. An empty shape arrives as a null mask and
// paints nothing.
void ApplyCoverage(const Surface& s, const ClipRects& clip, const Coverage& cov, const PaintSource& src, int rop) {
  if (cov.mask.isNull() || src.kind == Brush::Kind::Null || src.kind == Brush::Kind::None) return;
  const QRect area(cov.origin, cov.mask.size());
  for (const QRect& r : clip.Rects()) {
    const QRect part = r & area;
    if (part.isEmpty()) continue;
    // Mask columns, with `to` one past the last because right() is inclusive: with the origin at x
    // = 10 and a part from 12 to 14, from is 2 and to is 5.
    const int from = part.left() - cov.origin.x(), to = part.right() - cov.origin.x() + 1;
    for (int y = part.top(); y <= part.bottom(); ++y) {
      const uchar* m = cov.mask.constScanLine(y - cov.origin.y());
      // Runs of covered pixels (alpha >= 128), each painted as one span.
      for (int i = from; i < to;) {
        while (i < to && m[i] < 128) ++i;
        const int start = i;
        while (i < to && m[i] >= 128) ++i;
        // The test fails when the row ends in uncovered pixels and no run was found.
        if (i > start) PaintSpan(s, y, cov.origin.x() + start, i - start, src, rop);
      }
    }
  }
}

}  // namespace plat::draw::detail

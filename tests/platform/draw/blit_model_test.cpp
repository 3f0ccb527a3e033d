// Blits and fills over every pair of pixel formats, checked pixel by pixel
// against a plain model of their rules: nearest-pixel stretching, the
// monochrome/colour conversions, the colour key, the raster operations,
// clipping to the target, the clip region and the source's edges, and
// blits within one surface that read the pixels as they were.
#include <gtest/gtest.h>

#include <QImage>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "draw_test_util.h"
#include "platform/draw/qt_surface.h"

namespace plat::draw {
namespace {

using namespace testing;

// Fills small surfaces of five kinds with repeatable pictures, runs real blits and fills on them,
// and compares the resulting pixels with ones worked out by simple loops. A Picture owns a surface
// and its DC. A Blit is one request that goes both to Model, which computes the expected pixels
// from a snapshot, and to DoBlit, which picks the DC call. The snapshot has to be taken before the
// drawing, because the target changes in place. Colours set on the DCs must be the ones handed to
// Model, or the monochrome conversions would disagree.
enum class Kind { Compatible, Dib, Mono, Image, ArgbImage };
constexpr Kind kKinds[] = {Kind::Compatible, Kind::Dib, Kind::Mono, Kind::Image, Kind::ArgbImage};

const char* Name(Kind k) {
  switch (k) {
    case Kind::Compatible: return "compatible";
    case Kind::Dib: return "dib";
    case Kind::Mono: return "mono";
    case Kind::Image: return "image";
    case Kind::ArgbImage: return "argb-image";
  }
  return "?";
}

// A surface of one kind filled with a fixed pseudo-random picture.
struct Picture {
  Kind kind;
  int width, height;
  // Declared ahead of dc so that it is destroyed after it: the DC is made from a raw pointer to
  // this image.
  std::unique_ptr<QImage> image;  // image kinds
  std::unique_ptr<DC> dc;
  // Stays empty for the image kinds, which is how the blit test decides where to read the pixels
  // from.
  Bitmap bitmap;

  Picture(Kind k, int w, int h, uint32_t seed) : kind(k), width(w), height(h) {
    switch (k) {
      case Kind::Compatible: {
        Canvas c(w, h);
        dc = std::move(c.dc);
        bitmap = c.bitmap;
        break;
      }
      case Kind::Dib: {
        Canvas c(w, h, kWhite, true);
        dc = std::move(c.dc);
        bitmap = c.bitmap;
        break;
      }
      case Kind::Mono:
        dc = DC::CreateMemory();
        bitmap = Bitmap::CreateMonochrome(w, h);
        dc->SelectBitmap(bitmap);
        break;
      case Kind::Image:
      case Kind::ArgbImage:
        image = std::make_unique<QImage>(
            w, h, k == Kind::Image ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied);
        image->fill(0);
        dc = CreateImageDC(image.get());
        break;
    }
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        seed = seed * 1103515245u + 12345u;
        // A few colours, so that keys and background colours occur often.
        static constexpr COLORREF kPalette[] = {RGB(255, 255, 255), RGB(0, 0, 0),    RGB(200, 30, 90),
                                                RGB(10, 220, 40),   RGB(70, 80, 250), RGB(255, 153, 255)};
        // The index comes from the higher bits because the low bits of such a generator repeat in
        // short cycles. The same seed gives the same picture, so a failure can be repeated.
        dc->SetPixel(x, y, kPalette[(seed >> 16) % 6]);
      }
    }
    if (k == Kind::ArgbImage) {
      // Pixels drawn by Qt may carry any alpha; blits write them opaque.
      for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(image->scanLine(y));
        // Only even columns lose the top alpha bit, 0xFF becoming 0x7F, and the colour bits stay.
        // The blit test counts on odd columns starting opaque.
        for (int x = 0; x < w; x += 2) row[x] &= 0x7FFFFFFFu;
      }
    }
  }
  bool Mono() const { return kind == Kind::Mono; }
  std::vector<COLORREF> Pixels() const {
    std::vector<COLORREF> out;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) out.push_back(dc->GetPixel(x, y));
    return out;
  }
  // Every 32-bit pixel of an image kind is opaque.
  bool AllOpaque() const {
    // Bitmap kinds have no image to inspect and pass unchecked.
    if (!image) return true;
    for (int y = 0; y < height; ++y) {
      const auto* row = reinterpret_cast<const uint32_t*>(image->constScanLine(y));
      for (int x = 0; x < width; ++x) {
        if ((row[x] >> 24) != 0xFF) return false;
      }
    }
    return true;
  }
};

// The channel sum decides, with 384 as the first white value: RGB(200, 30, 90) sums to 320 and
// turns black, RGB(70, 80, 250) sums to 400 and turns white.
COLORREF Nearest(COLORREF c) {
  return ((c & 0xFF) + (c >> 8 & 0xFF) + (c >> 16 & 0xFF)) >= 384 ? kWhite : kBlack;
}

struct Blit {
  int x, y, w, h, sx, sy, sw, sh;
  uint32_t rop = SRCCOPY;
  bool keyed = false;
  // One of the palette colours in Picture, so keyed blits do meet pixels to skip.
  COLORREF key = RGB(255, 153, 255);
};

// What the blit leaves in the target, from the pixels before it.
std::vector<COLORREF> Model(const std::vector<COLORREF>& before, const Picture& dst, const std::vector<COLORREF>& src,
                            const Picture& source, const Blit& b, COLORREF srcBk, COLORREF dstText, COLORREF dstBk,
                            const RECT* clip) {
  // Results go into a copy, so reads from src never see a pixel already written, even when the
  // caller passes one vector as both before and src.
  std::vector<COLORREF> out = before;
  for (int y = 0; y < dst.height; ++y) {
    for (int x = 0; x < dst.width; ++x) {
      if (x < b.x || x >= b.x + b.w || y < b.y || y >= b.y + b.h) continue;
      if (clip && (x < clip->left || x >= clip->right || y < clip->top || y >= clip->bottom)) continue;
      // Multiplying before dividing picks the nearest source pixel: for 5 columns stretched to 13,
      // x = 2 gives 10 / 13 = 0 and x = 3 gives 15 / 13 = 1. The offset counts from the blit's own
      // corner, so clipping never shifts the picture.
      const int sx = b.sx + (x - b.x) * b.sw / b.w, sy = b.sy + (y - b.y) * b.sh / b.h;
      // A target pixel whose source lies outside the picture keeps its old colour. With sx = -1
      // and 4 columns stretched to 9, the first three target columns are left alone.
      if (sx < 0 || sy < 0 || sx >= source.width || sy >= source.height) continue;
      COLORREF c = src[static_cast<std::size_t>(sy * source.width + sx)];
      // The key is compared with the source's own colour, before any conversion.
      if (b.keyed && c == b.key) continue;
      if (source.Mono() && !dst.Mono()) c = c == kWhite ? dstBk : dstText;
      // Only an exact match with the source's background colour turns white; brightness plays no
      // part, so a white source pixel turns black under any other background.
      if (!source.Mono() && dst.Mono()) c = c == srcBk ? kWhite : kBlack;
      COLORREF& d = out[static_cast<std::size_t>(y * dst.width + x)];
      // The operation combines the converted colour with the target's old one, so conversion has
      // to come first.
      switch (b.rop) {
        case SRCAND: c &= d; break;
        case SRCPAINT: c |= d; break;
        case SRCINVERT: c ^= d; break;
        default: break;
      }
      d = dst.Mono() ? Nearest(c) : c;
    }
  }
  return out;
}

// The request's shape selects the entry point: a key goes to TransparentBlt, which takes no rop,
// equal sizes go to BitBlt, and the rest to StretchBlt.
bool DoBlit(DC& dc, const DC& source, const Blit& b) {
  if (b.keyed) return dc.TransparentBlt(b.x, b.y, b.w, b.h, source, b.sx, b.sy, b.sw, b.sh, b.key);
  if (b.sw == b.w && b.sh == b.h) return dc.BitBlt(b.x, b.y, b.w, b.h, source, b.sx, b.sy, b.rop);
  return dc.StretchBlt(b.x, b.y, b.w, b.h, source, b.sx, b.sy, b.sw, b.sh, b.rop);
}

std::string Describe(Kind from, Kind to, const Blit& b, bool clipped) {
  return std::string(Name(from)) + " -> " + Name(to) + " at " + std::to_string(b.x) + "," + std::to_string(b.y) +
         " size " + std::to_string(b.w) + "x" + std::to_string(b.h) + " from " + std::to_string(b.sx) + "," +
         std::to_string(b.sy) + " " + std::to_string(b.sw) + "x" + std::to_string(b.sh) + " rop " +
         std::to_string(b.rop) + (b.keyed ? " keyed" : "") + (clipped ? " clipped" : "");
}

TEST(BlitModel, EveryFormatPairRopStretchKeyAndClip) {
  const Blit blits[] = {
      {0, 0, 13, 9, 0, 0, 13, 9},                    // whole surface
      {2, 1, 7, 5, 3, 2, 7, 5},                      // inside, shifted
      {-3, -2, 9, 6, 1, 0, 9, 6},                    // hanging over the target's top left
      {9, 6, 8, 8, 0, 0, 8, 8},                      // over the target's bottom right
      {1, 1, 6, 4, -2, -1, 6, 4},                    // reading from before the source
      {1, 1, 8, 6, 8, 5, 8, 6},                      // reading past the source's end
      {0, 0, 13, 9, 0, 0, 5, 3},                     // stretched up
      {1, 2, 5, 3, 0, 0, 13, 9},                     // shrunk
      {2, 0, 9, 9, -1, 1, 4, 11},                    // stretched and shrunk, past the source
      {0, 0, 13, 9, 0, 0, 13, 9, SRCAND},
      {2, 1, 7, 5, 3, 2, 7, 5, SRCPAINT},
      {-3, -2, 9, 6, 1, 0, 9, 6, SRCINVERT},
      {0, 0, 13, 9, 0, 0, 6, 4, SRCAND},             // stretched AND
      {1, 0, 11, 8, 0, 1, 11, 8, SRCCOPY, true},     // colour key
      {0, 0, 13, 9, 0, 0, 7, 5, SRCCOPY, true},      // colour key, stretched
  };
  // Right and bottom are exclusive: columns 2 to 9 and rows 1 to 6 stay drawable, leaving a margin
  // on each side that must not change.
  const RECT clip{2, 1, 10, 7};
  uint32_t seed = 1;
  for (Kind from : kKinds) {
    for (Kind to : kKinds) {
      for (const Blit& b : blits) {
        for (bool clipped : {false, true}) {
          // Each picture takes its own seed, so source and target differ and a blit that did
          // nothing would show.
          Picture source(from, 13, 9, seed++), target(to, 13, 9, seed++);
          // These are palette colours, so the match with the background occurs often, and text and
          // background differ, so swapping them would show.
          source.dc->SetBkColor(RGB(200, 30, 90));
          target.dc->SetTextColor(RGB(70, 80, 250));
          target.dc->SetBkColor(RGB(10, 220, 40));
          if (clipped) target.dc->IntersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
          // The model reads the pixels without the clip in the way.
          auto plain = [](const Picture& s) {
            std::vector<COLORREF> out;
            for (int y = 0; y < s.height; ++y)
              for (int x = 0; x < s.width; ++x) {
                // An image word holds red above green above blue, while RGB takes red first:
                // 0x7FC81E5A becomes RGB(200, 30, 90). The raw word is read so that alpha does not
                // alter the colour.
                const uint32_t word =
                    s.image ? reinterpret_cast<const uint32_t*>(s.image->constScanLine(y))[x] : 0;
                out.push_back(s.bitmap ? s.bitmap.GetPixel(x, y)
                                       : RGB(word >> 16 & 0xFF, word >> 8 & 0xFF, word & 0xFF));
              }
            return out;
          };
          const std::vector<COLORREF> src = plain(source), before = plain(target);
          const std::vector<COLORREF> want = Model(before, target, src, source, b, RGB(200, 30, 90),
                                                   RGB(70, 80, 250), RGB(10, 220, 40), clipped ? &clip : nullptr);
          ASSERT_TRUE(DoBlit(*target.dc, *source.dc, b)) << Describe(from, to, b, clipped);
          const std::vector<COLORREF> got = plain(target);
          for (std::size_t i = 0; i < got.size(); ++i) {
            ASSERT_EQ(got[i], want[i]) << Describe(from, to, b, clipped) << " at " << i % 13 << "," << i / 13;
          }
          // Pixels the blit left alone may keep their alpha; pixels it wrote are opaque.
          if (to == Kind::ArgbImage) {
            for (int y = 0; y < 9; ++y) {
              for (int x = 0; x < 13; ++x) {
                const std::size_t i = static_cast<std::size_t>(y * 13 + x);
                const bool hidden =
                    (reinterpret_cast<const uint32_t*>(target.image->constScanLine(y))[x] >> 24) != 0xFF;
                // Odd columns started opaque, so a lower alpha there can only come from the blit.
                if (hidden && x % 2 != 0) ADD_FAILURE() << "alpha appeared at " << x << "," << y;
                // Even columns may stay translucent only if untouched. A changed colour proves a
                // write; a pixel rewritten with its old colour cannot be told apart and passes.
                if (hidden && got[i] != before[i]) ADD_FAILURE() << "written without alpha at " << x << "," << y;
              }
            }
          } else {
            EXPECT_TRUE(target.AllOpaque()) << Describe(from, to, b, clipped);
          }
        }
      }
    }
  }
}

TEST(BlitModel, WithinOneSurfaceReadsThePixelsAsTheyWere) {
  // Moves by one pixel and by several in each direction, as when a view
  // scrolls its own picture, and a stretched copy onto itself.
  const Blit blits[] = {
      {1, 0, 12, 9, 0, 0, 12, 9},  {0, 0, 12, 9, 1, 0, 12, 9},  {0, 1, 13, 8, 0, 0, 13, 8},
      {0, 0, 13, 8, 0, 1, 13, 8},  {3, 2, 10, 7, 0, 0, 10, 7},  {0, 0, 10, 7, 3, 2, 10, 7},
      {0, 0, 13, 9, 2, 2, 6, 4},   {2, 1, 9, 6, 0, 0, 9, 6, SRCINVERT},
  };
  for (Kind kind : kKinds) {
    for (const Blit& b : blits) {
      Picture s(kind, 13, 9, 77);
      const std::vector<COLORREF> before = s.Pixels();
      const std::vector<COLORREF> want =
          Model(before, s, before, s, b, RGB(255, 255, 255), RGB(0, 0, 0), RGB(255, 255, 255), nullptr);
      // The same DC is source and target. In the first blit each column moves right by one;
      // copying left to right without care would smear column 0 across the row.
      ASSERT_TRUE(DoBlit(*s.dc, *s.dc, b)) << Describe(kind, kind, b, false);
      EXPECT_EQ(s.Pixels(), want) << Describe(kind, kind, b, false);
    }
  }
}

TEST(FillModel, SolidAndHatchFillsOverEveryFormatWithAClip) {
  struct Case {
    RECT rect;
    bool clipped;
  };
  // The rectangles cover the whole surface, hang over its corners, and end with one of zero width,
  // for which FillRect must succeed and draw nothing.
  const Case cases[] = {{{0, 0, 13, 9}, false}, {{-5, -5, 4, 3}, false}, {{3, 2, 40, 40}, false},
                        {{1, 1, 12, 8}, true},  {{5, 5, 5, 9}, false}};
  const RECT clip{2, 1, 10, 7};
  const Brush brushes[] = {Brush::Solid(RGB(200, 30, 90)), Brush::Solid(RGB(250, 250, 250)),
                           Brush::Hatch(HS_DIAGCROSS, RGB(10, 220, 40))};
  for (Kind kind : kKinds) {
    for (const Case& k : cases) {
      for (const Brush& brush : brushes) {
        for (int mode : {OPAQUE, TRANSPARENT}) {
          Picture s(kind, 13, 9, 5);
          s.dc->SetBkColor(RGB(70, 80, 250));
          s.dc->SetBkMode(mode);
          // Read before the clip is set, since Pixels goes through the DC.
          std::vector<COLORREF> want = s.Pixels();
          if (k.clipped) s.dc->IntersectClipRect(clip.left, clip.top, clip.right, clip.bottom);
          for (int y = 0; y < 9; ++y) {
            for (int x = 0; x < 13; ++x) {
              if (x < k.rect.left || x >= k.rect.right || y < k.rect.top || y >= k.rect.bottom) continue;
              if (k.clipped && (x < clip.left || x >= clip.right || y < clip.top || y >= clip.bottom)) continue;
              COLORREF c = brush.Color();
              // A pixel is on a hatch line when x - y is a multiple of 8 or x + y leaves 7, as at
              // (3, 3) and (3, 4). The pattern is anchored to the surface, not the rectangle. Off
              // the lines, TRANSPARENT keeps the old pixel and OPAQUE paints the background
              // colour.
              if (brush.GetKind() == Brush::Kind::Hatch && ((x - y) & 7) != 0 && ((x + y) & 7) != 7) {
                if (mode == TRANSPARENT) continue;
                c = RGB(70, 80, 250);
              }
              // Fills reach a monochrome surface by brightness, unlike blits, which compare with
              // the background colour.
              want[static_cast<std::size_t>(y * 13 + x)] = kind == Kind::Mono ? Nearest(c) : c;
            }
          }
          ASSERT_TRUE(s.dc->FillRect(k.rect, brush));
          // The clip comes off first so that Pixels can read the whole surface.
          s.dc->SelectClipRgn(Region());
          EXPECT_EQ(s.Pixels(), want) << Name(kind) << " rect " << k.rect.left << "," << k.rect.top << " mode "
                                      << mode;
          // The alpha image is exempt because its even columns start translucent and a fill may
          // not reach them.
          EXPECT_TRUE(kind == Kind::ArgbImage || s.AllOpaque()) << Name(kind);
        }
      }
    }
  }
}

}  // namespace
}  // namespace plat::draw

// The skinned frame's geometry: growth, hit codes, size limits, region.
#include "app/frame/frame_shape.h"

#include <algorithm>

#include "app/ui/dialogs/window_shape.h"
#include "app/ui/skin/skin_data.h"
#include "platform/draw/dc.h"

namespace {

// One axis of a sizing drag: moves the dragged side by `offset`, then keeps
// the extent between `minimum` and `maximum` by placing the dragged side
// that far from the fixed one.
void SizeAxis(int32_t& low, int32_t& high, bool lowDragged, bool highDragged, int offset, int minimum, int maximum) {
  // An axis with no dragged side is left alone: the offset is dropped and clampTo changes nothing.
  // With low 100 and high 1000, a low side dragged by 300 comes to 400; the extent of 600 is under
  // 800, so low goes back to 200.
  if (lowDragged) low += offset;
  if (highDragged) high += offset;
  const auto clampTo = [&](int extent) {
    if (lowDragged) {
      low = high - extent;
    } else if (highDragged) {
      high = low + extent;
    }
  };
  // The maximum is applied last, so it wins when it is smaller than the minimum: a work area 700
  // wide gives 700, not 800. A maximum of 0 means no upper limit.
  if (high - low < minimum) clampTo(minimum);
  if (maximum > 0 && high - low > maximum) clampTo(maximum);
}

}  // namespace

FrameGrowth CustomFrameGrowth(const RECT& frameRect, int clientWidth, int clientHeight) {
  return FrameGrowth{clientWidth - RectWidth(frameRect), clientHeight - RectHeight(frameRect)};
}

FrameGrowth StandardFrameGrowth(int clientWidth, int clientHeight, int sizeX, int sizeY, int borderWidth,
                                int borderHeight, int captionHeight) {
  // The client size is first turned into the outer window size, as sizeX and sizeY are compared
  // with that: client width 1000 with borders of 4 and sizeX 808 gives dx 200.
  return FrameGrowth{clientWidth + 2 * borderWidth - sizeX, clientHeight + 2 * borderHeight + captionHeight - sizeY};
}

POINT GrownPosition(int x, int y, int fixX, int fixY, FrameGrowth growth) {
  return POINT{x + fixX * growth.dx, y + fixY * growth.dy};
}

// Neighbouring parts must grow by the same amounts or gaps open between them. With dx 200, a top
// edge at 20..780 becomes 20..980 and the corner at 780..800 becomes 980..1000, so they still
// meet. Part 0 takes the default and stays where it is.
RECT GrownFramePart(int part, const RECT& base, FrameGrowth g) {
  RECT r = base;
  switch (part) {
    case 1: r.right += g.dx; break;                  // top edge widens
    case 2: r.left += g.dx, r.right += g.dx; break;  // top-right corner moves right
    case 3: r.bottom += g.dy; break;                 // left edge lengthens
    case 4:                                          // right edge lengthens and moves right
      r.left += g.dx, r.right += g.dx;
      r.bottom += g.dy;
      break;
    case 5: r.top += g.dy, r.bottom += g.dy; break;  // bottom-left corner moves down
    case 6:                                          // bottom edge widens and moves down
      r.right += g.dx;
      r.top += g.dy, r.bottom += g.dy;
      break;
    case 7:  // bottom-right corner moves both ways
      r.left += g.dx, r.right += g.dx;
      r.top += g.dy, r.bottom += g.dy;
      break;
    default: break;
  }
  return r;
}

// Corners are tested before edges, since their zones overlap. The left and top edges are 4 pixels
// deep, the right and bottom ones 5; the top-left corner is a 5 by 5 square without its inner
// pixel (4, 4).
int FrameEdgeHit(POINT p, int w, int h) {
  if (p.x < 0 || p.y < 0 || p.x >= w || p.y >= h) return 0;
  const bool nearRight = p.x >= w - 5, nearBottom = p.y >= h - 5;
  if ((p.x < 4 && p.y < 5) || (p.x < 5 && p.y < 4)) return kHitTopLeft;
  if (nearRight && p.y < 5) return kHitTopRight;
  if (p.x < 5 && nearBottom) return kHitBottomLeft;
  if (nearRight && nearBottom) return kHitBottomRight;
  if (p.x < 4) return kHitLeft;
  if (p.y < 4) return kHitTop;
  if (nearRight) return kHitRight;
  if (nearBottom) return kHitBottom;
  return 0;
}

int SwitchButtonHalf(POINT p, const RECT& b, int split) {
  if (!PointInRect(b, p)) return 0;
  if (split != 0) {
    // For a button with top 100 and height 60 the middle is 130: y up to 128 is the first half,
    // 129 belongs to neither, and 130 onwards is the second.
    const int middle = b.top + RectHeight(b) / 2;
    return p.y < middle - 1 ? 1 : p.y >= middle ? 2 : 0;
  }
  const int middle = b.left + RectWidth(b) / 2;
  return p.x < middle - 1 ? 1 : p.x >= middle ? 2 : 0;
}

int FrameHitCode(POINT client, int clientWidth, int clientHeight, bool customFrame, bool overButton, bool overSwitch,
                 bool tooltipHasTool) {
  if (customFrame) {
    // The edge goes before the buttons, so a button that reaches into the border does not block
    // resizing there.
    if (const int edge = FrameEdgeHit(client, clientWidth, clientHeight); edge != 0) return edge;
  }
  if (overButton || overSwitch) return kHitButton;
  return customFrame && !tooltipHasTool ? kHitDrag : kHitClient;
}

DraggedSides SidesOfHit(int hitCode) {
  switch (hitCode) {
    case kHitLeft: return {true, false, false, false};
    case kHitRight: return {false, false, true, false};
    case kHitTop: return {false, true, false, false};
    case kHitTopLeft: return {true, true, false, false};
    case kHitTopRight: return {false, true, true, false};
    case kHitBottom: return {false, false, false, true};
    case kHitBottomLeft: return {true, false, false, true};
    case kHitBottomRight: return {false, false, true, true};
    default: return {};
  }
}

int HitOfSizingEdge(int wmsz) {
  // Indexed by the WMSZ_ value, which runs from WMSZ_LEFT (1) to WMSZ_BOTTOMRIGHT (8), so the
  // order of the entries matters; slot 0 only fills the gap.
  static constexpr int kHits[] = {0,          kHitLeft,     kHitRight,      kHitTop,        kHitTopLeft,
                                  kHitTopRight, kHitBottom, kHitBottomLeft, kHitBottomRight};
  return wmsz >= WMSZ_LEFT && wmsz <= WMSZ_BOTTOMRIGHT ? kHits[wmsz] : 0;
}

DraggedSides SidesOfSizingEdge(int wmsz) { return SidesOfHit(HitOfSizingEdge(wmsz)); }

RECT ApplyMinimumSize(RECT r, DraggedSides s) {
  // The sides already stand where they were dragged, hence offset 0 and only the lower limit.
  SizeAxis(r.left, r.right, s.left, s.right, 0, kMinFrameWidth, 0);
  SizeAxis(r.top, r.bottom, s.top, s.bottom, 0, kMinFrameHeight, 0);
  return r;
}

RECT CalcSizingRect(int hitCode, const RECT& window, POINT offset, const RECT& workArea) {
  const DraggedSides s = SidesOfHit(hitCode);
  RECT r = window;
  // The offset counts from the start of the drag, so `window` must be the rectangle at that
  // moment; passing the previous result would add the movement twice. The maximum is kept at 1 or
  // more because SizeAxis takes 0 as no limit.
  SizeAxis(r.left, r.right, s.left, s.right, offset.x, kMinFrameWidth, std::max(1, RectWidth(workArea)));
  SizeAxis(r.top, r.bottom, s.top, s.bottom, offset.y, kMinFrameHeight, std::max(1, RectHeight(workArea)));
  return r;
}

FrameMinMax FrameMinMaxInfo(const RECT& workArea, bool customFrame) {
  FrameMinMax info;
  info.maxSize = plat::draw::Size{RectWidth(workArea), RectHeight(workArea)};
  if (customFrame) {
    info.maxPosition = POINT{workArea.left, workArea.top};
    info.setMaxPosition = true;
  }
  return info;
}

bool FramePartsOfSkin(const CSkinData& skin, FrameParts* parts) {
  // All checks come before the first write, so a false return leaves *parts unchanged.
  if (parts == nullptr || skin.frameParts.size() < 8 || skin.bgImages.size() < 8) return false;
  for (std::size_t i = 0; i < 8; ++i) {
    parts->rects[i] = skin.frameParts[i];
    parts->images[i] = skin.bgImages[i] ? skin.bgImages[i]->image : "";
  }
  return true;
}

plat::draw::Bitmap ComposeFrameBitmap(const FrameParts& parts, FrameGrowth growth, int width, int height) {
  using plat::draw::Bitmap;
  Bitmap canvas = Bitmap::CreateDibSection(width, height);
  if (!canvas) return {};
  const auto dc = plat::draw::DC::CreateMemory();
  dc->SelectBitmap(canvas);
  for (int i = 0; i < 8; ++i) {
    const Bitmap image = Bitmap::LoadBmp(parts.images[static_cast<std::size_t>(i)]);
    // A skipped part stays black, and since only white is cut away, CreateFrameRegion still counts
    // its area as window.
    if (!image) continue;
    const RECT r = GrownFramePart(i, parts.rects[static_cast<std::size_t>(i)], growth);
    const auto source = plat::draw::DC::CreateMemory(dc.get());
    source->SelectBitmap(image);
    dc->StretchBlt(r.left, r.top, RectWidth(r), RectHeight(r), *source, 0, 0, image.Width(), image.Height(), SRCCOPY);
  }
  // Puts an empty bitmap in the canvas's place, so that the DC no longer holds the canvas when the
  // caller reads its pixels.
  dc->SelectBitmap(Bitmap());
  return canvas;
}

plat::draw::Region CreateFrameRegion(const FrameParts& parts, FrameGrowth growth, int width, int height, int* result) {
  using plat::draw::Region;
  if (width <= 0 || height <= 0) {
    if (result != nullptr) *result = kFrameRegionFailed;
    return {};
  }
  Region region = CWindowShape::RegionFromBitmap(ComposeFrameBitmap(parts, growth, width, height), RGB(255, 255, 255));
  // Without a region from the bitmap the window stays a full rectangle rather than losing its
  // shape.
  if (!region) region = Region::Rect(0, 0, width, height);
  const RECT& part0 = parts.rects[0];
  const RECT part7 = GrownFramePart(7, parts.rects[7], growth);
  // White pixels in the middle would otherwise become holes. Part 0 never moves, so its base
  // rectangle serves, while part 7 must be the grown one. With part 0 ending at 20 and part 7
  // starting at 980, the filled span is 19 to 981, overlapping each corner by a pixel.
  region = Region::Combine(region, Region::Rect(part0.right - 1, part0.bottom - 1, part7.left + 1, part7.top + 1), RGN_OR);
  if (result != nullptr) *result = 0;
  return region;
}

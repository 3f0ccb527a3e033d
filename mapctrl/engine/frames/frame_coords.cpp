/*
 * Converts between geographic positions, numbered map frames with their 4 x 4 sub-blocks, and
 * window pixels, and holds the line and colour helpers used when drawing. The table of frame sizes
 * is the base: position to frame number, frame number to rectangle and rectangle to sub-block all
 * go through it. Listing the frames of a view combines these steps, adding a path and a block mask
 * to each entry before sorting by distance. Intermediate sums are made in 64 bits or in double and
 * cut to 32 bits at the end, so extreme input saturates in the rectangles and window points.
 * Nothing is kept between calls.
 */
#include "mapctrl/engine/frames/frame_coords.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include "app/common/geometry.h"

namespace {

// Adding the offsets moves the south-west corner of the world to zero, so frame numbers count up
// from 1 there. They are 64-bit to keep the sums with 32-bit positions from overflowing.
constexpr int64_t kLonOffset = 648000000;  // 180 degrees
constexpr int64_t kLatOffset = 324000000;  // 90 degrees
constexpr double kPi = 3.14159265358979323846;

constexpr FrameKindInfo kKinds[] = {
    {'g', 28125, 18750},       {'h', 28125, 18750},       {'i', 112500, 75000},
    {'j', 450000, 300000},     {'k', 1800000, 1200000},   {'l', 3600000, 2400000},
    {'m', 7200000, 4800000},   {'n', 14400000, 9600000},  {'o', 28800000, 19200000},
    {'p', 115200000, 76800000}, {'q', 460800000, 307200000},
};

int32_t Saturate(int64_t v) {
  return static_cast<int32_t>(
      std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// Truncation toward zero, limited to +-2^62 (NaN gives 0), so that far-off
// positions and degenerate scales never overflow; sums of it and a 32-bit
// value are then cut to 32 bits by Saturate.
int64_t TruncSat(double v) {
  constexpr int64_t kLimit = int64_t{1} << 62;
  if (std::isnan(v)) return 0;
  // The limits are compared as doubles before the cast, since casting a value outside the 64-bit
  // range is undefined.
  if (v >= static_cast<double>(kLimit)) return kLimit;
  if (v <= -static_cast<double>(kLimit)) return -kLimit;
  return static_cast<int64_t>(v);
}

// Window-style intersection test: touching edges do not count.
bool Intersects(const RECT& a, const RECT& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

// A geographic rectangle turned into window orientation (south as top).
RECT NormalizedGeo(const RECT& r) {
  return {std::min(r.left, r.right), std::min(r.top, r.bottom), std::max(r.left, r.right), std::max(r.top, r.bottom)};
}

// Block 1, the south-west one, is the top bit and block 16, the north-east one, is bit 0. A view
// over just the southern half of a frame therefore gives 0xFF00.
uint16_t BlockMask(char kind, uint16_t zx, uint16_t zy, const RECT& viewNorm) {
  uint16_t mask = 0;
  for (int16_t n = 1; n <= 16; ++n) {
    RECT b{};
    GetFrameBlockRect(kind, zx, zy, n, &b);
    // Geographic rectangles have top > bottom, which Intersects would take as empty, so both sides
    // must be normalised first.
    if (Intersects(NormalizedGeo(b), viewNorm)) mask |= static_cast<uint16_t>(0x8000u >> (n - 1));
  }
  return mask;
}

int Sign(__int128 v) { return v > 0 ? 1 : (v < 0 ? -1 : 0); }

}  // namespace

const FrameKindInfo* FindFrameKind(char kind) {
  for (const auto& k : kKinds) {
    if (k.kind == kind) return &k;
  }
  return nullptr;
}

// For kind 'j', position (0, 0) gives zx = 648000000 / 450000 + 1 = 1441 and zy = 324000000 /
// 300000 + 1 = 1081. An unknown kind also returns 0, so a caller has to notice the failure by the
// outputs staying as they were.
int CalcFrameNo(char kind, int32_t lon, int32_t lat, uint16_t* zx, uint16_t* zy) {
  const FrameKindInfo* k = FindFrameKind(kind);
  if (k == nullptr || zx == nullptr || zy == nullptr) return 0;
  *zx = static_cast<uint16_t>((lon + kLonOffset) / k->width + 1);
  *zy = static_cast<uint16_t>((lat + kLatOffset) / k->height + 1);
  return 0;
}

int GetFrameRect(char kind, uint16_t zx, uint16_t zy, RECT* rect) {
  const FrameKindInfo* k = FindFrameKind(kind);
  if (k == nullptr || rect == nullptr) return 0;
  // Reverses CalcFrameNo: zx 1441 of kind 'j' gives 1440 * 450000 - 648000000 = 0 as the western
  // edge. A number of 0 is accepted and gives the frame just outside the world's edge.
  const int64_t west = TruncSat((static_cast<double>(zx) - 1.0) * k->width - static_cast<double>(kLonOffset));
  const int64_t south = TruncSat((static_cast<double>(zy) - 1.0) * k->height - static_cast<double>(kLatOffset));
  rect->left = Saturate(west);
  rect->bottom = Saturate(south);
  // The far edges are built on the already saturated near edges, so left <= right and bottom <=
  // top hold even at the limits of the range.
  rect->right = Saturate(int64_t{rect->left} + k->width);
  rect->top = Saturate(int64_t{rect->bottom} + k->height);
  return 0;
}

int CalcFrameBlock(char kind, int32_t lon, int32_t lat, uint16_t* zx, uint16_t* zy, int16_t* block) {
  if (zx == nullptr || zy == nullptr || block == nullptr) return 5;
  *zx = 0;
  *zy = 0;
  *block = -1;
  CalcFrameNo(kind, lon, lat, zx, zy);
  // The outputs were zeroed above and CalcFrameNo leaves them alone for an unknown kind, so a pair
  // of zeros is how that failure shows here.
  if (*zx == 0 && *zy == 0) return 5;
  RECT r{};
  GetFrameRect(kind, *zx, *zy, &r);
  const int64_t qw = std::llabs(int64_t{r.right} - r.left) / 4;
  const int64_t qh = std::llabs(int64_t{r.top} - r.bottom) / 4;
  // The clamp is needed because quarters are rounded down. For kind 'g' the width 28125 gives
  // quarters of 7031, and an offset of 28124 divides to 4, which must count as column 3. Blocks
  // run eastward, then northward: column 2 in row 1 is block 7.
  const int64_t col = qw > 0 ? std::clamp<int64_t>((int64_t{lon} - r.left) / qw, 0, 3) : 0;
  const int64_t row = qh > 0 ? std::clamp<int64_t>((int64_t{lat} - r.bottom) / qh, 0, 3) : 0;
  *block = static_cast<int16_t>(col + 4 * row + 1);
  return 0;
}

int GetFrameBlockRect(char kind, uint16_t zx, uint16_t zy, int16_t block, RECT* rect) {
  if (rect == nullptr) return 5;
  *rect = RECT{0, 0, 0, 0};
  // Checked separately because GetFrameRect returns 0 for an unknown kind too. The rectangle has
  // already been emptied at this point.
  if (FindFrameKind(kind) == nullptr) return 5;
  GetFrameRect(kind, zx, zy, rect);
  if (block >= 1 && block <= 16) {
    const int64_t qw = std::llabs(int64_t{rect->right} - rect->left) / 4;
    const int64_t qh = std::llabs(int64_t{rect->top} - rect->bottom) / 4;
    // Block 7 gives column 6 % 4 = 2 and row 6 / 4 = 1, matching CalcFrameBlock. Left and bottom
    // must be set before right and top, which are measured from them.
    rect->left = Saturate(rect->left + qw * ((block - 1) % 4));
    rect->bottom = Saturate(rect->bottom + qh * ((block - 1) / 4));
    rect->right = Saturate(rect->left + qw);
    rect->top = Saturate(rect->bottom + qh);
  }
  return 0;
}

int MakeFramePath(char kind, uint16_t zx, uint16_t zy, char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return 5;
  char path[64];
  // Dropping the low four bits of each number puts up to 16 x 16 neighbouring frames in one
  // directory.
  const int n = std::snprintf(path, sizeof path, "%c00\\FRM2\\%04X\\%04X\\%04X%04X.B%cF", kind, static_cast<unsigned>(zx >> 4), static_cast<unsigned>(zy >> 4),
                              static_cast<unsigned>(zx), static_cast<unsigned>(zy), kind);
  // snprintf reports the length without the terminator, so n == size is already too long. The
  // usual path has 31 characters and needs a buffer of 32 bytes.
  if (n < 0 || static_cast<std::size_t>(n) >= size) {
    buffer[0] = '\0';
    return 5;
  }
  std::memcpy(buffer, path, static_cast<std::size_t>(n) + 1);
  return 0;
}

int MakeViewFrameList(char kind, const RECT& view, int& count, std::vector<tagSFRAMEREQ>& list) {
  count = 0;
  const FrameKindInfo* k = FindFrameKind(kind);
  if (k == nullptr) return 0;
  // Upper bound for the walk. The quotient is rounded down and both ends may cut a frame: a view
  // 500000 ms wide at kind 'j' gives 1 + 2 = 3 columns, and it can indeed touch three.
  const int64_t columns = (int64_t{view.right} - view.left) / k->width + 2;
  const int64_t rows = (int64_t{view.top} - view.bottom) / k->height + 2;
  if (columns <= 0 || rows <= 0) return 1;

  std::vector<tagSFRAMEREQ> entries;
  try {
    // Reserving the full bound first means the pushes below do not reallocate, so running out of
    // memory is met here, while list is still untouched.
    entries.reserve(static_cast<std::size_t>(columns * rows));
  } catch (const std::bad_alloc&) {
    return 1;
  } catch (const std::length_error&) {
    return 1;
  }

  // Walk north row by row from the frame holding the south-east corner,
  // each row westward until a frame lies wholly west of the view.
  uint16_t startX = 0, startY = 0;
  CalcFrameNo(kind, view.right, view.bottom, &startX, &startY);
  const RECT viewNorm = NormalizedGeo(view);
  for (int64_t r = 0; r < rows; ++r) {
    const auto zy = static_cast<uint16_t>(startY + r);
    RECT frame{};
    for (int64_t c = 0; c < columns; ++c) {
      const auto zx = static_cast<uint16_t>(startX - c);
      GetFrameRect(kind, zx, zy, &frame);
      if (frame.right <= view.left) break;
      tagSFRAMEREQ e{};
      e.kind = kind;
      e.zx = zx;
      e.zy = zy;
      MakeFramePath(kind, zx, zy, e.path, sizeof e.path);
      e.blockMask = BlockMask(kind, zx, zy, viewNorm);
      entries.push_back(e);
    }
    // All frames of a row share their bottom edge, so the last one computed will do, even if it
    // was the one that ended the row. The test follows the row, so a row that begins exactly at
    // view.top is still listed, with mask 0.
    if (frame.bottom >= view.top) break;
  }

  const auto centreLon = static_cast<int32_t>((int64_t{view.left} + view.right) >> 1);
  const auto centreLat = static_cast<int32_t>((int64_t{view.top} + view.bottom) >> 1);
  // Stable sorting keeps frames at equal distance in walk order, so the same view gives the same
  // list.
  std::stable_sort(entries.begin(), entries.end(), [&](const tagSFRAMEREQ& a, const tagSFRAMEREQ& b) {
    return CompareFrameDistance(a, b, centreLon, centreLat) < 0;
  });
  count = static_cast<int>(entries.size());
  list = std::move(entries);
  return 0;
}

int CompareFrameDistance(const tagSFRAMEREQ& a, const tagSFRAMEREQ& b, int32_t centreLon, int32_t centreLat) {
  // Great-circle distance from the centre to each frame's centre.
  auto distance = [&](const tagSFRAMEREQ& e) {
    RECT r{};
    GetFrameRect(e.kind, e.zx, e.zy, &r);
    const auto lon = static_cast<int32_t>((int64_t{r.left} + r.right) >> 1);
    const auto lat = static_cast<int32_t>((int64_t{r.top} + r.bottom) >> 1);
    return Points2Dist(centreLon, centreLat, lon, lat);
  };
  // Frames are compared by their centres, not their nearest edges, so the frame holding the view's
  // centre usually, but not by rule, comes first.
  const double da = distance(a), db = distance(b);
  if (da < db) return -1;
  if (da > db) return 1;
  return 0;
}

int ConvLonlatToWindow(int32_t lon, int32_t lat, int32_t centreLon, int32_t centreLat, const RECT& window,
                       double scale, int32_t* x, int32_t* y) {
  if (x == nullptr || y == nullptr) return 5;
  // Zoom factor relative to 1:25,000. There k is 1, so 750 ms east is 2.5 and moves 2 pixels
  // right, and 600 ms north is 2.4 and moves 2 pixels up.
  const double k = 25000.0 / scale;
  const int64_t cx = (int64_t{window.left} + window.right) >> 1;
  const int64_t cy = (int64_t{window.top} + window.bottom) >> 1;
  *x = Saturate(cx + TruncSat(static_cast<double>(int64_t{lon} - centreLon) * (k * 1500.0 / 450000.0)));
  *y = Saturate(cy - TruncSat(static_cast<double>(int64_t{lat} - centreLat) * (k * 1200.0 / 300000.0)));
  return 0;
}

int ConvWindowToLonlat(int32_t x, int32_t y, int32_t centreLon, int32_t centreLat, const RECT& window,
                       double scale, double angle, int32_t* lon, int32_t* lat) {
  if (lon == nullptr || lat == nullptr) return 5;
  // Undoes ConvLonlatToWindow when angle is 0: at 1:25,000, 2 pixels right of the centre is 600 ms
  // east. Since both directions truncate, a round trip may lose part of a pixel: 750 ms comes back
  // as 600.
  const double k = 25000.0 / scale;
  const int64_t cx = (int64_t{window.left} + window.right) >> 1;
  const int64_t cy = (int64_t{window.top} + window.bottom) >> 1;
  const double dx = static_cast<double>(x - cx), dy = static_cast<double>(y - cy);
  double dX = dx, dY = dy;
  if (angle != 0.0) {
    // Turning by 360 - angle takes the view's rotation back out before the offset is scaled to
    // longitude and latitude.
    const double a = (360.0 - angle) * kPi / 180.0;
    dX = std::trunc(std::cos(a) * dx - std::sin(a) * dy);
    dY = std::cos(a) * dy + std::sin(a) * dx;
  }
  *lon = Saturate(centreLon + TruncSat(dX * 450000.0 / (k * 1500.0)));
  *lat = Saturate(centreLat - TruncSat(dY * 300000.0 / (k * 1200.0)));
  return 0;
}

int RotatePoint(int32_t* x, int32_t* y, double cosine, double sine, const RECT& rect) {
  if (x == nullptr || y == nullptr) return 5;
  const double gx = (static_cast<double>(rect.right) - rect.left) * 0.5 + rect.left;
  const double gy = (static_cast<double>(rect.bottom) - rect.top) * 0.5 + rect.top;
  // Both offsets are taken before either output is written, because the new y still needs the old
  // x. With y growing down, a positive sine turns clockwise: about (50, 50), cosine 0 and sine 1
  // take (60, 50) to (50, 60).
  const double ox = *x - gx, oy = *y - gy;
  *x = Saturate(TruncSat(gx + std::trunc(ox * cosine - oy * sine)));
  *y = Saturate(TruncSat(gy + std::trunc(cosine * oy + ox * sine)));
  return 0;
}

// A point on an edge counts as inside. Codes combine, so 5 is left of xmin and below ymin, and
// ANDing the codes of two points tells whether they share an outer side.
int CalcOutCode(double x, double y, double xmin, double ymin, double xmax, double ymax) {
  if (xmin > xmax) std::swap(xmin, xmax);
  if (ymin > ymax) std::swap(ymin, ymax);
  int code = 0;
  if (x < xmin) {
    code = 1;
  } else if (x > xmax) {
    code = 2;
  }
  if (y < ymin) {
    code |= 4;
  } else if (y > ymax) {
    code |= 8;
  }
  return code;
}

int ClipLineToRect(int testOnly, double* x1, double* y1, double* x2, double* y2, double xmin, double ymin,
                   double xmax, double ymax) {
  if (x1 == nullptr || y1 == nullptr || x2 == nullptr || y2 == nullptr) return 0;
  if (xmin > xmax) std::swap(xmin, xmax);
  if (ymin > ymax) std::swap(ymin, ymax);
  double ax = *x1, ay = *y1, bx = *x2, by = *y2;
  int c1 = CalcOutCode(ax, ay, xmin, ymin, xmax, ymax);
  int c2 = CalcOutCode(bx, by, xmin, ymin, xmax, ymax);
  if (testOnly != 0) return (c1 == 0 && c2 == 0) ? 1 : 0;

  int result = 0;
  // Cohen-Sutherland clipping: each pass moves one outside end onto an edge and classifies both
  // again. In a rectangle from 0 to 10, the segment (-10, 0) to (10, 10) has its first end moved
  // to (0, 5) and is accepted on the next pass.
  for (;;) {
    if (c1 == 0 && c2 == 0) {
      result = 1;
      break;
    }
    // Both ends lie beyond the same edge, so no part can be inside. The ends are still written
    // back below, possibly already moved by earlier passes.
    if ((c1 & c2) != 0) break;
    const int c = c1 != 0 ? c1 : c2;
    double nx = ax, ny = ay;
    // Against a vertical edge (or along a vertical segment).
    if (ax == bx) {
      nx = ax;
      // Handled apart because the slope formulas would divide by bx - ax = 0. The end that is out
      // of range decides which edge is used, with the first end looked at before the second.
      ny = ay < ymin ? ymin : ay > ymax ? ymax : by < ymin ? ymin : ymax;
    } else if (c & 1) {
      nx = xmin;
      ny = ay + (by - ay) * (xmin - ax) / (bx - ax);
    } else if (c & 2) {
      nx = xmax;
      ny = ay + (by - ay) * (xmax - ax) / (bx - ax);
    }
    // Against a horizontal edge (or along a horizontal segment); this wins.
    if (ay == by) {
      ny = ay;
      nx = ax < xmin ? xmin : ax > xmax ? xmax : bx < xmin ? xmin : xmax;
    } else if (c & 4) {
      nx = ax + (bx - ax) * (ymin - ay) / (by - ay);
      ny = ymin;
    } else if (c & 8) {
      nx = ax + (bx - ax) * (ymax - ay) / (by - ay);
      ny = ymax;
    }
    // The comparison is unambiguous: two equal non-zero codes were rejected above, so c matches c1
    // just when the first end is the one being moved.
    if (c == c1) {
      ax = nx;
      ay = ny;
    } else {
      bx = nx;
      by = ny;
    }
    c1 = CalcOutCode(ax, ay, xmin, ymin, xmax, ymax);
    c2 = CalcOutCode(bx, by, xmin, ymin, xmax, ymax);
  }
  *x1 = ax;
  *y1 = ay;
  *x2 = bx;
  *y2 = by;
  return result;
}

// Sign of the cross product of the segment and the point. For the segment (0, 0) to (10, 0), the
// point (5, 3) gives 3 * 10 = 30 and so 1. A segment of zero length gives 0 for every point.
int GetSide(const POINT& p, const RECT& s) {
  // Exact in 128 bits: the products of 32-bit coordinates and differences
  // need up to 64 bits each.
  const __int128 v = static_cast<__int128>(int64_t{p.y} - s.top) * s.right +
                     static_cast<__int128>(int64_t{s.bottom} - p.y) * s.left +
                     static_cast<__int128>(int64_t{s.top} - s.bottom) * p.x;
  return Sign(v);
}

int IsOppositeSide(const RECT& seg, const RECT& other) {
  const int a = GetSide(POINT{other.left, other.top}, seg);
  const int b = GetSide(POINT{other.right, other.bottom}, seg);
  // A zero product means that an end lies on the line, which counts as touching.
  return a * b <= 0 ? 1 : 0;
}

int IsCrossLine(const RECT& a, const RECT& b) {
  // The bounding boxes must be compared first. For two separate segments on one line, such as (0,
  // 0)-(1, 0) and (5, 0)-(6, 0), every side is 0 and the side test alone would report a crossing.
  if (std::max(b.left, b.right) < std::min(a.left, a.right) || std::max(b.top, b.bottom) < std::min(a.top, a.bottom) ||
      std::max(a.left, a.right) < std::min(b.left, b.right) || std::max(a.top, a.bottom) < std::min(b.top, b.bottom)) {
    return 0;
  }
  return (IsOppositeSide(a, b) == 1 && IsOppositeSide(b, a) == 1) ? 1 : 0;
}

int ClipPointToRect(const POINT& p1, POINT* p2, const RECT& rect) {
  if (p2 == nullptr) return 0;
  int64_t x = p2->x, y = p2->y;
  // Handling segments parallel to an axis first also keeps the divisions by x - p1.x below from
  // dividing by zero.
  if (x == p1.x) {
    p2->y = std::min(std::max(p2->y, rect.top), rect.bottom);
    return 1;
  }
  if (y == p1.y) {
    p2->x = std::min(std::max(p2->x, rect.left), rect.right);
    return 1;
  }
  // Products in 64 bits: window coordinates of far positions are large.
  if (x < rect.left) {
    // Slides the end back along the segment by the part that sticks out. From (0, 0) to (200, 100)
    // with a right edge at 100, y drops by 100 * 100 / 200 = 50 and the end becomes (100, 50).
    y -= std::llabs(x - rect.left) * (y - p1.y) / std::llabs(x - p1.x);
    x = rect.left;
  } else if (x > rect.right) {
    y -= std::llabs(x - rect.right) * (y - p1.y) / std::llabs(x - p1.x);
    x = rect.right;
  }
  // The step above can bring the end level with p1 when p1 lies on the
  // vertical edge; then there is no slope left and only y is clamped.
  if (y < rect.top) {
    if (y != p1.y) x -= std::llabs(y - rect.top) * (x - p1.x) / std::llabs(y - p1.y);
    y = rect.top;
  } else if (y > rect.bottom) {
    if (y != p1.y) x -= std::llabs(y - rect.bottom) * (x - p1.x) / std::llabs(y - p1.y);
    y = rect.bottom;
  }
  p2->x = Saturate(x);
  p2->y = Saturate(y);
  return 1;
}

COLORREF ConvColorMode(COLORREF colour, int mode) {
  if (mode == 0) return colour;
  if (mode != 1) return 0;
  // Weighted brightness, truncated: RGB(10, 20, 30) sums to 18.15 and gives a grey of 18.
  const double v = 0.299 * GetRValue(colour) + 0.587 * GetGValue(colour) + 0.114 * GetBValue(colour);
  const int grey = std::min(static_cast<int>(v), 255);
  return RGB(grey, grey, grey);
}

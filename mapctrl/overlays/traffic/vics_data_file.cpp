/*
 * Reads a binary file of road links and items, each with polylines in longitude and latitude, and
 * draws them over a map view. Parse fills the links, the items and their common bounds, or leaves
 * all of them empty on an error; the drawing and hit methods only read them, together with the
 * owner's styles and definitions. Lines are converted to window pixels, thinned, shifted sideways
 * and drawn with an optional arrow. Drawing goes through the four draw slots upwards and HitTest
 * goes through them downwards, so the symbol drawn last is found first.
 */
#include "mapctrl/overlays/traffic/vics_data_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <new>

#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/overlays/icons/icon_image_store.h"
#include "mapctrl/overlays/traffic/offset_line.h"
#include "mapctrl/overlays/traffic/vics_manager.h"
#include "platform/draw/dc.h"
#include "platform/draw/gdi_constants.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr std::size_t kHeaderBytes = 34;
constexpr std::uint8_t kRestrictionType = 4;
// Bit of execMode without which DrawPolyline leaves out the shadow of emphasis 2.
constexpr int kEmphasisBit = 0x100000;
constexpr double kThinPixels = 15.0;
constexpr int kHitHalf = 16;

// A cursor over the file's bytes that refuses to read past the end.
class Reader {
 public:
  // Holds a view only, so the bytes must outlive the reader. pos_ never passes the end, which
  // keeps Left from wrapping, and a refused read or seek leaves the position where it was.
  explicit Reader(std::string_view b) : b_(b) {}
  bool Seek(std::uint64_t at) {
    if (at > b_.size()) return false;
    pos_ = static_cast<std::size_t>(at);
    return true;
  }
  bool Skip(std::uint64_t n) { return Seek(pos_ + n); }
  std::size_t Left() const { return b_.size() - pos_; }
  bool U16(std::uint16_t* v) {
    if (Left() < 2) return false;
    *v = static_cast<std::uint16_t>(Byte(pos_) | (Byte(pos_ + 1) << 8));
    pos_ += 2;
    return true;
  }
  bool U32(std::uint32_t* v) {
    if (Left() < 4) return false;
    *v = Byte(pos_) | (Byte(pos_ + 1) << 8) | (Byte(pos_ + 2) << 16) | (Byte(pos_ + 3) << 24);
    pos_ += 4;
    return true;
  }
  bool Bytes(std::uint8_t* out, std::size_t n) {
    if (Left() < n) return false;
    for (std::size_t i = 0; i < n; ++i) out[i] = static_cast<std::uint8_t>(Byte(pos_ + i));
    pos_ += n;
    return true;
  }

 private:
  // Goes through unsigned char to an unsigned 32-bit value, so that the shift by 24 in U32 cannot
  // touch a sign bit.
  std::uint32_t Byte(std::size_t at) const { return static_cast<unsigned char>(b_[at]); }
  std::string_view b_;
  std::size_t pos_ = 0;
};

// Reads a head word, one absolute point and then 16-bit signed steps, each relative to the point
// before. The bounds are worked out at the end.
bool ReadPolyline(Reader& r, int exponent, VicsPolyline* line) {
  if (!r.U32(&line->head)) return false;
  // The low 30 bits count the points after the first, so n is at least 1. A value of 2 means three
  // points in 8 + 2 * 4 = 16 bytes.
  const std::uint64_t n = static_cast<std::uint64_t>(line->head & 0x3FFFFFFF) + 1;
  // The whole polyline must be there before its points are allocated.
  if (r.Left() < 8 || (r.Left() - 8) / 4 < n - 1) return false;
  std::uint32_t lon = 0, lat = 0;
  // The results of these reads need no test, since the length check above covers the whole
  // polyline.
  r.U32(&lon);
  r.U32(&lat);
  // Steps are stored in units of a power of ten: with exponent 2 a step of 5 means 500. Parse
  // passes 0 to 3, so a step times 1000 still fits 32 bits.
  int unit = 1;
  for (int i = 0; i < exponent; ++i) unit *= 10;
  line->points.reserve(static_cast<std::size_t>(n));
  line->points.push_back(POINT{static_cast<int32_t>(lon), static_cast<int32_t>(lat)});
  for (std::uint64_t i = 1; i < n; ++i) {
    std::uint16_t dx = 0, dy = 0;
    r.U16(&dx);
    r.U16(&dy);
    // Wrapping arithmetic: a hostile file may not overflow a signed value.
    lon += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(dx)) * unit);
    lat += static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(dy)) * unit);
    line->points.push_back(POINT{static_cast<int32_t>(lon), static_cast<int32_t>(lat)});
  }
  // Starts inside out, so that the first point sets all four edges.
  RECT b{INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX};
  for (const POINT& p : line->points) {
    b.left = std::min(b.left, p.x);
    b.right = std::max(b.right, p.x);
    b.top = std::max(b.top, p.y);
    b.bottom = std::min(b.bottom, p.y);
  }
  line->bounds = b;
  return true;
}

void Widen(RECT& into, const RECT& r) {
  into.left = std::min(into.left, r.left);
  into.right = std::max(into.right, r.right);
  into.top = std::max(into.top, r.top);
  into.bottom = std::min(into.bottom, r.bottom);
}

// The view's rectangle in lon/lat (west, north, east, south).
RECT ViewRect(const OverlayView& v) {
  int32_t w = 0, n = 0, e = 0, s = 0;
  ConvWindowToLonlat(v.client.left, v.client.top, v.lon, v.lat, v.client, v.scale, 0.0, &w, &n);
  ConvWindowToLonlat(v.client.right, v.client.bottom, v.lon, v.lat, v.client, v.scale, 0.0, &e, &s);
  return RECT{std::min(w, e), std::max(n, s), std::max(w, e), std::min(n, s)};
}

// Edges in the wrong order are swapped, and a rectangle without width or height, such as that of a
// single point, grows by one unit. Touching the view's edge counts as visible. The inside-out
// bounds left by Release become the full range here and so pass.
bool Visible(RECT r, const OverlayView& v) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.bottom > r.top) std::swap(r.bottom, r.top);
  if (r.left == r.right) r.right = r.left == INT32_MAX ? r.right : r.right + 1;
  if (r.top == r.bottom) r.top = r.top == INT32_MAX ? r.top : r.top + 1;
  const RECT view = ViewRect(v);
  return r.left <= view.right && r.right >= view.left && r.bottom <= view.top && r.top >= view.bottom;
}

POINT ToWindow(const POINT& p, const OverlayView& v) {
  int32_t x = 0, y = 0;
  ConvLonlatToWindow(p.x, p.y, v.lon, v.lat, v.client, v.scale, &x, &y);
  return POINT{x, y};
}

// The right and bottom edges are outside.
bool InsideWindow(POINT p, const RECT& r) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

double Dist(VicsPointD a, VicsPointD b) { return std::hypot(b.x - a.x, b.y - a.y); }

// Inner points closer than 15 pixels (times the multiplier) to the last kept
// one that do not turn (an angle above 120 degrees) are dropped.
std::vector<VicsPointD> Thin(const std::vector<VicsPointD>& pts, double mul) {
  if (pts.size() <= 2) return pts;
  std::vector<VicsPointD> out{pts.front()};
  for (std::size_t i = 1; i + 1 < pts.size(); ++i) {
    const VicsPointD q = out.back(), p = pts[i], r = pts[i + 1];
    // The law of cosines gives the cosine of the angle at p, and below -0.5 the angle is above 120
    // degrees. For points at 0, 10 and 20 on a line, a = b = 10 and c = 20 give -1, so the middle
    // one is dropped as straight and nearer than 15.
    const double a = Dist(q, p), b = Dist(p, r), c = Dist(q, r);
    // The tests for 0 avoid a division by zero: a point on top of the last kept one counts as
    // straight, while one on top of its successor does not.
    const bool straight = a == 0 || (b != 0 && (a * a + b * b - c * c) / (2 * a * b) < -0.5);
    if (!(a < kThinPixels * mul && straight)) out.push_back(p);
  }
  out.push_back(pts.back());
  return out;
}

std::vector<POINT> Truncated(const std::vector<VicsPointD>& pts) {
  std::vector<POINT> out;
  out.reserve(pts.size());
  for (const VicsPointD& p : pts) out.push_back(POINT{static_cast<int32_t>(std::trunc(p.x)), static_cast<int32_t>(std::trunc(p.y))});
  return out;
}

// The arrow head at the end of a window line; empty when there is none.
std::vector<POINT> ArrowTriangle(const std::vector<POINT>& line, int size) {
  if (line.size() < 2) return {};
  const double s = size, h = size / 2;
  const POINT last = line.back();
  double sum = 0;
  std::size_t i = line.size() - 2;
  // Goes back along the line until the distances to the tip add up to more than size, so that a
  // very short last piece does not set the arrow's direction alone. A short line ends the walk at
  // its first point.
  for (;; --i) {
    sum += std::hypot(static_cast<double>(last.x) - line[i].x, static_cast<double>(last.y) - line[i].y);
    if (sum > s || i == 0) break;
  }
  const double t = std::atan2(static_cast<double>(last.y) - line[i].y, static_cast<double>(last.x) - line[i].x);
  if (last.x == 0 || last.y == 0) return {};
  const auto off = [&](double dx, double dy) {
    return POINT{last.x + static_cast<int32_t>(std::trunc(dx)), last.y + static_cast<int32_t>(std::trunc(dy))};
  };
  // The tip, a corner to one side and a corner on the line's own axis. For a line running right
  // with size 10 these are the tip, (-10, -5) and (-10, 0) relative to it.
  return {last, off(-s * std::cos(t) + h * std::sin(t), -s * std::sin(t) - h * std::cos(t)), off(-s * std::cos(t), -s * std::sin(t))};
}

}  // namespace

void CVicsDataFile::Release() {
  header_ = {};
  links_.clear();
  items_.clear();
  // Inside out, so that the first Widen takes over the polyline's bounds unchanged.
  bounds_ = RECT{INT32_MAX, INT32_MIN, INT32_MIN, INT32_MAX};
}

// The old content is gone whatever the result. A file that exists but is empty loads with 0 and
// has no links or items.
int CVicsDataFile::Load(const char* path) {
  Release();
  if (path == nullptr) return kVicsFileNoPath;
  if (!plat::fs::Exists(path)) return kVicsFileMissing;
  std::string bytes;
  if (!plat::fs::ReadFile(path, bytes)) return kVicsFileCannotOpen;
  return Parse(bytes);
}

// Checks each count against the bytes left before it allocates, so that a wrong count cannot ask
// for far more memory than the file's size warrants. Every error path calls Release first, so no
// half-read content stays behind.
int CVicsDataFile::Parse(std::string_view bytes) {
  Release();
  if (bytes.empty()) return 0;
  try {
    Reader r(bytes);
    if (!r.Bytes(header_.data(), kHeaderBytes)) return Release(), kVicsFileBad;
    const auto u32 = [&](std::size_t at) {
      return static_cast<std::uint32_t>(header_[at] | (header_[at + 1] << 8) | (header_[at + 2] << 16)) |
             (static_cast<std::uint32_t>(header_[at + 3]) << 24);
    };
    // The top two bits give the power of ten for the polyline steps.
    const int exponent = header_[5] >> 6;
    // Head sizes and section offsets are stored in 16-bit words, hence the doubling: a stored 3
    // means a head of 6 bytes.
    const std::size_t linkHead = static_cast<std::size_t>(header_[6]) * 2;
    const std::size_t itemHead = static_cast<std::size_t>(header_[20]) * 2;
    const std::uint32_t linkCount = u32(8), itemCount = u32(22);
    const std::uint32_t linkAt = u32(12), itemAt = u32(26);

    // An offset with all bits set means that the section is absent, which is no error.
    if (linkAt != 0xFFFFFFFFu) {
      // A record holds at least its head: counts beyond the bytes left are false.
      if (linkHead < 4 || !r.Seek(static_cast<std::uint64_t>(linkAt) * 2) || r.Left() / linkHead < linkCount)
        return Release(), kVicsFileBad;
      links_.resize(linkCount);
      for (VicsLink& link : links_) {
        // The declared head may be longer than the part used here; the rest is skipped.
        if (!r.U32(&link.head) || !r.Skip(linkHead - 4)) return Release(), kVicsFileBad;
        const std::uint32_t lines = link.head & 0xFFF;
        // A polyline takes at least 12 bytes, 4 for its head and 8 for its first point, so three
        // of them need 36.
        if (r.Left() / 12 < lines) return Release(), kVicsFileBad;
        link.polylines.resize(lines);
        for (VicsPolyline& p : link.polylines) {
          if (!ReadPolyline(r, exponent, &p)) return Release(), kVicsFileBad;
          Widen(bounds_, p.bounds);
        }
      }
    }
    if (itemAt != 0xFFFFFFFFu) {
      // An item's head has two words that are always read, hence the minimum of 8.
      if (itemHead < 8 || !r.Seek(static_cast<std::uint64_t>(itemAt) * 2) || r.Left() / itemHead < itemCount)
        return Release(), kVicsFileBad;
      items_.resize(itemCount);
      for (VicsItem& item : items_) {
        if (!r.U32(&item.head) || !r.U32(&item.codes) || !r.Skip(itemHead - 8)) return Release(), kVicsFileBad;
        // This bit announces six more bytes between the head and the polylines. They must be taken
        // even if nobody uses them, or the polylines would be read from the wrong place. PopupText
        // decodes them.
        if ((item.head & 0x2000) != 0) {
          std::array<std::uint8_t, 6> period{};
          if (!r.Bytes(period.data(), period.size())) return Release(), kVicsFileBad;
          item.period = period;
        }
        const std::uint32_t lines = item.head & 0xFFF;
        if (r.Left() / 12 < lines) return Release(), kVicsFileBad;
        item.polylines.resize(lines);
        for (VicsPolyline& p : item.polylines) {
          if (!ReadPolyline(r, exponent, &p)) return Release(), kVicsFileBad;
          Widen(bounds_, p.bounds);
        }
      }
    }
    return 0;
  } catch (const std::bad_alloc&) {
    Release();
    return kVicsFileNoMemory;
  }
}

// Picks one symbol for an item that may carry both an event and a restriction: from road class 2
// the event goes first, below that the restriction, and the other is the fallback. It returns -1
// when all codes are 0 or no definition matches.
int CVicsDataFile::SymbolNumber(const VicsItem& item) const {
  const int ec = item.EventClass(), ed = item.EventCode(), rc = item.RestrictionClass(), rd = item.RestrictionCode();
  if (ec == 0 && ed == 0 && rc == 0 && rd == 0) return -1;
  const CVicsEventDef& defs = owner_.EventDef();
  tagSVICSEVENTITEM e;
  // As first choice a pair of zeros is not looked up, so it cannot hide the other pair. e is left
  // with the definition found.
  const auto event = [&] { return (ec != 0 || ed != 0) && defs.FindEvent(ec, ed, &e); };
  const auto restriction = [&] { return (rc != 0 || rd != 0) && defs.FindRestriction(rc, rd, &e); };
  if (item.RoadClass() >= 2) {
    if (event() || defs.FindRestriction(rc, rd, &e)) return e.symbol;
  } else {
    if (restriction() || defs.FindEvent(ec, ed, &e)) return e.symbol;
  }
  return -1;
}

namespace {

// Selects a pen and brush pair and restores the previous ones when it ends.
class Selected {
 public:
  Selected(plat::draw::DC& dc, const plat::draw::Pen& pen, const plat::draw::Brush& brush)
      : dc_(dc), pen_(dc.SelectPen(pen)), brush_(dc.SelectBrush(brush)) {}
  ~Selected() {
    dc_.SelectPen(pen_);
    dc_.SelectBrush(brush_);
  }

 private:
  plat::draw::DC& dc_;
  plat::draw::Pen pen_;
  plat::draw::Brush brush_;
};

// A line of one point draws nothing, and an empty arrow is skipped.
void DrawShape(plat::draw::DC& dc, const std::vector<POINT>& line, const std::vector<POINT>& arrow) {
  if (line.size() >= 2) dc.Polyline(line.data(), static_cast<int>(line.size()));
  if (arrow.size() == 3) dc.Polygon(arrow.data(), 3);
}

}  // namespace

// Returns 0 also when there is nothing to draw or the line is out of view, and 1 when memory runs
// out. mx and my scale the definition's pixel sizes.
int CVicsDataFile::DrawPolyline(plat::draw::DC& dc, const OverlayView& view, const VicsPolyline& line,
                                const tagSVICSLINESTYLE& style, int execMode, int grey, double mx, double my) const {
  if (line.points.empty() || !Visible(line.bounds, view)) return 0;
  try {
    std::vector<VicsPointD> window;
    window.reserve(line.points.size());
    for (const POINT& p : line.points) {
      const POINT w = ToWindow(p, view);
      window.push_back(VicsPointD{static_cast<double>(w.x), static_cast<double>(w.y)});
    }
    // Pixel sizes of the definition (offset, width, arrow, shadow) are the
    // screen's, times the multipliers on a finer device.
    window = Thin(window, mx);
    const CVicsDrawDef& def = owner_.DrawDef();
    // The scaled offset is cut to whole pixels. SymbolPlace does the same, so that symbols and
    // lines stay together.
    const int offset = static_cast<int>(style.OffsetAt(view.kind) * mx);
    const std::vector<POINT> drawn =
        window.size() < 2 ? Truncated(window) : Truncated(COffsetLine::MakeOffsetLine(window, offset, 0));
    const auto kind = static_cast<signed char>(view.kind);
    std::vector<POINT> arrow;
    // Bit 30 of the polyline's head suppresses the arrow. Otherwise the map kind must lie between
    // the definition's two limits, and the style must ask for an arrow.
    if ((line.head & 0x40000000u) == 0 && kind >= static_cast<signed char>(def.ArrowLowest()) &&
        kind <= static_cast<signed char>(def.ArrowHighest()) && style.arrow != 0)
      arrow = ArrowTriangle(drawn, static_cast<int>(def.ArrowSize() * mx));

    // A small multiplier can bring the width down to 0, as with 2 * 0.4, so at least one pixel is
    // kept.
    const int width = std::max(1, static_cast<int>(style.WidthAt(view.kind) * mx));
    const COLORREF lineColour = ConvColorMode(style.lineColor, grey);
    const COLORREF emphasisColour = ConvColorMode(style.emphasisColor, grey);
    const plat::draw::Pen emphasisPen = plat::draw::Pen::Create(PS_SOLID, width, emphasisColour);
    const plat::draw::Brush emphasisBrush = plat::draw::Brush::Solid(emphasisColour);
    // The shadow is drawn before the line, so that the line covers it where they overlap.
    if (style.emphasis == 2 && (execMode & kEmphasisBit) != 0) {
      const int ox = static_cast<int>(def.ShadowOffset() * mx), oy = static_cast<int>(def.ShadowOffset() * my);
      std::vector<POINT> shadow = drawn, head = arrow;
      for (POINT& p : shadow) p.x += ox, p.y += oy;
      for (POINT& p : head) p.x += ox, p.y += oy;
      Selected s(dc, emphasisPen, emphasisBrush);
      DrawShape(dc, shadow, head);
    }
    // With emphasis 1 the line changes colour with the owner's phase: the emphasis colour in phase
    // 1, the line colour otherwise. Other styles take the second branch.
    if (style.emphasis == 1 && owner_.emphasisPhase == 1) {
      Selected s(dc, emphasisPen, emphasisBrush);
      DrawShape(dc, drawn, arrow);
    } else {
      Selected s(dc, plat::draw::Pen::Create(PS_SOLID, width, lineColour), plat::draw::Brush::Solid(lineColour));
      DrawShape(dc, drawn, arrow);
    }
    return 0;
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

// The slots set the painting order: links whose code is in a later slot cover those of an earlier
// one. A result other than 0 from a polyline ends the drawing and is passed on.
int CVicsDataFile::DrawCongestion(plat::draw::DC& dc, const OverlayView& view, int execMode, int grey, double mx,
                                  double my) const {
  if (links_.empty() || !Visible(bounds_, view)) return 0;
  const CVicsDrawDef& def = owner_.DrawDef();
  for (int slot = 0; slot < 4; ++slot) {
    const std::uint8_t code = def.GetDrawSlot(slot);
    if (code == CVicsDrawDef::kEmptySlot) continue;
    for (const VicsLink& link : links_) {
      // The head packs three fields: bits 14-15 the code matched to the slot, bits 12-13 the line
      // style and the low 12 bits the polyline count. 0x5002 means code 1, style 1 and two
      // polylines.
      const int linkCode = static_cast<int>((link.head >> 14) & 3);
      if (link.polylines.empty() || linkCode != code || owner_.IsLinkHidden(linkCode, view.kind) != 0) continue;
      const tagSVICSLINESTYLE* style = def.FindLineStyle(static_cast<std::uint8_t>((link.head >> 12) & 3));
      if (style == nullptr || style->display == 0) continue;
      for (const VicsPolyline& p : link.polylines)
        if (const int r = DrawPolyline(dc, view, p, *style, execMode, grey, mx, my); r != 0) return r;
    }
  }
  return 0;
}

// Works like DrawCongestion, but all items share one style and the slot is matched to the item's
// road class.
int CVicsDataFile::DrawRestrictionLines(plat::draw::DC& dc, const OverlayView& view, int execMode, int grey,
                                        double mx, double my) const {
  if (items_.empty() || !Visible(bounds_, view)) return 0;
  const CVicsDrawDef& def = owner_.DrawDef();
  const tagSVICSLINESTYLE* style = def.FindLineStyle(kRestrictionType);
  if (style == nullptr || style->display == 0) return 0;
  for (int slot = 0; slot < 4; ++slot) {
    const std::uint8_t code = def.GetDrawSlot(slot);
    if (code == CVicsDrawDef::kEmptySlot) continue;
    for (const VicsItem& item : items_) {
      // An item without a symbol gets no line either, so a line is not left unexplained on the
      // map.
      if (item.polylines.empty() || item.RoadClass() != code || owner_.IsLinkHidden(code, view.kind) != 0 ||
          SymbolNumber(item) == -1)
        continue;
      for (const VicsPolyline& p : item.polylines)
        if (const int r = DrawPolyline(dc, view, p, *style, execMode, grey, mx, my); r != 0) return r;
    }
  }
  return 0;
}

// Places the symbol at the start of the item's first polyline, moved sideways by the same offset
// and to the same side as the line drawn there. False means no points or a place outside the
// window; in the second case place is set all the same.
bool CVicsDataFile::SymbolPlace(const VicsItem& item, const OverlayView& view, double mul, POINT* place) const {
  if (item.polylines.empty() || item.polylines.front().points.empty()) return false;
  const std::vector<POINT>& pts = item.polylines.front().points;
  const POINT a = ToWindow(pts[0], view);
  *place = a;
  if (pts.size() >= 2) {
    const POINT b = ToWindow(pts[1], view);
    const tagSVICSLINESTYLE* style = owner_.DrawDef().FindLineStyle(kRestrictionType);
    // If both points fall on the same pixel the vector is zero and the symbol stays on the point
    // itself.
    const VicsPointD v = COffsetLine::SideVector(VicsPointD{static_cast<double>(a.x), static_cast<double>(a.y)},
                                                 VicsPointD{static_cast<double>(b.x), static_cast<double>(b.y)},
                                                 style != nullptr ? static_cast<int>(style->OffsetAt(view.kind) * mul) : 0,
                                                 0);
    *place = POINT{a.x + static_cast<int32_t>(v.x), a.y + static_cast<int32_t>(v.y)};
  }
  return InsideWindow(*place, view.client);
}

// Uses the same conditions and the same place as HitTest, and the two have to change together, or
// a click would miss the symbol shown.
int CVicsDataFile::DrawSymbols(plat::draw::DC& dc, const OverlayView& view, int grey, double mx, double my) const {
  const CIconImageStore* icons = owner_.Icons();
  if (items_.empty() || icons == nullptr || !Visible(bounds_, view)) return 0;
  const CVicsDrawDef& def = owner_.DrawDef();
  const tagSVICSLINESTYLE* style = def.FindLineStyle(kRestrictionType);
  if (style == nullptr || style->display == 0) return 0;
  for (int slot = 0; slot < 4; ++slot) {
    const std::uint8_t code = def.GetDrawSlot(slot);
    if (code == CVicsDrawDef::kEmptySlot) continue;
    for (const VicsItem& item : items_) {
      if (item.polylines.empty() || item.RoadClass() != code || owner_.IsLinkHidden(code, view.kind) != 0) continue;
      POINT place{};
      const int number = SymbolNumber(item);
      if (number == -1 || !SymbolPlace(item, view, mx, &place)) continue;
      icons->DrawVicsSymbol(dc, place.x, place.y, number, grey, mx, my);
    }
  }
  return 0;
}

// Joins cause, restriction and period, leaving out the parts that are unknown. With none of them
// the text is empty, which HitTest takes as no hit.
std::string CVicsDataFile::PopupText(const VicsItem& item) const {
  const CVicsEventDef& defs = owner_.EventDef();
  tagSVICSEVENTITEM e;
  std::string cause, restriction, time;
  if (defs.FindEvent(item.EventClass(), item.EventCode(), &e)) cause = "【原因】"_sjv.data() + e.detailName + "　"_sj;
  if (defs.FindRestriction(item.RestrictionClass(), item.RestrictionCode(), &e))
    restriction = "【規制】"_sjv.data() + e.detailName + "　"_sj;
  if (item.period) {
    const auto& b = *item.period;
    // One byte holds both months, the start in the high half and the end in the low half: 0x45 is
    // April to May.
    const int sm = b[1] >> 4, em = b[1] & 15;
    // Each 16-bit value holds the day in the top 5 bits, the hour in the next 5 and the minute in
    // the low 6. Bytes 9E 4B make 0x4B9E, which is day 9, 14:30.
    const unsigned s = b[2] | (b[3] << 8), t = b[4] | (b[5] << 8);
    const int sd = static_cast<int>(s >> 11), sh = static_cast<int>((s >> 6) & 31), smi = static_cast<int>(s & 63);
    const int ed = static_cast<int>(t >> 11), eh = static_cast<int>((t >> 6) & 31), emi = static_cast<int>(t & 63);
    // A month or day of 0 means no date, and an hour of 31 or a minute of 63 no time. Start and
    // end are judged separately, so a period may be open at either side.
    const bool startDate = sm != 0 && sd != 0, startTime = sh != 31 && smi != 63;
    const bool endDate = em != 0 && ed != 0, endTime = eh != 31 && emi != 63;
    if (startDate || startTime || endDate || endTime) {
      char buf[32];
      time = "【発生時間】"_sj;
      if (startDate) std::snprintf(buf, sizeof buf, "%02d/%02d ", sm, sd), time += buf;
      if (startTime) std::snprintf(buf, sizeof buf, "%02d:%02d ", sh, smi), time += buf;
      if (endDate) std::snprintf(buf, sizeof buf, "%02d/%02d ", em, ed), time += "～ "_sjv.data() + std::string(buf);
      if (endTime) {
        // The range sign is written once, before the end date if there is one and otherwise before
        // the end time.
        if (!endDate) time += "～ "_sj;
        std::snprintf(buf, sizeof buf, "%02d:%02d ", eh, emi);
        time += buf;
      }
    }
  }
  if (cause.empty() && restriction.empty() && time.empty()) return {};
  return "規制詳細："_sj + cause + restriction + time;
}

// Returns 1 for the topmost symbol under the cursor that has a text, and 0 otherwise. Slots and
// items are both walked in the reverse of the drawing order.
int CVicsDataFile::HitTest(POINT cursor, const OverlayView& view, std::string* text) const {
  const CIconImageStore* icons = owner_.Icons();
  if (items_.empty() || icons == nullptr || !Visible(bounds_, view)) return 0;
  const CVicsDrawDef& def = owner_.DrawDef();
  const tagSVICSLINESTYLE* style = def.FindLineStyle(kRestrictionType);
  if (style == nullptr || style->display == 0) return 0;
  for (int slot = 3; slot >= 0; --slot) {
    const std::uint8_t code = def.GetDrawSlot(slot);
    if (code == CVicsDrawDef::kEmptySlot) continue;
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
      const VicsItem& item = *it;
      if (item.polylines.empty() || item.RoadClass() != code || owner_.IsLinkHidden(code, view.kind) != 0) continue;
      POINT place{};
      // The multiplier is 1.0 because the cursor is in screen pixels.
      if (!SymbolPlace(item, view, 1.0, &place)) continue;
      // A square of 32 pixels, open at its left and top: a symbol at x = 100 is hit from 85 to
      // 116.
      if (!(place.x - kHitHalf < cursor.x && cursor.x <= place.x + kHitHalf && place.y - kHitHalf < cursor.y &&
            cursor.y <= place.y + kHitHalf))
        continue;
      const int number = SymbolNumber(item);
      // A number without a stored picture shows nothing on the map, so the search goes on with the
      // items below.
      if (number == -1 || !icons->HasVicsSymbol(number)) continue;
      std::string t = PopupText(item);
      if (t.empty()) continue;
      // A caller that only wants to know whether something is hit may pass null.
      if (text != nullptr) *text = std::move(t);
      return 1;
    }
  }
  return 0;
}

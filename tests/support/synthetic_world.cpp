// Cutting the synthetic world into frame files.
#include "tests/support/synthetic_world.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <tuple>

#include "mapctrl/engine/frames/frame_coords.h"
#include "tests/support/frame_builder.h"
#include "tests/support/world_features.h"

namespace pntest {
namespace {

using world::Feature;
using world::Shape;
using world::Vec;

constexpr uint8_t kLandCode = 20;  // area code of the sub-blocks' background
// A frame is four by four sub-blocks of 255 units, 1020 a side, so positions within a sub-block
// fit in one byte.
constexpr double kCell = 255.0;

// A frame in ms: its south-west corner and size.
struct FrameGeom {
  double west, south, width, height;
  // Scales to a square grid with its origin in the south-west corner, y growing northwards. A
  // point halfway across the frame is at x = 510 on a grid of 1020.
  Vec ToUnits(const Vec& ms, double grid) const {
    return {(ms.x - west) * grid / width, (ms.y - south) * grid / height};
  }
};

std::optional<FrameGeom> Geometry(char kind, uint16_t zx, uint16_t zy) {
  if (FindFrameKind(kind) == nullptr) return std::nullopt;
  RECT r{};
  GetFrameRect(kind, zx, zy, &r);
  // The rectangle's top is its north edge and has the larger value, so the height is top minus
  // bottom.
  return FrameGeom{double(r.left), double(r.bottom), double(r.right) - r.left, double(r.top) - r.bottom};
}

// Whether the world meets [x0, x1] x [y0, y1] of the frame's grid.
bool MeetsWorld(const FrameGeom& g, double grid, double x0, double y0, double x1, double y1) {
  double w, s, e, n;
  world::Bounds(w, s, e, n);
  const Vec sw = g.ToUnits({w, s}, grid), ne = g.ToUnits({e, n}, grid);
  // The comparisons are strict: a world that only touches the edge does not count.
  return sw.x < x1 && ne.x > x0 && sw.y < y1 && ne.y > y0;
}

// Grid points relative to an origin, rounded and without repeats.
std::vector<POINT> Rounded(const std::vector<Vec>& pts, double ox, double oy, int32_t limit) {
  std::vector<POINT> out;
  for (const Vec& v : pts) {
    const POINT p{std::clamp(int32_t(std::lround(v.x - ox)), 0, limit), std::clamp(int32_t(std::lround(v.y - oy)), 0, limit)};
    // Only consecutive repeats go; the first and last points may still be equal, which AddArea
    // handles for rings.
    if (out.empty() || out.back().x != p.x || out.back().y != p.y) out.push_back(p);
  }
  return out;
}

// Varies the encodings so that every decoder path is used.
int ChooseEncoding(uint8_t group, const std::vector<POINT>& pts, int element) {
  // The choice depends only on the points and the running element number, so the same cell always
  // gets the same bytes. For groups other than short lines, elements 6 and 13 get 0, elements 3
  // and 7 get 1, and element 27, which meets both tests, gets 0. Short lines never go above 3.
  const int best = PickEncoding(pts);
  if (group == kGroupShortLine) return element % 4 == 3 ? 0 : std::min(best == 4 ? 3 : best, 3);
  if (element % 7 == 6) return 0;
  return element % 4 == 3 ? 1 : best;
}

// The records of one sub-block, consecutive features of one style sharing records.
class CellWriter {
 public:
  // add may run twice, first on the open record and then on a fresh one, so it must have no side
  // effects beyond the record. Callers therefore choose the encoding, which advances the element
  // counter, before calling.
  template <class AddFn>
  void Add(const Feature& f, AddFn add) {
    const auto key = std::tuple(f.code, f.group, f.variant, f.levelMask);
    if (!record_ || key != key_) Start(f, key);
    if (add(*record_)) return;
    Start(f, key);  // the body is full
    add(*record_);
  }
  std::string Finish() {
    Flush();
    return records_.empty() ? std::string() : BuildBlock(records_);
  }

 private:
  void Flush() {
    // A record that took no element is dropped, so Finish can return an empty string for a cell
    // without content.
    if (record_ && !record_->Empty()) records_.push_back(record_->Build());
    record_.reset();
  }
  void Start(const Feature& f, std::tuple<uint8_t, uint8_t, uint8_t, uint8_t> key) {
    Flush();
    record_ = std::make_unique<RecordBuilder>(f.code, f.group, f.variant, f.levelMask);
    key_ = key;
  }
  std::unique_ptr<RecordBuilder> record_;
  std::tuple<uint8_t, uint8_t, uint8_t, uint8_t> key_{};
  std::vector<std::string> records_;
};

void AddArea(CellWriter& out, const Feature& f, const std::vector<Vec>& units, double x0, double y0, int& element) {
  std::vector<POINT> pts = Rounded(world::ClipPolygon(units, x0, y0, x0 + kCell, y0 + kCell), x0, y0, 255);
  // The ring closes by itself, so a repeated first point at the end would add an edge of no
  // length.
  if (pts.size() > 1 && pts.front().x == pts.back().x && pts.front().y == pts.back().y) pts.pop_back();
  // Fewer than three points enclose nothing, and edge numbers are kept in one byte, hence at most
  // 255.
  if (pts.size() < 3 || pts.size() > 255) return;
  std::vector<uint8_t> hidden;  // edges along the cell's border, where the area was cut
  // Edges count from 1 and the last wraps round: with four points, edge 4 joins pts[3] to pts[0].
  for (std::size_t k = 1; k <= pts.size() && f.outline; ++k) {
    const POINT a = pts[k - 1], b = pts[k % pts.size()];
    // Both ends must lie on the same border: (255,10) to (255,90) is hidden, (0,0) to (255,40) is
    // not.
    const bool border = (a.x == b.x && (a.x == 0 || a.x == 255)) || (a.y == b.y && (a.y == 0 || a.y == 255));
    if (border) hidden.push_back(static_cast<uint8_t>(k));
  }
  const int enc = ChooseEncoding(f.group, pts, element++);
  // The full outline is asked for only when no edge is hidden; otherwise the list names the edges
  // to leave out.
  out.Add(f, [&](RecordBuilder& r) { return r.AddArea(pts, enc, f.outline && hidden.empty(), hidden); });
}

void AddLines(CellWriter& out, const Feature& f, const std::vector<Vec>& units, double x0, double y0, int& element) {
  const std::size_t most = f.group == kGroupShortLine ? 65 : 255;
  for (const auto& piece : world::ClipPolyline(units, x0, y0, x0 + kCell, y0 + kCell)) {
    const std::vector<POINT> pts = Rounded(piece, x0, y0, 255);
    // Chunks share their end point so that the line stays joined: 300 points with a limit of 255
    // become points 0 to 254 and 254 to 299.
    for (std::size_t s = 0; s + 1 < pts.size(); s += most - 1) {
      const std::vector<POINT> chunk(pts.begin() + s, pts.begin() + std::min(pts.size(), s + most));
      const int enc = ChooseEncoding(f.group, chunk, element++);
      out.Add(f, [&](RecordBuilder& r) { return r.AddLine(chunk, enc); });
    }
  }
}

void AddPoint(CellWriter& out, const Feature& f, const Vec& u, double x0, double y0) {
  // The upper borders are excluded, so a point on a shared border lands in one cell only, at 0 of
  // the next one, and the truncated offsets stay within 0 to 254.
  if (u.x < x0 || u.x >= x0 + kCell || u.y < y0 || u.y >= y0 + kCell) return;
  const int x = int(u.x - x0), y = int(u.y - y0);
  out.Add(f, [&](RecordBuilder& r) {
    switch (f.shape) {
      case Shape::Label: return r.AddLabel(x, y, f.text, f.centred, f.horizontal);
      case Shape::Symbol: return r.AddSymbol(x, y, f.id);
      case Shape::Numbered: return r.AddNumbered(x, y, f.id, f.number);
      default: return r.AddSymbolLabel(x, y, f.id, f.text, f.labelLevel, f.placement, f.horizontal);
    }
  });
}

std::string CellBlock(char kind, const FrameGeom& g, int column, int row) {
  CellWriter out;
  const double x0 = column * kCell, y0 = row * kCell;
  int element = 0;
  for (const Feature& f : world::Features()) {
    if (f.kinds.find(kind) == std::string::npos) continue;
    std::vector<Vec> units;
    for (const Vec& p : f.points) units.push_back(g.ToUnits(p, 1020.0));
    if (f.shape == Shape::Area) {
      AddArea(out, f, units, x0, y0, element);
    } else if (f.shape == Shape::Line) {
      AddLines(out, f, units, x0, y0, element);
    } else {
      // A point feature must have at least one position; further ones are ignored.
      AddPoint(out, f, units[0], x0, y0);
    }
  }
  return out.Finish();
}

bool CellInWorld(const FrameGeom& g, int slot) {
  // Slots run west to east, then northwards: slot 6 is column 2, row 1, with its corner at (510,
  // 255).
  const double x0 = (slot % 4) * kCell, y0 = (slot / 4) * kCell;
  return MeetsWorld(g, 1020.0, x0, y0, x0 + kCell, y0 + kCell);
}

// A 16-byte header without block table: an answer that carries nothing.
std::string EmptyHeader(char kind, uint16_t zx, uint16_t zy) {
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  return FrameHeaderBytes(kind, zx, zy) + std::string("\xFF\0\0\0", 4);
}

// Administrative areas use one grid of 2048 units for the whole frame instead of sub-blocks. Rings
// clipped to fewer than three points are dropped, and so are wards left without rings.
std::vector<AdminPolygonSpec> WardPolygons(const FrameGeom& g) {
  std::vector<AdminPolygonSpec> out;
  for (const world::Ward& ward : world::Wards()) {
    AdminPolygonSpec poly{ward.colorIndex, {}};
    for (std::size_t r = 0; r < ward.rings.size(); ++r) {
      std::vector<Vec> units;
      for (const Vec& p : ward.rings[r]) units.push_back(g.ToUnits(p, 2048.0));
      std::vector<POINT> pts = Rounded(world::ClipPolygon(units, 0, 0, 2048, 2048), 0, 0, 2048);
      if (pts.size() < 3) continue;
      AdminRingSpec ring{{}, ward.absolute[r]};
      if (ring.absolute) {
        ring.points = pts;
      } else {  // steps of at most 127 units for the signed byte deltas
        // Repeats the start so that the closing edge is divided too. Each edge leaves out its end,
        // which the next edge emits, so the added point is not itself stored.
        pts.push_back(pts.front());
        for (std::size_t i = 0; i + 1 < pts.size(); ++i) {
          const POINT a = pts[i], b = pts[i + 1];
          // Rounds the longer extent up to whole steps: 127 units take one, 128 take two, and 300
          // take three of 100.
          const int steps = std::max(1, (std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) + 126) / 127);
          for (int s = 0; s < steps; ++s)
            ring.points.push_back({a.x + int32_t(std::lround(double(b.x - a.x) * s / steps)),
                                   a.y + int32_t(std::lround(double(b.y - a.y) * s / steps))});
        }
      }
      poly.rings.push_back(std::move(ring));
    }
    if (!poly.rings.empty()) out.push_back(std::move(poly));
  }
  return out;
}

}  // namespace

RECT WorldRect() {
  double w, s, e, n;
  world::Bounds(w, s, e, n);
  return {int32_t(w), int32_t(n), int32_t(e), int32_t(s)};
}

POINT WorldPosition(double eastMetres, double northMetres) {
  const Vec v = world::FromMetres(eastMetres, northMetres);
  return {int32_t(v.x), int32_t(v.y)};
}

bool WorldFrameRange(char kind, uint16_t& x1, uint16_t& y1, uint16_t& x2, uint16_t& y2) {
  if (FindFrameKind(kind) == nullptr) return false;
  const RECT r = WorldRect();
  CalcFrameNo(kind, r.left, r.bottom, &x1, &y1);
  // The east and north edges are exclusive; without the -1, a world ending exactly on a frame
  // border would claim the next frame too.
  CalcFrameNo(kind, r.right - 1, r.top - 1, &x2, &y2);
  return true;
}

std::string BuildWorldBlocks(char kind, uint16_t zx, uint16_t zy, uint16_t mask, const WorldOptions& options) {
  const std::optional<FrameGeom> g = Geometry(kind, zx, zy);
  std::vector<BlockSpec> blocks;
  for (int slot = 0; g && slot < 16; ++slot) {
    // Slot 0 is the highest bit: mask 0x8001 asks for slots 0 and 15. A slot within the world gets
    // a block even when no feature falls in it. An unknown kind skips the loop and ends in the
    // empty header.
    if ((mask & (0x8000u >> slot)) == 0 || !CellInWorld(*g, slot)) continue;
    // The most detailed kinds leave the ground to the administrative areas.
    const uint8_t background = kind == 'g' || kind == 'h' ? 0 : kLandCode;
    blocks.push_back({slot, background, options.version, CellBlock(kind, *g, slot % 4, slot / 4)});
  }
  if (blocks.empty()) return EmptyHeader(kind, zx, zy);
  return BuildFrameFile(blocks, FrameHeaderBytes(kind, zx, zy));
}

std::string BuildWorldFrame(char kind, uint16_t zx, uint16_t zy, const WorldOptions& options) {
  std::string image = BuildWorldBlocks(kind, zx, zy, 0xFFFF, options);
  // Sixteen bytes are the bare header of a frame without blocks, which a file request reports as
  // empty.
  return image.size() <= 16 ? std::string() : image;
}

std::string BuildWorldAdminFrame(char kind, uint16_t zx, uint16_t zy, const WorldOptions& options) {
  const std::optional<FrameGeom> g = Geometry(kind, zx, zy);
  if (!g || !MeetsWorld(*g, 2048.0, 0, 0, 2048, 2048)) return std::string();
  return BuildAdminFile(options.adminVersion, WardPolygons(*g), FrameHeaderBytes(kind, zx, zy));
}

std::string BuildWorldBlockAnswer(char kind, uint16_t zx, uint16_t zy, uint16_t mask, const WorldOptions& options) {
  return BuildBlockAnswer(0, BuildWorldBlocks(kind, zx, zy, mask, options));
}

std::string BuildWorldAdminAnswer(char kind, uint16_t zx, uint16_t zy, const WorldOptions& options) {
  std::string image = BuildWorldAdminFrame(kind, zx, zy, options);
  // An answer needs an image even when there is no administrative data, so the bare header stands
  // in.
  return BuildBlockAnswer(0, image.empty() ? EmptyHeader(kind, zx, zy) : image);
}

std::array<uint16_t, 19> WorldFrameVersions(char kind, uint16_t zx, uint16_t zy, const WorldOptions& options) {
  std::array<uint16_t, 19> out{};
  out[0] = zx;
  out[1] = zy;
  const std::optional<FrameGeom> g = Geometry(kind, zx, zy);
  if (!g) return out;
  // Uses the same world tests as the builders, so a version is announced just where a block would
  // be built. Entries 2 to 17 are the slots and 18 the administrative block.
  for (int slot = 0; slot < 16; ++slot) out[2 + slot] = CellInWorld(*g, slot) ? options.version : 0;
  out[18] = MeetsWorld(*g, 2048.0, 0, 0, 2048, 2048) ? options.adminVersion : 0;
  return out;
}

}  // namespace pntest

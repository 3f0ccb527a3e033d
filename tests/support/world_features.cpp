// The features of the synthetic world, laid out in metres around the centre.
#include "tests/support/world_features.h"

#include <algorithm>
#include <cmath>
#include <tuple>

#include "platform/text/sjis_literal.h"
#include "tests/support/frame_builder.h"
#include "tests/support/synthetic_world.h"

using namespace plat::literals;

namespace pntest::world {
namespace {

constexpr double kHalfSize = 1500.0;  // metres from the centre to the world's edge
constexpr double kPi = 3.14159265358979323846;

// ms of arc per metre at the centre's latitude.
const double kMsPerMetreLat = 1000.0 / 30.8666;
// Meridians draw together away from the equator, so a metre east spans more arc than a metre
// north: about 39.9 ms against 32.4 ms here.
const double kMsPerMetreLon = kMsPerMetreLat / std::cos(35.68 * kPi / 180.0);

// Uses the centre's scale for the whole world. The mapping is therefore linear, and a line that is
// straight in metres stays straight in ms.
Vec M(double x, double y) { return {kWorldCentreLon + x * kMsPerMetreLon, kWorldCentreLat + y * kMsPerMetreLat}; }

std::vector<Vec> Ms(std::initializer_list<Vec> metres) {
  std::vector<Vec> out;
  for (const Vec& v : metres) out.push_back(M(v.x, v.y));
  return out;
}

// Returns n points counter-clockwise from the east, without repeating the first. The wobble gives
// three bulges: with 0.06 the radius runs between 0.94 and 1.06 of its nominal size.
std::vector<Vec> Ellipse(double cx, double cy, double rx, double ry, int n, double wobble) {
  std::vector<Vec> out;
  for (int i = 0; i < n; ++i) {
    const double a = 2 * kPi * i / n;
    const double f = 1.0 + wobble * std::sin(3.0 * a);
    out.push_back(M(cx + rx * f * std::cos(a), cy + ry * f * std::sin(a)));
  }
  return out;
}

Feature Make(Shape shape, uint8_t code, uint8_t group) {
  Feature f;
  f.shape = shape;
  f.code = code;
  f.group = group;
  return f;
}

Feature Line(uint8_t code, uint8_t group, std::string kinds, std::vector<Vec> pts, uint8_t levels = kAllLevels) {
  Feature f = Make(Shape::Line, code, group);
  f.kinds = std::move(kinds);
  f.points = std::move(pts);
  f.levelMask = levels;
  return f;
}

// The variant follows from the group: 2 for kGroupAreaWide and 0 for others, so callers pick only
// the group.
Feature Area(uint8_t code, std::string kinds, std::vector<Vec> pts, bool outline, uint8_t group = kGroupArea) {
  Feature f = Make(Shape::Area, code, group);
  f.variant = group == kGroupAreaWide ? 2 : 0;
  f.kinds = std::move(kinds);
  f.points = std::move(pts);
  f.outline = outline;
  return f;
}

Feature Point(Shape shape, uint8_t code, uint8_t group, std::string kinds, Vec metres) {
  Feature f = Make(shape, code, group);
  f.kinds = std::move(kinds);
  f.points = {M(metres.x, metres.y)};
  return f;
}

// Builds the list in drawing order, so a feature added later lies over the earlier ones. Positions
// come from constants and sines, with nothing random, which keeps each run the same.
std::vector<Feature> MakeFeatures() {
  std::vector<Feature> fs;
  // Areas, back to front.
  fs.push_back(Area(25, "ghij", Ms({{700, 150}, {1350, 150}, {1400, 550}, {750, 600}}), false));
  fs.push_back(Area(21, "ghijk", Ellipse(-750, 750, 380, 300, 16, 0.06), true));
  fs.push_back(Area(22, "ghijk", Ellipse(-700, 800, 70, 55, 10, 0.0), true));
  fs.push_back(Area(24, "ghi", Ms({{350, -250}, {600, -250}, {600, -80}, {350, -80}}), true));
  std::vector<Vec> upper, lower, centre;
  // Gives 41 points from -1500 to 1500. At x = 0 the centre is at y = -650 and the banks are at
  // -620 and -680.
  for (double x = -kHalfSize; x <= kHalfSize; x += 75) {
    const double y = -650 + 120 * std::sin(x / 280);
    upper.push_back(M(x, y + 30));
    lower.push_back(M(x, y - 30));
    centre.push_back(M(x, y));
  }
  // The lower bank is appended backwards, so the ring runs east along one bank and west along the
  // other. In forward order its sides would cross.
  upper.insert(upper.end(), lower.rbegin(), lower.rend());
  // Kinds g to j carry the river as this band, and k to q carry only the centre line with code 5
  // below, so no kind has both.
  fs.push_back(Area(22, "ghij", upper, true));
  // Twelve buildings of 80 by 60 metres, with gaps of 40 metres east to west and 60 north to
  // south.
  for (double bx : {50.0, 170.0, 290.0, 410.0})
    for (double by : {420.0, 540.0, 660.0})
      fs.push_back(Area(23, "ghi", Ms({{bx, by}, {bx + 80, by}, {bx + 80, by + 60}, {bx, by + 60}}), true,
                        kGroupAreaWide));
  // Lines, under to over.
  fs.push_back(Line(5, kGroupLine, "klmnopq", centre));
  // Tries eleven positions, 250 metres apart, for a street in each direction.
  for (double s = -1250; s <= 1250; s += 250) {
    const double j = 15 * std::sin(s);  // a small deterministic jog
    // Leaves out the street at x = -250, which would run about 50 metres beside the main road near
    // x = -200.
    if (std::fabs(s + 200) >= 100)
      fs.push_back(Line(3, kGroupShortLine, "ghij", Ms({{s, -kHalfSize}, {s + j, 0}, {s, kHalfSize}}), 0x03));
    // Likewise leaves out y = 250, close to the main road near y = 300.
    if (std::fabs(s - 300) >= 100)
      fs.push_back(Line(3, kGroupShortLine, "ghij", Ms({{-kHalfSize, s}, {0, s + j}, {kHalfSize, s}}), 0x03));
  }
  fs.push_back(Line(4, kGroupLine, "ghijklm", Ms({{-1500, -150}, {-600, -60}, {300, -330}, {1500, -780}})));
  fs.push_back(Line(2, kGroupLine, "ghijklm", Ms({{-200, -1500}, {-210, -500}, {-190, 300}, {-220, 1500}})));
  fs.push_back(Line(2, kGroupLine, "ghijklm", Ms({{-1500, 310}, {0, 300}, {1500, 280}})));
  fs.push_back(
      Line(1, kGroupLine, "ghijklmnopq", Ms({{-1500, -1000}, {-700, -380}, {100, 120}, {800, 640}, {1500, 1150}})));
  // Labels and symbols.
  Feature park = Point(Shape::Label, 40, kGroupLabel, "ghijk", {-750, 750});
  park.text = "代々木公園"_sj;
  park.centred = true;
  // Sets the three lowest level bits; the default of 0x1F sets five.
  park.levelMask = 0x07;
  fs.push_back(park);
  Feature town = Point(Shape::Label, 40, kGroupLabel, "ghij", {-450, 450});
  town.text = "原宿"_sj;
  town.levelMask = 0x07;
  fs.push_back(town);
  Feature river = Point(Shape::Label, 41, kGroupLabelDir, "ghijk", {300, -520});
  river.text = "渋谷川"_sj;
  river.centred = true;
  fs.push_back(river);
  Feature road = Point(Shape::Label, 42, kGroupLabelDir, "ghi", {-170, -900});
  road.text = "明治通り"_sj;
  road.horizontal = false;
  fs.push_back(road);
  Feature post = Point(Shape::Symbol, 51, kGroupSymbol, "ghij", {600, 450});
  // The id is looked up in Symbol.ini, where 2 leads to cell 1.
  post.id = 2;
  fs.push_back(post);
  Feature school = Point(Shape::Symbol, 51, kGroupSymbol, "ghij", {475, -165});
  school.id = 3;
  fs.push_back(school);
  // The shields are placed on the two main roads to within a few metres: at x = -1000 the road is
  // at y of about 306.7, the shield at 305.
  for (auto [x, y, n] : {std::tuple{-1000.0, 305.0, 246}, std::tuple{-205.0, -1200.0, 20}}) {
    Feature shield = Point(Shape::Numbered, 52, kGroupNumbered, "ghijk", {x, y});
    shield.id = 10;
    shield.number = static_cast<uint16_t>(n);
    fs.push_back(shield);
  }
  Feature station = Point(Shape::SymbolLabel, 50, kGroupSymbolLabel, "ghijk", {-150, 200});
  station.id = 1;
  station.text = "原宿駅"_sj;
  station.labelLevel = 3;
  station.placement = 1;
  fs.push_back(station);
  return fs;
}

// Three wards tile the square without gaps: the west strip, the north-east and the south-east.
// Ward 2 also has a second ring, an exclave inside ward 0. The flags mix absolute and delta rings,
// even within one ward, and each ring needs its own flag.
std::vector<Ward> MakeWards() {
  const double h = kHalfSize;
  return {
      {0, {Ms({{-h, -h}, {-200, -h}, {-200, h}, {-h, h}})}, {true}},
      {1, {Ms({{-200, 300}, {h, 300}, {h, h}, {-200, h}})}, {false}},
      {2,
       {Ms({{-200, -h}, {h, -h}, {h, 300}, {-200, 300}}),
        Ms({{-1250, -1300}, {-1000, -1300}, {-1000, -1100}, {-1250, -1100}})},
       {true, false}},
  };
}

}  // namespace

Vec FromMetres(double x, double y) { return M(x, y); }

// Built on the first call and then shared; the reference stays valid until the program ends.
const std::vector<Feature>& Features() {
  static const std::vector<Feature> features = MakeFeatures();
  return features;
}

const std::vector<Ward>& Wards() {
  static const std::vector<Ward> wards = MakeWards();
  return wards;
}

void Bounds(double& west, double& south, double& east, double& north) {
  const Vec sw = M(-kHalfSize, -kHalfSize), ne = M(kHalfSize, kHalfSize);
  west = sw.x;
  south = sw.y;
  east = ne.x;
  north = ne.y;
}

// Clips each segment by its parameter range t0 to t1 (Liang-Barsky) and joins neighbours while the
// line stays inside. In a box from 0 to 10, the segment (-5, 5) to (15, 5) gives t0 = 5/20 and t1
// = 15/20, so the piece runs from (0, 5) to (10, 5).
std::vector<std::vector<Vec>> ClipPolyline(const std::vector<Vec>& line, double x0, double y0, double x1, double y1) {
  std::vector<std::vector<Vec>> pieces;
  std::vector<Vec> current;
  auto flush = [&] {
    if (current.size() >= 2) pieces.push_back(current);
    current.clear();
  };
  for (std::size_t i = 0; i + 1 < line.size(); ++i) {
    const Vec a = line[i], b = line[i + 1];
    const double dx = b.x - a.x, dy = b.y - a.y;
    double t0 = 0, t1 = 1;
    bool inside = true;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {a.x - x0, x1 - a.x, a.y - y0, y1 - a.y};
    for (int k = 0; k < 4 && inside; ++k) {
      // The segment is parallel to this edge: it is wholly on one side, and dividing by p would be
      // a division by zero.
      if (p[k] == 0) {
        inside = q[k] >= 0;
      } else if (p[k] < 0) {
        // A negative p means the segment enters across this edge, a positive one that it leaves.
        // The latest entry and the earliest exit bound the visible part.
        t0 = std::max(t0, q[k] / p[k]);
      } else {
        t1 = std::min(t1, q[k] / p[k]);
      }
    }
    if (!inside || t0 > t1) {
      flush();
      continue;
    }
    auto at = [&](double t) {
      // Clamping removes rounding errors that could put a cut point just outside the rectangle.
      return Vec{std::clamp(a.x + t * dx, x0, x1), std::clamp(a.y + t * dy, y0, y1)};
    };
    // A start cut off by the rectangle opens a new piece. Otherwise the start is already there as
    // the end of the previous segment and must not be added twice.
    if (t0 > 0 || current.empty()) {
      flush();
      current.push_back(at(t0));
    }
    current.push_back(at(t1));
    // The line left the rectangle within this segment, so the piece ends here.
    if (t1 < 1) flush();
  }
  flush();
  return pieces;
}

// Clips against west, east, south and north in turn, each pass working on the ring the last one
// left. Points on an edge count as inside. The result is always one ring, so a concave shape cut
// into parts stays joined along the edge, and it is empty when nothing is left.
std::vector<Vec> ClipPolygon(const std::vector<Vec>& polygon, double x0, double y0, double x1, double y1) {
  std::vector<Vec> out = polygon;
  for (int edge = 0; edge < 4 && !out.empty(); ++edge) {
    auto keep = [&](const Vec& v) {
      return edge == 0 ? v.x >= x0 : edge == 1 ? v.x <= x1 : edge == 2 ? v.y >= y0 : v.y <= y1;
    };
    auto cross = [&](const Vec& a, const Vec& b) {
      if (edge < 2) {
        const double x = edge == 0 ? x0 : x1;
        // The edge coordinate is copied, not computed, so it is exact. The divisor can't be zero,
        // since cross is called only for points on different sides of the edge.
        return Vec{x, a.y + (b.y - a.y) * (x - a.x) / (b.x - a.x)};
      }
      const double y = edge == 2 ? y0 : y1;
      return Vec{a.x + (b.x - a.x) * (y - a.y) / (b.y - a.y), y};
    };
    std::vector<Vec> in;
    in.swap(out);
    for (std::size_t i = 0; i < in.size(); ++i) {
      const Vec& cur = in[i];
      // For the first point this is the last one, which closes the ring without a repeated point.
      // Adding the size first keeps the unsigned index from wrapping below zero.
      const Vec& prev = in[(i + in.size() - 1) % in.size()];
      if (keep(cur)) {
        // On the way in, the crossing must come before the point itself to keep the ring's order.
        if (!keep(prev)) out.push_back(cross(prev, cur));
        out.push_back(cur);
      } else if (keep(prev)) {
        out.push_back(cross(prev, cur));
      }
    }
  }
  return out;
}

}  // namespace pntest::world

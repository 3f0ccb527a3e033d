// The geometry of the synthetic world (internal to the frame builder).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pntest::world {

// A position in ms of arc, or any plane point.
struct Vec {
  double x, y;
};

enum class Shape { Line, Area, Label, Symbol, Numbered, SymbolLabel };

struct Feature {
  Shape shape = Shape::Line;
  uint8_t code = 0;
  uint8_t group = 0;
  uint8_t variant = 0;
  uint8_t levelMask = 0x1F;
  std::string kinds;        // the map kinds that carry it
  std::vector<Vec> points;  // lon, lat in ms; areas without the closing copy
  bool outline = false;
  std::string text;         // CP932
  uint16_t id = 0, number = 0;
  int labelLevel = 0, placement = 0;
  bool horizontal = true, centred = false;
};

struct Ward {
  int colorIndex;
  std::vector<std::vector<Vec>> rings;  // lon, lat in ms
  std::vector<bool> absolute;           // per ring: absolute points, else deltas
};

// A point given in metres east and north of the centre, in ms.
Vec FromMetres(double x, double y);

// In drawing order: areas, lines, labels and symbols.
const std::vector<Feature>& Features();
const std::vector<Ward>& Wards();
// The rectangle the world covers: x west..east, y south..north (ms).
void Bounds(double& west, double& south, double& east, double& north);

// Pieces of a polyline inside [x0, x1] x [y0, y1].
std::vector<std::vector<Vec>> ClipPolyline(const std::vector<Vec>& line, double x0, double y0, double x1, double y1);
// A polygon clipped to [x0, x1] x [y0, y1] (Sutherland-Hodgman); points on
// the rectangle's edges are exactly on them.
std::vector<Vec> ClipPolygon(const std::vector<Vec>& polygon, double x0, double y0, double x1, double y1);

}  // namespace pntest::world

// The line laid beside a polyline at a distance: each segment moved
// sideways, the pieces joined where they cross or bend.
#pragma once

#include <vector>

struct VicsPointD {
  double x = 0, y = 0;
  bool operator==(const VicsPointD&) const = default;
};

class COffsetLine {
 public:
  virtual ~COffsetLine() = default;
  // Side flag 0: left of the direction of travel on the screen; 1: right.
  // Fewer than two points give an empty line.
  static std::vector<VicsPointD> MakeOffsetLine(const std::vector<VicsPointD>& points, double distance, int side);
  // The sideways vector of length distance for the segment a -> b, turned
  // by 270 degrees (side 0) or 90 degrees (side 1); zero for a zero segment.
  static VicsPointD SideVector(VicsPointD a, VicsPointD b, double distance, int side);
};

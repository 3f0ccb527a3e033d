// The imported points of the benchmarks: a grid of points over rows of
// secondary meshes (5' of latitude each), `columns` points to a row of the
// grid, each record filled as an import fills it (no colours set).
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include "importstore/stowen_records.h"

struct PointGrid {
  std::int32_t west;              // ms of arc
  std::int32_t northOfSouthEdge;  // just north of a row edge of secondary meshes
  std::int32_t width;             // ms of arc
  std::int32_t rowHeight = 300000;  // 5', one row of secondary meshes
  int rows = 16;
  int columns = 500;
};

// Point i of `count` points over row `row` of the grid. `file` names the
// imported file; `tag` keeps the ids of different files apart.
inline tagSREGPOINTDATA GridPoint(const PointGrid& g, int row, int i, int count, const char* file, int tag) {
  tagSREGPOINTDATA p{};
  p.lon = g.west + static_cast<std::int32_t>(static_cast<std::int64_t>(i % g.columns) * g.width / g.columns) + 7;
  const int perColumn = std::max(count / g.columns, 1);
  p.lat = g.northOfSouthEdge + row * g.rowHeight +
          static_cast<std::int32_t>(static_cast<std::int64_t>(i / g.columns) * (g.rowHeight - 2) / perColumn);
  std::snprintf(p.pointId, sizeof p.pointId, "%04X%04X%024X", tag & 0xFFFF, row & 0xFFFF, i & 0x7FFFFFFF);
  std::snprintf(p.origFileName, sizeof p.origFileName, "%s", file);
  std::snprintf(p.name, sizeof p.name, "point %d-%d", row, i);
  p.frameColor = p.textColor = p.outlineColor = p.backColor = -1;
  p.date = 1700000000 + i;
  return p;
}

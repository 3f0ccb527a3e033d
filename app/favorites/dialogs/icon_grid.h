// The geometry of the icon selection grid: icons of W x H pixels laid out
// row by row inside the grid rectangle, 10 pixels in from its top-left
// corner with 5 pixels between cells.
#pragma once

#include "platform/draw/geometry_types.h"

namespace fav {

struct IconGrid {
  RECT area{};  // the grid rectangle
  int iconWidth = 0, iconHeight = 0;
  int count = 0;  // cells: the icons of the chosen kind

  // (right - left - 15) / (W + 5), at least 1.
  int Columns() const;
  // The rectangle of cell n (W x H).
  RECT CellRect(int n) const;
  // The cell under the point, -1 when the point lies in no cell.
  int CellAt(POINT pt) const;
};

}  // namespace fav

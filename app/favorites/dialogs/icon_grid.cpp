// The icon selection grid's geometry.
#include "app/favorites/dialogs/icon_grid.h"

namespace fav {

// Lays out equal cells row by row and finds the cell under a point by testing the same rectangles
// that are used for drawing. The 15 is both 10-pixel margins less the gap the last column does not
// need: a 200-pixel area with 32-pixel icons gives 185 / 37 = 5 columns.
int IconGrid::Columns() const {
  const int step = iconWidth + 5;
  const int columns = step > 0 ? (area.right - area.left - 15) / step : 1;
  return columns < 1 ? 1 : columns;
}

RECT IconGrid::CellRect(int n) const {
  const int columns = Columns();
  const int x = area.left + 10 + (n % columns) * (iconWidth + 5);
  const int y = area.top + 10 + (n / columns) * (iconHeight + 5);
  return RECT{x, y, x + iconWidth, y + iconHeight};
}

// The gaps and margins belong to no cell, since right and bottom edges are exclusive.
int IconGrid::CellAt(POINT pt) const {
  for (int n = 0; n < count; ++n) {
    const RECT r = CellRect(n);
    if (pt.x >= r.left && pt.x < r.right && pt.y >= r.top && pt.y < r.bottom) return n;
  }
  return -1;
}

}  // namespace fav

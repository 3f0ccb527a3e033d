// A sprite sheet of the program: a picture and a mask from the program's
// resources and a list of cells; a cell is drawn transparently with its
// top-left corner at a point (mask with AND, then the picture with OR).
//
// Threading: GUI thread.
#pragma once

#include <vector>

#include "mapctrl/overlays/icons/icon_cells.h"

struct tagSSPRITECELL {
  int width;
  int height;
  int sourceX;
  int sourceY;
};

class CSpriteSheet {
 public:
  // True when both bitmaps were loaded; false, keeping neither, when an
  // argument is 0 or a bitmap cannot be loaded.
  bool LoadBitmaps(unsigned imageId, unsigned maskId, int cellCount);
  // Takes both pictures as they are (for sheets drawn by the program itself).
  void SetBitmaps(const plat::draw::Bitmap& image, const plat::draw::Bitmap& mask);
  bool AddCell(int width, int height, int sourceX, int sourceY);
  // False for an index outside the cell list or a cell outside the pictures.
  bool DrawCell(plat::draw::DC& dc, int x, int y, int index) const;
  void RemoveAllCells() { cells_.clear(); }
  int CellCount() const { return static_cast<int>(cells_.size()); }

 private:
  iconset::CellSheet sheet_;
  std::vector<tagSSPRITECELL> cells_;
};

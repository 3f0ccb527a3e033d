/*
 * Keeps one picture and mask pair together with a list of cell rectangles, and draws a cell by its
 * position in the order of the AddCell calls. Bitmaps and cells are set independently, so
 * replacing the sheet keeps the cells and RemoveAllCells keeps the sheet.
 */
#include "mapctrl/overlays/icons/sprite_sheet.h"

#include <new>

#include "platform/dialog/resources.h"

bool CSpriteSheet::LoadBitmaps(unsigned imageId, unsigned maskId, int cellCount) {
  // The old sheet is dropped before the arguments are checked, so after a failure there is none.
  // cellCount is only compared with 0; it adds no cells.
  sheet_ = iconset::CellSheet{};
  if (imageId == 0 || maskId == 0 || cellCount == 0) return false;
  iconset::CellSheet sheet{plat::dlg::LoadResourceBitmap(static_cast<int>(imageId)),
                           plat::dlg::LoadResourceBitmap(static_cast<int>(maskId))};
  if (!sheet.image || !sheet.mask) return false;
  sheet_ = sheet;
  return true;
}

void CSpriteSheet::SetBitmaps(const plat::draw::Bitmap& image, const plat::draw::Bitmap& mask) {
  sheet_ = iconset::CellSheet{image, mask};
}

bool CSpriteSheet::AddCell(int width, int height, int sourceX, int sourceY) {
  try {
    cells_.push_back({width, height, sourceX, sourceY});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool CSpriteSheet::DrawCell(plat::draw::DC& dc, int x, int y, int index) const {
  if (index < 0 || index >= CellCount()) return false;
  const tagSSPRITECELL& c = cells_[index];
  const iconset::CellRect rect{c.sourceX, c.sourceY, c.width, c.height};
  // The cell's centre goes to the point that puts its top-left corner at (x, y).
  return iconset::DrawCell(dc, sheet_, rect, x + c.width / 2, y + c.height / 2, 1.0, 1.0);
}

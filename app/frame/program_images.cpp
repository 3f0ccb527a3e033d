/*
 * Loads the program's pictures once and then serves draw requests from the lists and trees through
 * one installed painter. Build cuts each sprite sheet into cells by the fixed table kSheets, whose
 * row i describes sheets_[i], and then publishes the small image list and the object itself
 * through global setters. Draw calls find their sheet by picture number and answer 0 when there is
 * nothing to draw on or no such sheet. The object must outlive its users while installed, since
 * the setters are handed pointers to it and to its bitmap.
 */
#include "app/frame/program_images.h"

#include "app/ui/controls/small_images.h"
#include "platform/dialog/resources.h"
#include "platform/draw/dc.h"

namespace {

struct SheetCell {
  int width, sourceX;
};

// The five sheets: picture and mask numbers, the count handed to the load,
// the cells' height and their widths and left edges (all at top 0).
struct SheetTable {
  unsigned image, mask;
  int count, height, cellCount;
  SheetCell cells[8];
};

// The row order matters: sheets_ is indexed in parallel, and the first row is the one that sheet
// number 0 resolves to.
const SheetTable kSheets[] = {
    {270, 271, 4, 16, 4, {{16, 0}, {16, 16}, {16, 32}, {16, 48}}},
    {298, 299, 4, 16, 4, {{32, 0}, {32, 32}, {32, 64}, {32, 96}}},
    {301, 300, 2, 16, 3, {{16, 0}, {16, 16}, {16, 32}}},
    {281, 282, 8, 16, 8, {{16, 0}, {16, 16}, {16, 32}, {16, 48}, {16, 64}, {16, 80}, {16, 96}, {16, 112}}},
    {238, 283, 3, 9, 3, {{16, 0}, {31, 16}, {18, 37}}},
};

}  // namespace

CProgramImages::CProgramImages(std::function<int(const char*)> genreIconNo) : genreIconNo_(std::move(genreIconNo)) {}

CProgramImages::~CProgramImages() {
  // An object that was never built has installed nothing, so it must not clear a painter that
  // another object may have set.
  if (!installed_) return;
  SetIconPainter(nullptr);
  SetSmallImages(nullptr);
}

void CProgramImages::Build() {
  icons_.LoadImages();
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    const SheetTable& t = kSheets[i];
    // Clearing first lets Build run again without doubling the cells. A sheet whose bitmaps fail
    // to load stays without cells, and the loop goes on to the next.
    sheets_[i].RemoveAllCells();
    if (!sheets_[i].LoadBitmaps(t.image, t.mask, t.count)) continue;
    for (int c = 0; c < t.cellCount; ++c) sheets_[i].AddCell(t.cells[c].width, t.height, t.cells[c].sourceX, 0);
  }
  // The small image list: whole 16 x 16 cells of the program's bitmap; a
  // missing or misshapen picture leaves the drawn cells in place.
  smallImages_ = plat::dlg::LoadResourceBitmap(kSmallImageBitmap);
  // A 48 x 16 bitmap passes as three cells; 50 x 16 fails because 50 is no multiple of 16.
  const bool cells = smallImages_ && smallImages_.Height() == kSmallImageSize &&
                     smallImages_.Width() >= kSmallImageSize && smallImages_.Width() % kSmallImageSize == 0;
  SetSmallImages(cells ? &smallImages_ : nullptr);
  SetIconPainter(this);
  installed_ = true;
}

int CProgramImages::DrawIcon(HDC dc, int x, int y, unsigned code, double scaleX, double scaleY) {
  return dc == nullptr ? 0 : icons_.DrawIcon(*dc, x, y, code, scaleX, scaleY);
}

int CProgramImages::DrawBitmapFile(HDC dc, int x, int y, const char* path, int width, int height, double scaleX,
                                   double scaleY) {
  if (dc == nullptr || path == nullptr) return 0;
  return icons_.DrawBitmapFile(path, *dc, x, y, width, height, scaleX, scaleY);
}

int CProgramImages::DrawSprite(HDC dc, int sheet, int cell, int x, int y) {
  if (dc == nullptr) return 0;
  // Sheet 298, for example, matches row 1 and draws from sheets_[1]. A negative number turns into
  // a large unsigned value that matches no row and ends in 0.
  const unsigned image = sheet == 0 ? kSheets[0].image : static_cast<unsigned>(sheet);
  for (std::size_t i = 0; i < sheets_.size(); ++i) {
    if (kSheets[i].image == image) return sheets_[i].DrawCell(*dc, x, y, cell) ? 1 : 0;
  }
  return 0;
}

int CProgramImages::GetGenreIconNo(const char* genre) { return genreIconNo_ ? genreIconNo_(genre) : -1; }

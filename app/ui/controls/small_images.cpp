/*
 * Serves two cached strips of state images, cut from the installed list or, without one, from
 * pictures drawn in code. Both getters go through Made, which builds the strips at the first call
 * after a change and otherwise hands them out as they are; SetSmallImages only notes the list and
 * marks the strips stale. The window colour is written into the pixels while a strip is cut, so a
 * strip keeps the colour it was made with. The folder images use the same cutting step but are not
 * cached.
 */
#include "app/ui/controls/small_images.h"

#include <memory>

#include "platform/controls/system_metrics.h"

namespace {

constexpr int kCells = 4;

// The strips handed out, made again when another list is installed.
struct Strips {
  // Borrowed, and read only while the strips are being made.
  const plat::draw::Bitmap* installed = nullptr;
  plat::draw::Bitmap fromFirst, fromSecond;
  bool made = false;
};

Strips& State() {
  static Strips strips;
  return strips;
}

plat::draw::Bitmap DrawnList() {
  plat::draw::Bitmap bmp = plat::draw::Bitmap::CreateDibSection(kCells * kSmallImageSize, kSmallImageSize);
  const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
  dc->SelectBitmap(bmp);
  // The background must be exactly the transparent grey, because StripFrom finds it by comparing
  // colours.
  DrawSmallImageCells(*dc, kSmallImageTransparent);
  dc->SelectBitmap(plat::draw::Bitmap());
  return bmp;
}

// The cells from `first` on, the transparent grey replaced by the window
// colour.
plat::draw::Bitmap StripFrom(const plat::draw::Bitmap& list, int first) {
  // Whole cells only: a 64 pixel list gives 64 / 16 - 1 = 3 cells from first = 1, and a 16 pixel
  // one gives 0, hence an empty bitmap.
  const int cells = list.Width() / kSmallImageSize - first;
  if (cells <= 0) return plat::draw::Bitmap();
  plat::draw::Bitmap strip = plat::draw::Bitmap::CreateDibSection(cells * kSmallImageSize, kSmallImageSize);
  const std::unique_ptr<plat::draw::DC> to = plat::draw::DC::CreateMemory();
  const std::unique_ptr<plat::draw::DC> from = plat::draw::DC::CreateMemory();
  to->SelectBitmap(strip);
  from->SelectBitmap(list);
  const COLORREF window = plat::ctl::GetSysColor(COLOR_WINDOW);
  for (int y = 0; y < kSmallImageSize && y < list.Height(); ++y) {
    for (int x = 0; x < cells * kSmallImageSize; ++x) {
      const COLORREF c = from->GetPixel(first * kSmallImageSize + x, y);
      to->SetPixel(x, y, c == kSmallImageTransparent ? window : c);
    }
  }
  to->SelectBitmap(plat::draw::Bitmap());
  from->SelectBitmap(plat::draw::Bitmap());
  return strip;
}

Strips& Made() {
  Strips& s = State();
  if (!s.made) {
    // Drawn once, at the first making, and kept for a later return to a null or empty list.
    static const plat::draw::Bitmap drawn = DrawnList();
    const plat::draw::Bitmap& list = s.installed != nullptr && *s.installed ? *s.installed : drawn;
    s.fromFirst = StripFrom(list, 0);
    s.fromSecond = StripFrom(list, 1);
    s.made = true;
  }
  return s;
}

}  // namespace

void DrawSmallImageCells(plat::draw::DC& dc, COLORREF background) {
  dc.FillRect(RECT{0, 0, kCells * kSmallImageSize, kSmallImageSize}, plat::draw::Brush::Solid(background));
  const plat::draw::Brush white = plat::draw::Brush::Solid(RGB(255, 255, 255));
  const plat::draw::Brush frame = plat::draw::Brush::Solid(RGB(64, 64, 64));
  for (int i = 0; i < kCells; ++i) {
    const int x = i * kSmallImageSize;
    dc.FillRect(RECT{x + 3, 3, x + 13, 13}, white);
    dc.FillRect(RECT{x + 2, 2, x + 14, 3}, frame);
    dc.FillRect(RECT{x + 2, 13, x + 14, 14}, frame);
    dc.FillRect(RECT{x + 2, 2, x + 3, 14}, frame);
    dc.FillRect(RECT{x + 13, 2, x + 14, 14}, frame);
    if (i == 1 || i == 3) {
      // The greyed tick is 160, not 128, or StripFrom would turn it into the window colour.
      const plat::draw::Brush mark = plat::draw::Brush::Solid(i == 1 ? RGB(0, 0, 0) : RGB(160, 160, 160));
      // The tick is made of columns two pixels high: three step down from y 7 to 9, then five
      // climb from y 8 to 4.
      for (int d = 0; d < 3; ++d) dc.FillRect(RECT{x + 4 + d, 7 + d, x + 5 + d, 9 + d}, mark);
      for (int d = 0; d < 5; ++d) dc.FillRect(RECT{x + 7 + d, 8 - d, x + 8 + d, 10 - d}, mark);
    }
  }
}

const plat::draw::Bitmap& SmallImages() { return Made().fromFirst; }

const plat::draw::Bitmap& SmallImageStates() { return Made().fromSecond; }

void DrawFolderStateCells(plat::draw::DC& dc, COLORREF background) {
  dc.FillRect(RECT{0, 0, kFolderStateCells * kSmallImageSize, kSmallImageSize}, plat::draw::Brush::Solid(background));
  const plat::draw::Brush edge = plat::draw::Brush::Solid(RGB(150, 110, 30));
  // Cell 0 keeps the bare background; FolderStateImages cuts it off by starting at cell 1.
  for (int cell = 1; cell < kFolderStateCells; ++cell) {
    const int x = cell * kSmallImageSize;
    const bool selected = cell == 2;
    // The tab, the frame and the body; the selected folder lies open, its
    // flap lighter and a blue mark on it.
    dc.FillRect(RECT{x + 1, 3, x + 7, 5}, edge);
    dc.FillRect(RECT{x + 1, 4, x + 15, 14}, edge);
    dc.FillRect(RECT{x + 2, 5, x + 14, 13}, plat::draw::Brush::Solid(RGB(240, 200, 80)));
    if (selected) {
      dc.FillRect(RECT{x + 3, 8, x + 15, 14}, edge);
      dc.FillRect(RECT{x + 4, 9, x + 14, 13}, plat::draw::Brush::Solid(RGB(255, 235, 150)));
      dc.FillRect(RECT{x + 7, 10, x + 11, 12}, plat::draw::Brush::Solid(RGB(30, 90, 200)));
    }
  }
}

plat::draw::Bitmap FolderStateImages(const plat::draw::Bitmap& loaded) {
  // A bitmap narrower than 48 pixels lacks a cell and is passed over like an empty one; 48 pixels
  // give a strip of two cells.
  if (loaded && loaded.Width() >= kFolderStateCells * kSmallImageSize) return StripFrom(loaded, 1);
  plat::draw::Bitmap drawn = plat::draw::Bitmap::CreateDibSection(kFolderStateCells * kSmallImageSize, kSmallImageSize);
  const std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
  dc->SelectBitmap(drawn);
  DrawFolderStateCells(*dc, kSmallImageTransparent);
  dc->SelectBitmap(plat::draw::Bitmap());
  return StripFrom(drawn, 1);
}

void SetSmallImages(const plat::draw::Bitmap* list) {
  Strips& s = State();
  s.installed = list;
  // Cleared even for the same pointer, so installing a list again also picks up changed pixels or
  // a new window colour.
  s.made = false;
}

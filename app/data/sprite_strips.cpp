// The sprite sheets' pictures, drawn on canvases; each mask is made from its
// picture.
#include "app/data/sprite_strips.h"

#include <functional>

#include "app/data/program_canvas.h"
#include "app/ui/controls/small_images.h"

namespace pndata {

namespace {

// A person: head and shoulders in a 16 x 16 cell at x.
void Figure(Canvas& c, int x, COLORREF fill) {
  const COLORREF edge = Mix(fill, RGB(30, 30, 30), 0.5);
  c.Ellipse(RECT{x + 5, 1, x + 11, 7}, fill, edge);
  c.RoundBox(RECT{x + 2, 8, x + 14, 16}, 4, fill, edge);
}

// The order of drawing matters: the frame comes before the fill, which covers only the inside (x +
// 2 to x + 14), and the open folder's flap goes last, over both.
void Folder(Canvas& c, int x, bool open) {
  const COLORREF fill = RGB(240, 200, 80), edge = RGB(150, 110, 30);
  c.Fill(RECT{x + 1, 3, x + 7, 5}, edge);
  c.Frame(RECT{x + 1, 4, x + 15, 14}, edge);
  c.Fill(RECT{x + 2, 5, x + 14, 13}, fill);
  if (open) {
    const POINT flap[] = {{x + 4, 8}, {x + 16, 8}, {x + 13, 14}, {x + 1, 14}};
    c.Polygon(flap, 4, RGB(255, 225, 120), edge);
  }
}

void Badge(Canvas& c, const RECT& r, const char* text, COLORREF fill) {
  c.Fill(r, fill);
  c.Text(r, text, 8, RGB(255, 255, 255), true);
}

// One sheet: the bitmap numbers and files of picture and mask, the size in pixels, and the
// function that paints it. draw gets an all-black canvas and must leave black wherever the
// background is to show, since the mask is worked out from that.
struct SpriteStrip {
  int image, mask, width, height;
  const char* file;
  const char* maskFile;
  std::function<void(Canvas&)> draw;
};

}  // namespace

bool WriteSpriteStrips(std::string_view programFolder, std::string* error) {
  const SpriteStrip strips[] = {
      {270, 271, 64, 16, "TreeFolders.bmp", "TreeFolders_Mask.bmp",
       [](Canvas& c) {
         // Cells 0 and 3 of the four stay black, so their mask is white throughout.
         Folder(c, 16, false);
         Folder(c, 32, true);
       }},
      {298, 299, 128, 16, "GroupRoles.bmp", "GroupRoles_Mask.bmp",
       [](Canvas& c) {
         const COLORREF colours[] = {RGB(230, 120, 30), RGB(40, 140, 220), RGB(60, 170, 80), RGB(160, 160, 160)};
         for (int i = 0; i < 4; ++i) {
           // Each role takes two cells, 32 pixels: the figure in the left one and a bar in the
           // right. For i = 1 the figure's cell starts at 32 and the bar runs from 50 to 62.
           Figure(c, 32 * i, colours[i]);
           c.Fill(RECT{32 * i + 18, 6, 32 * i + 30, 10}, colours[i]);
         }
       }},
      {301, 300, 48, 16, "PublishMarks.bmp", "PublishMarks_Mask.bmp",
       [](Canvas& c) {
         Figure(c, 0, RGB(220, 40, 40));
         Figure(c, 16, RGB(150, 150, 150));
         Figure(c, 32, RGB(40, 140, 220));
       }},
      {281, 282, 128, 16, "RadarMembers.bmp", "RadarMembers_Mask.bmp",
       [](Canvas& c) {
         Figure(c, 0, RGB(230, 30, 30));
         for (int i = 1; i < 8; ++i) Figure(c, 16 * i, RGB(250, 210, 30));
       }},
      {238, 283, 55, 9, "GroupStates.bmp", "GroupStates_Mask.bmp",
       [](Canvas& c) {
         Badge(c, RECT{0, 0, 16, 9}, "NEW", RGB(220, 40, 40));
         // The "updated" cell (31 wide at 16) reaches into the "full" one at 37.
         Badge(c, RECT{16, 0, 37, 9}, "UPD", RGB(40, 140, 220));
         // A 31 wide read from 16 ends at 47, so it also shows this badge's first 10 columns.
         Badge(c, RECT{37, 0, 55, 9}, "FULL", RGB(120, 120, 120));
       }},
  };
  for (const SpriteStrip& s : strips) {
    Canvas image(s.width, s.height, RGB(0, 0, 0));
    s.draw(image);
    Canvas mask(s.width, s.height, RGB(255, 255, 255));
    for (int y = 0; y < s.height; ++y) {
      for (int x = 0; x < s.width; ++x) {
        // Only exact black counts as background, so a sprite detail painted RGB(0, 0, 0) would
        // become a hole in the mask.
        if (image.bitmap().GetPixel(x, y) != RGB(0, 0, 0)) mask.dc().SetPixel(x, y, RGB(0, 0, 0));
      }
    }
    if (!WriteCanvasBitmap(programFolder, s.image, s.file, image, error) ||
        !WriteCanvasBitmap(programFolder, s.mask, s.maskFile, mask, error))
      return false;
  }
  // The small image list: its check marks on the transparent grey; the
  // folder choice's folders likewise.
  Canvas checks(4 * kSmallImageSize, kSmallImageSize, kSmallImageTransparent);
  DrawSmallImageCells(checks.dc(), kSmallImageTransparent);
  Canvas folders(kFolderStateCells * kSmallImageSize, kSmallImageSize, kSmallImageTransparent);
  DrawFolderStateCells(folders.dc(), kSmallImageTransparent);
  // Reached only when all five sheets were written; && leaves out the second list if the first one
  // fails. Bitmaps already written stay.
  return WriteCanvasBitmap(programFolder, kSmallImageBitmap, "CheckMarks.bmp", checks, error) &&
         WriteCanvasBitmap(programFolder, kFolderStateBitmap, "FolderStates.bmp", folders, error);
}

}  // namespace pndata

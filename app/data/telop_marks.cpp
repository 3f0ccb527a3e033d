// The ticker's marker strip, drawn on a canvas.
#include "app/data/telop_marks.h"

#include "app/data/program_canvas.h"

namespace pndata {

namespace {

constexpr int kCell = 16;

// Four lines cross at (x + 8, 8), one for each pair of dx and dy: level, upright and both
// diagonals. The pair (7, -7) runs from (x + 1, 15) to (x + 15, 1). The disc comes last and covers
// the crossing.
void Sun(Canvas& c, int x) {
  for (int i = 0; i < 4; ++i) {
    const int d = 7;
    const int dx[] = {d, 0, d, d};
    const int dy[] = {0, d, d, -d};
    c.Line(x + 8 - dx[i], 8 - dy[i], x + 8 + dx[i], 8 + dy[i], RGB(250, 170, 30));
  }
  c.Ellipse(RECT{x + 4, 4, x + 12, 12}, RGB(255, 120, 20), RGB(255, 200, 60));
}

void Cloud(Canvas& c, int x, COLORREF fill) {
  c.Ellipse(RECT{x + 1, 5, x + 9, 13}, fill, fill);
  c.Ellipse(RECT{x + 5, 2, x + 14, 11}, fill, fill);
  c.Fill(RECT{x + 4, 9, x + 14, 13}, fill);
}

// The cloud's block ends just above row 13, where the drops start; each drop slants one pixel left
// on its way down.
void Rain(Canvas& c, int x) {
  Cloud(c, x, RGB(150, 160, 180));
  for (int i = 0; i < 3; ++i) c.Line(x + 4 + 4 * i, 13, x + 3 + 4 * i, 16, RGB(80, 150, 255));
}

void Snow(Canvas& c, int x) {
  const COLORREF w = RGB(235, 245, 255);
  c.Line(x + 8, 1, x + 8, 15, w);
  c.Line(x + 2, 8, x + 15, 8, w);
  c.Line(x + 3, 3, x + 14, 14, w);
  c.Line(x + 13, 3, x + 2, 14, w);
}

void Notice(Canvas& c, int x) {
  const POINT t[] = {{x + 8, 1}, {x + 15, 14}, {x + 1, 14}};
  c.Polygon(t, 3, RGB(250, 200, 30), RGB(250, 200, 30));
  // The mark is painted in the strip's own ground colour, so the bitmap cannot tell it from the
  // background.
  c.Fill(RECT{x + 7, 5, x + 9, 10}, RGB(0, 0, 0));
  c.Fill(RECT{x + 7, 11, x + 9, 13}, RGB(0, 0, 0));
}

}  // namespace

bool WriteTelopMarks(std::string_view programFolder, std::string* error) {
  Canvas canvas(5 * kCell, kCell, RGB(0, 0, 0));
  Sun(canvas, 0);
  Cloud(canvas, kCell, RGB(200, 205, 215));
  Rain(canvas, 2 * kCell);
  Snow(canvas, 3 * kCell);
  Notice(canvas, 4 * kCell);
  return WriteCanvasBitmap(programFolder, kTelopMarksBitmapId, "TelopMarks.bmp", canvas, error);
}

}  // namespace pndata

/*
 * Places a page's controls from its client size. LayoutResultTexts returns the top of the text
 * line, which can serve as the limit for what lies above.
 */
#include "app/favorites/page_layout.h"

int LayoutResultTexts(plat::ctl::Control& caption, plat::ctl::Control& count, int cx, int cy) {
  const RECT r = caption.GetWindowRect();
  const int height = r.bottom - r.top;
  // With cy = 200 and a caption 12 high, top is 183, leaving five pixels below.
  const int top = cy - 5 - height;
  caption.MoveWindow(RECT{5, top, 5 + (cx - 10) / 2, top + height});
  count.MoveWindow(RECT{5 + (cx - 10) / 2, top, cx - 5, top + height});
  return top;
}

void MoveControlTop(const plat::Window& page, plat::ctl::Control& control, int top) {
  const RECT r = control.GetWindowRect();
  // Window rectangles are in screen coordinates, while MoveWindow takes the page's.
  const POINT p = page.ScreenToClient(POINT{r.left, r.top});
  control.MoveWindow(RECT{p.x, top, p.x + (r.right - r.left), top + (r.bottom - r.top)});
}

void StretchList(const plat::Window& page, plat::ctl::Control& list, int cx, int bottom) {
  const RECT lr = list.GetWindowRect();
  const POINT lp = page.ScreenToClient(POINT{lr.left, lr.top});
  list.MoveWindow(RECT{5, lp.y, cx - 5, bottom});
}

#include "app/favorites/page_layout.h"

int PlaceCountLine(plat::ctl::Control& caption, plat::ctl::Control& count, int cx, int cy) {
  const RECT cap = caption.GetWindowRect();
  const int labelH = cap.bottom - cap.top;
  const int labelTop = cy - 5 - labelH;
  caption.MoveWindow(RECT{5, labelTop, 5 + (cx - 10) / 2, labelTop + labelH});
  count.MoveWindow(RECT{5 + (cx - 10) / 2, labelTop, cx - 5, labelTop + labelH});
  return labelTop;
}

void StretchList(const plat::Window& page, plat::ctl::Control& list, int cx, int bottom) {
  const RECT lr = list.GetWindowRect();
  const POINT lp = page.ScreenToClient(POINT{lr.left, lr.top});
  list.MoveWindow(RECT{5, lp.y, cx - 5, bottom});
}

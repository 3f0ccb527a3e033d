// A one-pixel line through a list of points, as the skinned lists and tabs
// draw their grid and borders.
#pragma once

#include <initializer_list>

#include "platform/draw/dc.h"

inline void PenLine(plat::draw::DC& dc, std::initializer_list<POINT> points, COLORREF color) {
  dc.SelectPen(plat::draw::Pen::Create(PS_SOLID, 1, color));
  const POINT* p = points.begin();
  dc.MoveTo(p->x, p->y);
  for (++p; p != points.end(); ++p) dc.LineTo(p->x, p->y);
}

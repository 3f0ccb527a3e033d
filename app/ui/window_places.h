// Where the program's floating windows open while they have no place of
// their own (none saved yet: the registry still holds its default): at their
// default offset from the top-left corner of the map on the screen (the
// icon window, the traffic time dialog and the one-click bar: of the map as
// it lies beside the palette column), not from the screen's corner or the
// main window's, so that they cover neither the main window's caption and
// tool bar nor its palette column. A place the
// user gave a window (saved when it closed) is kept as it is. GUI thread.
#pragma once

#include "platform/controls/control.h"
#include "platform/controls/system_metrics.h"

// Whether a window there would be on the screen: it meets the work area
// of the screen nearest to it.
inline bool MeetsWorkArea(const RECT& r) {
  const RECT work = plat::ctl::GetWorkArea(POINT{r.left, r.top});
  return r.left < work.right && r.right > work.left && r.top < work.bottom && r.bottom > work.top;
}

// The offset from the top-left corner of the map control's window on the
// screen.
inline POINT PlaceOverMap(HWND map, POINT offset) {
  const RECT r = plat::ctl::GetWindowRect(map);
  return POINT{r.left + offset.x, r.top + offset.y};
}

// The same offset from the map's corner beside the palette column, where
// the map lies while a palette is open, though none may be open yet: the
// window covers neither the palette it works with nor one opened later.
// corner: that corner on the screen (the map view's MapCornerBesideColumn).
inline POINT PlaceBesideColumn(POINT corner, POINT offset) {
  return POINT{corner.x + offset.x, corner.y + offset.y};
}

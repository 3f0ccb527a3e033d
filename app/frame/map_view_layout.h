// Geometry of the map view's parts, as pure functions of the view's state:
// the palette column at the left, the 6-pixel splitter right of it, the
// map control, the two 22-pixel ticker strips at the top and bottom of the
// map, the 20-pixel zoom bar at the right edge, and the corner where the
// floating palettes sit. Rectangles are (left, top, right, bottom) in the
// view's client coordinates; an empty rectangle means "not placed".
#pragma once

#include <optional>

#include "app/frame/frame_links.h"
#include "platform/draw/geometry_types.h"

inline constexpr int kMapViewZoomWidth = 20;
inline constexpr int kMapViewTickerHeight = 22;
inline constexpr int kMapViewSplitterWidth = 6;
inline constexpr int kMapViewColumnMin = 283;
// The column's right limit is the client width less this.
inline constexpr int kMapViewColumnRightMargin = 320;

struct MapViewState {
  int clientWidth = 0, clientHeight = 0;
  bool columnShown = false;
  int columnWidth = 0;   // the stored column width
  int controlWidth = 0;  // the control's width before a resize
  bool telopShown = false;
  bool vicsTelopShown = false;
  bool iconChangeFromMenu = false;  // the map starts at x = 0 meanwhile
  int palette = -1;                 // the current palette number
  bool groupWindowVisible = false;  // keeps a column that no palette holds
};

struct MapViewLayout {
  std::optional<RECT> column;  // set when the column is moved
  RECT control{};
  std::optional<RECT> telop;      // set when the top ticker is shown
  std::optional<RECT> vicsTelop;  // set when the traffic ticker is shown
  RECT zoom{};
  std::optional<POINT> floating;  // where the floating palettes move
  int columnWidth = 0;            // the stored column width afterwards
  int columnRightLimit = 0;
};

// The resize: the column keeps its share of the width (at least 283
// pixels; a share of 283 or more is lowered so that the map keeps 297).
MapViewLayout LayoutOnResize(const MapViewState& s);
// The end of a splitter drag released at x = position (the strip's centre).
MapViewLayout LayoutAfterDrag(const MapViewState& s, int position);
// The column hidden by ShowCmdWindow(0).
MapViewLayout LayoutWithoutColumn(const MapViewState& s);
// The position a splitter drag ends at: clamped to 283 .. width - 320, and
// 0 when no palette (or the command-line palette 39) is current, unless an
// icon change from the item menu or the visible group window keeps it.
int SplitterReleasePosition(const MapViewState& s, int x);
// Where the drag line is drawn for the mouse at x, given the bounds already
// shifted by the grab offset: 3 pixels inside a bound it passes.
int SplitterLineX(int x, int low, int high);


// The print preview (the print palette current): the paper drawn as a page
// in the area right of the column, the printable part of it, the map
// rectangle the control takes (the page less the margins and the title and
// comment), the bands of the title and the comment (empty when not shown),
// and the preview multiplier that makes the control show what the printer
// prints there.
struct PrintPreviewLayout {
  RECT page{}, printable{}, map{}, titleBand{}, commentBand{};
  double previewMul = 1.0;
  // The attribution as the paper has it: the right end and the bottom of
  // its line, its font height in the printer's pixels and the preview's
  // pixels per printer pixel; its left end stays inside the printable part,
  // which cuts it.
  POINT attributionCorner{};
  int attributionPrinterHeight = 0;
  double pageScale = 0.0;
};
// The page keeps the paper's aspect: the area's full width less 40 pixels,
// or, when that would make it taller than 90% of the area's height, 90% of
// that height; centred in the area. Margins, title and comment take the
// room the print job gives them on paper. screenDpiX/Y: the screen's
// resolution, against which the map on paper is drawn finer. Empty (a
// multiplier of 1.0) without a paper size.
PrintPreviewLayout PlacePrintPreview(const RECT& area, const PrintPage& page, int screenDpiX, int screenDpiY);
// The area of the preview: right of the column and its splitter, left of
// the zoom bar, the column's width as stored after the layout.
RECT PrintPreviewArea(const MapViewState& s, int columnWidth);

// The simple overlays the map control paints over the drawn map: the scale
// bar, the position and scale readout, corner brackets and vertex marks,
// the rubber band of points entered with the mouse, the pin and centre
// marks, the longitude/latitude rulers and the pop-up text of the point
// under the mouse. The control owns the state (view, band, marks) and calls
// these in its drawing order.
//
// Every drawing takes two multipliers xm and ym (1.0 on screen, larger for a
// printer or an image): pixel lengths are multiplied and truncated. Colours
// go through ConvColorMode. Texts are CP932.
//
// Threading: GUI thread only (the control's drawing and message handling).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mapctrl/engine/marks/overlay_view.h"
#include "mapctrl/engine/marks/simple_overlays_marks.h"
#include "platform/draw/dc.h"


// Texts. Ground length of 100 pixels in metres -> "25km", "2.4km", "450m".
std::string FormatScaleBarText(int metres);
// trunc(value) grouped by commas in threes: 1250000 -> "1,250,000".
std::string GroupThousands(double value);
// Three lines: longitude, latitude, "縮尺：1/<grouped scale>".
std::string FormatPositionReadout(int32_t lon, int32_t lat, double scale);
// Every "&" doubled, so that the pop-up shows it once.
std::string EscapeAmpersands(std::string_view text);
// Pop-up text of an icon-info record "name\taddress\tphone\tpostal code".
std::string MakeIconPopupText(std::string_view record);
// Pop-up text of a phone position; time "YYYYMMDDhhmmss" or anything else.
std::string MakePhonePopupText(std::string_view number, std::string_view time);

// What a readout or scale bar drew: its text and its box (the control's
// scale-bar or readout area).
struct OverlayBox {
  std::string text;
  RECT area{};
};

// Scale bar in the lower-right corner of rect (the view's client when
// null); scale 0.0 means the view's. Its text is the ground length of its
// bracket, 100 x xm pixels at that scale. Returns 0.
int DrawScaleBar(plat::draw::DC& dc, const OverlayView& view, double scale, double xm, double ym, const RECT* rect,
                 OverlayBox* out);
// Readout of the view's centre and the scale in the upper-right corner.
int DrawPositionReadout(plat::draw::DC& dc, const OverlayView& view, double scale, double xm, double ym,
                        const RECT* rect, OverlayBox* out);

// A red corner bracket; corner 0 opens right and down, 1 right and up, 2
// left and down, 3 left and up. Returns the polyline's result.
int DrawCornerMark(plat::draw::DC& dc, int x, int y, int arm, int corner);
// A black square with a white edge centred on point.
void DrawVertexMark(plat::draw::DC& dc, POINT point, double xm, double ym);

// The rubber band: type -1 none, 1 line, 2 area; style bit 0x1 pins and
// labels the points, 0x2 keeps the band drawn after input ended.
inline constexpr int kMaxRubberPoints = 200;
struct RubberBand {
  int type = -1;
  int style = 0;
  COLORREF colour = RGB(255, 0, 0);
  bool inputActive = false;
  std::vector<POINT> points;  // positions (x longitude, y latitude, ms), at most 200
};
// The label of point index of a line band of count points: "S", "E" or the index.
std::string RubberBandLabel(int index, int count);
// cursor: the mouse in client pixels (used while input is active). A scale
// of 0.0 takes the view's client rectangle and scale. Returns 0.
int DrawRubberBand(plat::draw::DC& dc, const RubberBand& band, const CMapMarks& marks, POINT cursor,
                   const OverlayView& view, int32_t lon, int32_t lat, int colourMode, const RECT& rect, double scale,
                   double xm, double ym);

// Rulers (ruler set) or grid lines of longitude and latitude over rect.
// Spacing in ms for a scale; the label of a ruler value and its colour.
int32_t LonlatGridSpacing(double scale);
std::string LonlatRulerLabel(int32_t value, bool longitude, COLORREF* colour);
int DrawLonlatGrid(plat::draw::DC& dc, const RECT& rect, int32_t lon, int32_t lat, double scale, int ruler);

// Paints the pop-up window's face: the text with "&" escaped, measured in
// the map font, on a pale yellow ground with a white shadow. Returns the
// size the window is given.
plat::draw::Size PaintPopupText(plat::draw::DC& dc, std::string_view text);

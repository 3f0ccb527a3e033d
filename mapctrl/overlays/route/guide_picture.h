// The guide pictures of a car route's guide point, drawn into a caller's
// DC rectangle: the enlarged crossing drawn from the guide point's road
// table, the junction pictures, the crossing and direction-board pictures,
// each with a title band (crossing and direction names) and a distance
// band; and the compass and position marker they share with the map.
//
// Every picture is drawn into a memory bitmap the size of the rectangle and
// copied to the target in one block transfer. A picture file that is
// missing, not a PNG or unreadable is skipped (and logged to stderr by
// CPngImage::Load's caller through its result) and the rest is still drawn.
//
// Threading: GUI thread.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/draw/bitmap.h"
#include "platform/draw/geometry_types.h"

namespace plat::draw {
class DC;
}
class CRouteGuidePoint;
class CSymbolSet;

// A PNG picture as a 24-bit bitmap and, for a picture whose transparency
// table names a transparent palette entry or colour, a mask (white where
// transparent, black elsewhere).
class CPngImage {
 public:
  // 1 when read, 0 when the file is missing, not a PNG or damaged (the old
  // picture is dropped in every case).
  int Load(const std::string& path);
  // Draws the picture centred in rect (loading path first when not empty):
  // transparent where the mask says so when asked, else opaque inside a
  // black frame 4 pixels wide. 1 drawn, 0 not.
  int Draw(plat::draw::DC& dc, const RECT& rect, const std::string& path, bool transparent);
  int Width() const { return image_ ? image_.Width() : 0; }
  int Height() const { return image_ ? image_.Height() : 0; }
  bool HasMask() const { return static_cast<bool>(mask_); }

 private:
  plat::draw::Bitmap image_, mask_;
};

// The position marker in a square turned by angle degrees.
void DrawPositionMarker(plat::draw::DC& dc, const RECT& square, double angle, int colourMode, COLORREF colour);
// The compass in a square, its needle turned by angle degrees.
void DrawCompass(plat::draw::DC& dc, const RECT& square, double angle, int colourMode);
// The 30-pixel bands at the top and bottom of a picture.
void DrawTitleBand(plat::draw::DC& dc, const RECT& rect, const CRouteGuidePoint& g, bool withSuffix, int colourMode);
void DrawDistanceBand(plat::draw::DC& dc, const RECT& rect, const CRouteGuidePoint& g, int32_t distance,
                      int colourMode);
// A point projected for a view tilted by tilt degrees about (cx, cy),
// lifted by lift pixels.
POINT ProjectTilt(POINT centre, POINT p, double tilt, int lift);

// The enlarged crossing of a kind-1 guide point: 0, 1 no memory bitmap, 5
// not a crossing guide point. angle -1: not turned; distance < 0: no band.
// The road labels and landmarks are drawn with the map symbols (none
// without a symbol set).
int DrawCrossing(plat::draw::DC& dc, const RECT& rect, const CRouteGuidePoint& g, double angle, int32_t distance,
                 double tilt, int colourMode, const CSymbolSet* symbols = nullptr);
// The junction pictures: 0, 1 no memory bitmap.
int DrawJctPictures(plat::draw::DC& dc, const RECT& rect, const CRouteGuidePoint& g, bool drawArrow,
                    int32_t distance, int colourMode);
// Crossing (type 1) or direction-board (type 2) pictures; part 0 whole, 1
// upper (title band only), 2 lower (distance band only). 1 drawn, 0 not.
int DrawGuidePicture(plat::draw::DC& dc, const RECT& rect, const CRouteGuidePoint& g, int type, bool drawArrow,
                     int32_t distance, int colourMode, int part);

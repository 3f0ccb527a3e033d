// Map frames, sub-blocks and the position <-> window transform.
//
// Positions are longitude and latitude in milliseconds of arc (ms), signed,
// east and north positive. A geographic rectangle is a RECT holding west
// (left), north (top), east (right) and south (bottom), so top > bottom.
// Window rectangles and points are pixels with y growing downwards.
//
// Functions return 0 on success unless said otherwise; 5 means an
// out-pointer is missing or the kind is unknown where noted. Every function
// works only on its arguments and constant tables: any thread may call any
// of them at any time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mapctrl/engine/threads/frame_request.h"
#include "platform/draw/geometry_types.h"

// Map kinds from the most detailed to the coarsest, with their frame size.
inline constexpr char kMapKinds[] = "ghijklmnopq";
struct FrameKindInfo {
  char kind;
  int32_t width;   // ms of longitude
  int32_t height;  // ms of latitude
};
// The table entry of a kind letter (case-sensitive), or nullptr.
const FrameKindInfo* FindFrameKind(char kind);

// Frame numbers of the frame of the kind that holds the position. An unknown
// kind or a null out-pointer leaves both outputs unchanged.
int CalcFrameNo(char kind, int32_t lon, int32_t lat, uint16_t* zx, uint16_t* zy);
// Geographic rectangle of a frame; unknown kind or null: rect unchanged.
int GetFrameRect(char kind, uint16_t zx, uint16_t zy, RECT* rect);
// Frame numbers and sub-block (1..16) of a position. 5 when an out-pointer
// is null or the kind is unknown (then zx = zy = 0, block = -1).
int CalcFrameBlock(char kind, int32_t lon, int32_t lat, uint16_t* zx, uint16_t* zy, int16_t* block);
// Rectangle of sub-block 1..16 of a frame, or of the whole frame for any
// other block number. 5 for a null rect or an unknown kind (rect emptied).
int GetFrameBlockRect(char kind, uint16_t zx, uint16_t zy, int16_t block, RECT* rect);
// Relative frame file path, e.g. "j00\FRM2\009F\005E\09FE05E5.BjF". 5 when
// the buffer is null or too small (then it holds "" when size > 0).
int MakeFramePath(char kind, uint16_t zx, uint16_t zy, char* buffer, std::size_t size);

// The frames of one kind that meet a geographic view rectangle (west <=
// east, south <= north), nearest to the view's centre first. On success
// list is replaced by the entries and count is their number. Entries whose
// blockMask is 0 only touch the view. Returns 1 (count 0, list untouched)
// when the memory cannot be had or the rectangle is reversed; an unknown kind
// returns 0 with count 0 and the list untouched.
int MakeViewFrameList(char kind, const RECT& view, int& count, std::vector<tagSFRAMEREQ>& list);
// -1 when frame a's centre is nearer to (centreLon, centreLat) than frame
// b's, 1 when farther, 0 when equal.
int CompareFrameDistance(const tagSFRAMEREQ& a, const tagSFRAMEREQ& b, int32_t centreLon, int32_t centreLat);

// Window point of a position for an unturned view centred on (centreLon,
// centreLat) in window at scale denominator scale. At 25,000 one pixel is
// 300 ms of longitude and 250 ms of latitude. Null outputs: 5.
int ConvLonlatToWindow(int32_t lon, int32_t lat, int32_t centreLon, int32_t centreLat, const RECT& window,
                       double scale, int32_t* x, int32_t* y);
// Position of a window point for a view turned by angle degrees (0: none).
int ConvWindowToLonlat(int32_t x, int32_t y, int32_t centreLon, int32_t centreLat, const RECT& window,
                       double scale, double angle, int32_t* lon, int32_t* lat);
// Turns a window point about the centre of rect.
int RotatePoint(int32_t* x, int32_t* y, double cosine, double sine, const RECT& rect);

// Clips a segment to a rectangle (any corner order). Returns 1 when a part
// lies inside. With testOnly set, returns 1 only when both ends lie inside
// and leaves the ends unchanged.
int ClipLineToRect(int testOnly, double* x1, double* y1, double* x2, double* y2, double xmin, double ymin,
                   double xmax, double ymax);
// Region code: 1 left of xmin, 2 right of xmax, 4 below ymin, 8 above ymax.
int CalcOutCode(double x, double y, double xmin, double ymin, double xmax, double ymax);

// Segments are RECTs holding x1 (left), y1 (top), x2 (right), y2 (bottom).
// 1 when the two segments touch or cross.
int IsCrossLine(const RECT& segA, const RECT& segB);
// 1 when the ends of other lie on opposite sides of seg (or on it).
int IsOppositeSide(const RECT& seg, const RECT& other);
// Side of point against the line of seg: 1, 0 or -1.
int GetSide(const POINT& point, const RECT& seg);
// Moves *p2 onto rect along the segment from p1. Returns 1 (0 for null).
int ClipPointToRect(const POINT& p1, POINT* p2, const RECT& rect);

// Colour drawn for a colour in a colour mode: 0 itself, 1 its grey, other
// modes black.
COLORREF ConvColorMode(COLORREF colour, int mode);

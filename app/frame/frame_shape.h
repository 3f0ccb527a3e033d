// The geometry of the main window's skinned frame, as pure functions: how
// skin elements follow the window's growth, the hit codes of the frame's
// edges and corners, the size limits of a resize, and the window region cut
// from the frame's images.
//
// Every skin element has a position at the skin's smallest size and two
// fix flags; in the current window it lies at position + (fix x * dx,
// fix y * dy), dx and dy being the window's growth over that size.
//
// Pure functions, any thread (ComposeFrameBitmap loads image files; the
// region functions need no GUI).
#pragma once

#include <array>
#include <string>

#include "platform/draw/bitmap.h"
#include "platform/draw/dc.h"
#include "platform/controls/control_messages.h"
#include "platform/draw/objects.h"
#include "platform/window/win_types.h"

class CSkinData;

struct FrameGrowth {
  int dx = 0;
  int dy = 0;
};

// Custom frame (drawn by the skin): the client size over the frame rectangle.
FrameGrowth CustomFrameGrowth(const RECT& frameRect, int clientWidth, int clientHeight);
// Standard frame (drawn by the system): the window size over SizeX, SizeY.
FrameGrowth StandardFrameGrowth(int clientWidth, int clientHeight, int sizeX, int sizeY, int borderWidth,
                                int borderHeight, int captionHeight);
// Where an element of base position (x, y) lies in the grown window.
POINT GrownPosition(int x, int y, int fixX, int fixY, FrameGrowth growth);
// Frame part 0-7 (top-left, top, top-right, left, right, bottom-left,
// bottom, bottom-right) in the grown window: the edges stretch, the parts
// right of and below them move.
RECT GrownFramePart(int part, const RECT& base, FrameGrowth growth);

// Hit codes of the custom frame.
inline constexpr int kHitLeft = 10, kHitRight = 11, kHitTop = 12, kHitTopLeft = 13, kHitTopRight = 14,
                     kHitBottom = 15, kHitBottomLeft = 16, kHitBottomRight = 17;
inline constexpr int kHitButton = 50, kHitDrag = 2, kHitClient = 1;
// The sizing code 10-17 of a client point near an edge or corner of a
// client area of that size; 0 elsewhere.
int FrameEdgeHit(POINT client, int clientWidth, int clientHeight);
// Which half of the switch button holds the point: 1 the first (online:
// left, or top when `split` is set), 2 the second, 0 none. The first half
// ends one pixel before the middle.
int SwitchButtonHalf(POINT client, const RECT& button, int split);
// The frame's hit code for a client point: an edge code, 50 over a skin
// button or the switch button, else 2 (the surface drags the window) with
// the custom frame when the tooltip holds no tool, else 1.
int FrameHitCode(POINT client, int clientWidth, int clientHeight, bool customFrame, bool overButton,
                 bool overSwitch, bool tooltipHasTool);

// Size limits of the main window.
inline constexpr int kMinFrameWidth = 800;
inline constexpr int kMinFrameHeight = 600;

struct DraggedSides {
  bool left = false, top = false, right = false, bottom = false;
};
DraggedSides SidesOfHit(int hitCode);      // 10-17; none for another code
// The hit code 10-17 of a WM_SIZING edge (WMSZ_), 0 for another value.
int HitOfSizingEdge(int wmsz);
DraggedSides SidesOfSizingEdge(int wmsz);
// Keeps a dragged rectangle at least 800 x 600: a dragged side that came
// too close is placed 800 or 600 from the fixed one.
RECT ApplyMinimumSize(RECT rect, DraggedSides sides);
// The window rectangle while an edge is dragged: the dragged sides follow
// the cursor's offset from the drag origin; at least 800 x 600 and at most
// the work area's width and height.
RECT CalcSizingRect(int hitCode, const RECT& window, POINT offset, const RECT& workArea);

struct FrameMinMax {
  plat::draw::Size minTrack{kMinFrameWidth, kMinFrameHeight};
  plat::draw::Size maxSize{0, 0};
  POINT maxPosition{0, 0};
  bool setMaxPosition = false;  // custom frame: maximised at the work area's top-left
};
FrameMinMax FrameMinMaxInfo(const RECT& workArea, bool customFrame);

// The eight frame parts of the skin at its base size, and their image files.
struct FrameParts {
  std::array<RECT, 8> rects{};
  std::array<std::string, 8> images;
};
// False while the skin has fewer than eight computed parts or images.
bool FramePartsOfSkin(const CSkinData& skin, FrameParts* parts);

// The eight grown parts, each image stretched over its rectangle, in a
// bitmap of the window size; a part whose image cannot be loaded stays
// black. No bitmap for an empty size.
plat::draw::Bitmap ComposeFrameBitmap(const FrameParts& parts, FrameGrowth growth, int width, int height);

// Result of CreateFrameRegion when no region could be made.
inline constexpr int kFrameRegionFailed = 0x30000003;
// The window region of the custom frame: the frame bitmap's pixels that are
// not white, or the whole window when there is no bitmap, always with the
// inside of the frame, from one pixel inside part 0's bottom-right corner to
// one pixel past the grown part 7's top-left corner. *result: 0, or
// kFrameRegionFailed when the window has no area.
plat::draw::Region CreateFrameRegion(const FrameParts& parts, FrameGrowth growth, int width, int height,
                                     int* result);

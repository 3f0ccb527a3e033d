// The host's result icons and point list over the map: the records of the
// icon-info block (SetIconInfo) with their reference mark and blinking
// marker, drawn from the built-in icon strip or from downloaded icon files,
// and the pictures of the point-list block (SetPointList).
//
// The blocks are the control's copies, read only within the bytes given:
// a block whose head or a record does not fit draws nothing.
//
// Threading: GUI thread only (the control's drawing).
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/common/icon_list.h"
#include "mapctrl/engine/marks/simple_overlays.h"
#include "platform/draw/bitmap.h"

// One record of the icon-info block: its position, built-in icon index,
// downloaded icon number (20000 and up), text, and where it starts.
struct IconInfoItem {
  int32_t lon = 0, lat = 0;
  int32_t iconIndex = 0;
  int32_t iconNumber = 0;
  std::string_view text;  // CP932 fields separated by TAB, inside the block
  std::size_t offset = 0;
};
struct IconInfoItems {
  int32_t refLon = 0, refLat = 0;  // 0: no reference mark
  std::vector<IconInfoItem> records;
};
// One record of the point-list block.
struct PointListItem {
  int32_t id = 0, lon = 0, lat = 0, imageId = 0;
  std::string_view name;
};

// Both blocks begin with their total size. The records are read up to that
// size, which must lie within `block` and be covered by whole records;
// otherwise the block is bad (nullopt).
std::optional<IconInfoItems> ParseIconInfoBlock(std::span<const uint8_t> block);
std::optional<std::vector<PointListItem>> ParsePointListBlock(std::span<const uint8_t> block);
// Sets the downloaded icon number of a parsed record to 0 in the block, so
// that the record shows its built-in icon from then on.
void ClearDownloadedIcon(std::span<uint8_t> block, const IconInfoItem& record);

// The built-in icon strip: 13 cells of 16 x 16 side by side in a colour
// bitmap and a monochrome mask (white where transparent).
inline constexpr int kIconStripResource = 203;
inline constexpr int kIconCellSize = 16;
inline constexpr int kIconStripCells = 13;
struct IconStrip {
  plat::draw::Bitmap colour, mask;
  explicit operator bool() const { return colour && mask; }
};
// From a picture of at least 208 x 16 whose key colour RGB(255, 153, 255)
// marks transparent pixels (made black in the colour bitmap); an empty
// strip for a missing or smaller picture.
IconStrip BuildIconStrip(const plat::draw::Bitmap& picture);
// From bitmap resource 203; empty when the resource cannot be loaded.
IconStrip LoadIconStrip();
// Strip cell (1 to 13) of a built-in icon index, 0 for none.
int IconStripCell(int32_t iconIndex);
// Draws a strip cell centred on (x, y).
void DrawStripCell(plat::draw::DC& dc, const IconStrip& strip, int cell, int x, int y, int colourMode, double xm,
                   double ym);

// What the icon drawing needs of the control's icon image store.
class IconPictureSource {
 public:
  virtual ~IconPictureSource() = default;
  // Draws a bitmap file centred on (x, y); 1 when drawn, 0 when the file
  // cannot be loaded.
  virtual int DrawBitmapFile(const std::string& path, plat::draw::DC& dc, int x, int y, int width, int height,
                             int colourMode, double xm, double ym) = 0;
  // Draws the point-list picture of an id centred on (x, y); nothing for
  // an unknown id.
  virtual void DrawPointListImage(plat::draw::DC& dc, int x, int y, int imageId, int colourMode, double xm,
                                  double ym) = 0;
  virtual bool HasPointListImage(int imageId) const = 0;
};

// Icon resources drawn with their top-left corner 16 pixels left of and
// above a point: the reference mark and the blinking marker.
inline constexpr int kReferenceMarkIcon = 204;
inline constexpr int kBlinkMarkIcon = 205;

// The control's state that the drawing reads (and, for failed downloaded
// icons, writes into the icon-info copy).
struct IconInfoInputs {
  std::span<uint8_t> iconInfo;  // empty: no block
  std::span<const uint8_t> pointList;
  const IconListMap* iconList = nullptr;
  IconPictureSource* pictures = nullptr;  // null: built-in icons only, no point list
  const IconStrip* strip = nullptr;
  int blinkCounter = 0;
  int32_t blinkLon = 0, blinkLat = 0;
  double previewMul = 1.0;  // 1.0 on screen: only then the marker blinks
};

// Whether the marker shows at this blink counter (even, and not past 11),
// and whether timer 2 must stop (past 11).
bool BlinkMarkerShown(int counter);
bool BlinkTimerExpired(int counter);
// Corner brackets around a downloaded icon of a size: offsets a and b and
// the arm length.
struct BlinkBrackets {
  int a, b, arm;
};
BlinkBrackets BlinkBracketsFor(int size);

// The reference mark, the result icons with the blinking marker, then the
// point list. Scale 0.0 takes the view's; rect null the view's client.
// *stopBlinkTimer (when given) says whether the caller stops timer 2.
// Returns 0.
int DrawIconInfo(plat::draw::DC& dc, const OverlayView& view, double scale, int colourMode, double xm, double ym,
                 const RECT* rect, const IconInfoInputs& in, bool* stopBlinkTimer);

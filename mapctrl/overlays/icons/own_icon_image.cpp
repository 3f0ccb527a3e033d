/*
 * Converts an icon file into a square colour bitmap, a mask and a per-pixel transparency map, and
 * paints the opaque pixels as small filled rectangles. Load builds all of it in local variables
 * and replaces the members only at the end, so a failed load leaves the previous picture drawable.
 * Draw works from the colour bitmap and the map; the mask is there for callers.
 */
#include "mapctrl/overlays/icons/own_icon_image.h"

#include <cmath>

#include "mapctrl/overlays/icons/icon_file_reader.h"
#include "platform/fs/fs.h"

using plat::draw::Bitmap;
using plat::draw::Brush;

namespace iconset {

namespace {

// The first row in memory is the bottom one: in a 16-pixel-high bitmap y = 0 is written to row 15.
// Pixels are three bytes in blue, green, red order, and x and y are not checked.
void PutOwnPixel(Bitmap& b, int x, int y, COLORREF colour) {
  std::uint8_t* p = b.Bits() + static_cast<std::ptrdiff_t>(b.Height() - 1 - y) * b.Stride() + 3 * x;
  p[0] = GetBValue(colour);
  p[1] = GetGValue(colour);
  p[2] = GetRValue(colour);
}

}  // namespace

OwnIconPicture::OwnIconPicture(int side) : side_(side) {}

int OwnIconPicture::Load(std::string_view path) {
  if (path.empty() || !plat::fs::IsFile(path)) return -1;
  Bitmap colour = Bitmap::CreateDibSection(side_, side_);
  Bitmap mask = Bitmap::CreateDibSection(side_, side_);
  if (!colour || !mask) return -1;
  std::vector<COLORREF> pixels(static_cast<std::size_t>(side_) * side_, kIconPictureKey);
  if (const std::optional<IconPicture> icon = PickIconImage(ReadIconImages(path), side_)) {
    for (int y = 0; y < side_; ++y) {
      for (int x = 0; x < side_; ++x) {
        const std::uint32_t argb = icon->At(x, y);
        // There is no blending: alpha 0x7F leaves the key colour in place, 0x80 takes the icon's
        // colour in full.
        if ((argb >> 24) >= 0x80) pixels[static_cast<std::size_t>(y) * side_ + x] = RGB((argb >> 16) & 0xFF, (argb >> 8) & 0xFF, argb & 0xFF);
      }
    }
  }
  std::vector<std::uint8_t> transparent(pixels.size(), 0);
  for (int y = 0; y < side_; ++y) {
    for (int x = 0; x < side_; ++x) {
      const std::size_t i = static_cast<std::size_t>(y) * side_ + x;
      // An opaque icon pixel that happens to have exactly the key colour becomes transparent too.
      transparent[i] = pixels[i] == kIconPictureKey ? 1 : 0;
      PutOwnPixel(colour, x, y, transparent[i] != 0 ? RGB(0, 0, 0) : pixels[i]);
      PutOwnPixel(mask, x, y, transparent[i] != 0 ? RGB(255, 255, 255) : RGB(0, 0, 0));
    }
  }
  colour_ = colour;
  mask_ = mask;
  transparent_ = std::move(transparent);
  path_ = std::string(path);
  return 0;
}

int OwnIconPicture::Draw(plat::draw::DC& dc, int x, int y, double mx, double my, int colourMode,
                         ColourConvert convert) const {
  if (!colour_ || transparent_.empty()) return -2;
  // Such scales draw nothing yet count as success; the limits also keep the products below small
  // enough for an int.
  if (!std::isfinite(mx) || !std::isfinite(my) || mx <= 0 || my <= 0 || mx > 1000 || my > 1000) return 0;
  const int half = side_ / 2;
  for (int r = 0; r < side_; ++r) {
    for (int c = 0; c < side_; ++c) {
      if (transparent_[static_cast<std::size_t>(r) * side_ + c] != 0) continue;
      COLORREF colour = colour_.GetPixel(c, r);
      if (convert != nullptr) colour = convert(colour, colourMode);
      // Neighbouring pixels compute their shared edge from the same expression, so no gaps appear.
      // With side 16 and mx 1.5, column 8 spans x to x + 1 and column 9 spans x + 1 to x + 3.
      const RECT px{x + static_cast<int>(mx * (c - half)), y + static_cast<int>(my * (r - half)),
                    x + static_cast<int>(mx * (c - half + 1)), y + static_cast<int>(my * (r - half + 1))};
      dc.FillRect(px, Brush::Solid(colour));
    }
  }
  return 0;
}

}  // namespace iconset

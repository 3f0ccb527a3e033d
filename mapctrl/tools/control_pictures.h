// Pictures of the map control's resources, drawn pixel by pixel.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vistrel::tools {

// A picture of 0xAARRGGBB pixels, row 0 at the top; alpha 0 is transparent.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;

  Picture(int w, int h) : width(w), height(h), pixels(static_cast<std::size_t>(w) * h, 0) {}
  std::uint32_t& At(int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x]; }
  std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// The transparent colour of the control's bitmaps, RGB(255, 153, 255).
inline constexpr std::uint32_t kKeyColour = 0xFF99FF;

Picture IconStripPicture();   // 208 x 16: 13 symbols of 16 x 16
Picture PinMarkPicture();     // 32 x 32: the pin's point at pixel (4, 31)
Picture CentreMarkPicture();  // 32 x 32: a cross-hair around pixel (16, 16)
Picture ReferenceIconPicture();  // 32 x 32 marker ring
Picture BlinkIconPicture();      // 32 x 32 highlight ring
// 32 x 32: a route point's flag, its pole standing on pixel (4, 31), for
// the control's point input (drawn with its top-left 4 pixels left of and
// 32 above the mouse).
Picture RoutePointIconPicture();
// 32 x 32: a place marker centred on pixel (16, 16), for moving a
// favourite (drawn centred on the mouse).
Picture MoveMarkIconPicture();
// 168 x 24: seven 24 x 24 turn icons for the turn codes 0-6, each a disc of
// radius 11 in TurnIconColour(code) with a white stroke from its centre
// towards the turn.
Picture TurnIconsPicture();
std::uint32_t TurnIconColour(int code);  // 0xRRGGBB

// A 24-bit BMP file; transparent pixels get the key colour.
std::string EncodeBmp(const Picture& picture);
// A .ico file holding the picture as one 32-bit image with its mask.
std::string EncodeIco(const Picture& picture);

}  // namespace vistrel::tools

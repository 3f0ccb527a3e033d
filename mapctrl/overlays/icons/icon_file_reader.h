// A reader of own-icon files: .ico files (images stored as device-
// independent bitmaps of 1, 4, 8, 24 or 32 bits with their AND mask, or as
// PNG) and plain PNG files. Every offset and size in the file is checked
// before it is read; a file that does not hold a well-formed image gives
// nothing. Program files are never opened as icon sources.
//
// Pure functions; any thread.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace iconset {

// Pixels 0xAARRGGBB, row 0 at the top; alpha below 0x80 is transparent.
struct IconPicture {
  int width = 0, height = 0;
  std::vector<std::uint32_t> argb;
  std::uint32_t At(int x, int y) const { return argb[static_cast<std::size_t>(y) * width + x]; }
};

// The images of an .ico file in directory order (images that cannot be
// read are left out); a PNG file gives its one image. Files above 4 MB,
// images above 256 x 256 (1024 x 1024 for a plain PNG) and anything else
// are refused with an empty list.
std::vector<IconPicture> DecodeIconImages(std::span<const std::uint8_t> bytes);
std::vector<IconPicture> ReadIconImages(std::string_view path);

// The image of exactly side x side when there is one, else the first image
// scaled to side x side (nearest pixels); none for an empty list.
std::optional<IconPicture> PickIconImage(const std::vector<IconPicture>& images, int side);

}  // namespace iconset

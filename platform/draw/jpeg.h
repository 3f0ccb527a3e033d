// JPEG output of bitmaps (libjpeg).
#pragma once

#include <string_view>

#include "platform/draw/bitmap.h"

namespace plat::draw {

// Writes the bitmap as a baseline JPEG file (quality 1-100, the resolution
// in dots per inch written into the file's header), through a temporary
// file renamed over the target. False on failure (the target is untouched).
// Any thread, while nobody draws into the bitmap.
bool SaveJpeg(const Bitmap& bitmap, std::string_view path, int quality, int dpi);

}  // namespace plat::draw

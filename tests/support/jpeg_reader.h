// Reads a JPEG file back for tests: its size, its JFIF density and its
// pixels as 0x00RRGGBB values, row by row from the top.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace pntest {

struct DecodedJpeg {
  int width = 0, height = 0;
  int densityUnit = 0, xDensity = 0, yDensity = 0;  // unit 1: dots per inch
  std::vector<uint32_t> pixels;
  uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// False when the file is missing or is not a readable JPEG.
bool DecodeJpeg(const std::string& path, DecodedJpeg& out);

}  // namespace pntest

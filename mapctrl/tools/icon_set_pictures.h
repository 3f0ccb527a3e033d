// The icon sets of the "Image" folder, drawn in code: genre icons
// (24 x 24 cells, 10 to a row), traffic symbols, point-list pictures and
// pedestrian-route attribute pictures (32 x 32 cells, 8 to a row), with
// their index files. For the local demo and the tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vistrel::tools {

// The colour of every opaque pixel of genre cell `cell` (1-based): a disc
// of radius 9 around the cell's centre pixel (12, 12).
std::uint32_t GenreCellColour(int cell);  // 0xRRGGBB
// The colour of the 32 x 32 cells (0-based index): a square from (8, 8) to (23, 23).
std::uint32_t GridCellColour(int index);

// The text of "GenreIconInfo.ini" the sets are written with.
std::string GenreIconIndex();

// The three files of the genre icon set: the picture and mask (BMP) and
// the index. WriteIconSets writes the first version; `revised` draws each
// cell as a square of the cell's colour in place of the disc, as a newer
// icon set offered by the demo's package server, which shows on the map
// once it is installed.
struct GenreIconFiles {
  std::string image, mask, index;
};
GenreIconFiles GenreIconSet(bool revised);

// Writes the four sets into <programFolder>\Image (created as needed),
// each file replaced atomically. False with a message in *error.
bool WriteIconSets(std::string_view programFolder, std::string* error);

}  // namespace vistrel::tools

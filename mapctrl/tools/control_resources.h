// The numbered pictures the map control loads from the program folder: the
// built-in icon strip (bitmap 203), the pin mark (212), the centre mark
// (223), the reference-point icon (204) and the blinking result marker
// (205), drawn in code and listed in "Res\Resource.ini".
#pragma once

#include <string>
#include <string_view>

namespace vistrel::tools {

// Writes the picture files into <programFolder>\Res (created as needed) and
// sets their entries in Res\Resource.ini, keeping every other entry of an
// existing table. Every file is replaced atomically. programFolder is a
// system path (CP932). False with a message in *error on the first failure.
bool WriteControlResources(std::string_view programFolder, std::string* error);

}  // namespace vistrel::tools

// The numbered pictures the map control loads from the program folder: the
// built-in icon strip (bitmap 203), the pin mark (212), the centre mark
// (223), the turn icons of the guide pictures (224), the reference-point
// icon (204) and the blinking result marker (205), drawn in code and listed
// in "Res\Resource.ini".
#pragma once

#include <string>
#include <string_view>

namespace vistrel::tools {

// Writes the picture files into <programFolder>\Res (created as needed) and
// sets their entries in Res\Resource.ini, keeping every other entry of an
// existing table. Every file is replaced atomically. programFolder is a
// system path (CP932). False with a message in *error on the first failure.
bool WriteControlResources(std::string_view programFolder, std::string* error);

// One numbered picture of a program folder: writes bytes as <programFolder>
// \Res\<file> (the folder created as needed, the file replaced atomically)
// and names it in Res\Resource.ini under [kind] id. False with a message in
// *error when a write fails.
bool WriteNumberedPicture(std::string_view programFolder, const char* kind, const std::string& id, const char* file,
                          std::string_view bytes, std::string* error);

}  // namespace vistrel::tools

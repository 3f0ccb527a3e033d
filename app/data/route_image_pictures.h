// The pictures that the phone route images put on their pages, in the
// program folder's "Image" folder: the overview's heading band
// "back-image.bmp" (the colour of its bottom-left pixel is the ground of the
// summary below it), and the map pages' attribution "Copyright.bmp" and
// compass "Compasses.bmp", each with its mask ("…_mask.bmp": black where the
// picture shows, white elsewhere; the picture is black where it does not
// show).
#pragma once

#include <string>
#include <string_view>

namespace pndata {

// Writes the five pictures into <programFolder>\Image. False with a
// message in *error on failure. Needs the plat::Application.
bool WriteRouteImagePictures(std::string_view programFolder, std::string* error);

}  // namespace pndata

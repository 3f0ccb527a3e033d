// The ticker's marker pictures: bitmap 253 of the program folder's numbered
// resources, a strip of five 16 x 16 pictures on black (1 sun, 2 cloud,
// 3 rain, 4 snow, 5 notice), drawn in code.
#pragma once

#include <string>
#include <string_view>

namespace pndata {

inline constexpr int kTelopMarksBitmapId = 253;

// Writes the strip into <programFolder>\Res and names it in the table,
// keeping every other entry. False with a message in *error on failure.
// Needs the plat::Application.
bool WriteTelopMarks(std::string_view programFolder, std::string* error);

}  // namespace pndata

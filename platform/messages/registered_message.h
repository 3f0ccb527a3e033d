// Registered message numbers: one number per name in the process.
//
// The same name (compared without regard to ASCII case) always yields the
// same number, from any thread and from any library of the process, and
// the table may be used during static initialisation. Numbers lie in
// 0xC000..0xFFFF like the window system's registered messages; 0 means the
// table is full or the name is empty.
#pragma once

#include <string_view>

namespace plat {

unsigned RegisterWindowMessage(std::string_view name);

}  // namespace plat

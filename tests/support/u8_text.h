// A UTF-8 literal (u8"...") as the plain bytes the platform layer takes and
// gives back, for tests that compare such texts.
#pragma once

#include <string>
#include <string_view>

namespace pntest {

inline std::string U8(std::u8string_view s) { return std::string(s.begin(), s.end()); }

}  // namespace pntest

// Text helpers of the map definition files (layer, scale and symbol files):
// comma fields, numbers read the way the files write them, lines.
//
// All functions work only on their arguments: any thread may call them.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Field n (0-based) of a comma-separated text: the characters after the
// n-th comma up to the next comma or the end, untrimmed; empty when the
// text has fewer than n commas.
std::string GetCommaField(std::string_view text, int n);

namespace mapdef {

// A decimal integer as the files write it: leading blanks, an optional sign
// and the digits up to the first other character; 0 when there are none.
// Values beyond 32 bits are held at the nearest 32-bit limit.
int32_t ParseInt(std::string_view text);
// A real number (C notation, never the user's locale); 0 when none.
double ParseReal(std::string_view text);
// The text without blanks, tabs, CR and LF at either end.
std::string_view Trim(std::string_view text);
// The lines of a text split at CR and LF; empty lines are left out.
std::vector<std::string_view> SplitLines(std::string_view text);

}  // namespace mapdef

// Form encoding of request values (application/x-www-form-urlencoded).
//
// The text is taken byte by byte (a CP932 double-byte character becomes two
// percent groups): "0"-"9", "A"-"Z", "a"-"z" and "_-.*" are kept, a space
// becomes "+", every other byte becomes "%" and two upper-case hexadecimal
// digits. A NUL byte is encoded like any other byte. Thread-safe.
#pragma once

#include <string>
#include <string_view>

namespace plat::net {

std::string FormEncode(std::string_view text);

}  // namespace plat::net

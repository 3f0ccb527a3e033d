/*
 * Encodes a form value in one pass: IsKept picks the bytes that are copied as they are, and
 * FormEncode turns the others into '+' or a percent group.
 */
#include "platform/net/form_encode.h"

namespace plat::net {

namespace {
bool IsKept(unsigned char c) {
  return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || c == '-' ||
         c == '.' || c == '*';
}
}  // namespace

std::string FormEncode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Three is the most one byte can grow to, so the appends never reallocate.
  out.reserve(text.size() * 3);
  for (char ch : text) {
    // Where char is signed, byte 0x83 would be negative and index outside kHex; as unsigned it
    // gives 8 and 3, so "%83".
    const auto c = static_cast<unsigned char>(ch);
    if (IsKept(c)) {
      out.push_back(ch);
    } else if (c == ' ') {
      out.push_back('+');
    } else {
      out.push_back('%');
      out.push_back(kHex[c >> 4]);
      out.push_back(kHex[c & 0x0F]);
    }
  }
  return out;
}

}  // namespace plat::net

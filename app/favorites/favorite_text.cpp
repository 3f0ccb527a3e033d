/*
 * Limits text to a byte count, cutting where SafeCutLength allows.
 */
#include "app/favorites/favorite_text.h"

#include <cstring>

#include "platform/text/text.h"

namespace fav {

// Zeroes the rest of the field; when n equals width, no terminating zero follows the text.
std::size_t CopyTextBytes(char* dst, std::size_t width, std::string_view src) {
  if (dst == nullptr || width == 0) return 0;
  const std::size_t n = plat::text::SafeCutLength(src, width);
  if (n != 0) std::memcpy(dst, src.data(), n);
  std::memset(dst + n, 0, width - n);
  return n;
}

std::string CutText(std::string_view src, std::size_t maxBytes) {
  return std::string(src.substr(0, plat::text::SafeCutLength(src, maxBytes)));
}

}  // namespace fav

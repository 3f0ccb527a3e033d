/*
 * Cuts and rewrites CP932 text without splitting a double-byte character. Lengths come from
 * SafeCutLength and CharLength, so a trail byte that equals an ASCII character such as the
 * backslash is not taken for one.
 */
#include "app/favorites/rules/favorite_text.h"

#include <cstring>
#include <utility>

#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace fav {

std::size_t CopyTextBytes(char* dst, std::size_t width, std::string_view src) {
  if (dst == nullptr || width == 0) return 0;
  const std::size_t n = plat::text::SafeCutLength(src, width);
  // An empty view may have a null data pointer, which memcpy must not be given even for zero
  // bytes.
  if (n != 0) std::memcpy(dst, src.data(), n);
  std::memset(dst + n, 0, width - n);
  return n;
}

std::string CutText(std::string_view src, std::size_t maxBytes) {
  return std::string(src.substr(0, plat::text::SafeCutLength(src, maxBytes)));
}

std::string FullWidthFileChars(std::string_view name) {
  static const std::pair<char, std::string_view> kReplaced[] = {
      {'.', "．"_sjv}, {'/', "／"_sjv}, {':', "："_sjv}, {'<', "＜"_sjv}, {'>', "＞"_sjv},
      {'|', "｜"_sjv}, {'*', "＊"_sjv}, {'?', "？"_sjv}, {'"', "”"_sjv},  {'\\', "￥"_sjv}};
  std::string out;
  for (std::size_t i = 0; i < name.size();) {
    const std::size_t len = plat::text::CharLength(name, i);
    std::string_view ch = name.substr(i, len);
    if (len == 1)
      for (const auto& [plain, wide] : kReplaced)
        if (ch[0] == plain) ch = wide;
    out += ch;
    // The step uses the source length, since ch may now be a two-byte replacement for one byte.
    i += len;
  }
  return out;
}

}  // namespace fav

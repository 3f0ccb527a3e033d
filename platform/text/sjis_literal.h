// Compile-time CP932 literals.
//
// Text inside the system is CP932 bytes. Sources are UTF-8, so a narrow
// literal holding Japanese text is written as "..."_sj: the operator turns
// the UTF-8 literal into CP932 bytes during compilation. A character that
// CP932 cannot represent stops the build.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

#include "cp932_table.h"

namespace plat {

template <std::size_t N>
struct Utf8Literal {
  char chars[N]{};
  constexpr Utf8Literal(const char (&s)[N]) {
    for (std::size_t i = 0; i < N; ++i) chars[i] = s[i];
  }
};

namespace detail {

// Deliberately not constexpr: reaching it in a constant expression is the
// compile error for text that does not fit CP932.
inline void character_not_in_cp932() {}
inline void invalid_utf8_in_literal() {}

constexpr std::uint16_t LookupCp932(char32_t cp) {
  std::size_t lo = 0, hi = std::size(kCp932Table);
  while (lo < hi) {
    std::size_t mid = (lo + hi) / 2;
    if (kCp932Table[mid].cp < cp)
      lo = mid + 1;
    else
      hi = mid;
  }
  if (lo == std::size(kCp932Table) || kCp932Table[lo].cp != cp) character_not_in_cp932();
  return kCp932Table[lo].sj;
}

template <std::size_t N>
struct Cp932Result {
  std::array<char, N> bytes{};
  std::size_t length = 0;
};

template <std::size_t N>
constexpr Cp932Result<N> EncodeCp932(const Utf8Literal<N>& in) {
  Cp932Result<N> out;
  std::size_t i = 0;
  while (i + 1 < N) {  // the last char is the terminating NUL
    unsigned char c = static_cast<unsigned char>(in.chars[i]);
    char32_t cp;
    std::size_t len;
    if (c < 0x80) {
      cp = c;
      len = 1;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      len = 2;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      len = 3;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      len = 4;
    } else {
      invalid_utf8_in_literal();
      return out;
    }
    if (i + len >= N) invalid_utf8_in_literal();
    for (std::size_t k = 1; k < len; ++k) {
      unsigned char t = static_cast<unsigned char>(in.chars[i + k]);
      if ((t & 0xC0) != 0x80) invalid_utf8_in_literal();
      cp = (cp << 6) | (t & 0x3F);
    }
    i += len;
    if (cp < 0x80) {
      out.bytes[out.length++] = static_cast<char>(cp);
      continue;
    }
    std::uint16_t sj = LookupCp932(cp);
    if (sj > 0xFF) out.bytes[out.length++] = static_cast<char>(sj >> 8);
    out.bytes[out.length++] = static_cast<char>(sj & 0xFF);
  }
  out.bytes[out.length] = '\0';
  return out;
}

// The literal's UTF-8 bytes arrive as a character pack. (A class-type
// template parameter would be the plain C++20 form, but clang 14 crashes on
// it in direct-initialisations such as `std::string s("x"_sjv);`.)
template <typename C, C... Cs>
struct Cp932Literal {
  static constexpr char utf8[sizeof...(Cs) + 1] = {static_cast<char>(Cs)..., '\0'};
  static constexpr auto value = EncodeCp932(Utf8Literal<sizeof...(Cs) + 1>(utf8));
};

}  // namespace detail

inline namespace literals {

#ifdef __clang__
#pragma clang diagnostic push
#pragma clang diagnostic ignored "-Wgnu-string-literal-operator-template"
#endif

// "地図"_sj: a NUL-terminated CP932 string with static storage.
template <typename C, C... Cs>
constexpr const char* operator""_sj() {
  return detail::Cp932Literal<C, Cs...>::value.bytes.data();
}

// "地図"_sjv: the same bytes as a string_view (length without the NUL).
template <typename C, C... Cs>
constexpr std::string_view operator""_sjv() {
  return {detail::Cp932Literal<C, Cs...>::value.bytes.data(), detail::Cp932Literal<C, Cs...>::value.length};
}

#ifdef __clang__
#pragma clang diagnostic pop
#endif

}  // namespace literals
}  // namespace plat

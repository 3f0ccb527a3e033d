// CP932 text: conversions to and from UTF-8 and character-safe byte work.
//
// Strings inside the system are CP932 bytes; UTF-8 appears only where text
// meets the screen, the clipboard, file names on disk or a desktop service.
// All functions are thread-safe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace plat::text {

// True for a byte that starts a double-byte CP932 character.
constexpr bool IsLeadByte(unsigned char b) { return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC); }

// Number of bytes of the character that starts at s[i] (1 or 2). A lead
// byte at the very end counts as one byte.
std::size_t CharLength(std::string_view s, std::size_t i);

// Longest prefix of s that has at most maxBytes bytes and does not split a
// double-byte character.
std::size_t SafeCutLength(std::string_view s, std::size_t maxBytes);

// Copies src into a fixed field of fieldSize bytes, always NUL-terminated,
// cutting before a character that would not fit. fieldSize 0 writes nothing.
void CopyToField(char* field, std::size_t fieldSize, std::string_view src);
template <std::size_t N>
void CopyToField(char (&field)[N], std::string_view src) {
  CopyToField(field, N, src);
}

// Number of characters of a CP932 text (a double-byte character counts once).
std::size_t CharCount(std::string_view s);

// Position of what in text, tried only at character starts, so a byte
// inside a double-byte character never begins a match (an ASCII "A" does
// not match the trail byte of a Japanese character). npos when absent; 0
// for an empty what.
std::size_t FindChars(std::string_view text, std::string_view what);

// Case-insensitive comparison of ASCII letters; the second byte of a
// double-byte character is never folded. Returns <0, 0 or >0.
int CompareNoCase(std::string_view a, std::string_view b);
bool EqualsNoCase(std::string_view a, std::string_view b);
// ASCII upper case, leaving double-byte characters alone.
std::string ToUpperAscii(std::string_view s);

// CP932 -> UTF-8. A byte sequence that is not valid CP932 becomes U+FFFD.
std::string ToUtf8(std::string_view cp932);

// UTF-8 -> CP932. A character CP932 lacks becomes '?'; *lossless (when
// given) tells whether every character was converted.
std::string FromUtf8(std::string_view utf8, bool* lossless = nullptr);

}  // namespace plat::text

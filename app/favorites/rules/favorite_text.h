// The byte-limited text copy that every favourite, imported-point and group
// record field goes through: a text is cut to a byte width on a CP932
// character boundary (a double-byte character that would not fit whole is
// left out), and the rest of the width is zero-filled.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace fav {

// Copies at most `width` bytes of src into dst[0 .. width) and zero-fills the
// rest of the width. No terminator is written beyond the width, so a field of
// width + 1 bytes that was zeroed keeps its terminator. Returns the bytes copied.
std::size_t CopyTextBytes(char* dst, std::size_t width, std::string_view src);

// A field of N bytes from src: cut to N - 1 bytes on a character boundary,
// the rest zero-filled, the last byte the terminator.
template <std::size_t N>
void SetField(char (&dst)[N], std::string_view src) {
  CopyTextBytes(dst, N - 1, src);
  dst[N - 1] = '\0';
}

// The text of a fixed field up to its first NUL (never past the field).
template <std::size_t N>
std::string_view FieldView(const char (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string_view(field, n);
}

// src cut to at most maxBytes bytes without splitting a character.
std::string CutText(std::string_view src, std::size_t maxBytes);

// A name with each character a file name cannot hold replaced by its
// full-width form: . / : < > | * ? " \ (single-byte characters only; the
// second byte of a double-byte character is left alone).
std::string FullWidthFileChars(std::string_view name);

}  // namespace fav

// Helpers of the fuzz targets: the input as text, a split of it into two
// parts steered by its first byte, a private sandbox folder for readers of
// files, and the application object for targets that draw.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "tests/support/sandbox.h"

namespace pnfuzz {

inline std::string_view Text(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// The input without its first byte, cut where that byte says (0: all in
// the second part, 255: all in the first).
struct Parts {
  std::uint8_t selector = 0;
  std::string_view first, second;
};
inline Parts Split(const std::uint8_t* data, std::size_t size) {
  Parts p;
  if (size == 0) return p;
  p.selector = data[0];
  const std::string_view rest = Text(data + 1, size - 1);
  const std::size_t cut = rest.size() * p.selector / 255;
  p.first = rest.substr(0, cut);
  p.second = rest.substr(cut);
  return p;
}

// One sandbox for the whole run: every root folder of the program lies in
// it, so nothing a reader or writer does reaches the user's own files.
inline pntest::Sandbox& Box() {
  static pntest::Sandbox* box = [] {
    auto* b = new pntest::Sandbox();
    if (!b->ok()) std::abort();
    return b;
  }();
  return *box;
}

// Writes bytes to a file of the sandbox and returns its path.
inline std::string InputFile(std::string_view relative, std::string_view bytes) {
  if (!Box().WriteFile(relative, bytes)) std::abort();
  return Box().Path(relative);
}

// Keeps a value alive so the compiler cannot drop the reads that made it.
template <class T>
inline void Keep(const T& value) {
  asm volatile("" : : "r"(&value) : "memory");
}

}  // namespace pnfuzz

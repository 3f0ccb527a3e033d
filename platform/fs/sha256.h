// SHA-256 digests of byte strings and files, as lower-case hexadecimal
// text. Used to check downloaded files against a digest received from a
// trusted service before they are used.
//
// Thread-safe (no shared state).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::fs {

// Incremental digest: Update any number of times, then Finish once.
class Sha256 {
 public:
  Sha256();
  void Update(std::string_view bytes);
  // The digest as 64 lower-case hexadecimal characters.
  std::string FinishHex();

 private:
  void Block(const unsigned char* block);

  std::uint32_t state_[8];
  unsigned char buffer_[64];
  std::size_t buffered_ = 0;
  std::uint64_t totalBytes_ = 0;
};

std::string Sha256Hex(std::string_view bytes);
// The digest of a file's content; empty when it cannot be read.
std::string FileSha256Hex(std::string_view path);
// True when two hexadecimal digests are equal, ignoring letter case; an
// empty or malformed digest never matches.
bool DigestsMatch(std::string_view a, std::string_view b);

}  // namespace plat::fs

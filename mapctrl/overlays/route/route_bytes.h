// A bounded reader over the bytes of a route file: every read checks that
// it stays inside its window and fails (leaving the cursor where it was)
// when it would not, so a damaged file is refused instead of read past its
// end. Sub-windows narrow the bounds to one record or section.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

class RouteBytes {
 public:
  RouteBytes() = default;
  explicit RouteBytes(std::string_view bytes) : data_(bytes) {}

  std::size_t Pos() const { return pos_; }
  std::size_t Size() const { return data_.size(); }
  std::size_t Left() const { return data_.size() - pos_; }
  bool Seek(std::size_t at) {
    if (at > data_.size()) return false;
    pos_ = at;
    return true;
  }
  bool Skip(std::size_t n) { return n <= Left() ? (pos_ += n, true) : false; }

  bool U8(uint8_t& v) {
    if (Left() < 1) return false;
    v = static_cast<uint8_t>(data_[pos_++]);
    return true;
  }
  bool U16(uint16_t& v) {
    if (Left() < 2) return false;
    v = static_cast<uint16_t>(Byte(0) | (Byte(1) << 8));
    pos_ += 2;
    return true;
  }
  bool U32(uint32_t& v) {
    if (Left() < 4) return false;
    v = Byte(0) | (Byte(1) << 8) | (Byte(2) << 16) | (static_cast<uint32_t>(Byte(3)) << 24);
    pos_ += 4;
    return true;
  }
  bool I32(int32_t& v) {
    uint32_t u = 0;
    if (!U32(u)) return false;
    v = static_cast<int32_t>(u);
    return true;
  }
  bool Raw(std::size_t n, std::string_view& out) {
    if (n > Left()) return false;
    out = data_.substr(pos_, n);
    pos_ += n;
    return true;
  }
  // A text of words 16-bit words; the system keeps it up to its first NUL.
  bool Text(std::size_t words, std::string& out) {
    std::string_view raw;
    if (!Raw(2 * words, raw)) return false;
    out.assign(raw.data(), strnlen(raw.data(), raw.size()));
    return true;
  }
  // The n bytes from the cursor as a reader of their own; the cursor moves
  // past them.
  bool Sub(std::size_t n, RouteBytes& out) {
    std::string_view raw;
    if (!Raw(n, raw)) return false;
    out = RouteBytes(raw);
    return true;
  }
  // The bytes from offset at to the end of this window.
  bool From(std::size_t at, RouteBytes& out) const {
    if (at > data_.size()) return false;
    out = RouteBytes(data_.substr(at));
    return true;
  }

 private:
  uint32_t Byte(std::size_t k) const { return static_cast<uint8_t>(data_[pos_ + k]); }

  std::string_view data_;
  std::size_t pos_ = 0;
};

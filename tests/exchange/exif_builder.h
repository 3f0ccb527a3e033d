// A tiny generator of JPEG files with an EXIF block, for the photo tests:
// a TIFF block in either byte order with a first image directory and,
// when it has entries, a GPS directory that the first one points to.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace exif_test {

struct Entry {
  std::uint16_t tag;
  std::uint16_t type;
  std::uint32_t count;
  std::string data;  // already in the block's byte order
};

class ExifBuilder {
 public:
  explicit ExifBuilder(bool bigEndian) : big_(bigEndian) {}

  std::string U16(std::uint16_t v) const {
    std::string s(2, '\0');
    s[big_ ? 0 : 1] = static_cast<char>(v >> 8);
    s[big_ ? 1 : 0] = static_cast<char>(v & 0xFF);
    return s;
  }
  std::string U32(std::uint32_t v) const {
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[big_ ? 3 - i : i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
  }
  // Entries of common kinds.
  Entry Ascii(std::uint16_t tag, const std::string& text) const {
    return {tag, 2, static_cast<std::uint32_t>(text.size() + 1), text + '\0'};
  }
  Entry Rationals(std::uint16_t tag, std::vector<std::pair<std::uint32_t, std::uint32_t>> values) const {
    std::string data;
    for (auto [n, d] : values) data += U32(n) + U32(d);
    return {tag, 5, static_cast<std::uint32_t>(values.size()), data};
  }
  Entry Long(std::uint16_t tag, std::uint32_t v) const { return {tag, 4, 1, U32(v)}; }

  // The size a directory takes with its out-of-line data.
  static std::size_t DirectorySize(const std::vector<Entry>& entries) {
    std::size_t size = 2 + 12 * entries.size() + 4;
    for (const Entry& e : entries)
      if (e.data.size() > 4) size += e.data.size();
    return size;
  }
  // A directory placed at `offset` of the TIFF block, its data after it.
  std::string Directory(const std::vector<Entry>& entries, std::size_t offset) const {
    std::string head = U16(static_cast<std::uint16_t>(entries.size())), tail;
    std::size_t dataAt = offset + 2 + 12 * entries.size() + 4;
    for (const Entry& e : entries) {
      head += U16(e.tag) + U16(e.type) + U32(e.count);
      if (e.data.size() <= 4) {
        head += e.data + std::string(4 - e.data.size(), '\0');
      } else {
        head += U32(static_cast<std::uint32_t>(dataAt + tail.size()));
        tail += e.data;
      }
    }
    return head + U32(0) + tail;
  }
  // The TIFF block: header, first directory at 8, then the GPS directory
  // (pointed to by tag 34853 in the first one) when `gps` is not empty.
  std::string Tiff(std::vector<Entry> ifd0, const std::vector<Entry>& gps) const {
    if (!gps.empty()) ifd0.push_back(Long(34853, 0));
    const std::size_t gpsAt = 8 + DirectorySize(ifd0);
    if (!gps.empty()) ifd0.back() = Long(34853, static_cast<std::uint32_t>(gpsAt));
    std::string tiff = std::string(big_ ? "MM" : "II") + U16(42) + U32(8) + Directory(ifd0, 8);
    if (!gps.empty()) tiff += Directory(gps, gpsAt);
    return tiff;
  }

 private:
  bool big_;
};

inline std::string BigEndian16(std::size_t v) {
  return {static_cast<char>((v >> 8) & 0xFF), static_cast<char>(v & 0xFF)};
}

// A JPEG file: start of image, optional segments before APP1, the APP1
// segment holding "Exif", two NULs and the TIFF block, then the end marker
// and a few bytes of image data.
inline std::string Jpeg(const std::string& tiff, const std::string& before = "") {
  std::string app1 = "Exif" + std::string(2, '\0') + tiff;
  return std::string("\xFF\xD8", 2) + before + std::string("\xFF\xE1", 2) + BigEndian16(app1.size() + 2) + app1 +
         std::string("\xFF\xD9\x00\x00", 4);
}
inline std::string App0() {
  std::string jfif = std::string("JFIF\0\x01\x02\0\0\x01\0\x01\0\0", 14);
  return std::string("\xFF\xE0", 2) + BigEndian16(jfif.size() + 2) + jfif;
}
inline std::string QuantisationTable() {
  std::string table(65, '\x01');
  table[0] = 0;
  return std::string("\xFF\xDB", 2) + BigEndian16(table.size() + 2) + table;
}

}  // namespace exif_test

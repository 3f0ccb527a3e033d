// The EXIF block of a JPEG photo: the image file directories of its TIFF
// block, read far enough for the photo reader (the first image directory,
// the Exif directory and the GPS directory).
//
// Every offset and count of the block is checked against the block before
// it is used; an entry whose data would lie outside is dropped, a directory
// whose entries do not fit is not read, and a directory is never read
// twice, so pointer tags that lead in a circle end the walk. The reader
// keeps no reference to the bytes it was given. Not thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace parsora {

// One entry of a directory. An empty value has tag 0 and no data.
struct CExifTagValue {
  std::uint16_t tag = 0;
  std::uint16_t type = 0;
  std::uint32_t count = 0;
  std::uint32_t valueOffset = 0;  // the entry's last four bytes as a number
  std::string data;               // count x type size bytes, as in the file
};

// Pairs of unsigned 32-bit numbers (numerator, denominator).
struct ExifRational {
  std::uint32_t num = 0;
  std::uint32_t den = 0;
};

class CExifReader {
 public:
  static constexpr std::uint16_t kTagExifDirectory = 34665;
  static constexpr std::uint16_t kTagGpsDirectory = 34853;
  static constexpr int kDirectories = 5;  // 0 image, 2 Exif, 3 GPS; 1 and 4 stay empty

  // Reads the EXIF block of a whole JPEG file. The directories stay empty
  // when the file has no usable block: APP1 must come before any segment
  // other than APP0 and must hold "Exif" and a TIFF header.
  void Open(std::string_view file);

  // The first entry with `tag` in directories 0, 1, 2, 3, 4 in this order;
  // an empty value when there is none.
  const CExifTagValue& FindTag(std::uint16_t tag) const;

  bool HasBlock() const { return length_ > 0; }
  bool BigEndian() const { return bigEndian_; }
  std::size_t BlockLength() const { return length_; }
  const std::map<std::uint16_t, CExifTagValue>& Directory(int number) const { return dirs_[number]; }

  // An ASCII value up to its first NUL (all of it when it has none).
  static std::string_view Text(const CExifTagValue& value);
  // The rationals of a RATIONAL value, in the block's byte order; false for
  // a value of another type.
  bool Rationals(const CExifTagValue& value, ExifRational* out, std::size_t count) const;

  // Size in bytes of one item of a value type; 0 for a type the reader
  // does not know.
  static std::size_t TypeSize(std::uint16_t type);

 private:
  void ReadDirectory(std::string_view tiff, std::uint32_t offset, int number);
  std::uint16_t U16(std::string_view b, std::size_t at) const;
  std::uint32_t U32(std::string_view b, std::size_t at) const;

  bool bigEndian_ = false;
  std::size_t length_ = 0;
  bool read_[kDirectories] = {};
  std::uint32_t dirOffset_[kDirectories] = {};
  std::map<std::uint16_t, CExifTagValue> dirs_[kDirectories];
};

}  // namespace parsora

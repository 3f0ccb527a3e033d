#include "exchange/exif_reader.h"

#include <cstring>

namespace parsora {
namespace {

constexpr unsigned char kMarkerStart = 0xD8;  // start of image
constexpr unsigned char kMarkerApp0 = 0xE0;
constexpr unsigned char kMarkerApp1 = 0xE1;
constexpr std::size_t kEntrySize = 12;
constexpr std::size_t kTiffHeaderSize = 8;
constexpr std::size_t kTiffStart = 6;  // "Exif" and two bytes before the TIFF block

std::uint16_t BigEndian16(std::string_view b, std::size_t at) {
  return static_cast<std::uint16_t>((static_cast<unsigned char>(b[at]) << 8) | static_cast<unsigned char>(b[at + 1]));
}

// The APP1 buffer of a JPEG file: the bytes after APP1's length field, as
// many as the length says. Empty when APP1 is missing, comes after a
// segment other than APP0, or is cut short.
std::string_view FindApp1(std::string_view file) {
  std::size_t pos = 0;
  for (;;) {
    while (pos < file.size() && static_cast<unsigned char>(file[pos]) == 0xFF) ++pos;
    if (pos >= file.size()) return {};
    const unsigned char marker = static_cast<unsigned char>(file[pos++]);
    if (marker == kMarkerStart) continue;
    if (marker != kMarkerApp0 && marker != kMarkerApp1) return {};
    if (file.size() - pos < 2) return {};
    const std::size_t length = BigEndian16(file, pos);
    if (marker == kMarkerApp0) {
      if (length < 2 || file.size() - pos < length) return {};  // the length counts its own two bytes
      pos += length;
      continue;
    }
    pos += 2;
    // The whole length is taken after the length field, as the photo
    // readers of the format have always done; the block then reaches two
    // bytes past the segment.
    if (file.size() - pos < length) return {};
    return file.substr(pos, length);
  }
}

}  // namespace

std::size_t CExifReader::TypeSize(std::uint16_t type) {
  switch (type) {
    case 1:  // BYTE
    case 2:  // ASCII
    case 7:  // UNDEFINED
      return 1;
    case 3:
      return 2;  // SHORT
    case 4:      // LONG
    case 9:      // SLONG
      return 4;
    case 5:   // RATIONAL
    case 10:  // SRATIONAL
      return 8;
    default:
      return 0;
  }
}

std::uint16_t CExifReader::U16(std::string_view b, std::size_t at) const {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  return static_cast<std::uint16_t>(bigEndian_ ? (p[0] << 8) | p[1] : (p[1] << 8) | p[0]);
}

std::uint32_t CExifReader::U32(std::string_view b, std::size_t at) const {
  const auto* p = reinterpret_cast<const unsigned char*>(b.data() + at);
  if (bigEndian_) return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
  return (std::uint32_t{p[3]} << 24) | (std::uint32_t{p[2]} << 16) | (std::uint32_t{p[1]} << 8) | p[0];
}

void CExifReader::Open(std::string_view file) {
  bigEndian_ = false;
  length_ = 0;
  for (int i = 0; i < kDirectories; ++i) {
    read_[i] = false;
    dirs_[i].clear();
  }
  std::string_view app1 = FindApp1(file);
  if (app1.size() < kTiffStart + kTiffHeaderSize || app1.substr(0, 4) != "Exif") return;
  std::string_view tiff = app1.substr(kTiffStart);
  if (tiff.substr(0, 2) == "MM")
    bigEndian_ = true;
  else if (tiff.substr(0, 2) == "II")
    bigEndian_ = false;
  else
    return;
  if (U16(tiff, 2) != 42) return;
  length_ = tiff.size();
  ReadDirectory(tiff, U32(tiff, 4), 0);
}

void CExifReader::ReadDirectory(std::string_view tiff, std::uint32_t offset, int number) {
  if (number < 0 || number >= kDirectories || read_[number]) return;
  // A directory whose place another directory already took is the same
  // directory again: pointer tags that lead back are not followed.
  for (int i = 0; i < kDirectories; ++i)
    if (read_[i] && i != number && offset == dirOffset_[i]) return;
  if (offset > tiff.size() || tiff.size() - offset < 2) return;
  const std::size_t entries = U16(tiff, offset);
  if ((tiff.size() - offset - 2) / kEntrySize < entries) return;  // the entries do not fit
  read_[number] = true;
  dirOffset_[number] = offset;
  std::map<std::uint16_t, CExifTagValue>& dir = dirs_[number];
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t at = offset + 2 + i * kEntrySize;
    CExifTagValue v;
    v.tag = U16(tiff, at);
    v.type = U16(tiff, at + 2);
    v.count = U32(tiff, at + 4);
    v.valueOffset = U32(tiff, at + 8);
    const std::uint64_t size = std::uint64_t{v.count} * TypeSize(v.type);
    if (size == 0) continue;
    if (size <= 4) {
      v.data.assign(tiff.data() + at + 8, static_cast<std::size_t>(size));
    } else {
      if (v.valueOffset > tiff.size() || tiff.size() - v.valueOffset < size) continue;
      v.data.assign(tiff.data() + v.valueOffset, static_cast<std::size_t>(size));
    }
    const std::uint16_t tag = v.tag;
    const std::uint32_t target = v.valueOffset;
    dir.emplace(tag, std::move(v));  // a tag already present keeps its first entry
    if (tag == kTagExifDirectory)
      ReadDirectory(tiff, target, 2);
    else if (tag == kTagGpsDirectory)
      ReadDirectory(tiff, target, 3);
  }
}

const CExifTagValue& CExifReader::FindTag(std::uint16_t tag) const {
  static const CExifTagValue kEmpty;
  for (const auto& dir : dirs_) {
    auto it = dir.find(tag);
    if (it != dir.end()) return it->second;
  }
  return kEmpty;
}

std::string_view CExifReader::Text(const CExifTagValue& value) {
  std::string_view text(value.data);
  return text.substr(0, text.find('\0'));
}

bool CExifReader::Rationals(const CExifTagValue& value, ExifRational* out, std::size_t count) const {
  if (value.type != 5 || value.count != count || value.data.size() != count * 8) return false;
  for (std::size_t i = 0; i < count; ++i) {
    out[i].num = U32(value.data, i * 8);
    out[i].den = U32(value.data, i * 8 + 4);
  }
  return true;
}

}  // namespace parsora

/*
 * Turns the bytes of a package answer into named files in memory, and the digest text into a
 * searchable list. ReadPackageAnswer judges the 8-byte head and hands exactly the announced data
 * bytes to ReadPackageData, which walks the records with one running offset. That walk gets its
 * names either from the fixed tables or from the record, where IsAllowedPackageName must accept
 * them. A refusal empties the output vector, so a caller never sees a partly read package. Nothing
 * here touches the disk or keeps state between calls.
 */
#include "app/update/package_answer.h"

#include <cstring>

#include "platform/fs/fs.h"

namespace {

// The bytes are gathered from the highest down in an unsigned value, so no shift meets a sign bit:
// 2C 01 00 00 gives 300, FF FF FF FF gives -1. The caller must have checked that four bytes exist
// at this offset.
std::int32_t Int32At(std::string_view bytes, std::size_t at) {
  std::uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(bytes[at + static_cast<std::size_t>(i)]);
  return static_cast<std::int32_t>(v);
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  if (text.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(text[i]) != lower(prefix[i])) return false;
  }
  return true;
}

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
  // The size test must come first: with a shorter text the subtraction would wrap round and substr
  // would throw.
  return text.size() >= suffix.size() && StartsWithNoCase(text.substr(text.size() - suffix.size()), suffix);
}

// A name of one component: no separator, no control byte, not "." or "..",
// no ".." anywhere. A double-byte character's trail byte may be 0x5C
// ("\" in ASCII); such names are refused too, as the program writes none.
bool IsBareName(std::string_view name) {
  if (name.empty() || name.size() > kMaxRecordName || name == "." || name.find("..") != std::string_view::npos)
    return false;
  for (char c : name) {
    const auto u = static_cast<unsigned char>(c);
    if (u < 0x20 || u == 0x7F || c == '/' || c == '\\' || c == ':') return false;
  }
  // The name must be whole CP932, so that the file is written under it and
  // not under a name with a replacement character in place of a broken one.
  return plat::fs::FromNative(plat::fs::ToNative(name)) == name;
}

// The order is that of the lengths a, b and c in a record. ReadPackageData reads exactly three
// entries, so both tables must keep that size.
constexpr const char* kIconNames[] = {"GenreIconImage.bmp", "GenreIconImage_mask.bmp", "GenreIconInfo.ini"};
constexpr const char* kSymbolNames[] = {"symbol.bmp", "symbol_mask.bmp", "symbol.ini"};

}  // namespace

const char* PackageTypeWord(PackageKind kind) {
  switch (kind) {
    case PackageKind::SysLayer: return "syslay";
    case PackageKind::SysScale: return "sysscale";
    case PackageKind::Icon: return "icon";
    case PackageKind::Symbol: return "symbol";
    case PackageKind::Skin: return "skin";
    case PackageKind::Program: return "ap";
  }
  return "";
}

const char* const* FixedPackageNames(PackageKind kind) {
  if (kind == PackageKind::Icon) return kIconNames;
  if (kind == PackageKind::Symbol) return kSymbolNames;
  return nullptr;
}

bool IsAllowedPackageName(PackageKind kind, std::string_view name) {
  if (!IsBareName(name)) return false;
  switch (kind) {
    case PackageKind::SysLayer: return StartsWithNoCase(name, "Layer") && EndsWithNoCase(name, ".inf");
    case PackageKind::SysScale: return StartsWithNoCase(name, "Scale") && EndsWithNoCase(name, ".inf");
    // The size test refuses a name that is nothing but ".exe".
    case PackageKind::Program: return EndsWithNoCase(name, ".exe") && name.size() > 4;
    case PackageKind::Skin: return true;
    case PackageKind::Icon:
    case PackageKind::Symbol: return true;  // the name field is not used
  }
  return false;
}

bool ReadPackageHead(std::string_view bytes, PackageHead& head) {
  if (bytes.size() < kPackageHeadBytes) return false;
  head.status = Int32At(bytes, 0);
  head.length = Int32At(bytes, 4);
  return true;
}

int ReadPackageData(std::string_view data, PackageKind kind, int recordCount, std::vector<PackageFile>& files) {
  files.clear();
  const bool oneFilePerRecord = kind == PackageKind::SysLayer || kind == PackageKind::SysScale;
  // A count of zero or less is refused here because the loop below would otherwise not run and
  // report success without a file.
  if (kind == PackageKind::Program || (oneFilePerRecord && recordCount <= 0)) return kFetchRejected;
  if (!oneFilePerRecord) recordCount = 1;
  std::size_t at = 0;
  for (int r = 0; r < recordCount; ++r) {
    // The offset only moves past bytes already found to be there, so this subtraction cannot wrap.
    // Comparing with the remainder also avoids adding an announced length to the offset, which
    // could overflow.
    if (data.size() - at < kRecordHeadBytes) return files.clear(), kFetchRejected;
    const std::int32_t n = Int32At(data, at + 4);
    // Only the first length is used for a kind with one file per record; the other two are then
    // neither checked nor read.
    std::int32_t lengths[3] = {Int32At(data, at + 8), Int32At(data, at + 12), Int32At(data, at + 16)};
    at += kRecordHeadBytes;
    if (n < 0 || static_cast<std::size_t>(n) > kMaxRecordName || data.size() - at < static_cast<std::size_t>(n))
      return files.clear(), kFetchRejected;
    const std::string_view name = data.substr(at, static_cast<std::size_t>(n));
    // The name is stepped over for the fixed-name kinds too, since the content starts behind it.
    // For a layer record with a 10-byte name and 300 bytes of content, the next record starts 20 +
    // 10 + 300 = 330 bytes further on.
    at += static_cast<std::size_t>(n);
    const char* const* fixed = FixedPackageNames(kind);
    const int fileCount = fixed != nullptr ? 3 : 1;
    if (fixed == nullptr && !IsAllowedPackageName(kind, name)) return files.clear(), kFetchRejected;
    for (int f = 0; f < fileCount; ++f) {
      // The sign is tested before the cast, which would turn a negative length into a huge one. A
      // length of zero passes and gives an empty file.
      if (lengths[f] < 0 || data.size() - at < static_cast<std::size_t>(lengths[f]))
        return files.clear(), kFetchRejected;
      files.push_back(PackageFile{fixed != nullptr ? std::string(fixed[f]) : std::string(name),
                                  std::string(data.substr(at, static_cast<std::size_t>(lengths[f])))});
      at += static_cast<std::size_t>(lengths[f]);
    }
  }
  // Two records of one answer may not name the same file.
  for (std::size_t i = 0; i < files.size(); ++i)
    for (std::size_t j = i + 1; j < files.size(); ++j)
      if (StartsWithNoCase(files[i].name, files[j].name) && files[i].name.size() == files[j].name.size())
        return files.clear(), kFetchRejected;
  return 0;
}

int ReadPackageAnswer(std::string_view answer, PackageKind kind, int recordCount, std::vector<PackageFile>& files) {
  files.clear();
  PackageHead head;
  if (!ReadPackageHead(answer, head)) return kFetchShort;
  // The status is judged before the length, so an error answer counts as a bad status whatever
  // length it carries.
  if (head.status != 0 || head.length == 0) return kFetchBadStatus;
  if (head.length < 0 || head.length > kMaxPackageBytes) return kFetchRejected;
  const std::string_view data = answer.substr(kPackageHeadBytes);
  // With L = 500 and 480 bytes behind the head the answer is short. Bytes beyond L are not an
  // error; they are cut off before the records are read.
  if (data.size() < static_cast<std::size_t>(head.length)) return kFetchShort;
  return ReadPackageData(data.substr(0, static_cast<std::size_t>(head.length)), kind, recordCount, files);
}

bool ReadRecordNameLength(std::string_view recordHead, std::size_t& nameLength) {
  if (recordHead.size() < kRecordHeadBytes) return false;
  // Keeps the same limits as ReadPackageData, but needs only the record head, so the name itself
  // need not be at hand yet. nameLength is left unchanged on failure.
  const std::int32_t n = Int32At(recordHead, 4);
  if (n < 0 || static_cast<std::size_t>(n) > kMaxRecordName) return false;
  nameLength = static_cast<std::size_t>(n);
  return true;
}

std::string PackageDigests::Find(std::string_view name) const {
  // The comparison is exact in letter case, and the first of several entries with the same name
  // wins.
  for (const auto& [key, digest] : entries)
    if (key == name) return digest;
  return {};
}

PackageDigests ReadPackageDigests(std::string_view block) {
  PackageDigests digests;
  while (!block.empty()) {
    const std::size_t end = block.find('\n');
    // Without a newline, end is npos and substr takes the whole rest, so the last line needs no
    // line end.
    std::string_view line = block.substr(0, end);
    block = end == std::string_view::npos ? std::string_view() : block.substr(end + 1);
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.remove_suffix(1);
    const std::size_t eq = line.find('=');
    if (eq == std::string_view::npos || eq == 0) continue;
    const std::string_view hex = line.substr(eq + 1);
    bool ok = hex.size() == 64;
    for (char c : hex) ok = ok && ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'));
    // The hex digits are kept in the letter case they came in.
    if (ok) digests.entries.emplace_back(std::string(line.substr(0, eq)), std::string(hex));
  }
  return digests;
}

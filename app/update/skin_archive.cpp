#include "app/update/skin_archive.h"

#include <algorithm>
#include <set>

#include "app/update/package_answer.h"
#include "platform/fs/fs.h"

namespace {

constexpr std::size_t kBlock = 512;
constexpr std::size_t kMaxDepth = 32;

// A NUL-terminated text field of a header.
std::string_view Field(std::string_view header, std::size_t at, std::size_t width) {
  std::string_view field = header.substr(at, width);
  const std::size_t nul = field.find('\0');
  return nul == std::string_view::npos ? field : field.substr(0, nul);
}

// An octal number field: leading blanks, octal digits, then NUL or blank.
// The base-256 form (high bit of the first byte) is not taken.
bool Octal(std::string_view field, std::uint64_t& value) {
  value = 0;
  std::size_t i = 0;
  while (i < field.size() && field[i] == ' ') ++i;
  bool digits = false;
  for (; i < field.size() && field[i] >= '0' && field[i] <= '7'; ++i) {
    if (value > (std::uint64_t{1} << 40)) return false;
    value = value * 8 + static_cast<std::uint64_t>(field[i] - '0');
    digits = true;
  }
  for (; i < field.size(); ++i)
    if (field[i] != ' ' && field[i] != '\0') return false;
  return digits;
}

bool ChecksumMatches(std::string_view header) {
  std::uint64_t stored = 0;
  if (!Octal(header.substr(148, 8), stored)) return false;
  std::uint64_t sum = 0;
  for (std::size_t i = 0; i < kBlock; ++i)
    sum += (i >= 148 && i < 156) ? static_cast<unsigned char>(' ') : static_cast<unsigned char>(header[i]);
  return sum == stored;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Splits a relative "/"-separated path into bare components; false for an
// absolute path, an empty, "." or ".." component, or a name the package
// rules refuse. A folder's one trailing "/" is dropped first.
bool SplitPath(std::string_view path, bool isFolder, std::vector<std::string_view>& parts) {
  parts.clear();
  if (isFolder && !path.empty() && path.back() == '/') path.remove_suffix(1);
  if (path.empty() || path.front() == '/') return false;
  while (!path.empty()) {
    const std::size_t slash = path.find('/');
    const std::string_view part = path.substr(0, slash);
    if (!IsAllowedPackageName(PackageKind::Skin, part)) return false;
    parts.push_back(part);
    if (slash == std::string_view::npos) break;
    path.remove_prefix(slash + 1);
    if (path.empty()) return false;  // a file name ending in "/"
  }
  return parts.size() <= kMaxDepth;
}

bool Refuse(std::vector<SkinArchiveEntry>& entries) {
  entries.clear();
  return false;
}

}  // namespace

bool ReadSkinArchive(std::string_view archive, std::vector<SkinArchiveEntry>& entries, std::string& skinName) {
  entries.clear();
  skinName.clear();
  std::int64_t total = 0;
  std::set<std::string> files, all;  // lower-case paths
  std::vector<std::string_view> parts;
  std::size_t at = 0;
  bool ended = false;
  while (archive.size() - at >= kBlock) {
    const std::string_view header = archive.substr(at, kBlock);
    at += kBlock;
    if (header.find_first_not_of('\0') == std::string_view::npos) {
      ended = true;
      break;
    }
    if (Field(header, 257, 6).substr(0, 5) != "ustar" || !ChecksumMatches(header)) return Refuse(entries);
    std::uint64_t size = 0;
    if (!Octal(header.substr(124, 12), size)) return Refuse(entries);
    const char type = header[156];
    const bool isFolder = type == '5';
    if (!isFolder && type != '0' && type != '\0') return Refuse(entries);  // links, devices, extended headers
    if (isFolder && size != 0) return Refuse(entries);
    if (size > static_cast<std::uint64_t>(archive.size() - at)) return Refuse(entries);
    total += static_cast<std::int64_t>(size);
    if (total > kMaxSkinBytes || entries.size() >= kMaxSkinEntries) return Refuse(entries);

    const std::string_view prefix = Field(header, 345, 155), name = Field(header, 0, 100);
    const std::string path = prefix.empty() ? std::string(name) : std::string(prefix) + "/" + std::string(name);
    if (!SplitPath(path, isFolder, parts)) return Refuse(entries);
    // Everything lies in one top folder, and no file stands at the top.
    if (skinName.empty()) skinName = std::string(parts[0]);
    if (parts[0] != skinName || (!isFolder && parts.size() < 2)) return Refuse(entries);
    std::string joined(parts[0]);
    for (std::size_t i = 1; i < parts.size(); ++i) joined += "/" + std::string(parts[i]);
    const std::string key = Lower(joined);
    if (!isFolder && !all.insert(key).second) return Refuse(entries);  // a file named twice
    if (isFolder) all.insert(key);
    if (!isFolder) files.insert(key);
    entries.push_back(SkinArchiveEntry{joined, isFolder, isFolder ? std::string() : std::string(archive.substr(at, size))});
    at += std::min<std::size_t>(archive.size() - at, (size + kBlock - 1) / kBlock * kBlock);
  }
  if (!ended && at != archive.size()) return Refuse(entries);  // a torn last header
  if (entries.empty()) return Refuse(entries);
  // A file cannot also be a folder of another entry.
  for (const SkinArchiveEntry& entry : entries) {
    const std::string key = Lower(entry.path);
    if (entry.isFolder && files.count(key) != 0) return Refuse(entries);
    for (std::size_t slash = key.find('/'); slash != std::string::npos; slash = key.find('/', slash + 1))
      if (files.count(key.substr(0, slash)) != 0) return Refuse(entries);
  }
  return true;
}

bool UnpackSkinArchive(std::string_view archive, const std::string& skinRoot, std::string& skinName) {
  std::vector<SkinArchiveEntry> entries;
  if (!ReadSkinArchive(archive, entries, skinName)) return false;
  if (!plat::fs::MakeDirectories(skinRoot)) return false;
  // Staging and set-aside names start with "." and so are never listed as skins.
  const std::string target = plat::fs::SafeChild(skinRoot, skinName);
  const std::string staging = plat::fs::SafeChild(skinRoot, ".pnnew-" + skinName);
  const std::string aside = plat::fs::SafeChild(skinRoot, ".pnold-" + skinName);
  if (target.empty() || staging.empty() || aside.empty()) return false;
  plat::fs::RemoveTree(staging);
  bool written = plat::fs::MakeDirectory(staging);
  for (std::size_t i = 0; written && i < entries.size(); ++i) {
    const SkinArchiveEntry& entry = entries[i];
    const std::string path = plat::fs::Join(staging, std::string_view(entry.path).substr(skinName.size()));
    written = entry.isFolder ? plat::fs::MakeDirectories(path)
                             : plat::fs::MakeDirectories(plat::fs::DirName(path)) &&
                                   plat::fs::WriteFileAtomic(path, entry.content);
  }
  if (!written) {
    plat::fs::RemoveTree(staging);
    return false;
  }
  // Swap the new skin in; the old one goes back when that fails.
  plat::fs::RemoveTree(aside);
  const bool hadOld = plat::fs::Exists(target);
  if (hadOld && !plat::fs::RenameFile(target, aside)) {
    plat::fs::RemoveTree(staging);
    return false;
  }
  if (!plat::fs::RenameFile(staging, target)) {
    if (hadOld) plat::fs::RenameFile(aside, target);
    plat::fs::RemoveTree(staging);
    return false;
  }
  if (hadOld) plat::fs::RemoveTree(aside);
  return true;
}

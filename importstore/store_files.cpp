/*
 * Builds and checks the paths of the point store, and reads, copies and lists the files in its
 * folders. CalcStoreMeshCode turns a position into a mesh code, from which MeshFolderPath and
 * DataFilePath make the folder and file names. The listing functions go the other way, from names
 * on disk back to codes, so both sides must keep the same digit widths. The folder checks compare
 * what NormalizePath gives, so a change there alters which folders IsOwnAttachFolder and LiesBelow
 * accept.
 */
#include "importstore/store_files.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/fs/fs.h"
#include "platform/fs/unflushed_write.h"
#include "platform/text/text.h"

namespace stowen {
namespace {

bool AllDigits(std::string_view s) {
  // all_of is true for an empty range, so the empty text has to be refused separately.
  return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Checks neither for other characters nor for overflow: callers test with AllDigits first and pass
// six digits at most.
std::int32_t DigitsValue(std::string_view s) {
  std::int32_t v = 0;
  for (char c : s) v = v * 10 + (c - '0');
  return v;
}

std::string Digits(std::int32_t value, int width) {
  char buf[16];
  // The width is a minimum, filled with zeros: 533 with width 4 gives "0533", the form that
  // ListPrimaryFolders looks for.
  std::snprintf(buf, sizeof buf, "%0*d", width, static_cast<int>(value));
  return buf;
}

}  // namespace

std::string NormalizePath(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  for (std::size_t i = 0; i < path.size();) {
    std::size_t n = plat::text::CharLength(path, i);
    bool sep = n == 1 && (path[i] == '\\' || path[i] == '/');
    if (!sep)
      out.append(path.substr(i, n));
    else if (out.empty() || out.back() != '/')
      out += '/';
    i += n;
  }
  // "a\\b//" becomes "a/b", while a lone "/" stays, as without it the root would turn into an
  // empty path.
  if (out.size() > 1 && out.back() == '/') out.pop_back();
  return out;
}

std::int32_t CalcStoreMeshCode(std::int32_t lon, std::int32_t lat) {
  // The factors are the doubles nearest to 1/3,600,000 and 2/3; every step
  // truncates toward zero, as the stored files were filed.
  constexpr double kPerDegree = 1.0 / 3600000.0;
  constexpr double kTwoThirds = 2.0 / 3.0;
  const double lonDeg = lon * kPerDegree;
  const double latDeg = lat * kPerDegree;
  // Example: lon 503,280,000 and lat 128,520,000 are 139.8 and 35.7 degrees. Then u = 39, p = 53
  // (from 53.55), q = 4 (from 4.4) and v = 6 (from 6.4), which gives 533946.
  const int u = static_cast<int>(lonDeg - 100);
  const int p = static_cast<int>(latDeg * 1.5);
  const int q = static_cast<int>((latDeg - p * kTwoThirds) * 12);
  const int v = static_cast<int>((lonDeg - (u + 100)) * 8);
  if (u < 0 || u > 99 || p < 0 || p > 99 || q < 0 || q > 9 || v < 0 || v > 9) return -1;
  return p * 10000 + u * 100 + q * 10 + v;
}

bool IsPointId(std::string_view id) {
  return id.size() == 32 && std::all_of(id.begin(), id.end(), [](char c) {
           return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
         });
}

std::string_view RecordId(const tagSREGPOINTDATA& rec) {
  // The view points into the record, so it must not outlive it.
  return std::string_view(rec.pointId, ::strnlen(rec.pointId, 32));
}

bool HasControlChar(std::string_view s) {
  return std::any_of(s.begin(), s.end(), [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

bool IsUnfitFileName(std::string_view s) { return HasControlChar(s) || s.find('/') != std::string_view::npos; }

// A result of max + 1 means that the text is too long; how much longer is not looked at.
std::size_t BoundedLength(const char* s, std::size_t max) { return ::strnlen(s, max + 1); }

std::string SaveFolderPath(std::string_view appData) {
  return plat::fs::Join(plat::fs::Join(plat::fs::Join(appData, "QUELMA"), "XELT"), "IMPORT");
}

std::string FileTimesPath(std::string_view save) { return plat::fs::Join(save, "import.tim"); }

std::string MeshFolderPath(std::string_view save, std::int32_t primary) {
  return plat::fs::Join(save, Digits(primary, 4));
}

std::string DataFilePath(std::string_view save, std::int32_t mesh) {
  // Mesh 533946 gives "5339/533946.dat" below the save folder.
  return plat::fs::Join(MeshFolderPath(save, PrimaryMesh(mesh)), Digits(mesh, 6) + ".dat");
}

std::string AttachFolderPath(std::string_view save, std::int32_t primary, std::string_view id) {
  return plat::fs::WithSlash(plat::fs::Join(MeshFolderPath(save, primary), id));
}

std::string_view WithoutFinalSeparators(std::string_view path) {
  while (!path.empty() && (path.back() == '/' || path.back() == '\\')) path.remove_suffix(1);
  return path;
}

std::string StagingFolderPath(std::string_view attachFolder) {
  return plat::fs::WithSlash(std::string(WithoutFinalSeparators(attachFolder)) + ".new");
}

bool IsStagingFolderName(std::string_view name) {
  // 36 is the 32 digits of an id and the four characters of ".new".
  return name.size() == 36 && name.ends_with(".new") && IsPointId(name.substr(0, 32));
}

bool IsOwnAttachFolder(std::string_view save, std::string_view folder, std::string_view id) {
  if (!IsPointId(id)) return false;
  std::string base = NormalizePath(save) + "/";
  std::string path = NormalizePath(folder);
  // The 5 stands for four digits and a slash. The exact length makes the fixed positions below
  // valid, and leaves no room for a deeper folder or a ".." part after the save folder.
  if (path.size() != base.size() + 5 + id.size() || path.compare(0, base.size(), base) != 0) return false;
  std::string_view rest = std::string_view(path).substr(base.size());
  return AllDigits(rest.substr(0, 4)) && rest[4] == '/' && rest.substr(5) == id;
}

bool IsPointFolderOrItsStaging(std::string_view save, std::string_view folder) {
  std::string_view path = WithoutFinalSeparators(folder);
  if (path.ends_with(".new")) path.remove_suffix(4);
  const std::size_t sep = path.find_last_of("/\\");
  // The id is taken from the path's own last part, so this tells that the folder is some point's,
  // not which point the caller meant.
  return IsOwnAttachFolder(save, path, sep == std::string_view::npos ? path : path.substr(sep + 1));
}

// Compares text only: letter case counts, and links are not resolved.
bool SamePath(std::string_view a, std::string_view b) { return NormalizePath(a) == NormalizePath(b); }

long ReadDataFile(const std::string& path, std::vector<tagSREGPOINTDATA>& out) {
  out.clear();
  std::FILE* f = std::fopen(plat::fs::ToNative(path).c_str(), "rb");
  if (!f) return kErrOpen;
  long result = kOk;
  if (std::fseek(f, 0, SEEK_END) != 0) result = kErrRead;
  long size = result == kOk ? std::ftell(f) : -1;
  std::size_t count = size > 0 ? static_cast<std::size_t>(size) / kRecordSize : 0;
  // A failed seek or ftell leaves size at -1 and so count at 0; this test covers those cases along
  // with a file shorter than one record.
  if (count == 0 || std::fseek(f, 0, SEEK_SET) != 0) {
    result = kErrRead;
  } else {
    out.resize(count);
    if (std::fread(out.data(), kRecordSize, count, f) != count) {
      // After a short read the caller gets no records at all, not the part that was read.
      out.clear();
      result = kErrRead;
    }
  }
  std::fclose(f);
  return result;
}

bool CopyFolderFiles(std::string_view from, std::string_view to, CopyInto how) {
  std::vector<plat::fs::DirEntry> entries;
  if (!plat::fs::ListDirectory(from, entries)) return false;
  std::string data;
  for (const plat::fs::DirEntry& e : entries) {
    if (e.isDirectory || plat::fs::IsAtomicTemporaryName(e.name) || e.name == kStagedMark) continue;
    if (!e.held) return false;  // its lossy name would read another file or none
    std::string name = plat::fs::SafeFileName(e.name);
    if (name.empty()) return false;
    const std::string source = plat::fs::Join(from, name), target = plat::fs::Join(to, name);
    // When no link can be made, the file is copied by its bytes below.
    if (how == CopyInto::kNewFolderByLink && plat::fs::LinkFile(source, target)) continue;
    if (!plat::fs::ReadFile(source, data)) return false;
    const bool written = how == CopyInto::kExistingFolder ? plat::fs::WriteFileAtomicUnflushed(target, data)
                                                          : plat::fs::WriteNewFileUnflushed(target, data);
    // Files copied before a failure stay in the target; clearing them away is left to the caller.
    if (!written) return false;
  }
  return true;
}

bool LiesBelow(std::string_view path, std::string_view folder) {
  const std::string base = NormalizePath(folder);
  const std::string full = NormalizePath(path);
  // The added slashes let one search find ".." as the first, a middle or the last part: "a/.." is
  // looked at as "/a/../".
  if (("/" + full + "/").find("/../") != std::string::npos) return false;  // it may lead back out
  // The character after the base must be a slash, or "/s/import2/x" would count as below
  // "/s/import". The folder itself does not lie below itself.
  return !base.empty() && full.size() > base.size() + 1 && full.compare(0, base.size(), base) == 0 &&
         (full[base.size()] == '/' || base == "/");
}

bool ListPrimaryFolders(std::string_view save, std::vector<std::int32_t>& primaries) {
  primaries.clear();
  std::vector<plat::fs::DirEntry> entries;
  if (!plat::fs::ListDirectory(save, entries)) return false;
  for (const plat::fs::DirEntry& e : entries)
    if (e.held && e.isDirectory && e.name.size() == 4 && AllDigits(e.name)) primaries.push_back(DigitsValue(e.name));
  std::sort(primaries.begin(), primaries.end());
  return true;
}

bool ListMeshFolder(std::string_view save, std::int32_t primary, std::vector<std::int32_t>& meshes) {
  meshes.clear();
  std::vector<plat::fs::DirEntry> entries;
  if (!plat::fs::ListDirectory(MeshFolderPath(save, primary), entries)) return false;
  for (const plat::fs::DirEntry& e : entries) {
    std::string_view name = e.name;
    if (!e.held || e.isDirectory || name.size() != 10 || !plat::text::EqualsNoCase(name.substr(6), ".dat")) continue;
    // The name must agree with its folder: 533946.dat is taken in 5339 but not in 5340, where
    // DataFilePath would never look for it.
    if (!AllDigits(name.substr(0, 6)) || DigitsValue(name.substr(0, 4)) != primary) continue;
    meshes.push_back(DigitsValue(name.substr(0, 6)));
  }
  std::sort(meshes.begin(), meshes.end());
  // The extension is matched in either case, so "533946.dat" and "533946.DAT" side by side would
  // give the same code twice.
  meshes.erase(std::unique(meshes.begin(), meshes.end()), meshes.end());
  return true;
}

void RemoveStoreTemps(std::string_view save) {
  plat::fs::RemoveLeftoverTemporaries(save);
  std::vector<std::int32_t> primaries;
  // The result can be ignored: when the save folder cannot be listed, primaries is empty and the
  // loop does nothing.
  ListPrimaryFolders(save, primaries);
  std::vector<plat::fs::DirEntry> entries;
  for (std::int32_t primary : primaries) {
    const std::string folder = MeshFolderPath(save, primary);
    plat::fs::RemoveLeftoverTemporaries(folder);
    if (!plat::fs::ListDirectory(folder, entries)) continue;
    for (const plat::fs::DirEntry& e : entries)
      if (e.held && e.isDirectory && IsPointId(e.name)) plat::fs::RemoveLeftoverTemporaries(plat::fs::Join(folder, e.name));
  }
}

bool ListDataFiles(std::string_view save, std::vector<std::int32_t>& meshes) {
  meshes.clear();
  std::vector<std::int32_t> primaries, inFolder;
  if (!ListPrimaryFolders(save, primaries)) return false;
  // The primaries ascend and each folder gives only codes that begin with its own number, so
  // appending keeps the whole list ascending without another sort. A mesh folder that cannot be
  // listed is passed over, and the result is still true.
  for (std::int32_t primary : primaries)
    if (ListMeshFolder(save, primary, inFolder)) meshes.insert(meshes.end(), inFolder.begin(), inFolder.end());
  return true;
}

}  // namespace stowen

#include "importstore/folder_helpers.h"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace pn::folders {
namespace {

bool IsSeparatorAt(std::string_view path, std::size_t i) {
  return (path[i] == '\\' || path[i] == '/') && plat::text::CharLength(path, i) == 1;
}

// Creates one level when it is missing. False when it cannot be made.
bool EnsureLevel(std::string_view prefix, std::string_view component) {
  if (component.empty() || component.back() == ':') return true;  // "//" or a drive
  if (plat::fs::IsDirectory(prefix)) return true;
  return plat::fs::MakeDirectory(prefix);
}

bool IsSymlink(std::string_view path) {
  std::error_code ec;
  return std::filesystem::is_symlink(std::filesystem::symlink_status(plat::fs::ToNative(path), ec));
}

}  // namespace

int MakeFolderPath(std::string_view path, int lastIsFile) {
  // The levels: each prefix up to a separator, and the whole path unless
  // its last part is a file. Walk by characters: the trail byte of a
  // double-byte character may be 0x5C and is not a separator.
  struct Level {
    std::size_t end, start;  // the prefix path[0, end) and its last component from `start`
  };
  std::vector<Level> levels;
  std::size_t start = 0;
  for (std::size_t i = 0; i < path.size(); i += plat::text::CharLength(path, i)) {
    if (!IsSeparatorAt(path, i)) continue;
    levels.push_back({i, start});
    start = i + 1;
  }
  if (!lastIsFile && start < path.size()) levels.push_back({path.size(), start});
  // The deepest level that is there already: the ones above it are too, so
  // a new folder below existing ones costs a look at its parent only.
  std::size_t from = levels.size();
  while (from > 0) {
    const Level& l = levels[from - 1];
    const std::string_view component = path.substr(l.start, l.end - l.start);
    const bool real = !component.empty() && component.back() != ':';  // "//" or a drive makes nothing
    if (real && plat::fs::IsDirectory(path.substr(0, l.end))) break;
    --from;
  }
  for (std::size_t k = from; k < levels.size(); ++k)
    if (!EnsureLevel(path.substr(0, levels[k].end), path.substr(levels[k].start, levels[k].end - levels[k].start)))
      return 0;
  return 1;
}

int PathExists(std::string_view path) { return plat::fs::Exists(path) ? 1 : 0; }

int RemoveFolderTree(std::string_view folder) {
  while (folder.size() > 1 && IsSeparatorAt(folder, folder.size() - 1) &&
         plat::text::SafeCutLength(folder, folder.size() - 1) == folder.size() - 1)
    folder.remove_suffix(1);  // "x/" would name the target of a link
  if (IsSymlink(folder)) {  // never follow a link out of the tree
    plat::fs::RemoveFile(folder);
    return 1;
  }
  std::vector<plat::fs::DirEntry> entries;
  if (!plat::fs::ListDirectory(folder, entries)) return 0;
  for (const plat::fs::DirEntry& e : entries) {
    if (!e.held) {  // no path of the system's text names it: removed by its name on disk
      plat::fs::RemoveEntry(folder, e);
      continue;
    }
    std::string child = plat::fs::Join(folder, e.name);
    if (e.isDirectory && !IsSymlink(child))
      RemoveFolderTree(child);
    else
      plat::fs::RemoveFile(child);
  }
  plat::fs::RemoveDirectory(folder);
  return 1;
}

}  // namespace pn::folders

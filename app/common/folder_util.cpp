#include "app/common/folder_util.h"

#include <sys/stat.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace {

// True when the character at path[pos] is a separator; pos must be the
// start of a character.
bool IsSeparatorAt(std::string_view path, std::size_t pos) {
  return plat::text::CharLength(path, pos) == 1 && (path[pos] == '\\' || path[pos] == '/');
}

// The non-empty components of path, split at either separator.
std::vector<std::string> SplitComponents(std::string_view path) {
  std::vector<std::string> parts;
  std::string current;
  for (std::size_t pos = 0; pos < path.size();) {
    const std::size_t length = plat::text::CharLength(path, pos);
    if (IsSeparatorAt(path, pos)) {
      if (!current.empty()) parts.push_back(std::move(current));
      current.clear();
    } else {
      current.append(path.substr(pos, length));
    }
    pos += length;
  }
  if (!current.empty()) parts.push_back(std::move(current));
  return parts;
}

enum class EntryKind { Missing, Link, Directory, Other };

// The kind of a directory entry itself: a symbolic link is reported as a
// link, whatever it points to.
EntryKind KindOf(std::string_view path) {
  struct stat st;
  if (::lstat(plat::fs::ToNative(path).c_str(), &st) != 0) return EntryKind::Missing;
  if (S_ISLNK(st.st_mode)) return EntryKind::Link;
  if (S_ISDIR(st.st_mode)) return EntryKind::Directory;
  return EntryKind::Other;
}

}  // namespace

int GetUserDataFolder(char* buffer, std::size_t size) {
  if (buffer == nullptr || size == 0) return 0;
  const std::string folder = plat::fs::WithSlash(plat::fs::RootFolder(plat::fs::Root::UserData));
  if (folder.size() + 1 > size) {
    buffer[0] = '\0';
    return 0;
  }
  std::memcpy(buffer, folder.c_str(), folder.size() + 1);
  return static_cast<int>(folder.size());
}

int CreateFolderPath(std::string_view path, bool lastIsFile) {
  std::vector<std::string> parts = SplitComponents(path);
  if (lastIsFile && !parts.empty()) parts.pop_back();

  // An absolute path stays absolute: its leading separator is kept.
  std::string prefix = !path.empty() && IsSeparatorAt(path, 0) ? "/" : "";
  for (const std::string& part : parts) {
    prefix += part;
    prefix += '/';
    if (!plat::fs::Exists(prefix) && !plat::fs::MakeDirectory(prefix)) return 0;
  }
  return 1;
}

int CreateFolderTree(std::string_view path) {
  // The path without trailing separators, then exactly one.
  std::size_t end = 0;
  for (std::size_t pos = 0; pos < path.size(); pos += plat::text::CharLength(path, pos)) {
    if (!IsSeparatorAt(path, pos)) end = pos + plat::text::CharLength(path, pos);
  }
  if (end == 0) return 0;  // empty, or separators only
  const std::string tree = std::string(path.substr(0, end)) + '/';

  // Every prefix that ends before a separator after the first character.
  int result = 0;
  for (std::size_t pos = plat::text::CharLength(tree, 0); pos < tree.size(); pos += plat::text::CharLength(tree, pos)) {
    if (!IsSeparatorAt(tree, pos)) continue;
    const std::string_view folder = std::string_view(tree).substr(0, pos);
    if (!plat::fs::Exists(folder)) result = plat::fs::MakeDirectory(folder) ? 1 : 0;
  }
  return result;
}

bool CFolderUtil::DeleteFolder(std::string_view folder) {
  if (folder.empty()) return false;
  std::vector<plat::fs::DirEntry> entries;
  if (!plat::fs::ListDirectory(folder, entries)) return false;

  for (const plat::fs::DirEntry& entry : entries) {
    if (!entry.held) {  // no path of the system's text names it: removed by its name on disk
      plat::fs::RemoveEntry(folder, entry);
      continue;
    }
    const std::string child = plat::fs::Join(folder, entry.name);
    switch (KindOf(child)) {
      case EntryKind::Directory:
        DeleteFolder(child);
        break;
      case EntryKind::Link:  // unlinked itself; what it points to is kept
      case EntryKind::Other:
        plat::fs::RemoveFile(child);
        break;
      case EntryKind::Missing:
        break;
    }
  }
  plat::fs::RemoveDirectory(folder);
  return true;
}

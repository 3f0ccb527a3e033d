// The per-user data folder and creating and deleting folder trees.
//
// Paths are CP932 text and may use "\" or "/" as the separator; a path that
// begins with a separator is absolute. A "\" that is the second byte of a
// double-byte character is never taken for a separator. The functions keep
// no state; they are thread-safe, but two threads working on the same tree
// see each other's changes.
#pragma once

#include <cstddef>
#include <string_view>

// Writes the private per-user data folder, ending in a separator, into
// buffer (size bytes, NUL-terminated) and returns its length. When the
// folder does not fit, or size is 0, nothing but an empty text is written
// and 0 is returned.
int GetUserDataFolder(char* buffer, std::size_t size);

// Creates every missing folder along path. With lastIsFile the last
// component is a file name and is not created. Returns 1 (also when there
// was nothing to create), or 0 at the first folder that cannot be created;
// the folders created before it stay.
int CreateFolderPath(std::string_view path, bool lastIsFile);

// Creates every missing folder of path. Returns the result of the last
// creation it attempted (1 success, 0 failure), or 0 when every folder
// already existed or the path names no folder.
int CreateFolderTree(std::string_view path);

class CFolderUtil {
 public:
  virtual ~CFolderUtil() = default;

  // Deletes the folder with all its files and sub-folders, depth first.
  // A symbolic link inside the tree is removed as a link; what it points
  // to is never touched. Files and folders that cannot be deleted are left
  // and do not stop the rest. False when the folder cannot be listed (it
  // does not exist, or the path is empty), else true.
  static bool DeleteFolder(std::string_view folder);
};

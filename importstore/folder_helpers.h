// Folder helpers that the two point libraries (Stowen and Parsora) each
// carry a private copy of. Paths are CP932 and may use "\" or "/".
// Thread-safe as far as the file system is: they keep no state.
#pragma once

#include <string_view>

namespace pn::folders {

// Creates every missing folder of `path` from the left, one level at a
// time, below the deepest level there already (looked for from the right);
// a component ending in ':' (a drive) is skipped. With a non-zero
// lastIsFile the last component (the part after the final separator) is
// not created. Returns 1, or 0 as soon as one folder cannot be created
// (the levels made so far stay).
int MakeFolderPath(std::string_view path, int lastIsFile);

// Non-zero when the file or folder exists.
int PathExists(std::string_view path);

// Deletes every file and sub-folder of `folder` (with or without a final
// separator), then the folder itself. A symbolic link is removed as a link;
// what it points to is never touched. Returns 0 when the folder cannot be
// listed, else 1 (failures of single deletions are not reported).
int RemoveFolderTree(std::string_view folder);

}  // namespace pn::folders

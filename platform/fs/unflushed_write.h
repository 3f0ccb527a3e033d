// Writes whose flush to disk is left to one later call: for a store that
// writes many files which become part of it only at a commit point, and
// flushes them together just before it.
#pragma once

#include <string_view>

namespace plat::fs {

// WriteFileAtomic without its flushes: the file is whole or absent after a
// process dies, but reaches the disk when the system writes it back.
bool WriteFileAtomicUnflushed(std::string_view path, std::string_view data, unsigned mode = 0644);
// Flushes everything written to the file system that holds `path` (file
// contents and folder entries) in one call. False when it cannot.
bool SyncFileSystem(std::string_view path);

}  // namespace plat::fs

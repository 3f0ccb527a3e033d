// Writes whose flush to disk is left to one later call: for a store that
// writes many files which become part of it only at a commit point, and
// flushes them together just before it.
#pragma once

#include <string>
#include <string_view>

namespace plat::fs {

// WriteFileAtomic without its flushes: the file is whole or absent after a
// process dies, but reaches the disk when the system writes it back.
bool WriteFileAtomicUnflushed(std::string_view path, std::string_view data, unsigned mode = 0644);
// Writes a file into a folder made for its writer, which nothing reads
// before the writer's commit point and which a failed or killed writer's
// folder goes with: under its own name at once, without a temporary name
// and without a flush. A file of that name that is there already is
// replaced as WriteFileAtomicUnflushed does. False when it cannot be
// written whole (a part written may stay, for the folder's removal).
bool WriteNewFileUnflushed(std::string_view path, std::string_view data, unsigned mode = 0644);
// Writes `data` into a new temporary file beside `path`, named as the
// temporaries of WriteFileAtomic (so that one its writer leaves behind when
// it dies goes as theirs do), for the caller to rename over `path` later:
// the first half of WriteFileAtomic, whose rename waits for a commit point
// of the caller's. With flush the content is on disk when it returns; else
// it waits for a later flush (SyncFileSystem). The temporary file's name
// (its last component), or "" when it cannot be written whole (then
// nothing is left) or when WriteFileAtomic would refuse to replace `path`.
std::string WriteTemporaryBeside(std::string_view path, std::string_view data, bool flush);
// Gives the plain file `from` the second name `to`, which must not exist:
// both names then hold the same bytes, without copying them and without a
// flush. False when it cannot (not a plain file, another file system, a
// file system without links); nothing is made then.
bool LinkFile(std::string_view from, std::string_view to);
// Flushes everything written to the file system that holds `path` (file
// contents and folder entries) in one call. False when it cannot.
bool SyncFileSystem(std::string_view path);

}  // namespace plat::fs

// Files, folders and the program's root folders.
//
// Paths inside the system are CP932 text and may use "\" or "/" as the
// separator. Before a path reaches the operating system it is converted to
// UTF-8 with "/" separators. Below the folders of the program's installed
// files (the program folder, the overlay of its updates, the Windows
// folder, the install folder's skins), when the exact name does not exist
// the existing entry whose name differs only in ASCII case is used instead,
// so an installed file named "Image\Symbol.ini" is found as
// "image/symbol.ini". Every other path names exactly the entry it spells:
// "B.csv" never reaches an existing "b.csv", a new name makes a new entry.
//
// All functions are thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace plat::fs {

// The root folders. Each can be redirected by an environment variable; when
// PELMARO_SANDBOX is set every root not redirected on its own lies under it.
//   Program   PELMARO_PROGRAM_DIR   installed, read-only data ("Bin")
//   Overlay   PELMARO_OVERLAY_DIR   per-user copy of Program-folder updates
//   Windows   PELMARO_WINDOWS_DIR   where the link file and similar live
//   Temp      PELMARO_TEMP_DIR      private temporary folder (0700)
//   AppData   PELMARO_APPDATA_DIR   private application data folder (0700)
//   UserData  PELMARO_USERDATA_DIR  private per-user data folder (0700)
//   Registry  PELMARO_REGISTRY_DIR  the registry hive files (0700)
//   Runtime   PELMARO_RUNTIME_DIR   sockets and locks of one login (0700)
//   Documents PELMARO_DOCUMENTS_DIR the user's documents folder, where the
//                                   file dialogs start (XDG user-dirs, else
//                                   ~/Documents; never made by the program)
enum class Root { Program, Overlay, Windows, Temp, AppData, UserData, Registry, Runtime, Documents };

// The root folder, ending in "/". Private roots are created on first use
// with mode 0700 (and tightened to 0700 when they already exist); the
// others may be missing.
std::string RootFolder(Root root);
// The root folders (as the operating system names them, UTF-8) whose
// names the system's text cannot hold: RootFolder gives no usable path for
// them, and a program is not to start with any.
std::vector<std::string> UnheldRootFolders();

// The root folder as RootFolder names it, without making a missing one: for
// a process that only reads what is there.
std::string RootFolderAsIs(Root root);

// A file of the program folder by its relative path (e.g. "Image\Symbol.ini"):
// the per-user overlay's copy when that exists, else the program folder's
// path, whether or not the file is there.
std::string ProgramFile(std::string_view relative);

// Converts a system path (CP932, either separator) to the name the
// operating system uses, resolving case differences of existing entries
// below the installed folders only.
std::string ToNative(std::string_view path);

// A folder whose entries the program names itself, each with one spelling
// (a store of its own, an import's private temporary folder): while such an
// object lives, paths below the folder are taken as they are spelt. The
// search for an entry that differs only in letter case lists a folder for
// every name that is not there yet, so making many new entries in one
// folder would cost time in the square of their number. The folder must
// exist when it is named. Registrations may repeat and overlap.
class ExactNames {
 public:
  explicit ExactNames(std::string_view folder);
  ~ExactNames();
  ExactNames(const ExactNames&) = delete;
  ExactNames& operator=(const ExactNames&) = delete;

 private:
  std::string prefix_;  // the folder's native name and "/"; empty when none
};
// UTF-8 native name back to a system path (CP932, "/" separators).
std::string FromNative(std::string_view native);

// a + one separator + b; either part may end or start with a separator.
std::string Join(std::string_view a, std::string_view b);
// Ensures a trailing separator (an empty folder stays empty).
std::string WithSlash(std::string_view folder);
// The last component of a path (after the last "\" or "/").
std::string_view BaseName(std::string_view path);
// The path without its last component and without the trailing separator.
std::string_view DirName(std::string_view path);
// True when the path starts at the root ("/" or "\").
bool IsAbsolutePath(std::string_view path);
// The process's working folder as a system path; "" when it cannot be read.
std::string CurrentFolder();

// A name that comes from outside (a server answer, an imported file, a URL,
// the command line) reduced to its last component. Empty when nothing safe
// remains ("", ".", "..", or a name holding a NUL).
std::string SafeFileName(std::string_view name);
// folder + SafeFileName(name); empty when the name is not safe.
std::string SafeChild(std::string_view folder, std::string_view name);

bool Exists(std::string_view path);
bool IsDirectory(std::string_view path);
bool IsFile(std::string_view path);
// Size in bytes, -1 when the file does not exist.
std::int64_t FileSize(std::string_view path);
// True when both paths name one existing entry (one device and inode),
// however they are spelt: through a link, a "..", another route.
bool SameEntry(std::string_view a, std::string_view b);
// True when `path` is the folder `folder` or lies below it, taken by what
// the folders are on disk (links followed), so another spelling of either
// is seen through. `path` need not exist yet: its deepest existing folder
// decides. False when `folder` does not exist.
bool IsWithinFolder(std::string_view path, std::string_view folder);

// Creates one folder (its parent must exist). True when it exists afterwards.
bool MakeDirectory(std::string_view path, unsigned mode = 0755);
// Creates the folder and every missing parent.
bool MakeDirectories(std::string_view path, unsigned mode = 0755);
bool RemoveFile(std::string_view path);
bool RemoveDirectory(std::string_view path);  // empty folders only
bool RenameFile(std::string_view from, std::string_view to);
// Renames a file only when nothing stands at `to`: false, and nothing
// changed, when something does.
bool RenameNoReplace(std::string_view from, std::string_view to);
// Keeps a file that is not to be written over under a name of its own,
// "<path>.damaged" (then ".damaged2" and on, never over another file). The
// name it now has; empty when it could not be renamed.
std::string KeepAside(std::string_view path);
// Keeps a copy of a file that is about to be written over, under the names
// KeepAside gives, while the file itself stays where it is until its
// writer replaces it: a kill in between leaves it there, never missing. A
// kept file of those names that holds the same bytes already is taken as
// the copy, so a repair killed before its write and run again keeps one.
// The copy's name; empty when none could be made. A file its writer changes
// in place (cut short, appended to) is copied byte for byte: a second name
// of it would follow the change.
std::string KeepCopyAside(std::string_view path, bool changedInPlace = false);
// Removes a file or a folder with everything in it. Links are removed
// themselves, never followed. True when nothing is left at path.
bool RemoveTree(std::string_view path);

// The system's text (CP932) of a name as the operating system spells it
// (UTF-8), when that text names the same entry again: converted back it
// gives the same bytes. False for a name the system cannot hold (a
// character CP932 lacks, bytes that are not UTF-8, a character CP932 keeps
// only as another); *cp932 then holds a lossy form, fit to be shown, never
// to build a path from.
bool HeldName(std::string_view native, std::string* cp932);

struct DirEntry {
  std::string name;    // CP932; when !held a lossy form, only to be shown
  std::string native;  // the name as the operating system spells it
  bool isDirectory = false;
  bool held = true;    // name names this entry again (HeldName)
};
// Entries of a folder without "." and "..". False when it cannot be listed.
// An entry whose name the system cannot hold is listed with held false: a
// path joined from its name would name another entry or none, so callers
// skip it, tell it, or reach it by NativePath.
bool ListDirectory(std::string_view path, std::vector<DirEntry>& out);
// The native path of an entry listed in folder (for calls that take
// native paths: ReadNative, CopyTree's own walk, a desktop service).
std::string NativePath(std::string_view folder, const DirEntry& entry);

// Removes a listed entry by its name on disk: a file or a link itself, a
// folder with everything in it (as RemoveTree). True when it is gone.
bool RemoveEntry(std::string_view folder, const DirEntry& entry);

// Copies a folder tree into `to` (made when missing, with its parents, by
// mode), every entry by its name on disk, so names the system cannot hold
// are carried along as they are. Each file is written whole under a
// temporary name and renamed; WriteFileAtomic's leftover temporaries are
// not copied, and links are not followed (a link is copied as a link).
// False at the first failure (what was copied stays for the caller), and
// at once, with nothing made, when `to` is `from` or lies inside it.
bool CopyTree(std::string_view from, std::string_view to, unsigned mode = 0700);

// Reads a whole file. False when it cannot be opened or read, and at once,
// without waiting, for anything that is not a regular file (a folder, a
// FIFO, a device, a socket).
bool ReadFile(std::string_view path, std::string& out);

// Opens a native path for reading when it is a regular file: a descriptor
// in blocking mode, or -1 with errno set. The open itself never waits (a
// FIFO without a writer, a device), and what is checked is the file that
// was opened, so no rename in between can slip another kind of file in.
// Anything but a regular file gives -1 with errno EISDIR for a folder,
// else EINVAL.
int OpenRegularForRead(const std::string& native);

// Writes a whole file through a temporary file in the same folder, flushed
// to disk and renamed over the target, so a crash leaves either the old or
// the new content, never a torn file. mode applies to a new file; a file
// that is replaced keeps its permissions, and a read-only file (no write
// permission bit, or not writable for this process) is not replaced.
bool WriteFileAtomic(std::string_view path, std::string_view data, unsigned mode = 0644);
// False when WriteFileAtomic would refuse to replace the file: a folder, or
// a read-only file (read-only by its permission bits, even for root).
bool CanReplace(std::string_view path);

// True for the name (last component) of a temporary file that
// WriteFileAtomic makes beside its target: ".<name>.<pid>-<n>-<hex>.tmp".
// Such a file is never data: readers look for their files by name only.
bool IsAtomicTemporaryName(std::string_view name);

// Removes from a folder the temporary files of WriteFileAtomic that a
// writer left behind when it died between creating and renaming them (a
// kill or a crash): those whose writing process no longer runs, and any
// older than an hour. Temporaries of running processes stay, as their
// writes may still be under way. Stores call it when they open a folder
// for writing. Returns the number of files removed.
int RemoveLeftoverTemporaries(std::string_view folder);

// What identifies one version of a file's content for a cache of it: a file
// replaced by WriteFileAtomic, appended to or rewritten gets another stamp.
struct FileStamp {
  std::int64_t size = -1;
  std::int64_t mtimeNs = 0;
  std::int64_t ctimeNs = 0;
  std::uint64_t inode = 0;
  std::uint64_t device = 0;
  bool operator==(const FileStamp&) const = default;
};
// False when the path is not a plain file (missing, a folder).
bool StampOf(std::string_view path, FileStamp& out);

// A file opened for reads at given offsets, or for appending at its end.
// Move-only; closes on destruction.
class OpenFile {
 public:
  OpenFile() = default;
  ~OpenFile() { Close(); }
  OpenFile(OpenFile&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
  OpenFile& operator=(OpenFile&& other) noexcept;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  bool OpenRead(std::string_view path);
  // Opens for writing at the end, creating the file when missing (then
  // `created` is set). A read-only file (as CanReplace) is not opened.
  bool OpenAppend(std::string_view path, bool* created = nullptr, unsigned mode = 0644);
  bool IsOpen() const { return fd_ >= 0; }
  void Close();

  // Reads exactly n bytes at offset; false on a short read or an error.
  bool ReadAt(std::int64_t offset, void* buffer, std::size_t n) const;
  // Writes all bytes at the end of the file.
  bool Append(const void* data, std::size_t n);
  // Flushes the file's data to disk (not its folder).
  bool SyncData();
  // Starts writing the file's changed data to disk without waiting for it,
  // so that a flush that follows finds less left to write (best effort).
  void StartWriteBack();
  // Appends n bytes at the end of the file straight to the disk, past the
  // page cache, in whole aligned blocks: the block under the old end is
  // read and written again with its own bytes, the last one is padded with
  // zeros that are then cut off. Where the file system takes no such
  // writes the bytes are appended as Append does. Until the truncation the
  // file may end in up to one block of zeros; the new size still needs
  // SyncData to reach the disk.
  bool AppendDirect(const void* data, std::size_t n);
  // Appends n bytes of `source` from `offset` on, copied by the kernel
  // from file to file where it can (no pass through this process's
  // memory), else read and written a chunk at a time. False on a short
  // source or a failed write.
  bool AppendCopyOf(const OpenFile& source, std::int64_t offset, std::int64_t n);
  bool Truncate(std::int64_t size);
  std::int64_t Size() const;  // -1 on error
  bool Stamp(FileStamp& out) const;

 private:
  int fd_ = -1;
};

// Flushes a folder's entries to disk (best effort), so that a file created
// in it survives a power loss.
void SyncFolder(std::string_view folder);

// Test hook: when set, WriteFileAtomic stops after writing the temporary
// file and before the rename, as a crash there would, and returns false.
void SetFailBeforeRenameForTest(bool fail);

// Test hook: while a folder is set, WriteFileAtomic into it (or below it)
// fails as on a full disk, before anything is written; "" ends it. As on a
// real full disk, a file without content is still made.
void SetFullDiskForTest(std::string_view folder);

}  // namespace plat::fs

#include "platform/fs/fs.h"
#include "platform/fs/installed_folders.h"
#include "platform/fs/unflushed_write.h"

#include <dirent.h>
#include <fcntl.h>
#include <ftw.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <random>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "platform/text/text.h"

namespace plat::fs {
namespace {

std::atomic<bool> g_failBeforeRename{false};
std::mutex g_fullDiskMutex;
std::string g_fullDiskFolder;  // native, ends with '/'; "" when no disk is full

bool OnFullDiskForTest(const std::string& native) {
  std::lock_guard lock(g_fullDiskMutex);
  return !g_fullDiskFolder.empty() && native.compare(0, g_fullDiskFolder.size(), g_fullDiskFolder) == 0;
}

// A temporary file older than this is abandoned whatever its name says: no
// atomic write takes that long.
constexpr std::time_t kAbandonedTemporarySeconds = 3600;

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// Position of the last single-byte separator, npos when there is none. The
// walk goes by characters: the trail byte of a double-byte character may be
// 0x5C and is not a separator.
std::size_t LastSeparator(std::string_view path) {
  std::size_t last = std::string_view::npos;
  for (std::size_t i = 0; i < path.size(); i += text::CharLength(path, i))
    if (IsSeparator(path[i]) && text::CharLength(path, i) == 1) last = i;
  return last;
}

// True when the last character of path is a separator.
bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && LastSeparator(path) == path.size() - 1;
}

// "\" to "/" and runs of separators to one, walking by characters.
std::string NormalizeSeparators(std::string_view path) {
  std::string out;
  out.reserve(path.size());
  bool lastWasSep = false;
  for (std::size_t i = 0; i < path.size();) {
    std::size_t n = text::CharLength(path, i);
    if (n == 1 && IsSeparator(path[i])) {
      if (!lastWasSep) out += '/';
      lastWasSep = true;
    } else {
      out.append(path.substr(i, n));
      lastWasSep = false;
    }
    i += n;
  }
  return out;
}

char FoldAscii(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool EqualsAsciiNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  return true;
}

// The entry of folder `dir` whose name equals `name` ignoring ASCII case.
// When several do, the smallest in byte order is taken, so the choice does
// not depend on the listing order. Empty when there is none.
std::string FindNoCase(const std::string& dir, std::string_view name) {
  DIR* d = opendir(dir.empty() ? "." : dir.c_str());
  if (!d) return {};
  std::string best;
  while (dirent* e = readdir(d)) {
    std::string_view entry(e->d_name);
    if (EqualsAsciiNoCase(entry, name) && (best.empty() || entry < best)) best = entry;
  }
  closedir(d);
  return best;
}

// The folders of ExactNames: native names ending in "/". A path below one
// of them is spelt as it is.
struct ExactFolders {
  std::shared_mutex mutex;
  std::vector<std::string> prefixes;  // guarded by mutex
  std::atomic<int> count{0};
};

// Never destroyed: the libraries' engines, static objects themselves,
// give their folders back when they are destroyed.
ExactFolders& Exact() {
  static ExactFolders* folders = new ExactFolders;
  return *folders;
}

bool BelowExactFolder(const std::string& path) {
  ExactFolders& exact = Exact();
  if (exact.count.load(std::memory_order_acquire) == 0) return false;
  std::shared_lock lock(exact.mutex);
  return std::any_of(exact.prefixes.begin(), exact.prefixes.end(),
                     [&](const std::string& prefix) { return path.starts_with(prefix); });
}

// True when the path lies below a folder of the program's installed files
// (its program folder, the overlay of its updates, its skins), whose files
// it names in another letter case than they may have on disk.
bool BelowInstalledFolder(const std::string& path) {
  if (path.empty() || path[0] != '/') return false;
  const std::vector<std::string> folders = InstalledNativeFolders();
  return std::any_of(folders.begin(), folders.end(), [&](const std::string& f) { return path.starts_with(f); });
}

// Below the installed folders, replaces each component that does not
// exist by the existing entry that differs only in ASCII case. Components
// after the first one that cannot be found are kept as they are (the path
// may be about to be created). Any other path names exactly the entry it
// spells, or none: a name the user gives or the program makes is never
// taken for another entry that differs from it in letter case.
std::string ResolveCase(const std::string& path) {
  struct stat st;
  if (path.empty() || lstat(path.c_str(), &st) == 0 || BelowExactFolder(path) || !BelowInstalledFolder(path))
    return path;
  std::string out;
  std::size_t i = 0;
  if (path[0] == '/') {
    out = "/";
    i = 1;
  }
  bool searching = true;
  while (i < path.size()) {
    std::size_t j = path.find('/', i);
    if (j == std::string::npos) j = path.size();
    std::string_view comp(path.data() + i, j - i);
    std::string candidate = out + std::string(comp);
    if (searching && comp != "." && comp != ".." && lstat(candidate.c_str(), &st) != 0) {
      std::string match = FindNoCase(out, comp);
      if (match.empty())
        searching = false;
      else
        candidate = out + match;
    }
    out = std::move(candidate);
    if (j < path.size()) out += '/';
    i = j + 1;
  }
  return out;
}

// The path in UTF-8 with its separators made native, its letter case not
// yet resolved. A path that names something as it is resolves to itself, so
// the common case needs no resolving: each caller tries this one first and
// resolves (ToNative) only when nothing was found.
std::string UnresolvedNative(std::string_view path) { return text::ToUtf8(NormalizeSeparators(path)); }

bool StatPath(std::string_view path, struct stat& st) {
  if (path.empty()) return false;
  const std::string direct = UnresolvedNative(path);
  if (stat(direct.c_str(), &st) == 0) return true;
  const std::string resolved = ResolveCase(direct);
  return resolved != direct && stat(resolved.c_str(), &st) == 0;
}

// Writes all of data to fd, retrying short writes and interruptions.
bool WriteAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = write(fd, data.data(), data.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

// Creates a new, empty temporary file next to `target` (native path) with
// a name no other writer uses. Returns the descriptor, -1 on failure.
int CreateTempBeside(const std::string& target, unsigned mode, std::string& tempPath) {
  static std::atomic<unsigned> counter{0};
  std::size_t slash = target.rfind('/');
  std::string dir = slash == std::string::npos ? "" : target.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? target : target.substr(slash + 1);
  if (base.size() > 64) base.resize(64);  // keep the temporary name within NAME_MAX
  thread_local std::mt19937 rng{std::random_device{}()};
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld-%u-%08x.tmp", static_cast<long>(getpid()), counter.fetch_add(1),
                  static_cast<unsigned>(rng()));
    tempPath = dir + "." + base + suffix;
    int fd = open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// The writer's process id of a temporary file made by CreateTempBeside
// (".<name>.<pid>-<n>-<8 hex digits>.tmp"); 0 when the name is not one.
long TemporaryWriter(std::string_view name) {
  constexpr std::string_view kEnd = ".tmp";
  if (name.size() < 2 + kEnd.size() || name[0] != '.' || name.substr(name.size() - kEnd.size()) != kEnd) return 0;
  std::string_view rest = name.substr(1, name.size() - 1 - kEnd.size());
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  auto isHex = [&](char c) { return isDigit(c) || (c >= 'a' && c <= 'f'); };
  // From the end: 8 hex digits, "-", the counter, "-", the pid, ".", the name.
  if (rest.size() < 8) return 0;
  for (char c : rest.substr(rest.size() - 8))
    if (!isHex(c)) return 0;
  rest.remove_suffix(8);
  auto takeNumber = [&](char before) -> std::string_view {
    std::size_t n = 0;
    while (n < rest.size() && isDigit(rest[rest.size() - 1 - n])) ++n;
    if (n == 0 || n > 18 || n == rest.size() || rest[rest.size() - 1 - n] != before) return {};
    std::string_view digits = rest.substr(rest.size() - n);
    rest.remove_suffix(n + 1);
    return digits;
  };
  if (rest.empty() || rest.back() != '-') return 0;
  rest.remove_suffix(1);
  if (takeNumber('-').empty()) return 0;
  std::string_view pid = takeNumber('.');
  if (pid.empty() || rest.empty()) return 0;  // the target's name must remain
  long value = 0;
  for (char c : pid) value = value * 10 + (c - '0');
  return value <= 0x7FFFFFFF ? value : 0;  // a process id is a positive int
}

// True when a process of that id runs (or may run: one of another user).
bool ProcessRuns(long pid) {
  if (pid <= 0) return false;
  if (pid == static_cast<long>(getpid())) return true;
  return kill(static_cast<pid_t>(pid), 0) == 0 || errno == EPERM;
}

void SyncFolderOf(const std::string& native) {
  std::size_t slash = native.rfind('/');
  std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : native.substr(0, slash);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // best effort: some file systems cannot sync a folder
  close(fd);
}

// The permission bits are checked as well as access(), so a read-only file
// stays read-only for a process that could override them (root).
bool IsWritableNative(const std::string& native, const struct stat& st) {
  return (st.st_mode & 0222) != 0 && access(native.c_str(), W_OK) == 0;
}

}  // namespace

std::string ToNative(std::string_view path) {
  if (path.empty()) return {};
  return ResolveCase(UnresolvedNative(path));
}

ExactNames::ExactNames(std::string_view folder) {
  std::string native = ToNative(folder);
  if (native.empty()) return;
  if (native.back() != '/') native += '/';
  prefix_ = std::move(native);
  ExactFolders& exact = Exact();
  std::unique_lock lock(exact.mutex);
  exact.prefixes.push_back(prefix_);
  exact.count.fetch_add(1, std::memory_order_release);
}

ExactNames::~ExactNames() {
  if (prefix_.empty()) return;
  ExactFolders& exact = Exact();
  std::unique_lock lock(exact.mutex);
  if (auto it = std::find(exact.prefixes.begin(), exact.prefixes.end(), prefix_); it != exact.prefixes.end()) {
    exact.prefixes.erase(it);
    exact.count.fetch_sub(1, std::memory_order_release);
  }
}

std::string FromNative(std::string_view native) { return text::FromUtf8(native); }

bool HeldName(std::string_view native, std::string* cp932) {
  bool lossless = true;
  *cp932 = text::FromUtf8(native, &lossless);
  return lossless && text::ToUtf8(*cp932) == native;
}

std::string Join(std::string_view a, std::string_view b) {
  if (a.empty()) return std::string(b);
  while (EndsWithSeparator(a)) a.remove_suffix(1);
  while (!b.empty() && IsSeparator(b.front())) b.remove_prefix(1);
  std::string out(a);
  out += '/';
  out.append(b);
  return out;
}

std::string WithSlash(std::string_view folder) {
  std::string out(folder);
  if (!out.empty() && !EndsWithSeparator(out)) out += '/';
  return out;
}

std::string_view BaseName(std::string_view path) {
  std::size_t sep = LastSeparator(path);
  return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

std::string_view DirName(std::string_view path) {
  std::size_t sep = LastSeparator(path);
  if (sep == std::string_view::npos) return {};
  std::string_view dir = path.substr(0, sep);
  while (EndsWithSeparator(dir) && dir.size() > 1) dir.remove_suffix(1);
  return dir.empty() ? path.substr(0, 1) : dir;  // the root keeps its separator
}

bool IsAbsolutePath(std::string_view path) { return !path.empty() && IsSeparator(path.front()); }

std::string CurrentFolder() {
  std::string buffer(256, '\0');
  for (;;) {
    if (getcwd(buffer.data(), buffer.size()) != nullptr) return FromNative(buffer.c_str());
    if (errno != ERANGE || buffer.size() >= (1u << 16)) return {};
    buffer.resize(buffer.size() * 2);
  }
}

std::string SafeFileName(std::string_view name) {
  if (name.find('\0') != std::string_view::npos) return {};
  std::string_view base = BaseName(name);
  if (base.empty() || base == "." || base == "..") return {};
  return std::string(base);
}

std::string SafeChild(std::string_view folder, std::string_view name) {
  std::string safe = SafeFileName(name);
  if (safe.empty()) return {};
  return Join(folder, safe);
}

bool Exists(std::string_view path) {
  struct stat st;
  return StatPath(path, st);
}

bool IsDirectory(std::string_view path) {
  struct stat st;
  return StatPath(path, st) && S_ISDIR(st.st_mode);
}

bool IsFile(std::string_view path) {
  struct stat st;
  return StatPath(path, st) && S_ISREG(st.st_mode);
}

std::int64_t FileSize(std::string_view path) {
  struct stat st;
  if (!StatPath(path, st) || S_ISDIR(st.st_mode)) return -1;
  return static_cast<std::int64_t>(st.st_size);
}

bool MakeDirectory(std::string_view path, unsigned mode) {
  std::string native = ToNative(path);
  if (native.empty()) return false;
  if (mkdir(native.c_str(), mode) == 0) return true;
  struct stat st;
  return errno == EEXIST && stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool MakeDirectories(std::string_view path, unsigned mode) {
  std::string native = ToNative(path);
  if (native.empty()) return false;
  for (std::size_t i = 1; i <= native.size(); ++i) {
    if (i < native.size() && native[i] != '/') continue;
    std::string part = native.substr(0, i);
    if (mkdir(part.c_str(), mode) != 0 && errno != EEXIST) return false;
  }
  struct stat st;
  return stat(native.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(std::string_view path) { return !path.empty() && unlink(ToNative(path).c_str()) == 0; }

bool RemoveDirectory(std::string_view path) { return !path.empty() && rmdir(ToNative(path).c_str()) == 0; }

bool RenameFile(std::string_view from, std::string_view to) {
  if (from.empty() || to.empty()) return false;
  return rename(ToNative(from).c_str(), ToNative(to).c_str()) == 0;
}

bool RenameNoReplace(std::string_view from, std::string_view to) {
  if (from.empty() || to.empty()) return false;
  const std::string source = ToNative(from), target = ToNative(to);
  if (::renameat2(AT_FDCWD, source.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno != EINVAL) return false;
  // A file system without the flag: a second name, then the first goes.
  if (::link(source.c_str(), target.c_str()) != 0) return false;
  ::unlink(source.c_str());
  return true;
}

std::string KeepAside(std::string_view path) {
  for (int n = 1; n < 1000; ++n) {
    std::string kept = std::string(path) + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
    if (RenameNoReplace(path, kept)) return kept;
    if (!Exists(kept)) break;
  }
  return {};
}

std::string KeepCopyAside(std::string_view path, bool changedInPlace) {
  std::string bytes;
  if (!ReadFile(path, bytes)) return {};
  const std::string source = ToNative(path);
  for (int n = 1; n < 1000; ++n) {
    std::string kept = std::string(path) + ".damaged" + (n == 1 ? std::string() : std::to_string(n));
    const std::string target = ToNative(kept);
    if (Exists(kept)) {
      std::string held;
      if (ReadFile(kept, held) && held == bytes) return kept;
      continue;
    }
    // A second name of the same file: what the writer puts in its place
    // later is a new file, the copy keeps these bytes.
    if (!changedInPlace) {
      if (::link(source.c_str(), target.c_str()) == 0) return kept;
      if (errno == EEXIST) continue;
    }
    // A file system without links: the bytes copied whole under a
    // temporary name first, so no part copy ever stands under the name.
    std::string temp;
    struct stat from {};
    const mode_t mode = ::stat(source.c_str(), &from) == 0 ? (from.st_mode & 0666) : 0600;
    const int fd = CreateTempBeside(target, mode, temp);
    if (fd < 0) return {};
    bool ok = WriteAll(fd, bytes) && fsync(fd) == 0;
    if (::close(fd) != 0) ok = false;
    if (ok && ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return kept;
    const bool taken = errno == EEXIST;
    ::unlink(temp.c_str());
    if (!ok || !taken) return {};
  }
  return {};
}

bool RemoveTree(std::string_view path) {
  if (path.empty()) return false;
  const std::string native = ToNative(path);
  struct stat st;
  if (lstat(native.c_str(), &st) != 0) return errno == ENOENT;
  // FTW_PHYS: links are visited as links; FTW_DEPTH: contents before their folder.
  const auto remove = [](const char* name, const struct stat*, int, struct FTW*) { return ::remove(name) == 0 ? 0 : -1; };
  nftw(native.c_str(), remove, 16, FTW_DEPTH | FTW_PHYS);
  return lstat(native.c_str(), &st) != 0 && errno == ENOENT;
}

bool ListDirectory(std::string_view path, std::vector<DirEntry>& out) {
  out.clear();
  std::string native = ToNative(path);
  DIR* d = opendir(native.empty() ? "." : native.c_str());
  if (!d) return false;
  while (dirent* e = readdir(d)) {
    std::string_view name(e->d_name);
    if (name == "." || name == "..") continue;
    bool isDir = e->d_type == DT_DIR;
    if (e->d_type == DT_UNKNOWN || e->d_type == DT_LNK) {
      struct stat st;
      std::string full = native.empty() ? std::string(name) : native + "/" + std::string(name);
      isDir = stat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
    }
    DirEntry entry;
    entry.native = std::string(name);
    entry.held = HeldName(name, &entry.name);
    entry.isDirectory = isDir;
    out.push_back(std::move(entry));
  }
  closedir(d);
  return true;
}

std::string NativePath(std::string_view folder, const DirEntry& entry) {
  std::string native = ToNative(folder);
  if (native.empty()) return entry.native;
  if (native.back() != '/') native += '/';
  return native + entry.native;
}

bool RemoveEntry(std::string_view folder, const DirEntry& entry) {
  if (entry.native.empty()) return false;
  const std::string native = NativePath(folder, entry);
  struct stat st;
  if (lstat(native.c_str(), &st) != 0) return errno == ENOENT;
  const auto remove = [](const char* name, const struct stat*, int, struct FTW*) { return ::remove(name) == 0 ? 0 : -1; };
  nftw(native.c_str(), remove, 16, FTW_DEPTH | FTW_PHYS);
  return lstat(native.c_str(), &st) != 0 && errno == ENOENT;
}

namespace {

// The absolute form of a native path: the working folder before a
// relative one.
std::string AbsoluteNative(std::string native) {
  if (!native.empty() && native[0] == '/') return native;
  std::string cwd(4096, '\0');
  if (getcwd(cwd.data(), cwd.size()) == nullptr) return native;
  cwd.resize(std::strlen(cwd.c_str()));
  return cwd + (cwd.back() == '/' ? "" : "/") + native;
}

// The canonical path of a native path that may not exist yet: its deepest
// existing folder with links and ".." resolved, then the rest as written
// ("." dropped, ".." taking one component off). Empty when nothing of it
// can be resolved.
std::string CanonicalNative(const std::string& native) {
  std::string existing = AbsoluteNative(native);
  while (existing.size() > 1 && existing.back() == '/') existing.pop_back();
  std::vector<std::string> rest;  // missing components, last first
  struct stat st;
  while (lstat(existing.c_str(), &st) != 0) {
    const std::size_t slash = existing.rfind('/');
    if (slash == std::string::npos) return {};
    rest.push_back(existing.substr(slash + 1));
    existing = slash == 0 ? "/" : existing.substr(0, slash);
  }
  char* real = realpath(existing.c_str(), nullptr);
  if (real == nullptr) return {};
  std::string out = real;
  std::free(real);
  for (auto it = rest.rbegin(); it != rest.rend(); ++it) {
    if (it->empty() || *it == ".") continue;
    if (*it == "..") {
      const std::size_t slash = out.rfind('/');
      out = slash == 0 ? "/" : out.substr(0, slash);
      continue;
    }
    out += (out.back() == '/' ? "" : "/") + *it;
  }
  return out;
}

bool IsWithinNative(const std::string& path, const std::string& folder) {
  struct stat target;
  if (folder.empty() || stat(folder.c_str(), &target) != 0 || !S_ISDIR(target.st_mode)) return false;
  std::string walk = CanonicalNative(path);
  // Up from the path's deepest existing folder: one of them is the folder
  // itself when the path lies inside it.
  while (!walk.empty()) {
    struct stat st;
    if (stat(walk.c_str(), &st) == 0 && st.st_dev == target.st_dev && st.st_ino == target.st_ino) return true;
    if (walk == "/") break;
    const std::size_t slash = walk.rfind('/');
    walk = slash == 0 ? "/" : walk.substr(0, slash);
  }
  return false;
}

// CopyTree on native paths; `buffer` carries the file data, one for the
// whole walk so a deep tree's levels hold none of it on the stack.
bool CopyNativeTree(const std::string& from, const std::string& to, unsigned mode, std::vector<char>& buffer) {
  struct stat st;
  if (mkdir(to.c_str(), mode) != 0 && !(errno == EEXIST && stat(to.c_str(), &st) == 0 && S_ISDIR(st.st_mode)))
    return false;
  DIR* d = opendir(from.c_str());
  if (!d) return false;
  std::vector<std::string> names;
  while (dirent* e = readdir(d)) {
    std::string_view name(e->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  closedir(d);
  for (const std::string& name : names) {
    const std::string source = from + "/" + name, target = to + "/" + name;
    if (lstat(source.c_str(), &st) != 0) return false;
    if (S_ISDIR(st.st_mode)) {
      if (!CopyNativeTree(source, target, mode, buffer)) return false;
    } else if (S_ISLNK(st.st_mode)) {
      std::string link(4096, '\0');
      const ssize_t n = readlink(source.c_str(), link.data(), link.size());
      if (n < 0 || static_cast<std::size_t>(n) >= link.size()) return false;
      link.resize(static_cast<std::size_t>(n));
      ::unlink(target.c_str());
      if (symlink(link.c_str(), target.c_str()) != 0) return false;
    } else if (S_ISREG(st.st_mode)) {
      if (IsAtomicTemporaryName(name)) continue;
      const int in = OpenRegularForRead(source);
      if (in < 0) return false;
      std::string data;
      bool ok = true;
      for (;;) {
        const ssize_t n = read(in, buffer.data(), buffer.size());
        if (n == 0) break;
        if (n < 0) {
          if (errno == EINTR) continue;
          ok = false;
          break;
        }
        data.append(buffer.data(), static_cast<std::size_t>(n));
      }
      ::close(in);
      std::string temp;
      const int out = ok ? CreateTempBeside(target, 0600, temp) : -1;
      if (out < 0) return false;
      ok = WriteAll(out, data) && fsync(out) == 0;
      if (::close(out) != 0) ok = false;
      if (!ok || rename(temp.c_str(), target.c_str()) != 0) {
        ::unlink(temp.c_str());
        return false;
      }
    }
    // Sockets, FIFOs and devices are no data to carry.
  }
  return true;
}

}  // namespace

bool CopyTree(std::string_view from, std::string_view to, unsigned mode) {
  if (from.empty() || to.empty()) return false;
  const std::string source = ToNative(from);
  // A copy into the tree itself would meet its own copies in the walk (the
  // target's parents made first are listed as well) and never end.
  if (IsWithinNative(ToNative(to), source) || !MakeDirectories(DirName(to), mode)) return false;
  std::vector<char> buffer(65536);
  return CopyNativeTree(source, ToNative(to), mode, buffer);
}

bool SameEntry(std::string_view a, std::string_view b) {
  struct stat sa, sb;
  if (a.empty() || b.empty() || stat(ToNative(a).c_str(), &sa) != 0 || stat(ToNative(b).c_str(), &sb) != 0)
    return false;
  return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

bool IsWithinFolder(std::string_view path, std::string_view folder) {
  if (path.empty() || folder.empty()) return false;
  return IsWithinNative(ToNative(path), ToNative(folder));
}

int OpenRegularForRead(const std::string& native) {
  if (native.empty()) {
    errno = ENOENT;
    return -1;
  }
  const int fd = open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat st;
  int error = 0;
  if (fstat(fd, &st) != 0) {
    error = errno;
  } else if (!S_ISREG(st.st_mode)) {
    error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
  } else {
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) error = errno;
  }
  if (error != 0) {
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

bool ReadFile(std::string_view path, std::string& out) {
  out.clear();
  if (path.empty()) return false;
  const std::string direct = UnresolvedNative(path);
  int fd = OpenRegularForRead(direct);
  // Another case of the name is looked for only when the name itself was not
  // there to open.
  if (fd < 0 && errno != EISDIR && errno != EINVAL) fd = OpenRegularForRead(ResolveCase(direct));
  if (fd < 0) return false;
  // Read straight into the string, sized by the file's length (one more
  // byte to see the end without a second round); a file that grows
  // meanwhile is read on to its end.
  struct stat st;
  std::size_t room = 65536;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= 0) room = static_cast<std::size_t>(st.st_size) + 1;
  bool ok = true;
  std::size_t size = 0;
  out.resize(room);
  for (;;) {
    if (size == out.size()) out.resize(size + std::max<std::size_t>(65536, size));
    ssize_t n = read(fd, out.data() + size, out.size() - size);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    size += static_cast<std::size_t>(n);
  }
  close(fd);
  out.resize(ok ? size : 0);
  return ok;
}

bool CanReplace(std::string_view path) {
  std::string native = ToNative(path);
  if (native.empty() || native.back() == '/') return false;
  struct stat old;
  if (stat(native.c_str(), &old) != 0) return true;
  return !S_ISDIR(old.st_mode) && IsWritableNative(native, old);
}

namespace {

// A write's failure leaves errno at the system's error of the step that
// failed: the clean-up after it keeps that number, and a refusal of our own
// sets one (a folder in the file's place, a read-only file).
bool Refused(const struct stat& old) {
  errno = S_ISDIR(old.st_mode) ? EISDIR : EACCES;
  return false;
}

void UnlinkKeepingErrno(const std::string& path) {
  const int error = errno;
  unlink(path.c_str());
  errno = error;
}

bool WriteAtomic(std::string_view path, std::string_view data, unsigned mode, bool flush) {
  std::string native = ToNative(path);
  if (native.empty() || native.back() == '/') {
    errno = EISDIR;
    return false;
  }
  struct stat old;
  bool replacing = stat(native.c_str(), &old) == 0;
  if (replacing) {
    if (!CanReplace(path)) return Refused(old);
    mode = old.st_mode & 07777;  // the replacement keeps the file's permissions
  }
  if (!data.empty() && OnFullDiskForTest(native)) {  // as a full disk: an empty file still fits
    errno = ENOSPC;
    return false;
  }
  std::string temp;
  int fd = CreateTempBeside(native, mode, temp);
  if (fd < 0) return false;
  bool ok = (!replacing || fchmod(fd, mode) == 0) && WriteAll(fd, data) && (!flush || fsync(fd) == 0);
  const int error = errno;
  if (close(fd) != 0) {
    if (ok) ok = false;
    else errno = error;  // the first failure is the one told
  }
  if (ok && g_failBeforeRename.load()) return false;  // as a crash here would: the temporary stays
  if (!ok || rename(temp.c_str(), native.c_str()) != 0) {
    UnlinkKeepingErrno(temp);
    return false;
  }
  if (flush) SyncFolderOf(native);
  return true;
}

}  // namespace

bool WriteFileAtomic(std::string_view path, std::string_view data, unsigned mode) {
  return WriteAtomic(path, data, mode, true);
}

bool WriteFileAtomicUnflushed(std::string_view path, std::string_view data, unsigned mode) {
  return WriteAtomic(path, data, mode, false);
}

bool WriteNewFileUnflushed(std::string_view path, std::string_view data, unsigned mode) {
  const std::string native = ToNative(path);
  if (native.empty() || native.back() == '/') return false;
  if (OnFullDiskForTest(native)) {
    errno = ENOSPC;
    return false;
  }
  const int fd = open(native.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
  if (fd < 0) return errno == EEXIST && WriteAtomic(path, data, mode, false);
  bool ok = WriteAll(fd, data);
  if (close(fd) != 0) ok = false;
  return ok;
}

std::string WriteTemporaryBeside(std::string_view path, std::string_view data, bool flush) {
  const std::string native = ToNative(path);
  if (native.empty() || native.back() == '/') return {};
  unsigned mode = 0644;
  struct stat old;
  if (stat(native.c_str(), &old) == 0) {
    if (!CanReplace(path)) return {};
    mode = old.st_mode & 07777;  // the replacement keeps the file's permissions
  }
  if (OnFullDiskForTest(native)) {
    errno = ENOSPC;
    return {};
  }
  std::string temp;
  const int fd = CreateTempBeside(native, mode, temp);
  if (fd < 0) return {};
  bool ok = fchmod(fd, mode) == 0 && WriteAll(fd, data) && (!flush || fsync(fd) == 0);
  if (close(fd) != 0) ok = false;
  if (!ok) {
    unlink(temp.c_str());
    return {};
  }
  return FromNative(temp.substr(temp.rfind('/') + 1));
}

bool LinkFile(std::string_view from, std::string_view to) {
  if (from.empty() || to.empty()) return false;
  const std::string target = ToNative(to);
  if (target.empty() || target.back() == '/' || OnFullDiskForTest(target)) return false;
  // A plain file only: a link would give a symbolic link a second name,
  // not the bytes it points at.
  const std::string source = ToNative(from);
  struct stat st;
  if (lstat(source.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  return ::link(source.c_str(), target.c_str()) == 0;
}

bool SyncFileSystem(std::string_view path) {
  const std::string native = ToNative(path);
  const int fd = open(native.empty() ? "." : native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ok = syncfs(fd) == 0;
  close(fd);
  return ok;
}

bool IsAtomicTemporaryName(std::string_view name) { return TemporaryWriter(name) != 0; }

int RemoveLeftoverTemporaries(std::string_view folder) {
  const std::string native = folder.empty() ? std::string(".") : ToNative(folder);
  DIR* d = opendir(native.c_str());
  if (!d) return 0;
  const std::time_t now = std::time(nullptr);
  int removed = 0;
  while (dirent* e = readdir(d)) {
    const long writer = TemporaryWriter(e->d_name);
    if (writer == 0) continue;
    const std::string full = native + "/" + e->d_name;
    struct stat st;
    if (lstat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const bool abandoned = now - st.st_mtime > kAbandonedTemporarySeconds;
    if ((abandoned || !ProcessRuns(writer)) && unlink(full.c_str()) == 0) ++removed;
  }
  closedir(d);
  return removed;
}

namespace {
FileStamp StampOfStat(const struct stat& st) {
  FileStamp s;
  s.size = st.st_size;
  s.mtimeNs = static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  s.ctimeNs = static_cast<std::int64_t>(st.st_ctim.tv_sec) * 1000000000 + st.st_ctim.tv_nsec;
  s.inode = st.st_ino;
  s.device = st.st_dev;
  return s;
}
}  // namespace

bool StampOf(std::string_view path, FileStamp& out) {
  struct stat st;
  if (!StatPath(path, st) || !S_ISREG(st.st_mode)) return false;
  out = StampOfStat(st);
  return true;
}

OpenFile& OpenFile::operator=(OpenFile&& other) noexcept {
  if (this != &other) {
    Close();
    fd_ = other.fd_;
    other.fd_ = -1;
  }
  return *this;
}

void OpenFile::Close() {
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
}

bool OpenFile::OpenRead(std::string_view path) {
  Close();
  const std::string native = ToNative(path);
  if (native.empty()) return false;
  fd_ = open(native.c_str(), O_RDONLY | O_CLOEXEC);
  return fd_ >= 0;
}

bool OpenFile::OpenAppend(std::string_view path, bool* created, unsigned mode) {
  Close();
  if (created) *created = false;
  const std::string native = ToNative(path);
  if (native.empty()) return false;
  struct stat st;
  const bool existed = stat(native.c_str(), &st) == 0;
  if (existed && (!S_ISREG(st.st_mode) || !IsWritableNative(native, st))) return false;
  fd_ = open(native.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, mode);
  if (fd_ >= 0 && created) *created = !existed;
  return fd_ >= 0;
}

bool OpenFile::ReadAt(std::int64_t offset, void* buffer, std::size_t n) const {
  char* p = static_cast<char*>(buffer);
  while (n > 0) {
    const ssize_t got = pread(fd_, p, n, offset);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return false;
    p += got;
    n -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

bool OpenFile::Append(const void* data, std::size_t n) {
  return fd_ >= 0 && WriteAll(fd_, std::string_view(static_cast<const char*>(data), n));
}

bool OpenFile::SyncData() { return fd_ >= 0 && fdatasync(fd_) == 0; }

void OpenFile::StartWriteBack() {
  if (fd_ >= 0) sync_file_range(fd_, 0, 0, SYNC_FILE_RANGE_WRITE);
}

bool OpenFile::AppendDirect(const void* data, std::size_t n) {
  if (fd_ < 0) return false;
  if (n == 0) return true;
  constexpr std::size_t kBlock = 4096, kChunk = std::size_t{1} << 20;
  struct stat st;
  if (fstat(fd_, &st) != 0) return false;
  // A second descriptor of the same file for the unbuffered writes (this
  // one appends, which would ignore the offsets).
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  const int direct = open(self.c_str(), O_WRONLY | O_DIRECT | O_CLOEXEC);
  if (direct < 0) return Append(data, n);
  // One buffer per thread, kept for the next call: its pages stay mapped.
  struct Buffer {
    char* p = nullptr;
    ~Buffer() { std::free(p); }
  };
  thread_local Buffer buffer;
  if (!buffer.p) buffer.p = static_cast<char*>(std::aligned_alloc(kBlock, kChunk));
  if (!buffer.p) {
    close(direct);
    return Append(data, n);
  }
  const std::int64_t end = st.st_size;
  std::int64_t pos = end / static_cast<std::int64_t>(kBlock) * static_cast<std::int64_t>(kBlock);
  std::size_t filled = static_cast<std::size_t>(end - pos);
  if (filled > 0) {  // this descriptor only writes: the old bytes are read through another
    OpenFile reader;
    if (!reader.OpenRead(self) || !reader.ReadAt(pos, buffer.p, filled)) {
      close(direct);
      return false;
    }
  }
  const char* from = static_cast<const char*>(data);
  std::size_t left = n;
  bool first = true, ok = true;
  while (ok && (left > 0 || filled > 0)) {
    const std::size_t take = std::min(left, kChunk - filled);
    std::memcpy(buffer.p + filled, from, take);
    from += take;
    left -= take;
    filled += take;
    if (filled < kChunk && left > 0) continue;
    const std::size_t size = (filled + kBlock - 1) / kBlock * kBlock;
    std::memset(buffer.p + filled, 0, size - filled);
    ssize_t put;
    do put = pwrite(direct, buffer.p, size, pos);
    while (put < 0 && errno == EINTR);
    if (put < 0 && first && errno == EINVAL) {  // no unbuffered writes here
      close(direct);
      return Append(data, n);
    }
    ok = put == static_cast<ssize_t>(size);
    first = false;
    pos += static_cast<std::int64_t>(size);
    filled = 0;
  }
  if (close(direct) != 0) ok = false;
  return ok && (pos == end + static_cast<std::int64_t>(n) || Truncate(end + static_cast<std::int64_t>(n)));
}

bool OpenFile::AppendCopyOf(const OpenFile& source, std::int64_t offset, std::int64_t n) {
  if (fd_ < 0 || source.fd_ < 0 || offset < 0 || n < 0) return false;
  if (n == 0) return true;
  struct stat st;
  if (fstat(fd_, &st) != 0) return false;
  // The kernel's copy takes no descriptor opened for appending: a second
  // one of the same file writes at the end explicitly.
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  const int out = open(self.c_str(), O_WRONLY | O_CLOEXEC);
  if (out < 0) return false;
  loff_t in = offset, at = st.st_size;
  std::int64_t left = n;
  bool ok = true;
  while (left > 0) {
    const ssize_t put = copy_file_range(source.fd_, &in, out, &at, static_cast<std::size_t>(left), 0);
    if (put > 0) {
      left -= put;
      continue;
    }
    if (put < 0 && errno == EINTR) continue;
    if (put == 0 || (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)) ok = false;
    break;  // a file system without the kernel's copy: the bytes left go through a buffer
  }
  if (ok && left > 0) {
    std::vector<char> buffer(static_cast<std::size_t>(std::min<std::int64_t>(left, std::int64_t{1} << 20)));
    while (ok && left > 0) {
      const std::size_t take = static_cast<std::size_t>(std::min<std::int64_t>(left, std::ssize(buffer)));
      // This descriptor appends: the bytes go where the kernel's copy stopped.
      ok = source.ReadAt(in, buffer.data(), take) && Append(buffer.data(), take);
      in += static_cast<loff_t>(take);
      left -= static_cast<std::int64_t>(take);
    }
  }
  if (close(out) != 0) ok = false;
  return ok;
}

bool OpenFile::Truncate(std::int64_t size) {
  while (fd_ >= 0) {
    if (ftruncate(fd_, size) == 0) return true;
    if (errno != EINTR) break;
  }
  return false;
}

std::int64_t OpenFile::Size() const {
  struct stat st;
  return fd_ >= 0 && fstat(fd_, &st) == 0 ? st.st_size : -1;
}

bool OpenFile::Stamp(FileStamp& out) const {
  struct stat st;
  if (fd_ < 0 || fstat(fd_, &st) != 0) return false;
  out = StampOfStat(st);
  return true;
}

void SyncFolder(std::string_view folder) {
  const std::string native = ToNative(folder);
  int fd = open(native.empty() ? "." : native.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return;
  fsync(fd);  // best effort, as for the files WriteFileAtomic renames
  close(fd);
}

void SetFailBeforeRenameForTest(bool fail) { g_failBeforeRename.store(fail); }

void SetFullDiskForTest(std::string_view folder) {
  std::string native = folder.empty() ? std::string() : ToNative(folder);
  if (!native.empty() && native.back() != '/') native += '/';
  std::lock_guard lock(g_fullDiskMutex);
  g_fullDiskFolder = std::move(native);
}

}  // namespace plat::fs

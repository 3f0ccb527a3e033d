#include "app/tools/vics_store.h"

#include <sys/stat.h>
#include <sys/statvfs.h>

#include <algorithm>
#include <cstdio>

#include "app/common/folder_util.h"
#include "platform/fs/fs.h"

namespace {

constexpr std::uint64_t kMegabyte = 1048576;
constexpr std::uint64_t kPlenty = 4ull << 30;  // free space that is always enough

enum class Kind { Missing, Directory, File, Other };

// The kind of a path without following a symbolic link.
Kind KindOf(const std::string& path, struct stat* out = nullptr) {
  struct stat st {};
  if (::lstat(plat::fs::ToNative(path).c_str(), &st) != 0) return Kind::Missing;
  if (out != nullptr) *out = st;
  if (S_ISDIR(st.st_mode)) return Kind::Directory;
  if (S_ISREG(st.st_mode)) return Kind::File;
  return Kind::Other;
}

bool Inside(const std::string& path, const std::string& folder) {
  return !folder.empty() && path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
         path[folder.size()] == '/';
}

}  // namespace

void CVicsStore::SetLimitMegabytes(int megabytes) {
  limit_ = static_cast<std::uint64_t>(megabytes > 0 ? megabytes : 1) * kMegabyte;
}

std::string CVicsStore::GetFolderPath() {
  if (cacheFolder_.empty()) return {};
  cacheFolder_ = plat::fs::WithSlash(cacheFolder_);
  std::string folder = plat::fs::Join(cacheFolder_, kFolderName);
  if (std::find(folders_.begin(), folders_.end(), folder) == folders_.end() && folders_.size() < kMaxListed)
    folders_.push_back(folder);
  return folder;
}

// Removes the temporary files of writes that a crash cut off (".<name>.dat.
// <suffix>" beside their targets); the stored files stay as they were.
static void RemoveCutWrites(const std::string& folder) {
  std::vector<plat::fs::DirEntry> entries;
  if (!plat::fs::ListDirectory(folder, entries)) return;
  for (const plat::fs::DirEntry& e : entries) {
    if (!e.held) continue;  // never one of the store's own names
    const std::string child = plat::fs::Join(folder, e.name);
    const Kind kind = KindOf(child);
    if (kind == Kind::Directory) {
      RemoveCutWrites(child);
    } else if (kind == Kind::File && e.name.size() > 1 && e.name[0] == '.' && e.name.find(".dat.") != std::string::npos) {
      plat::fs::RemoveFile(child);
    }
  }
}

std::string CVicsStore::PrepareFolder() {
  std::string folder = GetFolderPath();
  if (folder.empty() || KindOf(folder) == Kind::Other) return {};
  if (!plat::fs::MakeDirectories(folder, 0700)) return {};
  if (std::find(repaired_.begin(), repaired_.end(), folder) == repaired_.end()) {
    RemoveCutWrites(folder);  // once per folder and run, before anything is written
    repaired_.push_back(folder);
  }
  return folder;
}

std::uint64_t CVicsStore::MeasureFolder(const std::string& folder) {
  std::vector<plat::fs::DirEntry> entries;
  if (!plat::fs::ListDirectory(folder, entries)) return 0;
  std::uint64_t total = 0;
  for (const plat::fs::DirEntry& e : entries) {
    if (!e.held) continue;  // never one of the store's own names
    const std::string child = plat::fs::Join(folder, e.name);
    struct stat st {};
    switch (KindOf(child, &st)) {
      case Kind::Directory: total += MeasureFolder(child); break;
      case Kind::File: total += static_cast<std::uint64_t>(st.st_size); break;
      default: break;
    }
  }
  return total;
}

std::int64_t CVicsStore::FreeSpace(const std::string& folder) const {
  if (freeSpace_) return freeSpace_(folder);
  struct statvfs vfs {};
  if (::statvfs(plat::fs::ToNative(folder).c_str(), &vfs) != 0) return -1;
  return static_cast<std::int64_t>(static_cast<std::uint64_t>(vfs.f_bavail) * vfs.f_frsize);
}

bool CVicsStore::CanStore(std::uint32_t size) {
  const std::string folder = PrepareFolder();
  if (folder.empty()) return false;
  const std::uint64_t used = MeasureFolder(folder);
  const std::int64_t free = FreeSpace(folder);
  if (free < 0) return false;
  const std::uint64_t f = static_cast<std::uint64_t>(free);
  switch (mode_) {
    case 0: return f >= kPlenty || f + used > size;
    case 1: return (f >= kPlenty || f + used >= size) && limit_ >= size;
    default: return false;
  }
}

void CVicsStore::ListDataFile(const std::string& path) {
  // Beyond the list's room a file is stored but not handed to the control.
  if (dataFiles_.size() < kMaxListed && std::find(dataFiles_.begin(), dataFiles_.end(), path) == dataFiles_.end())
    dataFiles_.push_back(path);
}

bool CVicsStore::OpenDataFile(std::string_view mesh, std::string_view stamp, std::string* path) {
  AbortDataFile();
  const std::string folder = PrepareFolder();
  if (folder.empty()) return false;
  std::string target, holder;
  if (mode_ == 0) {
    holder = folder;
    target = plat::fs::Join(folder, kCurrentFile);
  } else {
    // Names from the request become single path components.
    const std::string meshName = plat::fs::SafeFileName(mesh);
    const std::string stampName = plat::fs::SafeFileName(stamp);
    if (meshName.size() < 4 || stampName.empty() || meshName != mesh || stampName != stamp) return false;
    holder = plat::fs::Join(plat::fs::Join(folder, stampName), meshName.substr(0, 4));
    if (!plat::fs::MakeDirectories(holder, 0700)) return false;
    target = plat::fs::Join(holder, meshName + ".dat");
  }
  ListDataFile(target);
  if (path != nullptr) *path = target;
  if (!writer_.Open(target)) return false;
  writing_ = target;
  activeFolder_ = holder;
  written_ = 0;
  // The stored file of this name goes when the new one is complete: its
  // bytes are not counted against the new ones.
  struct stat st {};
  replaced_ = KindOf(target, &st) == Kind::File ? static_cast<std::uint64_t>(st.st_size) : 0;
  const std::uint64_t measured = MeasureFolder(folder);
  folderSize_ = measured > replaced_ ? measured - replaced_ : 0;
  return true;
}

bool CVicsStore::WriteData(const char* bytes, std::size_t count) {
  if (writing_.empty()) return false;
  written_ += count;
  while (folderSize_ + written_ > limit_) {
    const std::string folder = GetFolderPath();
    if (!DeleteOldestFolder(folder)) {
      AbortDataFile();  // nothing left to evict: the answer does not fit
      return false;
    }
    // The measure holds the bytes written so far and the file they replace;
    // keep the first counted once and the second not at all.
    const std::uint64_t measured = MeasureFolder(folder);
    const std::uint64_t before = written_ - count + replaced_;
    folderSize_ = measured > before ? measured - before : 0;
  }
  if (!writer_.Write(std::string_view(bytes, count))) {
    AbortDataFile();
    return false;
  }
  return true;
}

bool CVicsStore::CloseDataFile() {
  const bool ok = !writing_.empty() && writer_.Commit();
  if (!ok) writer_.Discard();
  writing_.clear();
  activeFolder_.clear();
  written_ = 0;
  folderSize_ = 0;
  replaced_ = 0;
  return ok;
}

void CVicsStore::AbortDataFile() {
  writer_.Discard();
  writing_.clear();
  activeFolder_.clear();
  written_ = 0;
  folderSize_ = 0;
  replaced_ = 0;
}

bool CVicsStore::DeleteOldestFolder(const std::string& trafficFolder) {
  struct Candidate {
    std::string path, name;
    std::int64_t seconds = 0;
  };
  auto list = [](const std::string& folder) {
    std::vector<Candidate> out;
    std::vector<plat::fs::DirEntry> entries;
    if (!plat::fs::ListDirectory(folder, entries)) return out;
    for (const plat::fs::DirEntry& e : entries) {
      if (!e.held) continue;  // never one of the store's own names
      Candidate c{plat::fs::Join(folder, e.name), e.name};
      struct stat st {};
      if (KindOf(c.path, &st) != Kind::Directory) continue;  // files and links are never evicted
      c.seconds = static_cast<std::int64_t>(st.st_mtime);
      out.push_back(std::move(c));
    }
    return out;
  };
  std::vector<Candidate> folders = list(trafficFolder);
  if (folders.size() == 1) folders = list(folders.front().path);  // one time stamp: its meshes
  if (folders.size() < 2) return false;
  // The folder of the file being written, and every folder above it, stay.
  std::erase_if(folders, [&](const Candidate& c) { return c.path == activeFolder_ || Inside(activeFolder_, c.path); });
  if (folders.empty()) return false;
  // Oldest first by whole seconds; names (time stamps, mesh codes) break ties.
  const auto oldest = std::min_element(folders.begin(), folders.end(), [](const Candidate& a, const Candidate& b) {
    return a.seconds != b.seconds ? a.seconds < b.seconds : a.name < b.name;
  });
  CFolderUtil::DeleteFolder(oldest->path);
  return KindOf(oldest->path) == Kind::Missing;
}

bool CVicsStore::AddDataFile(std::string_view mesh, std::string_view stamp) {
  if (mode_ != 1 || mesh.size() < 4 || plat::fs::SafeFileName(mesh) != mesh || plat::fs::SafeFileName(stamp) != stamp ||
      stamp.empty())
    return false;
  const std::string folder = GetFolderPath();
  if (folder.empty()) return false;
  const std::string stampFolder = plat::fs::Join(folder, stamp);
  const std::string meshFolder = plat::fs::Join(stampFolder, mesh.substr(0, 4));
  const std::string file = plat::fs::Join(meshFolder, std::string(mesh) + ".dat");
  if (KindOf(folder) != Kind::Directory || KindOf(stampFolder) != Kind::Directory ||
      KindOf(meshFolder) != Kind::Directory || KindOf(file) != Kind::File)
    return false;
  ListDataFile(file);
  return true;
}

bool CVicsStore::GetDataTimeText(std::string* text) const {
  if (dataTime_.size() < 12 || text == nullptr) return false;
  const std::string& s = dataTime_;
  *text = s.substr(0, 4) + "/" + s.substr(4, 2) + "/" + s.substr(6, 2) + " " + s.substr(8, 2) + ":" + s.substr(10, 2);
  return true;
}

bool CVicsStore::DeleteAllFiles() {
  bool ok = true;
  for (const std::string& folder : folders_) {
    // Exactly the store's own folder: a real folder, never a link to one.
    switch (KindOf(folder)) {
      case Kind::Missing: break;
      case Kind::Directory:
        CFolderUtil::DeleteFolder(folder);
        if (KindOf(folder) != Kind::Missing) ok = false;
        break;
      default: ok = plat::fs::RemoveFile(folder) && ok; break;
    }
  }
  return ok;
}

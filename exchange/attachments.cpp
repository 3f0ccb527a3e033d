/*
 * Copies files that lie beside an imported file into one temporary folder of the import, and
 * deletes that folder later. The copy functions list the source folder, match names without regard
 * to case, and reach their target through CompanionFolder, which calls Ensure, so the temporary
 * folder is made only when a copy needs it. Remove clears the stored names, so the next Ensure
 * makes a new folder while threads may still be deleting the old one. Those threads must be joined
 * before the object goes.
 */
#include "exchange/attachments.h"

#include <stdio.h>
#include <stdlib.h>

#include <filesystem>
#include <system_error>
#include <thread>
#include <vector>

#include "importstore/folder_helpers.h"
#include "platform/fs/fs.h"
#include "platform/fs/unflushed_write.h"
#include "platform/text/text.h"

namespace parsora {
namespace {

// The extension of a name: from its last "." (empty when there is none).
std::string_view Extension(std::string_view name) {
  // The dot belongs to the result: "a.b.ico" gives ".ico".
  std::size_t dot = name.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : name.substr(dot);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  return s.size() >= prefix.size() && plat::text::EqualsNoCase(s.substr(0, prefix.size()), prefix);
}

// Copies one file of the imported file's folder into `folder`, replacing a
// copy of the same name. The copy is private to the user, and lives only
// until the import's attachments are deleted: it is not flushed to disk.
bool CopyInto(std::string_view path, const std::string& name, const std::string& folder) {
  std::string data;
  std::string source = plat::fs::Join(plat::fs::DirName(path), name);
  std::string target = plat::fs::SafeChild(folder, name);
  // The source is read before the target is written, so an unreadable source leaves an earlier
  // copy of that name as it was.
  return !target.empty() && plat::fs::ReadFile(source, data) && plat::fs::WriteFileAtomicUnflushed(target, data, 0600);
}

}  // namespace

std::vector<std::string> FilesBeside(std::string_view path) {
  std::vector<plat::fs::DirEntry> entries;
  std::vector<std::string> files;
  // A folder that cannot be listed gives the same empty list as one without files.
  if (!plat::fs::ListDirectory(plat::fs::DirName(path), entries)) return files;
  for (auto& e : entries)
    if (e.held && !e.isDirectory) files.push_back(std::move(e.name));
  return files;
}

std::string AttachmentFolder::Ensure() {
  if (!path_.empty()) return path_;
  std::string temp = plat::fs::ToNative(plat::fs::RootFolder(plat::fs::Root::Temp));
  if (temp.empty()) return {};
  if (temp.back() != '/') temp += '/';
  std::string pattern = temp + "Parsora-XXXXXX";
  if (mkdtemp(pattern.data()) == nullptr) return {};  // made with mode 0700
  // mkdtemp has replaced the six X in place, so pattern now holds the real name.
  native_ = pattern;
  path_ = plat::fs::WithSlash(plat::fs::FromNative(native_));
  exactNames_ = std::make_unique<plat::fs::ExactNames>(path_);
  return path_;
}

// Destroying a std::thread that is still joinable ends the program, hence the join here.
AttachmentFolder::~AttachmentFolder() { WaitForRemoval(); }

void AttachmentFolder::WaitForRemoval() {
  for (std::thread& t : removals_)
    if (t.joinable()) t.join();
  removals_.clear();
}

void AttachmentFolder::Remove() {
  exactNames_.reset();
  if (!native_.empty()) {
    constexpr std::size_t kAtOnce = 4;
    // Finished threads count too until they are joined: the fifth Remove in a row joins the four
    // before it and starts again from an empty list.
    if (removals_.size() >= kAtOnce) WaitForRemoval();
    // Aside under a name of its own (the folder's name is unique in the
    // temporary folder), then deleted away from the import.
    const std::string aside = native_ + ".gone";
    // The new name is in the same directory, so this is a plain rename however much the folder
    // holds.
    bool moved = ::rename(native_.c_str(), aside.c_str()) == 0;
    if (moved) {
      try {
        // The name is captured by value because native_ is cleared below while the thread may
        // still run.
        removals_.emplace_back([aside] {
          std::error_code ec;
          std::filesystem::remove_all(aside, ec);  // links are removed, never followed
        });
      } catch (const std::system_error&) {
        // No thread could be started: the folder is deleted here and the caller waits.
        std::error_code ec;
        std::filesystem::remove_all(aside, ec);
      }
    } else {
      pn::folders::RemoveFolderTree(path_);
    }
  }
  path_.clear();
  native_.clear();
}

void AttachmentFolder::RemoveAtUnload() {
  exactNames_.reset();
  // Earlier removals are joined first, and the current folder is then deleted on this thread, so
  // no thread of this object outlives the call.
  WaitForRemoval();
  std::error_code ec;
  if (!native_.empty()) std::filesystem::remove_all(native_, ec);  // links are removed, never followed
  path_.clear();
  native_.clear();
}

std::string CompanionFolder(AttachmentFolder& attachments, std::string_view base) {
  std::string root = attachments.Ensure();
  if (root.empty()) return {};
  std::string safe = plat::fs::SafeFileName(base);
  // A base that SafeFileName would alter is not used in its altered form; its files go straight
  // into the attachment folder.
  if (safe.empty() || safe != base) return root;
  std::string folder = plat::fs::WithSlash(plat::fs::Join(root, safe));
  return pn::folders::MakeFolderPath(folder, 0) ? folder : std::string();
}

void CopyIconsBeside(std::string_view path, AttachmentFolder& attachments, int* copied, std::string* folder) {
  *copied = 0;
  folder->clear();
  std::string_view fileName = plat::fs::BaseName(path);
  // Cut at the first dot, unlike the functions below: "shop.2.csv" gives "shop", so "Shop_a.ico"
  // matches.
  std::string_view base = fileName.substr(0, fileName.find('.'));
  for (const std::string& name : FilesBeside(path)) {
    if (plat::text::EqualsNoCase(name, fileName) || !StartsWithNoCase(name, base)) continue;
    if (!plat::text::EqualsNoCase(Extension(name), ".ico")) continue;
    // Asked for only once an icon matches, so an import without icons makes no folder.
    std::string target = CompanionFolder(attachments, base);
    if (!target.empty() && CopyInto(path, name, target)) {
      *copied = 1;
      *folder = target;
    }
  }
}

int CopyCompanionFiles(std::string_view path, std::string_view ext, AttachmentFolder& attachments, int* copied,
                       std::string* folder) {
  *copied = 0;
  folder->clear();
  std::string_view fileName = plat::fs::BaseName(path);
  if (plat::fs::DirName(path).empty() || fileName.find('.') == std::string_view::npos) return 0;
  // Cut at the last dot: "shop.2.csv" with ext ".ico" looks for "shop.2.ico".
  std::string_view base = fileName.substr(0, fileName.rfind('.'));
  std::string wanted = std::string(base) + std::string(ext);
  for (const std::string& name : FilesBeside(path)) {
    if (!plat::text::EqualsNoCase(name, wanted)) continue;
    std::string target = CompanionFolder(attachments, base);
    if (target.empty()) return 0;
    *folder = target;
    // The folder is already set here even if the copy fails; only copied tells whether a file
    // arrived.
    if (CopyInto(path, name, target)) *copied = 1;
  }
  return 1;
}

int CopyCompanionFilesIndexed(std::string_view path, int index, std::string_view ext, AttachmentFolder& attachments,
                              std::string* folder, std::string* base, const std::vector<std::string>* beside) {
  folder->clear();
  std::string_view fileName = plat::fs::BaseName(path);
  if (plat::fs::DirName(path).empty() || fileName.find('.') == std::string_view::npos) return 0;
  *base = std::string(fileName.substr(0, fileName.rfind('.')));
  std::string parent = CompanionFolder(attachments, *base);
  if (parent.empty()) return 0;
  std::string target = plat::fs::WithSlash(plat::fs::Join(parent, std::to_string(index)));
  // Its parent is there: one level to make.
  if (!plat::fs::MakeDirectory(target) && !pn::folders::MakeFolderPath(target, 0)) return 0;
  *folder = target;
  std::string wanted = *base + std::string(ext);
  // A list handed over must come from the same path, since names are joined to that path's folder.
  // The loop below refers to it without copying it.
  const std::vector<std::string> listed = beside != nullptr ? std::vector<std::string>() : FilesBeside(path);
  for (const std::string& name : beside != nullptr ? *beside : listed)
    if (plat::text::EqualsNoCase(name, wanted)) CopyInto(path, name, target);
  // Means the folder is there, not that a file was copied: a failed copy is not reported.
  return 1;
}

}  // namespace parsora

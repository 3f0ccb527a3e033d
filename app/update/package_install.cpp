/*
 * Installs a package in three passes over the same list of targets: check the names, write the
 * staged copies, then swap them in by renaming. The counters staged and placed hold how far a pass
 * got, and the clean-up after a failure relies on them.
 */
#include "app/update/package_install.h"

#include <cstdio>

#include "platform/fs/fs.h"

namespace {

constexpr char kNewSuffix[] = ".pnnew";
constexpr char kOldSuffix[] = ".pnold";

bool WriteWhole(const std::string& path, const std::string& content) {
  std::FILE* file = std::fopen(plat::fs::ToNative(path).c_str(), "wb");
  if (file == nullptr) return false;
  // A full disk may only show when the buffered bytes are flushed, so the result of fclose counts
  // as well. Empty content succeeds, as 0 bytes equal 0.
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  return (std::fclose(file) == 0) && written;
}

}  // namespace

bool InstallPackageFiles(const std::string& folder, const std::vector<PackageFile>& files) {
  if (!plat::fs::MakeDirectories(folder)) return false;
  std::vector<std::string> targets;
  for (const PackageFile& file : files) {
    const std::string target = plat::fs::SafeChild(folder, file.name);
    if (target.empty() || plat::fs::SafeFileName(file.name) != file.name) return false;
    targets.push_back(target);
  }
  // Stage every file first.
  std::size_t staged = 0;
  for (; staged < files.size(); ++staged) {
    if (plat::fs::Exists(targets[staged]) && !plat::fs::IsFile(targets[staged])) break;
    if (!WriteWhole(targets[staged] + kNewSuffix, files[staged].content)) break;
  }
  if (staged < files.size()) {
    // The range includes the file that failed, which may have been partly written.
    for (std::size_t i = 0; i <= staged && i < files.size(); ++i) plat::fs::RemoveFile(targets[i] + kNewSuffix);
    return false;
  }
  // Swap them in; remember what was moved aside.
  std::vector<bool> hadOld(files.size(), false);
  std::size_t placed = 0;
  for (; placed < files.size(); ++placed) {
    const std::string& target = targets[placed];
    if (plat::fs::IsFile(target)) {
      // Clears a copy left by an earlier run, so the name is free for the rename.
      plat::fs::RemoveFile(target + kOldSuffix);
      if (!plat::fs::RenameFile(target, target + kOldSuffix)) break;
      hadOld[placed] = true;
    }
    if (!plat::fs::RenameFile(target + kNewSuffix, target)) {
      // The undo loop below stops short of this index, so its old file must go back here.
      if (hadOld[placed]) plat::fs::RenameFile(target + kOldSuffix, target);
      break;
    }
  }
  if (placed < files.size()) {
    // If the third of three files fails, placed is 2: files 0 and 1 are undone, and file 2 loses
    // its staged copy.
    for (std::size_t i = 0; i < placed; ++i) {
      plat::fs::RemoveFile(targets[i]);
      if (hadOld[i]) plat::fs::RenameFile(targets[i] + kOldSuffix, targets[i]);
    }
    for (std::size_t i = placed; i < files.size(); ++i) plat::fs::RemoveFile(targets[i] + kNewSuffix);
    return false;
  }
  for (std::size_t i = 0; i < files.size(); ++i)
    if (hadOld[i]) plat::fs::RemoveFile(targets[i] + kOldSuffix);
  return true;
}

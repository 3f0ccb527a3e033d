/*
 * Installs a fixed list of files by reading each one whole into memory and writing it to the
 * target folder, stopping at the first failure, with the files copied before it left in place.
 */
#include "app/data/program_files.h"

#include "platform/fs/fs.h"

namespace pndata {

std::string ProgramFileSourceFolder() { return plat::fs::FromNative(PN_PROGRAM_FILES_DIR); }

bool WriteProgramFiles(std::string_view programFolder, std::string* error) {
  return CopySourceFiles(ProgramFileSourceFolder(), programFolder, kProgramFileNames, error);
}

bool CopySourceFiles(std::string_view from, std::string_view to, std::span<const char* const> names,
                     std::string* error) {
  if (!plat::fs::MakeDirectories(to)) {
    if (error != nullptr) *error = "cannot create " + plat::fs::ToNative(to);
    return false;
  }
  for (const char* name : names) {
    const std::string source = plat::fs::Join(from, name);
    std::string bytes;
    // This test comes before the write, so a missing or empty source leaves a copy already in the
    // target folder untouched.
    if (!plat::fs::ReadFile(source, bytes) || bytes.empty()) {
      if (error != nullptr) *error = "cannot read " + plat::fs::ToNative(source);
      return false;
    }
    const std::string target = plat::fs::Join(to, name);
    if (!plat::fs::WriteFileAtomic(target, bytes)) {
      if (error != nullptr) *error = "cannot write " + plat::fs::ToNative(target);
      return false;
    }
  }
  return true;
}

}  // namespace pndata

// libFuzzer target: the package server's answers, whose bytes name and
// size the files the update writes. The first input byte picks the package
// kind, the second the record count the table announces; the rest is the
// answer. An answer that reads is installed into a sandbox folder, and a
// skin kind's bytes are also unpacked as a skin archive: nothing may be
// written but the files read, inside their folder. The installer's record
// head and the digest lines are read from the same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "app/update/package_answer.h"
#include "app/update/package_install.h"
#include "app/update/skin_archive.h"
#include "platform/fs/fs.h"
#include "tests/support/fuzz_input.h"

namespace {

std::set<std::string> Names(const std::string& folder) {
  std::vector<plat::fs::DirEntry> entries;
  plat::fs::ListDirectory(folder, entries);
  std::set<std::string> names;
  for (const plat::fs::DirEntry& e : entries) names.insert(e.name);
  return names;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const std::string root = pnfuzz::Box().Path("packages");
  static const std::string install = plat::fs::Join(root, "install");
  static const std::string skins = plat::fs::Join(root, "skins");
  if (size < 2) return 0;
  constexpr PackageKind kKinds[] = {PackageKind::SysLayer, PackageKind::SysScale, PackageKind::Icon,
                                    PackageKind::Symbol, PackageKind::Skin, PackageKind::Program};
  const PackageKind kind = kKinds[data[0] % 6];
  const int recordCount = static_cast<int>(data[1] % 8) - 1;
  const std::string_view answer = pnfuzz::Text(data + 2, size - 2);

  std::vector<PackageFile> files;
  const int code = ReadPackageAnswer(answer, kind, recordCount, files);
  if ((code == 0) == files.empty()) __builtin_trap();
  std::set<std::string> named;
  for (const PackageFile& f : files) {
    if (plat::fs::SafeFileName(f.name) != f.name || f.name.size() > kMaxRecordName) __builtin_trap();
    if (FixedPackageNames(kind) == nullptr && !IsAllowedPackageName(kind, f.name)) __builtin_trap();
    named.insert(f.name);
  }
  if (code == 0) {
    plat::fs::RemoveTree(install);
    const bool installed = InstallPackageFiles(install, files);
    const std::set<std::string> present = Names(install);
    if (installed ? present != named : !present.empty()) __builtin_trap();
    if (Names(root).size() > 2) __builtin_trap();
  }

  if (kind == PackageKind::Skin) {
    plat::fs::RemoveTree(skins);
    std::string skinName;
    const bool unpacked = UnpackSkinArchive(answer, skins, skinName);
    const std::set<std::string> present = Names(skins);
    if (unpacked ? present != std::set<std::string>{skinName} : !present.empty()) __builtin_trap();
    if (Names(root).size() > 2) __builtin_trap();
  }

  std::size_t nameLength = 0;
  if (ReadRecordNameLength(answer, nameLength) && nameLength > kMaxRecordName) __builtin_trap();
  for (const auto& [name, digest] : ReadPackageDigests(answer).entries)
    if (name.empty() || digest.size() != 64 || name.find('\n') != std::string::npos) __builtin_trap();
  return 0;
}

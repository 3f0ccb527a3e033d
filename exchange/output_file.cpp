/*
 * Turns a target down on its type and permissions before any byte is written, so kErrOpen means
 * nothing was attempted and kErrWrite that the write itself failed.
 */
#include "exchange/output_file.h"

#include <unistd.h>

#include <string>

#include "exchange/parsora_types.h"
#include "platform/fs/fs.h"

namespace parsora {

long CheckOutputFile(std::string_view path) {
  if (path.empty()) return kErrOpen;
  std::string_view dir = plat::fs::DirName(path);
  const std::string folder(dir.empty() ? std::string_view(".") : dir);
  if (!plat::fs::IsDirectory(folder) || access(plat::fs::ToNative(folder).c_str(), W_OK) != 0) return kErrOpen;
  if (plat::fs::IsDirectory(path)) return kErrOpen;
  // A rename needs only the folder's permission and would replace a read-only file, so the file's
  // own is asked here.
  if (plat::fs::Exists(path) && access(plat::fs::ToNative(path).c_str(), W_OK) != 0) return kErrOpen;
  return kOk;
}

long WriteOutputFile(std::string_view path, std::string_view data) {
  if (long r = CheckOutputFile(path); r != kOk) return r;
  return plat::fs::WriteFileAtomic(path, data) ? kOk : kErrWrite;
}

}  // namespace parsora

#include "app/data/detail_templates.h"

#include "platform/fs/fs.h"

namespace pndata {

std::string DetailTemplateSourceFolder() { return plat::fs::FromNative(PN_DETAIL_TEMPLATES_DIR); }

bool WriteDetailTemplates(std::string_view programFolder, std::string* error) {
  const std::string target = plat::fs::Join(programFolder, "Templates");
  if (!plat::fs::MakeDirectories(target)) {
    if (error != nullptr) *error = "cannot create " + plat::fs::ToNative(target);
    return false;
  }
  for (const char* name : kDetailTemplateNames) {
    const std::string from = plat::fs::Join(DetailTemplateSourceFolder(), name);
    std::string bytes;
    if (!plat::fs::ReadFile(from, bytes) || bytes.empty()) {
      if (error != nullptr) *error = "cannot read " + plat::fs::ToNative(from);
      return false;
    }
    const std::string to = plat::fs::Join(target, name);
    if (!plat::fs::WriteFileAtomic(to, bytes)) {
      if (error != nullptr) *error = "cannot write " + plat::fs::ToNative(to);
      return false;
    }
  }
  return true;
}

}  // namespace pndata

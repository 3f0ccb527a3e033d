/*
 * Installs the default detail page templates by copying the named files from a source folder set
 * by a build macro into the program folder.
 */
#include "app/data/detail_templates.h"

#include "app/data/program_files.h"
#include "platform/fs/fs.h"

namespace pndata {

std::string DetailTemplateSourceFolder() { return plat::fs::FromNative(PN_DETAIL_TEMPLATES_DIR); }

bool WriteDetailTemplates(std::string_view programFolder, std::string* error) {
  return CopySourceFiles(DetailTemplateSourceFolder(), plat::fs::Join(programFolder, "Templates"),
                         kDetailTemplateNames, error);
}

}  // namespace pndata

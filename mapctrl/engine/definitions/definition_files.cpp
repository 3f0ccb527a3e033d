/*
 * Builds the paths of the layer, scale and symbol definition files by passing fixed or numbered
 * names to plat::fs::ProgramFile.
 */
#include "mapctrl/engine/definitions/definition_files.h"

#include <cstdio>

#include "platform/fs/fs.h"

namespace {

// Numbers are padded to two digits but not cut to them: 7 gives "Layer07.inf", 123 gives
// "Layer123.inf".
std::string Numbered(const char* format, int number) {
  char name[32];
  std::snprintf(name, sizeof name, format, number);
  return plat::fs::ProgramFile(name);
}

}  // namespace

std::string LayerFilePath(int number) { return Numbered("Layer%02d.inf", number); }
std::string ScaleFilePath(int number) { return Numbered("Scale%02d.inf", number); }
std::string ScaleInfoPath() { return plat::fs::ProgramFile("ScaleInfo.ini"); }

SymbolFilePaths SymbolFiles() {
  return SymbolFilePaths{plat::fs::ProgramFile("Image\\Symbol.ini"), plat::fs::ProgramFile("Image\\symbol.bmp"),
                         plat::fs::ProgramFile("Image\\symbol_mask.bmp")};
}

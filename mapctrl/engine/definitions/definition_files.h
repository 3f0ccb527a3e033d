// Where the map definition files lie: in the program folder, where a copy
// in the per-user overlay folder (package updates) is taken first.
#pragma once

#include <string>

std::string LayerFilePath(int number);  // "Layer%02d.inf"
std::string ScaleFilePath(int number);  // "Scale%02d.inf"
std::string ScaleInfoPath();            // "ScaleInfo.ini"

struct SymbolFilePaths {
  std::string index;  // "Image\Symbol.ini"
  std::string color;  // "Image\symbol.bmp"
  std::string mask;   // "Image\symbol_mask.bmp"
};
SymbolFilePaths SymbolFiles();

// The file kind and route name that the export of a searched route takes
// from the chosen file.
#pragma once

#include <string>

#include "exchange/parsora_types.h"

// The file and route name of an export to `file` with the format's
// extension `ext`: a file without ext gets it; a name taken from the file
// loses it. Kind by the file's last extension, compared exactly: ".poix"
// POIX, ".csv" CSV, anything else unknown.
struct ExportTarget {
  std::string file, name;
  EFILETYPE kind = FILETYPE_UNKNOWN;
};
ExportTarget MakeExportTarget(const std::string& chosenFile, const std::string& routeName, const std::string& ext);

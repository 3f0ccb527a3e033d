// The export of a searched route through the exchange library: the route
// record of a name and the search conditions, and the file kind and route
// name that the export takes from the chosen file. GUI thread only (the
// exchange library has one engine without a lock).
#pragma once

#include <string>

#include "app/service/route_request_cond.h"
#include "exchange/parsora_types.h"

class CParsora;

// The exchange record of a route: the name (at most 200 bytes, never half
// of a double-byte character), start, via points and goal (at most 12).
tagSREGROUTEDATA MakeExportRoute(const std::string& name, const tagSROUTECOND& cond);

// The file and route name of an export to `file` with the format's
// extension `ext`: a file without ext gets it; a name taken from the file
// loses it. Kind by the file's last extension, compared exactly: ".poix"
// POIX, ".csv" CSV, anything else unknown.
struct ExportTarget {
  std::string file, name;
  EFILETYPE kind = FILETYPE_UNKNOWN;
};
ExportTarget MakeExportTarget(const std::string& chosenFile, const std::string& routeName, const std::string& ext);

// ClearInfo, the record, ExportFile (routes only), ClearInfo again: 0 or the
// exchange library's code. An engine not yet initialised is initialised.
long ExportRouteFile(CParsora& parsora, const ExportTarget& target, const tagSROUTECOND& cond);

/*
 * Settles the path, format kind and route name of an export from the chosen path, the given name
 * and the extension.
 */
#include "app/route/route_export.h"

#include "platform/text/text.h"

ExportTarget MakeExportTarget(const std::string& chosenFile, const std::string& routeName, const std::string& ext) {
  ExportTarget t;
  t.file = chosenFile;
  std::string name = routeName;
  const bool nameFromFile = name.empty();
  if (nameFromFile) {
    const std::size_t slash = chosenFile.find_last_of("/\\");
    name = slash == std::string::npos ? chosenFile : chosenFile.substr(slash + 1);
  }
  // With ".csv", "trip" becomes "trip.csv" and "trip.csv" stays, both named "trip". The comparison
  // is exact, so "trip.CSV" becomes "trip.CSV.csv". A given route name keeps its ending.
  if (!t.file.ends_with(ext))
    t.file += ext;
  else if (nameFromFile && name.ends_with(ext))
    name.resize(name.size() - ext.size());
  const std::size_t slash = t.file.find_last_of("/\\");
  const std::size_t dot = t.file.find_last_of('.');
  const std::string last = dot != std::string::npos && (slash == std::string::npos || dot > slash) ? t.file.substr(dot)
                                                                                                    : std::string();
  t.kind = last == ".poix" ? FILETYPE_POIX : last == ".csv" ? FILETYPE_CSV : FILETYPE_UNKNOWN;
  name.resize(plat::text::SafeCutLength(name, 200));
  t.name = name;
  return t;
}

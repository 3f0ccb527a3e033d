#include "app/route/route_export.h"

#include <algorithm>
#include <cstring>

#include "exchange/parsora.h"
#include "platform/text/text.h"

tagSREGROUTEDATA MakeExportRoute(const std::string& name, const tagSROUTECOND& cond) {
  tagSREGROUTEDATA route{};
  const std::size_t cut = plat::text::SafeCutLength(name, 200);
  std::memcpy(route.name, name.data(), cut);
  const int via = std::clamp(cond.viaCount, 0, 10);
  int n = 0;
  route.points[n++] = {cond.stx, cond.sty};
  for (int i = 0; i < via; ++i) route.points[n++] = {cond.via[i].lon, cond.via[i].lat};
  route.points[n++] = {cond.edx, cond.edy};
  route.pointCount = n;
  return route;
}

ExportTarget MakeExportTarget(const std::string& chosenFile, const std::string& routeName, const std::string& ext) {
  ExportTarget t;
  t.file = chosenFile;
  std::string name = routeName;
  const bool nameFromFile = name.empty();
  if (nameFromFile) {
    const std::size_t slash = chosenFile.find_last_of("/\\");
    name = slash == std::string::npos ? chosenFile : chosenFile.substr(slash + 1);
  }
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

long ExportRouteFile(CParsora& parsora, const ExportTarget& target, const tagSROUTECOND& cond) {
  parsora.ClearInfo();
  tagSREGROUTEDATA route = MakeExportRoute(target.name, cond);
  long result = parsora.SetRouteInfo(&route);
  if (result == parsora::kErrNotInit && parsora.Initialize() == 0) result = parsora.SetRouteInfo(&route);
  if (result == 0) result = parsora.ExportFile(target.file.c_str(), target.kind, 0, 1);
  parsora.ClearInfo();
  return result;
}

// The import run over a list of files.
#include "app/favorites/imports/import_run.h"

#include "app/favorites/imports/import_manager.h"
#include "platform/fs/fs.h"

// With 5 points read, 4 registered and 2 routes kept, a line has read 7 and registered 6, so the
// dialog is shown even with code 0.
bool ImportRunOutcome::ShowCounts() const {
  for (const ImportRunLine& line : lines)
    if (line.code != 0 || line.read != line.registered) return true;
  return false;
}

ImportRunOutcome RunImport(CImportManager& manager, const std::vector<std::string>& paths,
                           const std::function<bool()>& stop, const std::function<void(int)>& onFile) {
  ImportRunOutcome out;
  bool storeFull = false;
  for (const std::string& path : paths) {
    // Every file handled so far has added exactly one line, so the number of lines is the index of
    // this file.
    if (onFile) onFile(static_cast<int>(out.lines.size()));
    ImportRunLine line;
    line.path = path;
    // Once set, the flag stays set, because this branch skips the import that would assign it. It
    // also skips the stop question.
    if (storeFull) {
      line.code = static_cast<std::uint32_t>(stowen::kErrLimit);
      out.lines.push_back(line);
      continue;
    }
    const long rc = manager.ImportFile(path.c_str());
    storeFull = rc == stowen::kErrLimit;
    int registered = 0, pointsRead = 0, routes = 0, routesRead = 0;
    // Fetched whatever the return code, so a file that failed partway still reports what it
    // registered.
    manager.GetImportCount(&registered, &pointsRead, &routes, &routesRead);
    line.read = pointsRead + routesRead;
    line.registered = registered + routes;
    line.code = static_cast<std::uint32_t>(rc);
    out.lines.push_back(line);
    if (routes > 0) out.routesRead = true;
    out.points += registered;
    out.routes += routes;
    // Tested before this file's name is added below, so the first file that registers points can
    // still set the position; files after it cannot. A 0 in either coordinate counts as no
    // position.
    if (out.filesWithPoints.empty()) {
      int first[2] = {};
      manager.GetFirstPosition(first);
      if (first[0] != 0 && first[1] != 0) {
        out.moveMap = true;
        out.lon = first[0];
        out.lat = first[1];
      }
    }
    if (registered > 0) out.filesWithPoints.emplace_back(plat::fs::BaseName(path));
    if (stop && stop()) break;
  }
  return out;
}

// The control's stand-ins for the route and traffic objects.
#include "mapctrl/overlays/route_result.h"

#include <fstream>

#include "mapctrl/engine/definitions/scale_table.h"
#include "mapctrl/overlays/vics_manager.h"
#include "platform/fs/fs.h"

namespace {

int CheckFile(const char* path) {
  if (path == nullptr) return 5;
  if (!plat::fs::IsFile(path)) return 6;
  std::ifstream in(plat::fs::ToNative(path), std::ios::binary);
  if (!in) return 2;
  return 3;  // the content is not read
}

}  // namespace

int CheckRouteFile(const char* path) { return CheckFile(path); }

int CVicsManager::IsEnable(const CScaleTable& scales, double scale) const {
  return scales.FindByScale(scale) ? 1 : -1;  // no draw range is defined
}

int CVicsManager::AddFile(const char* path) { return CheckFile(path); }

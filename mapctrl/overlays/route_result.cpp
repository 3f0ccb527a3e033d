// The control's route objects: the car route's file, the frame lists along
// a route, and the stand-ins for the rest of the route and traffic objects.
#include "mapctrl/overlays/route_result.h"

#include <cstring>
#include <fstream>

#include "mapctrl/engine/cache/net_access.h"
#include "mapctrl/engine/definitions/scale_table.h"
#include "mapctrl/overlays/routemaps/route_map_list.h"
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

// The route's own map-data client and its frame list (the list holds the
// client: it is declared first, so it goes last).
struct CRouteResultBase::MapWorker {
  explicit MapWorker(const vistrel::CMapServiceTable& services)
      : net(services, NetAccessHooks{}), list(services) {}
  CNetAccess net;
  CRouteMapList list;
};

CRouteResultBase::CRouteResultBase() = default;

CRouteResultBase::~CRouteResultBase() {
  if (maps_) maps_->list.Stop();
}

void CRouteResultBase::SetWorkerInfo(const vistrel::CMapServiceTable& services, CNetAccess* net,
                                     CCacheUpdInfo* index, const CScaleTable* scales) {
  net_ = net, index_ = index, scales_ = scales;
  if (maps_) maps_->list.Stop();
  maps_ = std::make_unique<MapWorker>(services);
  SyncClient();
  maps_->list.SetWorkerInfo(&maps_->net, index_, scales_, cacheDir_, true);
  SetMapRoute(MapLinks());
}

void CRouteResultBase::SetCacheDir(const std::string& folder) {
  if (folder == cacheDir_) return;
  cacheDir_ = folder;
  if (!maps_) return;
  // The fetches under way finish in the old folder before the list moves.
  maps_->list.Pause();
  maps_->list.SetWorkerInfo(&maps_->net, index_, scales_, cacheDir_, true);
}

void CRouteResultBase::Clear() { SetMapRoute({}); }

void CRouteResultBase::SetMapRoute(const std::vector<std::vector<POINT>>& links) {
  if (maps_) maps_->list.SetRoute(links);
}

bool CRouteResultBase::SyncClient() {
  if (!maps_) return false;
  if (net_ != nullptr) maps_->net.CopySettingsFrom(*net_);
  return true;
}

void CRouteResultBase::SetStopFlag(int stop) {
  if (!maps_) return;
  if (stop != 0)
    maps_->list.RequestStop();
  else
    maps_->list.ClearStop();
}

int CRouteResultBase::ListFrames(char kind, int onlyStartEnd) {
  if (!SyncClient()) return kRouteMapStopped;
  return onlyStartEnd != 0 ? maps_->list.ListEndFrames(kind, 1) : maps_->list.ListRouteFrames(kind, 1);
}

int CRouteResultBase::GetMapList(std::vector<int32_t>& entries) {
  entries.clear();
  if (!SyncClient()) return kRouteMapStopped;
  int32_t total = 0;
  if (const int status = maps_->list.GetMapList(&total); status != 0) return status;
  const std::vector<tagSROUTEMAPITEM> items = maps_->list.Items();
  static_assert(sizeof(tagSROUTEMAPITEM) == 3 * sizeof(int32_t));
  entries.resize(items.size() * 3);
  if (!items.empty()) std::memcpy(entries.data(), items.data(), items.size() * sizeof(tagSROUTEMAPITEM));
  return 0;
}

int CRouteResultBase::GetMapData(char kind, int zx, int zy, int block, uint32_t* size, std::string* path) {
  if (!SyncClient()) return kRouteMapStopped;
  return maps_->list.GetMapData(kind, zx, zy, block, size, path);
}

int CRouteResult::LoadFile(const RouteLoadArgs& args) {
  Clear();
  const int status = ReadRouteFile(args.path, args.parallel != 0, cacheDir_, route_);
  SetMapRoute(MapLinks());
  return status;
}

void CRouteResult::Clear() {
  CRouteResultBase::Clear();
  route_ = RouteFileContent();  // the guide points take their pictures with them
}

std::vector<std::vector<POINT>> CRouteResult::MapLinks() const {
  std::vector<std::vector<POINT>> links;
  links.reserve(route_.links.size());
  for (const CRouteLink& l : route_.links) links.push_back(l.Points());
  return links;
}

int CheckRouteFile(const char* path) { return CheckFile(path); }

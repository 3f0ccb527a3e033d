// The control's route objects: what both route kinds share (drawing,
// geometric queries, simulation, the frame lists along a route).
#include "mapctrl/overlays/route/route_result.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>

#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/cache/net_access.h"
#include "mapctrl/engine/definitions/scale_table.h"
#include "mapctrl/overlays/routemaps/route_map_list.h"
#include "mapctrl/overlays/route/guide_picture.h"
#include "app/common/geometry.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/draw/dc.h"
#include "platform/text/sjis_literal.h"
#include "platform/fs/fs.h"

namespace {

}  // namespace

// The route's own map-data client and its frame list (the list holds the
// client: it is declared first, so it goes last).
struct CRouteResultBase::MapWorker {
  explicit MapWorker(const vistrel::CMapServiceTable& services)
      : net(services, NetAccessHooks{}), list(services) {}
  CNetAccess net;
  std::unique_ptr<CCacheUpdInfo> targetIndex;  // the target folder's index; outlives the list's use of it
  CRouteMapList list;
};

CRouteResultBase::CRouteResultBase() = default;

CRouteResultBase::~CRouteResultBase() {
  // The list is stopped while the client and the index it works with still exist.
  if (maps_) maps_->list.Stop();
}

void CRouteResultBase::SetWorkerInfo(const vistrel::CMapServiceTable& services, CNetAccess* net,
                                     CCacheUpdInfo* index, const CScaleTable* scales) {
  // Plain pointers that are not owned: they must stay valid as long as this object uses them.
  net_ = net, index_ = index, scales_ = scales;
  // The old list must be at rest before the next line destroys it together with its client.
  if (maps_) maps_->list.Stop();
  maps_ = std::make_unique<MapWorker>(services);
  SyncClient();
  // The new list starts on the shared index and cache folder; a target chosen earlier then moves
  // it.
  maps_->list.SetWorkerInfo(&maps_->net, index_, scales_, cacheDir_, true);
  if (!mapTarget_.empty()) ApplyMapTarget();
  // A new list knows no route, so the links already loaded are handed over.
  SetMapRoute(MapLinks());
}

void CRouteResultBase::SetMapTarget(const std::string& folder, uint32_t limit) {
  // The cache folder itself counts as no target, with or without a closing slash, so it keeps
  // using the shared index.
  const std::string target = folder.empty() || plat::fs::WithSlash(folder) == plat::fs::WithSlash(cacheDir_)
                                 ? std::string()
                                 : plat::fs::WithSlash(folder);
  // An unchanged target returns before the list is paused. The limit is compared too, since a new
  // one needs the index set up again.
  if (target == mapTarget_ && limit == mapTargetLimit_) return;
  mapTarget_ = target;
  mapTargetLimit_ = limit;
  // Without a worker the choice is only remembered; SetWorkerInfo applies it later.
  if (maps_) ApplyMapTarget();
}

void CRouteResultBase::ApplyMapTarget() {
  maps_->list.Pause();  // the calls under way finish against the old target
  // The old index lives until this function returns, when the list has already been given another.
  // Freeing it sooner would leave the list with a dangling pointer.
  std::unique_ptr<CCacheUpdInfo> old = std::move(maps_->targetIndex);
  if (mapTarget_.empty()) {
    maps_->list.SetWorkerInfo(&maps_->net, index_, scales_, cacheDir_, true);
  } else {
    // A target folder gets an index of its own, filled from that folder and limited before the
    // list sees it.
    auto index = std::make_unique<CCacheUpdInfo>();
    index->SetFolder(mapTarget_);
    index->Load();
    index->SetLimit(mapTargetLimit_);
    maps_->targetIndex = std::move(index);
    maps_->list.SetWorkerInfo(&maps_->net, maps_->targetIndex.get(), scales_, mapTarget_, true);
  }
  // Brings the client into line with the new choice of folder.
  SyncClient();
}

void CRouteResultBase::SetCacheDir(const std::string& folder) {
  if (folder == cacheDir_) return;
  cacheDir_ = folder;
  if (!maps_ || !mapTarget_.empty()) return;  // a target keeps the list where it is
  // The fetches under way finish in the old folder before the list moves.
  maps_->list.Pause();
  maps_->list.SetWorkerInfo(&maps_->net, index_, scales_, cacheDir_, true);
}

void CRouteResultBase::Clear() {
  // An empty route leaves the list no links of the old one to work on.
  SetMapRoute({});
  ResetSimulation();
}

void CRouteResultBase::ResetSimulation() {
  simDistance_ = 0;
  simLon_ = simLat_ = 0;
  simHeading_ = 0;
}

std::vector<std::vector<POINT>> CRouteResultBase::MapLinks() const {
  std::vector<std::vector<POINT>> links;
  links.reserve(static_cast<std::size_t>(LinkCount()));
  // Points are copied, so the result does not depend on later changes to the links. A link without
  // points keeps an empty entry.
  for (int i = 0; i < LinkCount(); ++i) links.push_back(LinkAt(i).Points());
  return links;
}

void CRouteResultBase::SetMapRoute(const std::vector<std::vector<POINT>>& links) {
  // Without a worker nothing is lost: SetWorkerInfo passes the links on when it makes one.
  if (maps_) maps_->list.SetRoute(links);
}

bool CRouteResultBase::SyncClient() {
  if (!maps_) return false;
  // Copied anew for every map call, so changed settings of the control's client take effect. The
  // target folder is set after the copy so that the copied settings cannot replace it.
  if (net_ != nullptr) maps_->net.CopySettingsFrom(*net_);
  // Blocks fetched for a target folder are written there.
  if (!mapTarget_.empty()) maps_->net.SetCacheDir(mapTarget_.c_str());
  return true;
}

void CRouteResultBase::SetStopFlag(int stop) {
  if (!maps_) return;
  if (stop != 0)
    maps_->list.RequestStop();
  else
    maps_->list.ClearStop();
}

CRouteResultBase::MapCall CRouteResultBase::BeginMapCall() {
  // Without a worker the call stays empty, and each of its methods answers kRouteMapStopped.
  MapCall call;
  if (!SyncClient()) return call;
  call.list_ = &maps_->list;
  // Shared by copies of the call, so the running mark lasts until the last copy is gone.
  call.running_ = std::make_shared<CRouteMapList::Running>(maps_->list);
  return call;
}

int CRouteResultBase::MapCall::ListFrames(char kind, int onlyStartEnd) {
  if (list_ == nullptr) return kRouteMapStopped;
  return onlyStartEnd != 0 ? list_->ListEndFrames(kind, 1) : list_->ListRouteFrames(kind, 1);
}

int CRouteResultBase::MapCall::GetMapList(std::vector<int32_t>& entries) {
  // Emptied first, so a failed call leaves no old entries behind.
  entries.clear();
  if (list_ == nullptr) return kRouteMapStopped;
  int32_t total = 0;
  if (const int status = list_->GetMapList(&total); status != 0) return status;
  const std::vector<tagSROUTEMAPITEM> items = list_->Items();
  // The items are copied as raw memory, three numbers each; a changed struct stops the build here.
  // Two items give six entries.
  static_assert(sizeof(tagSROUTEMAPITEM) == 3 * sizeof(int32_t));
  entries.resize(items.size() * 3);
  if (!items.empty()) std::memcpy(entries.data(), items.data(), items.size() * sizeof(tagSROUTEMAPITEM));
  return 0;
}

int CRouteResultBase::MapCall::GetMapData(char kind, int zx, int zy, int block, uint32_t* size, std::string* path) {
  if (list_ == nullptr) return kRouteMapStopped;
  return list_->GetMapData(kind, zx, zy, block, size, path);
}


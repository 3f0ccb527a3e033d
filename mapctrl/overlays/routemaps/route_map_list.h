// The map blocks along a route: lists the blocks (4 x 4 sub-blocks of a
// frame) of one map kind around a route's ends or along the whole route,
// asks the map server for their sizes (service 80 of the endpoint table),
// and fetches one listed block into the map cache, so that the route can
// be followed offline. The car and the pedestrian route each own one.
//
// Ownership: the list works on its own copy of the route's points
// (SetRoute); the map-data client, the cache index, the scale table and
// the endpoint table are the owner's and must outlive the list. The cache
// index locks itself; frames are fetched and rewritten through the area
// download's worker, under the frame guard in its lock order (download
// hold before frame-file hold, no frame file held across a request).
//
// Threading: the host's download threads call ListEndFrames,
// ListRouteFrames, GetMapList and GetMapData (one list at a time per
// thread; several threads may fetch blocks at once); any thread may call
// RequestStop. Stop (also run by SetRoute and the destructor) asks the
// running calls to end and waits until every one has returned: no call
// outlives the route. The calls test the stop flag before each step, and a
// list whose client belongs to it alone (SetWorkerInfo's cancelOnStop) has
// its requests under way cancelled. Lock: mutex_ guards the route, the
// list and the running count; it is never held across a request or a
// frame guard wait.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mapctrl/engine/download/area_download_worker.h"
#include "platform/draw/geometry_types.h"

class CNetAccess;
class CCacheUpdInfo;
class CScaleTable;

// One listed block, 12 bytes as the host's array holds it.
struct tagSROUTEMAPITEM {
  char kind = 0;
  uint8_t padding = 0;
  uint16_t zx = 0, zy = 0;
  uint16_t block = 0;  // 1-16
  int32_t size = 0;    // bytes, set by GetMapList
};
static_assert(sizeof(tagSROUTEMAPITEM) == 12);

inline constexpr int kRouteMapStopped = 5;  // no route, a stop, a missing argument or an unusable answer
inline constexpr int kRouteMapListService = 80;

class CRouteMapList {
 public:
  explicit CRouteMapList(const vistrel::CMapServiceTable& services);
  ~CRouteMapList();
  CRouteMapList(const CRouteMapList&) = delete;
  CRouteMapList& operator=(const CRouteMapList&) = delete;

  // cancelOnStop: the client serves this list alone, so Stop may cancel
  // its requests. Not while a call runs.
  void SetWorkerInfo(CNetAccess* client, CCacheUpdInfo* index, const CScaleTable* scales,
                     const std::string& cacheFolder, bool cancelOnStop = false);

  // Stops, then takes a copy of the links' points (each link its polyline).
  // An empty route forgets the route.
  void SetRoute(const std::vector<std::vector<POINT>>& links);
  // Asks the running calls to end (any thread); the flag stays until
  // ClearStop, and the calls started meanwhile end with kRouteMapStopped.
  void RequestStop();
  void ClearStop();
  // Stops and waits for the running calls, keeping the route and the list;
  // then clears the stop flag. Not from a call of this list.
  void Pause();
  void Stop();

  // 0, or kRouteMapStopped without a route or when stopped.
  int ListEndFrames(char kind, int dropCached);
  int ListRouteFrames(char kind, int dropCached);
  // Sizes of the listed blocks from the server; drops those it does not
  // know. 0 with the total bytes, kRouteMapStopped, or the client's code.
  int GetMapList(int32_t* total);
  // Fetches block (1-16) of a frame into the cache. 0 (also when the cache
  // already has it), kRouteMapStopped, or the client's or file code.
  int GetMapData(char kind, int zx, int zy, int block, uint32_t* size, std::string* path);

  std::vector<tagSROUTEMAPITEM> Items() const;

  // Counts a call as running while it lives: Stop and Pause wait for it.
  // Taken where a caller picks this list for calls that another thread
  // makes, so that the list, its client and its index stay until they end.
  class Running {
   public:
    explicit Running(CRouteMapList& list);
    ~Running();
    Running(const Running&) = delete;
    Running& operator=(const Running&) = delete;

   private:
    CRouteMapList& list_;
  };

 private:
  struct Route {
    std::vector<std::vector<POINT>> links;
  };

  std::shared_ptr<const Route> CurrentRoute() const;
  bool Halted(const Route* route) const;
  int List(char kind, int dropCached, bool wholeRoute);
  int MakeListUrl(const std::vector<tagSROUTEMAPITEM>& items, char kind, int first, int last, bool force,
                  std::string& url) const;

  const vistrel::CMapServiceTable& services_;
  CNetAccess* client_ = nullptr;
  CCacheUpdInfo* index_ = nullptr;
  const CScaleTable* scales_ = nullptr;
  bool cancelOnStop_ = false;
  CDownloadWorker fetcher_;

  std::atomic<int> stop_{0};
  mutable std::mutex mutex_;  // guards route_, items_, running_
  std::condition_variable idle_;
  std::shared_ptr<const Route> route_;
  std::vector<tagSROUTEMAPITEM> items_;
  int running_ = 0;
};

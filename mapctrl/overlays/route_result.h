// The route objects of the map control: the car route CRouteResult (the
// base route and up to two parallel routes) and the pedestrian route
// CPRouteResult, both behind CRouteResultBase, the operations the control
// reaches through a route slot, plus the car-only operations.
//
// The car route reads its file through the route file reader (header,
// links and, for the base route, guide points), and every route
// lists and fetches the map blocks along it through a CRouteMapList of its
// own. The rest are still the control's stand-ins: nothing is drawn and
// each query gives its "no route" answer (nothing found, no rectangle, no
// guide point); the pedestrian route's LoadFile checks only the path (5
// null, 6 missing, 2 unreadable, 3 content not read).
//
// Frames along a route: SetWorkerInfo gives the route the control's
// endpoint table, the engine's map-data client, cache index and scale
// table. The route's list fetches through a map-data client of its own,
// which takes the engine client's server, identities and usable-map list
// before each call, so that a stop cancels the route's requests and never
// the live map's. The list keeps its own copy of the route's points; a new
// route, Clear and the destructor stop it and wait for its running calls.
//
// Threading: GUI thread only, except ListFrames, GetMapList and GetMapData,
// which the host's download threads call, and SetStopFlag, which any
// thread may call to end them early.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapctrl/engine/marks/overlay_view.h"
#include "mapctrl/overlays/route/route_file.h"
#include "platform/draw/geometry_types.h"

namespace plat::draw {
class DC;
}
class CNetAccess;
class CCacheUpdInfo;
class CScaleTable;
namespace vistrel {
class CMapServiceTable;
}

inline constexpr COLORREF kNoRouteColour = 0xFFFFFFFF;

// Line, toll-section and simulation colours of a route and the colours of
// its result box; kNoRouteColour: not drawn or not used.
struct RouteColours {
  COLORREF line = kNoRouteColour, toll = kNoRouteColour, sim = kNoRouteColour;
  COLORREF boxEdge = kNoRouteColour, boxBack = kNoRouteColour;
};

// The position at a distance along a route and the next crossing.
struct RouteSimInfo {
  int32_t lon = 0, lat = 0;
  int32_t nextCrossDist = 0, nextCrossNo = 0, nextCrossType = 0;
  std::string nextCrossDesc;
};

class CRouteResultBase {
 public:
  CRouteResultBase();
  virtual ~CRouteResultBase();  // stops the frame list and waits for its calls
  CRouteResultBase(const CRouteResultBase&) = delete;
  CRouteResultBase& operator=(const CRouteResultBase&) = delete;

  // The map cache folder the route's frames are fetched into.
  virtual void SetCacheDir(const std::string& folder);
  // The endpoint table, the engine's map-data client, the cache index and
  // the scale table the route uses to list and fetch frames along it; all
  // must outlive the route. GUI thread, while no frame call runs.
  void SetWorkerInfo(const vistrel::CMapServiceTable& services, CNetAccess* net, CCacheUpdInfo* index,
                     const CScaleTable* scales);
  virtual void SetColours(const RouteColours& colours) { colours_ = colours; }
  // Drops the route; its frame list stops and forgets it.
  virtual void Clear();
  virtual bool IsEmpty() const { return true; }

  virtual void Draw(plat::draw::DC&, const OverlayView&, int /*highlight*/, int /*execMode*/, int /*grey*/,
                    double /*mx*/, double /*my*/, int32_t /*simDistance*/) {}
  // Toll, length in metres and minutes. 0 when filled.
  virtual int GetRouteInfo(int32_t* cost, int32_t* length, int32_t* minutes) {
    if (cost) *cost = 0;
    if (length) *length = 0;
    if (minutes) *minutes = 0;
    return 0;
  }
  // Nonzero when the route's bounding rectangle was filled.
  virtual int GetRouteRect(RECT*) { return 0; }
  virtual int IsNearRoute(int32_t, int32_t, const OverlayView&) { return 0; }
  // 0 when there is no route.
  virtual int GetNearestInfo(int32_t, int32_t, int32_t*, int32_t*, double*, int32_t*) { return 0; }
  virtual int GetSimInfo(int32_t, int /*findMode*/, RouteSimInfo&) { return 0; }
  // Guide point i: 0 when filled, 1 when there is none.
  virtual int GetGuideInfo(int, int32_t*, std::string*, int32_t*, int32_t*, int32_t*, int32_t*) { return 1; }
  // The route cut list file; a status whose low byte the control passes on.
  virtual int WriteCutInfo(int /*mode*/, int32_t* /*scale*/, int /*width*/, int /*height*/, const char*) { return 1; }

  // Frame lists along the route. 1 asks a running ListFrames or
  // GetMapList (and the fetches) to end early, 0 clears the request.
  void SetStopFlag(int stop);
  // Collects the frames of a kind that the cache lacks around the start and
  // end (onlyStartEnd) or along the whole route; 0 on success, 5 without a
  // route, when stopped or before SetWorkerInfo.
  int ListFrames(char kind, int onlyStartEnd);
  // The server's sizes of the collected frames: the list, each item 12
  // bytes (tagSROUTEMAPITEM) as three 32-bit values; 0 on success.
  int GetMapList(std::vector<int32_t>& entries);
  // Fetches one block of a listed frame into the cache; 0 on success.
  int GetMapData(char kind, int zx, int zy, int block, uint32_t* size, std::string* path);

 protected:
  // Hands the frame list a copy of the route's links (each its points); an
  // empty route stops the list and forgets the route.
  void SetMapRoute(const std::vector<std::vector<POINT>>& links);
  // The links' points of the route as loaded.
  virtual std::vector<std::vector<POINT>> MapLinks() const { return {}; }

  std::string cacheDir_;
  RouteColours colours_;

 private:
  struct MapWorker;
  // The engine's client before each frame call: the route's client takes
  // its settings. False before SetWorkerInfo.
  bool SyncClient();

  CNetAccess* net_ = nullptr;
  CCacheUpdInfo* index_ = nullptr;
  const CScaleTable* scales_ = nullptr;
  std::unique_ptr<MapWorker> maps_;
};

// What CRouteResult::LoadFile reads.
struct RouteLoadArgs {
  const char* path = nullptr;
  int parallel = 0;  // 1 for a parallel route
  int basis = 0;     // the basis flag
  int32_t minutes = 0;
  int32_t basisValue = 0;
};

// Checks a route file's path as the pedestrian route's LoadFile does: 5
// null, 6 missing, 2 unreadable, else 3 (the stand-in reads no content).
int CheckRouteFile(const char* path);

class CRouteResult : public CRouteResultBase {
 public:
  // Reads the route file (the guide points only for the base route, whose
  // pictures go under the cache folder and the file's folder) and hands
  // the links to the frame list. 0; 5 null path, 6 missing, 2 unreadable
  // or not a route file (nothing kept); a junction picture that could not
  // be written gives its status with the route kept.
  int LoadFile(const RouteLoadArgs& args);
  void Clear() override;
  bool IsEmpty() const override { return route_.links.empty(); }
  // The route as read.
  const RouteFileContent& Content() const { return route_; }

  // The result box at a position; rect receives its rectangle.
  void DrawInfoBox(plat::draw::DC&, POINT, int /*translucent*/, double /*mx*/, double /*my*/, RECT* rect) {
    if (rect) *rect = RECT{};
  }
  // Guide pictures into a DC rectangle: 0 when drawn.
  int DrawCrossPoint(plat::draw::DC&, const RECT&, int, double, int32_t, double) { return 1; }
  int DrawJCT(plat::draw::DC&, const RECT&, int, int, int32_t) { return 1; }
  int DrawRouteGuide(plat::draw::DC&, const RECT&, int, int, int32_t, int /*execMode*/) { return 1; }
  // 1 when a crossing or junction mark lies at the position.
  int SearchCrossPoint(int32_t, int32_t, const OverlayView&, int /*execMode*/, int32_t*, int32_t*) { return 0; }
  int GetTollInfo(int, std::string*, std::string*, int32_t*, int32_t*, int32_t*) { return 0; }
  int GetSaPaDataSize(int, int32_t*, int32_t*) { return 0; }
  int GetSaPaData(int, std::string*, int32_t*) { return 0; }
  bool GetGuideInformation(int, int, int32_t*, std::string*, std::string*, int32_t*, int32_t*) { return false; }

 protected:
  std::vector<std::vector<POINT>> MapLinks() const override;

 private:
  RouteFileContent route_;
};

class CPRouteResult : public CRouteResultBase {
 public:
  int LoadFile(const char* path) {
    Clear();
    return CheckRouteFile(path);
  }
};

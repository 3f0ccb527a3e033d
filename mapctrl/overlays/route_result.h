// The route objects of the map control: the car route CRouteResult (the
// base route and up to two parallel routes) and the pedestrian route
// CPRouteResult, both behind CRouteResultBase, the operations the control
// reaches through a route slot, plus the car-only operations.
//
// These are the control's stand-ins until the route layer is built: every
// route stays empty, so each query gives its "no route" answer (nothing
// drawn, nothing found, no rectangle, no guide point) and LoadFile checks
// only the path (5 null, 6 missing, 2 unreadable, 3 content not read).
//
// Threading: GUI thread only (the control's members and its painting).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "mapctrl/engine/marks/overlay_view.h"
#include "platform/draw/geometry_types.h"

namespace plat::draw {
class DC;
}
class CNetAccess;
class CCacheUpdInfo;
class CScaleTable;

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
  virtual ~CRouteResultBase() = default;

  // The map cache folder, the map-server client, the cache index and the
  // scale table the route uses to list and fetch frames along it.
  virtual void SetCacheDir(const std::string& folder) { cacheDir_ = folder; }
  void SetWorkerInfo(CNetAccess* net, CCacheUpdInfo* index, const CScaleTable* scales) {
    net_ = net, index_ = index, scales_ = scales;
  }
  virtual void SetColours(const RouteColours& colours) { colours_ = colours; }
  virtual void Clear() {}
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

  // Frame lists along the route (its map-list object).
  void SetStopFlag(int stop) { stop_ = stop; }
  // Collects the frames of a kind around the start and end (onlyStartEnd)
  // or along the whole route; 0 on success.
  virtual int ListFrames(char /*kind*/, int /*onlyStartEnd*/) { return 0; }
  // The server's list of the collected frames, three 32-bit values each; 0 on success.
  virtual int GetMapList(std::vector<int32_t>& entries) {
    entries.clear();
    return 0;
  }
  // Fetches one block of a listed frame into the cache; 0 on success.
  virtual int GetMapData(char, int, int, int, uint32_t*, std::string*) { return 1; }

 protected:
  std::string cacheDir_;
  RouteColours colours_;
  CNetAccess* net_ = nullptr;
  CCacheUpdInfo* index_ = nullptr;
  const CScaleTable* scales_ = nullptr;
  int stop_ = 0;
};

// What CRouteResult::LoadFile reads.
struct RouteLoadArgs {
  const char* path = nullptr;
  int parallel = 0;  // 1 for a parallel route
  int basis = 0;     // the basis flag
  int32_t minutes = 0;
  int32_t basisValue = 0;
};

// Checks a route file's path as both LoadFile members do: 5 null, 6
// missing, 2 unreadable, else 3 (the stand-in reads no content).
int CheckRouteFile(const char* path);

class CRouteResult : public CRouteResultBase {
 public:
  int LoadFile(const RouteLoadArgs& args) {
    Clear();
    return CheckRouteFile(args.path);
  }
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
};

class CPRouteResult : public CRouteResultBase {
 public:
  int LoadFile(const char* path) {
    Clear();
    return CheckRouteFile(path);
  }
};

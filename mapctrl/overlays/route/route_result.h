// The route objects of the map control: the car route CRouteResult (the
// base route and up to two parallel routes) and the pedestrian route
// CPRouteResult, both behind CRouteResultBase, the operations the control
// reaches through a route slot, plus the car-only operations.
//
// The car route reads "RouteResult.dat" through the route file reader
// (header, links and, for the base route, guide points), the pedestrian
// route "PRouteResult.dat" through its own reader; both check every count
// and offset against the file. The base class holds what both kinds share:
// drawing the links with the passed part of a simulation, the cut arrows
// and the position marker, the geometric queries (rectangle, hit test,
// nearest point, position at a distance) and the cut list file. Every
// route lists and fetches the map blocks along it through a CRouteMapList
// of its own.
//
// Frames along a route: SetWorkerInfo gives the route the control's
// endpoint table, the engine's map-data client, cache index and scale
// table. The route's list fetches through a map-data client of its own,
// which takes the engine client's server, identities and usable-map list
// before each call, so that a stop cancels the route's requests and never
// the live map's. The list keeps its own copy of the route's points; a new
// route, Clear and the destructor stop it and wait for its running calls.
//
// Threading: GUI thread only, except SetStopFlag, which any thread may call
// to end the frame calls early, and the steps of a MapCall. A download
// thread takes its MapCall on the GUI thread (BeginMapCall) and runs the
// call's requests on its own, so that a slow server holds up no window.
// ListFrames, GetMapList and GetMapData take and run a MapCall at once, on
// a thread where nothing changes the route meanwhile.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "mapctrl/engine/marks/overlay_view.h"
#include "mapctrl/overlays/route/pedestrian_route_file.h"
#include "mapctrl/overlays/route/route_file.h"
#include "platform/draw/geometry_types.h"

namespace plat::draw {
class DC;
}
class CNetAccess;
class CCacheUpdInfo;
class CIconImageStore;
class CRouteMapList;
class CSymbolSet;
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
  // Another folder that the frame list judges against and fetches into,
  // with a cache index of its own limited to limit bytes, so that a
  // download into it never re-points the map's own cache; an empty folder
  // or the cache folder itself gives back the map's cache and index. GUI
  // thread; waits for the frame calls under way.
  void SetMapTarget(const std::string& folder, uint32_t limit);
  // The endpoint table, the engine's map-data client, the cache index and
  // the scale table the route uses to list and fetch frames along it; all
  // must outlive the route. GUI thread, while no frame call runs.
  void SetWorkerInfo(const vistrel::CMapServiceTable& services, CNetAccess* net, CCacheUpdInfo* index,
                     const CScaleTable* scales);
  virtual void SetColours(const RouteColours& colours) { colours_ = colours; }
  // The icon store the route's icons on the map come from (guide icons of a
  // car route, attribute icons of a pedestrian route); it must outlive the
  // route. Without one no icon is drawn and no attribute caption is known.
  void SetIconStore(const CIconImageStore* icons) { icons_ = icons; }
  // Drops the route; its frame list stops and forgets it.
  virtual void Clear();
  bool IsEmpty() const { return LinkCount() == 0; }

  // Draws the route over the view: the links (pen 5, 3 with highlight 1, 7
  // with highlight 2, times mx), the passed part of a simulation (execMode
  // 0x80 or 0x200), the cut arrows at cutDistance (execMode 0x80000), the
  // route's icons and the position marker (0x80).
  void Draw(plat::draw::DC& dc, const OverlayView& view, int highlight, int execMode, int grey, double mx,
                    double my, int32_t cutDistance);
  // Toll in yen, length in metres and minutes; untouched without links. 0.
  virtual int GetRouteInfo(int32_t* cost, int32_t* length, int32_t* minutes) = 0;
  // The rectangle of all shape points: left = west, top = north. 1, 0
  // without links.
  int GetRouteRect(RECT* rect);
  // 1 when the position lies less than 10 pixels from the route in the view.
  int IsNearRoute(int32_t lon, int32_t lat, const OverlayView& view);
  // The nearest point of the route; distance (metres), and fromStart
  // (metres along the route). 1, 0 without links or a required output.
  int GetNearestInfo(int32_t lon, int32_t lat, int32_t* nearLon, int32_t* nearLat, double* distance,
                     int32_t* fromStart);
  // The simulated position at a distance (clamped to the route) and, for a
  // car route, the next guide. 1 when the position was found.
  virtual int GetSimInfo(int32_t distance, int findMode, RouteSimInfo& info);
  // Guide list entry n: n when found, the number of entries for n < 0, -1
  // beyond the list.
  virtual int GetGuideInfo(int n, int32_t* kind, std::string* text, int32_t* lon, int32_t* lat, int32_t* distance,
                           int32_t* icon) = 0;
  // The cut list file "RouteCutInfo.dat" (mode >= 0 or -1) or the guide
  // point list (mode -2, -3). 1 written, 0 failed or refused arguments.
  int WriteCutInfo(int mode, int32_t* scale, int width, int height, const char* path);

  // Metres from the start to link i; -1 out of range.
  int32_t GetDistanceToLink(int i) const;
  // The position, link, shape index and heading (degrees, 0 north,
  // clockwise) at a distance along the route. 1 when found.
  int GetPositionAtDistance(int32_t distance, int32_t* lon, int32_t* lat, int* link, int* shapeIndex,
                            double* fromLink, double* heading);
  int32_t SimDistance() const { return simDistance_; }

  // Frame lists along the route. 1 asks a running ListFrames or
  // GetMapList (and the fetches) to end early, 0 clears the request.
  void SetStopFlag(int stop);

  // One frame call of the route's list: taken on the GUI thread, which
  // brings the route's client up to date and picks the list (of the target
  // or of the map's cache); from then on it counts as running, so that a
  // new route, target or cache folder, Clear and the destructor ask it to
  // end and wait for it. Its steps run on one thread of the caller's
  // choice; before SetWorkerInfo each answers 5.
  class MapCall {
   public:
    // Collects the frames of a kind that the cache lacks around the start
    // and end (onlyStartEnd) or along the whole route; 0 on success, 5
    // without a route or when stopped.
    int ListFrames(char kind, int onlyStartEnd);
    // The server's sizes of the collected frames: the list, each item 12
    // bytes (tagSROUTEMAPITEM) as three 32-bit values; 0 on success.
    int GetMapList(std::vector<int32_t>& entries);
    // Fetches one block of a listed frame into the cache; 0 on success.
    int GetMapData(char kind, int zx, int zy, int block, uint32_t* size, std::string* path);

   private:
    friend class CRouteResultBase;
    CRouteMapList* list_ = nullptr;
    std::shared_ptr<void> running_;
  };
  MapCall BeginMapCall();
  // The steps of a MapCall taken for them alone.
  int ListFrames(char kind, int onlyStartEnd) { return BeginMapCall().ListFrames(kind, onlyStartEnd); }
  int GetMapList(std::vector<int32_t>& entries) { return BeginMapCall().GetMapList(entries); }
  int GetMapData(char kind, int zx, int zy, int block, uint32_t* size, std::string* path) {
    return BeginMapCall().GetMapData(kind, zx, zy, block, size, path);
  }

 protected:
  // The links of the route in driving order.
  virtual int LinkCount() const = 0;
  virtual CRouteLineBase& LinkAt(int i) = 0;
  const CRouteLineBase& LinkAt(int i) const { return const_cast<CRouteResultBase*>(this)->LinkAt(i); }
  // The route length used to clamp a simulation.
  virtual int32_t RouteLength() const;
  // The road class of link i (picks the scale of a cut), and how many
  // classes the caller's scale table must hold.
  virtual int LinkClass(int i) const = 0;
  virtual int ClassCount() const = 0;
  // Rows of the guide point list: the links whose first point is listed
  // (link 0 and the destination are added by the writer).
  virtual bool ListsGuidePoint(int i) const = 0;
  // Position marker colour.
  virtual COLORREF MarkerColour() const = 0;
  // The route's icons over its links, drawn after the links.
  virtual void DrawIcons(plat::draw::DC& /*dc*/, const OverlayView& /*view*/, int /*execMode*/, int /*grey*/,
                         double /*mx*/, double /*my*/) {}
  // Heading (degrees, 0 north, clockwise) of the shape segment at point k of link i.
  double GetHeadingAt(int link, int k) const;

  // Hands the frame list a copy of the route's links (each its points); an
  // empty route stops the list and forgets it.
  void SetMapRoute(const std::vector<std::vector<POINT>>& links);
  std::vector<std::vector<POINT>> MapLinks() const;
  void ResetSimulation();

  std::string cacheDir_;
  RouteColours colours_;
  const CIconImageStore* icons_ = nullptr;
  int32_t simDistance_ = 0;
  int32_t simLon_ = 0, simLat_ = 0;
  double simHeading_ = 0;

 private:
  struct MapWorker;
  // The engine's client before each frame call: the route's client takes
  // its settings. False before SetWorkerInfo.
  bool SyncClient();
  // Points the frame list at the target folder or at the map's cache.
  void ApplyMapTarget();
  void DrawCutArrows(plat::draw::DC& dc, const OverlayView& view, int32_t cutDistance, int grey);
  int WriteCentreList(int mode, const int32_t* scale, int width, int height, const char* path);
  int WriteGuidePointList(int mode, const int32_t* scale, const char* path);

  CNetAccess* net_ = nullptr;
  CCacheUpdInfo* index_ = nullptr;
  const CScaleTable* scales_ = nullptr;
  std::unique_ptr<MapWorker> maps_;
  std::string mapTarget_;  // empty: the map's cache
  uint32_t mapTargetLimit_ = 0;
};

// What CRouteResult::LoadFile reads.
struct RouteLoadArgs {
  const char* path = nullptr;
  int parallel = 0;  // 1 for a parallel route
  int basis = 0;     // the basis flag: 1 sets departure and arrival from minutes
  int32_t minutes = 0;
  int32_t basisValue = 0;  // 0: minutes is the departure, 1: the arrival
};

class CRouteResult : public CRouteResultBase {
 public:
  // Reads the route file (the guide points only for the base route, whose
  // pictures go under the cache folder and the file's folder) and hands
  // the links to the frame list. 0; 5 null path, 6 missing, 2 unreadable
  // or not a route file (nothing kept); a junction picture that could not
  // be written gives its status with the route kept.
  int LoadFile(const RouteLoadArgs& args);
  void Clear() override;
  // The route as read.
  const RouteFileContent& Content() const { return route_; }
  int32_t Departure() const { return departure_; }
  int32_t Arrival() const { return arrival_; }

  int GetRouteInfo(int32_t* cost, int32_t* length, int32_t* minutes) override;
  int GetSimInfo(int32_t distance, int findMode, RouteSimInfo& info) override;
  int GetGuideInfo(int n, int32_t* kind, std::string* text, int32_t* lon, int32_t* lat, int32_t* distance,
                   int32_t* icon) override;

  // The result box with its right edge offset.x * mx left of the window's
  // right edge and its top offset.y * my below its top, its colours through
  // the colour mode (1 grey); translucent ANDs it onto the map. rect
  // receives its rectangle (empty when departure or arrival is unknown).
  void DrawInfoBox(plat::draw::DC& dc, const RECT& window, POINT offset, int colourMode, double mx, double my,
                   int translucent, RECT* rect);
  // The map symbols the enlarged crossing's road labels and landmarks are
  // drawn with; it must outlive the route. Without one they are left out.
  void SetSymbols(const CSymbolSet* symbols) { symbols_ = symbols; }
  // Guide pictures into a DC rectangle: 0 drawn, 14 no such guide point.
  int DrawCrossPoint(plat::draw::DC& dc, const RECT& rect, int link, double angle, int32_t simDistance, double tilt);
  int DrawJCT(plat::draw::DC& dc, const RECT& rect, int link, int drawArrow, int32_t simDistance);
  int DrawRouteGuide(plat::draw::DC& dc, const RECT& rect, int link, int drawArrow, int32_t simDistance,
                     int execMode);
  // 1 when a crossing or junction mark lies at the position.
  int SearchCrossPoint(int32_t lon, int32_t lat, const OverlayView& view, int execMode, int32_t* crossNo,
                       int32_t* jctNo);
  int GetTollInfo(int n, std::string* start, std::string* end, int32_t* toll, int32_t* section, int32_t* count);
  int GetSaPaDataSize(int link, int32_t* textSize, int32_t* codeCount);
  int GetSaPaData(int link, std::string* text, int32_t* codes);
  // The guide of a link for the mode bits (-1: 0x140): kind, text,
  // caption, icon and window mode. True when one was found.
  bool GetGuideInformation(int link, int flags, int32_t* kind, std::string* text, std::string* caption,
                           int32_t* icon, int32_t* windowMode);

 protected:
  int LinkCount() const override { return static_cast<int>(route_.links.size()); }
  CRouteLineBase& LinkAt(int i) override { return route_.links[static_cast<std::size_t>(i)]; }
  int LinkClass(int i) const override { return route_.links[static_cast<std::size_t>(i)].Flags() >> 12; }
  int ClassCount() const override { return 19; }
  bool ListsGuidePoint(int i) const override;
  COLORREF MarkerColour() const override { return 0xFF0000; }
  // The icon of every link whose guide for the mode bits is of kind 3 or
  // more (service area, guide pictures, enlarged crossing).
  void DrawIcons(plat::draw::DC& dc, const OverlayView& view, int execMode, int grey, double mx, double my) override;

 private:
  const CRouteGuidePoint* FindGuide(int link, bool (*match)(const CRouteGuidePoint&)) const;

  RouteFileContent route_;
  int32_t departure_ = -1, arrival_ = -1;
  const CSymbolSet* symbols_ = nullptr;
};

class CPRouteResult : public CRouteResultBase {
 public:
  // Reads "PRouteResult.dat": 0; 5 null path, 6 missing, 2 unreadable or
  // not a pedestrian route file (nothing kept).
  int LoadFile(const char* path);
  void Clear() override;
  const PRouteFileContent& Content() const { return route_; }

  int GetRouteInfo(int32_t* cost, int32_t* length, int32_t* minutes) override;
  int GetGuideInfo(int n, int32_t* kind, std::string* text, int32_t* lon, int32_t* lat, int32_t* distance,
                   int32_t* icon) override;

 protected:
  int LinkCount() const override { return static_cast<int>(route_.links.size()); }
  CRouteLineBase& LinkAt(int i) override { return route_.links[static_cast<std::size_t>(i)]; }
  int32_t RouteLength() const override { return route_.RouteLength(); }
  int LinkClass(int i) const override { return route_.links[static_cast<std::size_t>(i)].Class(); }
  int ClassCount() const override { return 17; }
  bool ListsGuidePoint(int) const override { return true; }
  COLORREF MarkerColour() const override { return 0x00FF00; }
  // The attribute icon of every link but the first whose first point lies
  // in the view.
  void DrawIcons(plat::draw::DC& dc, const OverlayView& view, int execMode, int grey, double mx, double my) override;

 private:
  // The 0-based cell of link i's attribute icon; -1 when the set has none.
  int AttributeCell(int i) const;

  PRouteFileContent route_;
};

// The route windows (the route search and condition pages, the route
// palette) as the main frame and the map view reach them. GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/service/route_request_cond.h"

struct tagSREGROUTEDATA;

class CRouteFrameLinks {
 public:
  virtual ~CRouteFrameLinks() = default;

  // Keys of the main frame: while the route search page is shown, Back
  // removes its last point and Escape clears its points; false when it is
  // not shown.
  virtual bool RemoveLastRoutePoint() = 0;
  virtual bool ClearRoute() = 0;
  // Whether the route windows exist and are shown, and the route's state.
  virtual bool RouteWindowsExist() = 0;
  virtual bool IsRouteVisible() = 0;
  virtual bool IsRouteSearching() = 0;  // a search runs, or the page is not finished
  virtual bool IsRouteShown() = 0;      // a searched route is on the map
  virtual bool IsRouteSimulating() = 0;
  virtual bool HasRoutePoints() = 0;
  virtual void StopRouteSimulation() = 0;
  // Their opening and closing (with the route cleared).
  virtual void OpenRouteWindows() = 0;
  virtual void CloseRouteWindows() = 0;
  virtual void ShowRouteWindows(bool show) = 0;
  virtual void ResetRoute(int refresh) = 0;
  // Points clicked on the map, the guide point shown, and the search (car
  // or pedestrian by the chosen condition).
  virtual bool PrepareAddRoutePoint(int lon, int lat) = 0;
  virtual void RefreshRoutePoints() = 0;
  virtual void ShowRouteGuidePoint(int kind, int number) = 0;
  // A click that showed a guide point hands the focus to the guide pop-up
  // (nothing when it is not shown).
  virtual void FocusRouteGuidePopup() = 0;
  virtual void SearchRoute() = 0;
  // The search along given points (the map view's search of an imported
  // route, once the route tool is open): the points entered, the map
  // fitted to them and the search started with the condition flags.
  virtual void SearchRouteThroughPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags) = 0;
  // The route palette's "周辺地図保存": the maps along the route on display.
  virtual void DownloadRouteMaps() = 0;
  // A new cache folder: the saved-route folder under it.
  virtual void SetSavedRouteFolder(const std::string& folder) = 0;
  // Imported routes: the first becomes the route search page's points (its
  // flags plus 0x10000), the condition page refreshes its list and the
  // route palette shows the import's route list.
  virtual void ShowImportedRoutes(const tagSREGROUTEDATA& first) = 0;
  // The re-login: the route conditions' traffic options reset.
  virtual void ResetRouteTrafficOption() = 0;
  // The line came or went: the condition pane's controls (usable online
  // and idle) and the panes' buttons show it.
  virtual void RefreshRouteControls() = 0;
};

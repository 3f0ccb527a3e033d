// A recording double of the route windows (CRouteFrameLinks): they answer
// with the flags below and record each opening, closing and request.
#pragma once

#include <string>
#include <vector>

#include "app/frame/links/route_frame_links.h"
#include "tests/support/links/call_log.h"

namespace linkstest {

// Keeps route state in public flags that a test sets beforehand, and sends the requests it records
// to the call log through Call, Switch and Key. Opening and closing the windows also move
// routeVisible, so later visibility answers follow from earlier requests. The virtual bases let
// one object combine several of these doubles around a single CallLog.
class RecordingRouteLinks : public virtual CRouteFrameLinks, public virtual CallLog {
 public:
  bool routeVisible = false, routeSearching = false, routeDone = false;
  bool routeShown = false;    // the route search page shown for the keys (Back, Escape)

  bool RemoveLastRoutePoint() override { return Key("route-back"); }
  bool ClearRoute() override { return Key("route-clear"); }
  bool RouteWindowsExist() override { return routeVisible; }
  bool IsRouteVisible() override { return routeVisible; }
  bool IsRouteSearching() override { return routeSearching; }
  // Answers from routeDone; routeShown has no part here and only decides what Key does.
  bool IsRouteShown() override { return routeDone; }
  bool IsRouteSimulating() override { return false; }
  bool HasRoutePoints() override { return false; }
  void StopRouteSimulation() override {}
  void OpenRouteWindows() override {
    routeVisible = true;
    Call("route-open");
  }
  void CloseRouteWindows() override {
    routeVisible = false;
    Call("route-close");
  }
  // Recorded only: routeVisible keeps its value, so hiding the windows does not count as closing
  // them.
  void ShowRouteWindows(bool show) override { Switch("route-windows", show); }
  void ResetRoute(int refresh) override { Call("route-reset-" + std::to_string(refresh)); }
  bool PrepareAddRoutePoint(int, int) override { return false; }
  void RefreshRoutePoints() override {}
  // Three points with flags 2 record "route-points-3-2"; the coordinates themselves are not kept.
  void SearchRouteThroughPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags) override {
    Call("route-points-" + std::to_string(points.size()) + "-" + std::to_string(flags));
  }
  void ShowRouteGuidePoint(int kind, int number) override {
    Call("guide-" + std::to_string(kind) + "-" + std::to_string(number));
  }
  void FocusRouteGuidePopup() override { Call("guide-focus"); }
  void SearchRoute() override {}
  void DownloadRouteMaps() override {}
  void SetSavedRouteFolder(const std::string&) override {}
  void ShowImportedRoutes(const tagSREGROUTEDATA&) override {}
  void ResetRouteTrafficOption() override {}
  void RefreshRouteControls() override { Call("route-controls"); }

 private:
  // When routeShown is false, nothing is logged and the caller gets false, as if the key were not
  // taken.
  bool Key(const char* what) {
    if (routeShown) Call(what);
    return routeShown;
  }
};

}  // namespace linkstest

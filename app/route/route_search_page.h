// The route search page: the pane of the route palette that takes the
// route points from the map control's rubber band, searches car and
// walking routes with the route service, loads the answer into the map
// control in the colours of Contents.ini, and shows the route's guidance
// and toll lists. It owns the search conditions that the conditions pane
// shows (CRouteConditions) and keeps SearchRouteFlag with both speeds,
// written when its window goes.
//
// States: idle; point entry (points are added by map clicks); searching
// (the route client's worker runs; "検索中止" cancels); route shown (no new
// points). The points live in the map control only.
//
// Threading: GUI thread only. The route clients' workers only post their
// answer to this window (VornNetForPC_GetRouteInfo / _GetPRouteInfo); a
// stop marks them cancelled so that nothing comes, and the page then ends
// the search itself. The host and the settings outlive the page.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/route/route_conditions.h"
#include "app/route/saved_routes.h"
#include "app/service/route_request.h"
#include "app/ui/dialogs/stack_dlg.h"
#include "platform/controls/button.h"
#include "platform/controls/list_box.h"
#include "platform/controls/list_view.h"
#include "platform/controls/static_control.h"

class CRouteHost;
class CSettingInfo;
class CMapServiceTable;

// One entry of a guidance list.
struct RouteGuideItem {
  std::int32_t lon = 0, lat = 0, distance = 0;
  std::string genre = "A0400", subGenre = "99", icon, title, comment;
};

inline constexpr unsigned kRouteSearchTemplate = 203;

class CRouteSearchPage : public CStackDlg {
 public:
  CRouteSearchPage(HWND parent, CSettingInfo& settings, const CMapServiceTable& services, CRouteHost& host);
  ~CRouteSearchPage() override;

  // Creates the page folded, as a child of the parent, at rect's top left corner.
  bool Create(const RECT& rect);
  // Folding to the caption row: 0 toggles, 1 and -1 fold.
  void ToggleFold(int how);
  bool IsFolded() const;

  CRouteConditions& Conditions() { return conditions_; }

  // Point entry (the map view asks before a map click becomes a point).
  bool PrepareAddPoint(long lon, long lat, bool goalOnly);
  void CancelLastPoint();
  void SetRoutePoints(const std::vector<tagSROUTEPOINT>& points);
  // A route search through given points (an imported route): the route on
  // display cleared, the points entered and the map fitted to them, the
  // conditions from a settings word, then (online) the search of the travel
  // mode that word chooses. -1 without points, else 0.
  int SearchThroughPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags);
  // The car and walking clients' answer files removed.
  void DeleteResultFiles();
  // The points of the map control's rubber band.
  std::vector<tagSROUTEPOINT> RoutePoints();
  int PointCount();

  // The decide button: searches, or cancels the running search.
  void DecideOrCancel();
  bool SearchRoute();
  bool SearchPRoute();
  // One more car request at the chosen time shifted by the span: which 1
  // earlier (variant 2), 0 later (variant 3); false when refused.
  bool SearchTimeVariant(int which);
  // Back to point editing after a failed or cancelled search, points kept.
  void ReEdit();
  // The conditions pane's list buttons changed the points: entry goes on.
  void ResumePointEntry() { pointEntry_ = true; }
  void ClearRoute(bool refreshSummary);
  void UpdateControls();
  bool SaveConditions();
  bool GetSearchedConditions(tagSROUTECOND* out) const;

  // Results.
  void ShowResults();
  void SetListMode(int mode);  // 1 car, 2 walking
  void ClearLists();
  void UpdateGuideList();
  void UpdateTollList();
  // Double click of a guidance entry: centres the map on it.
  void ShowGuideItem(int index);
  // The guidance list's selection (car: the list box; walking: the list
  // view, selected and focused); -1 for none.
  int SelectedGuideIndex() const;
  void SelectGuideIndex(int index);
  // The simulation pane's two checks, saved with the conditions.
  bool intersectionView = false, guidanceView = false;

  // Export of the searched route to path: the route's name from the page
  // (or the file), the kind by the extension (".csv", ".poix"); 0 or the
  // exchange library's code. Messages as the export command shows them.
  long ExportRoute(const std::string& path, const std::string& defaultExt);
  // The save menu's export: the route formats the export settings allow,
  // the save dialog, then ExportRoute.
  void OnExport(HWND parent);

  // Saved routes: the program's list that the page saves into and opens
  // from (null: none). The route on display saved under a name (cut to the
  // title width); false when no search result is there or the store
  // refuses. A saved route shown: its stored file, or a new search with its
  // conditions when the file is missing; false when it cannot be shown.
  void SetSavedRoutes(CSavedRouteList* list) { saved_ = list; }
  CSavedRouteList* SavedRoutes() const { return saved_; }
  bool SaveShownRoute(const std::string& name);
  bool OpenSavedRoute(const tagSSAVEDROUTE* route);
  // The conditions of the saved (or imported) route on display; zero for
  // a route searched here and not saved.
  const tagSROUTECOND& CurrentConditions() const { return current_; }
  void SetCurrentConditions(const tagSROUTECOND& cond) { current_ = cond; }

  // State.
  bool IsSearching() const { return searching_; }
  bool IsRoutePresent() const { return routePresent_; }
  bool IsPointEntry() const { return pointEntry_; }
  const std::vector<std::string>& TollLines() const { return tollLines_; }
  const std::vector<RouteGuideItem>& GuideItems() const { return guideItems_; }
  int ListMode() const { return listMode_; }
  std::string routeName;  // the saved route's name; empty for an unsaved route
  // Called by UpdateControls for the panes beside the page (the conditions
  // pane's controls and point buttons).
  std::function<void()> onUpdateControls;
  // Called when the page changed the points or the conditions that the
  // conditions pane shows.
  std::function<void()> onPointsChanged, onConditionsChanged;

  // The answer handlers (also called directly to end a cancelled search).
  void OnGetRouteInfo(WPARAM code, LPARAM value);
  void OnGetPRouteInfo(WPARAM code, LPARAM length);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;

 protected:
  bool OnInitDialog() override;
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 private:
  bool StartSearch(bool car);
  void EnterBusy(bool car);
  void EndBusy();
  void FailedAnswer(int code, bool car);
  bool NextTimeVariant();
  void RequestTrafficAfterSearch();
  void ResetRoute();
  void StopClients();
  bool AnyClientBusy();
  void SetRouteMinutes(int variant);
  void ApplyListVisibility();
  void EndPointEntry();
  void RestoreConditions(const tagSROUTECOND& cond);
  void FitMapToPoints();
  void LoadRouteFile(const std::string& path, int kind, int variant);
  void FitRoute();
  std::string StorePendingResult(const std::string& resultFile);

  CSettingInfo& settings_;
  const CMapServiceTable& services_;
  CRouteHost& host_;
  CRouteConditions conditions_;
  CRouteRequest car_;
  CPRouteRequest walk_;
  bool pointEntry_ = false, cancel_ = false, routePresent_ = false, searching_ = false;
  bool carBusy_ = false, walkBusy_ = false;  // a request was accepted and its answer is due
  tagSROUTECOND current_{}, lastRequest_{};
  CSavedRouteList* saved_ = nullptr;
  tagSSAVEDROUTE pending_;  // a saved route whose file the next answer rewrites (dtno 0: none)
  std::uintptr_t busyTimer_ = 0;
  int dots_ = 0;
  int extraRequests_ = 0, variant_ = 0, minutes_ = 0;
  int listMode_ = 1;
  int unfoldedHeight_ = 0, foldedHeight_ = 0;
  std::vector<std::string> tollLines_;
  std::vector<RouteGuideItem> guideItems_;

  plat::ctl::Button fold_;
  plat::ctl::Static caption_, guideLabel_, tollLabel_, note_;
  plat::ctl::ListBox guideList_, tollList_;
  plat::ctl::ListView reportList_;
};

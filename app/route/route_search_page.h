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
#include <memory>
#include <string>
#include <vector>

#include "app/favorites/lists/mybox_list_box.h"
#include "app/route/route_conditions.h"
#include "app/route/saved_routes.h"
#include "app/service/route_request.h"
#include "app/service/mybox_records.h"
#include "app/ui/controls/grid_list.h"
#include "app/route/route_fold.h"
#include "platform/controls/button.h"
#include "platform/controls/static_control.h"

class CRouteConditionPage;
class CRouteGuidePopup;
class CRouteHost;
class CRouteSimPage;
class CSettingInfo;
class CMapServiceTable;

// One entry of a guidance list.
struct RouteGuideItem {
  std::int32_t lon = 0, lat = 0, distance = 0;
  std::string genre = "A0400", subGenre = "99", icon, title, comment;
};
// The favourite record a guidance list draws an entry from: its genre
// code (start "1", goal "2", via points "3" on), icon, title and comment.
tagSMYBOXDATA GuideRecord(const RouteGuideItem& item);

inline constexpr unsigned kRouteSearchTemplate = 203;

class CRouteSearchPage : public CFoldingPane {
 public:
  CRouteSearchPage(HWND parent, CSettingInfo& settings, const CMapServiceTable& services, CRouteHost& host);
  ~CRouteSearchPage() override;

  // Creates the page folded, as a child of the parent, at rect's top left corner.
  bool Create(const RECT& rect);
  // Folding to the caption row: 0 toggles, 1 folds when the map leaves no
  // room below the unfolded page and the simulation pane, -1 folds.
  // Unfolding without room folds the simulation pane or the conditions
  // pane (or both) when that frees enough, else nothing changes.
  void ToggleFold(int how) override;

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
  // The simulation pane and the guide pop-up beside the page (null: none):
  // a running simulation stops with the route and keeps the panes' controls
  // off; the pop-up closes when the route goes.
  void SetSimulationPanes(CRouteSimPage* sim, CRouteGuidePopup* popup) {
    simPage_ = sim;
    popup_ = popup;
  }
  // The conditions pane above the page (null: none).
  void SetConditionPane(CRouteConditionPage* pane) { conditionPage_ = pane; }
  CRouteConditionPage* ConditionPane() const { return conditionPage_; }
  CRouteSimPage* SimPane() const { return simPage_; }
  bool IsSimulating() const;
  void UpdateControls();
  bool SaveConditions();
  bool GetSearchedConditions(tagSROUTECOND* out) const;
  // The conditions of the route on display, which its export writes: a
  // saved route's own, else those of the last search; false when there
  // are none.
  bool GetShownConditions(tagSROUTECOND* out) const;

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
  // The lists, as drawn: the car guidance list (favourite rows with genre
  // icons), the toll list (grid rows) and the walking report list.
  const CMyBoxListBox& GuideList() const { return guideList_; }
  const CGridListBox& TollList() const { return tollList_; }
  const CReportListCtrl& ReportList() const { return reportList_; }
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
  void ClearGuideItems();
  // The toll lines into the toll list (each row points at its line).
  void FillTollList();
  void EndPointEntry();
  void HideGuidePopup();
  void OnGuideSelection();
  void RestoreConditions(const tagSROUTECOND& cond);
  // The travel mode switched by the program: the lists, the conditions pane
  // and the simulation's speeds follow as for the user's switch.
  void SwitchModeByProgram(route_flags::Mode mode);
  void FitMapToPoints();
  void LoadRouteFile(const std::string& path, int kind, int variant);
  void FitRoute();
  // Whether a route file loads as a route of some length (the map control
  // keeps nothing of it).
  bool RouteFileReadsWhole(const std::string& path, int kind);
  // Moves a file that does not read whole out of the way, under a name of
  // its own, and tells the user so, naming it; a file that cannot be moved
  // is left as it is (a new answer goes to a file of a new name).
  void KeepDamagedFile(const std::string& path);
  // Writes the answer in resultFile as the pending saved route's file: its
  // path, empty when there is none or it could not be written (told once).
  std::string StorePendingResult(const std::string& resultFile);

  CSettingInfo& settings_;
  const CMapServiceTable& services_;
  CRouteHost& host_;
  CRouteConditions conditions_;
  CRouteRequest car_;
  CPRouteRequest walk_;
  bool pointEntry_ = false, cancel_ = false, routePresent_ = false, searching_ = false;
  bool storeFailureTold_ = false;  // a saved route's file that could not be written was told
  bool carBusy_ = false, walkBusy_ = false;  // a request was accepted and its answer is due
  tagSROUTECOND current_{}, lastRequest_{};
  CSavedRouteList* saved_ = nullptr;
  CRouteSimPage* simPage_ = nullptr;
  CRouteConditionPage* conditionPage_ = nullptr;
  CRouteGuidePopup* popup_ = nullptr;
  tagSSAVEDROUTE pending_;  // a saved route whose file the next answer rewrites (dtno 0: none)
  std::uintptr_t busyTimer_ = 0;
  int dots_ = 0;
  int extraRequests_ = 0, variant_ = 0, minutes_ = 0;
  int listMode_ = 1;
  std::vector<std::string> tollLines_;
  std::vector<RouteGuideItem> guideItems_;
  std::vector<std::unique_ptr<tagSMYBOXDATA>> guideRecords_;  // the lists' rows point here

  plat::ctl::Button fold_;
  CFoldCaption caption_;
  plat::ctl::Static guideLabel_, tollLabel_, note_;
  CMyBoxListBox guideList_;
  CGridListBox tollList_;
  CReportListCtrl reportList_;
};

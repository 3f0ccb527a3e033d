// The route panes as the map window keeps them: the summary pane over the
// conditions pane over the route search page, created in the map window when the route tool
// opens and destroyed when it closes, and the answers the main frame's
// links need of them. GUI thread only; settings, services and host outlive
// the object.
#pragma once

#include <memory>

#include "app/favorites/imports/import_route_list_dlg.h"
#include "app/route/route_condition_page.h"
#include "app/route/route_palette.h"
#include "app/route/route_guide_popup.h"
#include "app/route/route_search_page.h"
#include "app/route/route_sim_page.h"
#include "app/route/saved_route_list_dlg.h"

class CRouteWindows final : public CSavedRouteListHost, public CImportRouteListHost {
 public:
  CRouteWindows(CSettingInfo& settings, const CMapServiceTable& services, CRouteHost& host);
  ~CRouteWindows() override;

  // The saved routes the search page saves to and opens from.
  void SetSavedRoutes(CSavedRouteList* saved) { saved_ = saved; }

  // Creates both panes as children of parent, stacked from `at` down.
  bool Open(HWND parent, POINT at);
  // Clears the route and destroys the panes (the search page writes the
  // search settings as its window goes).
  void Close();
  bool Exist() const { return search_ != nullptr; }
  bool Visible() const;
  void Show(bool show);
  // Moves the panes, keeping their sizes, so that they stand from `at`
  // down (in their parent's coordinates).
  void MoveTo(POINT at);

  CRouteSearchPage* Search() { return search_.get(); }
  CRouteConditionPage* Conditions() { return conditions_.get(); }
  CRoutePalette* Palette() { return palette_.get(); }
  CRouteSimPage* SimPage() { return sim_.get(); }
  CRouteGuidePopup* GuidePopup() { return popup_.get(); }

  // The route simulation: running, stopped (false when there is no pane),
  // and the guide pop-up for a guide point (kind -1 refresh, 0 drop).
  bool Simulating() const { return sim_ && sim_->IsRunning(); }
  bool StopSimulation() { return sim_ && sim_->StopSimulation() != 0; }
  void ShowGuidePoint(int kind, int number) {
    if (popup_) popup_->ShowGuidePoint(kind, number);
  }
  void FocusGuidePopup() {
    if (popup_ && popup_->Handle() != 0 && popup_->IsWindowVisible()) popup_->SetFocus();
  }

  // The map window's questions.
  bool PrepareAddPoint(long lon, long lat);
  void RefreshPoints();
  bool HasPoints();
  // The map's double click: the search of the travel mode chosen in the
  // conditions pane, which refuses unless points are being entered (so
  // never over a route on display or during its simulation).
  void SearchByMode();
  bool RemoveLastPoint();
  bool Clear();

  // The palette's menus: the saved-route list (the chosen route opened),
  // saving the route on display under a name; other choices go to the host.
  void OnMenuChoice(int menu, int index);
  void ShowSavedRouteList();
  // "外部ﾃﾞｰﾀから読み込む": a running simulation stopped, route files chosen
  // in the open dialog (the route formats) and imported by the main frame.
  void ImportRouteFiles();

  // CSavedRouteListHost (also the palette's "ﾙｰﾄ保存").
  int ShowMessageBox(std::string_view text, unsigned type) override;
  bool RouteShown() override { return search_ && search_->IsRoutePresent(); }
  tagSROUTECOND ShownConditions() override { return search_ ? search_->CurrentConditions() : tagSROUTECOND{}; }
  bool SaveCurrentRoute(HWND parent) override;
  void ClearShownRoute() override;
  bool ExportEnabled() override;
  void ExportRoutes(HWND parent, const std::vector<const tagSSAVEDROUTE*>& routes) override;

  // After an import that brought routes: the palette's imported route list.
  void ShowImportRouteList() {
    if (palette_) palette_->ShowImportRouteList();
  }
  // The search along given points with the condition flags, which the
  // map view runs once it made room for the route tool.
  void SearchThroughPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags);
  // CImportRouteListHost: the search along an imported route with the
  // stored route settings in car mode (through the map view, which closes
  // the map's other tools first), and saving it as a saved route without a
  // result file (it is searched when opened).
  bool IsOnline() override;
  void SearchRouteByPoints(const std::vector<tagSROUTEPOINT>& points) override;
  bool CanAddFavourite() override;
  int MaxFavourites() override;
  void StoreCounts(int* favourites, int* routes, int* positions) override;
  bool IsRouteNameUsed(const std::string& name) override { return saved_ != nullptr && saved_->IsNameUsed(name.c_str()); }
  int SaveRoute(const std::string& name, const tagSROUTECOND& cond) override;
  void DeleteRouteResults() override {
    if (search_) search_->DeleteResultFiles();
  }
  void ClearImportedRoutes() override;

 private:
  CSettingInfo& settings_;
  const CMapServiceTable& services_;
  CRouteHost& host_;
  CSavedRouteList* saved_ = nullptr;
  std::unique_ptr<CRouteSearchPage> search_;
  std::unique_ptr<CRoutePalette> palette_;
  std::unique_ptr<CRouteConditionPage> conditions_;
  std::unique_ptr<CRouteSimPage> sim_;
  std::unique_ptr<CRouteGuidePopup> popup_;
  RECT popupRect_{0, 0, 0, 0};  // the pop-up's last window rectangle
};

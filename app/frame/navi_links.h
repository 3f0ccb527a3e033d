// The program's links between the main frame and its modules: the search
// palette's part (CSearchLinks), and the members of each further module,
// which forward to that module's own object. One object for the program's
// run, created before the main frame. GUI thread only.
#pragma once

#include <memory>

#include "app/route/route_links.h"
#include "app/search/search_links.h"

class CNaviApp;
class CFavouritesModule;

class CNaviLinks final : public CSearchLinks {
 public:
  CNaviLinks();
  ~CNaviLinks() override;
  CNaviLinks(const CNaviLinks&) = delete;
  CNaviLinks& operator=(const CNaviLinks&) = delete;

  // The application whose main frame the modules work in.
  void Attach(CNaviApp& app) {
    AttachApp(&app);
    route_.Attach(app);
  }

  // The route panes (CRouteLinks).
  bool RouteWindowsExist() override { return route_.WindowsExist(); }
  bool IsRouteVisible() override { return route_.Visible(); }
  bool IsRouteSearching() override { return route_.Searching(); }
  bool IsRouteShown() override { return route_.RouteShown(); }
  bool HasRoutePoints() override { return route_.HasPoints(); }
  void OpenRouteWindows() override { route_.Open(); }
  void CloseRouteWindows() override { route_.Close(); }
  void ShowRouteWindows(bool show) override { route_.Show(show); }
  void ResetRoute(int refresh) override { route_.Reset(refresh); }
  bool PrepareAddRoutePoint(int lon, int lat) override { return route_.PrepareAddPoint(lon, lat); }
  void RefreshRoutePoints() override { route_.RefreshPoints(); }
  void SearchRoute() override { route_.Decide(); }
  bool RemoveLastRoutePoint() override { return route_.RemoveLastPoint(); }
  bool ClearRoute() override { return route_.Clear(); }

  // The favourites: the local contents store and its sync.
  void ReadLocalContents(CMainFrame& frame, const std::string& folder, const std::string& userId) override;
  void SyncFavourites(CMainFrame& frame) override;
  void SyncFavouritesAtClose(CMainFrame& frame) override;
  int RunFavouritesSync(plat::Event& stop) override;
  int SyncOverLimitCount() override;
  void EndSyncProgress(int result) override;
  bool CanAddFavourite() override;
  int OwnPositionCount() override;

 private:
  CFavouritesModule& Favourites(CMainFrame& frame);

  std::unique_ptr<CFavouritesModule> favourites_;

  CRouteLinks route_;
};

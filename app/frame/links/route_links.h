// The route panes' part of the main frame's links: the panes floating over
// the map window, opened and closed by the route tool, and the answers the
// frame and the map window need of them; also the panes' host over the
// main frame. The program's links forward their route members
// here.
//
// Ownership: one object for the program's run; the panes are created at
// the route tool's opening and destroyed at its closing or when the links
// go. GUI thread only.
#pragma once

#include <memory>

#include "app/frame/vistrel.h"
#include "app/route/map_download_job.h"
#include "app/route/route_host.h"
#include "exchange/parsora_types.h"
#include "app/route/route_windows.h"
#include "app/route/saved_routes.h"
#include "platform/window/window.h"

class CMainFrame;
class CNaviApp;

class CRouteLinks final : public CRouteHost {
 public:
  ~CRouteLinks() override;
  // The application whose main frame hosts the panes.
  void Attach(CNaviApp& app) { app_ = &app; }

  bool WindowsExist() const { return windows_ && windows_->Exist(); }
  // The panes while the route tool is open (null: closed).
  CRouteWindows* Windows() const { return WindowsExist() ? windows_.get() : nullptr; }
  bool Visible() const { return windows_ && windows_->Visible(); }
  bool Searching() const { return WindowsExist() && windows_->Search()->IsSearching(); }
  bool RouteShown() const { return WindowsExist() && windows_->Search()->IsRoutePresent(); }
  bool HasPoints() const { return WindowsExist() && windows_->HasPoints(); }
  bool Simulating() const { return WindowsExist() && windows_->Simulating(); }
  void StopSimulation() {
    if (WindowsExist()) windows_->StopSimulation();
  }
  void ShowGuidePoint(int kind, int number) {
    if (WindowsExist()) windows_->ShowGuidePoint(kind, number);
  }
  void FocusGuidePopup() {
    if (WindowsExist()) windows_->FocusGuidePopup();
  }
  void Open();
  void Close();

  // The program's saved routes: kept in the favourites store, their files
  // in the saved-route folder under the cache folder. Bound (and reloaded)
  // whenever the store is read; the folder follows the cache settings.
  void BindSavedRoutes(CLocalContents* store, const std::string& cacheFolder);
  void SetSavedRouteFolder(const std::string& folder) { saved_.SetFolder(folder); }
  CSavedRouteList& SavedRoutes() { return saved_; }
  void Show(bool show);
  // Clears the route from the panes and the map; while an output of the
  // route runs (its images, its maps) the clearing waits for its end.
  void Reset(int refresh);
  bool PrepareAddPoint(int lon, int lat) { return WindowsExist() && windows_->PrepareAddPoint(lon, lat); }
  void RefreshPoints() {
    if (WindowsExist()) windows_->RefreshPoints();
  }
  void SearchByMode() {
    if (WindowsExist()) windows_->SearchByMode();
  }
  bool RemoveLastPoint() { return WindowsExist() && windows_->RemoveLastPoint(); }
  // The first route of an import becomes the search page's points; then
  // the palette lists the import's routes.
  void ShowImportedRoute(const tagSREGROUTEDATA& route);
  bool Clear() { return WindowsExist() && windows_->Clear(); }
  // The re-login: the route conditions' traffic option off, shown on the
  // condition page.
  void ResetTrafficOption();
  // The map's floating tools moved after a layout: the panes stand from
  // `at` down and fold their expandable parts when they would reach below
  // `bottom` (the main window's client bottom); both in the map view's
  // coordinates.
  void MoveTo(POINT at, int bottom);
  // The panes' controls and buttons after a change of the line.
  void RefreshControls() {
    if (WindowsExist()) windows_->Search()->UpdateControls();
  }

  // CRouteHost.
  CVistrel& Map() override;
  int OnlineFlag() override;
  std::string CheckSessionCode() override;
  int ShowMessageBox(std::string_view text, unsigned type) override;
  void EndByDoubleLogin() override;
  bool IsPrintPanelOpen() override;
  HWND MainWindow() override;
  HWND MapViewWindow() override;
  void EnablePrintButton(bool enable) override;
  void RequestTrafficInfo(int timeMode, const plat::LocalTime& time) override;
  void SetStatusLine(std::string_view text) override;
  void ShowHints() override;
  void ShowSearching() override;
  void ShowSummary() override;
  int FavouritesLimitReached() override;
  void RouteMenuCommand(int menu, int index) override;
  bool RouteExportEnabled() override { return !ExportFilter(0, 0).empty(); }
  std::string ExportFilter(int kind, int all) override;
  std::string ExportExt(int index, int routes) override;
  void ExportSavedRoutes(HWND parent, const std::vector<tagSROUTECOND>& routes,
                         const std::vector<std::string>& names) override;
  long ImportRouteCount(int* count) override;
  long ImportRoute(int n, tagSREGROUTEDATA* out) override;
  void ClearImportedRoutes() override;
  void ImportFiles(const std::vector<std::string>& paths) override;
  int SearchRouteByPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags) override;
  // The search page's part of that search.
  void SearchThroughPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags) {
    if (WindowsExist()) windows_->SearchThroughPoints(points, flags);
  }
  ExportCodes ExportRoute(const std::string& name, const tagSROUTECOND& cond, const std::string& path,
                          EFILETYPE kind) override;
  void FavouriteCounts(int* favourites, int* routes, int* positions) override;
  // The maps along the route on the map, downloaded for off-line use
  // (the save menu's "周辺地図保存").
  void DownloadRouteMaps();

 private:
  CMainFrame* Frame() const;
  void RunPhoneRouteImages();
  // Held while an output of the route on the map runs: nothing takes the
  // route away under it (an offline switch, a command); a Reset asked for
  // meanwhile runs when the last hold ends.
  class OutputHold {
   public:
    explicit OutputHold(CRouteLinks& links) : links_(links) { ++links_.outputs_; }
    ~OutputHold();
    OutputHold(const OutputHold&) = delete;
    OutputHold& operator=(const OutputHold&) = delete;

   private:
    CRouteLinks& links_;
  };

  CNaviApp* app_ = nullptr;
  // What the panes reach as the map once the main frame is gone (the
  // program closing): a wrapper without a control, whose calls do nothing.
  CVistrel detached_;
  CSavedRouteList saved_;  // before the panes, which point at it
  std::unique_ptr<CRouteWindows> windows_;
  std::unique_ptr<CMapDownloadJob> download_;  // made at the first download
  int outputs_ = 0;           // outputs of the route running
  int pendingReset_ = -1;     // the refresh flag of a Reset that waits; -1: none
};

// What the route panes ask of the program around them: the map control,
// the main frame's online state, session check, message box and close, and
// the route palette's texts and buttons. The links of the program implement
// it over the main frame; tests implement it over a map view of their own.
// GUI thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>
#include <string_view>

#include "app/service/route_request_cond.h"
#include "exchange/parsora_types.h"
#include "platform/sync/local_time.h"
#include "platform/window/win_types.h"

class CRouteMap;

class CRouteHost {
 public:
  virtual ~CRouteHost() = default;
  virtual CRouteMap& Map() = 0;
  // The main frame's online flag (1 online).
  virtual int OnlineFlag() = 0;
  // The favourites client's session check: the first characters of its
  // result code ("0301..." when the session was taken over).
  virtual std::string CheckSessionCode() = 0;
  // Every message to the user: the skinned message box; the pressed button.
  virtual int ShowMessageBox(std::string_view text, unsigned type) = 0;
  // Closes the main frame once (close reason 2) after a double login.
  virtual void EndByDoubleLogin() = 0;
  // The main frame's print panel flag.
  virtual bool IsPrintPanelOpen() = 0;
  // The main window and the map view: a route answer is posted only while
  // both exist.
  virtual HWND MainWindow() = 0;
  virtual HWND MapViewWindow() = 0;
  // The route palette's summary lines (line 2 as the status line) and
  // hint texts; the main frame's print tool button.
  virtual void SetStatusLine(std::string_view text) = 0;
  virtual void ShowHints() = 0;
  virtual void ShowSearching() = 0;
  virtual void ShowSummary() = 0;
  virtual void EnablePrintButton(bool enable) = 0;
  // After a route searched with the traffic option: the main frame's
  // traffic time (mode 0 now, 1 the given time) and its request of the
  // traffic information of the visible map.
  virtual void RequestTrafficInfo(int timeMode, const plat::LocalTime& time) = 0;
  // The favourites limit: 0 while the store takes another favourite, else
  // the user's limit that it has reached.
  virtual int FavouritesLimitReached() = 0;
  // The route palette's menu choices the route panes do not handle
  // themselves (menu 0 open, 1 save; the item's index).
  virtual void RouteMenuCommand(int menu, int index) = 0;
  // The saved-route list's export: whether CSV or POIX files are enabled,
  // and the export of the routes chosen there.
  virtual bool RouteExportEnabled() = 0;
  // The main frame's export filter (kind 0 routes, all: every format) and
  // the default extension of a filter entry (the route dialogs pass their
  // 1-based index + 1 with routes 1).
  virtual std::string ExportFilter(int kind, int all) = 0;
  virtual std::string ExportExt(int index, int routes) = 0;
  virtual void ExportSavedRoutes(HWND parent, const std::vector<tagSROUTECOND>& routes,
                                 const std::vector<std::string>& names) = 0;
  // The routes of the last import: their number and one of them (0 on
  // success, else the import manager's code), and their list emptied once
  // the imported route list closes.
  virtual long ImportRouteCount(int* count) = 0;
  virtual long ImportRoute(int n, tagSREGROUTEDATA* out) = 0;
  virtual void ClearImportedRoutes() = 0;
  // The favourites store's counts the imported route list shows: all
  // favourites, saved routes and own positions.
  virtual void FavouriteCounts(int* favourites, int* routes, int* positions) = 0;
  // The export of a searched route through the main frame's import
  // manager: the route record (its code in `record`), then, when that was
  // taken, the file (its code in `file`); the exchange library's
  // information is cleared afterwards.
  struct ExportCodes {
    long record = 0, file = 0;
  };
  virtual ExportCodes ExportRoute(const std::string& name, const tagSROUTECOND& cond, const std::string& path,
                                  EFILETYPE kind) = 0;
  // The main frame's import of the chosen files (points and routes).
  virtual void ImportFiles(const std::vector<std::string>& paths) = 0;
  // The route search along given points with the condition flags, as the
  // map view runs it (its other tools closed, the route tool open): 0, -1
  // without points or route panes, -2 while the favourites sync runs.
  virtual int SearchRouteByPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags) = 0;
  // The code of a missing import (the main frame's "no argument" code).
  static constexpr long kNoImportedRoute = 0x1000004;
};

// What the start-up and the main frame ask of modules that are built
// elsewhere or later: the update check and package update dialogs, the
// installer start, the favourites, import, news and history stores, the settings
// pages and the tool-bar buttons, and the command line. The main frame
// calls them at the points of its start-up; each module replaces its part
// by overriding the member here when it arrives.
//
// The defaults do nothing and answer as if the module had nothing to do
// (CPendingLinks in pending_links.h adds working stand-ins for the update
// check). GUI thread only.
#pragma once

#include <string>
#include <string_view>

#include "platform/window/message_box.h"
#include "platform/window/win_types.h"

class CMainFrame;

// Inputs of the update check: the environment service's identities, the
// user's AID and the installed client version.
struct UpdateCheckRequest {
  std::string cid, sid, aid;
  int clientVersion = 0;
};

// What the update check tells its caller after it closed.
struct UpdateCheckOutcome {
  int result = IDCANCEL;   // IDOK only when the user chose to install
  int installChosen = 0;   // the downloaded installer is to be started
  int serviceEnded = 0;    // the program must not start
  int onlineAllowed = 1;   // 0: the installed version is no longer served
  std::string downloadFile;  // the installer's path
};

class CFrameLinks {
 public:
  virtual ~CFrameLinks() = default;

  // Application: the genre icon sets, the five image strips and the small
  // image list.
  virtual void BuildImages() {}
  // The program's command line (first run at start-up, later ones handed
  // over by another start); sender 0 for the program's own.
  virtual void RunCommandLine(CMainFrame&, std::string_view, HWND) {}

  // Update check (modal) and the silent package update.
  virtual UpdateCheckOutcome RunUpdateCheck(CMainFrame&, const UpdateCheckRequest&) { return {}; }
  virtual void RunPackageUpdate(CMainFrame&) {}
  // Starts the downloaded installer of the update check; false on failure.
  virtual bool ShellOpen(const std::string&) { return false; }

  // Stores and palettes the start-up fills.
  virtual void LoadSearchWordHistory(const std::string& /*historyIni*/) {}
  virtual void ReadLocalContents(CMainFrame&, const std::string& /*folder*/, const std::string& /*userId*/) {}
  // Starts the favourites sync and runs its progress dialog until it ends.
  virtual void SyncFavourites(CMainFrame&) {}
  virtual void RefreshPhoneList() {}
  virtual void SetUpImportManager(CMainFrame&) {}
  virtual void DeleteExpiredImports() {}
  virtual void LoadSearchHistory(int /*maxCount*/) {}
  virtual bool LoadPositionFlags(const std::string& /*folder*/, const std::string& /*userId*/) { return false; }
  // The news list: created at start-up; fetching when online.
  virtual void CreateNewsList(CMainFrame&, bool /*online*/) {}
  virtual void HideNewsList() {}
  // Runs the news content dialog modally with a title, a text and one OK button.
  virtual void ShowNewsContent(CMainFrame&, const std::string& /*title*/, const std::string& /*text*/) {}

  // Buttons of the frame, the one-click bar and the settings pages.
  virtual void EnableOnlineButtons(bool) {}
  virtual void EnableToolButtons(int /*type*/, bool) {}
  virtual void UpdateOneClickBar(CMainFrame&) {}
  virtual void ShowNewsSettingItem(bool) {}
  virtual void EnableReloginButton(bool) {}
  // The favourites palette's busy state (its organise function off).
  virtual void SetFavouritesBusy(bool) {}

  // Keys of the main frame. While the route search page or the measuring
  // panel (or its companion window) is shown, Back removes its last point
  // and Escape clears its points; false when it is not shown.
  virtual bool RemoveLastRoutePoint() { return false; }
  virtual bool ClearRoute() { return false; }
  virtual bool RemoveLastMeasurePoint() { return false; }
  virtual bool ClearMeasurePoints() { return false; }
  // The map view's favourite modes that Escape ends: memo writing, the
  // register mode; the favourites palette searching again and opened after
  // an icon was placed; own-position publishing switched off.
  virtual void EndMemoWriting(CMainFrame&) {}
  virtual void EndRegistMode(CMainFrame&) {}
  virtual void ReopenFavourites(CMainFrame&) {}
  virtual void StopSelfLocation(CMainFrame&) {}

  // The search tool button: opens the search palette in the palette column,
  // or closes it when it is the palette shown.
  virtual void ToggleSearchPalette(CMainFrame&) {}
  // The close of the main window: running searches stop, the search
  // histories are saved.
  virtual void SaveSearchHistories(CMainFrame&) {}
};

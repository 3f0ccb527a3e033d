// Shared pieces of the main program's tests: a sandbox install with the
// standard skin whose Serverinfo.ini points at a local test service with
// the account CGIs, frame links that record what the start-up asked of
// them, and responders that record the messages shown.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/favorites/import_manager.h"
#include "app/frame/login_dlg.h"
#include "app/update/update_check_dlg.h"
#include "app/frame/navi_app.h"
#include "app/frame/frame_links.h"
#include "tests/service/account_service.h"
#include "tests/service/test_service.h"
#include "tests/service/web_page_service.h"
#include "platform/shell/shell.h"
#include "tests/support/sandbox.h"

namespace frametest {

inline constexpr char kUser[] = "taro";
inline constexpr char kPassword[] = "secret";  // the fixture install's stored password

// Links that record the calls; the update check either runs its dialog
// against the test service (UpdatePerson below answers it) or answers with
// `outcome`.
class RecordingLinks : public CFrameLinks {
 public:
  bool realUpdateCheck = true;
  UpdateCheckOutcome outcome;
  std::vector<std::string> calls;
  std::vector<std::string> commandLines;
  std::vector<std::string> newsContents;  // "title|text"

  UpdateCheckOutcome RunUpdateCheck(CMainFrame& frame, const UpdateCheckRequest& request) override;
  bool ShellOpen(const std::string& path) override;
  void RunCommandLine(CMainFrame&, std::string_view text, HWND) override { commandLines.emplace_back(text); }
  void ShowNewsContent(CMainFrame&, const std::string& title, const std::string& text) override {
    newsContents.push_back(title + "|" + text);
  }
  void SyncFavourites(CMainFrame& frame) override {
    calls.push_back("sync");
    if (favourites.sync) favourites.sync(frame);
  }
  // A favourites module under test takes these over when set.
  struct FavouritesHooks {
    std::function<void(CMainFrame&, const std::string&, const std::string&)> read;
    std::function<void(CMainFrame&)> sync, syncAtClose;
    std::function<int(plat::Event&)> run;  // on the sync worker thread
    std::function<int()> overLimit;
    std::function<void(int)> endProgress;
  } favourites;
  void ReadLocalContents(CMainFrame& frame, const std::string& folder, const std::string& userId) override {
    if (favourites.read) favourites.read(frame, folder, userId);
  }
  void SyncFavouritesAtClose(CMainFrame& frame) override {
    if (favourites.syncAtClose) favourites.syncAtClose(frame);
  }
  PackageRenewal renewal;  // what the package update reports as renewed
  PackageRenewal RunPackageUpdate(CMainFrame&) override {
    calls.push_back("package-update");
    return renewal;
  }
  int favouritesBusy = -1;  // the last busy state given, -1 none
  void SetFavouritesBusy(bool busy) override { favouritesBusy = busy ? 1 : 0; }
  void ClearSearchResults() override { calls.push_back("clear-search-results"); }
  void ClearFavouriteGenres() override { calls.push_back("clear-genres"); }
  void ClearFavouritesPalette() override { calls.push_back("clear-favourites"); }
  void RefreshMapColourList() override { calls.push_back("map-colours"); }
  void RefreshSwitchTimingList() override { calls.push_back("switch-timings"); }
  void ReloadGenreIcons() override { calls.push_back("genre-icons"); }
  void ShowStaffRoll(CMainFrame&) override { calls.push_back("staff-roll"); }
  void CreateNewsList(CMainFrame&, bool online) override { calls.push_back(online ? "news-online" : "news-offline"); }
  void EnableOnlineButtons(bool on) override { calls.push_back(on ? "online-buttons-on" : "online-buttons-off"); }
  void EnableReloginButton(bool on) override { calls.push_back(on ? "relogin-on" : "relogin-off"); }
  void ShowOneClickSettingItem(bool on) override { Record("one-click-item", on); }
  // The keys' hooks: the route page and the measuring panel answer as shown.
  bool routeShown = false, measureShown = false;
  bool RemoveLastRoutePoint() override { return Key("route-back", routeShown); }
  bool ClearRoute() override { return Key("route-clear", routeShown); }
  bool RemoveLastMeasurePoint() override { return Key("measure-back", measureShown); }
  bool ClearMeasurePoints() override { return Key("measure-clear", measureShown); }
  void EndMemoWriting(CMainFrame&) override { calls.push_back("end-memo"); }
  void EndRegistMode(CMainFrame&) override { calls.push_back("end-regist"); }
  void ReopenFavourites(CMainFrame&) override { calls.push_back("reopen-favourites"); }
  void StopSelfLocation(CMainFrame&) override { calls.push_back("stop-self-location"); }
  void EnableToolButtons(int type, bool on) override {
    calls.push_back("buttons-" + std::to_string(type) + (on ? "-on" : "-off"));
  }

  // The windows of modules still to come: what they answer, and each
  // opening, closing or request recorded by name.
  bool routeVisible = false, routeSearching = false, routeDone = false, measureVisible = false,
       mailLinkVisible = false, printer = true, canAddFavourite = true, groupVisible = false, dlpOpen = false,
       phoneLocationOffered = true;
  bool routeCovered = false;  // the route tool open, its panes hidden under another palette of the column
  void ShowPalette(int palette, bool show) override { Record("palette-" + std::to_string(palette), show); }
  void StopAllSearches() override { calls.push_back("stop-searches"); }
  void ShowSearchPage(int page) override { calls.push_back("search-page-" + std::to_string(page)); }
  int ExecSearchCommand(int command, int kind, std::string_view text) override {
    calls.push_back("search-" + std::to_string(command) + "-" + std::to_string(kind) + "-" + std::string(text));
    return 0;
  }
  bool SearchNearGenre(std::string_view genre, std::string_view sub) override {
    calls.push_back("near-" + std::string(genre) + "-" + std::string(sub));
    return true;
  }
  bool RouteWindowsExist() override { return routeVisible || routeCovered; }
  bool IsRouteVisible() override { return routeVisible; }
  bool IsRouteSearching() override { return routeSearching; }
  bool IsRouteShown() override { return routeDone; }
  void OpenRouteWindows() override { routeVisible = true, routeCovered = false, calls.push_back("route-open"); }
  void CloseRouteWindows() override { routeVisible = routeCovered = false, calls.push_back("route-close"); }
  void ShowRouteWindows(bool show) override { Record("route-windows", show); }
  void ResetRoute(int refresh) override { calls.push_back("route-reset-" + std::to_string(refresh)); }
  bool IsMeasureVisible() override { return measureVisible; }
  void OpenMeasure() override { measureVisible = true, calls.push_back("measure-open"); }
  void CloseMeasure() override { measureVisible = false, calls.push_back("measure-close"); }
  void SaveMeasureSettings() override { calls.push_back("measure-save"); }
  bool IsMailLinkVisible() override { return mailLinkVisible; }
  void OpenMailLink(int kind) override { mailLinkVisible = true, calls.push_back("mail-" + std::to_string(kind)); }
  void CloseMailLink() override { mailLinkVisible = false, calls.push_back("mail-close"); }
  bool HasDefaultPrinter() override { return printer; }
  // The print panel's page, when a test gives one, and the multiplier kept.
  std::optional<PrintPage> printPage;
  double keptPreviewMul = 0.0;
  bool GetPrintPage(PrintPage& page) override {
    if (printPage) page = *printPage;
    return printPage.has_value();
  }
  void KeepPreviewMul(double mul) override { keptPreviewMul = mul; }
  void ShowTrafficWindows(bool show) override { Record("traffic", show); }
  // The traffic request's answers, handed to the traffic links under test.
  std::function<void(int, int)> onTrafficAnswer;
  void OnGetVICSInfo(int code, int source) override {
    if (onTrafficAnswer) onTrafficAnswer(code, source);
  }
  std::function<void(int)> onTrafficMenu;
  void OpenTrafficMenuItem(int item) override {
    if (onTrafficMenu) onTrafficMenu(item);
  }
  std::function<void()> onTrafficClose;
  void CloseTrafficDialogs() override {
    if (onTrafficClose) onTrafficClose();
  }
  bool CanAddFavourite() override { return canAddFavourite; }
  void ShowIconDialog(bool show) override { Record("icon-dialog", show); }
  bool IsGroupWindowVisible() override { return groupVisible; }
  void OpenGroupWindow() override { groupVisible = true, calls.push_back("group-open"); }
  void CloseGroupWindow() override { groupVisible = false, calls.push_back("group-close"); }
  void OpenSelfLocation() override { calls.push_back("self-open"); }
  void CloseSelfLocation() override { calls.push_back("self-close"); }
  bool IsPhoneLocationOffered() override { return phoneLocationOffered; }
  bool IsDlpDialogOpen() override { return dlpOpen; }
  bool OpenDlpDialog() override { return dlpOpen = true, calls.push_back("dlp-open"), true; }
  void OpenBrowserPalette(std::string_view address, int show) override {
    calls.push_back("browser-" + std::string(address) + "-" + std::to_string(show));
  }
  void SelectLayerItem(int index) override { calls.push_back("layer-item-" + std::to_string(index)); }
  // The imported-data manager, made at the frame's creation when asked for.
  bool withImportManager = false;
  std::unique_ptr<CImportManager> importManager;
  void SetUpImportManager(CMainFrame&) override {
    if (withImportManager && !importManager) {
      importManager = std::make_unique<CImportManager>();
      importManager->SetUp(0, 0, 0);
    }
  }
  CImportManager* ImportManager() override { return importManager.get(); }
  void AddImportFile(std::string_view name, bool) override { calls.push_back("import-file-" + std::string(name)); }
  void RefreshImportPages() override { calls.push_back("import-pages"); }
  int ExecMyBoxCommand(int command) override {
    calls.push_back("mybox-" + std::to_string(command));
    return 0;
  }
  void RefreshFavourites() override { calls.push_back("refresh-favourites"); }
  // The receivers of the service answers.
  struct Reply {
    FrameReply to;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const Reply&) const = default;
  };
  std::vector<Reply> replies;
  bool organiserOpen = false;
  bool IsOrganiserOpen() override { return organiserOpen; }
  void Deliver(FrameReply to, WPARAM w, LPARAM l) override { replies.push_back(Reply{to, w, l}); }
  void StopFavouritesSearchTimer() override { calls.push_back("stop-search-timer"); }
  int SyncOverLimitCount() override { return favourites.overLimit ? favourites.overLimit() : 12; }
  void EndSyncProgress(int result) override {
    if (favourites.endProgress) return favourites.endProgress(result);
    calls.push_back("end-sync-" + std::to_string(result));
  }
  // The sync work (unless a hook takes it): it waits for the stop, then
  // works on for syncWorkMs and ends with 0; how many have run, run now and
  // ran at once at most.
  struct SyncCounts {
    std::atomic<int> running{0}, most{0}, runs{0}, workMs{0};
  };
  std::shared_ptr<SyncCounts> sync = std::make_shared<SyncCounts>();
  int RunFavouritesSync(plat::Event& stop) override;

 private:
  void Record(const std::string& what, bool on) { calls.push_back(what + (on ? "-on" : "-off")); }
  bool Key(const char* what, bool shown) {
    if (shown) calls.push_back(what);
    return shown;
  }
};

// The person at the login dialog: `act` first (typing, say); then, unless
// told to cancel, OK (at start-up a saved password presses it by itself)
// and a wait for the answer. A dialog that is still open after the answer
// (shown again in state 2 or -2) is cancelled.
struct LoginPerson {
  bool cancel = false;
  int runs = 0;
  std::vector<int> openedStates;  // the dialog's state at each opening
  std::function<void(CLoginDlg&)> act;
};

// The person at the update check: each time the dialog waits for a choice
// (an offer, a finished download) its text is kept and `act` chooses;
// without `act` the person presses Cancel (declines, or closes).
struct UpdatePerson {
  std::vector<std::string> seen;
  std::function<void(CUpdateCheckDlg&)> act;
};

// A message shown: its text (lines joined by "\n") and type.
struct Shown {
  std::string text;
  unsigned type;
};

class FrameTest : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  // A fresh copy of the install (standard skin, Serverinfo.ini on the
  // service, the account's password back to the stored one).
  void ResetInstall();
  // The account routes of the service afresh (routes a test replaced too).
  void ResetAccounts();
  // Writes Serverinfo.ini with this authentication and environment server.
  void UseServer(const std::string& host);
  // A fresh application object over the sandbox.
  std::unique_ptr<CNaviApp> MakeApp(std::string commandLine = {});
  std::vector<std::string> ShownTexts() const;
  int RespondLogin(CLoginDlg& dialog);
  int RespondUpdateCheck(CUpdateCheckDlg& dialog);

  std::unique_ptr<pntest::Sandbox> sandbox_;
  testservice::TestService service_;
  std::unique_ptr<testservice::AccountService> accounts_;
  // The service's web pages; the install's start page is its start page,
  // which an online start opens in the desktop's browser: recorded here.
  std::unique_ptr<testservice::WebPageService> webPages_;
  plat::shell::RecordingOpener opener_;
  RecordingLinks links_;
  LoginPerson login_;
  UpdatePerson update_;
  std::vector<Shown> shown_;
};

}  // namespace frametest

// The main frame: the program's top-level window. It owns the map view, the
// service clients and the program-wide state (online flag, net status,
// logged-in flag, close state, current command), and its creation carries
// the whole start-up after the settings and the skin are loaded: logs,
// login, update check, endpoint table, package update, the map view with
// the map control, the service clients' identities, the local stores and
// the first messages it posts to itself.
//
// The window: with the custom frame (every skin but the standard one) the
// whole window is drawn from the skin's frame parts, shaped by a region
// cut from them, moved by dragging its surface and resized at its edges
// through the window system; with the standard frame the system draws the
// caption and border and the frame paints the skin's areas inside.
//
// The session: the login dialog (a member), timer 200 refreshing the
// session, the switch between online and offline, the session check and
// the logout answer. The authentication client's requests are waited for
// on the GUI thread at most authWaitLimitMs each (login_session.h).
//
// Every message to the user goes through ShowMessageBox (the skinned
// message dialog) once the frame has a window.
//
// Ownership: the application object owns the frame; the frame owns its
// members until it is destroyed. GUI thread only; the service clients'
// workers reach it only through posted messages.
#pragma once

#include <list>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "app/frame/frame_command.h"
#include "app/frame/frame_links.h"
#include "app/frame/frame_shape.h"
#include "app/frame/login_session.h"
#include "app/frame/map_view.h"
#include "app/frame/tool_buttons.h"
#include "app/search/dlp_history.h"
#include "app/service/dlp_facility.h"
#include "app/service/group_box_manager.h"
#include "app/service/mybox_facility.h"
#include "app/service/server_result.h"
#include "app/service/user_auth_facility.h"
#include "platform/controls/control.h"
#include "platform/shell/shell.h"
#include "platform/sync/sync.h"

class CNaviApp;
class CBootupDlg;
class COneClickBar;
class CLoginDlg;
class CPopupMenuDlg;
struct tagSSKINBUTTON;
struct tagSMYBOXDETAIL;
struct tagSREGROUTEDATA;

// The map control's cache size in bytes as the whole megabytes saved at the
// close: 10 at least, 50 at most.
int CacheMegabytesToSave(long long bytes);
// True for the title of a dialog of the program that a handed-over command
// and a close answer (as its Escape would) before they go on.
bool IsAnsweredDialogTitle(std::string_view title);

// The menu command that shows the staff roll.
inline constexpr int kStaffRollCommand = 32771;

class CMainFrame : public plat::ctl::Control, public CMapViewFrame, public CLoginHost {
 public:
  CMainFrame(CNaviApp& app, CFrameLinks& links);
  ~CMainFrame() override;

  // Window creation with the saved placement (the start-up runs inside);
  // false when the window was refused.
  bool CreateFrame();

  // State shared with the rest of the program.
  int onlineFlag = 1;      // 1 online, 0 offline
  int netStatus = 0;       // 0 online, 1 offline, 2 accessing
  int loggedIn = 0;
  int closeState = 0;      // 0 running, 1 closing by the user, 2 forced
  int startupFailed = 0;
  int currentCommand = -1;
  int favouritesUsable = 0;
  int lastRequestOk = 0;   // outcome of the last favourites result check
  int sessionTimerId = 0;  // 0 or kSessionTimerId while the refresh timer runs
  int iconPlaced = 0;      // an icon was placed while writing a memo
  // The favourites palette's details request: the store's next detail
  // answer carries 0x100 (the record is shown, not edited) and clears it.
  int detailViewMarker = 0;
  // While the favourites sync holds every window (its progress dialog
  // runs): a settings notice then waits for the sync's end, as no box
  // opened meanwhile could be answered over the held windows.
  bool syncHoldsWindows = false;
  // The longest wait for each request of the authentication client.
  std::uint32_t authWaitLimitMs = kAuthWaitLimitMs;

  CUserAuthFacility& Auth() { return auth_; }
  CMyBoxFacility& MyBox() { return myBox_; }
  CGroupBoxManager& Groups() { return groups_; }
  CMapView& MapView() { return mapView_; }
  CNaviApp& App() { return app_; }
  const std::string& GetUserID() const { return userId_; }
  const std::string& GetAppDataFolder() const { return appDataFolder_; }
  const std::string& GetFirstBootURL() const { return firstBootUrl_; }
  void SetFirstBootURL(std::string url) { firstBootUrl_ = std::move(url); }
  const std::string& GetCommandLineText() const { return commandLine_; }
  // The working folder a handed-over command was given in ("" for none).
  const std::string& GetCommandLineFolder() const { return commandFolder_; }
  bool AcceptsDroppedFiles() const { return acceptFiles_; }
  plat::Event* ImportEvent() { return importEvent_.get(); }
  // The import event: reset while an import runs. Ending an import carries
  // out a close that was refused while it ran.
  bool IsImportRunning() const;
  void BeginImport();
  void EndImport();
  // The close of the main window (WM_CLOSE): the state saved, the last
  // favourites sync, the logout; the window destroyed at the end or by the
  // logout answer. The pause after the map control's work is stopped.
  void OnClose();
  std::uint32_t closeSettleMs = 1000;
  CBootupDlg* BootupDialog() { return bootup_.get(); }

  // Messages: the skinned message dialog with the product caption; the
  // exclamation icon when the type has none. 0 without a window.
  int ShowMessageBox(std::string_view text, unsigned type, HWND parent) override;
  // Favourites-service result codes: TRUE on success; severity 1 forces
  // the close.
  int CheckServerResult(int code, const char* prefix);
  int UpdateServerResult(int code);
  // Boot-up notice (the frame posts VornNetForPC_BootupDialog to itself).
  void ShowBootupNotice();

  // The session (main_frame_session.cpp, main_frame_online.cpp).
  CLoginDlg& LoginDialog();
  int ShowLoginDialog(int mode);
  void ShowLoginError(int quiet);
  // The one way into the offline state (1); 0 online, 2 accessing.
  void SetNetStatus(int status) override;
  // False when the session check found a double login or a server error
  // (the frame then closes by force).
  bool CheckSession() override;
  void GoOnline();
  void GoOffline();
  // 1 when the login answer gave a user id (now the program's), else 0.
  int UpdateUID();
  int SaveUserLimits();
  bool LoadPosFile();
  // Reads the phone-position history of the current user from the cache
  // folder; a damaged file it kept aside is told.
  void LoadPhoneHistory(const std::string& cacheFolder);
  // Tells that a history file that did not read whole was kept under the
  // name kept (nothing when kept is empty).
  void TellKeptHistory(std::string_view history, const std::string& kept);
  // Empties every view of favourites (the user changed).
  void ClearFavoriteViews();
  // Probes the favourites service: the usable flag and the palette's busy
  // state follow the answer, which is returned.
  bool UpdateMyBoxState();
  // After a package update: the lists and images of what was renewed.
  int ApplyEnvUpdate(bool layers, bool scales, bool icons, bool symbols);
  // The file-system path of a shell special folder, without a trailing
  // separator (kAppDataFolderId: the per-user application data folder);
  // false for a folder this system does not have or a null path.
  static constexpr int kAppDataFolderId = 0x1a;
  bool GetSpecialFolderPath(HWND owner, int folderId, std::string* path);
  // The settings palette's skin change and re-login (main_frame_relogin.cpp).
  // ChangeSkin: false when the skin could not be loaded (the current one is
  // loaded again).
  bool ChangeSkin(const std::string& name);
  void Relogin();
  // Starts the installer an update check downloaded, only when it passed
  // the integrity check; otherwise says so and starts nothing. True when
  // it was started (the program then closes).
  bool StartDownloadedInstaller(const UpdateCheckOutcome& outcome);
  // The settings kept in memory written at the close: the display and
  // notice flags, the drag mode, and the changed values of the store.
  void SaveSettingsAtClose();
  CDLPHistory& PhoneHistory() { return dlpHistory_; }
  CDLPFacility& PhoneLocator() { return dlp_; }

  // Service answers and session routines (main_frame_replies.cpp,
  // main_frame_sync.cpp). The answer of a service client: its result code
  // evaluated, then handed on to the window that waits for it; -1 when the
  // result closes the program. *handled false for other messages.
  LRESULT OnServiceReply(UINT msg, WPARAM wParam, LPARAM lParam, bool* handled);
  bool folderDialogWaiting = false;  // the folder dialog waits for a new folder
  // Starts the favourites sync worker afresh: a running one is told to stop
  // and joined first (it has 1000 ms to end; one that does not is
  // kept, and no new one starts: false). The worker runs the links' sync
  // work and posts its result as VornNetForPC_SyncData.
  bool StartSyncMyBoxData();
  // True while a worker's work has not ended.
  bool IsSyncRunning() const;
  // Tells a running worker to stop and waits up to timeoutMs for it (sends
  // from it are served meanwhile); joins it when it ended. True when no
  // worker runs afterwards.
  bool StopSyncWorker(std::uint32_t timeoutMs);
  // The synchronised marker: set by the sync's result, cleared when the
  // store is read afresh (the next sync asks again).
  bool IsSyncDone() const { return syncDone_; }
  void ClearSyncDone() { syncDone_ = false; }
  // Makes the favourite genre lists ready; always true.
  bool EndFavoriteEdit() override;
  void ForceClose() override;
  // Checks a name or comment typed into `edit` (0: none): "<" and ">" are
  // refused, blanks alone are refused, and the trimmed text is copied back
  // into the caller's buffer of `size` bytes (cut on a character boundary,
  // always terminated).
  bool ValidateInputText(char* text, HWND edit, int size);

  // CLoginHost. A page of the service's web site in the browser: 1 the
  // password re-issue page, 4 the member page; the link file's address
  // when it gives one (an address without a scheme is an http one), else
  // the built-in page.
  void OpenWebPage(int kind) override;
  bool IsLoggedIn() const override { return loggedIn != 0; }
  void SetLoggedIn(bool on) override {
    loggedIn = on ? 1 : 0;
    if (on) sessionEverOpened_ = true;
  }
  int OpenUrl(const std::string& url) override;
  void StartSessionTimer(std::uint32_t periodMs) override;
  void KillSessionTimer() override;
  void BeforePasswordChangeLogout() override { links_.UpdateGroupRefDates(); }
  // The period the session timer was last started with (0 while killed).
  std::uint32_t TimerPeriodMs() const { return timerPeriodMs_; }

  // The skinned window (main_frame_window.cpp, main_frame_paint.cpp).
  bool CustomFrame() const;
  FrameGrowth Growth() const;
  // Hit code of a screen point (10-17 edges, 50 buttons, 2 surface, 1
  // client); updates the hover states of the skin buttons.
  int HitTestFrame(POINT screen);
  // The communication picture for net status 0, 1 or 2, and the switch
  // button's picture (the online state for 1).
  bool DrawNetStatusImage(plat::draw::DC& dc, int status);
  bool DrawStatusImage(plat::draw::DC& dc, int state);
  void DrawToolButtons(plat::draw::DC& dc);
  // The command in use: the frame's own (the closing sync, a handed-over
  // command) while one runs, else the map view's palette or mode (-1 none).
  int CommandInUse() const;
  // Applies the region of the custom frame; 0 or kFrameRegionFailed.
  int CreateFrameRegion(const RECT& window);
  // The time menu (kind 8) and the help menu (kind 5); -1 when one fails.
  int CreatePopupMenus();
  void HidePopupMenus();
  CPopupMenuDlg* TimeMenu() { return timeMenu_.get(); }
  CPopupMenuDlg* HelpMenu() { return helpMenu_.get(); }
  // The window rectangle in the normal state, remembered at every move.
  const RECT& NormalRect() const { return normalRect_; }

  // CMapViewFrame.
  int GetOnlineFlag() const override { return onlineFlag; }
  bool IsFrameMinimized() const override { return IsIconic(); }
  void SelectLayer(int layerIndex) override;
  COLORREF GetDialogBackground() const override;
  COLORREF GetSplitterColor() const override;
  const CMapServiceTable& GetServiceTable() const override;
  bool OpenSearchPalette() override;
  void SyncFavourites() override;

  // The tool-bar commands (main_frame_commands.cpp). Buttons by action id:
  // the first button, enabling, checking, saving and restoring states.
  CToolButtonSet& ToolButtons();
  tagSSKINBUTTON* FindToolButton(int actionId);
  void EnableToolButton(int actionId, int enable) override;
  tagSSKINBUTTON* CheckToolButton(int actionId, std::string_view addon, int check);
  bool GetToolButtonsByState(int state, std::vector<int>* ids);
  int SetToolButtonsState(int state, const std::vector<int>& ids);
  void SetToolButtonState(int actionId, int state) override;
  void ResetHoverButtons();
  void EnableOnlineButtons(bool enable);
  // Runs (show 5) or ends (0) a button's command from code; 0 when the
  // skin has no button of the id.
  int RunToolButton(int actionId, int show) override;
  // A one-click tool button's command with its genre fields; 0 makes the
  // bar reset the button.
  int RunOneClickButton(int actionId, const char* genre, const char* subGenre);
  // Creates or destroys the one-click bar to match the skin's tool bar and
  // shows it by the display setting; then the links' own update.
  void UpdateOneClickBar();
  COneClickBar* OneClickBar() { return oneClickBar_.get(); }
  bool HasOneClickBar() const { return oneClickBar_ != nullptr; }
  void ShowOneClickBar(bool show);
  LRESULT OnSelectMenu(WPARAM kind, LPARAM item);
  LRESULT OnCloseWindow(WPARAM code, LPARAM detail);
  // Whether the tool of a close request's code is on (a palette current, a
  // tool window open); true for a code that names a button alone.
  bool IsToolOn(int code);
  // The browser messages (main_frame_browser.cpp); each address is a text.
  // A web page in a new preview window, or the message that there is none.
  LRESULT OnExecuteBrowser(WPARAM address);
  // The browser palette through the button of the kind (53, 54) that has
  // the page, when the button was not checked yet.
  LRESULT OnBootupBrowser(WPARAM address, LPARAM actionId);
  // The page given to the first add-on browser button without one, which
  // then opens it.
  LRESULT OnBootupBrowserAddonURL(WPARAM address);
  // The first button of the id without an address gets this one; null
  // when there is none (or the address is empty).
  tagSSKINBUTTON* SetEmptyButtonAddon(int actionId, std::string_view addon);
  // Posts a browser message with a copy of the address, kept until answered.
  void PostBrowserMessage(UINT msg, std::string address, LPARAM lParam);
  // The address text of a browser message; the frame's own copy is let go.
  std::string TakeBrowserAddress(WPARAM address);
  // A button's page address with the user id and the map centre filled in
  // after its "uid=", "lon=" and "lat=".
  std::string FillPageAddress(std::string_view address);
  // The tooltip of the button under a client point.
  void UpdateToolTip(POINT client);
  const std::string& ToolTipText() const { return tipText_; }
  CFrameCommand& Command() { return command_; }
  CFrameLinks& Links() override { return links_; }
  void EnableFrame(bool enable) override;
  // Whether the pointer is on the frame's button now (the real cursor
  // against its rectangle). When it is, the pointer's leaving is watched
  // for again: a hover set from this answer after a command's dialogs
  // (which took the frame's own watch) ends as one set by a move does.
  bool IsCursorOver(const tagSSKINBUTTON* button);
  // The one-click bar's weather button back to normal.
  void ResetOneClickWeather();
  // Command routines, also called by others.
  void EndRegistMode();
  void StartNewMemo();
  void CloseRouteForMemo();
  void CloseMeasureForMemo();
  int SearchNearestStation();
  void GoHome();
  int ToggleWeather(bool force);
  void SendToMobile();
  void ToggleOwnPosition();
  void OpenPhoneLocation();
  int SearchNearGenre(std::string_view genre, std::string_view subGenre);
  int ExecSearchCommand(int command, int kind, std::string_view text);

  // Imports, exports and outside requests (main_frame_import.cpp).
  // Imports the files with the import information dialog; temporary: the
  // program's own copies (icons skipped, imported files deleted). The code
  // of the last file; registered points and kept routes to the outputs.
  long ImportFiles(const std::vector<std::string>& files, bool temporary, int* points, int* routes);
  // 0 inside the map's range, else 1 (longitude), 2 (latitude), 3 (both).
  int CheckPosition(long lon, long lat) const;
  // Centres the map on the position or shows the area, with the position
  // mark of the mark text ("0" none, "1" standard, "2/<file or URL>");
  // 0 or an outside-command code (the map still moves after a mark error).
  int ShowArea(long lon1, long lat1, long lon2, long lat2, char level, int ignored, const char* mark);
  int ShowPosition(long lon, long lat, char level, int ignored, const char* mark);
  int SelectLayerByName(const char* name, int apply);
  // The index of the layer file of that name in the program ini, -1 none.
  int FindLayerByName(std::string_view name) const;
  int PrepareExternalRequest();
  int CloseCurrentPalette(int code);
  // Asks the program's open dialogs that the main window owns (their
  // captions are known) to end as Cancel ends them; whether any was asked.
  bool AskDialogsToEnd();
  void EnableOrganizeDialogs();
  long ExportFile(const char* path, int kind, int points, int routes);
  long SetExportPointList(const char* numbers, const char* pointFile);
  long SetExportRouteList(const char* numbers);
  long ExportFavorite(const tagSMYBOXDETAIL& detail, std::string* pathOut);
  std::string GetExportFilter(int kind, int all) const;
  std::string GetExportExt(int index, int routes) const;
  long GetImportRouteCount(int* count);
  long GetImportRoute(int n, tagSREGROUTEDATA* out);
  bool SendUrlMail();
  bool SendToCarNavi(int id);

  LRESULT WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) override;
  // Back, Escape and F1 (help) of the frame and its children.
  bool PreTranslateMessage(plat::ctl::MSG& msg) override;

 protected:
  int OnCreate(const plat::CreateStruct& cs) override;
  void OnSize(UINT type, int cx, int cy) override;
  // The frame's layout for a client size (the resize type, 0 after a skin
  // change).
  void LayoutFrame(UINT sizeType, int width, int height);
  // A skin was loaded: the frame laid out for the client size in wParam,
  // lParam and repainted with the map view.
  LRESULT OnChangeSkin(WPARAM width, LPARAM height);
  void OnPaint(plat::PaintContext& pc) override;
  void OnTimer(UINT_PTR id) override;
  void OnLButtonDown(UINT flags, POINT pt) override;
  void OnLButtonUp(UINT flags, POINT pt) override;
  void OnMouseMove(UINT flags, POINT pt) override;
  void OnRButtonDown(UINT flags, POINT pt) override;
  void OnInitSystemMenu(std::vector<plat::ctl::SystemMenuItem>& items) override;
  void OnLButtonDblClk(UINT flags, POINT pt) override;
  void OnMove(int x, int y) override;
  // The focus goes on to the map view while the frame's menus are hidden.
  void OnSetFocus(HWND previous) override;
  // The one-click bar is a part of the main window: disabled with it.
  void OnEnable(bool enable) override;
  void EnableOneClickBar(bool enable);
  bool OnSetCursor(HWND hwnd, UINT hit, UINT msg) override;
  // The main window going ends the message loop.
  void OnDestroy() override;
  bool OnCopyData(HWND sender, const COPYDATASTRUCT& data) override;
  void OnDropFiles(const std::vector<std::string>& files, const std::vector<std::string>& unusable) override;
  LRESULT OnCommandLineParam();
  LRESULT OnImportFolderToIniFile();
  bool ReadFavouriteDetail(std::int32_t dtno, tagSMYBOXDETAIL* out);

 private:
  void JoinSyncWorker();
  // The close's settings and the notices of what could not be written.
  void SaveStateAtClose();
  void WriteStateAtClose();
  int StartUp();
  void WriteFolderChecks();
  int RunUpdateCheck();
  void LoadServiceTable();
  LRESULT OnNcHitTest(POINT screen);
  // Size limits and the skin's fixed size (main_frame_window.cpp).
  void OnGetMinMaxInfo(MINMAXINFO& info);
  void OnSizing(int edge, RECT& rect);
  LRESULT OnSysCommand(WPARAM command, LPARAM lParam);
  void OnEscapeKey();
  void OnOneClickEscape();
  void EndMemoWriting();
  void EndSelfLocationByEscape();
  void OnBackKey();
  // Whether a key sent to `target` is the frame's own: the frame or the map
  // has the keys, not a window of a palette, a page or a dialog.
  bool IsFramesOwnKey(HWND target) const;
  // The answers of the session refresh and of the logout.
  void OnLoginResult(bool answered, LPARAM code);
  void OnLogoutResult();
  // After a login: the service clients, the map control and the net status
  // again; false when it ended offline.
  // The switch to online passes the account ID of the session before it.
  bool Reconnect(bool fromGoOnline, std::string_view idBefore = {});
  // Going offline: the online function in use ends.
  void EndOnlineFunctions();
  void ClearIdleRoute();
  // The one-click bar's button of an action to a state, when the bar exists.
  void SetOneClickState(int actionId, int state);
  void RefreshFailed(const std::string& text);
  void PaintCustomFrame(plat::PaintContext& pc);
  void PaintStandardFrame(plat::PaintContext& pc);
  void RepaintButton(const tagSSKINBUTTON& button, bool erase = false);
  void ClickButton(tagSSKINBUTTON* hit);
  void ShowFavouritesFullMessage();
  int RunPhoneDirectory();
  void OpenBrowserButton(tagSSKINBUTTON& button, int show);
  void ResetHoveredButtons(const tagSSKINBUTTON* keep);
  void FatalDrawingFailure();
  // The out-of-memory message of a failed layout or painting, then the
  // forced close unless the frame is closing already.
  void FatalMemoryFailure(std::string_view text);
  void FatalLayoutFailure();

  // What the desktop could not open (no browser, mail program or viewer),
  // told to the user with the address or path.
  void OnOpenOutcome(plat::shell::OpenKind kind, const std::string& target, bool opened);

  CNaviApp& app_;
  CFrameLinks& links_;
  plat::shell::OutcomeHandler previousOutcomeHandler_;
  std::string commandLine_;
  std::string commandFolder_;
  CMyBoxFacility myBox_;
  CServerResult serverResult_;
  CGroupBoxManager groups_;
  std::unique_ptr<CBootupDlg> bootup_;
  std::unique_ptr<COneClickBar> oneClickBar_;
  CUserAuthFacility auth_;
  CDLPHistory dlpHistory_;
  CDLPFacility dlp_;
  std::shared_ptr<plat::Event> syncEvent_;  // "SyncMyBoxData": set while no worker may run
  std::shared_ptr<plat::Event> syncDataEvent_;
  std::shared_ptr<plat::Event> syncEnded_;  // set by the worker as it returns
  std::thread syncThread_;
  bool syncRunning_ = false, syncDone_ = false;
  std::shared_ptr<plat::Event> importEvent_;
  CMapView mapView_;
  std::string userId_, appDataFolder_, firstBootUrl_, startUrl_;
  bool acceptFiles_ = false;
  bool commandRetry_ = false;  // the handed-over command waits for dialogs to close
  bool commandRefused_ = false;  // the later start could not take its command
  std::vector<std::string> refusedNames_;  // files of that command it cannot use (UTF-8)
  bool closeAfterImport_ = false;   // a close was refused during an import
  bool closeAfterModal_ = false;    // a close waits for the modal dialogs to end
  bool commandAfterModal_ = false;  // a handed-over command waits for the modal windows to end
  bool commandAfterImport_ = false; // a handed-over command waits for the import to end
  bool sessionEverOpened_ = false;  // a login session was opened in this run
  std::uint32_t timerPeriodMs_ = 0;  // the session timer's period (0 while killed)
  bool inClose_ = false;            // the close sequence runs (its waits serve messages)
  bool closeLogoutSent_ = false;    // the close logged out: its answer ends the program
  std::unique_ptr<CLoginDlg> loginDlg_;
  std::unique_ptr<CPopupMenuDlg> timeMenu_, helpMenu_;
  tagSSKINBUTTON* pressed_ = nullptr;  // the skin button held down, or none
  std::unique_ptr<CToolButtonSet> toolButtons_;
  CFrameCommand command_{*this};
  int tipAction_ = -1;  // the action and address the tooltip describes
  std::string tipAddon_, tipText_;
  RECT normalRect_{0, 0, 0, 0};
  // Where the window stood at its last move (the one-click bar moves along).
  POINT framePlace_{0, 0};
  bool framePlaceKnown_ = false;
  // The client size the window region was built for; none while no region is set.
  plat::draw::Size regionSize_{-1, -1};
  // The addresses of browser messages the frame posted itself, kept until
  // the message is answered (the message carries a pointer to the text).
  std::list<std::string> postedBrowserAddresses_;
};

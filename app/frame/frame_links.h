// What the start-up and the main frame ask of modules that are built
// elsewhere or later: the update check and package update dialogs, the
// installer start, the favourites, import, news and history stores, the settings
// pages and the tool-bar buttons, and the command line. The main frame
// calls them at the points of its start-up; each module replaces its part
// by overriding the member here when it arrives.
//
// The defaults do nothing and answer as if the module had nothing to do.
// GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "app/frame/map_contents.h"
#include "platform/draw/font.h"
#include "platform/sync/local_time.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/win_types.h"

class CMainFrame;
class CImportManager;
class CLocalContents;
struct tagSREGROUTEDATA;
namespace plat {
class Event;
class Window;
}  // namespace plat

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
  int verified = 0;          // the installer passed the update check's integrity check
};

// The windows that the main frame hands a service answer on to, each with
// the answer's wParam and lParam (Deliver below).
enum class FrameReply {
  MapFavouriteAdded, MapFavouriteSearched, MapFavouriteDeleted, MapFavouriteUpdated,
  OrganiserSearchMyBox, OrganiserDeleteMyBox, OrganiserUpdateMyBox, OrganiserSearchMyFolder,
  OrganiserAddMyFolder, OrganiserUpdateMyFolder, OrganiserDeleteMyFolder,
  PaletteSearchMyBox, PaletteSearchMyFolder, PaletteSearchGenre,  // the favourites palette
  FolderDialogAddMyFolder,
  GroupEditSearchUser, GroupEditUpdateControls,
  GroupListAddGroupBox, GroupListDeleteGroupBox, GroupListUpdateGroupBox, GroupListCancelAddObject,
  GroupDialogSearchGroupBox, RadarSearchObject,
  SelfLocationSearchGroupBox, SelfLocationSelfLocation,
  NewsList,
  DlpReferencePos, DlpGetPos,
};

// The print panel's settings that the palette column keeps while the panel
// is closed: title and comment with their fonts, the four margins (-1.0 not
// set yet: the panel takes the printer's minimums), the page layout and the
// print option flags.
struct PrintSettings {
  std::string title, comment;
  plat::draw::FontSpec titleFont = DefaultFont(), commentFont = DefaultFont();
  double margins[4] = {-1.0, -1.0, -1.0, -1.0};  // left, right, top, bottom
  int layout = 0, flags = 0;

  // 13-pixel, normal weight, Shift-JIS gothic.
  static plat::draw::FontSpec DefaultFont() {
    using namespace plat::literals;
    plat::draw::FontSpec font;
    font.height = -13;
    font.weight = 400;
    font.face = "ＭＳ ゴシック"_sj;
    return font;
  }
};

// What the map view's print preview is drawn from: the print panel's
// printer page in printer pixels (the whole paper, the printable area's
// offset and size, and that area in millimetres), its resolution, the four
// margins in millimetres with the printer's minimums, the layout, and the
// title and comment with their fonts and heights in printer pixels (0 for
// an empty text).
struct PrintPage {
  int paperWidth = 0, paperHeight = 0;
  int offsetX = 0, offsetY = 0;
  int printableWidth = 0, printableHeight = 0;
  int widthMm = 0, heightMm = 0;
  int logPixelsX = 0, logPixelsY = 0;
  double margins[4] = {0.0, 0.0, 0.0, 0.0};  // left, right, top, bottom
  double minHorizontal = 0.0, minVertical = 0.0;
  int layout = 0;
  std::string title, comment;
  plat::draw::FontSpec titleFont, commentFont;
  int titleHeight = 0, commentHeight = 0;
};

// What a package update renewed.
struct PackageRenewal {
  bool layers = false, scales = false, icons = false, symbols = false;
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

  // Update check (modal) and the silent package update, which tells what it
  // renewed (nothing while the update dialog is not there).
  virtual UpdateCheckOutcome RunUpdateCheck(CMainFrame&, const UpdateCheckRequest&) { return {}; }
  virtual PackageRenewal RunPackageUpdate(CMainFrame&) { return {}; }
  // Starts the downloaded installer of the update check; false on failure.
  virtual bool ShellOpen(const std::string&) { return false; }

  // Stores and palettes the start-up fills.
  virtual void LoadSearchWordHistory(const std::string& /*historyIni*/) {}
  virtual void ReadLocalContents(CMainFrame&, const std::string& /*folder*/, const std::string& /*userId*/) {}
  // Starts the favourites sync (CMainFrame::StartSyncMyBoxData) and runs
  // its progress dialog until the result has ended it.
  virtual void SyncFavourites(CMainFrame&) {}
  // The close of the main window: the favourites sync's last run (or the
  // stop of a running one).
  virtual void SyncFavouritesAtClose(CMainFrame&) {}
  virtual void RefreshPhoneList() {}
  virtual void SetUpImportManager(CMainFrame&) {}
  // The imported-data manager and the favourites store; null while they do
  // not exist.
  virtual CImportManager* ImportManager() { return nullptr; }
  virtual CLocalContents* FavouritesStore() { return nullptr; }
  // After an import: the favourites palette lists a file that registered
  // points on its imported-data file page (the first of a run opened);
  // refreshes its imported-data
  // pages; marks the imported data as changed for the map view.
  virtual void AddImportFile(std::string_view /*name*/, bool /*open*/) {}
  virtual void RefreshImportPages() {}
  // Imported routes: the first becomes the route search page's points (its
  // flags plus 0x10000), the condition page refreshes its list and the
  // route palette shows the import's route list.
  virtual void ShowImportedRoutes(const tagSREGROUTEDATA& /*first*/) {}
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
  // The display settings' one-click bar item: shown while the skin has a tool bar.
  virtual void ShowOneClickSettingItem(bool) {}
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

  // The windows of the tool-bar commands and of the map's tools that other
  // modules make: the palettes of the column, the search, route, measuring,
  // map-link, favourite, group, phone-position, traffic, weather, browser
  // and memo windows. The map view and the frame's commands keep the state
  // (current palette, modes, button states) and ask these to open, close and
  // answer. Until a module arrives its members stand in: windows that do not
  // exist are never visible and nothing opens; a request that needs the
  // module answers "refused".
  //
  // The palettes of the column (1 search, 3 print, 4 settings, 9
  // favourites, 31 favourite register) shown or hidden in the column.
  virtual void ShowPalette(int /*palette*/, bool /*show*/) {}
  // The window of a palette of the column (the codes above, 53 and 54 the
  // browser palette) for the column to show and place; null while its
  // module has none.
  virtual plat::Window* PaletteWindow(int /*palette*/) { return nullptr; }
  // The search palette's first showing: whether its facility page's genre
  // tree is still empty, and the loading of the genre lists of the facility
  // and nearby pages.
  virtual bool IsSearchGenreTreeEmpty() { return false; }
  virtual void LoadSearchGenres() {}
  // The print panel: whether it is open, and the kept settings copied
  // into it before it opens and back out before it closes.
  virtual bool IsPrintPanelOpen() { return false; }
  virtual void WritePrintSettings(const PrintSettings&) {}
  virtual void ReadPrintSettings(PrintSettings&) {}
  // The favourite register/edit dialog's window made in the column (its
  // window is then PaletteWindow(31)) and destroyed.
  virtual void CreateRegistDialog() {}
  virtual void DestroyRegistDialog() {}
  // The browser palette back to its blank start page, when it is left.
  virtual void BlankBrowserPalette() {}
  virtual void SelectCurrentSkin() {}
  // The layer choice of the display settings page, when the page exists.
  virtual void SelectLayerItem(int /*index*/) {}
  virtual void RefreshFavourites() {}
  // The search palette.
  virtual void StopAllSearches() {}
  virtual void ShowSearchPage(int /*page*/) {}
  virtual void SetSearchLineState(int /*state*/) {}
  virtual bool IsSearchServerConnected() { return true; }
  virtual bool ReconnectSearchServer() { return true; }  // no palette: nothing to reconnect
  virtual bool SearchNearGenre(std::string_view /*genre*/, std::string_view /*subGenre*/) { return false; }
  virtual int ExecSearchCommand(int /*command*/, int /*kind*/, std::string_view /*text*/) { return -1; }
  virtual int ExecMyBoxCommand(int /*command*/) { return 0; }
  virtual void SetLatLonPage(int /*lon*/, int /*lat*/) {}
  // A lookup failed for a login no longer valid or the line:
  // VornNetForPC_SearchError (0, 1) to the search palette.
  virtual void ReportSearchError() {}
  // The route windows: whether they exist and are shown, the route's
  // state, and their opening and closing (with the route cleared).
  virtual bool RouteWindowsExist() { return false; }
  virtual bool IsRouteVisible() { return false; }
  virtual bool IsRouteSearching() { return false; }  // a search runs, or the page is not finished
  virtual bool IsRouteShown() { return false; }      // a searched route is on the map
  virtual bool IsRouteSimulating() { return false; }
  virtual bool HasRoutePoints() { return false; }
  virtual void StopRouteSimulation() {}
  virtual void OpenRouteWindows() {}
  virtual void CloseRouteWindows() {}
  virtual void ShowRouteWindows(bool) {}
  virtual void ResetRoute(int /*refresh*/) {}
  virtual bool PrepareAddRoutePoint(int /*lon*/, int /*lat*/) { return false; }
  virtual void RefreshRoutePoints() {}
  virtual void ShowRouteGuidePoint(int /*kind*/, int /*number*/) {}
  virtual void SearchRoute() {}  // car or pedestrian by the chosen condition
  // After a route searched with the traffic option: the main frame's
  // traffic time mode (0 now, 1 the given time) and time, and the traffic
  // information of the visible map requested.
  virtual void RequestTrafficInfo(int /*timeMode*/, const plat::LocalTime& /*time*/) {}
  // The measuring windows.
  virtual bool IsMeasureVisible() { return false; }
  virtual void OpenMeasure() {}
  virtual void CloseMeasure() {}
  virtual bool AddMeasurePoint(int /*lon*/, int /*lat*/, bool /*force*/) { return false; }
  virtual void FinishMeasure() {}
  // The main window closes: the measuring tool saves its settings.
  virtual void SaveMeasureSettings() {}
  // The map-link panel (kinds 1-5).
  virtual bool IsMailLinkVisible() { return false; }
  virtual int MailLinkKind() { return 0; }
  virtual void OpenMailLink(int /*kind*/) {}
  virtual void SetMailLinkKind(int /*kind*/) {}
  virtual void CloseMailLink() {}
  virtual void MailLinkPoint(int /*lon*/, int /*lat*/, std::string_view /*iconText*/) {}
  // A clicked position named with its area address (at most 100 bytes),
  // written as a point file and mailed by the panel.
  virtual void MailNamedPoint(int /*lon*/, int /*lat*/, std::string_view /*name*/) {}
  // Printing.
  virtual bool HasDefaultPrinter() { return false; }
  // The print panel's page for the map view's preview; false while the
  // panel is not open or has no printer.
  virtual bool GetPrintPage(PrintPage& page) = 0;
  // The preview multiplier the map view gave the map control, kept by the
  // print panel for the print job.
  virtual void KeepPreviewMul(double mul) = 0;
  // Traffic: the list and detail windows and the ticker.
  virtual void ShowTrafficWindows(bool) {}
  virtual void ShowTrafficTicker(bool) {}
  virtual bool IsTrafficTickerOn() { return false; }
  virtual void OpenTrafficMenuItem(int /*item*/) {}
  virtual void UpdateTrafficTicker() {}
  // The traffic request's answer (VornNetForPC_GetVICSInfo: the result
  // code, and -1 when the answer came from the traffic store).
  virtual void OnGetVICSInfo(int /*code*/, int /*source*/) {}
  // Favourites: the local store's room, the register and icon dialogs, the
  // organiser, and a click on a favourite or an imported point.
  virtual bool CanAddFavourite() { return true; }
  // The user's favourites limit once the store holds that many, else 0.
  virtual int FavouritesLimitReached() { return 0; }
  // The route palette's "周辺地図保存": the maps along the route on display.
  virtual void DownloadRouteMaps() {}
  virtual int OwnPositionCount() { return 0; }
  virtual bool IsOrganiserOpen() { return false; }
  virtual void ShowIconDialog(bool) {}
  // The icon dialog made when missing but left hidden (the register mode
  // shows it).
  virtual void CreateIconDialog() {}
  virtual void ResetRegistDialog() {}
  // The floating tools (the route tool, the measuring tool, the map-link
  // panel) keep their size and move to `at`, in the map view's client
  // coordinates, shown again when they were open; the route pages fold
  // what would reach below `bottom` (the main window's client bottom in the
  // same coordinates).
  virtual void MoveFloatingTools(POINT /*at*/, int /*bottom*/) {}
  // The item menu's icon change and new favourite, for the register and
  // icon dialogs: resetting the icon dialog; its target, whose current icon
  // it selects (a favourite's mark, or an imported point's icon by its id)
  // with the favourite's icon position; the register dialog prefilled with
  // a new favourite (a search result) while the icon dialog starts placing.
  virtual void ResetIconDialog() {}
  virtual void SetIconTarget(int /*mark*/, std::string_view /*importId*/, POINT /*position*/) {}
  virtual void OpenNewFavourite(const tagSMYBOXDETAIL& /*record*/) {}
  virtual void ShowImportDetail(std::string_view /*id*/) {}
  // The icon change started from the item menu: the register dialog's icon
  // reset, the icon dialog selecting the pending icon (-1 none) and the
  // register dialog taking it. And whether the icon dialog still has a
  // choice pending (an icon change of a point, or a placing).
  virtual void StartMenuIconChange(int /*pendingIcon*/) {}
  virtual bool IconChoicePending() { return false; }
  virtual void SetIconDialogPosition(int /*lon*/, int /*lat*/) {}
  virtual void InitFolderTree() {}
  // After the map view took a new favourite's add answer: the register
  // dialog's pending steps (an imported point registered as a favourite
  // deleted, or the next favourite of a multiple registration).
  virtual void FavouriteAdded() {}
  // The local contents store as the map view uses it (map_contents.h).
  virtual CMapContents& MapContents() {
    static CMapContents none;
    return none;
  }
  // A favourite found for the map that is not a memo: the register dialog
  // with its record (CMyBoxRegistDlg::SetEditData), then the icon dialog
  // selects its icon and position.
  virtual void OpenFavouriteRecord(const tagSMYBOXDETAIL& /*record*/) {}
  // The favourite-item menu: whether it exists, hiding it with the main
  // frame's menus, and showing it at a screen point with an item mode.
  virtual bool HasItemMenu() { return false; }
  virtual bool IsItemMenuVisible() { return false; }
  virtual void HideMenus() {}
  virtual void ShowItemMenu(int /*mode*/, POINT /*screen*/) {}
  // The icon number the icon dialog has chosen ("" none).
  virtual std::string ChosenIconNumber() { return {}; }
  // A click on the map in the register mode: a new favourite placed there
  // (the register dialog back to a new favourite at that position, its
  // first genre chosen); the point being edited moved there and stored.
  virtual void PlaceNewFavourite(int /*lon*/, int /*lat*/) {}
  virtual void MoveEditedPoint(int /*lon*/, int /*lat*/) {}
  // The imported point's details carry a URL (CImportManager::GetPointDetails);
  // false when they cannot be read.
  virtual bool ImportHasUrl(std::string_view /*id*/) { return false; }
  // The item menu's actions on favourites and imported points: deleting a
  // favourite (CMyBoxPalette::DeleteMyBoxByDtno), an imported point's file
  // data (DeleteImportFile), opening an imported point in the register
  // dialog (EditImportData), registering it as a favourite
  // (RegistImportAsMyBox); the user's maximum number of favourites.
  virtual void DeleteFavourite(int /*dataNumber*/) {}
  virtual void DeleteImportFile(std::string_view /*id*/) {}
  virtual void EditImportData(std::string_view /*id*/) {}
  virtual void RegistImportAsMyBox(std::string_view /*id*/) {}
  virtual int FavouriteLimit() { return 0; }
  // Groups, own-position publishing and the phone-position search.
  struct GroupMember {
    int lon = 0, lat = 0;
    std::string name, time, message;  // time as "%4d-%2d-%2d-%2d-%2d-%2d"
  };
  virtual bool IsGroupWindowVisible() { return false; }
  virtual void OpenGroupWindow() {}
  virtual void CloseGroupWindow() {}
  virtual std::vector<GroupMember> GroupMembers() { return {}; }
  virtual bool GroupReference(int* /*lon*/, int* /*lat*/) { return false; }
  virtual void OpenSelfLocation() {}
  virtual void CloseSelfLocation() {}
  virtual void SetSelfLocationPosition(int /*lon*/, int /*lat*/) {}
  // The close of the main window: the group window's place, the
  // position-publication flags and, unless the close is forced, the
  // reference dates of the groups looked at.
  virtual void SaveGroupsAtClose(CMainFrame&, bool /*referenceDates*/) {}
  // The re-login: the position-publication flags written before the new
  // user's are read.
  virtual void SavePositionFlags() {}
  // Before the logout of a password change: the reference dates of the
  // groups looked at.
  virtual void UpdateGroupRefDates() {}
  // Whether the login answer offered the phone-location service.
  virtual bool IsPhoneLocationOffered() { return true; }
  virtual bool OpenDlpDialog() { return false; }
  virtual void CloseDlpDialog() {}
  virtual bool IsDlpDialogOpen() { return false; }
  // The browser palette with a button's page.
  virtual void OpenBrowserPalette(std::string_view /*address*/, int /*show*/) {}
  // A browser button (action 53 or 54) opens, switches or closes the
  // browser palette (reopen 0: a second press closes it on any page).
  virtual void OpenBrowserButton(CMainFrame&, int /*actionId*/, std::string_view addon, int reopen) {
    OpenBrowserPalette(addon, reopen);
  }
  virtual void CloseNews() {}
  virtual void CloseBootupNotice() {}
  // The about box; the staff roll.
  virtual void ShowAboutBox(CMainFrame&) {}
  virtual void ShowStaffRoll(CMainFrame&) {}
  // Service answers, after the main frame has evaluated their result code:
  // handed to the window that waits for them.
  virtual void Deliver(FrameReply /*to*/, WPARAM, LPARAM) {}
  // The favourites palette's search timer, stopped when the service is off.
  virtual void StopFavouritesSearchTimer() {}
  // The favourites sync: its work, run on the sync worker thread (it
  // returns its outcome, which the worker posts to the frame as
  // VornNetForPC_SyncData, once the sync is done or soon after stop is
  // signalled); the number of favourites over the store's limit that it
  // counted; the end of its progress dialog.
  virtual int RunFavouritesSync(plat::Event& /*stop*/) { return 0; }
  virtual int SyncOverLimitCount() { return 0; }
  virtual void EndSyncProgress(int /*result*/) {}
  // The favourite genre lists: whether the frame's list is still empty,
  // copying the local store's genres into it and reloading the palette's
  // list (false on failure), and refilling the register dialog's genre
  // combo and the icon dialog's kind combo where they are open.
  virtual bool IsGenreListEmpty() { return false; }
  // The places that show favourites emptied (another user's session): the
  // search palette's results; the genre list's two lists with the
  // register dialog's genre combos and the icon dialog's kind combo where
  // they are open; the favourites palette.
  virtual void ClearSearchResults() {}
  virtual void ClearFavouriteGenres() {}
  virtual void ClearFavouritesPalette() {}
  // After a package update: the display settings page's map colour list,
  // the general settings page's switch-timing list (where their palette has
  // a window), the genre icons reloaded with the icon dialog's kind combo.
  virtual void RefreshMapColourList() {}
  virtual void RefreshSwitchTimingList() {}
  virtual void ReloadGenreIcons() {}
  virtual bool LoadFavouriteGenres() { return true; }
  virtual void RefillGenreCombos() {}

  // The close of the main window: running searches stop, the search
  // histories are saved.
  virtual void SaveSearchHistories(CMainFrame&) {}

  // The settings palette (app/tools): its display and notice flags and the
  // drag mode merged into what the close writes (settingFlag, dragMode
  // unchanged while the palette has no window).
  virtual void CollectClosingSettings(int* /*settingFlag*/, int* /*dragMode*/) {}
  // After a skin change: the visible skinned palettes and dialogs redraw
  // their frames.
  virtual void RedrawSkinnedWindows() {}
  // A new cache folder: the saved-route folder under it, and the
  // favourites file written there.
  virtual void SetSavedRouteFolder(const std::string& /*folder*/) {}
  virtual void SaveLocalContents() {}
  // The re-login: the traffic dialogs closed and the route conditions'
  // traffic options reset; the search client's new session; the news list
  // and the favourites palette's keyword page emptied; the other members'
  // records dropped from the local contents store.
  virtual void CloseTrafficDialogs() {}
  virtual void ResetRouteTrafficOption() {}
  virtual void SetSearchAccess(const std::string& /*cid*/, const std::string& /*sid*/, const std::string& /*aid*/) {}
  virtual void ClearNewsList() {}
  virtual void ClearKeywordPage() {}
  virtual void ClearOtherMembers() {}
};

// The program's links between the main frame and its modules: the
// composition root. It defines every member of every interface the frame
// reaches (frame_links.h) by forwarding to that module's own object (the
// search palette's links implement their part themselves): the route
// panes, the tools, the traffic links, the settings palette, the
// favourites module with its palette, organiser, register panel and icon
// window, the import manager, the group windows, the phone-position
// dialogs, the news list and the browser palette. One object for the
// program's run, created before the main frame. GUI thread only.
#pragma once

#include <memory>

#include "app/common/setting_info.h"
#include "app/frame/links/group_links.h"
#include "app/favorites/imports/import_manager.h"
#include "app/favorites/imports/local_genre_table.h"
#include "app/frame/links/mybox_organize_links.h"
#include "app/frame/links/mybox_palette_links.h"
#include "app/frame/command_line_run.h"
#include "app/frame/links/regist_links.h"
#include "app/frame/links/dlp_links.h"
#include "app/frame/frame_links.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/frame/program_images.h"
#include "app/frame/news_list_dlg.h"
#include "app/frame/browser_palette.h"
#include "app/frame/links/route_links.h"
#include "app/frame/links/search_links.h"
#include "app/frame/links/setting_links.h"
#include "app/frame/links/tool_links.h"
#include "app/frame/links/traffic_links.h"
#include "app/ui/menus/popup_menu_dlg.h"
#include "app/frame/links/update_links.h"

class CNaviApp;
class CFavouritesModule;

class CNaviLinks final : public CFrameLinks, public CSearchLinks {
 public:
  CNaviLinks();
  ~CNaviLinks() override;
  CNaviLinks(const CNaviLinks&) = delete;
  CNaviLinks& operator=(const CNaviLinks&) = delete;

  // The application whose main frame the modules work in.
  void Attach(CNaviApp& app) {
    AttachApp(&app);
    app_ = &app;
    route_.Attach(app);
  }

  // The program's own parts (CProgramFrameLinks).
  void BuildImages() override;
  void ReloadGenreIcons() override;
  // Outside commands run through the main frame.
  void RunCommandLine(CMainFrame& frame, std::string_view text, HWND) override { RunOutsideCommand(frame, text); }
  // Answers for the favourites palette, the phone position search and the
  // group windows; the rest go to the register panel and the palette.
  void Deliver(FrameReply to, WPARAM wParam, LPARAM lParam) override {
    if (to == FrameReply::NewsList) return news_.Deliver(static_cast<int>(lParam));
    if (groups_.Deliver(to, wParam, lParam)) return;
    if (to == FrameReply::DlpReferencePos) return dlp_.OnReferencePos(wParam);
    if (to == FrameReply::DlpGetPos) return dlp_.OnGetPos(wParam);
    if (organiser_.Deliver(to)) return;
    if (regist_.Deliver(to, wParam, lParam)) return;
    myBox_.Deliver(to, wParam, lParam);
  }
  void ShowPalette(int palette, bool show) override {
    if (palette == kPrintPalette) tools_.ShowPrintPanel(show);
    ShowColumnPalette(palette, show);
  }
  plat::Window* PaletteWindow(int palette) override {
    if ((palette == kBrowserPalette || palette == kBrowserPaletteOther) && app_ != nullptr && app_->MainFrame())
      return browser_.Palette(*app_->MainFrame());
    if (palette == kSettingsPalette) return settings_.PaletteWindow();
    if (palette == kFavouritesPalette) return myBox_.PaletteWindow();
    if (palette == kRegistPalette) return regist_.PaletteWindow();
    return palette == kPrintPalette ? tools_.PrintWindow() : ColumnPaletteWindow(palette);
  }
  // The modules that work in the main frame take it once its windows
  // exist (start-up, and again at a skin change or re-login).
  void FrameReady(CMainFrame& frame) override {
    tools_.Attach(&frame);
    settings_.Attach(&frame);
    myBox_.Attach(&frame);
    myBox_.SetWordHistory(WordHistory());
    organiser_.Attach(&frame);
    regist_.Attach(&frame);
    CreateItemMenu(frame);
  }
  // The map view's item menu (kind 6, list 5042): one hidden pop-up for the
  // main frame's life, owned by the main frame's window, which hands the
  // chosen item on to the map view.
  bool HasItemMenu() override;
  bool IsItemMenuVisible() override;
  void HideMenus() override;
  void HideItemMenu() override;
  void ShowItemMenu(int mode, POINT screen) override;
  CPopupMenuDlg* ItemMenu() { return itemMenu_.get(); }
  void ShowAboutBox(CMainFrame& frame) override;
  void ShowStaffRoll(CMainFrame& frame) override;

  // The update check, the package update and the start of a verified
  // installer (CUpdateFrameLinks).
  UpdateCheckOutcome RunUpdateCheck(CMainFrame& frame, const UpdateCheckRequest& request) override {
    return RunUpdateCheckDialog(frame, request);
  }
  PackageRenewal RunPackageUpdate(CMainFrame& frame) override { return RunPackageUpdateSilently(frame); }
  bool ShellOpen(const std::string& path) override { return OpenVerifiedInstaller(path); }

  // The search palette implements its part itself (CSearchFrameLinks,
  // app/frame/links/search_links.h).
  CSearchLinks& Search() { return *this; }

  // The route panes (CRouteFrameLinks, app/frame/links/route_links.h).
  bool RouteWindowsExist() override { return route_.WindowsExist(); }
  bool IsRouteVisible() override { return route_.Visible(); }
  bool IsRouteSearching() override { return route_.Searching(); }
  bool IsRouteShown() override { return route_.RouteShown(); }
  bool HasRoutePoints() override { return route_.HasPoints(); }
  bool IsRouteSimulating() override { return route_.Simulating(); }
  void StopRouteSimulation() override { route_.StopSimulation(); }
  void ShowRouteGuidePoint(int kind, int number) override { route_.ShowGuidePoint(kind, number); }
  void FocusRouteGuidePopup() override { route_.FocusGuidePopup(); }
  void OpenRouteWindows() override { route_.Open(); }
  void CloseRouteWindows() override { route_.Close(); }
  void ShowRouteWindows(bool show) override { route_.Show(show); }
  void ResetRoute(int refresh) override { route_.Reset(refresh); }
  bool PrepareAddRoutePoint(int lon, int lat) override { return route_.PrepareAddPoint(lon, lat); }
  void RefreshRoutePoints() override { route_.RefreshPoints(); }
  void SearchRoute() override { route_.SearchByMode(); }
  void SearchRouteThroughPoints(const std::vector<tagSROUTEPOINT>& points, std::uint32_t flags) override {
    route_.SearchThroughPoints(points, flags);
  }
  bool RemoveLastRoutePoint() override { return route_.RemoveLastPoint(); }
  bool ClearRoute() override { return route_.Clear(); }
  void SetSavedRouteFolder(const std::string& folder) override { route_.SetSavedRouteFolder(folder); }
  void DownloadRouteMaps() override { route_.DownloadRouteMaps(); }
  void ShowImportedRoutes(const tagSREGROUTEDATA& first) override { route_.ShowImportedRoute(first); }
  void ResetRouteTrafficOption() override;
  void RefreshRouteControls() override { route_.RefreshControls(); }
  CRouteLinks& Route() { return route_; }

  // The favourites: the local contents store and its sync, the palette
  // and the organiser (CFavouritesFrameLinks, app/favorites).
  void ReadLocalContents(CMainFrame& frame, const std::string& folder, const std::string& userId) override;
  void SaveLocalContents() override;
  CLocalContents* FavouritesStore() override;
  CMapContents& MapContents() override;
  void SyncFavourites(CMainFrame& frame) override;
  void SyncFavouritesAtClose(CMainFrame& frame) override;
  int RunFavouritesSync(plat::Event& stop) override;
  int SyncOverLimitCount() override;
  int SyncFailureCode() override;
  std::string SyncMovedText() override;
  std::string SyncRefusedText() override;
  void EndSyncProgress(int result) override;
  bool CanAddFavourite() override;
  int FavouritesLimitReached() override;
  int FavouriteLimit() override { return FavouritesMax(); }
  int OwnPositionCount() override;
  void EnableOnlineButtons(bool enable) override;
  void SetFavouritesBusy(bool busy) override;
  void StopFavouritesSearchTimer() override { myBox_.StopSearchTimer(); }
  void RefreshFavourites() override { myBox_.Refresh(); }
  void ReopenFavourites(CMainFrame& frame) override;
  int ExecMyBoxCommand(int command) override {
    CMyBoxPalette* palette = myBox_.Palette();
    return palette != nullptr ? palette->ExecCommand(command) : 0;
  }
  // The map's item menu on favourites.
  void DeleteFavourite(int dataNumber) override {
    if (CMyBoxPalette* palette = MadePalette()) palette->DeleteMyBoxByDtno(dataNumber);
  }
  void ClearKeywordPage() override {
    if (CMyBoxPalette* palette = myBox_.Palette()) palette->ClearKeywordPage();
  }
  void ClearFavouritesPalette() override {
    if (CMyBoxPalette* palette = myBox_.Palette()) palette->ClearAll();
  }
  bool IsOrganiserOpen() override { return organiser_.IsOpen(); }
  bool IsGenreListEmpty() override { return !regist_.Genres().IsLoaded(); }
  bool LoadFavouriteGenres() override;
  void ClearFavouriteGenres() override;
  CMyBoxPaletteLinks& MyBoxPalette() { return myBox_; }
  CMyBoxOrganizeLinks& Organiser() { return organiser_; }

  // The favourite register panel and the icon window (CRegistFrameLinks,
  // app/frame/links/regist_links.h).
  void CreateRegistDialog() override { regist_.CreateRegistDialog(); }
  void DestroyRegistDialog() override { regist_.DestroyRegistDialog(); }
  void ResetRegistDialog() override { regist_.ResetRegistDialog(); }
  void InitFolderTree() override;
  void ShowIconDialog(bool show) override { regist_.ShowIconDialog(show); }
  void CreateIconDialog() override { regist_.CreateIconDialog(); }
  void FocusIconDialog() override {
    if (CIconSelectDlg* icon = regist_.IconDialog()) icon->SetFocus();
  }
  void ResetIconDialog() override { regist_.ResetIconDialog(); }
  void SetIconTarget(int mark, std::string_view importId, POINT position) override;
  void OpenNewFavourite(const tagSMYBOXDETAIL& record) override { regist_.OpenNewFavourite(record); }
  void OpenFavouriteRecord(const tagSMYBOXDETAIL& record, bool showDetails) override {
    regist_.OpenFavouriteRecord(record, showDetails);
  }
  void StartMenuIconChange(int pendingIcon) override { regist_.StartMenuIconChange(pendingIcon); }
  bool IconChoicePending() override { return regist_.IconChoicePending(); }
  void SetIconDialogPosition(int lon, int lat) override {
    if (CIconSelectDlg* icon = regist_.IconDialog()) icon->SetPosition(lon, lat);
  }
  void SaveIconDialogPlace() override {
    if (CIconSelectDlg* icon = regist_.IconDialog()) icon->SaveWindowPos();
  }
  std::string ChosenIconNumber() override { return regist_.ChosenIconNumber(); }
  void PlaceNewFavourite(int lon, int lat) override { regist_.PlaceNewFavourite(lon, lat); }
  void MoveEditedPoint(int lon, int lat) override { regist_.MoveEditedPoint(lon, lat); }
  void FavouriteAdded() override { regist_.FavouriteAdded(); }
  void RefillGenreCombos() override;
  CRegistLinks& Regist() { return regist_; }
  CGroupLinks& Groups() { return groups_; }

  // The imported data (CImportFrameLinks): the import manager, made and
  // set up once the map control exists, expired imports dropped at start
  // and at close; its files and pages on the favourites palette.
  void SetUpImportManager(CMainFrame& frame) override;
  CImportManager* ImportManager() override { return importManager_.get(); }
  void TellKeptImportFiles(CMainFrame& frame) override;
  void DeleteExpiredImports() override {
    if (importManager_) importManager_->DeleteExpired();
  }
  void AddImportFile(std::string_view name, bool open) override {
    if (CMyBoxPalette* palette = myBox_.Palette()) palette->AddImportFile(std::string(name).c_str(), open ? 1 : 0);
  }
  void RefreshImportPages() override {
    if (CMyBoxPalette* palette = myBox_.Palette()) palette->RefreshImportPages();
  }
  void ShowImportDetail(std::string_view id) override;
  bool ImportHasUrl(std::string_view id) override;
  // The item menu's actions on an imported point (the palette is made
  // when it was never opened).
  void DeleteImportFile(std::string_view id) override {
    if (CMyBoxPalette* palette = MadePalette())
      palette->DeleteImportFile(1, std::string(id).c_str(), palette->CurrentImportTab() == CMyBoxPalette::kImportKeywordTab);
  }
  void EditImportData(std::string_view id) override {
    if (CMyBoxPalette* palette = MadePalette()) palette->EditImportData(std::string(id).c_str(), false);
  }
  void RegistImportAsMyBox(std::string_view id) override {
    if (CMyBoxPalette* palette = MadePalette()) palette->RegistImportAsMyBox(std::string(id).c_str());
  }

  // The group window, the publish dialog and the publication flags
  // (CGroupFrameLinks, app/frame/links/group_links.h).
  bool IsGroupWindowVisible() override { return groups_.IsWindowVisible(); }
  void FocusGroupWindow() override {
    if (CGroupDlg* window = groups_.Window()) window->SetFocus();
  }
  void OpenGroupWindow() override { groups_.OpenWindow(); }
  void CloseGroupWindow() override { groups_.CloseWindow(); }
  std::vector<GroupMember> GroupMembers() override { return groups_.Members(); }
  bool GroupReference(int* lon, int* lat) override { return groups_.Reference(lon, lat); }
  void OpenSelfLocation() override { groups_.OpenPublish(); }
  void CloseSelfLocation() override { groups_.ClosePublish(); }
  void SetSelfLocationPosition(int lon, int lat) override { groups_.SetPublishPosition(lon, lat); }
  void StopSelfLocation(CMainFrame&) override { groups_.StopPublish(); }
  bool LoadPositionFlags(const std::string& folder, const std::string& userId) override {
    return groups_.LoadPositionFlags(folder, userId);
  }
  void SavePositionFlags() override { groups_.SavePositionFlags(); }
  void SaveGroupsAtClose(CMainFrame&, bool referenceDates) override { groups_.SaveAtClose(referenceDates); }
  void UpdateGroupRefDates() override {
    if (CGroupDlg* window = groups_.Window()) window->UpdateRefDates();
  }
  void ClearOtherMembers() override { groups_.DropOtherMembers(); }
  CGroupLinks& GroupLinks() { return groups_; }

  // The phone position search (CPhoneFrameLinks, app/frame/links/dlp_links.h).
  bool IsPhoneLocationOffered() override;
  bool OpenDlpDialog() override { return dlp_.Open(); }
  void CloseDlpDialog() override { dlp_.Close(); }
  bool IsDlpDialogOpen() override { return dlp_.IsOpen(); }
  void RefreshPhoneList() override { settings_.RefreshPhoneList(); }
  CDLPLinks& DlpLinks() { return dlp_; }

  // Printing, measuring and the map link panel (CToolFrameLinks,
  // app/frame/links/tool_links.h).
  bool IsPrintPanelOpen() override { return tools_.IsPrintPanelOpen(); }
  void WritePrintSettings(const PrintSettings& settings) override { tools_.WritePrintSettings(settings); }
  void ReadPrintSettings(PrintSettings& settings) override { tools_.ReadPrintSettings(settings); }
  bool HasDefaultPrinter() override { return tools_.HasDefaultPrinter(); }
  bool GetPrintPage(PrintPage& page) override { return tools_.GetPrintPage(page); }
  void KeepPreviewMul(double mul) override { tools_.PrintPanel().SetPreviewMul(mul); }
  bool IsMeasureVisible() override { return tools_.IsMeasureVisible(); }
  void OpenMeasure() override { tools_.OpenMeasure(); }
  void CloseMeasure() override { tools_.CloseMeasure(); }
  bool AddMeasurePoint(int lon, int lat, bool force) override { return tools_.AddMeasurePoint(lon, lat, force); }
  void FinishMeasure() override { tools_.FinishMeasure(); }
  void SaveMeasureSettings() override { tools_.SaveMeasureAtClose(); }
  bool RemoveLastMeasurePoint() override { return tools_.RemoveLastMeasurePoint(); }
  bool ClearMeasurePoints() override { return tools_.ClearMeasurePoints(); }
  bool IsMailLinkVisible() override { return tools_.IsMailLinkVisible(); }
  int MailLinkKind() override { return tools_.MailLinkKind(); }
  void OpenMailLink(int kind) override { tools_.OpenMailLink(kind); }
  void SetMailLinkKind(int kind) override { tools_.SetMailLinkKind(kind); }
  void CloseMailLink() override { tools_.CloseMailLink(); }
  void MailLinkPoint(int lon, int lat, std::string_view iconText) override { tools_.MailLinkPoint(lon, lat, iconText); }
  void MailNamedPoint(int lon, int lat, std::string_view name) override { tools_.MailNamedPoint(lon, lat, name); }
  void MoveFloatingTools(POINT at, int bottom) override {
    tools_.MoveFloatingTools(at);
    route_.MoveTo(at, bottom);
  }
  CToolLinks& Tools() { return tools_; }

  // Traffic: the fetch of the visible map, its answers, the dialogs and
  // the ticker (CTrafficFrameLinks, app/frame/links/traffic_links.h).
  void RequestTrafficInfo(int timeMode, const plat::LocalTime& time) override {
    Traffic().RequestTrafficInfo(timeMode, time);
  }
  void OnGetVICSInfo(int code, int source) override { Traffic().OnGetVICSInfo(code, source); }
  void ShowTrafficWindows(bool show) override { Traffic().ShowWindows(show); }
  void ShowTrafficTicker(bool show) override { Traffic().ShowTicker(show); }
  bool IsTrafficTickerOn() override { return Traffic().IsTickerOn(); }
  void OpenTrafficMenuItem(int item) override { Traffic().OpenMenuItem(item); }
  void UpdateTrafficTicker() override { Traffic().UpdateTicker(); }
  void CloseTrafficDialogs() override { Traffic().CloseDialogs(); }
  // The traffic links work in the main frame once it exists.
  CTrafficLinks& Traffic() {
    if (app_ != nullptr && app_->MainFrame() != nullptr) traffic_.Attach(app_->MainFrame());
    return traffic_;
  }

  // The settings palette (CSettingFrameLinks, app/frame/links/setting_links.h).
  void SelectCurrentSkin() override { settings_.SelectCurrentSkin(); }
  void SelectLayerItem(int index) override { settings_.SelectLayerItem(index); }
  void RefreshMapColourList() override { settings_.RefreshMapColourList(); }
  void ShowOneClickSettingItem(bool show) override { settings_.ShowOneClickSettingItem(show); }
  void CheckOneClickSettingItem() override { settings_.CheckOneClickSettingItem(); }
  void RefreshSwitchTimingList() override { settings_.RefreshSwitchTimingList(); }
  void ShowNewsSettingItem(bool show) override { settings_.ShowNewsSettingItem(show); }
  void CheckNewsSettingItem() override { settings_.CheckNewsSettingItem(); }
  void EnableReloginButton(bool enable) override { settings_.EnableReloginButton(enable); }
  void RedrawSkinnedWindows() override { settings_.RedrawFrames(); }
  void CollectClosingSettings(int* settingFlag, int* dragMode) override {
    settings_.CollectClosingSettings(settingFlag, dragMode);
  }
  CSettingLinks& SettingLinks() { return settings_; }

  // The news list and the news content window (CNewsFrameLinks).
  void CreateNewsList(CMainFrame& frame, bool online) override { news_.Create(frame, online); }
  void HideNewsList() override { news_.Destroy(); }
  void CloseNews() override {
    if (app_ != nullptr && app_->MainFrame() != nullptr) news_.Close(*app_->MainFrame());
  }
  void ClearNewsList() override { news_.Clear(); }
  void ShowNewsContent(CMainFrame& frame, const std::string& title, const std::string& text) override {
    RunNewsContent(frame.Handle(), title, text, nullptr);
  }
  CNewsLinks& News() { return news_; }

  // The browser palette (CBrowserFrameLinks, app/frame/browser_palette.h).
  void OpenBrowserButton(CMainFrame& frame, int actionId, std::string_view addon, int reopen) override {
    browser_.Open(frame, actionId, addon, reopen);
  }
  void BlankBrowserPalette() override {
    if (app_ != nullptr && app_->MainFrame() != nullptr) browser_.Blank(*app_->MainFrame());
  }
  CBrowserPaletteLinks& Browser() { return browser_; }

 private:
  const std::vector<LocalGenre>* FavouriteGenres();
  // The main frame's favourite genre list, loaded from the store when it
  // was not yet.
  const CGenreList* LoadedFavouriteGenres();
  // An imported point's detail page: the palette adds the photograph when
  // it has been made.
  void ShowImportPage(const tagSREGPOINTDATA& point);
  CFavouritesModule& Favourites(CMainFrame& frame);
  // The favourites palette, made (hidden in the column) when it was never
  // opened: the map's item menu acts through it.
  CMyBoxPalette* MadePalette() { return myBox_.PaletteWindow() != nullptr ? myBox_.Palette() : nullptr; }
  int FavouritesMax() const;
  CMainFrame* Frame() const { return app_ != nullptr ? app_->MainFrame() : nullptr; }
  // The item menu made hidden once the main frame's window exists (again
  // for a new window).
  void CreateItemMenu(CMainFrame& frame);

  static constexpr int kPrintPalette = 3, kSettingsPalette = 4, kFavouritesPalette = 9, kRegistPalette = 31;
  static constexpr int kBrowserPalette = 53, kBrowserPaletteOther = 54;

  CNaviApp* app_ = nullptr;
  // The favourite genres the import manager names imported points with.
  CLocalGenreTable genreTable_{[this] { return FavouriteGenres(); }};
  std::unique_ptr<CImportManager> importManager_;
  CToolLinks tools_;
  CTrafficLinks traffic_;
  CSettingLinks settings_;
  std::unique_ptr<CFavouritesModule> favourites_;
  std::unique_ptr<CMapContents> mapContents_;  // over the favourites' store; goes before it
  CNoMapContents noContents_;                   // before the store exists: nothing is found
  // The palette over the favourites' store; goes before it.
  CMyBoxPaletteLinks myBox_{[this] { return FavouritesStore(); }};
  // The favourites organiser (opened by the palette's organise command).
  CMyBoxOrganizeLinks organiser_{[this] { return FavouritesStore(); }, [this] { return FavouritesMax(); }, myBox_,
                                 [this] { return LoadedFavouriteGenres(); }};
  // The register panel and icon window over the same store; go before it.
  CRegistLinks regist_{RegistLinksSources{[this] { return FavouritesStore(); },
                                          [this] { return importManager_.get(); },
                                          [this] { myBox_.RefreshCurrentSearch(); },
                                          [this](std::string_view id) { myBox_.RefreshEditedImport(id); },
                                          [this](std::string_view id) { return myBox_.DeleteImportPoint(id); },
                                          [this] { return FavouritesMax(); },
                                          [this](const tagSREGPOINTDATA& point) { ShowImportPage(point); },
                                          [this] { return &images_.Icons(); }}};
  // The genre icons and sprite sheets every list draws with (after the
  // register panel: the favourite genres name their icons).
  CProgramImages images_{[this](const char* genre) { return GetGenreIconNo(genre, regist_.Genres()); }};
  CRouteLinks route_;
  CNewsLinks news_;
  CBrowserPaletteLinks browser_;
  CDLPLinks dlp_{[this] { return Frame(); }, [this] { RefreshPhoneList(); }};
  CGroupLinks groups_{[this] { return Frame(); }, [this] { return FavouritesStore(); }};
  std::unique_ptr<CPopupMenuDlg> itemMenu_;
};

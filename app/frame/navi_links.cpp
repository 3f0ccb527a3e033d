#include "app/frame/navi_links.h"

#include <algorithm>
#include <cstdio>

#include "app/frame/links/favourites_map_contents.h"
#include "app/frame/links/favourites_module.h"
#include "app/favorites/dialogs/icon_select_dlg.h"
#include "app/favorites/dialogs/mybox_folder_dlg.h"
#include "app/favorites/dialogs/mybox_regist_dlg.h"
#include "app/frame/about_dlg.h"
#include "platform/controls/system_metrics.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/cursor.h"
#include "platform/window/message_box.h"

CNaviLinks::CNaviLinks() = default;
CNaviLinks::~CNaviLinks() = default;

// The program's own parts.

void CNaviLinks::BuildImages() { images_.Build(); }

void CNaviLinks::ReloadGenreIcons() {
  images_.ReloadGenreIcons();
  // The icon window's kind combo follows the genres.
  if (CIconSelectDlg* icons = regist_.IconDialog()) icons->FillKindCombo();
}

void CNaviLinks::CreateItemMenu(CMainFrame& frame) {
  if (itemMenu_ && itemMenu_->Handle() != 0) return;
  // A pop-up belongs to the top-level window: the main frame's, which
  // hands the menu's choice on to the map view.
  auto menu = std::make_unique<CPopupMenuDlg>(frame.Handle());
  menu->SetMenuKind(kMenuKindFavoriteItem, kFavoriteItemMenuListId);
  menu->SetPosition(0, 0);
  itemMenu_ = menu->Create() ? std::move(menu) : nullptr;
}

bool CNaviLinks::HasItemMenu() { return itemMenu_ && itemMenu_->Handle() != 0 && itemMenu_->GetList() != nullptr; }

bool CNaviLinks::IsItemMenuVisible() { return HasItemMenu() && itemMenu_->IsWindowVisible(); }

void CNaviLinks::HideMenus() {
  if (CMainFrame* frame = Frame()) frame->HidePopupMenus();
  HideItemMenu();
}

void CNaviLinks::HideItemMenu() {
  if (HasItemMenu()) itemMenu_->ShowWindow(false);
}

// The menu opens with its top-left corner at the point, moved left or up
// as far as it must to stay inside the work area.
void CNaviLinks::ShowItemMenu(int mode, POINT screen) {
  if (!HasItemMenu()) return;
  CPopupMenuList& list = *itemMenu_->GetList();
  list.SetItemMode(mode);
  list.Invalidate(true);
  const RECT work = plat::ctl::GetWorkArea(screen);
  const int width = list.MenuWidth() + 4, height = list.TotalHeight() + 4;
  const int x = std::max<int>(work.left, std::min<int>(screen.x, work.right - width));
  const int y = std::max<int>(work.top, std::min<int>(screen.y, work.bottom - height));
  itemMenu_->SetPosition(x, y);
  itemMenu_->ShowWindow(true);
}

void CNaviLinks::ShowAboutBox(CMainFrame& frame) { RunAboutBox(frame.Handle(), frame.App().Settings().GetVersionText()); }
void CNaviLinks::ShowStaffRoll(CMainFrame& frame) { RunStaffRoll(frame.Handle()); }

// The route panes.

void CNaviLinks::ResetRouteTrafficOption() { route_.ResetTrafficOption(); }

// The favourites.

CFavouritesModule& CNaviLinks::Favourites(CMainFrame& frame) {
  if (favourites_ == nullptr) favourites_ = std::make_unique<CFavouritesModule>(frame);
  return *favourites_;
}

CLocalContents* CNaviLinks::FavouritesStore() { return favourites_ ? &favourites_->Store() : nullptr; }

void CNaviLinks::ReadLocalContents(CMainFrame& frame, const std::string& folder, const std::string& userId) {
  Favourites(frame).ReadLocalContents(folder, userId);
  route_.BindSavedRoutes(&favourites_->Store(), folder);
}

// A new cache folder: the store writes its file there.
void CNaviLinks::SaveLocalContents() {
  if (favourites_ != nullptr) favourites_->SaveInCacheFolder();
}

void CNaviLinks::SyncFavourites(CMainFrame& frame) { Favourites(frame).Synchronise(); }

void CNaviLinks::SyncFavouritesAtClose(CMainFrame&) {
  if (favourites_ != nullptr) favourites_->SynchroniseAtClose();
}

// The sync worker's thread: the module exists, as its start came from it.
int CNaviLinks::RunFavouritesSync(plat::Event& stop) {
  return favourites_ != nullptr ? favourites_->RunFavouritesSync(stop) : 0;
}

int CNaviLinks::SyncOverLimitCount() { return favourites_ != nullptr ? favourites_->SyncOverLimitCount() : 0; }

int CNaviLinks::SyncFailureCode() { return favourites_ != nullptr ? favourites_->SyncFailureCode() : 1; }
std::string CNaviLinks::SyncMovedText() { return favourites_ != nullptr ? favourites_->Store().MovedToTopText() : ""; }
std::string CNaviLinks::SyncRefusedText() { return favourites_ != nullptr ? favourites_->Store().RefusedText() : ""; }

void CNaviLinks::EndSyncProgress(int result) {
  if (favourites_ != nullptr) favourites_->EndSyncProgress(result);
}

const std::vector<LocalGenre>* CNaviLinks::FavouriteGenres() {
  return favourites_ != nullptr ? &favourites_->Store().Genres() : nullptr;
}

int CNaviLinks::FavouritesMax() const { return favourites_ != nullptr ? favourites_->MaxMyBox() : 0; }

bool CNaviLinks::CanAddFavourite() { return favourites_ == nullptr || favourites_->Store().CanAdd(); }

int CNaviLinks::FavouritesLimitReached() { return CanAddFavourite() ? 0 : favourites_->MaxMyBox(); }

int CNaviLinks::OwnPositionCount() {
  int routes = 0, own = 0;
  if (favourites_ != nullptr) favourites_->Store().CountRoutesAndPositions(&routes, &own);
  return own;
}

// The map view's store: the favourites' store once the module exists;
// before the store is read the view finds nothing.
CMapContents& CNaviLinks::MapContents() {
  if (favourites_ == nullptr) return noContents_;
  if (mapContents_ == nullptr) mapContents_ = std::make_unique<CFavouritesMapContents>(favourites_->Store());
  return *mapContents_;
}

// The palette's organise function follows the online state; offline the
// folder dialog of an open register panel cannot make folders.
void CNaviLinks::EnableOnlineButtons(bool enable) {
  if (CMyBoxPalette* palette = myBox_.Palette()) palette->EnableOrganize(enable);
  if (enable) return;
  if (CMyBoxRegistDlg* regist = regist_.RegistDialog()) {
    CMyBoxFolderDlg* folders = regist->FolderDialog();
    if (folders != nullptr && folders->Handle() != 0) folders->NewFolderButton().Enable(false);
  }
}

void CNaviLinks::SetFavouritesBusy(bool busy) {
  if (CMyBoxPalette* palette = myBox_.Palette()) palette->SetSearching(busy ? 1 : 0);
}

// Escape after an icon was placed: the palette searches again and opens.
void CNaviLinks::ReopenFavourites(CMainFrame& frame) {
  if (CMyBoxPalette* palette = myBox_.Palette()) palette->RefreshCurrentSearch();
  frame.RunToolButton(kFavouritesPalette, 5);
}

// The genre list from the store, and the favourites palette's genre tree
// built from it again.
bool CNaviLinks::LoadFavouriteGenres() {
  if (!regist_.LoadFavoriteGenres()) return false;
  if (CMyBoxPalette* palette = myBox_.Palette()) palette->ReloadGenreList();
  return true;
}

const CGenreList* CNaviLinks::LoadedFavouriteGenres() {
  if (!regist_.Genres().IsLoaded()) LoadFavouriteGenres();
  return &regist_.Genres();
}

// Another user's session: the genre list's two sets and the combos that
// show them.
void CNaviLinks::ClearFavouriteGenres() {
  regist_.Genres().Clear(false);
  regist_.Genres().Clear(true);
  RefillGenreCombos();
}

// The register panel and the icon window.

void CNaviLinks::InitFolderTree() {
  if (CMyBoxRegistDlg* regist = regist_.RegistDialog()) {
    CMyBoxFolderDlg* folders = regist->FolderDialog();
    if (folders != nullptr && folders->Handle() != 0) folders->InitFolderTree();
  }
}

// The item menu's icon change: the favourite it was opened on is the target.
void CNaviLinks::SetIconTarget(int mark, std::string_view importId, POINT position) {
  const int dataNumber = Frame() != nullptr ? Frame()->MapView().MenuFavourite() : 0;
  regist_.SetIconTarget(dataNumber, mark, importId, position);
}

void CNaviLinks::RefillGenreCombos() {
  if (CMyBoxRegistDlg* regist = regist_.RegistDialog()) regist->RefillGenreCombos();
  if (CIconSelectDlg* icons = regist_.IconDialog()) icons->FillKindCombo();
}

// The imported data.

void CNaviLinks::SetUpImportManager(CMainFrame& frame) {
  const AppIniValues& ini = frame.App().Settings().AppIni().Values();
  if (!importManager_) {
    // Opening the store may wait for another program's hold of it.
    const HCURSOR previous = plat::SetCursor(plat::LoadStandardCursor(IDC_WAIT));
    importManager_ = std::make_unique<CImportManager>();
    plat::SetCursor(previous);
    // A store that could not be opened refuses the imports: the user hears
    // why now rather than at each import. Another program (another host
    // of the map, stopped in a debugger, say) that keeps the store's lock
    // is named as the cause: the store goes on once it lets go.
    if (const long rc = importManager_->StoreOpenCode(); rc != 0)
      frame.ShowMessageBox(importmgr::StoreOpenText(rc), MB_OK, 0);
  }
  // A damaged index or data file that the store (here, or the map control
  // before it) kept aside and wrote again is told once, naming the copies:
  // now, and at the end of each later change of the store.
  importManager_->SetKeptFilesNotice([this, &frame] { TellKeptImportFiles(frame); });
  TellKeptImportFiles(frame);
  importManager_->SetUp(ini.importLogOutput, ini.importMaxCount, ini.importFileMaxCount);
  importManager_->SetGenreTable(&genreTable_);
  myBox_.SetImportManager([this] { return importManager_.get(); });
  myBox_.SetOrganiserOpener([this] { organiser_.Open(); });
  myBox_.SetRegistHooks(CMyBoxPaletteLinks::RegistHooks{
      [this](const tagSREGPOINTDATA& point, int mode) {
        if (CMyBoxRegistDlg* dialog = regist_.RegistDialog()) dialog->SetImportData(point, mode);
      },
      [this](int lon, int lat) {
        if (CIconSelectDlg* icons = regist_.IconDialog()) icons->SetPosition(lon, lat);
      },
      [this](std::string_view dtnos) {
        if (CMyBoxRegistDlg* dialog = regist_.RegistDialog()) dialog->OnDataDeleted(std::string(dtnos).c_str());
      },
      [this](std::string_view icon) { regist_.SelectPointIcon(icon); },
      [this] { regist_.MarkImportRegistration(); }});
}

void CNaviLinks::TellKeptImportFiles(CMainFrame& frame) {
  if (!importManager_) return;
  for (const std::string& text : importmgr::KeptFilesTexts(importManager_->TakeKeptFiles()))
    frame.ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION, 0);
}

void CNaviLinks::ShowImportPage(const tagSREGPOINTDATA& point) {
  if (CMyBoxPalette* palette = myBox_.Palette()) {
    palette->WriteImportDetailPage(point);
  } else {
    myBox_.ShowImportDetailPage(point, {});
  }
}

// An imported point clicked on the map: its detail page (the palette tells
// when the point cannot be read).
void CNaviLinks::ShowImportDetail(std::string_view id) {
  const std::string key(id);
  if (CMyBoxPalette* palette = myBox_.Palette()) return palette->ShowImportDetail(key.c_str());
  tagSREGPOINTDATA point{};
  if (importManager_ && importManager_->GetPointDetails(key.c_str(), &point) == 0) ShowImportPage(point);
}

bool CNaviLinks::ImportHasUrl(std::string_view id) {
  tagSREGPOINTDATA point{};
  if (!importManager_ || importManager_->GetPointDetails(std::string(id).c_str(), &point) != 0) return false;
  return point.url[0] != '\0';
}

// The phone position search.

bool CNaviLinks::IsPhoneLocationOffered() {
  return true;  // the login answer's record carries no locator flag: the service is always offered
}

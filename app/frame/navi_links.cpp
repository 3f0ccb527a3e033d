#include "app/frame/navi_links.h"

#include "app/favorites/favourites_map_contents.h"
#include "app/frame/about_dlg.h"
#include "app/favorites/favourites_module.h"

CNaviLinks::CNaviLinks() = default;
CNaviLinks::~CNaviLinks() = default;

CFavouritesModule& CNaviLinks::Favourites(CMainFrame& frame) {
  if (favourites_ == nullptr) favourites_ = std::make_unique<CFavouritesModule>(frame);
  return *favourites_;
}

CLocalContents* CNaviLinks::FavouritesStore() { return favourites_ ? &favourites_->Store() : nullptr; }

void CNaviLinks::ReadLocalContents(CMainFrame& frame, const std::string& folder, const std::string& userId) {
  Favourites(frame).ReadLocalContents(folder, userId);
  route_.BindSavedRoutes(&favourites_->Store(), folder);
}

void CNaviLinks::SyncFavourites(CMainFrame& frame) { Favourites(frame).Synchronise(); }

void CNaviLinks::SyncFavouritesAtClose(CMainFrame& frame) {
  if (favourites_ != nullptr) favourites_->SynchroniseAtClose();
  CSearchLinks::SyncFavouritesAtClose(frame);
}

// The sync worker's thread: the module exists, as its start came from it.
int CNaviLinks::RunFavouritesSync(plat::Event& stop) {
  return favourites_ != nullptr ? favourites_->RunFavouritesSync(stop) : 0;
}

int CNaviLinks::SyncOverLimitCount() { return favourites_ != nullptr ? favourites_->SyncOverLimitCount() : 0; }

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

// The map view's store: the favourites' store once the module exists.
CMapContents& CNaviLinks::MapContents() {
  if (favourites_ == nullptr) return CSearchLinks::MapContents();
  if (mapContents_ == nullptr) mapContents_ = std::make_unique<CFavouritesMapContents>(favourites_->Store());
  return *mapContents_;
}

// The item menu's icon change: the favourite it was opened on is the target.
void CNaviLinks::SetIconTarget(int mark, std::string_view importId, POINT position) {
  const int dataNumber = app_ != nullptr && app_->MainFrame() != nullptr ? app_->MainFrame()->MapView().MenuFavourite() : 0;
  regist_.SetIconTarget(dataNumber, mark, importId, position);
}

void CNaviLinks::ShowAboutBox(CMainFrame& frame) { RunAboutBox(frame.Handle(), frame.App().Settings().GetVersionText()); }
void CNaviLinks::ShowStaffRoll(CMainFrame& frame) { RunStaffRoll(frame.Handle()); }

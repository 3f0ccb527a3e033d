// The program's links between the main frame and its modules: the search
// palette's part (CSearchLinks), and the members of each further module,
// which forward to that module's own object. One object for the program's
// run, created before the main frame. GUI thread only.
#pragma once

#include <memory>

#include "app/search/search_links.h"

class CFavouritesModule;

class CNaviLinks final : public CSearchLinks {
 public:
  CNaviLinks();
  ~CNaviLinks() override;
  CNaviLinks(const CNaviLinks&) = delete;
  CNaviLinks& operator=(const CNaviLinks&) = delete;

  // The favourites: the local contents store and its sync.
  void ReadLocalContents(CMainFrame& frame, const std::string& folder, const std::string& userId) override;
  void SyncFavourites(CMainFrame& frame) override;
  void SyncFavouritesAtClose(CMainFrame& frame) override;
  void OnFavouritesSynced(CMainFrame& frame, WPARAM result) override;
  bool CanAddFavourite() override;
  int OwnPositionCount() override;

 private:
  CFavouritesModule& Favourites(CMainFrame& frame);

  std::unique_ptr<CFavouritesModule> favourites_;
};

// The favourites as the main frame and the map view reach them: the local
// contents store and its sync, the favourites palette, the organiser and
// the favourite genre lists. GUI thread only.
#pragma once

#include <string>

#include "app/frame/map_contents.h"

class CMainFrame;
class CLocalContents;
namespace plat {
class Event;
}  // namespace plat

class CFavouritesFrameLinks {
 public:
  virtual ~CFavouritesFrameLinks() = default;

  // The local contents store: read for the user at start-up and at a
  // change of user, written into a new cache folder; null while it does
  // not exist; as the map view uses it (map_contents.h).
  virtual void ReadLocalContents(CMainFrame&, const std::string& folder, const std::string& userId) = 0;
  virtual void SaveLocalContents() = 0;
  virtual CLocalContents* FavouritesStore() = 0;
  virtual CMapContents& MapContents() = 0;
  // Starts the favourites sync (CMainFrame::StartSyncMyBoxData) and runs
  // its progress dialog until the result has ended it; the close of the
  // main window: the sync's last run (or the stop of a running one).
  virtual void SyncFavourites(CMainFrame&) = 0;
  virtual void SyncFavouritesAtClose(CMainFrame&) = 0;
  // The sync's work, run on the sync worker thread (it returns its
  // outcome, which the worker posts to the frame as VornNetForPC_SyncData,
  // once the sync is done or soon after stop is signalled); the number of
  // favourites over the store's limit that it counted; the service's code
  // of its failed request or of a favourite the service refused; the end
  // of its progress dialog.
  virtual int RunFavouritesSync(plat::Event& stop) = 0;
  virtual int SyncOverLimitCount() = 0;
  virtual int SyncFailureCode() = 0;
  // What the last sync tells besides its result: the favourites it moved
  // to the top folder, and those the service refused ("" when none).
  virtual std::string SyncMovedText() = 0;
  virtual std::string SyncRefusedText() = 0;
  virtual void EndSyncProgress(int result) = 0;
  // The store's room: whether it takes another favourite, the user's limit
  // once the store holds that many (else 0), the user's maximum number of
  // favourites, and the number of own positions it holds.
  virtual bool CanAddFavourite() = 0;
  virtual int FavouritesLimitReached() = 0;
  virtual int FavouriteLimit() = 0;
  virtual int OwnPositionCount() = 0;

  // The favourites palette: its online functions (the organise function)
  // switched with the online state, its busy state, its search timer
  // stopped when the service is off, its lists refreshed after a change,
  // its current search run again with the palette opened (Escape after an
  // icon was placed), a command of the command line, a favourite deleted
  // from the map's item menu (CMyBoxPalette::DeleteMyBoxByDtno), its
  // keyword page emptied at a re-login and the whole palette emptied for
  // another user's session.
  virtual void EnableOnlineButtons(bool enable) = 0;
  virtual void SetFavouritesBusy(bool busy) = 0;
  virtual void StopFavouritesSearchTimer() = 0;
  virtual void RefreshFavourites() = 0;
  virtual void ReopenFavourites(CMainFrame&) = 0;
  virtual int ExecMyBoxCommand(int command) = 0;
  virtual void DeleteFavourite(int dataNumber) = 0;
  virtual void ClearKeywordPage() = 0;
  virtual void ClearFavouritesPalette() = 0;
  // Whether the organiser is open (the frame's buttons wait for it).
  virtual bool IsOrganiserOpen() = 0;

  // The favourite genre lists: whether the frame's list is still empty,
  // copying the local store's genres into it and reloading the palette's
  // list (false on failure), and both lists emptied with the register
  // dialog's genre combos and the icon dialog's kind combo where they are
  // open (another user's session).
  virtual bool IsGenreListEmpty() = 0;
  virtual bool LoadFavouriteGenres() = 0;
  virtual void ClearFavouriteGenres() = 0;
};

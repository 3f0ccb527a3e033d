// A recording double of the favourites (CFavouritesFrameLinks): the store,
// its sync and the favourites palette. A favourites module under test
// takes the store and sync members over through the hooks; the sync's work
// otherwise waits for its stop and ends with 0.
#pragma once

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "app/frame/links/favourites_frame_links.h"
#include "platform/sync/sync.h"
#include "tests/support/links/call_log.h"

namespace linkstest {

class RecordingFavouritesLinks : public virtual CFavouritesFrameLinks, public virtual CallLog {
 public:
  struct FavouritesHooks {
    std::function<void(CMainFrame&, const std::string&, const std::string&)> read;
    std::function<void(CMainFrame&)> sync, syncAtClose;
    std::function<int(plat::Event&)> run;  // on the sync worker thread
    std::function<int()> overLimit, failureCode;
    std::function<std::string()> movedText, refusedText;
    std::function<void(int)> endProgress;
  } favourites;
  // How many sync works have run, run now and ran at once at most, and how
  // long each works on after its stop.
  struct SyncCounts {
    std::atomic<int> running{0}, most{0}, runs{0}, workMs{0};
  };
  std::shared_ptr<SyncCounts> sync = std::make_shared<SyncCounts>();
  CMapContents* contents = nullptr;  // the store the map view reaches (none: an empty one)
  bool canAddFavourite = true;
  int favouritesBusy = -1;  // the last busy state given, -1 none
  bool organiserOpen = false;
  bool genreListEmpty = false;

  void ReadLocalContents(CMainFrame& frame, const std::string& folder, const std::string& userId) override {
    if (favourites.read) favourites.read(frame, folder, userId);
  }
  void SaveLocalContents() override {}
  CLocalContents* FavouritesStore() override { return nullptr; }
  CMapContents& MapContents() override { return contents != nullptr ? *contents : none_; }
  void SyncFavourites(CMainFrame& frame) override {
    Call("sync");
    if (favourites.sync) favourites.sync(frame);
  }
  void SyncFavouritesAtClose(CMainFrame& frame) override {
    if (favourites.syncAtClose) favourites.syncAtClose(frame);
  }
  int RunFavouritesSync(plat::Event& stop) override {
    if (favourites.run) return favourites.run(stop);
    const std::shared_ptr<SyncCounts> counts = sync;
    const int now = ++counts->running;
    if (now > counts->most) counts->most = now;
    ++counts->runs;
    stop.Wait(10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(counts->workMs.load()));
    --counts->running;
    return 0;
  }
  int SyncOverLimitCount() override { return favourites.overLimit ? favourites.overLimit() : 12; }
  int SyncFailureCode() override { return favourites.failureCode ? favourites.failureCode() : 1; }
  std::string SyncMovedText() override { return favourites.movedText ? favourites.movedText() : std::string(); }
  std::string SyncRefusedText() override { return favourites.refusedText ? favourites.refusedText() : std::string(); }
  void EndSyncProgress(int result) override {
    if (favourites.endProgress) return favourites.endProgress(result);
    Call("end-sync-" + std::to_string(result));
  }
  bool CanAddFavourite() override { return canAddFavourite; }
  int FavouritesLimitReached() override { return 0; }
  int FavouriteLimit() override { return 0; }
  int OwnPositionCount() override { return 0; }
  void EnableOnlineButtons(bool on) override { Call(on ? "online-buttons-on" : "online-buttons-off"); }
  void SetFavouritesBusy(bool busy) override { favouritesBusy = busy ? 1 : 0; }
  void StopFavouritesSearchTimer() override { Call("stop-search-timer"); }
  void RefreshFavourites() override { Call("refresh-favourites"); }
  void ReopenFavourites(CMainFrame&) override { Call("reopen-favourites"); }
  int ExecMyBoxCommand(int command) override {
    Call("mybox-" + std::to_string(command));
    return 0;
  }
  void DeleteFavourite(int dataNumber) override { Call("delete-favourite-" + std::to_string(dataNumber)); }
  void ClearKeywordPage() override {}
  void ClearFavouritesPalette() override { Call("clear-favourites"); }
  bool IsOrganiserOpen() override { return organiserOpen; }
  bool IsGenreListEmpty() override { return genreListEmpty; }
  bool LoadFavouriteGenres() override {
    Call("load-favourite-genres");
    return true;
  }
  void ClearFavouriteGenres() override { Call("clear-genres"); }

 private:
  CNoMapContents none_;
};

}  // namespace linkstest

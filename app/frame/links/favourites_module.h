// The favourites' part of the program: the local contents store, owned for
// the run and answering to the main frame, and the sync: its work (run on
// the frame's sync worker thread), its progress dialog and the pieces of
// its result that the frame's handler of VornNetForPC_SyncData asks for.
//
// Threading: GUI thread, except RunFavouritesSync and the
// CLocalContentsOwner members, which the sync worker calls; those answer
// from values the GUI thread fixed before the worker started. The frame
// must outlive the module's work: the close of the main window stops a
// running sync and waits for it (at most kCloseWaitMs).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "app/favorites/store/local_contents.h"
#include "app/favorites/store/sync_worker.h"

class CMainFrame;
namespace plat {
class Event;
}  // namespace plat

class CFavouritesModule final : public CLocalContentsOwner, public CSyncWorkerHost {
 public:
  static constexpr std::uint32_t kCloseWaitMs = 15000;
  static constexpr int kSyncAction = 34;

  explicit CFavouritesModule(CMainFrame& frame);
  ~CFavouritesModule() override;

  CLocalContents& Store() { return store_; }
  // The frame's synchronised marker; whether its sync worker runs.
  bool Synced() const;
  bool Syncing() const;

  // The store reads the user's file; the synchronised marker is cleared.
  // A file that exists but cannot be read is told to the user.
  void ReadLocalContents(const std::string& folder, const std::string& userId);
  // A new cache folder: the store writes its file there (not while the
  // sync works on the store).
  void SaveInCacheFolder();
  // Has the frame start its sync worker and holds the GUI thread in the
  // progress dialog until the worker's result ended it; the frame's action
  // code is 34 meanwhile. Every window of the program (the frame, and the
  // pop-ups and tool windows it does not own as a modal dialog would) is
  // disabled meanwhile, and what the GUI thread changes of the store
  // meanwhile waits until the sync ended. Nothing opens when the worker
  // cannot start, nor while the store's file was not read.
  void Synchronise();
  // The close of the main window: a running sync is stopped and waited
  // for; else, online with the favourites function, pending changes are
  // sent.
  void SynchroniseAtClose();
  // The sync worker's work: returns the result the frame posts. It ends
  // early once stop is signalled.
  int RunFavouritesSync(plat::Event& stop);
  // For the frame's handler of the result: the store's excess count, and
  // the end of the progress dialog.
  int SyncOverLimitCount() const { return store_.ExcessCount(); }
  int SyncFailureCode() const { return store_.SyncFailureCode(); }
  void EndSyncProgress(int result);

  // CLocalContentsOwner.
  std::string UserId() const override { return userId_; }
  std::string CacheFolder() const override { return cacheFolder_; }
  int MaxMyBox() const override { return maxMyBox_; }
  CMyBoxFacility* MyBox() override;
  void MyBoxAccess(std::string* cid, std::string* sid, std::string* aid) const override;
  bool IsClosing() const override { return closing_; }
  void RefreshFavourites() override;
  bool TakeDetailViewMarker() override;
  void ShowSyncProgress(std::string_view text) override;
  bool SyncStopRequested() const override;
  void TellChangeRefused() override;
  // On the GUI thread outside a sync the user is told at once; else once
  // the sync ended.
  void TellSaveFailed(const std::string& path) override;
  bool AskOverwrite(std::string_view title) override;
  bool AskKeepDeletedElsewhere(std::string_view title) override;

  // CSyncWorkerHost.
  bool AskToSync() override;
  void RereadMapContents() override;
  void ShowProgressWindow() override;

 private:
  // The values the worker reads, taken from the frame and the settings.
  void Snapshot();
  // An outside command waits for the sync (the start's own command line, a
  // command that runs or a palette that works on one): no question then.
  bool OutsideCommandWaits();
  // The program's enabled windows are disabled for the time of a sync, and
  // given back.
  void HoldWindows();
  void ReleaseWindows();
  // Tells a save that failed during a sync (GUI thread).
  void TellSaveFailedLater();
  // A yes/no question of the sync about one favourite ("%s" in the
  // question takes its title), asked on the GUI thread; no while stopping.
  bool AskAboutFavourite(std::string_view question, std::string_view title);

  CMainFrame& frame_;
  CLocalContents store_;
  std::mutex dialogMutex_;  // guards dialog_ against the worker's progress texts
  std::unique_ptr<CMyBoxSyncDlg> dialog_;
  std::vector<HWND> heldWindows_;  // disabled for the sync
  std::string userId_, cacheFolder_, cid_, sid_, aid_;
  int maxMyBox_ = 0;
  SyncWorkerStart start_;  // fixed before the worker starts
  bool closing_ = false;
  std::atomic<bool> stop_{false};
  std::atomic<plat::Event*> stopEvent_{nullptr};  // the frame's, while the work runs
  // Set when the close went on while a worker still ran: the worker then
  // touches no window of the frame.
  std::atomic<bool> frameGone_{false};
  // The last read told the user that the file could not be read: the sync
  // that follows it at once is left out without telling again.
  bool unreadTold_ = false;
  // The path of a save that failed during a sync, told once it ended
  // (guarded by dialogMutex_).
  std::string saveFailedPath_;
};

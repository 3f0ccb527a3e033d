// The favourites' part of the program: the local contents store, owned for
// the run and answering to the main frame, the sync worker with its
// progress dialog, and the frame's handling of the worker's result.
//
// Threading: GUI thread, except the CLocalContentsOwner members, which the
// sync worker also calls; those answer from values the GUI thread fixed
// before the worker started. The frame must outlive the module's work:
// the close of the main window stops a running sync and waits for it (at
// most kCloseWaitMs).
#pragma once

#include <atomic>
#include <memory>
#include <mutex>
#include <string>

#include "app/favorites/local_contents.h"
#include "app/favorites/sync_worker.h"

class CMainFrame;

class CFavouritesModule final : public CLocalContentsOwner, public CSyncWorkerHost {
 public:
  static constexpr std::uint32_t kCloseWaitMs = 15000;
  static constexpr int kSyncAction = 34;

  explicit CFavouritesModule(CMainFrame& frame);
  ~CFavouritesModule() override;

  CLocalContents& Store() { return store_; }
  bool Synced() const { return synced_; }
  bool Syncing() const { return worker_ != nullptr && !worker_->Done(); }

  // The store reads the user's file; the synchronised marker is cleared.
  void ReadLocalContents(const std::string& folder, const std::string& userId);
  // Starts the worker and holds the GUI thread in the progress dialog
  // until the worker's result arrived; the frame's action code is 34
  // meanwhile. Nothing opens when the worker cannot start.
  void Synchronise();
  // The close of the main window: a running sync is stopped and waited
  // for; else, online with the favourites function, pending changes are
  // sent.
  void SynchroniseAtClose();
  // The frame's handler of VornNetForPC_SyncData.
  void OnSyncResult(WPARAM result);

  // CLocalContentsOwner.
  std::string UserId() const override { return userId_; }
  std::string CacheFolder() const override { return cacheFolder_; }
  int MaxMyBox() const override { return maxMyBox_; }
  CMyBoxFacility* MyBox() override;
  void MyBoxAccess(std::string* cid, std::string* sid, std::string* aid) const override;
  bool IsClosing() const override { return closing_; }
  void RefreshFavourites() override;
  void ShowSyncProgress(std::string_view text) override;
  bool SyncStopRequested() const override { return stop_; }

  // CSyncWorkerHost.
  bool AskToSync() override;
  void RereadMapContents() override;

 private:
  // The values the worker reads, taken from the frame and the settings.
  void Snapshot();

  CMainFrame& frame_;
  CLocalContents store_;
  std::mutex dialogMutex_;  // guards dialog_ against the worker's progress texts
  std::unique_ptr<CMyBoxSyncDlg> dialog_;
  std::unique_ptr<CSyncMyBoxDataThread> worker_;
  std::string userId_, cacheFolder_, cid_, sid_, aid_;
  int maxMyBox_ = 0;
  bool synced_ = false;
  bool closing_ = false;
  std::atomic<bool> stop_{false};
  // Set when the close went on while a worker still ran: the worker then
  // touches no window of the frame.
  std::atomic<bool> frameGone_{false};
};

/*
 * Runs the synchronisation of the local favourites store with the server. The GUI thread takes a
 * snapshot of the settings, starts the worker and stays in a modal progress dialog until
 * OnSyncResult ends it. Whatever the worker needs from the frame's windows, such as a question or
 * a reread of the map contents, is carried over to the GUI thread. The atomic flags stop_ and
 * frameGone_ tell a running worker to give up and to leave the frame alone.
 */
#include "app/favorites/favourites_module.h"

#include <cstdio>
#include <cstdlib>

#include "app/common/setting_info.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/service/mybox_facility.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {
constexpr int kFavouritesAction = 9;  // the skin's favourites button
}  // namespace

CFavouritesModule::CFavouritesModule(CMainFrame& frame) : frame_(frame) {
  store_.SetOwner(this);
}

// The worker must be joined here and not by member destruction: the snapshot strings and both
// flags are declared after worker_, so they would be destroyed before it while its thread could
// still read them.
CFavouritesModule::~CFavouritesModule() {
  stop_ = true;
  frameGone_ = true;
  worker_.reset();  // joins; every wait of a stopped sync is bounded
}

// Both callers test Syncing() first, so these values are not rewritten while the worker reads
// them.
void CFavouritesModule::Snapshot() {
  CSettingInfo& settings = frame_.App().Settings();
  userId_ = frame_.GetUserID();
  cacheFolder_ = settings.GetCachePath();
  maxMyBox_ = settings.Registry().Values().maxMyBox;
  cid_ = settings.GetMyBoxCID();
  sid_ = settings.GetMyBoxSID();
  aid_ = settings.GetAID();
}

void CFavouritesModule::ReadLocalContents(const std::string& folder, const std::string& userId) {
  if (Syncing()) return;  // the worker alone uses the store while it runs
  Snapshot();
  store_.SetNotifyWindow(frame_.Handle());
  store_.ReadFile(userId, folder);
  synced_ = false;
}

CMyBoxFacility* CFavouritesModule::MyBox() { return &frame_.MyBox(); }

void CFavouritesModule::MyBoxAccess(std::string* cid, std::string* sid, std::string* aid) const {
  *cid = cid_;
  *sid = sid_;
  *aid = aid_;
}

void CFavouritesModule::RefreshFavourites() { frame_.Links().RefreshFavourites(); }

void CFavouritesModule::ShowSyncProgress(std::string_view text) {
  std::lock_guard lock(dialogMutex_);
  if (dialog_ != nullptr) dialog_->PostProgress(text);
}

// Answers no without asking once a stop is requested. frameGone_ is tested again inside the call
// because the frame may go while the request waits for the GUI thread.
bool CFavouritesModule::AskToSync() {
  bool yes = false;
  if (stop_) return false;
  plat::RunOnGuiThreadAndWait([&] {
    if (frameGone_) return;
    yes = frame_.ShowMessageBox("サーバーにある「お気に入り」のデータと同期します。\r\nよろしいですか？"_sjv,
                                MB_YESNO | MB_ICONQUESTION, 0) == IDYES;
  });
  return yes;
}

void CFavouritesModule::RereadMapContents() {
  plat::RunOnGuiThreadAndWait([&] {
    if (!frameGone_) frame_.MapView().Vistrel().ReadLocalContentsFile();
  });
}

void CFavouritesModule::Synchronise() {
  if (Syncing()) return;
  Snapshot();
  // An earlier close may have left the flag set, which would stop the new run at once.
  stop_ = false;
  if (worker_ == nullptr) worker_ = std::make_unique<CSyncMyBoxDataThread>(store_, *this, frame_.Handle());
  SyncWorkerStart start;
  start.synced = synced_;
  start.online = frame_.onlineFlag != 0;
  const int keptAction = frame_.currentCommand;
  frame_.currentCommand = kSyncAction;
  {
    std::lock_guard lock(dialogMutex_);
    dialog_ = std::make_unique<CMyBoxSyncDlg>(frame_.Handle());
  }
  // dialogMutex_ is not held during DoModal, since the worker needs it to post its progress texts.
  if (worker_->Start(start)) {
    dialog_->DoModal();
    // The worker posted its result before the dialog could end.
    worker_->WaitEnd(kCloseWaitMs);
  }
  {
    std::lock_guard lock(dialogMutex_);
    dialog_.reset();
  }
  frame_.currentCommand = keptAction;
}

void CFavouritesModule::SynchroniseAtClose() {
  if (Syncing()) {
    stop_ = true;
    // If the worker outlasts the wait, the close goes on and the flag keeps later calls off the
    // frame.
    if (!worker_->WaitEnd(kCloseWaitMs)) frameGone_ = true;
    return;
  }
  if (frame_.onlineFlag == 0 || frame_.closeState == 2 || !frame_.App().Skin().HasButtonAction(kFavouritesAction))
    return;
  closing_ = true;
  Synchronise();
  closing_ = false;
  // Replaces the action code that Synchronise has just put back.
  frame_.currentCommand = -1;
}

void CFavouritesModule::OnSyncResult(WPARAM wParam) {
  const int result = static_cast<int>(static_cast<LPARAM>(wParam));
  bool ended = false;
  if (result == 101) {
    char text[256];
    std::snprintf(text, sizeof text,
                  "サーバに登録しようとしたデータの件数が制限数【%d】件超えています。\r\n　\r\nお気に入りの整理を行ってください。"_sj,
                  store_.ExcessCount());
    frame_.ShowMessageBox(text, MB_OK, 0);
  } else if (result == 3) {
    const int code = std::atoi(frame_.MyBox().GetResultCode().c_str());
    frame_.CheckServerResult(code, "お気に入りのデータの同期に失敗しました。"_sj);
    ended = frame_.closeState == 2;  // the check ended the program
  }
  // Ending the dialog lets DoModal in Synchronise return. No lock is needed to read dialog_ here,
  // as only the GUI thread changes it.
  if (dialog_ != nullptr && dialog_->Handle() != 0) dialog_->EndDialog(0);
  // Results 101 and 3 set the marker too, unless the server check left closeState at 2.
  if (!ended) synced_ = true;
}

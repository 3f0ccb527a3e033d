#include "app/frame/links/favourites_module.h"

#include <utility>

#include "app/common/setting_info.h"
#include "app/frame/main_frame.h"
#include "app/frame/navi_app.h"
#include "app/service/mybox_facility.h"
#include "platform/sync/sync.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_loop.h"
#include "platform/window/window.h"

using namespace plat::literals;

namespace {

constexpr int kFavouritesAction = 9;  // the skin's favourites button

std::string WithPath(std::string text, const std::string& path) {
  text.replace(text.find("%s"), 2, path);
  return text;
}

}  // namespace

CFavouritesModule::CFavouritesModule(CMainFrame& frame) : frame_(frame) {
  store_.SetOwner(this);
}

CFavouritesModule::~CFavouritesModule() {
  stop_ = true;
  frameGone_ = true;
}

bool CFavouritesModule::Synced() const { return frame_.IsSyncDone(); }

bool CFavouritesModule::Syncing() const { return frame_.IsSyncRunning(); }

bool CFavouritesModule::SyncStopRequested() const {
  if (stop_) return true;
  plat::Event* stop = stopEvent_;
  return stop != nullptr && stop->Wait(0) == plat::WaitResult::Signalled;
}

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
  const int read = store_.ReadFile(userId, folder);
  frame_.ClearSyncDone();
  if (read == kReadFileDamaged) {
    std::string text = "お気に入りのデータファイルが壊れていたため、読み込めたデータだけを使います。\r\n"_sj;
    text += "元のファイルは次の名前で残しました。\r\n%s"_sj;
    frame_.ShowMessageBox(WithPath(text, store_.KeptFile()), MB_OK | MB_ICONEXCLAMATION, 0);
  }
  unreadTold_ = read == kReadFileUnreadable;
  if (unreadTold_) {
    std::string text = "お気に入りのデータファイルを読み込めませんでした。\r\n%s\r\n"_sj;
    text += "このファイルを読み込めるようになるまで、お気に入りの変更と同期はできません。"_sj;
    frame_.ShowMessageBox(WithPath(text, CLocalContents::FilePath(userId, folder)), MB_OK | MB_ICONEXCLAMATION, 0);
  }
}

bool CFavouritesModule::OutsideCommandWaits() {
  CNaviApp& app = frame_.App();
  if (app.CommandLineParam().commandPending != 0) return true;
  if (frame_.MapView().GetCurrentPalette() == palette_code::kOutsideCommand) return true;
  // The start's own command line runs once the start is complete.
  const std::string& text = app.CommandLineText();
  return app.StartupComplete() == 0 && text.find_first_not_of(" \t\r\n") != std::string::npos;
}

void CFavouritesModule::TellChangeRefused() {
  std::string text = "お気に入りのデータファイルを読み込めていないため、お気に入りの変更と同期はできません。"_sj;
  text += "\r\n%s";
  frame_.ShowMessageBox(WithPath(text, CLocalContents::FilePath(userId_, cacheFolder_)), MB_OK | MB_ICONEXCLAMATION, 0);
}

void CFavouritesModule::TellSaveFailed(const std::string& path) {
  {
    std::lock_guard lock(dialogMutex_);
    saveFailedPath_ = path;
  }
  if (plat::Application::IsGuiThread() && !Syncing() && !store_.InWorkerSync()) TellSaveFailedLater();
}

void CFavouritesModule::TellSaveFailedLater() {
  std::string path;
  {
    std::lock_guard lock(dialogMutex_);
    path = std::exchange(saveFailedPath_, {});
  }
  if (path.empty() || frameGone_) return;
  std::string text = "お気に入りのデータを保存できませんでした。\r\n%s\r\n"_sj;
  text += "ディスクの空き容量と、フォルダへの書き込みの権限を確認してください。"_sj;
  frame_.ShowMessageBox(WithPath(text, path), MB_OK | MB_ICONEXCLAMATION, 0);
}

void CFavouritesModule::SaveInCacheFolder() {
  if (Syncing()) return;
  Snapshot();
  store_.SaveFile(0);
}

CMyBoxFacility* CFavouritesModule::MyBox() { return &frame_.MyBox(); }

void CFavouritesModule::MyBoxAccess(std::string* cid, std::string* sid, std::string* aid) const {
  *cid = cid_;
  *sid = sid_;
  *aid = aid_;
}

void CFavouritesModule::RefreshFavourites() { frame_.Links().RefreshFavourites(); }

bool CFavouritesModule::TakeDetailViewMarker() { return std::exchange(frame_.detailViewMarker, 0) != 0; }

void CFavouritesModule::ShowSyncProgress(std::string_view text) {
  std::lock_guard lock(dialogMutex_);
  if (dialog_ != nullptr) dialog_->PostProgress(text);
}

bool CFavouritesModule::AskToSync() {
  bool yes = false;
  if (SyncStopRequested()) return false;
  plat::RunOnGuiThreadAndWait([&] {
    // A sync stopped while the question waited for the GUI thread (its
    // progress closed) asks nothing.
    if (frameGone_ || SyncStopRequested()) return;
    // The question comes alone: the progress shows again once the sync runs.
    if (dialog_ != nullptr && dialog_->Handle() != 0) dialog_->Conceal();
    yes = frame_.ShowMessageBox("サーバーにある「お気に入り」のデータと同期します。\r\nよろしいですか？"_sjv,
                                MB_YESNO | MB_ICONQUESTION, 0) == IDYES;
  });
  return yes;
}

bool CFavouritesModule::AskAboutFavourite(std::string_view question, std::string_view title) {
  bool yes = false;
  if (SyncStopRequested()) return false;
  std::string text(question);
  text.replace(text.find("%s"), 2, title);
  plat::RunOnGuiThreadAndWait([&] {
    if (frameGone_) return;
    // The question comes alone; the progress shows again after it.
    const bool progress = dialog_ != nullptr && dialog_->Handle() != 0 && dialog_->IsWindowVisible();
    if (progress) dialog_->Conceal();
    yes = frame_.ShowMessageBox(text, MB_YESNO | MB_ICONQUESTION, 0) == IDYES;
    if (progress && dialog_ != nullptr) dialog_->PostReveal();
  });
  return yes;
}

bool CFavouritesModule::AskOverwrite(std::string_view title) {
  return AskAboutFavourite(std::string("お気に入り「%s」は、ほかの場所で変更されています。\r\n"_sj) +
                               "このパソコンでの変更で上書きしますか？\r\n（「いいえ」では、ほかの場所での変更が残ります。）"_sj,
                           title);
}

bool CFavouritesModule::AskKeepDeletedElsewhere(std::string_view title) {
  return AskAboutFavourite(std::string("お気に入り「%s」は、ほかの場所で削除されています。\r\n"_sj) +
                               "このパソコンでの変更を新しいお気に入りとして残しますか？\r\n（「いいえ」では、このお気に入りは削除されます。）"_sj,
                           title);
}

void CFavouritesModule::ShowProgressWindow() {
  std::lock_guard lock(dialogMutex_);
  if (dialog_ != nullptr) dialog_->PostReveal();
}

void CFavouritesModule::RereadMapContents() {
  // A stopped sync asks nothing more of the GUI thread, which may be
  // waiting for it.
  if (SyncStopRequested()) return;
  plat::RunOnGuiThreadAndWait([&] {
    if (!frameGone_) frame_.MapView().Vistrel().ReadLocalContentsFile();
  });
}

int CFavouritesModule::RunFavouritesSync(plat::Event& stop) {
  stopEvent_ = &stop;
  const int result = CSyncMyBoxDataThread::Run(store_, *this, start_);
  stopEvent_ = nullptr;
  return result;
}

void CFavouritesModule::Synchronise() {
  if (Syncing()) return;
  if (!store_.IsLoaded()) {
    if (!std::exchange(unreadTold_, false) && !closing_) TellChangeRefused();
    return;
  }
  unreadTold_ = false;
  Snapshot();
  stop_ = false;
  start_ = SyncWorkerStart{};
  start_.synced = frame_.IsSyncDone();
  start_.online = frame_.onlineFlag != 0;
  start_.commandPending = OutsideCommandWaits();
  const int keptAction = frame_.currentCommand;
  frame_.currentCommand = kSyncAction;
  // The map view's commands wait for the sync too (its palette 34).
  const int keptPalette = frame_.MapView().GetCurrentPalette();
  frame_.MapView().SetCurrentPalette(kSyncAction);
  {
    std::lock_guard lock(dialogMutex_);
    dialog_ = std::make_unique<CMyBoxSyncDlg>(frame_.Handle());
  }
  store_.BeginWorkerSync();
  frame_.syncHoldsWindows = true;
  HoldWindows();
  const bool ran = frame_.StartSyncMyBoxData();
  if (ran) {
    dialog_->DoModal();
    // The worker posted its result as its work's last step: it is joined.
    frame_.StopSyncWorker(kCloseWaitMs);
  }
  ReleaseWindows();
  // What waited for the sync is stored now; the map shows it.
  if (!Syncing() && store_.EndWorkerSync() && !frameGone_) frame_.MapView().Vistrel().ReadLocalContentsFile();
  {
    std::lock_guard lock(dialogMutex_);
    dialog_.reset();
  }
  // A settings notice that came meanwhile waited for the sync's end (the
  // close tells what is left itself once its writes are done).
  if (!frameGone_) {
    frame_.syncHoldsWindows = false;
    if (!closing_) plat::PostMessage(frame_.Handle(), PelmaroNavi_SettingsNotice, 0, 0);
  }
  TellSaveFailedLater();
  frame_.currentCommand = keptAction;
  // A favourite search answered meanwhile may have ended the sync's palette already.
  if (!frameGone_) {
    const int palette = frame_.MapView().GetCurrentPalette();
    if (palette == kSyncAction || palette == -1) frame_.MapView().SetCurrentPalette(keptPalette);
  }
  // The end of a sync refreshes the favourites palette while it is shown
  // (a hidden one refreshes when it opens).
  if (ran && !closing_ && !frameGone_ && frame_.MapView().GetCurrentPalette() == palette_code::kFavourites)
    RefreshFavourites();
}

void CFavouritesModule::SynchroniseAtClose() {
  if (Syncing()) {
    stop_ = true;
    if (!frame_.StopSyncWorker(kCloseWaitMs)) frameGone_ = true;
    return;
  }
  if (frame_.onlineFlag == 0 || frame_.closeState == 2 || !frame_.App().Skin().HasButtonAction(kFavouritesAction))
    return;
  closing_ = true;
  Synchronise();
  closing_ = false;
  frame_.currentCommand = -1;
}

void CFavouritesModule::EndSyncProgress(int result) {
  // The windows come back before the dialog goes, so the frame can take the
  // activation.
  ReleaseWindows();
  if (dialog_ != nullptr && dialog_->Handle() != 0) dialog_->EndDialog(result);
}

void CFavouritesModule::HoldWindows() {
  for (const HWND hwnd : plat::TopLevelWindows()) {
    plat::Window* window = plat::Window::FromHandle(hwnd);
    if (window == nullptr || !window->IsEnabled()) continue;
    window->Enable(false);
    heldWindows_.push_back(hwnd);
  }
}

void CFavouritesModule::ReleaseWindows() {
  for (const HWND hwnd : std::exchange(heldWindows_, {}))
    if (plat::Window* window = plat::Window::FromHandle(hwnd)) window->Enable(true);
}

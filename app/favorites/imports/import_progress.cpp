// The import run on a worker thread and its progress dialog.
#include "app/favorites/imports/import_progress.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <system_error>
#include <thread>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "app/favorites/imports/import_count_dlg.h"
#include "app/favorites/imports/import_manager.h"
#include "app/ui/skin/skin_access.h"
#include "platform/dialog/resources.h"
#include "platform/fs/fs.h"
#include "platform/sync/thread.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr UINT_PTR kTickTimer = 1;
constexpr unsigned kTickMs = 100;

std::atomic<unsigned> g_delayMs{1000};
std::mutex g_hookMutex;
std::function<void(int)> g_workerHook;  // guarded by g_hookMutex

std::function<void(int)> WorkerHook() {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  return g_workerHook;
}

// The thread the imports run on: one for the whole process. An import
// allocates much and frees it all at its end; the allocator keeps what a
// thread freed for that thread, so a new thread per import would each time
// set up memory of its own beside the last one's. One thread uses the same
// memory again, and what its import freed goes back to the system after
// each import.
class ImportWorker {
 public:
  static ImportWorker& Get() {
    static ImportWorker worker;
    return worker;
  }
  ~ImportWorker() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      quit_ = true;
    }
    changed_.notify_all();
    if (thread_.joinable()) thread_.join();
  }

  // Hands the job to the worker; false when it is running one already (a
  // run started inside another run's dialog) or no thread can be started.
  bool Start(std::function<void()> job) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (busy_ || quit_) return false;
    if (!thread_.joinable()) {
      try {
        thread_ = std::thread([this] { Loop(); });
      } catch (const std::system_error&) {
        return false;
      }
    }
    job_ = std::move(job);
    busy_ = true;
    changed_.notify_all();
    return true;
  }
  // Waits up to `ms` for the job to end; true when it has.
  bool Wait(unsigned ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !busy_; });
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return !busy_; });
  }

 private:
  ImportWorker() = default;
  void Loop() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
      changed_.wait(lock, [this] { return job_ != nullptr || quit_; });
      if (job_ == nullptr) return;
      std::function<void()> job = std::move(job_);
      job_ = nullptr;
      lock.unlock();
      job();
      job = nullptr;
      ReturnFreedMemory();
      lock.lock();
      busy_ = false;
      changed_.notify_all();
    }
  }
  static void ReturnFreedMemory() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
  }

  std::mutex mutex_;
  std::condition_variable changed_;
  std::function<void()> job_;  // guarded by mutex_
  bool busy_ = false;          // a job handed over has not ended; guarded
  bool quit_ = false;          // guarded
  std::thread thread_;
};

}  // namespace

void SetImportProgressDelayForTest(unsigned ms) { g_delayMs.store(ms); }

void SetImportWorkerHookForTest(std::function<void(int)> hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_workerHook = std::move(hook);
}

CImportProgressDlg::CImportProgressDlg(HWND parent, ImportRunState& state, std::function<int()> fileProgress,
                                       std::function<bool()> stop)
    : CSkinDlg(kImportProgressTemplate, parent),
      owner_(parent),
      state_(state),
      fileProgress_(std::move(fileProgress)),
      stop_(std::move(stop)) {
  RegisterImportDialogTemplates();
  SetSkinStyle(GetAppSkin().dialogBG, "インポート中"_sj, plat::dlg::LoadResourceIcon(kProgramIconId), 1, nullptr);
  BindControl(kImportProgressText, &text_);
  BindControl(kImportProgressFile, &fileLine_);
  BindControl(kImportProgressBar, &bar_);
}

CImportProgressDlg::~CImportProgressDlg() { Destroy(); }

bool CImportProgressDlg::OnInitDialog() {
  CSkinDlg::OnInitDialog();
  bar_.SetRange(0, 1000);
  Tick();
  SetTimer(kTickTimer, kTickMs);
  return true;
}

void CImportProgressDlg::OnTimer(UINT_PTR id) {
  if (id == kTickTimer) Tick();
}

void CImportProgressDlg::Tick() {
  if (stop_ && stop_()) state_.stop.store(true);
  if (state_.done.load()) {
    KillTimer(kTickTimer);
    EndDialog(IDOK);
    return;
  }
  const int files = static_cast<int>(state_.names.size());
  const int file = state_.file.load();
  if (files == 0 || file < 0 || file >= files) return;
  char counter[32];
  std::snprintf(counter, sizeof counter, "  (%d/%d)", file + 1, files);
  fileLine_.SetWindowText(state_.names[static_cast<std::size_t>(file)] + counter);
  // The whole run: the files read, and the part of the one being read.
  const int permille = fileProgress_ ? std::clamp(fileProgress_(), 0, 1000) : 0;
  bar_.SetPos(static_cast<int>((static_cast<long long>(file) * 1000 + permille) / files));
}

void CImportProgressDlg::OnCancel() {}

LRESULT CImportProgressDlg::WindowProc(UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_CLOSE) {
    // The owner answers at once (it only remembers the close while the
    // import runs), and the worker hears of it before its next file.
    if (owner_ != 0 && plat::IsWindow(owner_)) plat::SendMessage(owner_, WM_CLOSE, 0, 0);
    if (stop_ && stop_()) state_.stop.store(true);
    return 0;
  }
  return CSkinDlg::WindowProc(msg, wParam, lParam);
}

ImportRunOutcome RunImportWithProgress(CImportManager& manager, const std::vector<std::string>& paths, HWND parent,
                                       const std::function<bool()>& stop) {
  ImportRunState state;
  for (const std::string& path : paths) state.names.emplace_back(plat::fs::BaseName(path));
  ImportRunOutcome outcome;
  const std::function<void(int)> hook = WorkerHook();
  const std::function<void()> job = [&] {
    outcome = RunImport(
        manager, paths, [&] { return state.stop.load(); },
        [&](int file) {
          state.file.store(file);
          if (hook) hook(file);
        });
    state.done.store(true);
  };
  // The imports' own thread; a run started while it is busy (from within
  // another run's dialog) gets a thread of its own.
  ImportWorker& shared = ImportWorker::Get();
  plat::Thread own;
  const bool onShared = shared.Start(job);
  if (!onShared && !own.Start([&](plat::StopToken) { job(); })) return RunImport(manager, paths, stop);
  const auto wait = [&](unsigned ms) { return onShared ? shared.Wait(ms) : own.Join(ms); };
  // A short run ends before anything is shown.
  if (!wait(g_delayMs.load())) {
    CImportProgressDlg dialog(parent, state, [&manager] { return manager.ReadProgress(); }, stop);
    dialog.DoModal();
    if (onShared) shared.Wait();
    else own.Join();
  }
  return outcome;
}

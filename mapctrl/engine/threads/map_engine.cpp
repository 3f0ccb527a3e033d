// The map engine: set-up, shut-down, pausing, definitions and the cache.
#include "mapctrl/engine/threads/map_engine.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/common/folder_util.h"
#include "app/common/runtime_log.h"
#include "app/common/service_table.h"
#include "mapctrl/engine/threads/control_messages.h"
#include "mapctrl/engine/threads/engine_window.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "mapctrl/engine/threads/runtime_log.h"
#include "platform/fs/fs.h"

namespace {

// A worker that has not ended this long after it was told to stop is
// written to the runtime log before the engine goes on waiting for it.
constexpr uint32_t kJoinReportMs = 5000;
// Pauses of up to 2 s each that a change of the cache folder waits for the
// threads to park.
constexpr int kParkTries = 15;

CacheIndexHooks WithPause(CacheIndexHooks hooks, CMapEngine* engine) {
  // Eviction deletes files: the threads are parked around it (lParam 1 on
  // pausing clears the control's picture, 0 on resuming redraws).
  hooks.pauseThreads = [engine](int pause) { return engine->PauseThreads(pause, pause != 0 ? 1 : 0, 0); };
  return hooks;
}

// A test run's cache limit in bytes (PELMARO_CACHE_LIMIT_BYTES): it stands
// for every limit the host sets, so that a small test world can pass the
// limit and be evicted. -1 when the variable holds no positive number.
long long TestCacheLimit() {
  const char* text = std::getenv("PELMARO_CACHE_LIMIT_BYTES");
  if (text == nullptr || *text == '\0') return -1;
  char* end = nullptr;
  const long long bytes = std::strtoll(text, &end, 10);
  return *end == '\0' && bytes > 0 && bytes <= 0x7FFFFFFF ? bytes : -1;
}

void JoinReporting(plat::Thread& thread, const char* name) {
  if (!thread.Joinable()) return;
  thread.RequestStop();
  if (!thread.Join(kJoinReportMs)) {
    const std::string line = LogLinePrefix() + " : map engine " + name + " thread still running at shut-down\n";
    WriteRuntimeLog(line.c_str());
    thread.Join();  // it only waits for files and the network, both bounded
  }
}

}  // namespace

CMapEngine::CMapEngine(const vistrel::CMapServiceTable& services, MapEngineHooks hooks)
    : cacheIndex_(WithPause(std::move(hooks.cache), this)),
      net_(services, std::move(hooks.net)),
      pointLayer_(std::make_unique<CEmptyPointIconLayer>()) {}

CMapEngine::~CMapEngine() {
  run_.store(0);
  Terminate();
  FreeIconData();
}

void CMapEngine::SetNotifyWindow(EngineWindow* window) {
  {
    std::lock_guard lock(windowMutex_);
    window_ = window;
  }
  net_.SetNotifyWindow(window);
}

std::string CMapEngine::ProgramFolder() const {
  char folder[1024];
  if (GetModuleFolder(kProgramModuleName, folder, sizeof folder) == 0 || folder[0] == '\0') return {};
  return folder;
}

int CMapEngine::Initialize() {
  if (ProgramFolder().empty()) return 5;
  symbols_.LoadFile(plat::fs::ProgramFile("Image\\Symbol.ini"), plat::fs::ProgramFile("Image\\symbol.bmp"),
                    plat::fs::ProgramFile("Image\\symbol_mask.bmp"));
  scales_.LoadFile(plat::fs::ProgramFile("ScaleInfo.ini"));
  LoadLayerFile(0);
  if (!loadThread_.Joinable() && !loadThread_.Start([this](plat::StopToken t) { LoadingThread(t); })) return 10;
  if (!drawThread_.Joinable() && !drawThread_.Start([this](plat::StopToken t) { DrawingThread(t); })) return 10;
  // The map goes on without the imported points while the store cannot
  // be read (another program keeps its lock, say: the store reads its index
  // once it can); the log says why they are missing.
  if (const long rc = stowen_.Initialize(); rc != 0) {
    char line[96];
    std::snprintf(line, sizeof line, " : map engine imported point store not opened [%lx]\n", rc);
    WriteRuntimeLog((LogLinePrefix() + line).c_str());
  }
  return 0;
}

int CMapEngine::Terminate() {
  cacheIndex_.Save();
  stop_.store(1);
  if (drawThread_.Joinable() || loadThread_.Joinable()) PauseThreads(1, 1, 1);
  JoinReporting(drawThread_, "drawing");
  JoinReporting(loadThread_, "loading");
  drawDone_.Set();
  SetNotifyWindow(nullptr);
  viewList_.clear();
  stowen_.Terminate();
  return 0;
}

int CMapEngine::SetCacheInfo(const char* folder, int limit) {
  if (folder != nullptr) {
    // The threads are parked while the folder changes: a load under way
    // would write into the folder it took at its start and record the file
    // in the new folder's index.
    const bool threads = HasThreads();
    if (threads) PauseUntilParked();
    const std::string next = plat::fs::WithSlash(folder);
    bool changed;
    {
      std::lock_guard lock(configMutex_);
      changed = cacheFolder_ != next;
      cacheFolder_ = next;
      loadFolder_.clear();
    }
    net_.SetCacheDir(folder);
    cacheIndex_.SetFolder(folder);
    cacheIndex_.Load();
    // Resuming redraws; the picture of another folder's maps goes at once.
    if (threads) PauseThreads(0, changed ? 1 : 0, 0);
  }
  if (limit >= 0) {
    if (const long long test = TestCacheLimit(); test > 0) limit = static_cast<int>(test);
    cacheLimit_ = limit;
    cacheIndex_.SetLimit(static_cast<uint32_t>(limit));
  }
  return 0;
}

std::string CMapEngine::CacheFolder() const {
  std::lock_guard lock(configMutex_);
  return cacheFolder_;
}

int CMapEngine::ClearCache() {
  if (!ThreadsParked()) return 5;
  const std::string folder = plat::fs::WithSlash(CacheFolder());
  CFolderUtil::DeleteFolder(folder + "MapData_P2");
  CFolderUtil::DeleteFolder(folder + "MapData");
  // A tree still there could not be deleted.
  if (plat::fs::Exists(folder + "MapData_P2") || plat::fs::Exists(folder + "MapData")) return 2;
  return 0;
}

int CMapEngine::LoadLayerFile(short number) {
  if (ProgramFolder().empty()) return 5;
  char name[32];
  std::snprintf(name, sizeof name, "Layer%02d.inf", static_cast<int>(number));
  const std::string path = plat::fs::ProgramFile(name);
  if (!plat::fs::IsFile(path)) return 6;
  layer_.LoadFile(path);
  return 0;
}

int CMapEngine::LoadScaleFile(short number) {
  if (ProgramFolder().empty()) return 5;
  char name[32];
  std::snprintf(name, sizeof name, "Scale%02d.inf", static_cast<int>(number));
  const std::string path = plat::fs::ProgramFile(name);
  if (!plat::fs::IsFile(path)) return 6;
  scales_.LoadFile(path);
  return 0;
}

int CMapEngine::ApplyLayerFile(const char* path) { return layer_.LoadFile(path != nullptr ? path : ""); }

int CMapEngine::PauseThreads(int pause, std::intptr_t lParam, int longWait) {
  if (pause == 0) {
    {
      // Under the lock a waking thread reads the flag with.
      std::lock_guard lock(parkMutex_);
      run_.store(1);
    }
    Post(VORN_READDATA_DONE, 0, lParam);
    return 0;
  }
  drawState_.store(kDrawIdle);
  run_.store(0);
  // A request of the engine's threads returns at once; those of other
  // threads (a print drawing on the GUI thread) go on.
  std::vector<std::thread::id> workers;
  {
    std::lock_guard lock(parkMutex_);
    workers = {workerIds_[kDrawWorker], workerIds_[kLoadWorker]};
  }
  net_.CancelRequestsOf(workers);
  // The caller may be one of the threads (an eviction from the loading
  // thread): it does not wait for itself.
  const auto self = std::this_thread::get_id();
  const auto bound = std::chrono::milliseconds(longWait != 0 ? 2000 : 1000);
  std::unique_lock lock(parkMutex_);
  const bool parked = parkChanged_.wait_for(lock, bound, [&] {
    for (int w = 0; w < 2; ++w)
      if (!parked_[w] && workerIds_[w] != self) return false;
    return true;
  });
  return parked ? 0 : 5;
}

bool CMapEngine::PauseUntilParked() {
  // Both threads only wait for files and for requests, which the pause
  // cancels; on a busy machine that may take longer than one pause's bound.
  for (int i = 0; i < kParkTries; ++i)
    if (PauseThreads(1, 1, 1) == 0) return true;
  const std::string line = LogLinePrefix() + " : map engine threads not parked in time\n";
  WriteRuntimeLog(line.c_str());
  return false;
}

bool CMapEngine::ThreadsParked() const {
  std::lock_guard lock(parkMutex_);
  return run_.load() == 0 ? parked_[0] && parked_[1] : !drawThread_.Joinable() && !loadThread_.Joinable();
}

bool CMapEngine::Park(Worker worker, plat::Event& wake, const plat::StopToken& token) {
  {
    std::lock_guard lock(parkMutex_);
    parked_[worker] = true;
  }
  parkChanged_.notify_all();
  plat::WaitForMultiple({&wake, &token.StopEvent()}, false, plat::kInfinite);
  return !token.StopRequested() && stop_.load() == 0;
}

bool CMapEngine::Unpark(Worker worker) {
  // Under the same lock as the pause's look at parked_: a thread that
  // leaves its parking after a pause was acknowledged sees the run flag 0.
  // A thread woken while paused does no work (it answers or empties what
  // it was given and parks again): it stays counted as parked, so that a
  // look at the parked threads just after a pause cannot catch it between.
  std::lock_guard lock(parkMutex_);
  workerIds_[worker] = std::this_thread::get_id();
  const bool running = run_.load() != 0 && stop_.load() == 0;
  if (running) parked_[worker] = false;
  return running;
}

void CMapEngine::Post(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  std::lock_guard lock(windowMutex_);
  if (window_ != nullptr) window_->Post(msg, wParam, lParam);
}

RECT CMapEngine::WindowClientRect() {
  std::lock_guard lock(windowMutex_);
  return window_ != nullptr ? window_->ClientRect() : RECT{};
}

void CMapEngine::InvalidateWindow(const RECT* rect) {
  std::lock_guard lock(windowMutex_);
  if (window_ != nullptr) window_->Invalidate(rect);
}

void CMapEngine::FreeIconData() {
  std::lock_guard lock(pointMutex_);
  iconData_.imported.reset();
  iconData_.importedCount = 0;
  iconData_.importedRect = RECT{};
  iconData_.local.clear();
  iconData_.localCount = 0;
  iconData_.localRect = RECT{};
}

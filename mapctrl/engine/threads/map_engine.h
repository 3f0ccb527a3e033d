// The map engine: turns a view (kind, centre, scale, window rectangle) into
// a drawn map and keeps the local frame cache filled from the map server.
// It owns the map's definition tables, the cache index, the map-data
// client, the queue of frame lists, the imported-point store object, the
// phone-position history and the point-icon layer's data.
//
// Threads (created by Initialize, joined by Terminate):
// - The GUI thread calls every public member.
// - The drawing thread draws a requested view from the cached frame files
//   into the off-screen buffer's back bitmap, posts VORN_DRAWMAP_DONE
//   (wParam: the bitmap's handle) and, online, hands the view's frame list
//   to the loading thread.
// - The loading thread downloads the blocks the view lacks, nearest the
//   window centre first, merges them into the cached frame files and posts
//   VORN_READDATA_DONE per changed sub-block.
// Idle threads are parked on an event of their own. Pausing (run flag 0)
// makes both abandon their work; PauseThreads(1, ...) returns once both
// report that they are parked (or a bound passes). Stopping is cooperative:
// Terminate raises the stop flag, wakes both threads, cancels requests
// under way and joins them; no thread is killed. Worker threads reach the
// control only through the EngineWindow, and never wait for the GUI thread.
//
// Status codes: 0 success; 5 program folder missing or missing argument;
// 6 file missing; 10 the drawing thread does not exist or does not finish
// its previous draw in time; others from the parts named.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "app/search/dlp_history.h"
#include "importstore/stowen.h"
#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/threads/band_workers.h"
#include "mapctrl/engine/threads/draw_request.h"
#include "mapctrl/engine/threads/frame_request_buffer.h"
#include "mapctrl/engine/definitions/layer_info.h"
#include "mapctrl/engine/cache/net_access.h"
#include "mapctrl/engine/definitions/scale_table.h"
#include "mapctrl/engine/definitions/symbol_set.h"
#include "mapctrl/overlays/point_icon_layer.h"
#include "platform/fs/fs.h"
#include "platform/sync/sync.h"
#include "platform/sync/thread.h"

class EngineWindow;
class CMapFrame;
namespace vistrel {
class CMapServiceTable;
}

// DrawMapSync's answer when a frame the map server has could not be
// fetched: the map drawn is not whole.
inline constexpr int kDrawMapIncomplete = 0x10;

struct MapEngineHooks {
  CacheIndexHooks cache;  // its pauseThreads is the engine's own
  NetAccessHooks net;
};

// A probe of the drawing threads of this process, for tests of the
// control's draw requests: how many draws were asked (RequestDraw calls),
// how many of those a drawing thread took, how many of those have ended
// (counted after their VORN_DRAWMAP_DONE is posted), the bands a view is
// drawn in (0: as many as the machine's processors, up to four), a hold that keeps
// a drawing thread from starting the draw it took, and a hold that keeps a
// woken drawing thread from looking at the run flag (so that a pause can
// come between the request and the thread's start).
struct EngineDrawProbe {
  std::atomic<long long> asked{0};
  std::atomic<long long> requested{0};
  std::atomic<long long> ended{0};
  std::atomic<int> bands{0};
  std::atomic<bool> hold{false};
  std::atomic<bool> holdWake{false};
};
EngineDrawProbe& DrawProbe();

class CMapEngine {
 public:
  // The endpoint table must outlive the engine.
  explicit CMapEngine(const vistrel::CMapServiceTable& services, MapEngineHooks hooks = {});
  ~CMapEngine();  // run flag 0, Terminate, FreeIconData
  CMapEngine(const CMapEngine&) = delete;
  CMapEngine& operator=(const CMapEngine&) = delete;

  // The control's window (null: none); after it returns with null the old
  // window is never called again.
  void SetNotifyWindow(EngineWindow* window);
  int Initialize();  // 0, 5 no program folder, 10 a thread cannot be made
  int Terminate();   // 0
  // folder (when not null) becomes the cache folder, its index is loaded;
  // the threads are paused meanwhile and resumed with a redraw (lParam 1
  // when the folder changed). limit (when >= 0) becomes the cache limit.
  int SetCacheInfo(const char* folder, int limit);
  // Deletes the map data trees of the cache folder. 5 (nothing deleted)
  // unless the threads are parked by PauseThreads(1, ...); 2 when a tree
  // could not be deleted.
  int ClearCache();
  int LoadLayerFile(short number);
  int LoadScaleFile(short number);
  int ApplyLayerFile(const char* path);  // what the layer loader answers: 1 loaded, 0 not

  int RequestDraw(plat::draw::DC* target, COffscreenBuffer* buffer, char kind, int level, int32_t lon, int32_t lat,
                  double scale, double reserved, const RECT& client, int layerBits, int viewChanged, int* outSequence,
                  int noIncrement, double printMultiplier, int mode);
  // Draws a view into dc on the calling thread, downloading what it lacks.
  // 0 when the map is whole; the frame list's failure, or
  // kDrawMapIncomplete when a frame the server has could not be fetched.
  int DrawMapSync(plat::draw::DC& dc, char kind, int level, int32_t lon, int32_t lat, double scale, double reserved,
                  const RECT& client, int layerBits, int mode, double printMultiplier);
  // pause != 0: abandon draws, run flag 0, wait until both threads are
  // parked (longWait: up to 2 s, else 1 s); 0, or 5 when one is not parked
  // in time. pause == 0: run flag 1, post VORN_READDATA_DONE (0, lParam).
  int PauseThreads(int pause, std::intptr_t lParam, int longWait);
  void FreeIconData();

  // The point-icon layer (null: the empty layer). Its data, the phone
  // number and the phone history are guarded by the point-layer lock, which
  // each member below holds while it runs (any thread: the GUI thread, or a
  // thread drawing into a caller's DC). Lock order: the point-layer lock,
  // then the imported point store's.
  void SetPointIconLayer(std::unique_ptr<CPointIconLayer> layer);
  // 0, or the failure code of the local-contents selection or the store's search.
  int DrawImportPoints(plat::draw::DC& dc, const OverlayView& view, int execMode, int groupFlag, int requery, int grey,
                       double mx, double my);
  int ReadLocalContents();
  int ReloadSymbol();
  void DrawPhonePositions(plat::draw::DC& dc, const OverlayView& view, int printMode, double mx, double my);
  int SetDLPTelNo(const char* phone);
  std::string GetDLPTelNo() const;
  std::string GetImportPointIdAt(int x, int y, const OverlayView& view, int* editable, int* iconExists);
  // Runs f(const PointIconData&) under the point-layer lock (hit tests).
  template <class F>
  auto WithIconData(F f) const {
    std::lock_guard lock(pointMutex_);
    return f(static_cast<const PointIconData&>(iconData_));
  }

  // Makes a draw in progress stop: the draw request's state becomes idle,
  // which the drawing thread checks between its steps. Any thread.
  void StopDraw() { drawState_.store(kDrawIdle); }
  // True from a RequestDraw until its draw has ended (and before its
  // VORN_DRAWMAP_DONE is posted). Any thread.
  bool DrawInProgress() { return drawDone_.Wait(0) == plat::WaitResult::Timeout; }
  void SetDragFlag(int drag) { drag_.store(drag); }
  int DragFlag() const { return drag_.load(); }
  int RunFlag() const { return run_.load(); }
  int SequenceNumber() const { return sequence_.load(); }
  std::string CacheFolder() const;
  bool ThreadsParked() const;
  // True while a worker thread exists (from Initialize until Terminate joined it).
  bool HasThreads() const { return drawThread_.Joinable() || loadThread_.Joinable(); }
  CNetAccess& NetAccess() { return net_; }
  CCacheUpdInfo& CacheIndex() { return cacheIndex_; }
  CLayerInfo& Layer() { return layer_; }
  CScaleTable& Scales() { return scales_; }
  CSymbolSet& Symbols() { return symbols_; }
  // Read on the GUI thread (the pop-up); changed only by SetDLPTelNo.
  const CDLPHistory& PhoneHistory() const { return phoneHistory_; }
  CFrameRequestBuffer& RequestBuffer() { return requests_; }

 private:
  struct SyncFrame;
  enum Worker { kDrawWorker = 0, kLoadWorker = 1 };
  void DrawingThread(plat::StopToken token);
  // The map and administrative frames the last draw read, kept parsed by
  // their file's path for the next draw (drawing thread only): a pan or a
  // redraw of the view reads only the files new to it or changed since
  // (another file stamp).
  struct KeptFrame {
    plat::fs::FileStamp stamp;
    std::unique_ptr<CMapFrame> frame;
  };
  using KeptFrames = std::unordered_map<std::string, KeptFrame>;
  static KeptFrame TakeOrLoad(KeptFrames& kept, const std::string& path, const plat::fs::FileStamp& stamp,
                              const std::function<int(CMapFrame&)>& load);
  void DrawView(KeptFrames& kept);
  void DrawUnderlay(plat::draw::DC& dc, const tagSDRAWREQ& req, const RECT& view, int filter, double multiplier);
  void LoadingThread(plat::StopToken token);
  void LoadCycle(CMapFrame& frame, bool running);
  bool Park(Worker worker, plat::Event& wake, const plat::StopToken& token);
  // Pauses the threads, trying again while one is still at work (bounded);
  // false, written to the runtime log, when they never parked.
  bool PauseUntilParked();
  bool Unpark(Worker worker);
  void Post(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);
  RECT WindowClientRect();
  void InvalidateWindow(const RECT* rect);
  std::string ProgramFolder() const;

  std::atomic<int> drag_{0};
  std::string phone_ = "99999999999";
  CDLPHistory phoneHistory_;
  CSymbolSet symbols_;
  CLayerInfo layer_;
  CScaleTable scales_;
  CCacheUpdInfo cacheIndex_;
  CNetAccess net_;
  CStowen stowen_;
  PointIconData iconData_;
  int cacheLimit_ = 0;
  CFrameRequestBuffer requests_;
  std::vector<tagSFRAMEREQ> viewList_;  // the drawing thread's, between its wake-up and done
  tagSDRAWREQ request_;
  std::atomic<int> drawState_{kDrawIdle};
  plat::Event drawWake_{false, false};
  plat::Event loadWake_{false, false};
  plat::Event drawDone_{true, true};
  std::atomic<int> sequence_{1};
  PointLayerFolders PointFolders() const;
  mutable std::mutex pointMutex_;  // guards the point layer, its data, phone_ and phoneHistory_
  std::unique_ptr<CPointIconLayer> pointLayer_;

  std::atomic<int> run_{1};
  std::atomic<int> stop_{0};

  mutable std::mutex windowMutex_;  // guards window_; held while calling it
  EngineWindow* window_ = nullptr;
  mutable std::mutex configMutex_;  // guards cacheFolder_ and loadFolder_
  std::string cacheFolder_ = "MapData_P2\\";
  std::string loadFolder_;        // the loading thread's copy, set by RequestDraw
  mutable std::mutex parkMutex_;  // guards parked_ and workerIds_
  std::condition_variable parkChanged_;
  bool parked_[2] = {true, true};
  std::thread::id workerIds_[2];

  CBandWorkers bandWorkers_;  // the drawing thread's
  plat::Thread loadThread_;  // joined before the members above go
  plat::Thread drawThread_;
};

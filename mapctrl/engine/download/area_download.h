// The area download: fetches every map frame of a chosen area into the map
// cache ahead of time, so that the area can be viewed offline.
//
// The host prepares an area (SetDownloadArea for a rectangle, SetDownloadAddr
// for a prefecture and city code), asks for its sizes (GetDownloadMapSize),
// starts the download (DownloadMap) and drops it (ReleaseDownloadArea). Map
// kinds come in three groups selected by a mask: 1 wide (j to q), 2 road
// (i), 4 city (g, h). Each kind keeps a list of the frames and sub-blocks
// the cache lacks.
//
// Ownership: the control owns one CDownloadArea for its whole life and hands
// it, through SetWorkerInfo, a map-data client of the download's own (stopping
// a download cancels that client's requests, which must not touch the live
// map's) and the engine's cache index (one index per cache folder; it is
// locked inside and shared by every thread).
//
// Threading: every public member runs on the GUI thread; the download runs
// on a thread of its own that posts VornNetForPC_MapDownloading and
// VornNetForPC_MapDownloadDone to the control's window. The lists are locked
// inside, never across a request to the server; the host must not prepare
// or size an area while a download runs except by releasing it first.
// DownloadMap while a download runs lets it go on (1, no second thread).
// Release, destruction and a new client, index or folder (SetWorkerInfo)
// stop the thread cooperatively and wait for it. Each frame is fetched and rewritten under
// the frame guard, in its lock order (frame_guard.h): no other thread reads
// or writes the frame while it is rewritten, and the frame file is never
// held across a request.
#pragma once

#include <atomic>
#include <cstdint>
#include <ctime>
#include <mutex>

#include "mapctrl/engine/download/area_download_worker.h"
#include "platform/sync/thread.h"

// The program's messages about an area download, registered by name (the
// same numbers as the program's own table). Each name is registered on its
// first call; CDownloadArea's constructor makes those calls, so that the
// download thread only reads the numbers. Thread-safe.
unsigned MsgCreateMapList();
unsigned MsgMapDownloading();
unsigned MsgMapDownloadDone();

class CDownloadThreadBase {
 public:
  virtual ~CDownloadThreadBase() = default;

 protected:
  int downloadType_ = 0;           // 1 to 3 while a download runs
  uint64_t byteTotal_ = 0;         // bytes of the sub-blocks fetched
  std::time_t startTime_ = 0;
  uint32_t groupSizes_[3] = {};    // expected bytes: wide, road, city
  MessagePoster* window_ = nullptr;
  std::atomic<int> done_{0};
  std::atomic<int> stop_{0};
  plat::Thread thread_;
};

class CDownloadArea : public CDownloadThreadBase {
 public:
  explicit CDownloadArea(const vistrel::CMapServiceTable& services);
  ~CDownloadArea() override;  // stops and waits for the thread
  CDownloadArea(const CDownloadArea&) = delete;
  CDownloadArea& operator=(const CDownloadArea&) = delete;

  // The window receiving the messages (null: none). Not while a download runs.
  void SetWindow(MessagePoster* window) { window_ = window; }
  // Stops a download under way first (its lists stay).
  void SetWorkerInfo(CNetAccess* client, CCacheUpdInfo* index, const char* cacheDir);

  uint32_t SetDownloadArea(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int mapType);
  uint32_t SetDownloadAddr(const char* code, int mapType);
  uint32_t GetDownloadMapSize(int mapType, uint32_t* wide, uint32_t* road, uint32_t* city);
  // checkOnly 1: the checks' result (0 when a download can start); else 1
  // when the thread started or a download already runs, 0 when it could not.
  uint32_t DownloadMap(int downloadType, int checkOnly);
  uint32_t ReleaseDownloadArea();
  // Stops a running download and waits for its thread, whatever the
  // server's state (ReleaseDownloadArea refuses while it is not usable);
  // the lists stay. The owner calls it before the client goes.
  void StopDownload() {
    StopThread();
    stop_ = 0;  // the thread is gone: the next area's messages are posted again
  }

  // Progress of the last download: frames fetched, frames that failed (they
  // stay listed), the bytes fetched and whether the thread has ended.
  int FramesDone() const { return framesDone_.load(); }
  int FramesFailed() const { return framesFailed_.load(); }
  uint64_t BytesDone() const { return byteTotal_; }
  bool IsDone() const { return done_.load() != 0; }
  // A copy of the list of a kind ("ghijklmnopq").
  CAreaFrameList ListOf(char kind) const;
  int ListedFrames() const;

 private:
  bool ServerUsable() const;
  void StopThread();
  void Run(plat::StopToken token);
  CAreaFrameList* ListFor(char kind);
  void PostToWindow(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam);

  CDownloadWorker worker_;
  mutable std::mutex listMutex_;  // guards the lists
  CAreaFrameList lists_[11];      // kinds g to q
  bool prepared_ = false;
  std::atomic<int> framesDone_{0};
  std::atomic<int> framesFailed_{0};
};

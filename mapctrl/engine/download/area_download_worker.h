// The area download's worker: lists the frames and sub-blocks of an area
// that the cache lacks, asks the server for their sizes, resolves an
// address code to an area, and downloads one frame at a time into the
// cache, recording it in the cache index.
//
// Threading: the computations (MakeAreaList, GetListSize, GetAddressArea)
// run on the GUI thread; DownloadFrame runs on the download thread. Stop()
// may be called from the GUI thread while a computation runs on it only
// through the stop flag (RequestStop), which the computations test.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "mapctrl/engine/download/area_download_list.h"

class CNetAccess;
class CCacheUpdInfo;
class MessagePoster;
namespace vistrel {
class CMapServiceTable;
}

// Result codes of the area download (others are the map-data client's).
inline constexpr uint32_t kAreaBadArgument = 0x8000030F;
inline constexpr uint32_t kAreaServerUnusable = 0x90000310;
inline constexpr uint32_t kAreaBadArea = 0x8000031D;
inline constexpr uint32_t kAreaNoCacheFolder = 0x80000322;
inline constexpr uint32_t kAreaCodeUnknown = 0x80000304;
inline constexpr uint32_t kAreaCodeRefused = 0x90000309;
inline constexpr uint32_t kAreaServerLost = 0x90000306;
inline constexpr uint32_t kAreaStopped = 5;

// Used, after the client's scheme, when the endpoint table names no host
// for the address-area service.
inline constexpr char kDefaultAreaAddress[] = "localhost/cgi-bin/GetArea_Shkid.cgi";

class CDownloadWorker {
 public:
  explicit CDownloadWorker(const vistrel::CMapServiceTable& services) : services_(services) {}

  void SetInfo(CNetAccess* client, CCacheUpdInfo* index, const char* cacheDir);
  CNetAccess* Client() const { return client_; }
  const std::string& CacheDir() const { return cacheDir_; }

  // Asks a running computation to end and waits up to 2 s for it; then
  // clears both flags and the working list.
  void Stop();
  void RequestStop() { stop_ = 1; }
  bool StopRequested() const { return stop_.load() != 0; }
  // 0 makes a download waiting for a frame held by another thread give up.
  void SetRunning(int running) { run_ = running; }

  // Appends to list the frames of kind in the area with the sub-blocks the
  // cache lacks. 0, kAreaBadArea (over 100 km a side) or kAreaStopped.
  uint32_t MakeAreaList(char kind, int32_t west, int32_t south, int32_t east, int32_t north, CAreaFrameList& list);
  // Fills the sizes and versions of list's records from the server, drops
  // the records that need nothing and adds the kind's bytes to *size.
  uint32_t GetListSize(char kind, CAreaFrameList& list, uint32_t* size);
  // The area of "PPCCC..." (prefecture, city): 0 with found set and the
  // corners, 0 without an area for an empty answer, or a result code.
  uint32_t GetAddressArea(char kind, int prefecture, int city, bool& found, int32_t corners[4]);

  // Downloads the masked sub-blocks of one frame. Returns the client's
  // status (0 success), 3 when a cached frame's download was damaged (the
  // cached frame stays as it was); *cacheResult is -1 when the index
  // refused it.
  int DownloadFrame(const tagSAREAFRAME& frame, uint32_t* outSize, std::string* outPath, int downloadType,
                    int* cacheResult);

 private:
  std::string IdentityQuery() const;
  uint32_t SendSizeRange(char kind, CAreaFrameList& list, int first, int last);
  int FetchFrame(const tagSAREAFRAME& f, const std::string& path, uint32_t* outSize, int type, int* cache);
  // With the frame file held and the download in temp.
  int PlaceNewFrame(const tagSAREAFRAME& f, const std::string& path, const std::string& temp, uint32_t size, int type,
                    int* cache);
  int MergeFrame(const tagSAREAFRAME& f, const std::string& path, const std::string& temp, int type, int* cache);

  const vistrel::CMapServiceTable& services_;
  CNetAccess* client_ = nullptr;
  CCacheUpdInfo* index_ = nullptr;
  std::string cacheDir_;
  std::atomic<int> busy_{0};
  std::atomic<int> stop_{0};
  std::atomic<int> run_{1};  // 0 while stopping: frame guard waits give up
  CAreaFrameList working_;
};

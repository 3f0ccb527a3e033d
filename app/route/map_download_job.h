// The map download along a route: the route's missing map blocks of up to
// three map kinds (wide-area "jklmnopq", road "i", city "gh"; city maps
// optionally only around the route's ends) are listed by the map control,
// measured against the destination drive and downloaded into the
// destination folder, which is the map's cache or another folder with a
// cache of its own. The control judges and fetches against the destination
// through SetRouteMapTarget, so the visible map keeps drawing from its own
// cache while a download runs.
//
// Threading: one worker at a time (listing or downloading). Start*, Stop,
// CheckSizes and the destructor run on the GUI thread; the worker calls the
// control through CRouteMap and reports by posting the registered messages
// to the post target. The control runs the listing and the download calls
// on the worker (a short step of each on the GUI thread), so a slow server
// holds up no window. Stop (unless quiet) has the control end the request
// under way, waits while serving the worker's steps and painting, then
// joins.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/sync/sync.h"
#include "platform/window/win_types.h"

class CRouteMap;

// One missing map block as the control lists it (12 bytes).
struct tagSROUTEMAPFILE {
  char kind = 0;
  uint8_t unused = 0;
  uint16_t zx = 0, zy = 0;
  uint16_t block = 0;  // the control's block number 1-16
  uint32_t size = 0;
};
static_assert(sizeof(tagSROUTEMAPFILE) == 12);

inline constexpr uint32_t kRouteDownloadMax = 52428800;     // 50 MB
inline constexpr uint32_t kRouteDownloadReserve = 1048576;  // kept free on the destination drive
inline constexpr uint32_t kRouteDownloadRoomCap = 51380224;

// The destination drive as the job sees it.
struct DriveSpace {
  bool known = false;   // false: the drive cannot be queried
  uint64_t free = 0;    // bytes
  uint32_t cluster = 0;  // bytes
};

class CMapDownloadJob {
 public:
  enum Kind { kWide = 0, kRoad = 1, kCity = 2 };

  explicit CMapDownloadJob(CRouteMap& map);
  ~CMapDownloadJob();  // stops quietly
  CMapDownloadJob(const CMapDownloadJob&) = delete;
  CMapDownloadJob& operator=(const CMapDownloadJob&) = delete;

  // The destination folder (RouteDLDir; empty: the control's CacheDir).
  void SetDestination(std::string folder) { destination_ = std::move(folder); }
  std::string Destination() const;
  // The window that gets the job's messages; 0 clears it.
  void SetPostTarget(HWND target) { postTarget_ = target; }

  // Lists the selected kinds on a worker; false when no kind is selected
  // or no thread could be made. Ends with VornNetForPC_CreateMapList.
  bool StartList(bool wide, bool road, bool city, bool wholeRoute);
  // Downloads the listed blocks on a worker; VornNetForPC_MapDownloading
  // after each block, VornNetForPC_MapDownloadDone at the end.
  bool StartDownload();
  // Asks the worker to end (interrupting the control's listing unless
  // quiet) and joins it.
  void Stop(bool quiet = false);
  bool Running() const { return thread_.joinable() && !done_.load(); }

  const std::vector<tagSROUTEMAPFILE>& Files(Kind k) const { return files_[k]; }
  std::size_t FileCount() const;
  // Sizes rounded up to whole clusters per frame, per kind and in all.
  uint64_t RoundedSize(Kind k) const { return rounded_[k]; }
  uint64_t TotalSize() const { return rounded_[0] + rounded_[1] + rounded_[2]; }
  int ListResult() const { return result_.load(); }
  int FilesDone() const { return filesDone_.load(); }

  // Seconds at 64,000 bits per second, as the confirmation shows them.
  static int DownloadSeconds(uint64_t bytes);
  // The room a folder's drive offers: unknown (nullopt-like: known false)
  // when it cannot be queried; 0 when its free space is below the reserve.
  struct Room {
    bool known = false;
    uint32_t bytes = 0;
  };
  Room FreeLimit(const std::string& folder) const;
  // The checks of a total against the 50 MB limit and against the room of
  // the destination, of which used bytes are taken.
  enum class SizeVerdict { OverLimit, TooLarge, AskToDrop, Fits };
  static SizeVerdict JudgeSizes(uint64_t total, uint64_t room, uint64_t used);
  // The size and room checks before the download; the person is asked
  // through ask (a message box: text, type) and told through it. True:
  // the download may start.
  bool CheckSizes(const std::function<int(std::string_view, unsigned)>& ask);

  // Tests: how the destination drive is measured (default: the system).
  std::function<DriveSpace(const std::string& folder)> driveSpace;

 private:
  bool StartWorker(void (CMapDownloadJob::*work)());
  void ListWork();
  void DownloadWork();
  void Post(unsigned msg, WPARAM wParam, LPARAM lParam);
  void SetTarget();    // points the control's route list at the destination
  void ClearTarget();

  CRouteMap& map_;
  std::string destination_;
  std::atomic<HWND> postTarget_{0};
  bool select_[3] = {false, false, false};
  bool wholeRoute_ = false;
  std::vector<tagSROUTEMAPFILE> files_[3];
  uint64_t rounded_[3] = {0, 0, 0};
  std::atomic<int> stop_{0}, result_{0}, filesDone_{0};
  std::atomic<bool> done_{true};
  plat::Event finished_{true, true};  // set by the worker as its last step
  std::thread thread_;
};

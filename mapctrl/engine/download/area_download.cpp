// The area download's host operations and its download thread.
#include "mapctrl/engine/download/area_download.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "mapctrl/engine/threads/control_messages.h"
#include "mapctrl/engine/cache/net_access.h"
#include "platform/messages/registered_message.h"

namespace {

constexpr int32_t kMaxLon = 648000000, kMaxLat = 324000000;

// The kinds of each group of the map-type mask, in list order.
struct Group {
  int bit;
  const char* kinds;
};
constexpr Group kGroups[3] = {{1, "jklmnopq"}, {2, "i"}, {4, "gh"}};
// The order the download thread works through the lists.
constexpr char kDownloadOrder[] = "qponmlkjigh";

bool ValidMapType(int type) { return type >= 1 && type <= 7; }

}  // namespace

unsigned MsgCreateMapList() {
  static const unsigned n = plat::RegisterWindowMessage("VornNetForPC_CreateMapList");
  return n;
}
unsigned MsgMapDownloading() {
  static const unsigned n = plat::RegisterWindowMessage("VornNetForPC_MapDownloading");
  return n;
}
unsigned MsgMapDownloadDone() {
  static const unsigned n = plat::RegisterWindowMessage("VornNetForPC_MapDownloadDone");
  return n;
}

CDownloadArea::CDownloadArea(const vistrel::CMapServiceTable& services) : worker_(services) {
  // Registered now, so that the download thread only reads the numbers.
  MsgCreateMapList();
  MsgMapDownloading();
  MsgMapDownloadDone();
}

CDownloadArea::~CDownloadArea() { StopThread(); }

void CDownloadArea::SetWorkerInfo(CNetAccess* client, CCacheUpdInfo* index, const char* cacheDir) {
  // The download thread reads the worker's client, index and folder: a
  // download under way stops first (its lists keep what it did not fetch).
  if (thread_.Joinable()) StopDownload();
  worker_.SetInfo(client, index, cacheDir);
}

bool CDownloadArea::ServerUsable() const {
  const CNetAccess* client = worker_.Client();
  return client != nullptr && !client->GetAID().empty() && client->IsOnline();
}

CAreaFrameList* CDownloadArea::ListFor(char kind) {
  if (kind < 'g' || kind > 'q') return nullptr;
  return &lists_[kind - 'g'];
}

CAreaFrameList CDownloadArea::ListOf(char kind) const {
  std::lock_guard lock(listMutex_);
  return (kind < 'g' || kind > 'q') ? CAreaFrameList() : lists_[kind - 'g'];
}

int CDownloadArea::ListedFrames() const {
  std::lock_guard lock(listMutex_);
  int n = 0;
  for (const CAreaFrameList& list : lists_) n += list.Count();
  return n;
}

void CDownloadArea::PostToWindow(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) {
  if (window_ != nullptr) window_->Post(msg, wParam, lParam);
}

uint32_t CDownloadArea::SetDownloadArea(int32_t lon1, int32_t lat1, int32_t lon2, int32_t lat2, int mapType) {
  uint32_t r = 0;
  if (!ValidMapType(mapType)) {
    r = kAreaBadArgument;
  } else if (!ServerUsable()) {
    r = kAreaServerUnusable;
  } else if (std::abs(static_cast<int64_t>(lon1)) > kMaxLon || std::abs(static_cast<int64_t>(lon2)) > kMaxLon ||
             std::abs(static_cast<int64_t>(lat1)) > kMaxLat || std::abs(static_cast<int64_t>(lat2)) > kMaxLat) {
    r = kAreaBadArea;
  } else {
    worker_.RequestStop();
    std::lock_guard lock(listMutex_);
    for (const Group& g : kGroups) {
      if (!(mapType & g.bit)) continue;
      for (const char* k = g.kinds; *k && r == 0; ++k) {
        worker_.Stop();
        r = worker_.MakeAreaList(*k, std::min(lon1, lon2), std::min(lat1, lat2), std::max(lon1, lon2),
                                 std::max(lat1, lat2), *ListFor(*k));
      }
      if (r != 0) break;
    }
    if (r == 0) prepared_ = true;
  }
  if (stop_.load() == 0) PostToWindow(MsgCreateMapList(), r, 0);
  return r;
}

uint32_t CDownloadArea::SetDownloadAddr(const char* code, int mapType) {
  if (code == nullptr || !ValidMapType(mapType) || std::strlen(code) <= 4 || !std::isdigit(uint8_t(code[0])) ||
      !std::isdigit(uint8_t(code[1])))
    return kAreaBadArgument;
  const int prefecture = (code[0] - '0') * 10 + (code[1] - '0');
  if (prefecture < 1 || prefecture > 47) return kAreaBadArgument;
  if (!ServerUsable()) return kAreaServerUnusable;
  for (int i = 2; i <= 4; ++i)
    if (!std::isdigit(uint8_t(code[i]))) return kAreaBadArgument;
  const int city = std::atoi(std::string(code + 2, 3).c_str());

  // The area requests run without the lists' lock; what they list is
  // appended afterwards, the kinds done before a failure included.
  uint32_t r = 0;
  CAreaFrameList made[11];
  for (const Group& g : kGroups) {
    if (!(mapType & g.bit)) continue;
    for (const char* k = g.kinds; *k && r == 0; ++k) {
      worker_.Stop();
      bool found = false;
      int32_t c[4] = {};  // latitude, longitude of one corner, then of the other
      r = worker_.GetAddressArea(*k, prefecture, city, found, c);
      if (r == 0 && found)
        r = worker_.MakeAreaList(*k, std::min(c[1], c[3]), std::min(c[0], c[2]), std::max(c[1], c[3]),
                                 std::max(c[0], c[2]), made[*k - 'g']);
    }
    if (r != 0) break;
  }
  std::lock_guard lock(listMutex_);
  for (int k = 0; k < 11; ++k)
    for (const tagSAREAFRAME& f : made[k].Items()) lists_[k].Add(f);
  if (r == 0) prepared_ = true;
  return r;
}

uint32_t CDownloadArea::GetDownloadMapSize(int mapType, uint32_t* wide, uint32_t* road, uint32_t* city) {
  if (!wide || !road || !city || !ValidMapType(mapType)) return kAreaBadArgument;
  if (!ServerUsable()) return kAreaServerUnusable;
  if (!prepared_) return kAreaBadArea;
  if (ListedFrames() == 0) {
    *wide = *road = *city = 0;
    return 0;
  }
  // Sized on copies, without the lists' lock (the size requests go to the
  // server); each kind's list takes its sized copy when it is done.
  uint32_t running = 0;
  for (int gi = 0; gi < 3; ++gi) {
    if (!(mapType & kGroups[gi].bit)) continue;
    for (const char* k = kGroups[gi].kinds; *k; ++k) {
      CAreaFrameList list = ListOf(*k);
      const uint32_t r = worker_.GetListSize(*k, list, &running);
      if (r != 0) return r;
      std::lock_guard lock(listMutex_);
      *ListFor(*k) = std::move(list);
    }
    groupSizes_[gi] = running;
  }
  *wide = groupSizes_[0];
  *road = groupSizes_[1];
  *city = groupSizes_[2];
  return 0;
}

uint32_t CDownloadArea::DownloadMap(int downloadType, int checkOnly) {
  if (downloadType < 1 || downloadType > 3) return kAreaBadArgument;
  if (!ServerUsable()) return kAreaServerUnusable;
  if (ListedFrames() == 0) return kAreaBadArea;
  if (worker_.CacheDir().empty()) return kAreaNoCacheFolder;
  // A download under way goes on: it is not waited for, nor started twice.
  if (thread_.Joinable() && done_.load() == 0) return checkOnly == 1 ? 0 : 1;
  if (checkOnly == 1) return 0;

  thread_.Join();  // a finished download's thread
  downloadType_ = downloadType;
  byteTotal_ = 0;
  startTime_ = std::time(nullptr);
  framesDone_ = 0;
  framesFailed_ = 0;
  done_ = 0;
  stop_ = 0;
  worker_.SetRunning(1);
  return thread_.Start([this](plat::StopToken token) { Run(token); }) ? 1 : 0;
}

uint32_t CDownloadArea::ReleaseDownloadArea() {
  if (!ServerUsable()) return kAreaServerUnusable;
  StopThread();
  {
    std::lock_guard lock(listMutex_);
    for (CAreaFrameList& list : lists_) list.Clear();
  }
  std::fill(std::begin(groupSizes_), std::end(groupSizes_), 0u);
  worker_.Stop();
  prepared_ = false;
  stop_ = 0;  // the thread is gone: the next area's messages are posted again
  return 0;
}

void CDownloadArea::StopThread() {
  stop_ = 1;
  worker_.SetRunning(0);
  if (thread_.Joinable()) {
    // The download's own client: its requests end at once.
    if (worker_.Client() != nullptr) worker_.Client()->CancelRequests();
    thread_.RequestStop();
    thread_.Join();
  }
  worker_.SetRunning(1);
}

void CDownloadArea::Run(plat::StopToken /*token*/) {
  const int listed = ListedFrames();
  intptr_t result = 0;
  for (const char* k = kDownloadOrder; *k && stop_.load() == 0 && result == 0; ++k) {
    CAreaFrameList* list = ListFor(*k);
    int count = 0;
    {
      std::lock_guard lock(listMutex_);
      count = list->Count();
    }
    for (int i = count - 1; i >= 0; --i) {
      if (stop_.load()) break;
      if (!ServerUsable()) {
        result = static_cast<intptr_t>(kAreaServerLost);
        break;
      }
      tagSAREAFRAME f;
      {
        std::lock_guard lock(listMutex_);
        if (!list->Get(i, f)) continue;
      }
      int cacheResult = 0;
      const int status = worker_.DownloadFrame(f, nullptr, nullptr, downloadType_, &cacheResult);
      if (status != 0) {
        // A failed frame stays listed and is counted apart from the progress.
        ++framesFailed_;
        continue;
      }
      {
        std::lock_guard lock(listMutex_);
        list->Remove(i);
      }
      uint32_t words = 0;
      for (int b = 1; b <= 16; ++b)
        if (f.mask & AreaBlockBit(b)) words += f.sizes[b - 1];
      byteTotal_ += static_cast<uint64_t>(words) * 2;
      const int done = ++framesDone_;
      if (cacheResult == -1) {
        result = -1;
        break;
      }
      PostToWindow(MsgMapDownloading(), static_cast<std::uintptr_t>(done), listed);
    }
  }
  done_ = 1;
  if (stop_.load() == 0) PostToWindow(MsgMapDownloadDone(), 1, result);
}

/*
 * Lists the missing map blocks along a route, judges their size against the destination and
 * downloads them, with listing and downloading each run on a worker thread. StartList fills files_
 * and rounded_, CheckSizes compares the total with the room there is, and StartDownload fetches
 * what was listed. The lists are not locked: a start joins the previous worker first, and the GUI
 * thread should read them after the listing's message has arrived. Both workers point the control
 * at the destination while they run and clear it before they report.
 */
#include "app/route/map_download_job.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <tuple>

#include "app/common/registered_messages.h"
#include "app/mapif/route_map.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/window/message_box.h"
#include "platform/window/message_loop.h"

using namespace plat::literals;

namespace {

// Indexed by Kind; ListWork makes one listing call per letter.
constexpr const char* kLetters[3] = {"jklmnopq", "i", "gh"};
constexpr std::uint32_t kStopRepeatMs = 200;

// The drive a folder lies on, asked through the folder or, for one that
// is not made yet (the download makes it), its nearest existing parent.
DriveSpace SystemDriveSpace(const std::string& folder) {
  struct statvfs vfs {};
  std::string at = plat::fs::ToNative(folder);
  // Climbs just for a missing path; another error leaves the drive unknown.
  while (::statvfs(at.c_str(), &vfs) != 0) {
    if (errno != ENOENT && errno != ENOTDIR) return {};
    // The search starts before the last character to pass over an ending slash: "/a/b/" is cut to
    // "/a". A slash at position 0 is kept, so the climb ends at "/".
    const std::size_t slash = at.find_last_of('/', at.size() > 1 ? at.size() - 2 : 0);
    if (at.empty() || at[0] != '/' || at == "/" || slash == std::string::npos) return {};
    at.erase(slash == 0 ? 1 : slash);
  }
  DriveSpace d;
  d.known = true;
  d.free = static_cast<uint64_t>(vfs.f_bavail) * vfs.f_frsize;
  d.cluster = static_cast<uint32_t>(vfs.f_frsize != 0 ? vfs.f_frsize : vfs.f_bsize);
  return d;
}

// Compares names, not the folders behind them; an ending slash makes no difference.
bool SameFolder(const std::string& a, const std::string& b) {
  return plat::fs::WithSlash(a) == plat::fs::WithSlash(b);
}

}  // namespace

CMapDownloadJob::CMapDownloadJob(CRouteMap& map) : map_(map) {}

CMapDownloadJob::~CMapDownloadJob() { Stop(true); }

std::string CMapDownloadJob::Destination() const {
  return destination_.empty() ? map_.GetCacheDir() : destination_;
}

std::size_t CMapDownloadJob::FileCount() const { return files_[0].size() + files_[1].size() + files_[2].size(); }

// 64,000 bits are 8000 bytes a second, hence the factor 0.000125. Rounds up, except that a rest
// below 1000 bytes over a whole number of seconds is dropped: 500 gives 1, 16500 gives 2, 17000
// gives 3.
int CMapDownloadJob::DownloadSeconds(uint64_t s) {
  if (s == 0) return 0;
  const auto t = static_cast<int>(static_cast<double>(s) * 0.000125);
  return t != 0 && (s - s % 1000) % 8000 == 0 ? t : t + 1;
}

// Free space less the reserve, capped at kRouteDownloadRoomCap, which is the maximum less the
// reserve, so there is no jump at the limit. 10 MB free gives 9 MB of room.
CMapDownloadJob::Room CMapDownloadJob::FreeLimit(const std::string& folder) const {
  const DriveSpace d = driveSpace ? driveSpace(folder) : SystemDriveSpace(folder);
  if (!d.known) return {};
  Room room;
  room.known = true;
  // Below the reserve there is no room at all (never a wrapped-around size).
  if (d.free <= kRouteDownloadMax)
    room.bytes = d.free > kRouteDownloadReserve ? static_cast<uint32_t>(d.free - kRouteDownloadReserve) : 0;
  else
    room.bytes = kRouteDownloadRoomCap;
  return room;
}

// A total equal to the room already counts as too large. With a room of 100 and 60 used, 30 fits,
// 40 asks and 100 is too large.
CMapDownloadJob::SizeVerdict CMapDownloadJob::JudgeSizes(uint64_t total, uint64_t room, uint64_t used) {
  if (total > kRouteDownloadMax) return SizeVerdict::OverLimit;
  if (total >= room) return SizeVerdict::TooLarge;
  // Old maps make way only when the used part leaves too little.
  if (used < room && total >= room - used) return SizeVerdict::AskToDrop;
  return SizeVerdict::Fits;
}

bool CMapDownloadJob::CheckSizes(const std::function<int(std::string_view, unsigned)>& ask) {
  const std::string dest = Destination();
  const auto cacheSize = static_cast<uint32_t>(map_.GetCacheSize());
  // The cache size is the room for the cache folder itself, and also for another folder whose
  // drive cannot be measured.
  uint64_t room = cacheSize;
  if (!SameFolder(dest, map_.GetCacheDir())) {
    const Room r = FreeLimit(dest);
    if (r.known) room = r.bytes;
  }
  const uint64_t used = std::min<uint64_t>(cacheSize, static_cast<uint32_t>(map_.GetMapTotalSize()));
  switch (JudgeSizes(TotalSize(), room, used)) {
    case SizeVerdict::OverLimit:
      ask("ダウンロード出来るサイズは最大50MBまでです。"_sj, 0);
      return false;
    case SizeVerdict::TooLarge:
      ask("ダウンロードサイズが大きすぎるためダウンロードできません。"_sj, 0);
      return false;
    case SizeVerdict::AskToDrop:
      return ask("キャッシュの空き容量不足のため、古い地図データが削除されます。\nよろしいですか？"_sj,
                 MB_YESNO | MB_ICONQUESTION) == IDYES;
    case SizeVerdict::Fits:
      break;
  }
  return true;
}

bool CMapDownloadJob::StartList(bool wide, bool road, bool city, bool wholeRoute) {
  select_[kWide] = wide;
  select_[kRoad] = road;
  select_[kCity] = city;
  wholeRoute_ = wholeRoute;
  if (!wide && !road && !city) return false;
  // Joins the old worker before the lists it writes to are cleared.
  Stop();
  for (auto& f : files_) f.clear();
  std::fill(std::begin(rounded_), std::end(rounded_), 0);
  return StartWorker(&CMapDownloadJob::ListWork);
}

bool CMapDownloadJob::StartDownload() {
  // Quiet, because the listing is normally over and just needs joining before files_ is read by
  // the new worker.
  Stop(true);
  filesDone_ = 0;
  return StartWorker(&CMapDownloadJob::DownloadWork);
}

// The previous thread must have been joined: assigning to a joinable std::thread ends the program.
// The flags are reset before the thread exists, so the worker cannot see an old stop.
bool CMapDownloadJob::StartWorker(void (CMapDownloadJob::*work)()) {
  stop_ = 0;
  result_ = 0;
  done_ = false;
  finished_.Reset();
  try {
    thread_ = std::thread([this, work] {
      (this->*work)();
      done_ = true;
      finished_.Set();  // the worker's last step
    });
  } catch (const std::system_error&) {
    // Puts the state back to "ended", so Running is false and nothing waits for a worker that does
    // not exist.
    done_ = true;
    finished_.Set();
    return false;
  }
  return true;
}

void CMapDownloadJob::Stop(bool quiet) {
  stop_ = 1;
  // The control's stop ends a listing or a transfer under way at once.
  if (!quiet) map_.GetNearRouteMapList(1, 0, nullptr);
  if (!thread_.joinable()) return;
  // Each control call of the worker takes a short step on the GUI thread:
  // the wait serves those and paints the windows meanwhile. A request the
  // worker sent just after the stop missed it: the stop is asked again.
  while (plat::WaitServingPaints(finished_, kStopRepeatMs) != plat::WaitResult::Signalled)
    if (!quiet) map_.GetNearRouteMapList(1, 0, nullptr);
  // The event is the worker's last step, so this join is short; it frees thread_ for the next
  // start.
  thread_.join();
}

void CMapDownloadJob::Post(unsigned msg, WPARAM wParam, LPARAM lParam) {
  if (const HWND target = postTarget_.load(); target != 0) plat::PostMessage(target, msg, wParam, lParam);
}

void CMapDownloadJob::SetTarget() {
  const std::string dest = Destination();
  if (SameFolder(dest, map_.GetCacheDir())) {
    map_.SetRouteMapTarget("", 0);
    return;
  }
  const Room room = FreeLimit(dest);
  // An unknown drive, or one without room, takes the control's cache size as the limit.
  const uint32_t limit = room.known && room.bytes != 0 ? room.bytes : static_cast<uint32_t>(map_.GetCacheSize());
  map_.SetRouteMapTarget(dest, static_cast<CRouteMap::L>(limit));
}

void CMapDownloadJob::ClearTarget() { map_.SetRouteMapTarget("", 0); }

void CMapDownloadJob::ListWork() {
  int result = 1;
  SetTarget();
  for (int k = 0; k < 3 && result == 1; ++k) {
    if (!select_[k]) continue;
    const int16_t onlyEnds = k == kCity && !wholeRoute_ ? 1 : 0;
    for (const char* c = kLetters[k]; *c != '\0'; ++c) {
      std::vector<CRouteMap::L> list;
      if (map_.GetNearRouteMapList(static_cast<int16_t>(*c), onlyEnds, &list) != 1) {
        result = 0;
        break;
      }
      // Three 32-bit values make one 12-byte entry; an incomplete rest is ignored, so 7 values
      // give 2 entries.
      for (std::size_t i = 0; i + 3 <= list.size(); i += 3) {
        tagSROUTEMAPFILE file;
        std::memcpy(static_cast<void*>(&file), &list[i], sizeof file);
        files_[k].push_back(file);
      }
      if (stop_.load()) {
        map_.GetNearRouteMapList(static_cast<int16_t>(*c), 0, nullptr);
        result = 0;
        break;
      }
    }
  }
  ClearTarget();
  if (result == 1) {
    const DriveSpace drive = driveSpace ? driveSpace(Destination()) : SystemDriveSpace(Destination());
    // Without a cluster size the sizes cannot be rounded, and 0 would divide by zero, so the
    // listing counts as failed.
    if (!drive.known || drive.cluster == 0) result = 0;
    for (int k = 0; k < 3 && result == 1; ++k) {
      // Blocks of one frame are added up before rounding: with 4096-byte clusters, two blocks of
      // 1000 bytes in the same frame take 4096, not 8192.
      std::map<std::tuple<char, uint16_t, uint16_t>, uint64_t> frames;
      for (const tagSROUTEMAPFILE& f : files_[k]) frames[{f.kind, f.zx, f.zy}] += f.size;
      for (const auto& [frame, size] : frames)
        rounded_[k] += (size + drive.cluster - 1) / drive.cluster * drive.cluster;
    }
  }
  result_ = result;
  // Posted after the lists, sizes and result are complete, so the receiver can read them at once.
  // A stopped listing posts nothing.
  if (stop_.load() == 0) Post(VornNetForPC_CreateMapList, static_cast<WPARAM>(result), 0);
}

void CMapDownloadJob::DownloadWork() {
  SetTarget();
  const auto count = static_cast<LPARAM>(FileCount());
  int done = 0, failed = 0;
  for (int k = 0; k < 3 && stop_.load() == 0; ++k)
    for (const tagSROUTEMAPFILE& f : files_[k]) {
      // Checked before each block, so a stop takes effect between two files as well.
      if (stop_.load() != 0) break;
      CRouteMap::L size = 0;
      std::string path;
      if (map_.GetMapData(static_cast<int16_t>(f.kind), static_cast<int16_t>(f.zx), static_cast<int16_t>(f.zy),
                          static_cast<int16_t>(f.block), &size, &path) != 1) {
        ++failed;  // skipped; the bar does not advance for it
        continue;
      }
      filesDone_ = ++done;
      Post(VornNetForPC_MapDownloading, static_cast<WPARAM>(done), count);
    }
  ClearTarget();
  // Files that failed make the run a partial one, said as such.
  result_ = failed == 0 ? 1 : 0;
  if (stop_.load() == 0) Post(VornNetForPC_MapDownloadDone, static_cast<WPARAM>(result_.load()), 0);
}

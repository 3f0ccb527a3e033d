// The client's four map-data requests: the usable-map list with its file
// "Usable.dat", the rectangle list and the map and administrative blocks.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

#include "app/common/runtime_log.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/cache/net_access.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

// The numbers are indexes into the endpoint table, which gives ServiceUrl the host and path of
// each request.
constexpr int kUsableService = 2;   // UseableMap
constexpr int kRectService = 3;     // MapUpdateInfo
constexpr int kBlockService = 4;    // GetMap
constexpr int kUsableReadTries = 5;  // reads of "Usable.dat" while offline before giving up
constexpr std::chrono::milliseconds kUsableRetryPause{100};
constexpr int kWriteTries = 3;       // makings of a block's folder and writes of its file

std::string FormatPath(const char* format, auto... args) {
  char text[160];
  std::snprintf(text, sizeof text, format, args...);
  return text;
}

std::string FileErrorLine(std::string_view what, const std::string& path, int error) {
  return LogLinePrefix() + std::string(what) + " file[" + path + "] GetLastError[" + std::to_string(error) + "]\n";
}

}  // namespace

// A request that fails and takes the client offline ends where a call made offline does: the
// stored list is read. The request's status is carried through ReadUsableFile, so a caller can get
// 13 although the list from the file is now in use. Online without both cid and sid, nothing is
// sent and the result is 0.
int CNetAccess::GetUseableMap() {
  int result = 0;
  bool fresh = false;
  std::string answer;
  bool identified;
  {
    std::lock_guard lock(mutex_);
    identified = !cid_.empty() && !sid_.empty();
  }
  if (IsOnline() && identified) {
    result = Fetch(ServiceUrl(kUsableService, ""), UsableAnswerIsWhole, answer);
    // Another thread may have taken the client offline while this request ran; the answer is then
    // dropped and the stored list is used.
    if (result == 0 && !answer.empty() && IsOnline()) {
      if (AnswerStatus(answer) != 0) {
        // An error answer is never put in use; the stored list takes over.
        result = 8;
        SwitchOffline();
      } else {
        std::lock_guard lock(mutex_);
        usable_ = answer;
        fresh = true;
      }
    }
  }
  if (!IsOnline()) return ReadUsableFile(result);
  if (fresh) return WriteUsableFile(answer);
  return result;
}

int CNetAccess::ReadUsableFile(int result) {
  const std::string folder = MapDataFolder();
  if (folder.empty()) return result;
  const std::string path = plat::fs::Join(folder, "Usable.dat");
  if (!plat::fs::Exists(path)) return result;
  std::string list;
  for (int attempt = 1;; ++attempt) {
    if (plat::fs::ReadFile(path, list)) break;
    // Five failed reads with four pauses between them, about 400 ms, give 2; so does the first
    // failure once the client is online again.
    if (IsOnline() || attempt == kUsableReadTries) return 2;
    std::this_thread::sleep_for(kUsableRetryPause);
  }
  // The check runs before usable_ is touched, so a damaged file cannot displace a good list.
  if (!UsableListIsValid(list)) return 3;
  std::lock_guard lock(mutex_);
  usable_ = std::move(list);
  return result;
}

int CNetAccess::WriteUsableFile(const std::string& answer) {
  const std::string folder = MapDataFolder();
  if (folder.empty()) return 0;  // no cache folder yet: the list stays in memory
  const std::string path = plat::fs::Join(folder, "Usable.dat");
  if (!plat::fs::MakeDirectories(folder) || !plat::fs::WriteFileAtomic(path, answer)) {
    WriteLog(FileErrorLine("利用可能図種別ファイル作成エラー"_sjv, path, errno));
    return 2;
  }
  return 0;
}

int32_t CNetAccess::GetMapNo(char kind) const {
  std::lock_guard lock(mutex_);
  return UsableMapNo(usable_, kind);
}

bool CNetAccess::HasUsableList() const {
  std::lock_guard lock(mutex_);
  return !usable_.empty();
}

int CNetAccess::GetRectList(char kind, uint16_t z1x, uint16_t z1y, uint16_t z2x, uint16_t z2y,
                            std::vector<RectListItem>& items) {
  items.clear();
  if (!IsOnline()) return 0;
  const RectListKey key{kind, z1x, z1y, z2x, z2y};
  {
    std::lock_guard lock(mutex_);
    if (lastRectKey_ == key) {
      items = lastRectItems_;
      return 0;
    }
    // The memo goes before the request, so after a failure the next call asks the server again,
    // whichever key it has.
    lastRectKey_.reset();
    lastRectItems_.clear();
  }
  // GetMapNo takes mutex_ itself, so the block above must have released it; the mutex is not
  // recursive.
  const int32_t mapNo = GetMapNo(kind);
  if (mapNo == 0) return 9;
  std::string answer;
  const int status = Fetch(ServiceUrl(kRectService, FormatPath("&mpno=%d&z1x=%d&z1y=%d&z2x=%d&z2y=%d&ki=4", mapNo, z1x,
                                                           z1y, z2x, z2y)),
                           RectListAnswerIsWhole, answer);
  // Status 0 with an empty answer means nothing was sent because the client went offline; it is
  // not remembered as an empty list.
  if (status != 0 || answer.empty()) return status;
  if (AnswerStatus(answer) != 0) return 18;  // the client stays online
  items = ParseRectList(answer);
  // Key and items change under one lock, so they belong together; of two threads asking at once,
  // the later to finish leaves its answer.
  std::lock_guard lock(mutex_);
  lastRectKey_ = key;
  lastRectItems_ = items;
  return 0;
}

int CNetAccess::DownloadMapBlock(char kind, uint16_t zx, uint16_t zy, uint16_t mask, uint32_t* outSize, int toTemp,
                                 std::string* outPath) {
  // Tested here because DownloadAdminBlock passes mask 0 to the shared function as a matter of
  // course.
  if (mask == 0) return 0;
  return DownloadBlock(false, kind, zx, zy, mask, outSize, toTemp, outPath);
}

int CNetAccess::DownloadAdminBlock(char kind, uint16_t zx, uint16_t zy, uint32_t* outSize, int toTemp,
                                   std::string* outPath) {
  return DownloadBlock(true, kind, zx, zy, 0, outSize, toTemp, outPath);
}

// outSize and outPath are written only after the file is in place. A return of 0 without a request
// leaves them as they were, so a caller must preset them to tell the two cases apart. Being
// offline is tested before the kind, so an unknown kind gives 9 only while online.
int CNetAccess::DownloadBlock(bool admin, char kind, uint16_t zx, uint16_t zy, uint16_t mask, uint32_t* outSize,
                              int toTemp, std::string* outPath) {
  const std::string dataFolder = MapDataFolder();
  if (dataFolder.empty() || !IsOnline()) return 0;
  const int32_t mapNo = GetMapNo(kind);
  if (mapNo == 0) return 9;
  char relative[kFramePathSize];
  if (MakeFramePath(kind, zx, zy, relative, sizeof relative) != 0) return 5;

  // Sub-blocks 1 and 3 make the mask 0x8000 | 0x2000, sent as bi=A000.
  const std::string params = admin ? FormatPath("&mpno=%d&zx=%d&zy=%d&bi=0&ki=4", mapNo, zx, zy)
                                   : FormatPath("&mpno=%d&zx=%d&zy=%d&bi=%04X&ki=0", mapNo, zx, zy, mask);
  std::string answer;
  const int status = Fetch(ServiceUrl(kBlockService, params), BlockAnswerIsWhole, answer);
  if (status != 0 || answer.empty()) return status;
  if (AnswerStatus(answer) != 0) {
    SwitchOffline();
    return 18;
  }

  std::string base = admin ? plat::fs::Join(dataFolder, "Admin") : dataFolder;
  if (toTemp != 0) base = plat::fs::Join(base, "Temp");
  const std::string path = plat::fs::Join(base, relative);
  // The view points into answer, which must stay unchanged until the write is done. The
  // whole-answer check has made sure of the 8 header bytes; on a shorter text substr would throw.
  const std::string_view image = std::string_view(answer).substr(kBlockAnswerHeaderSize);
  // The file is replaced whole, so a reader never sees half of it; what a
  // killed write left in the folder goes first.
  const std::string folder(plat::fs::DirName(path));
  bool written = false;
  // A download that ends removes the empty temporary folders it made: one
  // may go between its making here and the write, and is made again.
  for (int attempt = 0; attempt < kWriteTries && !written; ++attempt) {
    if (!plat::fs::MakeDirectories(folder)) continue;
    plat::fs::RemoveLeftoverTemporaries(folder);
    written = plat::fs::WriteFileAtomic(path, image);
  }
  if (!written) {
    if (!admin) WriteLog(FileErrorLine("地図データファイル作成エラー"_sjv, path, errno));
    return 2;
  }
  if (outSize != nullptr) *outSize = BlockAnswerSize(answer);
  if (outPath != nullptr) *outPath = path;
  return 0;
}

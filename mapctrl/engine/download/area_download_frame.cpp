// Downloading one frame of an area into the cache. The masked sub-blocks
// are fetched into the frame's temporary file first, under the frame's
// download hold; only then is the frame file held, for local file work:
// the download is moved into place when the frame has no file yet, else
// the cached file is read, merged with it and written back. The holds are
// taken in the order that frame_guard.h gives, and no frame file is held
// across a request, so a draw never waits for the network.
#include <algorithm>
#include <string>
#include <vector>

#include "mapctrl/engine/download/area_download_worker.h"
#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/cache/frame_guard.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "mapctrl/engine/cache/net_access.h"
#include "platform/fs/fs.h"

namespace {

// How long a frame waits for another thread that holds it.
constexpr uint32_t kDownloadFrameWaitMs = 30000;

// The folders of a frame's temporary file that one fetch makes: once the
// file has gone they go again, deepest first and only while empty, so that
// no download leaves empty folders behind. Folders that were there before
// (another download's, the map's own loading's) stay.
class MadeTempFolders {
 public:
  MadeTempFolders(const std::string& top, const std::string& file) {
    if (top.empty()) return;
    for (std::string f(plat::fs::DirName(file)); f.size() >= top.size() && !plat::fs::Exists(f);
         f = std::string(plat::fs::DirName(f)))
      made_.push_back(f);
  }
  ~MadeTempFolders() {
    for (const std::string& f : made_)
      if (!plat::fs::RemoveDirectory(f)) break;
  }
  MadeTempFolders(const MadeTempFolders&) = delete;
  MadeTempFolders& operator=(const MadeTempFolders&) = delete;

 private:
  std::vector<std::string> made_;
};

// The index record's versions with every masked sub-block set to the
// version the frame now holds (fallback for a sub-block the server sent
// nothing of, so that it is not fetched again).
void RecordVersions(const tagSCACHEUPD& cached, const uint16_t* frameVersions, uint16_t fallback, uint16_t mask,
                    uint16_t out[19]) {
  std::fill(out, out + 19, 0);
  out[0] = cached.zx;
  out[1] = cached.zy;
  for (int b = 1; b <= 16; ++b) {
    out[1 + b] = cached.versions[b - 1];
    if (mask & AreaBlockBit(b)) {
      const uint16_t v = frameVersions ? frameVersions[b - 1] : 0;
      out[1 + b] = v != 0 ? v : fallback;
    }
  }
}

}  // namespace

int CDownloadWorker::DownloadFrame(const tagSAREAFRAME& f, uint32_t* outSize, std::string* outPath, int type,
                                   int* cacheResult) {
  if (!client_ || !index_) return kAreaStopped;
  char relative[64];
  if (MakeFramePath(f.kind, f.zx, f.zy, relative, sizeof relative) != 0) return 5;
  const std::string path = plat::fs::Join(plat::fs::Join(cacheDir_, "MapData_P2"), relative);
  const int result = FetchFrame(f, path, outSize, type, cacheResult);
  index_->Save();
  if (outPath) *outPath = path;
  return result;
}

int CDownloadWorker::FetchFrame(const tagSAREAFRAME& f, const std::string& path, uint32_t* outSize, int type,
                                int* cacheResult) {
  if (plat::fs::Exists(path)) {
    // A cached frame is fetched only for the masked sub-blocks it lacks.
    const tagSCACHEUPD cached = index_->Find(f.kind, f.zx, f.zy, 0);
    bool missing = false;
    for (int b = 1; b <= 16; ++b) missing |= (f.mask & AreaBlockBit(b)) && cached.versions[b - 1] == 0;
    if (!missing) return 0;
  }
  // The temporary download path is shared by every caller of the client.
  CFrameGuardLock download(CFrameGuard::Downloads(), f.kind, f.zx, f.zy, kDownloadFrameWaitMs, &run_);
  if (!download.owns()) return kAreaStopped;
  char relative[64];
  if (MakeFramePath(f.kind, f.zx, f.zy, relative, sizeof relative) != 0) return 5;
  const std::string tempTop = client_->MapTempFolder();
  const MadeTempFolders made(tempTop, plat::fs::Join(tempTop, relative));
  uint32_t size = 0;
  std::string temp;
  int status = client_->DownloadMapBlock(f.kind, f.zx, f.zy, f.mask, &size, 1, &temp);
  if (status != 0) return status;
  if (temp.empty()) return 6;  // nothing was fetched (offline)
  {
    CFrameGuardLock inUse(CFrameGuard::Files(), f.kind, f.zx, f.zy, kDownloadFrameWaitMs, &run_);
    if (!inUse.owns()) {
      status = kAreaStopped;
    } else {
      // Another writer may have made the file while the request ran.
      status = plat::fs::Exists(path) ? MergeFrame(f, path, temp, type, cacheResult)
                                      : PlaceNewFrame(f, path, temp, size, type, cacheResult);
    }
  }
  plat::fs::RemoveFile(temp);
  if (status == 0 && outSize) *outSize = size;
  return status;
}

int CDownloadWorker::PlaceNewFrame(const tagSAREAFRAME& f, const std::string& path, const std::string& temp,
                                   uint32_t size, int type, int* cacheResult) {
  tagSCACHEUPD cached = index_->Find(f.kind, f.zx, f.zy, 0);
  cached.zx = f.zx;
  cached.zy = f.zy;
  uint16_t fallback = 1;
  uint16_t blockVersions[19] = {};
  const uint16_t* frameVersions = nullptr;
  // A header without blocks (size 16): the server has none of them; the
  // download is not kept.
  if (size != 16) {
    if (!plat::fs::MakeDirectories(plat::fs::DirName(path)) || !plat::fs::RenameFile(temp, path)) return 2;
    CMapFrame frame;
    if (const int status = frame.LoadFile(path.c_str(), f.zx, f.zy, nullptr); status != 0) {
      // Nothing usable arrived: a damaged file is not kept untracked.
      plat::fs::RemoveFile(path);
      return status;
    }
    frame.GetBlockVersions(blockVersions);
    frameVersions = blockVersions + 2;
    if (frame.GetMaxVersion() == 0)
      plat::fs::RemoveFile(path);
    else
      fallback = frame.GetMaxVersion();
  }
  uint16_t record[19];
  RecordVersions(cached, frameVersions, fallback, f.mask, record);
  index_->Update(f.kind, record, size, 0, type, cacheResult);
  return 0;
}

int CDownloadWorker::MergeFrame(const tagSAREAFRAME& f, const std::string& path, const std::string& temp, int type,
                                int* cacheResult) {
  tagSCACHEUPD cached = index_->Find(f.kind, f.zx, f.zy, 0);
  cached.zx = f.zx;
  cached.zy = f.zy;
  CMapFrame frame;
  int status = frame.LoadFile(path.c_str(), f.zx, f.zy, nullptr);
  if (status != 0) return status;
  // A damaged download is refused: the cached blocks stay as they are.
  if (status = frame.MergeFile(temp.c_str()); status != 0) return status;
  int64_t written = 0;
  status = frame.SaveFile(path.c_str(), &written, &run_);
  if (status != 0) return status;
  if (written < 0) return kAreaStopped;  // stopping: nothing was written
  uint16_t versions[19] = {};
  frame.GetBlockVersions(versions);
  const uint16_t fallback = std::max<uint16_t>(frame.GetMaxVersion(), 1);
  uint16_t record[19];
  RecordVersions(cached, versions + 2, fallback, f.mask, record);
  index_->Update(f.kind, record, static_cast<uint32_t>(written), 0, type, cacheResult);
  return 0;
}

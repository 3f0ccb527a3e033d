// Downloading one frame of an area into the cache: a new frame file is
// written whole; an existing one is read, merged with the downloaded
// sub-blocks and written back, under the frame guard so that no other
// thread reads or rewrites it meanwhile.
#include <algorithm>

#include "mapctrl/engine/download/area_download_worker.h"
#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/cache/frame_guard.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "mapctrl/engine/cache/net_access.h"
#include "platform/fs/fs.h"

namespace {

// How long a frame waits for another thread that holds it.
constexpr uint32_t kFrameWaitMs = 30000;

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
  CFrameGuardLock lock(CFrameGuard::Files(), f.kind, f.zx, f.zy, kFrameWaitMs, &run_);
  if (!lock.owns()) return kAreaStopped;
  const int result = plat::fs::Exists(path) ? MergeFrame(f, path, outSize, type, cacheResult)
                                            : FetchNewFrame(f, path, outSize, type, cacheResult);
  index_->Save();
  if (outPath) *outPath = path;
  return result;
}

int CDownloadWorker::FetchNewFrame(const tagSAREAFRAME& f, const std::string& path, uint32_t* outSize, int type,
                                   int* cacheResult) {
  tagSCACHEUPD cached = index_->Find(f.kind, f.zx, f.zy, 0);
  cached.zx = f.zx;
  cached.zy = f.zy;
  uint32_t size = 0;
  int status = client_->DownloadMapBlock(f.kind, f.zx, f.zy, f.mask, &size, 0, nullptr);
  if (status != 0) return status;
  uint16_t fallback = 1;
  uint16_t blockVersions[19] = {};
  const uint16_t* frameVersions = nullptr;
  if (size == 16) {
    // A header without blocks: the server has none of them.
    plat::fs::RemoveFile(path);
  } else {
    CMapFrame frame;
    status = frame.LoadFile(path.c_str(), f.zx, f.zy, nullptr);
    if (status != 0) {
      // Nothing usable arrived: a damaged file is not kept untracked.
      plat::fs::RemoveFile(path);
      return status;
    } else {
      frame.GetBlockVersions(blockVersions);
      frameVersions = blockVersions + 2;
      if (frame.GetMaxVersion() == 0)
        plat::fs::RemoveFile(path);
      else
        fallback = frame.GetMaxVersion();
    }
  }
  uint16_t record[19];
  RecordVersions(cached, frameVersions, fallback, f.mask, record);
  index_->Update(f.kind, record, size, 0, type, cacheResult);
  if (outSize) *outSize = size;
  return status;
}

int CDownloadWorker::MergeFrame(const tagSAREAFRAME& f, const std::string& path, uint32_t* outSize, int type,
                                int* cacheResult) {
  tagSCACHEUPD cached = index_->Find(f.kind, f.zx, f.zy, 0);
  cached.zx = f.zx;
  cached.zy = f.zy;
  bool missing = false;
  for (int b = 1; b <= 16; ++b) missing |= (f.mask & AreaBlockBit(b)) && cached.versions[b - 1] == 0;
  if (!missing) return 0;

  CMapFrame frame;
  int status = frame.LoadFile(path.c_str(), f.zx, f.zy, nullptr);
  if (status != 0) return status;
  // The temporary download path is shared by every caller of the client.
  CFrameGuardLock download(CFrameGuard::Downloads(), f.kind, f.zx, f.zy, kFrameWaitMs, &run_);
  if (!download.owns()) return kAreaStopped;
  uint32_t size = 0;
  std::string temp;
  status = client_->DownloadMapBlock(f.kind, f.zx, f.zy, f.mask, &size, 1, &temp);
  if (status != 0) return status;
  if (temp.empty()) return 6;  // nothing was fetched (offline)
  frame.MergeFile(temp.c_str());
  int64_t written = 0;
  status = frame.SaveFile(path.c_str(), &written, &run_);
  plat::fs::RemoveFile(temp);
  if (status != 0) return status;
  uint16_t versions[19] = {};
  frame.GetBlockVersions(versions);
  const uint16_t fallback = std::max<uint16_t>(frame.GetMaxVersion(), 1);
  uint16_t record[19];
  RecordVersions(cached, versions + 2, fallback, f.mask, record);
  index_->Update(f.kind, record, static_cast<uint32_t>(std::max<int64_t>(written, 0)), 0, type, cacheResult);
  frame.Clear();
  if (outSize) *outSize = size;
  return 0;
}

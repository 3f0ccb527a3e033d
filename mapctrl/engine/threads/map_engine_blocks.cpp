// Downloading, merging and recording the blocks of one cached frame.
#include "mapctrl/engine/threads/map_engine_blocks.h"

#include <algorithm>

#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/cache/frame_guard.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "mapctrl/engine/cache/net_access.h"
#include "platform/fs/fs.h"

namespace {

// How long a frame held by another thread is waited for before the work
// on it is given up (the hold covers file work and, for downloads, one
// request, both bounded).
constexpr uint32_t kGuardWaitMs = 10000;
constexpr int kGuardLost = 5;  // status when the hold could not be had

CFrameGuardLock Hold(BlockContext& ctx, CFrameGuard& guard, const tagSFRAMEREQ& e) {
  return CFrameGuardLock(guard, e.kind, e.zx, e.zy, kGuardWaitMs, ctx.worker ? &ctx.run : nullptr);
}

// The version record of the cache index: zx, zy, 16 versions, one unused.
struct VersionRecord {
  uint16_t v[19] = {};
};

VersionRecord CachedRecord(const CCacheUpdInfo& index, const tagSFRAMEREQ& e) {
  const tagSCACHEUPD rec = index.Find(e.kind, e.zx, e.zy, 0);
  VersionRecord r;
  r.v[0] = e.zx;
  r.v[1] = e.zy;
  std::copy(rec.versions, rec.versions + 16, r.v + 2);
  return r;
}

// Requests the sub-blocks of mask into the frame's temporary file. 0 with
// its path; the request's status, or 13 when nothing could be requested.
int DownloadToTemp(BlockContext& ctx, const tagSFRAMEREQ& e, uint16_t mask, uint32_t* size, std::string& temp) {
  temp.clear();
  const int status = ctx.net.DownloadMapBlock(e.kind, e.zx, e.zy, mask, size, 1, &temp);
  if (status != 0) return status;
  return temp.empty() ? 13 : 0;
}

// Reads the cached frame, merges the temporary file into it and writes it
// back. Call with the frame held. The written size, -1 when nothing was
// written (also when the download was damaged and refused: the cached file
// stays as it was); the merged frame stays in ctx.frame.
int64_t MergeInto(BlockContext& ctx, const tagSFRAMEREQ& e, const FrameFiles& files, const std::string& temp) {
  int64_t written = -1;
  ctx.frame.LoadFile(files.frame.c_str(), e.zx, e.zy, nullptr);
  if (ctx.frame.MergeFile(temp.c_str()) != 0) return -1;
  ctx.frame.SaveFile(files.frame.c_str(), &written, &ctx.run);
  return written;
}

// Moves a downloaded file into the place of a frame that has no file yet.
bool PutInPlace(const std::string& temp, const std::string& path) {
  plat::fs::MakeDirectories(plat::fs::DirName(path));
  return plat::fs::RenameFile(temp, path);
}

}  // namespace

bool DropDamagedFrame(BlockContext& ctx, const tagSFRAMEREQ& e, const FrameFiles& files) {
  if (!plat::fs::IsFile(files.frame)) return false;
  CFrameGuardLock inUse = Hold(ctx, CFrameGuard::Files(), e);
  if (!inUse.owns()) return false;
  ctx.frame.LoadFile(files.frame.c_str(), e.zx, e.zy, nullptr);
  const bool damaged = ctx.frame.Damaged();
  ctx.frame.Clear();
  if (!damaged || !plat::fs::RemoveFile(files.frame)) return false;
  VersionRecord none;
  none.v[0] = e.zx;
  none.v[1] = e.zy;
  ctx.index.Update(e.kind, none.v, 0, 0, 3, nullptr);
  return true;
}

int UpdateAdminBlock(BlockContext& ctx, const tagSFRAMEREQ& e, const FrameFiles& files) {
  const uint16_t cached = ctx.index.Find(e.kind, e.zx, e.zy, 1).versions[0];
  bool exists = plat::fs::IsFile(files.admin);
  if (exists) {
    // A file of the old layout without a polygon section is fetched again.
    ctx.frame.LoadFile(files.admin.c_str(), e.zx, e.zy, nullptr);
    if ((ctx.frame.Header()[15] & kFrameAdminFlag) == 0) exists = !plat::fs::RemoveFile(files.admin);
    ctx.frame.Clear();
  }
  const uint16_t server = e.serverAdminVersion;
  if (server == 0 || (exists && server <= cached)) return 0;
  std::string path;
  const int status = ctx.net.DownloadAdminBlock(e.kind, e.zx, e.zy, nullptr, 0, &path);
  if (status != 0) return status;
  if (path.empty()) return 13;
  int64_t size = 0;
  ctx.frame.LoadFile(files.admin.c_str(), e.zx, e.zy, &size);
  uint16_t versions[19];
  ctx.frame.GetBlockVersions(versions);
  if (size == 16 || versions[18] == 0) plat::fs::RemoveFile(files.admin);
  ctx.frame.Clear();
  VersionRecord r;
  r.v[0] = e.zx;
  r.v[1] = e.zy;
  r.v[2] = server;
  ctx.index.Update(e.kind, r.v, static_cast<uint32_t>(std::max<int64_t>(size, 0)), 1, 0, nullptr);
  return 0;
}

SubBlockResult UpdateSubBlock(BlockContext& ctx, const tagSFRAMEREQ& e, const FrameFiles& files, int n) {
  const uint16_t bit = static_cast<uint16_t>(0x8000u >> (n - 1));
  const uint16_t server = e.serverVersions[n - 1];
  auto record = [&](int64_t size) {
    VersionRecord r = CachedRecord(ctx.index, e);
    r.v[2 + n - 1] = server;
    ctx.index.Update(e.kind, r.v, static_cast<uint32_t>(size), 0, 0, nullptr);
  };
  DropDamagedFrame(ctx, e, files);

  if (!plat::fs::IsFile(files.frame)) {
    const uint16_t cached = CachedRecord(ctx.index, e).v[2 + n - 1];
    CFrameGuardLock download = Hold(ctx, CFrameGuard::Downloads(), e);
    if (!download.owns()) return {kGuardLost};
    uint32_t size = 0;
    std::string temp;
    if (const int status = DownloadToTemp(ctx, e, bit, &size, temp); status != 0) return {status};
    const bool takeIn = ((cached == 0 || cached < server) && server != 0) || size > 24;
    CFrameGuardLock inUse = Hold(ctx, CFrameGuard::Files(), e);
    if (!inUse.owns()) {
      plat::fs::RemoveFile(temp);
      return {kGuardLost};
    }
    if (plat::fs::IsFile(files.frame)) {  // another writer made the file meanwhile: add to it
      const int64_t written = MergeInto(ctx, e, files, temp);
      if (written != -1 && written != 0 && (ctx.frame.GetBlockMask() & bit) != 0) record(written);
      ctx.frame.Clear();
      plat::fs::RemoveFile(temp);
      return {0, true};
    }
    if (!PutInPlace(temp, files.frame)) {
      plat::fs::RemoveFile(temp);
      return {2};
    }
    if (!takeIn) return {};
    int64_t size2 = 0;
    ctx.frame.LoadFile(files.frame.c_str(), e.zx, e.zy, &size2);
    const bool noVersion = ctx.frame.GetMaxVersion() == 0;
    ctx.frame.Clear();
    if (size2 <= 16 || noVersion) plat::fs::RemoveFile(files.frame);
    if (size2 == 0) return {0, false, true};
    record(size2);
    return {0, true};
  }

  const VersionRecord cachedRecord = CachedRecord(ctx.index, e);
  ctx.frame.LoadFile(files.frame.c_str(), e.zx, e.zy, nullptr);
  const uint16_t cached = (ctx.frame.GetBlockMask() & bit) != 0 ? cachedRecord.v[2 + n - 1] : 0;
  ctx.frame.Clear();
  if ((cached != 0 && cached >= server) || server == 0) return {};
  if (!ctx.net.IsOnline()) return {13};
  CFrameGuardLock download = Hold(ctx, CFrameGuard::Downloads(), e);
  if (!download.owns()) return {kGuardLost};
  std::string temp;
  if (const int status = DownloadToTemp(ctx, e, bit, nullptr, temp); status != 0) return {status};
  {
    CFrameGuardLock inUse = Hold(ctx, CFrameGuard::Files(), e);
    if (!inUse.owns()) {
      plat::fs::RemoveFile(temp);
      return {kGuardLost};
    }
    const int64_t written = MergeInto(ctx, e, files, temp);
    if (written != -1 && written != 0 && (ctx.frame.GetBlockMask() & bit) != 0) record(written);
    ctx.frame.Clear();
  }
  plat::fs::RemoveFile(temp);
  return {0, true};
}

bool UpdateFrameBlocks(BlockContext& ctx, const tagSFRAMEREQ& e, const FrameFiles& files, uint16_t due) {
  DropDamagedFrame(ctx, e, files);
  const bool missing = !plat::fs::IsFile(files.frame);
  const uint16_t mask = missing ? e.blockMask : due;
  CFrameGuardLock download = Hold(ctx, CFrameGuard::Downloads(), e);
  if (!download.owns()) return true;
  std::string temp;
  if (DownloadToTemp(ctx, e, mask, nullptr, temp) != 0) return true;
  CFrameGuardLock inUse = Hold(ctx, CFrameGuard::Files(), e);
  if (!inUse.owns()) {
    plat::fs::RemoveFile(temp);
    return true;
  }
  if (missing && !plat::fs::IsFile(files.frame)) {
    if (!PutInPlace(temp, files.frame)) {
      plat::fs::RemoveFile(temp);
      return true;
    }
    int64_t size = 0;
    ctx.frame.LoadFile(files.frame.c_str(), e.zx, e.zy, &size);
    const bool noVersion = ctx.frame.GetMaxVersion() == 0;
    ctx.frame.Clear();
    if (size <= 16 || noVersion) {
      plat::fs::RemoveFile(files.frame);
      return false;
    }
    // The new file holds what was asked for, at the server's versions.
    VersionRecord r;
    r.v[0] = e.zx;
    r.v[1] = e.zy;
    for (int n = 1; n <= 16; ++n)
      if ((mask & (0x8000u >> (n - 1))) != 0) r.v[2 + n - 1] = e.serverVersions[n - 1];
    ctx.index.Update(e.kind, r.v, static_cast<uint32_t>(size), 0, 0, nullptr);
    return true;
  }
  const int64_t written = MergeInto(ctx, e, files, temp);
  if (written == 18) plat::fs::RemoveFile(files.frame);  // an empty frame
  if (written > 0) {
    uint16_t versions[19];
    ctx.frame.GetBlockVersions(versions);
    ctx.index.Update(e.kind, versions, static_cast<uint32_t>(written), 0, 0, nullptr);
  }
  ctx.frame.Clear();
  plat::fs::RemoveFile(temp);
  return true;
}

// Drawing a view into a caller's DC on the caller's thread, bringing its
// frames up to date on the way (printing and images).
#include <memory>
#include <vector>

#include "mapctrl/engine/threads/engine_frames.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/cache/frame_guard.h"
#include "mapctrl/engine/threads/map_engine.h"
#include "mapctrl/engine/threads/map_engine_blocks.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "mapctrl/engine/cache/cache_index.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"

namespace {
// The calling (GUI) thread waits at most this long for a frame file that
// another thread is rewriting; the frame is then left out.
constexpr uint32_t kSyncFrameWaitMs = 3000;
}  // namespace

int CMapEngine::DrawMapSync(plat::draw::DC& dc, char kind, int level, int32_t lon, int32_t lat, double scale,
                            double reserved, const RECT& client, int layerBits, int mode, double printMultiplier) {
  const RECT view = ViewGeoRect(lon, lat, client, scale);
  int count = 0;
  std::vector<tagSFRAMEREQ> list;
  if (const int status = MakeViewFrameList(kind, view, count, list); status != 0) return status;
  if (count == 0) return 0;
  const bool online = net_.IsOnline();
  if (online) {
    if (const int status = CCacheUpdInfo::SelectServerFrames(count, list, net_); status != 0) return status;
    if (count == 0) return 0;
  }
  const bool grey = (mode & 4) != 0;
  if ((mode & 1) != 0)
    dc.FillRect(client, plat::draw::Brush::Solid(ConvColorMode(layer_.GetBackColor(), grey ? 1 : 0)));

  const std::string folder = CacheFolder();
  tagSDRAWREQ under;
  under.kind = kind;
  under.level = level;
  under.lon = lon;
  under.lat = lat;
  under.scale = scale;
  under.reserved = reserved;
  under.client = client;
  under.cacheFolder = folder;
  if (online) DrawUnderlay(dc, under, view, (layerBits & 1) + (grey ? 0x20 : 0), 1.0);

  CMapFrame scratch, admin;
  BlockContext ctx{net_, cacheIndex_, scratch, run_, false};
  bool incomplete = false;  // a frame the server has could not be fetched
  std::vector<CMapFrame> frames(static_cast<std::size_t>(count));
  for (int i = 0; i < count; ++i) {
    tagSFRAMEREQ& e = list[static_cast<std::size_t>(i)];
    if (e.blockMask == 0) continue;  // only touches the view, as in the drawing thread
    const FrameFiles files{CachedFramePath(folder, e), CachedAdminPath(folder, e)};
    // Offline no server version is known: nothing can be due.
    if ((mode & 2) != 0 && online) UpdateAdminBlock(ctx, e, files);  // failures are not reported

    uint16_t due = 0;
    if (online) DropDamagedFrame(ctx, e, files);
    const tagSCACHEUPD cached = cacheIndex_.Find(e.kind, e.zx, e.zy, 0);
    for (int n = 1; n <= 16; ++n) {
      const uint16_t bit = static_cast<uint16_t>(0x8000u >> (n - 1));
      const uint16_t server = e.serverVersions[n - 1];
      if ((e.blockMask & bit) != 0 && server != 0 && (cached.versions[n - 1] == 0 || cached.versions[n - 1] < server))
        due |= bit;
    }
    e.windowRect = FrameWindowRect(e, lon, lat, client, scale);
    if (due != 0 && !UpdateFrameBlocks(ctx, e, files, due)) continue;
    if (due != 0 && !plat::fs::IsFile(files.frame)) incomplete = true;

    if (plat::fs::IsFile(files.frame)) {
      CFrameGuardLock inUse(CFrameGuard::Files(), e.kind, e.zx, e.zy, kSyncFrameWaitMs);
      CMapFrame& frame = frames[static_cast<std::size_t>(i)];
      if (inUse.owns()) frame.LoadFile(files.frame.c_str(), e.zx, e.zy, nullptr);
      frame.SetLayerInfo(&layer_);
      frame.SetSymbolSet(&symbols_);
    }
    if ((mode & 2) != 0 && plat::fs::IsFile(files.admin)) {
      if (admin.LoadFile(files.admin.c_str(), e.zx, e.zy, nullptr) == 0) {
        admin.SetLayerInfo(&layer_);
        admin.Draw(dc, kind, level, e.windowRect, client, scale, reserved,
                   (grey ? 0x20 : 0) + ((mode & 1) != 0 ? 0 : 0x40), 1.0);
      }
      admin.Clear();
    }
  }

  const int m = (grey ? 0x20 : 0) + ((mode & 1) != 0 ? 0 : 0x40) + ((mode & 2) != 0 ? 0x80 : 0);
  for (const int filter : {(layerBits & 0x10) + m, (layerBits & 3) + m, (layerBits & 0xC) + m}) {
    for (int i = 0; i < count; ++i) {
      const CMapFrame& f = frames[static_cast<std::size_t>(i)];
      if (f.zx() != 0 || f.zy() != 0)
        f.Draw(dc, kind, level, list[static_cast<std::size_t>(i)].windowRect, client, scale, reserved, filter,
               printMultiplier);
    }
  }
  return incomplete ? kDrawMapIncomplete : 0;
}

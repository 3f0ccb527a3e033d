// Paths and window rectangles of frames in a view.
#include "mapctrl/engine/threads/engine_frames.h"

#include <cstring>

#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/fs/fs.h"

std::string CachedFramePath(const std::string& cacheFolder, const tagSFRAMEREQ& entry) {
  return plat::fs::Join(plat::fs::Join(cacheFolder, "MapData_P2"), entry.path);
}

// The same entry.path is used under a separate Admin folder, so one frame entry names two cached
// files.
std::string CachedAdminPath(const std::string& cacheFolder, const tagSFRAMEREQ& entry) {
  return plat::fs::Join(plat::fs::Join(cacheFolder, "MapData_P2\\Admin"), entry.path);
}

// Takes the frame's geographic corners from its kind and numbers, then projects top-left and
// bottom-right separately into the view.
RECT FrameWindowRect(const tagSFRAMEREQ& entry, int32_t lon, int32_t lat, const RECT& client, double scale) {
  RECT geo{}, win{};
  GetFrameRect(entry.kind, entry.zx, entry.zy, &geo);
  ConvLonlatToWindow(geo.left, geo.top, lon, lat, client, scale, &win.left, &win.top);
  ConvLonlatToWindow(geo.right, geo.bottom, lon, lat, client, scale, &win.right, &win.bottom);
  return win;
}

RECT ViewGeoRect(int32_t lon, int32_t lat, const RECT& client, double scale) {
  RECT geo{};
  ConvWindowToLonlat(client.left, client.top, lon, lat, client, scale, 0.0, &geo.left, &geo.top);
  ConvWindowToLonlat(client.right, client.bottom, lon, lat, client, scale, 0.0, &geo.right, &geo.bottom);
  return geo;
}

// The quarters are whole pixels, so up to three columns at the right and three rows at the top
// belong to no sub-block. With a frame of 0,0 to 102,102, n = 6 gives column 1, row 1 and the cell
// 25,52 to 50,77.
RECT SubBlockWindowRect(const RECT& frame, int n) {
  // Widened to 64 bits because the difference of two 32-bit edges can overflow.
  const int64_t width = (int64_t{frame.right} - frame.left) / 4, height = (int64_t{frame.bottom} - frame.top) / 4;
  const int column = (n - 1) % 4, row = (n - 1) / 4;
  RECT cell{};
  cell.left = static_cast<int32_t>(frame.left + column * width);
  cell.right = static_cast<int32_t>(cell.left + width);
  cell.bottom = static_cast<int32_t>(frame.bottom - row * height);
  cell.top = static_cast<int32_t>(cell.bottom - height);
  return cell;
}

char UnderlayKind(char kind) {
  // strchr would find the terminating zero for kind 0, hence the test first.
  const char* at = kind != 0 ? std::strchr(kMapKinds, kind) : nullptr;
  if (at == nullptr || kind == 'p' || kind == 'q') return 0;
  return at[2];
}

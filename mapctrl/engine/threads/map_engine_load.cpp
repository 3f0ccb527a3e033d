// The loading thread: brings the frames of the last drawn view up to date,
// one sub-block per request, nearest the window centre first.
#include <algorithm>
#include <array>
#include <cmath>

#include "mapctrl/engine/threads/control_messages.h"
#include "mapctrl/engine/threads/engine_frames.h"
#include "mapctrl/engine/threads/engine_window.h"
#include "mapctrl/engine/cache/frame_guard.h"
#include "mapctrl/engine/threads/map_engine.h"
#include "mapctrl/engine/threads/map_engine_blocks.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "mapctrl/engine/cache/cache_index.h"
#include "platform/fs/fs.h"

namespace {

struct SubBlock {
  int n;
  double distance;
};

// Sub-blocks 1..16 of a frame by the distance of their cell's centre from
// the window centre, nearest first.
std::array<SubBlock, 16> SubBlockOrder(const RECT& frame, const POINT& centre) {
  std::array<SubBlock, 16> order{};
  for (int n = 1; n <= 16; ++n) {
    const RECT cell = SubBlockWindowRect(frame, n);
    // The sum is taken in double so that half pixels survive: edges 0 and 255 give 127.5, where
    // integer division would give 127.
    const double dx = (double(cell.left) + cell.right) / 2 - centre.x,
                 dy = (double(cell.top) + cell.bottom) / 2 - centre.y;
    order[static_cast<std::size_t>(n - 1)] = {n, std::sqrt(dx * dx + dy * dy)};
  }
  // Stable, so cells at equal distance stay in ascending sub-block number.
  std::stable_sort(order.begin(), order.end(),
                   [](const SubBlock& a, const SubBlock& b) { return a.distance < b.distance; });
  return order;
}

}  // namespace

void CMapEngine::LoadingThread(plat::StopToken token) {
  CMapFrame frame;
  for (;;) {
    // A cycle begun while paused only empties the queue (no file work):
    // the thread stays counted as parked.
    LoadCycle(frame, Unpark(kLoadWorker));
    if (token.StopRequested() || stop_.load() != 0) break;
    // Offline, the thread parks even with a view still queued, instead of looping with nothing it
    // can download.
    if (requests_.GetCount() != 0 && net_.IsOnline() && run_.load() != 0) continue;  // a newer view waits
    if (!Park(kLoadWorker, loadWake_, token)) break;
  }
  {
    // Set on the way out as well, so that a wait for this thread to park also ends once it has
    // left its loop.
    std::lock_guard lock(parkMutex_);
    parked_[kLoadWorker] = true;
  }
  parkChanged_.notify_all();
}

void CMapEngine::LoadCycle(CMapFrame& frame, bool running) {
  std::string folder;
  {
    std::lock_guard lock(configMutex_);
    // RequestDraw sets loadFolder_; cacheFolder_ stands in while it is empty. The copy taken under
    // the lock keeps the whole cycle on one folder even if a new request changes it meanwhile.
    folder = loadFolder_.empty() ? cacheFolder_ : loadFolder_;
  }
  tagSFRAMELIST item;
  BlockContext ctx{net_, cacheIndex_, frame, run_};

  // A lambda, so that each early return in it still reaches the closing steps after the call:
  // clearing the list, the end message and the repaint.
  auto work = [&]() {
    if (!running || run_.load() == 0) {
      requests_.Clear();
      return;
    }
    if (requests_.GetCount() == 0 || requests_.Pop(item) != 0) return;
    if (!net_.IsOnline()) return;
    Post(VORN_BEGINNETACCESS, 0, 0);
    if (!net_.IsOnline()) return;
    if (CCacheUpdInfo::SelectServerFrames(item.count, item.list, net_) != 0 || item.count == 0) return;

    for (int i = 0; i < item.count; ++i) {
      const tagSFRAMEREQ& e = item.list[static_cast<std::size_t>(i)];
      if (e.blockMask == 0) continue;
      if (run_.load() == 0) {
        requests_.Clear();
        return;
      }
      // A newer view is queued, so the rest of this one is dropped.
      if (requests_.GetCount() != 0) return;
      const FrameFiles files{CachedFramePath(folder, e), CachedAdminPath(folder, e)};
      // A non-zero status, such as 13 for no connection, ends the work on the whole list and not
      // just on this frame.
      if (UpdateAdminBlock(ctx, e, files) != 0) return;

      const RECT client = WindowClientRect();
      const POINT centre{(client.left + client.right) / 2, (client.top + client.bottom) / 2};
      for (const SubBlock& sb : SubBlockOrder(e.windowRect, centre)) {
        if (requests_.GetCount() != 0) return;
        if (run_.load() == 0) {
          requests_.Clear();
          return;
        }
        // Sub-block 1 is the top bit, 0x8000, and 16 the lowest, 0x0001, as in UpdateSubBlock.
        const uint16_t bit = static_cast<uint16_t>(0x8000u >> (sb.n - 1));
        if ((e.blockMask & bit) == 0) continue;
        const SubBlockResult r = UpdateSubBlock(ctx, e, files, sb.n);
        if (r.status != 0) return;
        // While DragFlag is non-zero the new data goes to the file without a repaint; the
        // whole-window invalidation that closes the cycle can still show it.
        if (r.changed && DragFlag() == 0) {
          std::lock_guard lock(windowMutex_);
          if (window_ != nullptr && window_->Exists()) {
            const RECT cell = SubBlockWindowRect(e.windowRect, sb.n);
            window_->Invalidate(&cell);
            window_->Post(VORN_READDATA_DONE, static_cast<std::uintptr_t>(item.sequence), 0);
          }
        }
        if (r.emptyFrame) break;  // the server has nothing for this frame: next entry
        if (r.changed && run_.load() == 0) {
          requests_.Clear();
          return;
        }
      }
    }
  };
  work();

  item.list.clear();
  // No end message on this path, so several VORN_BEGINNETACCESS can go out before one
  // VORN_ENDNETACCESS.
  if (requests_.GetCount() != 0 && net_.IsOnline()) return;  // the next cycle starts at once
  std::lock_guard lock(windowMutex_);
  if (window_ == nullptr) return;
  if (net_.IsOnline()) window_->Post(VORN_ENDNETACCESS, 0, 0);
  if (requests_.GetCount() == 0 && run_.load() != 0) window_->Invalidate(nullptr);
}

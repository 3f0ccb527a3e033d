// Draw requests and the drawing thread.
#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "mapctrl/engine/threads/band_workers.h"
#include "mapctrl/engine/threads/control_messages.h"
#include "mapctrl/engine/threads/engine_frames.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/cache/frame_guard.h"
#include "mapctrl/engine/threads/map_engine.h"
#include "mapctrl/engine/frames/map_frame.h"
#include "mapctrl/engine/threads/offscreen_buffer.h"
#include "platform/draw/dc.h"
#include "platform/fs/fs.h"

namespace {

// RequestDraw waits this long for the previous draw, then abandons it and
// waits for the drawing thread to stop at its next test of the request's
// state. On a busy machine that takes a while, so that wait is far longer:
// only a drawing thread that does not end makes RequestDraw return 10.
constexpr uint32_t kDrawWaitMs = 3000;
constexpr uint32_t kAbandonWaitMs = 60000;
// The drawing thread gives up a frame file the loading thread holds longer.
constexpr uint32_t kFrameWaitMs = 5000;

}  // namespace

EngineDrawProbe& DrawProbe() {
  static EngineDrawProbe probe;
  return probe;
}

int CMapEngine::RequestDraw(plat::draw::DC* target, COffscreenBuffer* buffer, char kind, int level, int32_t lon,
                            int32_t lat, double scale, double reserved, const RECT& client, int layerBits,
                            int viewChanged, int* outSequence, int noIncrement, double printMultiplier, int mode) {
  DrawProbe().asked.fetch_add(1);
  if (run_.load() == 0) return 0;
  if (!drawThread_.Joinable()) return 10;
  if (buffer != nullptr) buffer->SetBackground(layer_.GetBackColor());
  if (noIncrement == 0) ++sequence_;
  if (drawDone_.Wait(kDrawWaitMs) == plat::WaitResult::Timeout) {
    drawState_.store(kDrawIdle);
    if (drawDone_.Wait(kAbandonWaitMs) == plat::WaitResult::Timeout) return 10;
  }
  drawDone_.Reset();
  tagSDRAWREQ req;
  req.viewChanged = viewChanged;
  req.target = target;
  req.buffer = buffer;
  req.kind = kind;
  req.level = level;
  req.lon = lon;
  req.lat = lat;
  req.scale = scale;
  req.printMultiplier = printMultiplier;
  req.reserved = reserved;
  req.client = client;
  req.layerBits = layerBits;
  req.sequence = sequence_.load();
  req.mode = mode;
  {
    std::lock_guard lock(configMutex_);
    req.cacheFolder = cacheFolder_;
    loadFolder_ = cacheFolder_;
  }
  request_ = std::move(req);
  drawState_.store(kDrawIdle);
  DrawProbe().requested.fetch_add(1);
  drawWake_.Set();
  if (outSequence != nullptr) *outSequence = request_.sequence;
  return 0;
}

void CMapEngine::DrawingThread(plat::StopToken token) {
  KeptFrames kept;
  while (Park(kDrawWorker, drawWake_, token)) {
    while (DrawProbe().holdWake.load() && stop_.load() == 0 && !token.StopRequested())
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!Unpark(kDrawWorker)) {
      // Paused or stopping: nothing is drawn, but the request taken is still
      // answered, with the bitmap shown now, so that the control's count of
      // the draws on their way comes back down.
      COffscreenBuffer* buffer = request_.buffer;
      const std::uintptr_t shown = buffer != nullptr ? buffer->CurrentHandle() : 0;
      drawState_.store(kDrawIdle);
      drawDone_.Set();
      if (stop_.load() == 0) Post(VORN_DRAWMAP_DONE, shown, 0);
      DrawProbe().ended.fetch_add(1);
      continue;
    }
    while (DrawProbe().hold.load() && run_.load() != 0 && stop_.load() == 0)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    DrawView(kept);
    DrawProbe().ended.fetch_add(1);
    if (stop_.load() != 0) break;
  }
  viewList_.clear();
  {
    std::lock_guard lock(parkMutex_);
    parked_[kDrawWorker] = true;
  }
  parkChanged_.notify_all();
  drawDone_.Set();
}

void CMapEngine::DrawUnderlay(plat::draw::DC& dc, const tagSDRAWREQ& req, const RECT& view, int filter,
                              double multiplier) {
  const char kind = UnderlayKind(req.kind);
  if (kind == 0) return;
  int count = 0;
  std::vector<tagSFRAMEREQ> list;
  if (MakeViewFrameList(kind, view, count, list) != 0) return;
  CMapFrame frame;
  for (int i = 0; i < count && run_.load() != 0; ++i) {
    const tagSFRAMEREQ& e = list[static_cast<std::size_t>(i)];
    if (e.blockMask == 0) continue;
    const std::string path = CachedFramePath(req.cacheFolder, e);
    if (!plat::fs::IsFile(path)) continue;
    const RECT rect = FrameWindowRect(e, req.lon, req.lat, req.client, req.scale);
    if (frame.LoadFile(path.c_str(), e.zx, e.zy, nullptr) == 0) {
      frame.SetLayerInfo(&layer_);
      frame.SetSymbolSet(&symbols_);
      frame.Draw(dc, kind, req.level, rect, req.client, req.scale, req.reserved, filter, multiplier);
    }
    frame.Clear();
  }
}

// The frame of `path` from the last draw when its file still has `stamp`
// (taken out of `kept`), else the file read anew by `load` (0 when read);
// no frame when it could not be read. The stamp is read before the file: a
// file replaced in between is read again at the next draw.
CMapEngine::KeptFrame CMapEngine::TakeOrLoad(KeptFrames& kept, const std::string& path,
                                             const plat::fs::FileStamp& stamp,
                                             const std::function<int(CMapFrame&)>& load) {
  if (auto it = kept.find(path); it != kept.end() && it->second.stamp == stamp && it->second.frame) {
    KeptFrame taken = std::move(it->second);
    kept.erase(it);
    return taken;
  }
  KeptFrame read{stamp, std::make_unique<CMapFrame>()};
  if (load(*read.frame) != 0) read.frame.reset();
  return read;
}

void CMapEngine::DrawView(KeptFrames& kept) {
  const tagSDRAWREQ req = request_;  // the GUI thread rewrites it only after drawDone_
  drawState_.store(kDrawRunning);
  const bool grey = (req.mode & 4) != 0;
  const bool online = net_.IsOnline();
  auto abandoned = [this] { return run_.load() == 0 || drawState_.load() != kDrawRunning; };

  COffscreenBuffer::Handed back;
  if (req.buffer != nullptr) back = req.buffer->BeginDraw();
  viewList_.clear();
  int count = 0;
  if (back.bitmap) {
    std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
    if (dc) {
      const COLORREF fill =
          (req.mode & 1) != 0 ? ConvColorMode(req.buffer->Background(), grey ? 1 : 0) : RGB(255, 255, 255);
      const plat::draw::Bitmap old = dc->SelectBitmap(back.bitmap);
      const RECT view = ViewGeoRect(req.lon, req.lat, req.client, req.scale);
      // The underlay's frames are read one at a time as they are drawn,
      // under everything else: the bitmap is filled and they are drawn
      // whole before the bands start.
      const bool underlay = (req.layerBits & 1) != 0 && online && UnderlayKind(req.kind) != 0;
      if (underlay) {
        FillWholeBitmap(back.bitmap, fill);
        DrawUnderlay(*dc, req, view, 1 + (grey ? 0x20 : 0), 1.0);
      }

      const int bands = DrawBandsFor(req.client.bottom - req.client.top, DrawProbe().bands.load());
      // The view's frames, taken from the last draw's where their files
      // are unchanged; what this view does not show is let go after it.
      // An unreadable file or a stop ends the reading: the administrative
      // frames read until then are drawn, the map frames are not.
      struct Placed {
        const CMapFrame* frame;
        RECT rect;
      };
      std::vector<Placed> admin, frames;
      bool complete = false;
      if (MakeViewFrameList(req.kind, view, count, viewList_) == 0 && count > 0) {
        // The files' stamps first, looked up by the band threads at once
        // (each a system call or more); the frames then taken in order.
        struct Files {
          std::string path, adminPath;
          bool exists = false, adminExists = false;
          plat::fs::FileStamp stamp, adminStamp;
        };
        std::vector<Files> files(static_cast<std::size_t>(count));
        bandWorkers_.Run(bands, [&](int band) {
          for (int i = band; i < count; i += bands) {
            const tagSFRAMEREQ& e = viewList_[static_cast<std::size_t>(i)];
            Files& f = files[static_cast<std::size_t>(i)];
            if (e.blockMask == 0 || abandoned()) continue;
            f.path = CachedFramePath(req.cacheFolder, e);
            f.exists = plat::fs::StampOf(f.path, f.stamp);
            if ((req.mode & 2) == 0) continue;
            f.adminPath = CachedAdminPath(req.cacheFolder, e);
            f.adminExists = plat::fs::StampOf(f.adminPath, f.adminStamp);
          }
        });
        KeptFrames next;
        complete = true;
        for (int i = 0; i < count && complete; ++i) {
          tagSFRAMEREQ& e = viewList_[static_cast<std::size_t>(i)];
          if (e.blockMask == 0) continue;
          if (abandoned()) {
            complete = false;
            break;
          }
          e.windowRect = FrameWindowRect(e, req.lon, req.lat, req.client, req.scale);
          Files& file = files[static_cast<std::size_t>(i)];
          std::string& path = file.path;
          if (const auto twice = next.find(path); twice != next.end()) {
            frames.push_back({twice->second.frame.get(), e.windowRect});  // listed already
          } else if (const plat::fs::FileStamp& stamp = file.stamp; file.exists) {
            KeptFrame taken = TakeOrLoad(kept, path, stamp, [&](CMapFrame& frame) {
              CFrameGuardLock inUse(CFrameGuard::Files(), e.kind, e.zx, e.zy, kFrameWaitMs, &run_);
              return inUse.owns() ? frame.LoadFile(path.c_str(), e.zx, e.zy, nullptr) : 3;
            });
            if (!taken.frame) {  // an unreadable file ends the draw early
              complete = false;
              break;
            }
            CMapFrame& frame = *taken.frame;
            frame.SetLayerInfo(&layer_);
            frame.SetSymbolSet(&symbols_);
            frames.push_back({&frame, e.windowRect});
            next[std::move(path)] = std::move(taken);
          }
          std::string& adminPath = file.adminPath;
          if (const plat::fs::FileStamp& stamp = file.adminStamp; (req.mode & 2) != 0 && file.adminExists) {
            KeptFrame taken = TakeOrLoad(kept, adminPath, stamp, [&](CMapFrame& frame) {
              return frame.LoadFile(adminPath.c_str(), e.zx, e.zy, nullptr);
            });
            if (taken.frame) {
              taken.frame->SetLayerInfo(&layer_);
              admin.push_back({taken.frame.get(), e.windowRect});
              next[std::move(adminPath)] = std::move(taken);
            }
          }
        }
        std::erase_if(frames, [](const Placed& f) { return f.frame->zx() == 0 && f.frame->zy() == 0; });
        // Kept until the bands have ended: the frames drawn are in it.
        kept = std::move(next);
      }

      // Drawn in horizontal bands at once, each through a DC bounded to its
      // rows: every pixel gets what a draw of the whole view gives it.
      const int m = (grey ? 0x20 : 0) + ((req.mode & 1) != 0 ? 0 : 0x40) + ((req.mode & 2) != 0 ? 0x80 : 0);
      const double labels = req.printMultiplier != 0 ? 1.0 / req.printMultiplier : 1.0;
      auto drawBand = [&](plat::draw::DC& target) {
        if (!underlay) {
          RECT box;
          if (target.GetClipBox(box)) target.FillRect(box, plat::draw::Brush::Solid(fill));
        }
        for (const Placed& a : admin)
          a.frame->Draw(target, req.kind, req.level, a.rect, req.client, req.scale, req.reserved, grey ? 0x20 : 0,
                        1.0);
        if (!complete) return;
        for (const Placed& f : frames) {
          if (run_.load() == 0) break;
          f.frame->Draw(target, req.kind, req.level, f.rect, req.client, req.scale, req.reserved, m + 0x13, 1.0);
        }
        for (const Placed& f : frames) {
          if (abandoned()) break;
          f.frame->Draw(target, req.kind, req.level, f.rect, req.client, req.scale, req.reserved,
                        m + (req.layerBits & 0xC), labels);
        }
      };
      bandWorkers_.Run(bands, [&](int band) {
        std::unique_ptr<plat::draw::DC> part = plat::draw::DC::CreateMemory();
        if (!part) return;
        part->SelectBitmap(back.bitmap);
        const RECT rows = DrawBandRect(RECT{0, 0, back.bitmap.Width(), back.bitmap.Height()}, band, bands);
        part->SetBoundsRect(&rows);
        drawBand(*part);
      });
      dc->SelectBitmap(old);
    }
  }

  // The view's list goes to the loading thread unless the draw was abandoned.
  if (drawState_.load() == kDrawRunning && online && count > 0) {
    requests_.Clear();
    requests_.Push(count, viewList_.data(), req.sequence);
    loadWake_.Set();
  }
  viewList_.clear();
  if (back.bitmap) req.buffer->EndDraw(back.handle, OffscreenView{req.lon, req.lat, req.scale});
  // Done before the message goes: the window that handles it finds the
  // engine free for its next request and does not wait on this one.
  drawState_.store(kDrawIdle);
  drawDone_.Set();
  Post(VORN_DRAWMAP_DONE, back.handle, 0);
}

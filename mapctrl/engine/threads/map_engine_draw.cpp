// Draw requests and the drawing thread.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>
#include <algorithm>
#include <thread>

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

// What a view draws, read before any pixel is drawn: the underlay's frames
// (read while drawn), the administrative frames and the map frames, each
// with its window rectangle, in the order they are drawn.
struct CMapEngine::ViewPlan {
  struct Underlay {
    std::string path;
    tagSFRAMEREQ entry;
  };
  char underlayKind = 0;
  int underlayFilter = 0;
  std::vector<Underlay> underlay;
  struct Placed {
    const CMapFrame* frame;
    RECT rect;
  };
  std::vector<Placed> admin;
  std::vector<Placed> frames;
  int filter = 0;  // the map frames' flags but for the record groups
};

namespace {

// How far a frame's drawing may reach out of its window rectangle: a label
// or a symbol whose point lies inside the frame is drawn around the point,
// and none is wider or taller than twice this.
constexpr int kLabelReach = 128;

RECT Grown(RECT r, int by) { return {r.left - by, r.top - by, r.right + by, r.bottom + by}; }
RECT Moved(RECT r, int dx, int dy) { return {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy}; }
bool Meet(const RECT& a, const RECT& b) {
  return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}
RECT Common(const RECT& a, const RECT& b) {
  return {std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
}
bool Empty(const RECT& r) { return r.left >= r.right || r.top >= r.bottom; }
bool EqualRect(const RECT& a, const RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// The whole-pixel move from the last draw's bitmap to this view's when the
// two differ only by their centre: the same request otherwise, the same
// definitions and background, every file both looked at unchanged and moved
// by the same pixels, and the files new to this view outside the part kept.
// Nothing when the view must be drawn whole.
template <class LastDraw, class SeenFiles>
std::optional<POINT> MoveFromLast(const LastDraw& last, std::uintptr_t drewLast, std::uintptr_t previous,
                                  const tagSDRAWREQ& req, COLORREF fill, bool underlay, const void* layer,
                                  const void* symbols, const SeenFiles& now) {
  const tagSDRAWREQ& was = last.req;
  if (previous == 0 || drewLast != previous || was.buffer != req.buffer || was.kind != req.kind ||
      was.level != req.level || was.scale != req.scale || was.printMultiplier != req.printMultiplier ||
      was.reserved != req.reserved || was.layerBits != req.layerBits || was.mode != req.mode ||
      was.cacheFolder != req.cacheFolder || !EqualRect(was.client, req.client) || last.fill != fill ||
      last.underlay != underlay || last.layer.get() != layer || last.symbols.get() != symbols)
    return std::nullopt;
  std::optional<POINT> move;
  for (const auto& [path, file] : now) {
    const auto it = last.files.find(path);
    if (it == last.files.end()) continue;
    const auto& before = it->second;
    if (before.exists != file.exists || (file.exists && !(before.stamp == file.stamp))) return std::nullopt;
    const POINT d{file.rect.left - before.rect.left, file.rect.top - before.rect.top};
    if (!EqualRect(Moved(before.rect, d.x, d.y), file.rect)) return std::nullopt;
    if (!move) move = d;
    if (move->x != d.x || move->y != d.y) return std::nullopt;
  }
  if (!move) return std::nullopt;
  const RECT& client = req.client;
  const RECT kept = Common(client, Moved(client, move->x, move->y));
  if (Empty(kept)) return std::nullopt;
  for (const auto& [path, file] : now)
    if (file.exists && !last.files.contains(path) && Meet(file.rect, kept)) return std::nullopt;
  return move;
}

// The parts of the window to draw again after the last bitmap was moved by
// (dx, dy): the strips it no longer covers, grown by the reach of the
// labels of the frames that come into view there, and the strips along the
// edges it moved towards, whose labels belonged to points that left the
// view. Each starts on a whole multiple of 8 pixels from the window's
// corner, as the patterns of the fills do.
std::vector<RECT> StripsAfterMove(const RECT& client, int dx, int dy) {
  std::vector<RECT> strips;
  auto aligned = [](int32_t v, int32_t from) { return from + ((v - from) / 8) * 8; };
  if (dx != 0) {
    const int in = std::abs(dx) + kLabelReach;
    RECT entering = client, leaving = client;
    if (dx > 0) {
      entering.right = client.left + in;
      leaving.left = client.right - kLabelReach;
    } else {
      entering.left = client.right - in;
      leaving.right = client.left + kLabelReach;
    }
    strips.push_back(entering);
    strips.push_back(leaving);
  }
  if (dy != 0) {
    const int in = std::abs(dy) + kLabelReach;
    RECT entering = client, leaving = client;
    if (dy > 0) {
      entering.bottom = client.top + in;
      leaving.top = client.bottom - kLabelReach;
    } else {
      entering.top = client.bottom - in;
      leaving.bottom = client.top + kLabelReach;
    }
    strips.push_back(entering);
    strips.push_back(leaving);
  }
  for (RECT& r : strips) {
    r = Common(r, client);
    r.left = aligned(r.left, client.left);
    r.top = aligned(r.top, client.top);
  }
  return strips;
}

}  // namespace

// Draws the part `area` of the view (window pixels) into dc, whose pixel
// (0, 0) stands for the window's `origin`: every rectangle handed to the
// frames is moved by -origin, so each pixel comes out as in a draw of the
// whole window. Frames that cannot reach the area are left out.
void CMapEngine::PaintArea(plat::draw::DC& dc, const tagSDRAWREQ& req, const ViewPlan& plan, const RECT& area,
                           POINT origin, const std::function<bool()>& abandoned) {
  const RECT client = Moved(req.client, -origin.x, -origin.y);
  auto reaches = [&](const RECT& rect, int by) { return Meet(Grown(rect, by), area); };
  if (!plan.underlay.empty()) {
    CMapFrame frame;
    for (const ViewPlan::Underlay& u : plan.underlay) {
      if (run_.load() == 0) break;
      const RECT rect = FrameWindowRect(u.entry, req.lon, req.lat, req.client, req.scale);
      if (!reaches(rect, kLabelReach)) continue;
      if (frame.LoadFile(u.path.c_str(), u.entry.zx, u.entry.zy, nullptr) == 0) {
        frame.SetLayerInfo(&layer_);
        frame.SetSymbolSet(&symbols_);
        frame.Draw(dc, plan.underlayKind, req.level, Moved(rect, -origin.x, -origin.y), client, req.scale,
                   req.reserved, plan.underlayFilter, 1.0);
      }
      frame.Clear();
    }
  }
  const bool grey = (req.mode & 4) != 0;
  for (const ViewPlan::Placed& a : plan.admin)
    if (reaches(a.rect, kLabelReach))
      a.frame->Draw(dc, req.kind, req.level, Moved(a.rect, -origin.x, -origin.y), client, req.scale, req.reserved,
                    grey ? 0x20 : 0, 1.0);
  for (const ViewPlan::Placed& f : plan.frames) {
    if (run_.load() == 0) break;
    if (reaches(f.rect, 2))
      f.frame->Draw(dc, req.kind, req.level, Moved(f.rect, -origin.x, -origin.y), client, req.scale, req.reserved,
                    plan.filter + 0x13, 1.0);
  }
  const double labels = req.printMultiplier != 0 ? 1.0 / req.printMultiplier : 1.0;
  for (const ViewPlan::Placed& f : plan.frames) {
    if (abandoned()) break;
    if (reaches(f.rect, kLabelReach))
      f.frame->Draw(dc, req.kind, req.level, Moved(f.rect, -origin.x, -origin.y), client, req.scale, req.reserved,
                    plan.filter + (req.layerBits & 0xC), labels);
  }
}

void CMapEngine::DrawView(KeptFrames& kept) {
  const tagSDRAWREQ req = request_;  // the GUI thread rewrites it only after drawDone_
  drawState_.store(kDrawRunning);
  const bool grey = (req.mode & 4) != 0;
  const bool online = net_.IsOnline();
  const std::function<bool()> abandoned = [this] { return run_.load() == 0 || drawState_.load() != kDrawRunning; };

  COffscreenBuffer::Handed back;
  if (req.buffer != nullptr) back = req.buffer->BeginDraw(true);
  const std::uintptr_t drewBefore = last_.handle;
  last_.handle = 0;  // until this draw ends whole
  viewList_.clear();
  int count = 0;
  bool whole = false;
  if (back.bitmap) {
    std::unique_ptr<plat::draw::DC> dc = plat::draw::DC::CreateMemory();
    if (dc) {
      const COLORREF fill =
          (req.mode & 1) != 0 ? ConvColorMode(req.buffer->Background(), grey ? 1 : 0) : RGB(255, 255, 255);
      const RECT view = ViewGeoRect(req.lon, req.lat, req.client, req.scale);
      ViewPlan plan;
      SeenFiles seen;
      const bool underlay = (req.layerBits & 1) != 0 && online;
      if (underlay) plan.underlayKind = UnderlayKind(req.kind);
      if (int n = 0; plan.underlayKind != 0 && MakeViewFrameList(plan.underlayKind, view, n, viewList_) == 0) {
        plan.underlayFilter = 1 + (grey ? 0x20 : 0);
        for (int i = 0; i < n; ++i) {
          const tagSFRAMEREQ& e = viewList_[static_cast<std::size_t>(i)];
          if (e.blockMask == 0) continue;
          std::string path = CachedFramePath(req.cacheFolder, e);
          SeenFile file;
          file.rect = FrameWindowRect(e, req.lon, req.lat, req.client, req.scale);
          file.exists = plat::fs::StampOf(path, file.stamp);
          if (file.exists) plan.underlay.push_back({path, e});
          seen[std::move(path)] = file;
        }
      }
      viewList_.clear();

      bool complete = false;
      if (MakeViewFrameList(req.kind, view, count, viewList_) == 0 && count > 0) {
        // The view's frames, taken from the last draw's where their files
        // are unchanged; what this view does not show is let go after it.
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
          std::string path = CachedFramePath(req.cacheFolder, e);
          SeenFile file;
          file.rect = e.windowRect;
          if (const auto twice = next.find(path); twice != next.end()) {
            plan.frames.push_back({twice->second.frame.get(), e.windowRect});  // listed already
          } else if (file.exists = plat::fs::StampOf(path, file.stamp); file.exists) {
            KeptFrame taken = TakeOrLoad(kept, path, file.stamp, [&](CMapFrame& frame) {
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
            if (frame.zx() != 0 || frame.zy() != 0) plan.frames.push_back({&frame, e.windowRect});
            seen[path] = file;
            next[std::move(path)] = std::move(taken);
          } else {
            seen[std::move(path)] = file;
          }
          if ((req.mode & 2) != 0) {
            std::string adminPath = CachedAdminPath(req.cacheFolder, e);
            SeenFile admin;
            admin.rect = e.windowRect;
            if (admin.exists = plat::fs::StampOf(adminPath, admin.stamp); admin.exists) {
              KeptFrame taken = TakeOrLoad(kept, adminPath, admin.stamp, [&](CMapFrame& frame) {
                return frame.LoadFile(adminPath.c_str(), e.zx, e.zy, nullptr);
              });
              if (taken.frame) {
                taken.frame->SetLayerInfo(&layer_);
                plan.admin.push_back({taken.frame.get(), e.windowRect});
                next[adminPath] = std::move(taken);
              }
            }
            seen[std::move(adminPath)] = admin;
          }
        }
        kept = std::move(next);
        plan.filter = (grey ? 0x20 : 0) + ((req.mode & 1) != 0 ? 0 : 0x40) + ((req.mode & 2) != 0 ? 0x80 : 0);
        if (!complete) plan.frames.clear();  // as far as it got: the underlay and the administrative frames
      }

      const auto layer = layer_.Snapshot();
      const auto symbols = symbols_.Snapshot();
      const std::optional<POINT> move =
          complete && back.previous
              ? MoveFromLast(last_, drewBefore, back.previousHandle, req, fill, underlay, layer.get(), symbols.get(),
                             seen)
              : std::nullopt;
      if (move) {
        // The last bitmap moved, and the strips it leaves drawn anew.
        const plat::draw::Bitmap old = dc->SelectBitmap(back.bitmap);
        {
          std::unique_ptr<plat::draw::DC> from = plat::draw::DC::CreateMemory();
          from->SelectBitmap(back.previous);
          const RECT kept = Common(req.client, Moved(req.client, move->x, move->y));
          dc->BitBlt(kept.left, kept.top, kept.right - kept.left, kept.bottom - kept.top, *from, kept.left - move->x,
                     kept.top - move->y, SRCCOPY);
          from->SelectBitmap(plat::draw::Bitmap::CreateMonochrome(1, 1));
        }
        req.buffer->EndReading();
        back.previous = plat::draw::Bitmap();
        std::unique_ptr<plat::draw::DC> strip = plat::draw::DC::CreateMemory(dc.get());
        for (const RECT& r : StripsAfterMove(req.client, move->x, move->y)) {
          if (Empty(r) || abandoned()) continue;
          const int w = r.right - r.left, h = r.bottom - r.top;
          const plat::draw::Bitmap part = plat::draw::Bitmap::CreateCompatible(*dc, w, h);
          if (!part) continue;
          strip->SelectBitmap(part);
          strip->FillRect(RECT{0, 0, w, h}, plat::draw::Brush::Solid(fill));
          PaintArea(*strip, req, plan, r, POINT{r.left, r.top}, abandoned);
          dc->BitBlt(r.left, r.top, w, h, *strip, 0, 0, SRCCOPY);
          strip->SelectBitmap(plat::draw::Bitmap::CreateMonochrome(1, 1));
        }
        dc->SelectBitmap(old);
        DrawProbe().moved.fetch_add(1);
      } else {
        if (back.previous) {
          req.buffer->EndReading();
          back.previous = plat::draw::Bitmap();
        }
        FillWholeBitmap(back.bitmap, fill);
        const plat::draw::Bitmap old = dc->SelectBitmap(back.bitmap);
        PaintArea(*dc, req, plan, req.client, POINT{0, 0}, abandoned);
        dc->SelectBitmap(old);
      }
      whole = complete && !abandoned();
      if (whole) {
        last_.req = req;
        last_.fill = fill;
        last_.underlay = underlay;
        last_.layer = layer;
        last_.symbols = symbols;
        last_.files = std::move(seen);
      }
    }
  }
  if (back.previous) req.buffer->EndReading();

  // The view's list goes to the loading thread unless the draw was abandoned.
  if (drawState_.load() == kDrawRunning && online && count > 0) {
    requests_.Clear();
    requests_.Push(count, viewList_.data(), req.sequence);
    loadWake_.Set();
  }
  viewList_.clear();
  if (back.bitmap) {
    req.buffer->EndDraw(back.handle, OffscreenView{req.lon, req.lat, req.scale});
    if (whole) last_.handle = back.handle;
  }
  // Done before the message goes: the window that handles it finds the
  // engine free for its next request and does not wait on this one.
  drawState_.store(kDrawIdle);
  drawDone_.Set();
  Post(VORN_DRAWMAP_DONE, back.handle, 0);
}

// Shared by the map engine's tests: a window that records what the engine
// posts and invalidates, and a sandbox whose program folder holds the
// synthetic world's definitions and whose cache holds its frames.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/threads/control_messages.h"
#include "mapctrl/engine/threads/engine_frames.h"
#include "mapctrl/engine/threads/engine_window.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/fs/fs.h"
#include "platform/window/message_loop.h"
#include "tests/support/sandbox.h"
#include "tests/support/synthetic_world.h"

namespace enginetest {

class GuiEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("no_proxy", "127.0.0.1,localhost", 1);
    setenv("NO_PROXY", "127.0.0.1,localhost", 1);
    app_ = std::make_unique<plat::Application>();
  }
  void TearDown() override { app_.reset(); }

 private:
  std::unique_ptr<plat::Application> app_;
};

struct WindowEvent {
  bool invalidate = false;  // else a posted message
  unsigned msg = 0;
  std::uintptr_t wParam = 0;
  std::intptr_t lParam = 0;
  bool whole = false;  // Invalidate(nullptr)
  RECT rect{};
};

class RecordingWindow : public EngineWindow {
 public:
  void Post(unsigned msg, std::uintptr_t wParam, std::intptr_t lParam) override {
    std::function<void(unsigned)> hook;
    {
      std::lock_guard lock(mutex_);
      hook = postHook_;
    }
    if (hook) hook(msg);  // on the posting thread, before the post is recorded
    Add(WindowEvent{false, msg, wParam, lParam, false, {}});
  }
  // Called with each posted message on the thread that posts it.
  void SetPostHook(std::function<void(unsigned)> hook) {
    std::lock_guard lock(mutex_);
    postHook_ = std::move(hook);
  }
  RECT ClientRect() override { return client; }
  void Invalidate(const RECT* rect) override {
    Add(WindowEvent{true, 0, 0, 0, rect == nullptr, rect != nullptr ? *rect : RECT{}});
  }
  bool Exists() override { return true; }

  std::vector<WindowEvent> Events() const {
    std::lock_guard lock(mutex_);
    return events_;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    events_.clear();
  }
  int Count(unsigned msg) const {
    std::lock_guard lock(mutex_);
    int n = 0;
    for (const WindowEvent& e : events_) n += !e.invalidate && e.msg == msg;
    return n;
  }
  // Waits until at least n posts of msg were recorded (false after timeoutMs).
  bool WaitForCount(unsigned msg, int n, int timeoutMs = 60000) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] {
      int c = 0;
      for (const WindowEvent& e : events_) c += !e.invalidate && e.msg == msg;
      return c >= n;
    });
  }
  // Waits until an event that pred accepts was recorded.
  bool WaitFor(const std::function<bool(const WindowEvent&)>& pred, int timeoutMs = 60000) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return std::any_of(events_.begin(), events_.end(), pred); });
  }
  // The wParam of the last post of msg; 0 when none.
  std::uintptr_t LastWParam(unsigned msg) const {
    std::lock_guard lock(mutex_);
    for (auto it = events_.rbegin(); it != events_.rend(); ++it)
      if (!it->invalidate && it->msg == msg) return it->wParam;
    return 0;
  }

  RECT client{0, 0, 1024, 768};

 private:
  void Add(const WindowEvent& e) {
    {
      std::lock_guard lock(mutex_);
      events_.push_back(e);
    }
    changed_.notify_all();
  }
  mutable std::mutex mutex_;
  mutable std::condition_variable changed_;
  std::vector<WindowEvent> events_;
  std::function<void(unsigned)> postHook_;
};

// A view of the synthetic world, 1024 x 768 at 1:10,000, kind 'h'.
struct View {
  char kind = 'h';
  int level = 1;
  int32_t lon = pntest::kWorldCentreLon;
  int32_t lat = pntest::kWorldCentreLat;
  double scale = 10000.0;
  RECT client{0, 0, 1024, 768};
};

// The frames of a kind that meet the view (mask not 0), nearest first.
inline std::vector<tagSFRAMEREQ> ViewFrames(const View& v, char kind) {
  int count = 0;
  std::vector<tagSFRAMEREQ> list, out;
  MakeViewFrameList(kind, ViewGeoRect(v.lon, v.lat, v.client, v.scale), count, list);
  for (int i = 0; i < count; ++i)
    if (list[static_cast<std::size_t>(i)].blockMask != 0) out.push_back(list[static_cast<std::size_t>(i)]);
  return out;
}

// The frame of a kind holding a position.
inline tagSFRAMEREQ FrameAt(char kind, int32_t lon, int32_t lat) {
  tagSFRAMEREQ e{};
  e.kind = kind;
  CalcFrameNo(kind, lon, lat, &e.zx, &e.zy);
  MakeFramePath(kind, e.zx, e.zy, e.path, sizeof e.path);
  return e;
}

inline bool SameFrame(const tagSFRAMEREQ& a, const tagSFRAMEREQ& b) {
  return a.kind == b.kind && a.zx == b.zx && a.zy == b.zy;
}

// A sandbox with the world's definitions in its program folder ("Bin")
// and an empty cache folder.
class WorldSandbox {
 public:
  WorldSandbox() {
    ok_ = box_.ok() && plat::fs::MakeDirectories(box_.Path("Bin")) && pntest::WriteWorldDefinitions(box_.Path("Bin")) &&
          box_.WriteFile("Bin/ScaleInfo.ini", "5000,1,g,1\r\n25000,5001,h,1\r\n100000,25001,j,3\r\n") &&
          plat::fs::MakeDirectories(cache());
  }
  bool ok() const { return ok_; }
  pntest::Sandbox& box() { return box_; }
  std::string cache() const { return box_.Path("cache") + "/"; }

  // Writes the world's frame files of frames into the cache, except those
  // for which skip returns true, and the administrative files of all.
  void WriteFrames(const std::vector<tagSFRAMEREQ>& frames,
                   const std::function<bool(const tagSFRAMEREQ&)>& skip = {}) const {
    for (const tagSFRAMEREQ& e : frames) {
      const std::string image = pntest::BuildWorldFrame(e.kind, e.zx, e.zy);
      if (!image.empty() && !(skip && skip(e))) Write(CachedFramePath(cache(), e), image);
      const std::string admin = pntest::BuildWorldAdminFrame(e.kind, e.zx, e.zy);
      if (!admin.empty()) Write(CachedAdminPath(cache(), e), admin);
    }
  }
  // Records the frames that have files with the world's versions.
  void Record(CCacheUpdInfo& index, const std::vector<tagSFRAMEREQ>& frames) const {
    for (const tagSFRAMEREQ& e : frames) {
      const std::array<uint16_t, 19> v = pntest::WorldFrameVersions(e.kind, e.zx, e.zy);
      const std::string path = CachedFramePath(cache(), e), admin = CachedAdminPath(cache(), e);
      if (plat::fs::IsFile(path))
        index.Update(e.kind, v.data(), static_cast<uint32_t>(plat::fs::FileSize(path)), 0, 3, nullptr);
      if (plat::fs::IsFile(admin)) {
        const uint16_t a[19] = {e.zx, e.zy, v[18]};
        index.Update(e.kind, a, static_cast<uint32_t>(plat::fs::FileSize(admin)), 1, 3, nullptr);
      }
    }
  }
  static void Write(const std::string& path, const std::string& bytes) {
    ASSERT_TRUE(plat::fs::MakeDirectories(plat::fs::DirName(path)));
    ASSERT_TRUE(plat::fs::WriteFileAtomic(path, bytes));
  }

 private:
  pntest::Sandbox box_;
  bool ok_ = false;
};

}  // namespace enginetest

// The frame-in-use identity: which cached map frame files are being read or
// rewritten right now, process-wide, so that no frame file is read while it
// is rewritten and no two writers interleave their read, merge and write of
// one frame (the later write would drop the earlier one's sub-blocks).
//
// Every thread of the process that reads a frame file it did not write
// itself, or rewrites one, takes the frame first: the engine's drawing and
// loading threads, the synchronous drawing, the area download. A second set
// of the same kind guards the temporary download file of a frame (the
// map-data client writes a frame's download under the same "Temp" path for
// every caller), held from the request until the file is merged and deleted.
//
// Lock order: a thread that needs both holds of one frame takes the
// download hold (Downloads) first and the frame file (Files) second, and
// never the other way round. Files is held only for local file work
// (read, merge, write, rename, delete, index update), never across a
// network request or a wait on another thread: fetch into the temporary
// file first, then hold the frame file, merge and save. A thread holds the
// holds of one frame at a time.
//
// Unlike a single (zx, zy) slot, the guard holds any number of frames at
// once, so releasing one frame never frees another thread's claim. Frames
// are told apart by kind and numbers.
//
// Threading: every member may be called from any thread.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <set>
#include <tuple>

class CFrameGuard {
 public:
  // The frame files of the process, and their temporary downloads.
  static CFrameGuard& Files();
  static CFrameGuard& Downloads();

  // Waits while another holder has the frame, then takes it. Gives up and
  // returns false after timeoutMs, or as soon as *runFlag (may be null) is 0.
  bool Take(char kind, uint16_t zx, uint16_t zy, uint32_t timeoutMs, const std::atomic<int>* runFlag = nullptr);
  void Release(char kind, uint16_t zx, uint16_t zy);
  bool IsHeld(char kind, uint16_t zx, uint16_t zy) const;

 private:
  using Key = std::tuple<char, uint16_t, uint16_t>;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::set<Key> held_;
};

// Holds one frame of a guard for a scope. owns() tells whether it was taken.
class CFrameGuardLock {
 public:
  CFrameGuardLock(CFrameGuard& guard, char kind, uint16_t zx, uint16_t zy, uint32_t timeoutMs,
                  const std::atomic<int>* runFlag = nullptr)
      : guard_(guard), kind_(kind), zx_(zx), zy_(zy), owns_(guard.Take(kind, zx, zy, timeoutMs, runFlag)) {}
  ~CFrameGuardLock() { Unlock(); }
  CFrameGuardLock(const CFrameGuardLock&) = delete;
  CFrameGuardLock& operator=(const CFrameGuardLock&) = delete;

  bool owns() const { return owns_; }
  void Unlock() {
    if (owns_) guard_.Release(kind_, zx_, zy_);
    owns_ = false;
  }

 private:
  CFrameGuard& guard_;
  char kind_;
  uint16_t zx_, zy_;
  bool owns_;
};

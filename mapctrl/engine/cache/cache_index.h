// The frame cache index: for every cached map frame file and administrative
// frame file, the sub-block versions it holds, the disk space it takes and
// when it was last written; keeps the cache under its size limit by
// deleting the oldest files. Kept as "CACHEUPD.INF" in the map data folder
// (the cache folder followed by "MapData_P2").
//
// Every change is committed to disk before the call that makes it returns,
// but not by rewriting the index file: it is appended to the side log
// "CACHEUPD.LOG" (cache_index_log.h) with one write(), which a killed
// process cannot lose; a recording that passes the limit goes in one batch
// with the removals of its eviction. The log is folded into the index file
// (written to a temporary name, synced and renamed, then a fresh log) once
// it holds as many entries as the index has records (at least
// kFoldEntries), on Save and on destruction. Load replays the log over the
// index file. A power loss can take back the changes since the last fold,
// never more, and never tears the index.
//
// Threading: every member may be called from any thread; one lock inside
// serialises them. Eviction calls the pause hook without holding the lock,
// so the hook may wait for threads that use the index.
#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "mapctrl/engine/cache/cache_index_log.h"
#include "mapctrl/engine/cache/cache_record.h"
#include "mapctrl/engine/threads/frame_request.h"

class CNetAccess;

// What the index needs from its surroundings; every member may be empty.
struct CacheIndexHooks {
  // The engine's pause (1; 0 when its threads are parked) and resume (0).
  std::function<int(int pause)> pauseThreads;
  std::function<uint32_t()> now;                // seconds since 1970; empty: the system clock
  // Cluster size of the file system holding a folder; empty: asks the system.
  std::function<uint32_t(const std::string& folder)> clusterSize;
  std::function<void(std::string_view line)> log;  // empty: the control's runtime log
};

class CCacheUpdInfo {
 public:
  explicit CCacheUpdInfo(CacheIndexHooks hooks = {});
  ~CCacheUpdInfo();  // writes the index file
  CCacheUpdInfo(const CCacheUpdInfo&) = delete;
  CCacheUpdInfo& operator=(const CCacheUpdInfo&) = delete;

  // Sets the cache folder (a final separator is added) and takes the
  // cluster size of its file system (4096 when it cannot be had).
  void SetFolder(std::string_view folder);
  // Sets the limit in bytes; evicts at once when the total is above it.
  void SetLimit(uint32_t limit);

  // 0; 6 no folder; 2 the file cannot be read; a missing file gives an
  // empty index (0). A damaged file is copied aside
  // (plat::fs::KeepCopyAside) and the index made again from the frame files
  // in the folder, each with its size and its time and without versions,
  // and written over it (0).
  int Load();
  // Writes the index file and starts a fresh log. 0; 6 no folder; 2 the
  // file cannot be written. An index emptied after it was loaded removes
  // the file and its log, so the old records cannot come back.
  int Save();
  void Reset();  // forgets every record

  // The last record of that frame and kind (admin flag 0 or 1); zeros when none.
  tagSCACHEUPD Find(char kind, uint16_t zx, uint16_t zy, int admin) const;
  // Records a written file. versionRecord holds 19 values: zx, zy, the 16
  // versions and one unused. Mode 3 skips the limit check; mode 1 refuses to
  // pass the limit (*result = -1, the total unchanged, the record kept);
  // other modes evict. *result (may be null) is set to 0 unless mode is 3.
  // Returns 0; 1 memory lacking; 5 no version record or unknown kind.
  int Update(char kind, const uint16_t* versionRecord, uint32_t fileSize, int admin, int mode, int* result);
  // Deletes the oldest files until the total is at most limit - 51,200
  // (nothing stays under a limit at or below 51,200; without a limit set
  // nothing goes).
  // 0; 1 memory lacking; 5 the engine's threads could not be paused:
  // nothing is deleted (the next recording over the limit tries again).
  int Evict();

  // Keeps the entries of a frame list (all of one kind) that the map server
  // holds, in their order, and fills in the server's block and
  // administrative versions from its rectangle list; the others are dropped
  // (an empty answer empties the list). count follows the list. Returns the
  // status of the rectangle-list request.
  static int SelectServerFrames(int& count, std::vector<tagSFRAMEREQ>& list, CNetAccess& client);

  uint32_t Total() const;
  uint32_t Limit() const;
  int Count() const;
  uint32_t ClusterSize() const;
  // The index file of the folder.
  std::string IndexPath() const;

 private:
  uint32_t Round(uint32_t size) const;
  uint32_t Now() const;
  std::string IndexPathLocked() const;
  std::string FramePathLocked(const tagSCACHEUPD& rec) const;
  int SaveLocked();
  // Copies the damaged index file aside; records the frame files on disk
  // and writes the index over it.
  void RebuildFromFramesLocked(const std::string& damagedIndex);
  int EvictLocked();
  // The log of the folder's index file.
  std::string LogPathLocked() const;
  // Commits the changes held back in pending_ and these as one batch of the
  // log; folds the log into the index file instead when they cannot be
  // appended or the log has grown long enough.
  void CommitLocked(const CCacheIndexLog::Entry* entries, std::size_t count);
  // Where the last record of each (kind, flag, zx, zy) lies in slots_.
  void IndexRecordsLocked();
  // Puts the records in the order of their numbers (zx, then zy), keeping
  // the order of equal ones.
  void SortByNumbersLocked();
  // Stores the records in their order, with no free slots.
  void CompactLocked();
  // Puts rec over the last record of its key, or adds it after the others;
  // the size of the record it replaced (0 when it was new). May throw
  // std::bad_alloc, leaving the records as they were.
  uint32_t PutLocked(const tagSCACHEUPD& rec);
  static uint64_t KeyOf(char kind, uint8_t flag, uint16_t zx, uint16_t zy);
  void Log(const char* what, const std::string& path, int error) const;

  CacheIndexHooks hooks_;
  mutable std::mutex mutex_;  // guards every member below
  std::string folder_;
  uint32_t limit_ = 0;
  // The records: order_ holds their slots in slots_ in the index's order
  // (the order of the file); free_ lists slots no record uses.
  std::vector<tagSCACHEUPD> slots_;
  std::vector<uint32_t> order_;
  std::vector<uint32_t> free_;
  uint32_t total_ = 0;
  uint32_t clusterSize_ = 0;
  bool synced_ = false;  // the records describe the folder's file (loaded or changed since)
  std::unordered_map<uint64_t, uint32_t> where_;  // KeyOf -> slot of the last record with that key
  std::unique_ptr<CCacheIndexLog> log_;           // open while it continues the folder's index file
  // Changes made but not committed yet: a record whose recording passed the
  // limit waits for its eviction, so that both are committed as one.
  std::vector<CCacheIndexLog::Entry> pending_;
};

// The log is folded into the index file when it holds at least this many
// entries and at least as many as the index has records.
inline constexpr std::size_t kFoldEntries = 4096;

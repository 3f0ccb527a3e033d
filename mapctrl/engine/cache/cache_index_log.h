// The side log of the frame cache index ("CACHEUPD.LOG" beside
// "CACHEUPD.INF"): the changes made since the index file was last written,
// so that recording a frame costs one small append instead of rewriting
// the whole index file.
//
// The log begins with a head naming the index file it continues (its
// length and a hash of its bytes); a log whose head does not match the
// index file on disk is stale (the index file was written after it) and is
// not replayed. Each batch of entries (one change) is written with one
// write(), and every entry carries its own check and says whether more of
// its batch follow, so a process killed at any moment leaves whole batches
// followed at most by a torn one, which replay drops. A batch is committed
// once Append returns: it survives a killed process. The log is not synced per
// entry; the index file and a fresh log are synced when the index folds the
// log into the index file.
//
// Threading: none inside; the index calls it under its own lock.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "mapctrl/engine/cache/cache_record.h"

class CCacheIndexLog {
 public:
  enum class Op : char { Put = 'U', Drop = 'D' };  // record written; record left the index
  struct Entry {
    Op op;
    tagSCACHEUPD rec;
  };

  CCacheIndexLog() = default;
  ~CCacheIndexLog();
  CCacheIndexLog(const CCacheIndexLog&) = delete;
  CCacheIndexLog& operator=(const CCacheIndexLog&) = delete;

  // Reads the log at path when it continues the index file whose bytes are
  // indexBytes: the entries of its whole batches in order, up to the first
  // damaged or unfinished batch, which is cut off together with what
  // follows. Keeps the log open for
  // appending. False, with nothing open, when there is no log for that
  // index file; Resume can then start one for it.
  bool Open(const std::string& path, std::string_view indexBytes, std::vector<Entry>& entries);
  // Replaces the log at path by an empty one continuing indexBytes (written
  // to a temporary name, synced and renamed) and keeps it open. False when
  // that fails; nothing is open then.
  bool Start(const std::string& path, std::string_view indexBytes);
  // Starts an empty log at path for the index file that the last Open
  // found without a log (which must still be on disk as Open saw it), and
  // keeps it open. False when there is no such file or the log cannot be
  // written.
  bool Resume(const std::string& path);
  // Appends the entries as one batch with a single write(). False when they
  // could not be written whole; the log is closed then, as its tail may be
  // torn.
  bool Append(const Entry* entries, std::size_t count);
  void Close();

  bool IsOpen() const { return fd_ >= 0; }
  // Entries in the log (replayed or appended).
  std::size_t Entries() const { return entries_; }

 private:
  int fd_ = -1;
  std::string resumable_;  // the head of a log Resume may start
  uint64_t seed_ = 0;  // the head's hash, which seeds each entry's check
  std::size_t entries_ = 0;
};

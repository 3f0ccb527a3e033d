// The store's locks across processes. Every process that hosts the store
// (the program, and each host of the map control) may open it.
//
// - A change holds the change lock for the whole of its run, and so does
//   the repair on opening: no two processes change the store at once, and
//   no repair meets a change in flight.
// - The moment a change replaces the store's files (the data files, the
//   index, the point folders that take their new files) it also holds the
//   commit lock, and every reading operation holds it shared: a reader sees
//   the files of one committed state from its first read to its last, never
//   a data file replaced between two of its reads.
// A change's records appended to the end of a data file before its commit
// need no commit lock: no index lists them yet, and the searches take only
// listed records.
//
// The locks are byte ranges of the file "import.lock" in the save folder
// (open-file-description locks): the system drops them when their holder
// dies, so a killed process never leaves the store locked. A stopped
// process keeps them: every wait has a limit (LockWait), after which the
// operation gives up instead of waiting on. A lock whose wait ran out is
// taken for held elsewhere until this process next has it: later waits for
// it make one try only, so the program waits once for a holder that does
// not let go, not once per operation or per opener of the store.
//
// A commit first takes a gate that readers pass on their way in, so that
// a steady stream of readers cannot keep a commit out.
//
// Lock order: the engine's own mutex first, then the change lock, then the
// commit lock (each a lock object of its own).
#pragma once

#include <chrono>
#include <string>

namespace stowen {

// How long a wait for one of the locks lasts at most: another process's
// change or commit in flight normally ends well within it.
std::chrono::milliseconds LockWait();
// Test hook: another limit; zero puts the standard one back.
void SetLockWaitForTest(std::chrono::milliseconds wait);
// Test hook: how many waits of this process have run out so far (a
// single try does not count).
int LockWaitsRunOutForTest();

class StoreLock {
 public:
  enum class Mode { kChange, kCommit, kRead };

  // Waits at most LockWait() until the lock of the store in `saveFolder` is
  // held.
  StoreLock(const std::string& saveFolder, Mode mode);
  // Waits until `deadline` at most (one try when it has passed).
  StoreLock(const std::string& saveFolder, Mode mode, std::chrono::steady_clock::time_point deadline);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  bool Held() const { return held_; }
  // The wait ended without the lock: another process holds it.
  bool TimedOut() const { return timedOut_; }
  // No lock file could be opened (a store the user cannot write): nobody
  // can change it, so it is read as it is.
  bool NoLockFile() const { return noFile_; }

 private:
  int fd_ = -1;
  bool held_ = false;
  bool timedOut_ = false;
  bool noFile_ = false;
};

}  // namespace stowen

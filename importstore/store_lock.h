// The store's lock across processes. Every process that hosts the store
// (the program, and each host of the map control) may open it; a writer
// holds this lock for the whole of its change, and so does the repair on
// opening, so no two processes change the store at once and no repair
// meets a change in flight. The lock is the file "import.lock" in the save
// folder, locked whole (flock); the system drops it when its holder dies,
// so a killed writer never leaves the store locked.
//
// Readers take no lock: the index is replaced whole, after the data files
// it lists, and the searches take only the records it lists.
//
// Lock order: the engine's own mutex first, then this lock.
#pragma once

#include <string>

namespace stowen {

class StoreLock {
 public:
  // Waits until the lock of the store in `saveFolder` is held. Not held
  // when the lock file cannot be opened (a read-only store).
  explicit StoreLock(const std::string& saveFolder);
  ~StoreLock();
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;

  bool Held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

}  // namespace stowen

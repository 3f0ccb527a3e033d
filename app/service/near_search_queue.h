// The queue of nearby searches waiting to be served one after another,
// first in, first out, with the flag that tells whether a worker serves the
// head.
//
// Threading: every operation may be called from any thread; each takes the
// queue's lock for its own work only and waits for nothing else under it.
// CreateLock and CloseLock belong to the owner's construction and
// destruction: an operation that finds no lock does nothing and returns
// the value its comment gives.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <mutex>

#include "app/service/search_records.h"

inline constexpr int kQueueEmpty = 11;

class CNearSearchQueue {
 public:
  CNearSearchQueue() = default;
  ~CNearSearchQueue();  // RemoveAll, then CloseLock
  CNearSearchQueue(const CNearSearchQueue&) = delete;
  CNearSearchQueue& operator=(const CNearSearchQueue&) = delete;

  int CreateLock();  // 0
  int CloseLock();   // 0

  // Appends a copy: 0, or 1 when memory is short. No lock: 0.
  int AddRequest(const tagSNEARSEARCHREQ& block);
  // Clears out and copies the head into it: 0, or 11 when the queue is
  // empty. No lock: 0 with out untouched.
  int GetFirst(tagSNEARSEARCHREQ* out);
  // Removes the first block with that id; true when there was one.
  bool TakeRequest(std::uint32_t id);
  // Removes the first block with that id, if any: 0, or 11 when the queue
  // is empty. Id 0 is reserved and ignored (0).
  int RemoveRequest(std::uint32_t id);
  void RemoveAll();
  int GetCount();
  void SetServing(int flag);
  int IsServing();  // no lock: 0

 private:
  std::unique_ptr<std::mutex> lock_;
  int serving_ = 0;
  std::list<tagSNEARSEARCHREQ> blocks_;
};

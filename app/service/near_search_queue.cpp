#include "app/service/near_search_queue.h"

#include <cstring>
#include <new>

CNearSearchQueue::~CNearSearchQueue() {
  RemoveAll();
  CloseLock();
}

int CNearSearchQueue::CreateLock() {
  if (!lock_) lock_ = std::make_unique<std::mutex>();
  return 0;
}

int CNearSearchQueue::CloseLock() {
  lock_.reset();
  return 0;
}

int CNearSearchQueue::AddRequest(const tagSNEARSEARCHREQ& block) {
  if (!lock_) return 0;
  std::lock_guard lock(*lock_);
  try {
    blocks_.push_back(block);
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

int CNearSearchQueue::GetFirst(tagSNEARSEARCHREQ* out) {
  if (!lock_ || out == nullptr) return 0;
  std::lock_guard lock(*lock_);
  std::memset(out, 0, sizeof *out);
  if (blocks_.empty()) return kQueueEmpty;
  *out = blocks_.front();
  return 0;
}

bool CNearSearchQueue::TakeRequest(std::uint32_t id) {
  if (!lock_) return false;
  std::lock_guard lock(*lock_);
  for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
    if (it->requestId == id) {
      blocks_.erase(it);
      return true;
    }
  }
  return false;
}

int CNearSearchQueue::RemoveRequest(std::uint32_t id) {
  if (!lock_ || id == 0) return 0;
  std::lock_guard lock(*lock_);
  if (blocks_.empty()) return kQueueEmpty;
  for (auto it = blocks_.begin(); it != blocks_.end(); ++it) {
    if (it->requestId == id) {
      blocks_.erase(it);
      break;
    }
  }
  return 0;
}

void CNearSearchQueue::RemoveAll() {
  if (!lock_) return;
  std::lock_guard lock(*lock_);
  blocks_.clear();
}

int CNearSearchQueue::GetCount() {
  if (!lock_) return 0;
  std::lock_guard lock(*lock_);
  return static_cast<int>(blocks_.size());
}

void CNearSearchQueue::SetServing(int flag) {
  if (!lock_) return;
  std::lock_guard lock(*lock_);
  serving_ = flag;
}

int CNearSearchQueue::IsServing() {
  if (!lock_) return 0;
  std::lock_guard lock(*lock_);
  return serving_;
}

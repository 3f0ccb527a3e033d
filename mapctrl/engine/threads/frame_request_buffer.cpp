// The queue of frame lists between the engine's threads.
#include "mapctrl/engine/threads/frame_request_buffer.h"

#include <new>

// A count of 0 is valid even with a null list and queues an empty item.
int CFrameRequestBuffer::Push(int count, const tagSFRAMEREQ* list, int sequence) {
  if (count < 0 || (count > 0 && list == nullptr)) return 1;
  std::lock_guard lock(mutex_);
  try {
    // The item is filled before it joins the queue, so running out of memory leaves the queued
    // items as they were.
    tagSFRAMELIST item;
    item.count = count;
    item.list.assign(list, list + count);
    item.sequence = sequence;
    items_.push_back(std::move(item));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

int CFrameRequestBuffer::Pop(tagSFRAMELIST& out) {
  std::lock_guard lock(mutex_);
  if (items_.empty()) return 11;
  // Older items stay queued beneath the newest until popped or cleared.
  out = std::move(items_.back());
  items_.pop_back();
  return 0;
}

void CFrameRequestBuffer::Clear() {
  std::lock_guard lock(mutex_);
  items_.clear();
}

int CFrameRequestBuffer::GetCount() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(items_.size());
}

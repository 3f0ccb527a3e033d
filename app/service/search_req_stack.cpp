/*
 * Keeps the marks in a vector whose last element is the top, guarded by a mutex that exists only
 * between CreateLock and CloseLock. Until CreateLock has run, a push is dropped yet still returns
 * 0. The pointer to the mutex is itself tested without a lock, so neither call may overlap another
 * operation.
 */
#include "app/service/search_req_stack.h"

#include <new>

CSearchReqStack::~CSearchReqStack() {
  // RemoveAll does nothing without the mutex, so it has to come before CloseLock.
  RemoveAll();
  CloseLock();
}

int CSearchReqStack::CreateLock() {
  // A repeated call keeps the existing mutex, which another thread may be holding.
  if (!lock_) lock_ = std::make_unique<std::mutex>();
  return 0;
}

int CSearchReqStack::CloseLock() {
  lock_.reset();
  return 0;
}

int CSearchReqStack::Push(std::int32_t kind, std::uint32_t value) {
  if (!lock_) return 0;
  std::lock_guard lock(*lock_);
  try {
    marks_.push_back(SearchReqMark{kind, value});
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

std::uint32_t CSearchReqStack::GetTopValue() {
  if (!lock_) return 0;
  std::lock_guard lock(*lock_);
  return marks_.empty() ? 0 : marks_.back().value;
}

int CSearchReqStack::Pop(SearchReqMark* out) {
  if (!lock_ || out == nullptr) return 0;
  std::lock_guard lock(*lock_);
  *out = SearchReqMark{};
  if (marks_.empty()) return kStackEmpty;
  *out = marks_.back();
  marks_.pop_back();
  return 0;
}

void CSearchReqStack::RemoveAll() {
  if (!lock_) return;
  std::lock_guard lock(*lock_);
  marks_.clear();
}

int CSearchReqStack::GetCount() {
  if (!lock_) return 0;
  std::lock_guard lock(*lock_);
  return static_cast<int>(marks_.size());
}

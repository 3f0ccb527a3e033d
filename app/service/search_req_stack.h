// The marks of the address drill-down: pairs {kind, value} whose top names
// the current drill-down. (1, request id) marks the drill-down of that
// request; (0, 0) is a stop mark. Only the top is ever read.
//
// Threading: every operation may be called from any thread; each takes the
// stack's lock for its own work only. CreateLock and CloseLock belong to
// the owner's construction and destruction: an operation that finds no
// lock does nothing and returns the value its comment gives.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

inline constexpr int kStackEmpty = 11;

struct SearchReqMark {
  std::int32_t kind = 0;
  std::uint32_t value = 0;
};

class CSearchReqStack {
 public:
  CSearchReqStack() = default;
  ~CSearchReqStack();  // RemoveAll, then CloseLock
  CSearchReqStack(const CSearchReqStack&) = delete;
  CSearchReqStack& operator=(const CSearchReqStack&) = delete;

  int CreateLock();  // 0
  int CloseLock();   // 0

  // 0 pushed, 1 when memory is short. No lock: 0.
  int Push(std::int32_t kind, std::uint32_t value);
  // The top pair's value; 0 when empty or without a lock.
  std::uint32_t GetTopValue();
  // Clears out, moves the top pair into it: 0, or 11 when empty. No lock:
  // 0 with out untouched.
  int Pop(SearchReqMark* out);
  void RemoveAll();
  int GetCount();

 private:
  std::unique_ptr<std::mutex> lock_;
  std::vector<SearchReqMark> marks_;
};

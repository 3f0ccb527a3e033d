// A growable array of plain records: capacity that starts at 20 and
// doubles, so n records cost about log2(n / 20) reallocations. Records are
// copied by value, or filled in place: NextSlot hands out the zeroed record
// after the last one and Commit keeps it.
//
// The block is anonymous mapped memory: it comes zero-filled, grows by
// remapping (the records are never copied), and memory past the count that
// is never written costs nothing. Large blocks ask for huge pages, so
// filling hundreds of megabytes of records takes a few hundred page faults
// instead of tens of thousands. Not thread-safe, except that Runs over
// disjoint positions may be filled by different threads at once.
#pragma once

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

namespace parsora {

template <typename T>
class RecordArray {
  static_assert(std::is_trivially_copyable_v<T>);

 public:
  RecordArray() = default;
  RecordArray(const RecordArray&) = delete;
  RecordArray& operator=(const RecordArray&) = delete;
  ~RecordArray() { Unmap(); }

  // Appends a copy. False when the array cannot grow (count unchanged).
  bool Append(const T& record) {
    T* slot = NextSlot();
    if (slot == nullptr) return false;
    std::memcpy(static_cast<void*>(slot), &record, sizeof(T));
    Commit();
    return true;
  }
  // The all-zero record at position Count(), growing the array when it is
  // full; null when it cannot grow. The count stays until Commit, so a
  // record that turns out invalid is simply not committed.
  T* NextSlot() {
    if (count_ == capacity_ && !Grow()) return nullptr;
    T* slot = data_ + count_;
    if (count_ < written_) std::memset(static_cast<void*>(slot), 0, sizeof(T));  // left by a dropped record
    written_ = count_ + 1 > written_ ? count_ + 1 : written_;
    return slot;
  }
  // Keeps the record NextSlot handed out.
  bool Commit() {
    ++count_;
    return true;
  }
  // Makes room for `count` records at once, so filling them remaps
  // nothing. A hint: false (and no change) when it cannot be had.
  bool Reserve(long long count) { return count <= capacity_ || Resize(count); }
  // Frees the block; count and capacity become 0.
  void Reset() {
    Unmap();
    data_ = nullptr;
    count_ = capacity_ = written_ = 0;
  }

  // Positions [begin, end) past the count, filled in order by one thread
  // while other threads fill other runs; the array itself does not change
  // until Adopt. A run never grows the array: Reserve first.
  class Run {
   public:
    Run() = default;
    // The all-zero record at the run's next position; null when the run
    // is full.
    T* Next() {
      if (next_ >= end_) return nullptr;
      T* slot = data_ + next_;
      if (next_ < written_) std::memset(static_cast<void*>(slot), 0, sizeof(T));  // left by a dropped record
      if (next_ + 1 > written_) written_ = next_ + 1;
      return slot;
    }
    // Keeps the record Next handed out.
    void Keep() { ++next_; }
    int Kept() const { return next_ - begin_; }

   private:
    friend class RecordArray;
    T* data_ = nullptr;
    int begin_ = 0, next_ = 0, end_ = 0;
    int written_ = 0;  // positions below it may hold bytes
  };
  // A run over [begin, end), which must lie in [Count(), Capacity()).
  Run MakeRun(int begin, int end) const {
    Run run;
    run.data_ = data_;
    run.begin_ = run.next_ = begin;
    run.end_ = end;
    run.written_ = written_;
    return run;
  }
  // Keeps the records of `run` after the last record, moving them down
  // when positions before the run were left unused. Runs are adopted in
  // the order of their positions.
  void Adopt(const Run& run) {
    const int kept = run.Kept();
    if (kept > 0 && run.begin_ != count_)
      std::memmove(static_cast<void*>(data_ + count_), data_ + run.begin_, static_cast<std::size_t>(kept) * sizeof(T));
    count_ += kept;
    Written(run);
  }
  // Notes the positions `run` wrote to, so a record handed out there later
  // is zeroed first. For a run whose records are not kept.
  void Written(const Run& run) {
    if (run.written_ > written_) written_ = run.written_;
  }

  int Count() const { return count_; }
  int Capacity() const { return capacity_; }
  T* Data() { return data_; }
  const T* Data() const { return data_; }
  T& operator[](int i) { return data_[i]; }
  const T& operator[](int i) const { return data_[i]; }

  // Test hook: the array refuses to grow past this many records, as it
  // would when memory runs out.
  void SetCapacityLimitForTest(int limit) { limit_ = limit; }

 private:
  static constexpr std::size_t kHugePage = 2u << 20;

  // The mapped size for `count` records: whole pages, and whole huge pages
  // once a block reaches one, so that no part of it falls back to small
  // pages (each a page fault of its own).
  static std::size_t Bytes(long long count) {
    const std::size_t page = static_cast<std::size_t>(::sysconf(_SC_PAGESIZE));
    const std::size_t bytes = static_cast<std::size_t>(count) * sizeof(T);
    const std::size_t unit = bytes >= kHugePage ? kHugePage : page;
    return (bytes + unit - 1) / unit * unit;
  }
  // A fresh block of `bytes` at a huge page boundary when it spans huge
  // pages (a block that starts between boundaries has its first and last
  // stretch in small pages): a larger block, trimmed. MAP_FAILED on failure.
  static void* MapAligned(std::size_t bytes) {
    if (bytes < kHugePage)
      return ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    void* p = ::mmap(nullptr, bytes + kHugePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return p;
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(p);
    const std::uintptr_t aligned = (at + kHugePage - 1) / kHugePage * kHugePage;
    if (aligned > at) ::munmap(p, aligned - at);
    if (const std::size_t tail = kHugePage - (aligned - at); tail > 0)
      ::munmap(reinterpret_cast<void*>(aligned + bytes), tail);
    return reinterpret_cast<void*>(aligned);
  }
  bool Grow() { return Resize(capacity_ == 0 ? 20 : 2LL * capacity_); }
  bool Resize(long long next) {
    if (next > limit_ || next > std::numeric_limits<int>::max() ||
        next > static_cast<long long>(std::numeric_limits<std::size_t>::max() / 2 / sizeof(T)))
      return false;
    const std::size_t bytes = Bytes(next);
    void* p;
    if (data_ == nullptr) {
      p = MapAligned(bytes);
    } else if (bytes < kHugePage) {
      p = ::mremap(data_, Bytes(capacity_), bytes, MREMAP_MAYMOVE);
    } else {
      // Moved onto an aligned block of the new size (the records are not
      // copied: their pages are moved).
      p = MapAligned(bytes);
      if (p != MAP_FAILED && ::mremap(data_, Bytes(capacity_), bytes, MREMAP_MAYMOVE | MREMAP_FIXED, p) == MAP_FAILED) {
        ::munmap(p, bytes);
        p = MAP_FAILED;
      }
    }
    if (p == MAP_FAILED) return false;
#ifdef MADV_HUGEPAGE
    if (bytes >= kHugePage) ::madvise(p, bytes, MADV_HUGEPAGE);  // advice only: failure changes nothing
#endif
    data_ = static_cast<T*>(p);
    capacity_ = static_cast<int>(next);
    return true;
  }
  void Unmap() {
    if (data_ != nullptr) ::munmap(data_, Bytes(capacity_));
  }

  T* data_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
  int written_ = 0;  // records [count_, written_) may hold bytes of dropped records
  long long limit_ = std::numeric_limits<int>::max();
};

}  // namespace parsora

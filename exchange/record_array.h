// A growable array of plain records: capacity that starts at 20 and
// doubles, so n records cost about log2(n / 20) reallocations. Records are
// copied by value. The capacity past the count is left untouched (never
// read), so a large import does not pay for clearing memory it may never
// use. Not thread-safe.
#pragma once

#include <cstdlib>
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
  ~RecordArray() { std::free(data_); }

  // Appends a copy. False when the array cannot grow (count unchanged).
  bool Append(const T& record) {
    if (count_ == capacity_ && !Grow()) return false;
    std::memcpy(static_cast<void*>(data_ + count_), &record, sizeof(T));
    ++count_;
    return true;
  }
  // Frees the block; count and capacity become 0.
  void Reset() {
    std::free(data_);
    data_ = nullptr;
    count_ = capacity_ = 0;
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
  bool Grow() {
    long long next = capacity_ == 0 ? 20 : 2LL * capacity_;
    if (next > limit_ || next > static_cast<long long>(std::numeric_limits<std::size_t>::max() / sizeof(T)))
      return false;
    void* p = std::realloc(data_, static_cast<std::size_t>(next) * sizeof(T));
    if (p == nullptr) return false;
    data_ = static_cast<T*>(p);
    capacity_ = static_cast<int>(next);
    return true;
  }

  T* data_ = nullptr;
  int count_ = 0;
  int capacity_ = 0;
  long long limit_ = std::numeric_limits<int>::max();
};

}  // namespace parsora

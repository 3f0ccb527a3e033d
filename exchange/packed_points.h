// The engine's points, held packed: a point record is 3,784 bytes, nearly
// all of them the unused ends of its texts, so each record is kept as its
// fields without their trailing zero bytes and made whole again only when
// it is asked for. Lossless for any bytes a record holds (a text followed
// by bytes after its NUL comes back as it went in).
//
// The same interface as RecordArray where the readers use it: Append,
// NextSlot / Commit (a zeroed whole record to fill, packed on Commit),
// Reserve and a capacity that starts at 20 and doubles, and Runs filled by
// several threads at once and adopted in order. The capacity is a count of
// records the array agrees to take, not memory: the packed bytes live in
// blocks of their own and grow with what is kept. Not thread-safe, except
// that different Runs may be filled by different threads at once.
#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "exchange/parsora_types.h"
#include "exchange/record_array.h"

namespace parsora {

// Packed bytes of records in mapped blocks, each record whole in one block.
class PackedBlocks {
 public:
  PackedBlocks() = default;
  PackedBlocks(const PackedBlocks&) = delete;
  PackedBlocks& operator=(const PackedBlocks&) = delete;
  PackedBlocks(PackedBlocks&& other) noexcept;
  PackedBlocks& operator=(PackedBlocks&& other) noexcept;
  ~PackedBlocks() { Free(); }

  // Makes room for one more record; false for want of memory.
  bool Room();
  // Packs `record` after the last one, in the room made: where it begins.
  const char* Put(const tagSREGPOINTDATA& record);
  // Takes over every block of `other`, which is left empty.
  void Take(PackedBlocks& other);
  void Free();

 private:
  struct Block {
    char* data;
    std::size_t size;
  };
  std::vector<Block> blocks_;
  std::size_t used_ = 0;  // bytes used of the last block
};

// Packing of one point record.
std::size_t PackPoint(const tagSREGPOINTDATA& record, char* out);
void UnpackPoint(const char* packed, tagSREGPOINTDATA* record);
// The most bytes PackPoint writes.
std::size_t MaxPackedPoint();

class PackedPoints {
 public:
  using Record = tagSREGPOINTDATA;

  PackedPoints() = default;
  PackedPoints(const PackedPoints&) = delete;
  PackedPoints& operator=(const PackedPoints&) = delete;

  // Appends a copy. False when the array cannot grow (count unchanged).
  bool Append(const Record& record);
  // The all-zero record at position Count() to be filled, null when the
  // array cannot grow; Commit keeps it, anything else drops it.
  Record* NextSlot();
  bool Commit();
  // Agrees to take `count` records without growing. False (no change)
  // past the test limit.
  bool Reserve(long long count) { return count <= capacity_ || Resize(count); }
  // Drops every record; count and capacity become 0.
  void Reset();

  // Positions [begin, end) after the last record, filled in order by one
  // thread while other threads fill other runs.
  class Run {
   public:
    Run() = default;
    Run(Run&&) noexcept = default;
    Run& operator=(Run&&) noexcept = default;
    // The all-zero record at the run's next position; null when the run
    // is full or out of memory.
    Record* Next();
    // Keeps the record Next handed out.
    void Keep();
    int Kept() const { return next_ - begin_; }

   private:
    friend class PackedPoints;
    std::unique_ptr<Record> scratch_;
    PackedBlocks blocks_;
    std::vector<const char*> starts_;
    int begin_ = 0, next_ = 0, end_ = 0;
    bool failed_ = false;
  };
  // A run over [begin, end), which must lie in [Count(), Capacity()).
  Run MakeRun(int begin, int end) const;
  // Keeps the records of `run` after the last record (its blocks are taken
  // over, nothing is copied). Runs are adopted in the order of their
  // positions.
  void Adopt(Run& run);
  // Nothing to note for a run whose records are not kept.
  void Written(const Run&) {}

  int Count() const { return static_cast<int>(starts_.size()); }
  int Capacity() const { return capacity_; }
  // The whole record at `i`; an all-zero record for a position past the
  // count.
  Record operator[](int i) const;
  void Get(int i, Record* out) const;
  // Every record made whole, in order (for the writers, which take an array).
  bool ExpandTo(RecordArray<Record>& out) const;
  // Replaces the records by the `n` of `records`.
  bool Assign(const Record* records, int n);

  // Test hook: the array refuses to grow past this many records, as it
  // would when memory runs out.
  void SetCapacityLimitForTest(int limit) { limit_ = limit; }

 private:
  bool Grow() { return Resize(capacity_ == 0 ? 20 : 2LL * capacity_); }
  bool Resize(long long next);
  // Room for one more record: within the capacity (grown when full), in
  // the blocks and in the index.
  bool Room();

  PackedBlocks blocks_;
  std::vector<const char*> starts_;
  std::unique_ptr<Record> scratch_;
  int capacity_ = 0;
  long long limit_ = std::numeric_limits<int>::max();
};

}  // namespace parsora

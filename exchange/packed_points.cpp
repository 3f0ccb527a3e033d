#include "exchange/packed_points.h"

#include <sys/mman.h>

#include <cstring>
#include <new>
#include <utility>

namespace parsora {
namespace {

using PointRecord = tagSREGPOINTDATA;

// The record cut into its fields (with the small gaps and numbers between
// them): each is packed as its bytes up to the last one that is not zero.
constexpr std::size_t kPointFieldCuts[] = {
    0,
    offsetof(PointRecord, genre),
    offsetof(PointRecord, subGenre),
    offsetof(PointRecord, name),
    offsetof(PointRecord, comment),
    offsetof(PointRecord, postalCode),
    offsetof(PointRecord, phone),
    offsetof(PointRecord, address),
    offsetof(PointRecord, url),
    offsetof(PointRecord, businessHours),
    offsetof(PointRecord, holidays),
    offsetof(PointRecord, parking),
    offsetof(PointRecord, access),
    offsetof(PointRecord, budget),
    offsetof(PointRecord, seats),
    offsetof(PointRecord, customers),
    offsetof(PointRecord, pad1),
    offsetof(PointRecord, attachFolder),
    offsetof(PointRecord, origFileName),
    offsetof(PointRecord, pointId),
    offsetof(PointRecord, frameColor),
    sizeof(PointRecord),
};
constexpr int kPointFields = static_cast<int>(sizeof kPointFieldCuts / sizeof kPointFieldCuts[0]) - 1;
static_assert(kPointFields <= 32);

// Packed: a 32-bit mask of the fields that hold a non-zero byte, then for
// each of them a 16-bit length and that many bytes.
constexpr std::size_t kMaxPackedPointBytes = 4 + 2 * kPointFields + sizeof(PointRecord);

constexpr std::size_t kPackedBlockBytes = 2u << 20;  // one huge page
constexpr std::size_t kFirstBlockBytes = 64u << 10;
static_assert(kMaxPackedPointBytes <= kFirstBlockBytes);

bool AllZeroBytes(const unsigned char* p, std::size_t n) {
  std::uint64_t any = 0;
  std::size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    std::uint64_t w;
    std::memcpy(&w, p + i, 8);
    any |= w;
  }
  for (; i < n; ++i) any |= p[i];
  return any == 0;
}

// The length of [p, p + n) without its trailing zero bytes.
std::size_t TrimmedLength(const unsigned char* p, std::size_t n) {
  // A text: up to its NUL, when nothing follows it.
  const std::size_t text = strnlen(reinterpret_cast<const char*>(p), n);
  if (AllZeroBytes(p + text, n - text)) return text;
  while (n >= 8) {
    std::uint64_t w;
    std::memcpy(&w, p + n - 8, 8);
    if (w != 0) break;
    n -= 8;
  }
  while (n > 0 && p[n - 1] == 0) --n;
  return n;
}

}  // namespace

std::size_t MaxPackedPoint() { return kMaxPackedPointBytes; }

std::size_t PackPoint(const PointRecord& record, char* out) {
  const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
  std::uint32_t mask = 0;
  char* at = out + 4;
  for (int f = 0; f < kPointFields; ++f) {
    const std::size_t n = TrimmedLength(bytes + kPointFieldCuts[f], kPointFieldCuts[f + 1] - kPointFieldCuts[f]);
    if (n == 0) continue;
    mask |= 1u << f;
    const auto len = static_cast<std::uint16_t>(n);
    std::memcpy(at, &len, 2);
    std::memcpy(at + 2, bytes + kPointFieldCuts[f], n);
    at += 2 + n;
  }
  std::memcpy(out, &mask, 4);
  return static_cast<std::size_t>(at - out);
}

void UnpackPoint(const char* packed, PointRecord* record) {
  auto* bytes = reinterpret_cast<unsigned char*>(record);
  std::memset(bytes, 0, sizeof(PointRecord));
  std::uint32_t mask;
  std::memcpy(&mask, packed, 4);
  const char* at = packed + 4;
  for (int f = 0; f < kPointFields; ++f) {
    if ((mask & (1u << f)) == 0) continue;
    std::uint16_t len;
    std::memcpy(&len, at, 2);
    std::memcpy(bytes + kPointFieldCuts[f], at + 2, len);
    at += 2 + len;
  }
}

PackedBlocks::PackedBlocks(PackedBlocks&& other) noexcept
    : blocks_(std::move(other.blocks_)), used_(other.used_) {
  other.blocks_.clear();
  other.used_ = 0;
}

PackedBlocks& PackedBlocks::operator=(PackedBlocks&& other) noexcept {
  if (this != &other) {
    Free();
    blocks_ = std::move(other.blocks_);
    used_ = other.used_;
    other.blocks_.clear();
    other.used_ = 0;
  }
  return *this;
}

bool PackedBlocks::Room() {
  if (!blocks_.empty() && blocks_.back().size - used_ >= kMaxPackedPointBytes) return true;
  try {
    blocks_.reserve(blocks_.size() + 1);
  } catch (const std::bad_alloc&) {
    return false;
  }
  if (blocks_.empty()) {
    // A small first block, so a few points cost a few pages.
    void* first = ::mmap(nullptr, kFirstBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (first == MAP_FAILED) return false;
    blocks_.push_back({static_cast<char*>(first), kFirstBlockBytes});
    used_ = 0;
    return true;
  }
  // Then huge pages, aligned: filling one takes one page fault instead of
  // 512 (each a trap to the host where the machine is virtual). Mapped
  // larger and trimmed to the boundary.
  void* raw = ::mmap(nullptr, 2 * kPackedBlockBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (raw == MAP_FAILED) return false;
  const auto at = reinterpret_cast<std::uintptr_t>(raw);
  const std::uintptr_t aligned = (at + kPackedBlockBytes - 1) / kPackedBlockBytes * kPackedBlockBytes;
  if (aligned > at) ::munmap(raw, aligned - at);
  if (const std::size_t tail = kPackedBlockBytes - (aligned - at); tail > 0)
    ::munmap(reinterpret_cast<void*>(aligned + kPackedBlockBytes), tail);
  void* p = reinterpret_cast<void*>(aligned);
#ifdef MADV_HUGEPAGE
  ::madvise(p, kPackedBlockBytes, MADV_HUGEPAGE);  // advice only: failure changes nothing
#endif
  blocks_.push_back({static_cast<char*>(p), kPackedBlockBytes});
  used_ = 0;
  return true;
}

const char* PackedBlocks::Put(const PointRecord& record) {
  char* at = blocks_.back().data + used_;
  used_ += PackPoint(record, at);
  return at;
}

void PackedBlocks::Take(PackedBlocks& other) {
  if (other.blocks_.empty()) return;
  // Records point into their blocks, so the order of the blocks does not
  // matter; the last block stays last, the one being filled.
  if (blocks_.empty()) {
    blocks_ = std::move(other.blocks_);
    used_ = other.used_;
  } else {
    blocks_.insert(blocks_.begin(), other.blocks_.begin(), other.blocks_.end());
  }
  other.blocks_.clear();
  other.used_ = 0;
}

void PackedBlocks::Free() {
  for (const Block& b : blocks_) ::munmap(b.data, b.size);
  blocks_.clear();
  used_ = 0;
}

bool PackedPoints::Resize(long long next) {
  if (next > limit_ || next > std::numeric_limits<int>::max()) return false;
  capacity_ = static_cast<int>(next);
  return true;
}

bool PackedPoints::Room() {
  if (Count() == capacity_ && !Grow()) return false;
  if (!blocks_.Room()) return false;
  try {
    if (starts_.size() == starts_.capacity()) starts_.reserve(starts_.size() < 20 ? 20 : 2 * starts_.size());
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

bool PackedPoints::Append(const Record& record) {
  if (!Room()) return false;
  starts_.push_back(blocks_.Put(record));
  return true;
}

PackedPoints::Record* PackedPoints::NextSlot() {
  if (!Room()) return nullptr;
  if (!scratch_) {
    scratch_.reset(new (std::nothrow) Record);
    if (!scratch_) return nullptr;
  }
  std::memset(static_cast<void*>(scratch_.get()), 0, sizeof(PointRecord));
  return scratch_.get();
}

bool PackedPoints::Commit() {
  starts_.push_back(blocks_.Put(*scratch_));  // room made by NextSlot
  return true;
}

void PackedPoints::Reset() {
  blocks_.Free();
  std::vector<const char*>().swap(starts_);
  scratch_.reset();
  capacity_ = 0;
}

PackedPoints::Record* PackedPoints::Run::Next() {
  if (next_ >= end_ || failed_) return nullptr;
  try {
    if (!scratch_) scratch_ = std::make_unique<Record>();
    if (starts_.capacity() == 0) starts_.reserve(static_cast<std::size_t>(end_ - begin_));
  } catch (const std::bad_alloc&) {
    failed_ = true;
    return nullptr;
  }
  if (!blocks_.Room()) {
    failed_ = true;
    return nullptr;
  }
  std::memset(static_cast<void*>(scratch_.get()), 0, sizeof(PointRecord));
  return scratch_.get();
}

void PackedPoints::Run::Keep() {
  starts_.push_back(blocks_.Put(*scratch_));  // room made by Next
  ++next_;
}

PackedPoints::Run PackedPoints::MakeRun(int begin, int end) const {
  Run run;
  run.begin_ = run.next_ = begin;
  run.end_ = end;
  return run;
}

void PackedPoints::Adopt(Run& run) {
  if (run.Kept() == 0) return;
  blocks_.Take(run.blocks_);  // first: the records must never outlive their blocks
  starts_.insert(starts_.end(), run.starts_.begin(), run.starts_.end());
  std::vector<const char*>().swap(run.starts_);
}

PackedPoints::Record PackedPoints::operator[](int i) const {
  Record r;
  Get(i, &r);
  return r;
}

void PackedPoints::Get(int i, Record* out) const {
  if (i < 0 || i >= Count()) {
    std::memset(static_cast<void*>(out), 0, sizeof(PointRecord));
    return;
  }
  UnpackPoint(starts_[static_cast<std::size_t>(i)], out);
}

bool PackedPoints::ExpandTo(RecordArray<Record>& out) const {
  out.Reset();
  if (Count() == 0) return true;
  if (!out.Reserve(Count())) return false;
  for (int i = 0; i < Count(); ++i) {
    Record* slot = out.NextSlot();
    if (slot == nullptr) return false;
    Get(i, slot);
    out.Commit();
  }
  return true;
}

bool PackedPoints::Assign(const Record* records, int n) {
  const int capacity = capacity_;
  Reset();
  capacity_ = capacity;
  for (int i = 0; i < n; ++i)
    if (!Append(records[i])) return false;
  return true;
}

}  // namespace parsora

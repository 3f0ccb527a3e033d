/*
 * Packs cache record changes into fixed 51-byte entries behind a 20-byte head and reads them back.
 * Open, Start and Resume each leave a descriptor open for appending and take the seed from the
 * head's hash; Append and the replay in Open feed that seed into every entry's check, which ties
 * the entries to one state of the index file. When Open finds no log for the given index bytes it
 * keeps the head it expected, and Resume can later write an empty log from it. Close forgets the
 * descriptor, the count and that head, so Open and Start call it first.
 */
#include "mapctrl/engine/cache/cache_index_log.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/fs/fs.h"

namespace {

// Head: magic, length of the index file continued, hash of its bytes.
constexpr char kMagic[8] = {'C', 'U', 'P', 'D', 'L', 'O', 'G', '\x01'};
constexpr std::size_t kHeadSize = 8 + 4 + 8;
// Entry: operation, record, check (the low half of the entry's hash). The
// operation is in lower case on every entry of a batch but its last, so
// that a batch torn by a kill is dropped whole.
constexpr std::size_t kEntrySize = 1 + kCacheRecordSize + 4;
constexpr char kContinued = 0x20;  // ASCII lower case

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const unsigned char* p) {
  // Each byte is widened before its shift: a plain unsigned char promotes to int, where a top byte
  // of 0x80 or more shifted by 24 would reach the sign bit.
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
uint64_t Get64(const unsigned char* p) { return Get32(p) | static_cast<uint64_t>(Get32(p + 4)) << 32; }
void Put16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}
void Put32(char* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}
void Put64(char* p, uint64_t v) {
  Put32(p, static_cast<uint32_t>(v));
  Put32(p + 4, static_cast<uint32_t>(v >> 32));
}

// A fast 64-bit hash, eight bytes at a time; it tells torn or foreign
// bytes from ours, it is no defence against a forger.
uint64_t Hash64(const void* data, std::size_t size, uint64_t seed) {
  constexpr uint64_t k1 = 0x9E3779B97F4A7C15ull, k2 = 0xC2B2AE3D27D4EB4Full;
  const auto* p = static_cast<const unsigned char*>(data);
  // The size goes into the start value because the tail is padded with zeros: "a" and "a" followed
  // by a zero byte give the same tail word and differ only here.
  uint64_t h = seed ^ (size * k1);
  auto mix = [&](uint64_t w) {
    h ^= w * k2;
    h = (h << 31 | h >> 33) * k1;
  };
  for (; size >= 8; size -= 8, p += 8) mix(Get64(p));
  uint64_t tail = 0;
  for (std::size_t i = 0; i < size; ++i) tail |= static_cast<uint64_t>(p[i]) << (8 * i);
  mix(tail);
  // The final mixing carries the high bits down, which matters because Check keeps only the low 32
  // bits.
  h ^= h >> 33;
  h *= 0xFF51AFD7ED558CCDull;
  h ^= h >> 33;
  return h;
}

std::string Head(std::string_view indexBytes) {
  std::string head(kHeadSize, '\0');
  std::memcpy(head.data(), kMagic, sizeof kMagic);
  Put32(head.data() + 8, static_cast<uint32_t>(indexBytes.size()));
  Put64(head.data() + 12, Hash64(indexBytes.data(), indexBytes.size(), 0));
  return head;
}

// Covers the first 47 bytes, so the operation's case bit is protected along with the record.
uint32_t Check(const char* entry, uint64_t seed) {
  return static_cast<uint32_t>(Hash64(entry, kEntrySize - 4, seed));
}

}  // namespace

// Fields are written one by one because the struct may be padded in memory: versions ends at
// offset 38, which is not a multiple of 4, while size follows there directly in the file.
void EncodeCacheRecord(const tagSCACHEUPD& rec, char* out) {
  out[0] = rec.kind;
  out[1] = static_cast<char>(rec.flags);
  Put16(out + 2, rec.zx);
  Put16(out + 4, rec.zy);
  for (int v = 0; v < 16; ++v) Put16(out + 6 + 2 * v, rec.versions[v]);
  Put32(out + 38, rec.size);
  Put32(out + 42, rec.time);
}

bool DecodeCacheRecord(const unsigned char* in, tagSCACHEUPD& rec) {
  rec = tagSCACHEUPD{};
  rec.kind = static_cast<char>(in[0]);
  rec.flags = in[1];
  // strchr also finds the terminating zero of kMapKinds, so a zero kind has to be refused
  // separately.
  if (rec.kind == '\0' || std::strchr(kMapKinds, rec.kind) == nullptr || (rec.flags & ~kCacheAdminFlag) != 0)
    return false;
  rec.zx = Get16(in + 2);
  rec.zy = Get16(in + 4);
  for (int v = 0; v < 16; ++v) rec.versions[v] = Get16(in + 6 + 2 * v);
  rec.size = Get32(in + 38);
  rec.time = Get32(in + 42);
  return true;
}

CCacheIndexLog::~CCacheIndexLog() { Close(); }

void CCacheIndexLog::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  entries_ = 0;
  resumable_.clear();
}

bool CCacheIndexLog::Open(const std::string& path, std::string_view indexBytes, std::vector<Entry>& entries) {
  Close();
  entries.clear();
  std::string data;
  if (!plat::fs::IsFile(path) || !plat::fs::ReadFile(path, data)) {
    resumable_ = Head(indexBytes);
    return false;
  }
  std::string head = Head(indexBytes);
  if (data.size() < kHeadSize || data.compare(0, kHeadSize, head) != 0) {
    resumable_ = std::move(head);
    return false;
  }
  const uint64_t seed = Get64(reinterpret_cast<const unsigned char*>(head.data()) + 12);
  std::size_t good = kHeadSize;  // the end of the last whole batch
  std::vector<Entry> batch;
  // The unsigned difference cannot wrap, as the position only advances over bytes known to be
  // there. With 101 bytes, one entry is read at 20, then 30 bytes remain at 71 and the loop ends.
  for (std::size_t at = kHeadSize; data.size() - at >= kEntrySize; at += kEntrySize) {
    const char* e = data.data() + at;
    const auto* u = reinterpret_cast<const unsigned char*>(e);
    const bool last = (e[0] & kContinued) == 0;
    Entry entry{};
    entry.op = static_cast<Op>(e[0] & ~kContinued);
    if ((entry.op != Op::Put && entry.op != Op::Drop) || Get32(u + kEntrySize - 4) != Check(e, seed) ||
        !DecodeCacheRecord(u + 1, entry.rec))
      break;
    batch.push_back(entry);
    if (!last) continue;
    entries.insert(entries.end(), batch.begin(), batch.end());
    batch.clear();
    // Moves only at the end of a batch, so entries of an unfinished batch are neither returned nor
    // kept in the file.
    good = at + kEntrySize;
  }
  fd_ = ::open(plat::fs::ToNative(path).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  // A torn tail is cut off, so that new entries follow the last whole one.
  if (fd_ >= 0 && good != data.size() && ::ftruncate(fd_, static_cast<off_t>(good)) != 0) Close();
  // The stored head stays empty here, so Resume will not put an empty log over one that matched
  // but could not be opened.
  if (fd_ < 0) {
    entries.clear();
    return false;
  }
  seed_ = seed;
  entries_ = entries.size();
  return true;
}

bool CCacheIndexLog::Start(const std::string& path, std::string_view indexBytes) {
  Close();
  const std::string head = Head(indexBytes);
  if (!plat::fs::WriteFileAtomic(path, head)) return false;
  fd_ = ::open(plat::fs::ToNative(path).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  seed_ = Get64(reinterpret_cast<const unsigned char*>(head.data()) + 12);
  return fd_ >= 0;
}

bool CCacheIndexLog::Resume(const std::string& path) {
  if (fd_ >= 0 || resumable_.empty()) return fd_ >= 0;
  // The head is used up by this attempt; if it fails, a further Resume returns false until another
  // Open stores one.
  const std::string head = std::move(resumable_);
  resumable_.clear();
  if (!plat::fs::WriteFileAtomic(path, head)) return false;
  fd_ = ::open(plat::fs::ToNative(path).c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
  seed_ = Get64(reinterpret_cast<const unsigned char*>(head.data()) + 12);
  entries_ = 0;
  return fd_ >= 0;
}

bool CCacheIndexLog::Append(const Entry* entries, std::size_t count) {
  if (fd_ < 0) return false;
  if (count == 0) return true;
  std::string block(count * kEntrySize, '\0');
  for (std::size_t i = 0; i < count; ++i) {
    char* e = block.data() + i * kEntrySize;
    // Every entry but the last gets the lower case bit: three Put entries are written as 'u', 'u',
    // 'U'.
    e[0] = static_cast<char>(static_cast<char>(entries[i].op) | (i + 1 < count ? kContinued : 0));
    EncodeCacheRecord(entries[i].rec, e + 1);
    Put32(e + kEntrySize - 4, Check(e, seed_));
  }
  ssize_t n;
  do {
    n = ::write(fd_, block.data(), block.size());
  } while (n < 0 && errno == EINTR);
  // After a short write nothing more may be appended, since replay stops at the torn entry and
  // would lose whatever followed it.
  if (n != static_cast<ssize_t>(block.size())) {
    Close();
    return false;
  }
  entries_ += count;
  return true;
}

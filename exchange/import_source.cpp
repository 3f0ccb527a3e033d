/*
 * Hands out file bytes either piece by piece or whole, from memory or from an open file. Read and
 * Seek keep the position and the limits in the base class, and the derived ReadAt just copies from
 * a given offset. After a read error the source stays failed, so later reads deliver nothing.
 */
#include "exchange/import_source.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>

namespace parsora {
namespace {

std::atomic<std::size_t> pieceForTest{0};

}  // namespace

void ImportSource::SetPieceForTest(std::size_t n) { pieceForTest.store(n); }

std::size_t ImportSource::ReadSize(std::size_t n) const {
  if (failed_ || offset_ >= size_) return 0;
  n = static_cast<std::size_t>(std::min<std::uint64_t>(n, size_ - offset_));
  if (const std::size_t piece = pieceForTest.load(); piece > 0) n = std::min(n, piece);
  return n;
}

std::size_t ImportSource::Read(char* out, std::size_t n) {
  n = ReadSize(n);
  if (n == 0) return 0;
  const std::size_t got = ReadAt(offset_, out, n);
  offset_ += got;
  // A piece cut short by an error is withheld entirely, so a reader never works on half of it.
  return failed_ ? 0 : got;
}

bool ImportSource::Seek(std::uint64_t offset) {
  if (failed_ || offset > size_) return false;
  offset_ = offset;
  return true;
}

bool MemorySource::Whole(std::string_view* content) {
  *content = content_;
  offset_ = size_;
  return true;
}

std::size_t MemorySource::ReadAt(std::uint64_t offset, char* out, std::size_t n) {
  // No range check here: Read has already cut n to the bytes left.
  std::memcpy(out, content_.data() + offset, n);
  return n;
}

FileSource::~FileSource() {
  if (fd_ >= 0) close(fd_);
}

std::size_t FileSource::ReadAt(std::uint64_t offset, char* out, std::size_t n) {
  std::size_t done = 0;
  while (done < n) {
    const ssize_t r = pread(fd_, out + done, n - done, static_cast<off_t>(offset + done));
    if (r < 0 && errno == EINTR) continue;
    // Zero means the file now ends earlier than size_; stopping here avoids an endless loop.
    if (r <= 0) break;
    done += static_cast<std::size_t>(r);
  }
  // The file was shorter than when it was opened, or could not be read.
  if (done < n) failed_ = true;
  return done;
}

bool FileSource::Whole(std::string_view* content) {
  if (failed_) return false;
  // Written once, front to back: mapped memory with huge pages, as the
  // records are, zero-filled so the content is always NUL-terminated.
  if (!whole_.Reserve(static_cast<long long>(size_) + 1)) {
    // noMemory_ lets a reader tell want of memory from a read error.
    failed_ = noMemory_ = true;
    return false;
  }
  offset_ = 0;
  const std::size_t got = ReadAt(0, whole_.Data(), static_cast<std::size_t>(size_));
  offset_ = got;
  if (failed_) return false;
  *content = std::string_view(whole_.Data(), static_cast<std::size_t>(size_));
  return true;
}

}  // namespace parsora

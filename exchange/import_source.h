// The bytes of an imported file: read from the front a piece at a time by
// the readers that stream it (CSV, XML, POIX), or whole by those that need
// all of it at once (photos, packages). A file is never held whole unless
// a reader asks for it.
//
// Not thread-safe: one reader reads one source.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "exchange/record_array.h"

namespace parsora {

class ImportSource {
 public:
  virtual ~ImportSource() = default;
  ImportSource(const ImportSource&) = delete;
  ImportSource& operator=(const ImportSource&) = delete;

  // Up to n bytes from where the source stands into out: how many; 0 at
  // the end, and after a read error (Failed then).
  std::size_t Read(char* out, std::size_t n);
  // How many bytes Read(out, n) would hand over at most.
  std::size_t ReadSize(std::size_t n) const;
  // Moves to a byte of the file (at most its size); false when it cannot.
  bool Seek(std::uint64_t offset);
  // The whole file from its first byte (the source then stands at its
  // end); false on a read error or for want of memory (Failed, NoMemory).
  virtual bool Whole(std::string_view* content) = 0;

  std::uint64_t Size() const { return size_; }
  std::uint64_t Offset() const { return offset_; }
  bool Failed() const { return failed_; }
  bool NoMemory() const { return noMemory_; }

  // Test hook: with n above 0 every Read hands over at most n bytes, so
  // the readers meet pieces that end anywhere; 0 goes back to whole reads.
  static void SetPieceForTest(std::size_t n);

 protected:
  explicit ImportSource(std::uint64_t size) : size_(size) {}
  virtual std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t n) = 0;

  std::uint64_t size_ = 0;
  std::uint64_t offset_ = 0;
  bool failed_ = false;
  bool noMemory_ = false;
};

// A content already in memory (AnalyseContent, tests).
class MemorySource final : public ImportSource {
 public:
  explicit MemorySource(std::string_view content) : ImportSource(content.size()), content_(content) {}
  bool Whole(std::string_view* content) override;

 private:
  std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t n) override;
  std::string_view content_;
};

// An open file of the size found when it was opened; the source closes it.
class FileSource final : public ImportSource {
 public:
  FileSource(int fd, std::uint64_t size) : ImportSource(size), fd_(fd) {}
  ~FileSource() override;
  bool Whole(std::string_view* content) override;

 private:
  std::size_t ReadAt(std::uint64_t offset, char* out, std::size_t n) override;
  int fd_;
  RecordArray<char> whole_;  // zero-filled, one byte longer than the file
};

}  // namespace parsora

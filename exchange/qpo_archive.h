// The container of point packages (".qpo"): a 20-byte head ("CTARC-V1.00"
// and a NUL, the index offset, the data start), the entries' data back to
// back, then the index: per entry its NUL-terminated name (backslash as
// folder separator, at most 263 bytes), an 8-byte time stamp, the data
// size and the data position, all integers 32-bit little-endian. The index
// ends with an entry whose name is empty.
//
// CTarcArchive reads a container held in memory; CByteBuffer holds one
// entry's bytes (a page or an icon) and searches pages as text. Neither is
// thread-safe.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace parsora {

struct TarcEntry {
  std::string name;
  std::uint64_t time = 0;  // a file time: 100 ns steps since 1601
  std::uint32_t size = 0;
  std::uint32_t position = 0;
};

class CByteBuffer {
 public:
  void SetData(std::string_view bytes) { data_.assign(bytes); }
  void Free() { data_.clear(); }
  std::string_view Data() const { return data_; }
  std::size_t Size() const { return data_.size(); }
  // 1 when every byte was written (through a temporary file and a rename).
  int WriteToFile(std::string_view path) const;

  // Position of `text` at or after `start`; npos when absent.
  std::size_t FindText(std::string_view text, std::size_t start = 0) const;
  // Position of the first line at or after `start` that begins with `key`
  // followed by "=" (a key inside a line, such as "Lat" in "Title=Latte",
  // is no key); npos when absent.
  std::size_t FindKey(std::string_view key, std::size_t start = 0) const;
  // The text after such a key's "=" up to the CR LF that ends its line,
  // cut to maxSize bytes without splitting a double-byte character. 1 when
  // the key and a CR LF after it were found.
  int FindValue(std::string_view key, std::size_t maxSize, std::string* dest, std::size_t start = 0) const;

 private:
  std::string data_;
};

class CTarcArchive {
 public:
  // Reads the index of a container. 0 when the index offset lies past the
  // end, an entry is cut short or has a name of 264 bytes or more, or an
  // entry's data lie outside the file; the archive is then empty. The
  // signature is not checked.
  int Open(std::string_view file);
  int GetCount() const { return static_cast<int>(entries_.size()); }
  // Null for an index outside the table.
  const TarcEntry* GetEntry(int index) const;
  // 0 for an index outside the table or an entry at position 0.
  int ReadEntry(int index, CByteBuffer& buffer) const;
  void Close();

 private:
  std::string_view file_;
  std::vector<TarcEntry> entries_;
};

// The bytes of a container of the given entries and contents, in this
// order, each entry stamped with `time`; the index ends with the empty
// entry.
struct TarcItem {
  std::string name;
  std::string data;
};
std::string BuildTarcArchive(const std::vector<TarcItem>& items, std::uint64_t time);

}  // namespace parsora

// The account data a test service keeps in a file from one run to the next
// (the favourites and groups of the demo's accounts), as a real service
// keeps its users' data.
//
// The file holds one record per line, its fields separated by tabs; a tab,
// line feed, carriage return or backslash inside a field is written as
// "\t", "\n", "\r" or "\\". Fields are bytes (CP932 texts pass unchanged).
// The file is always replaced whole through a temporary name, so a service
// stopped at any moment leaves the last complete state.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace testservice {

using KeptRecord = std::vector<std::string>;

// The file's text for the records, and the records of a file's text.
std::string KeptText(const std::vector<KeptRecord>& records);
std::vector<KeptRecord> KeptRecords(std::string_view text);

// A kept file: what it holds, and writing it only when that changed.
class KeptFile {
 public:
  KeptFile() = default;
  explicit KeptFile(std::string path) : path_(std::move(path)) {}

  bool IsSet() const { return !path_.empty(); }
  // The records of the file; none when it does not exist yet.
  std::vector<KeptRecord> Read() const;
  // Replaces the file when the records differ from what it holds; false
  // when it could not be written.
  bool Write(const std::vector<KeptRecord>& records);

 private:
  std::string path_;
  std::string written_;
};

}  // namespace testservice

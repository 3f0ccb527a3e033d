// The position-publication flags: the per-user list of the groups to which
// the user wants to publish his own position. The publish dialog ticks
// these groups in advance; the group edit dialog's check box adds or
// removes one; the group window drops the groups the user no longer has.
//
// File: "<per-user data folder>PosFile_<user id>.ini", one line of CP932
// text, the 18-character group ids joined by "," (no blanks, no line end).
// An empty list is stored as no file; a missing file is an empty list;
// only the first line is read.
//
// Save writes a temporary file and renames it over the old one, so a save
// that fails or is interrupted keeps the flags stored before.
//
// Plain value class; GUI thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CPosFile {
 public:
  static constexpr std::size_t kIdBytes = 18;
  static constexpr std::size_t kMaxIds = 11;
  static constexpr std::size_t kMaxPath = 260;

  // False when no folder is given (nothing changes). Else the list is
  // emptied, the path kept, and the file's first line added; true.
  bool Load(std::string_view folder, std::string_view userId);
  // Writes the list (deletes the file when it is empty). False when the
  // file could not be written; the file then keeps what it held.
  bool Save() const;

  // Appends the ids of a comma-separated text (each cut to 18 bytes), empty
  // and listed ones skipped. A text of more than 11 ids empties the list.
  void Add(std::string_view text);
  // Removes the first equal id of each piece of a comma-separated text.
  void Remove(std::string_view text);
  void RemoveId(std::string_view id);
  void Clear() { ids_.clear(); }
  bool Contains(std::string_view id) const;
  // The id at index, or nullptr when out of range.
  const char* GetAt(int index) const;
  int Count() const { return static_cast<int>(ids_.size()); }
  // The ids joined by ",".
  std::string Joined() const;
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::vector<std::string> ids_;
};

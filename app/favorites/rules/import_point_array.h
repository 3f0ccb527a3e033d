// An imported point as the imported-data lists show it, and the ordered,
// growable array of such entries that the import manager's file, date and
// keyword lists are made of.
//
// An all-zero entry (empty point id) marks a deleted entry of the keyword
// list; code that pages through that list skips it.
//
// Threading: one thread at a time.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

#include "app/service/mybox_records.h"

struct tagSIMPORTLISTDATA {
  // Laid out as a favourite list item so that the favourite lists can draw
  // it: genre and sub-genre codes, position, icon number text, update date
  // text (registration time, local), title and comment; the rest is zero.
  tagSMYBOXDATA item;
  char pointId[33];      // 32 upper-case hexadecimal digits; the point's key
  std::int32_t noEdit;   // retention mode of the point's file; non-zero: not editable
  char srcFile[261];     // the file it was imported from, without folder
  char iconFile[261];    // its own icon file; empty when it has none
  std::uint8_t kind2;    // 1 when its file is a point file with the extra display columns
};

// Every operation gives 1 on success and 0 on failure.
class CImportPointArray {
 public:
  CImportPointArray() = default;
  virtual ~CImportPointArray() = default;

  int GetCount(int* count) const;
  int Add(const tagSIMPORTLISTDATA* entry);
  // out is left untouched on failure.
  int GetAt(int index, tagSIMPORTLISTDATA* out) const;
  void RemoveAll() { entries_.clear(); }
  int RemoveAt(int index);
  int SetAt(int index, const tagSIMPORTLISTDATA* entry);
  // The first entry whose point id equals id in its first 32 bytes.
  int Find(const char* id, int* index) const;
  // Removes every entry imported from the file (exact comparison), last
  // first; *removed is how many.
  int RemoveFile(const char* file, int* removed);
  // For each id of `ids` (compared as Find does), the first entry of that id
  // not taken yet by an earlier one: removed, or with `replacement` set to
  // it. One pass over the entries, whatever the number of ids; gives how
  // many entries it took.
  int TakeIds(const std::vector<std::string_view>& ids, const tagSIMPORTLISTDATA* replacement = nullptr);

 private:
  bool InRange(int index) const { return index >= 0 && index < static_cast<int>(entries_.size()); }

  std::vector<tagSIMPORTLISTDATA> entries_;
};

// The keyword history of the search entries: per search kind the words the
// user searched for, with the time of the last use and a use count, kept in
// the profile file History.ini (one section per kind: "HistoryCount", then
// "SearchString<i>", "Date<i>" and "AccessCount<i>" for i from 0).
//
// A kind holds at most ten words once a word is added; a file that holds
// more is loaded whole. The count read from the file is trusted only up to
// kMaxLoadedWords, so a damaged file cannot keep the start-up busy. The
// drop-down order is by use count (highest first), then by date (newest
// first); words compare byte for byte.
//
// Ownership: one object, owned by the palette column. GUI thread only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

inline constexpr int kSearchWordKinds = 10;
inline constexpr std::size_t kMaxWordsPerKind = 10;
inline constexpr int kMaxLoadedWords = 100;
inline constexpr int kImportWordKind = 6;

struct tagSSEARCHSTRING {
  char date[16];              // YYYYMMDDhhmmss
  std::uint16_t accessCount;  // uses
  std::string text;
};

class CSearchStringList {
 public:
  // Loads one section; a missing file or an empty section name leaves the
  // list empty. False when a word below the section's count is missing.
  bool Load(std::string_view path, std::string_view section);
  // Writes HistoryCount and the entries; false when the file cannot be written.
  bool Save() const;
  // Records a use: an equal word counts one more and takes the date; a new
  // word is appended after the oldest one made room. 1, or 0 when a word
  // had to be removed for it.
  int AddEntry(std::string_view date, std::uint16_t count, std::string_view text);
  // Entry index in list order; null outside the list.
  const tagSSEARCHSTRING* GetAt(int index) const;
  int GetCount() const { return static_cast<int>(entries_.size()); }
  void Clear() { entries_.clear(); }

 private:
  std::string path_, section_;
  std::vector<tagSSEARCHSTRING> entries_;
};

// What a drop-down list shows of one kind: the entries in display order and
// the index to select (-1 when the kind is empty).
struct SearchWordChoice {
  std::vector<const tagSSEARCHSTRING*> items;
  int selected = -1;
};

class CSearchStringHistory {
 public:
  // Stores the path and loads every kind; TRUE. A file that does not read
  // whole (a line that is no "key=value", a word missing below a count) is
  // renamed aside (KeptFile) and the words read stay; one that cannot be
  // renamed is never written over.
  int Load(std::string_view path);
  // The name the file last loaded was kept under; empty when none.
  const std::string& KeptFile() const { return keptFile_; }
  // Writes every kind; false when a section could not be written, or the
  // file is held (damaged and not kept aside).
  bool Save() const;
  // Records a use of text now; 0 for a kind outside 0-9 or an empty text.
  int AddString(int kind, std::string_view text);
  // Empties every kind except the import words (kind 6).
  void ClearAll();
  int GetCount(int kind) const;
  const tagSSEARCHSTRING* GetAt(int kind, int index) const;
  // The display order of a kind; the entry shown as selected before stays
  // selected, else the newest one is. Empty for a kind outside 0-9.
  SearchWordChoice OrderForList(int kind, const tagSSEARCHSTRING* previous) const;

  static const char* SectionName(int kind);
  const std::string& Path() const { return path_; }

 private:
  std::string path_;
  std::string keptFile_;
  bool fileHeld_ = false;
  CSearchStringList lists_[kSearchWordKinds];
};

// The result history: the search results the user looked at on the map,
// newest first, at most the maximum count (300 in the program), kept in
// the text file "SearchHistory.dat" (CP932): the count and byte 0x0B,
// then per entry its eight fields each followed by a TAB, and byte 0x0B.
//
// Result kinds: 1 address, 2 facility, 3 MapCode, 4 latitude/longitude,
// 5 postal code, 6 phone directory (only while the phone-directory tabs
// are on); 0 stands for all kinds in the queries.
//
// Saving writes a temporary file and renames it, so a failed save keeps
// the file before it. Ownership: the search palette. GUI thread only.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <string_view>

struct tagSSEARCHHISTORY {
  char timestamp[16];  // YYYYMMDDhhmmss
  std::int16_t kind;
  char name[513];
  char tel[16];
  char zip[9];
  char address[516];
  std::int32_t lon, lat;
};

class CSearchHistory {
 public:
  // folder "" is the per-user data folder.
  void SetFolder(std::string_view folder) { folder_ = folder; }
  void SetMaxCount(int count) { maxCount_ = count; }
  // Kind 6 is accepted only while the phone-directory tabs are on.
  void SetPhoneDirectory(bool on) { phoneDirectory_ = on; }

  // 1 when the file was read (also when empty), 0 when it or its folder is
  // missing or it cannot be read. A file that does not read whole is kept
  // aside (KeptFile) and the entries read from it stay; one that could not
  // be kept aside is never written over.
  int Load();
  // False when nothing could be written.
  bool Save() const;
  // Where the last Load kept a damaged file; empty when it kept none.
  const std::string& KeptFile() const { return keptFile_; }

  // 0 stored; 1 refused (bad kind, missing text, negative position).
  int Add(int kind, const char* name, long lon, long lat);
  int AddFull(int kind, const char* name, const char* tel, const char* zip, const char* address, long lon, long lat);

  int GetCount(int kind) const;
  // Entry n of a kind in list order (kind 0: of the whole list); null when none.
  const tagSSEARCHHISTORY* GetEntry(int kind, int n) const;
  // Removes every entry of a kind (0: all); the number removed.
  int RemoveKind(int kind);
  void Remove(const tagSSEARCHHISTORY* entry);

  std::string FilePath() const;

 private:
  int MaxKind() const { return phoneDirectory_ ? 6 : 5; }

  std::string folder_;
  std::string keptFile_;
  bool fileHeld_ = false;  // a damaged file could not be kept aside
  int maxCount_ = 300;
  bool phoneDirectory_ = true;
  std::list<tagSSEARCHHISTORY> entries_;  // newest first; entries never move in memory
};

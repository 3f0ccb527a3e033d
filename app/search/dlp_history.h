// The history of located GPS phones: for each phone the user located, its
// last positions (at most 10, newest first), kept per user in the text file
// "VORN_DLP_<UniqueID>.dat" (CP932, CR LF line ends) in the per-user data
// folder or a folder set with SetFolder. For each phone in list order the
// file holds "TEL=<number>", the count, and count lines
// "<longitude>,<latitude>,<time>" (milliseconds of arc; the time as the
// service sent it, normally 14 digits YYYYMMDDhhmmss).
//
// Phone numbers are kept and compared cut to 11 bytes, the length of the
// record's field. A user id names the file only when it is 1 to 32
// letters, digits, "_" or "-"; any other id is refused: Load returns 0 and
// Save writes nothing. A record whose count is not 1 to 10 ends the file.
// A file that does not read whole (such a record, a line of no record, a
// position line missing or short, or a file that cannot be read) is kept
// aside under a name of its own before anything can be saved over it; the
// records read from it stay. One that could not be kept aside is never
// written over.
//
// Threading: one object is used by one thread (the GUI thread of the
// program, or the map control's thread).
#pragma once

#include <memory>
#include <string>
#include <vector>

inline constexpr int kDlpMaxPositions = 10;

struct tagSDLPPOINT {
  int lon;        // ms of arc
  int lat;        // ms of arc
  char time[16];  // at most 15 bytes and the terminator
};

struct tagSDLPHISTORY {
  char phone[12];  // at most 11 bytes and the terminator
  int count;       // valid positions, position 0 the newest
  tagSDLPPOINT positions[kDlpMaxPositions];
};
static_assert(sizeof(tagSDLPHISTORY) == 256);

// What the user is told when the history of the file at path could not be
// saved.
std::string PhoneHistoryNotSavedText(const std::string& path);

class CDLPHistory {
 public:
  CDLPHistory();
  virtual ~CDLPHistory();
  CDLPHistory(const CDLPHistory&) = delete;
  CDLPHistory& operator=(const CDLPHistory&) = delete;

  // Stores the folder of the file, adding a separator; null changes
  // nothing, "" returns to the per-user data folder.
  void SetFolder(const char* folder);

  // Puts a new newest position in front of every record of the phone (the
  // oldest of ten drops out), or appends a new record. 0 when phone or
  // time is null, else 1.
  int AddPosition(const char* phone, int lon, int lat, const char* time);
  // Position index (0 the newest) of the last record of the phone; null
  // when the phone is null or unknown or the index is out of range.
  const tagSDLPPOINT* GetPosition(const char* phone, int index) const;
  // Positions kept for the phone (its last record); -1 when unknown or null.
  int GetPositionCount(const char* phone) const;

  int GetCount() const;
  // Record i in list order; null outside 0 .. GetCount() - 1.
  const tagSDLPHISTORY* GetAt(int i) const;

  // Every record of the phone: with keepNewest 1 only its newest position
  // stays, otherwise the record is deleted.
  void Remove(const char* phone, int keepNewest);
  void Clear();

  // Writes the file of the user (through a temporary file). False when it
  // could not be written (a full disk, a folder that refuses it, a damaged
  // file that is held back); true also for a refused id, which names no file.
  bool Save(const char* userId) const;
  // Replaces the records with the file of the user. 1 when the file was
  // opened (also when a damaged record ended the reading), else 0.
  int Load(const char* userId);

  // The file's path for a user id; empty when the id is refused.
  std::string FilePath(const char* userId) const;
  // The user id of the last Load.
  const std::string& UserId() const { return userId_; }
  // Where the last Load kept a damaged file; empty when it kept none.
  const std::string& KeptFile() const { return keptFile_; }

 private:
  std::string userId_;
  std::string folder_;
  std::string keptFile_;
  std::string heldFile_;  // a damaged file that could not be kept aside
  std::vector<std::unique_ptr<tagSDLPHISTORY>> records_;
};

// The engine of the imported-point store: the index "import.idx" and the
// mesh data files under the application data folder, and the searches over
// them (layout in store_files.h and store_index.h).
//
// Threads: the library keeps one engine for the process, shared by every
// CStowen object; the program's GUI thread and the map control's drawing and
// image threads call it. Every operation takes the engine's one lock for its
// whole run.
//
// Processes: every host of the map control opens the same store. A change,
// and the repair on opening, hold the store's change lock across processes,
// and the moment a change replaces files also its commit lock, which every
// reading operation holds shared (store_lock.h; lock order: the engine's
// lock, then the store's). Every operation first follows the index file
// when another process has written it since, and the searches take only
// the records the index lists, so a reader sees committed changes only.
// Every wait for another process has a limit: an operation that cannot
// have the lock in time returns kErrInUse. Blocks handed out by pointer (the keyword result and the file
// name table) stay valid until the next operation that drops result blocks
// (any search but the rectangle search, GetOrigFileList, ClearInfo,
// Terminate, Initialize): their caller reads them before giving control back.
// The rectangle search leaves the engine's blocks and the announced header
// alone, so a drawing thread cannot pull them from under the GUI thread.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <unordered_map>
#include <vector>

#include "importstore/record_map.h"
#include "importstore/stowen_records.h"
#include "importstore/store_index.h"
#include "importstore/store_lock.h"
#include "platform/draw/geometry_types.h"
#include "platform/fs/fs.h"

namespace stowen {
class StoreTxn;
}

class CStowenEngine {
 public:
  CStowenEngine();
  ~CStowenEngine();  // runs Terminate
  CStowenEngine(const CStowenEngine&) = delete;
  CStowenEngine& operator=(const CStowenEngine&) = delete;

  long Initialize();
  long Terminate();
  long SetSavePath();
  long SetLimitNum(int limit);
  long SetFileInfo(const tagSHEADERINFO* header);
  long RegistData(tagSREGPOINTDATA* points, int n, int* registered);
  long UpdateData(const char* id, tagSREGPOINTDATA* point);
  long DeleteData(const char* id);
  long DeleteDatas(const char* ids, int n);
  long DeleteDatas(const char* fileName);
  long DeleteExpiredFiles(long now, bool checkZero);
  long GetPointDetails(const char* id, tagSREGPOINTDATA* out);
  long ChangeIcon(const char* id, int icon);
  long GetFileInfo(const char* fileName, tagSHEADERINFO* out);
  long GetOrigFileList(char*** names, int* n);
  long ClearInfo();
  long TakeKeptIndex(char* path, int size);

  long SearchByDate(long from, long to, int* n);
  long SearchByDate(long time, int before, int* n);
  long SearchByOrigFileName(const char* fileName, int* n);
  long GetSearchResult(int index, tagSREGPOINTDATA* out);
  long SearchGenreByKeyword(const char* keywords, int* n, tagSREGGENREDATA** out);
  // The block is allocated with std::malloc; the caller releases it with std::free.
  long SearchByRect(POINT corner1, POINT corner2, tagSREGRECTDATA** out, int* n);

 private:
  enum class Walk { All, DateRange, Keywords };
  struct WalkFilter {
    Walk mode = Walk::All;
    long from = 0, to = 0;
    std::vector<std::string> keywords;
  };

  long DoInitialize();
  long DoSetSavePath();
  // Whether an operation may reach the store's files: 0x2000001 before
  // the first Initialize; the code of the Initialize or SetSavePath that
  // left the store without a save folder or an index it could read (such
  // a store refuses every operation on its files, so nothing is written
  // anywhere else); else 0.
  long Ready() const {
    if (!initialised_) return stowen::kErrNotInit;
    return saveFolder_.empty() ? stowen::kErrSaveFolder : unreadable_;
  }
  // The index as import.idx now holds it: read again when the file has
  // changed since this engine last read or wrote it (another process wrote
  // it), or when the last Initialize could not read it. Only between
  // Initialize and Terminate. False while the index has never been read.
  bool FollowIndex();
  void KeepIndex(stowen::StoreIndex&& index, bool present);
  // Parses the text of import.idx into the index held, noting whether it
  // read whole.
  void TakeIndexText(const std::string& text);
  // Runs a change under the store's lock across processes, after carrying
  // out a change that another writer left in the journal and following the
  // index: 2 when the lock cannot be had.
  template <typename F>
  long Change(F&& f);
  long BeginChange(const stowen::StoreLock& lock);
  // Runs a reading operation under the store's commit lock shared, after
  // following the index: kErrInUse when a commit of another process held
  // it past the lock's limit, 2 when the index was never read.
  template <typename F>
  long Read(F&& f);
  // Under the change lock: carries out, under the commit lock, what a
  // writer that died left to finish (its journal).
  long CarryForward();
  // The mesh of each point the index lists, by id.
  const std::unordered_map<std::string_view, std::int32_t>& Listed();
  bool IsListed(std::string_view id, std::int32_t mesh);
  // Opening after a crash (stowen_repair.cpp): the attachment folder field
  // of each stored record with attachments, by point id.
  struct Kept {
    std::int32_t mesh = -1;    // where the record stays
    bool listed = false;       // an index line names it
    bool attached = false;     // its attachment flag
  };
  using KeptIds = std::unordered_map<std::string, Kept>;
  long RepairOnOpen();
  long RepairRecords(KeptIds& kept);
  void RemoveStagingFolders();
  void MendFileTimes();
  long DoRegist(tagSREGPOINTDATA* points, int n, int* registered);
  // Notes the source time and style line of a file just registered
  // (store_index.h, FileTime), for a rebuild of the index.
  void KeepFileTime(const std::string& name, std::int32_t imported, std::int32_t source, const std::string& style);
  // Where a point's attached files come from: not the temporary folder; a
  // folder there that other points of the registration share; one of its
  // own there.
  enum class TempSource { kNone, kShared, kOwn };
  long TakeAttachments(tagSREGPOINTDATA& rec, std::int32_t primary, stowen::StoreTxn& txn, TempSource from);
  long DoUpdate(const char* id, tagSREGPOINTDATA* point);
  long DoDeleteOne(const char* id);
  long DoDeleteIds(const std::vector<stowen::PointId>& ids);
  long DoDeleteFile(int file);
  long DoExpire(long now);
  long DoRewriteRecord(const char* id, const tagSREGPOINTDATA* replacement, int icon, std::int32_t now);
  long DoDateRange(long from, long to, int* n);
  long DoSearchFile(const char* fileName, int* n);
  long DoSearchKeywords(const char* keywords, int* n, tagSREGGENREDATA** out);
  long DoSearchRect(POINT c1, POINT c2, tagSREGRECTDATA** out, int* n);

  // Checks of the index operations, in order: initialised, id argument,
  // index present, id listed. Fills ref on success.
  long CheckId(const char* id, stowen::PointRef& ref) const;
  // Writes the index (after the staged data files) and keeps it on success.
  long CommitIndex(stowen::StoreTxn& txn, stowen::StoreIndex&& next);
  // Reads the records at the given places of a mesh's data file, in order;
  // from `open` when given (the data file, opened already).
  long ReadSlots(std::int32_t mesh, const std::vector<std::size_t>& places,
                 const std::function<bool(const tagSREGPOINTDATA&)>& take, plat::fs::OpenFile* open = nullptr);
  long ScanDatFiles(const WalkFilter& filter, const std::function<void(const tagSREGPOINTDATA&)>& take);
  bool IndexFileHasText() const;
  void DropBlocks();
  // Runs one operation: a failed allocation becomes code 16.
  template <typename F>
  static long Guarded(F&& f) {
    try {
      return f();
    } catch (const std::bad_alloc&) {
      return stowen::kErrMemory;
    }
  }

  std::mutex mutex_;
  bool initialised_ = false;
  bool open_ = false;  // between Initialize and Terminate: the index follows its file
  long unreadable_ = 0;  // the last Initialize could not read the index: its code
  // The last Initialize could not have the change lock: the repair on
  // opening waits for the first change.
  bool repairPending_ = false;
  // The last Initialize could not have the commit lock to read the index:
  // the first operation that has it reads the index.
  bool indexUnread_ = false;
  std::string saveFolder_;
  // The store names every entry below its save folder itself.
  std::unique_ptr<plat::fs::ExactNames> exactNames_;
  std::string indexPath_;
  tagSHEADERINFO header_{};
  bool haveIndex_ = false;  // the index text is present (import.idx not empty)
  // The index held read whole from its file (store_index.h, ParseIndex):
  // until it does, or a repair has written it again, no change is made.
  bool indexWhole_ = true;
  // The last Initialize made the missing index (an empty one it found is
  // no such index: with records to list it was emptied).
  bool indexMade_ = false;
  std::vector<std::string> kept_;  // damaged files kept aside, not yet taken
  stowen::StoreIndex index_;
  plat::fs::FileStamp indexStamp_;  // of import.idx as index_ holds it
  std::unordered_map<std::string_view, std::int32_t> listed_;  // into index_; made on first use
  bool listedStale_ = true;
  // Where each data file's records lie (record_map.h): the rectangle and
  // date searches read only the records they return.
  stowen::RecordMap records_;
  std::vector<tagSREGPOINTDATA> readBuffer_;  // ReadSlots' spans of records
  int limit_ = 10000;
  std::vector<tagSREGPOINTDATA> dateBlock_;
  int dateCount_ = 0;
  std::vector<tagSREGGENREDATA> genreBlock_;
  std::vector<std::array<char, 261>> nameSlots_;
  std::vector<char*> nameTable_;
};

template <typename F>
long CStowenEngine::Change(F&& f) {
  if (long rc = Ready(); rc != stowen::kOk) return rc;
  return Guarded([&] {
    stowen::StoreLock lock(saveFolder_, stowen::StoreLock::Mode::kChange);
    if (long rc = BeginChange(lock); rc != stowen::kOk) return rc;
    return f();
  });
}

template <typename F>
long CStowenEngine::Read(F&& f) {
  if (long rc = Ready(); rc != stowen::kOk) return rc;
  return Guarded([&] {
    stowen::StoreLock lock(saveFolder_, stowen::StoreLock::Mode::kRead);
    if (lock.TimedOut()) return stowen::kErrInUse;
    if (!FollowIndex()) return stowen::kErrOpen;
    return f();
  });
}

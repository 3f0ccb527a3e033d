// One change of the point store, made all or nothing.
//
// A change stages the new records of every data file it touches, then
// Commit writes them (each file replaced atomically; an emptied file is
// deleted) and after them the index. Records that only join a data file are
// appended to it instead, before anything else is written and flushed to
// disk before the index that lists them: until that index is written they
// are records no index line names, which the change's note (Prepare) has
// cut when its writer dies first (and a failed change cuts off again at
// once). A change of more than one file writes each file's new content
// once, into a temporary file beside it, on disk before the change's
// journal (store_journal.h), which names those files; the renames over the
// files follow it, so a crash part-way is carried forward when the store
// next opens. When a write fails before any file is replaced, the
// attachment folders made for the change are removed and the temporary
// files go, so a failed change leaves no record without an index line and
// loses no point; once a file has been replaced, the journal stays (with
// the temporary files, the appended records and the new folders) and the
// change is carried forward by the next change or opening. Folders of
// removed points leave only after the index is written, out of the commit
// lock: each moves into the store's bin (folder_bin.h) and is deleted there
// away from the change. A point whose folder holds files already gets its
// new files in a folder beside it, which trades places with the old one in
// one rename once the index is written (a move that the journal carries
// too). The files are replaced and the index written under the store's
// commit lock (store_lock.h), so no reader sees them half-way.
//
// Used by one thread at a time (the engine's lock).
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "importstore/record_map.h"
#include "importstore/store_journal.h"
#include "importstore/stowen_records.h"
#include "platform/fs/fs.h"

namespace stowen {

using IdSet = std::unordered_set<std::string_view>;

class RecordMap;

class StoreTxn {
 public:
  // `map`, when given, is kept current with the data files the change writes.
  // `damaged` (when given) learns the copy of each data file kept aside
  // because it ends in a part record, which the change does not carry on.
  explicit StoreTxn(std::string saveFolder, RecordMap* map = nullptr, std::vector<std::string>* damaged = nullptr)
      : save_(std::move(saveFolder)), map_(map), damaged_(damaged) {}
  ~StoreTxn();  // a change never committed is abandoned
  StoreTxn(const StoreTxn&) = delete;
  StoreTxn& operator=(const StoreTxn&) = delete;

  // The records of a mesh's data file as the change will leave them, read
  // on first use (a missing or empty file has none), for the caller to
  // change: the file is written at Commit. 2 when the file exists but
  // cannot be read.
  long Records(std::int32_t mesh, std::vector<tagSREGPOINTDATA>*& out);
  // The same records, only to read: a file read this way alone is left as
  // it is.
  long ReadRecords(std::int32_t mesh, const std::vector<tagSREGPOINTDATA>*& out);
  // Removes the records whose id is in `ids` from a mesh's data file, the
  // others kept in their order. With noteFolders, each removed record's
  // attachment folder is noted for deletion after the commit when it is the
  // point's own folder in the store.
  long RemoveRecords(std::int32_t mesh, const IdSet& ids, bool noteFolders);
  // Adds records at the end of a mesh's data file: staged with the file
  // when the change rewrites it anyway, else appended at Commit. The
  // records are not copied: they must outlive the Commit.
  long Append(std::int32_t mesh, const tagSREGPOINTDATA* records, std::size_t n);

  // Notes the change on disk before it makes anything there that only its
  // commit makes part of the store (store_journal.h, PendingChange): the
  // data files its records may be appended to, the point folders it will
  // make, and the index text its Commit writes. A change that appends
  // records or makes folders calls it first; the note goes once the change
  // is committed or undone.
  long Prepare(std::string_view indexText, const std::vector<std::int32_t>& meshes, std::vector<std::string> folders);

  // Files were written for this change without their flush: Commit
  // flushes them, all at once, before its commit point.
  void NoteUnflushedFiles() { deferredFlush_ = true; }

  // An attachment folder made for this change: removed on failure.
  void NoteCreatedFolder(std::string folder) { created_.push_back(std::move(folder)); }
  // A point's folder whose new files wait in its staging folder
  // (StagingFolderPath, noted as made for the change): they replace the
  // folder's files once the change is written.
  void NoteFolderSwap(std::string folder) { swaps_.push_back(std::move(folder)); }
  // A folder to delete once the change is written.
  void NoteFolderToDelete(std::string folder);
  // Drops a folder from the deletions noted so far. A change keeps the
  // folders of many points at once: each call costs the same, whatever the
  // number of deletions.
  void KeepFolder(const std::string& folder);

  // Writes the data files and then (when indexText is given) the index
  // "import.idx" of the save folder. On failure everything is undone and
  // the code returned: 4 for a failed write, 0x2000004 for a data file that
  // cannot be deleted, kErrInUse when the store's commit lock
  // (store_lock.h) could not be had in time, 2 when its lock file cannot be
  // opened (when a file was replaced already, the journal carries the
  // change forward later instead, see above). The caller holds the change
  // lock.
  long Commit(const std::string* indexText);
  // Deletes the noted folders that are still there (a committed change
  // moved the others out already); false when one of them could not be
  // deleted.
  bool DeleteNotedFolders();

 private:
  struct Staged {
    std::string path;
    bool existed = false;
    // The file ends in a part record, which is not carried on: written
    // again even when its records stay as they are.
    bool partRecord = false;
    // The records may differ from the file's: it is written at Commit.
    bool changed = false;
    std::vector<tagSREGPOINTDATA> records;
    // Records left where they are: the file's kept records are not read
    // but copied from the data file (runs of places in `keep`, their slots in
    // `keptSlots`), followed by the records appended (`tail`), when the
    // file is written. Read into `records` on first need otherwise.
    bool streamed = false;
    plat::fs::FileStamp sourceStamp;  // of the file the kept ranges are in
    std::vector<std::pair<std::size_t, std::size_t>> keep;  // first place, count
    std::vector<RecordSlot> keptSlots;
    std::vector<std::pair<const tagSREGPOINTDATA*, std::size_t>> tail;
    std::size_t tailCount = 0;
  };
  struct Appending {
    std::vector<std::pair<const tagSREGPOINTDATA*, std::size_t>> parts;
    std::int64_t oldSize = 0;
    bool created = false;
    bool written = false;
    plat::fs::FileStamp before, after;
  };
  // One file the commit writes or deletes: a journal entry, and for a
  // journaled write the temporary file that holds its new content.
  struct Step {
    Staged* staged = nullptr;  // null: the index
    JournalEntry entry;
    std::string temp;  // the temporary file's name; empty: none
  };
  // Lists the files the commit writes and, for a journaled change, writes
  // their new content to temporary files (flushed unless the file system's
  // one flush before the commit takes them).
  long PlanSteps(const std::string* indexText);
  // The staged records of a mesh's data file, read on first use.
  long Stage(std::int32_t mesh, Staged*& out);
  // Removes records from a file not staged yet without reading them all:
  // the record map tells each record's id. False (nothing done) when the
  // map cannot answer for the file as it is.
  bool RemoveStreamed(std::int32_t mesh, const IdSet& ids, bool noteFolders);
  // Keeps a copy of a data file that ends in a part record before the
  // change writes it without it (changedInPlace: cut and appended to where
  // it is, not replaced); false when no copy could be made.
  bool KeepDamagedAside(const std::string& path, bool changedInPlace = false);
  // Opens a streamed file's data file to copy its kept ranges; false when
  // it is no longer the file they were taken from.
  static bool OpenSource(const Staged& s, plat::fs::OpenFile& file);
  // Reads a streamed file's records into its staged records.
  long Materialize(Staged& s);
  // Writes a streamed file's new content into its temporary file; one
  // still to be flushed joins `unflushed`.
  bool WriteStreamed(Step& step, std::vector<plat::fs::OpenFile>& unflushed);
  static std::size_t Count(const Staged& s) {
    return s.streamed ? s.keptSlots.size() + s.tailCount : s.records.size();
  }
  // Whether Commit writes (or deletes) the file.
  static bool Writes(const Staged& s) { return !s.existed || s.changed || s.partRecord; }
  long CommitFiles(int& applied);
  // Removes the temporary files not renamed yet.
  void DropTemps();
  long WriteAppends();
  bool UndoAppends();
  void NoteInMap();
  // True when every appended record is cut off again.
  bool UndoAppendsDone();
  void DropNote();
  void Abandon();  // removes the folders made for the change
  // Takes the kept folders (KeepFolder) out of the deletions.
  void DropKeptFolders();
  // After the commit: the noted folders leave the store.
  void RemoveNotedFolders();

  std::string save_;
  RecordMap* map_ = nullptr;
  std::vector<std::string>* damaged_ = nullptr;
  std::map<std::int32_t, Staged> files_;  // by mesh code: written in that order
  std::map<std::int32_t, Appending> appends_;
  std::vector<Step> steps_;
  bool journaled_ = false;
  std::vector<std::string> created_;
  std::vector<std::string> swaps_;
  std::vector<std::string> toDelete_;
  std::unordered_set<std::string> kept_;  // NormalizePath of folders kept since their last note
  bool noted_ = false;  // the change's note is on disk
  bool deferredFlush_ = false;
  bool committed_ = false;
  bool carriedForward_ = false;  // failed, and left to its journal
  bool journalToRemove_ = false;  // committed: the journal goes once the noted folders are gone
};

// Test hook: with n >= 0, the file writes of a change fail from the
// (n + 1)-th on, as on a disk that stops taking writes; -1 turns it off.
void SetFailStepsAfterForTest(int n);

}  // namespace stowen

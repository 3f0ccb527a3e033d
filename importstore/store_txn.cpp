#include "importstore/store_txn.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <optional>
#include <cstring>
#include <new>
#include <set>
#include <string_view>

#include "importstore/folder_bin.h"
#include "importstore/folder_helpers.h"
#include "importstore/record_map.h"
#include "importstore/store_files.h"
#include "importstore/store_journal.h"
#include "importstore/store_lock.h"
#include "platform/fs/fs.h"
#include "platform/fs/unflushed_write.h"

namespace stowen {
namespace {

std::string_view Bytes(const std::vector<tagSREGPOINTDATA>& records) {
  return {reinterpret_cast<const char*>(records.data()), records.size() * kRecordSize};
}

std::atomic<int> g_failStepsAfter{-1};

// Files a change holds open at once while their writes reach the disk: a
// change of many meshes flushes them in groups, within any descriptor limit.
constexpr std::size_t kOpenAtMost = 64;

// Flushes the files held for it and lets them go.
bool SyncAndClose(std::vector<plat::fs::OpenFile>& unflushed) {
  bool ok = true;
  for (plat::fs::OpenFile& f : unflushed) ok = f.SyncData() && ok;
  unflushed.clear();
  return ok;
}

}  // namespace

void SetFailStepsAfterForTest(int n) { g_failStepsAfter.store(n); }

// The file is read straight into the records, once: what the change keeps
// of it is then moved within that one copy.
long StoreTxn::Stage(std::int32_t mesh, Staged*& out) {
  auto it = files_.find(mesh);
  if (it != files_.end() && it->second.streamed)
    if (long rc = Materialize(it->second); rc != kOk) return rc;
  if (it == files_.end()) {
    // Records waiting to be appended join the staged content instead.
    std::vector<std::pair<const tagSREGPOINTDATA*, std::size_t>> pending;
    if (auto a = appends_.find(mesh); a != appends_.end()) {
      pending = std::move(a->second.parts);
      appends_.erase(a);
    }
    Staged s;
    s.path = DataFilePath(save_, mesh);
    s.existed = plat::fs::Exists(s.path);
    if (s.existed) {
      plat::fs::OpenFile file;
      const std::int64_t size = file.OpenRead(s.path) ? file.Size() : -1;
      if (size < 0) return kErrOpen;
      // Whole records only: a part record at the end is not carried on.
      const std::size_t count = static_cast<std::size_t>(size) / kRecordSize;
      s.partRecord = static_cast<std::size_t>(size) % kRecordSize != 0;
      if (s.partRecord && !KeepDamagedAside(s.path)) return kErrWrite;
      s.records.resize(count);
      if (count > 0 && !file.ReadAt(0, s.records.data(), count * kRecordSize)) return kErrOpen;
    }
    for (const auto& [records, n] : pending) s.records.insert(s.records.end(), records, records + n);
    s.changed = !pending.empty();
    it = files_.emplace(mesh, std::move(s)).first;
  }
  out = &it->second;
  return kOk;
}

long StoreTxn::Records(std::int32_t mesh, std::vector<tagSREGPOINTDATA>*& out) {
  Staged* s = nullptr;
  if (long rc = Stage(mesh, s); rc != kOk) return rc;
  s->changed = true;
  out = &s->records;
  return kOk;
}

long StoreTxn::ReadRecords(std::int32_t mesh, const std::vector<tagSREGPOINTDATA>*& out) {
  Staged* s = nullptr;
  if (long rc = Stage(mesh, s); rc != kOk) return rc;
  out = &s->records;
  return kOk;
}

long StoreTxn::Append(std::int32_t mesh, const tagSREGPOINTDATA* records, std::size_t n) {
  if (n == 0) return kOk;
  if (auto it = files_.find(mesh); it != files_.end()) {
    Staged& s = it->second;
    if (s.streamed) {
      s.tail.push_back({records, n});
      s.tailCount += n;
    } else {
      s.records.insert(s.records.end(), records, records + n);
    }
    s.changed = true;
    return kOk;
  }
  appends_[mesh].parts.push_back({records, n});
  return kOk;
}

// Appends the waiting records. They must be on disk before the index that
// names them (a process kill alone would not need it, a power loss does).
// They go to the disk straight from memory, past the page cache (a copy
// there would only wait to be written out); the flushes after the last file
// then commit the new sizes, which the file system does together. The
// folders of new files are flushed once each, after the data. On failure
// what was appended is cut off again.
long StoreTxn::WriteAppends() {
  // Records no note names would look like user data to the next opening.
  if (!appends_.empty() && !noted_) return kErrWrite;
  std::vector<plat::fs::OpenFile> unflushed;
  auto flush = [&] {
    // With files of the change already waiting for the one flush of the
    // file system before the commit, that flush takes these too.
    if (!deferredFlush_) return SyncAndClose(unflushed);
    unflushed.clear();
    return true;
  };
  std::set<std::string> folders;
  for (auto& [mesh, a] : appends_) {
    const std::string path = DataFilePath(save_, mesh);
    plat::fs::OpenFile file;
    if (!file.OpenAppend(path, &a.created) || !file.Stamp(a.before)) {
      if (a.created) plat::fs::RemoveFile(path);
      return kErrWrite;
    }
    // A part record at the end (a write cut short outside the store) is
    // no record: the new ones start on a whole record.
    a.oldSize = a.before.size;
    a.written = true;
    const std::int64_t whole = a.oldSize / static_cast<std::int64_t>(kRecordSize) * kRecordSize;
    bool ok = whole == a.oldSize;
    if (!ok) {
      // A copy is told only when the file it keeps was cut: a cut refused
      // leaves the file as it was, and the copy is made (the same one)
      // again by the change that cuts it.
      const std::size_t told = damaged_ != nullptr ? damaged_->size() : 0;
      ok = KeepDamagedAside(path, true) && file.Truncate(whole);
      if (!ok && damaged_ != nullptr) damaged_->resize(told);
    }
    for (const auto& [records, n] : a.parts) ok = ok && file.AppendDirect(records, n * kRecordSize);
    ok = ok && file.Stamp(a.after);
    if (!ok) return kErrWrite;
    file.StartWriteBack();  // what went through the page cache instead
    if (a.created) folders.insert(MeshFolderPath(save_, PrimaryMesh(mesh)));
    unflushed.push_back(std::move(file));
    if (unflushed.size() == kOpenAtMost && !flush()) return kErrWrite;
  }
  if (!flush()) return kErrWrite;
  if (deferredFlush_) return kOk;  // the one flush of the file system after them takes the folders too
  for (const std::string& folder : folders) plat::fs::SyncFolder(folder);
  if (!folders.empty()) plat::fs::SyncFolder(save_);  // a new mesh folder
  return kOk;
}

bool StoreTxn::UndoAppends() {
  bool ok = true;
  for (auto& [mesh, a] : appends_) {
    if (!a.written) continue;
    const std::string path = DataFilePath(save_, mesh);
    if (a.created) {
      ok = plat::fs::RemoveFile(path) && ok;
    } else {
      plat::fs::OpenFile file;
      ok = file.OpenAppend(path) && file.Truncate(a.oldSize) && ok;
    }
    a.written = false;
    if (map_) map_->Forget(mesh);
  }
  return ok;
}

long StoreTxn::Prepare(std::string_view indexText, const std::vector<std::int32_t>& meshes,
                       std::vector<std::string> folders) {
  PendingChange change = PendingFor(indexText);
  for (std::int32_t mesh : meshes) {
    const std::string path = DataFilePath(save_, mesh);
    change.files.push_back({mesh, plat::fs::Exists(path) ? plat::fs::FileSize(path) : -1});
  }
  change.folders = std::move(folders);
  if (!plat::fs::WriteFileAtomic(PendingPath(save_), EncodePending(change))) return kErrWrite;
  noted_ = true;
  return kOk;
}

void StoreTxn::DropNote() {
  if (noted_ && plat::fs::RemoveFile(PendingPath(save_))) noted_ = false;
}

// The map follows the files the change wrote.
void StoreTxn::NoteInMap() {
  if (!map_) return;
  for (auto& [mesh, s] : files_) {
    if (!Writes(s)) continue;
    if (!s.streamed) {
      map_->Replaced(save_, mesh, s.records);
      continue;
    }
    std::vector<RecordSlot> slots = std::move(s.keptSlots);
    slots.reserve(slots.size() + s.tailCount);
    for (const auto& [part, n] : s.tail)
      for (std::size_t i = 0; i < n; ++i) slots.push_back(SlotOf(part[i]));
    map_->Replaced(save_, mesh, std::move(slots));
  }
  for (auto& [mesh, a] : appends_) {
    if (a.parts.size() == 1) {
      map_->Appended(mesh, a.before, a.after, a.parts[0].first, a.parts[0].second);
    } else {
      map_->Forget(mesh);
    }
  }
}

long StoreTxn::RemoveRecords(std::int32_t mesh, const IdSet& ids, bool noteFolders) {
  if (!files_.contains(mesh) && RemoveStreamed(mesh, ids, noteFolders)) return kOk;
  Staged* staged = nullptr;
  if (long rc = Stage(mesh, staged); rc != kOk) return rc;
  std::vector<tagSREGPOINTDATA>* records = &staged->records;
  auto kept = records->begin();
  for (auto it = records->begin(); it != records->end(); ++it) {
    std::string_view id = RecordId(*it);
    if (!ids.contains(id)) {
      if (kept != it) *kept = *it;
      ++kept;
      continue;
    }
    std::string_view folder(it->attachFolder, ::strnlen(it->attachFolder, sizeof it->attachFolder));
    if (noteFolders && !folder.empty() && IsOwnAttachFolder(save_, folder, id)) NoteFolderToDelete(std::string(folder));
  }
  if (kept != records->end()) staged->changed = true;
  records->erase(kept, records->end());
  return kOk;
}

// A big file of which a change removes some records is written from the
// kept byte ranges of the file itself: none of its records pass through
// this process, only the ids the record map holds and the folder fields of
// the records that go.
bool StoreTxn::RemoveStreamed(std::int32_t mesh, const IdSet& ids, bool noteFolders) {
  if (!map_) return false;
  plat::fs::OpenFile file;
  const MeshRecords* known = nullptr;
  if (map_->GetOpen(save_, mesh, known, file) != kOk || !known) return false;
  const std::string path = DataFilePath(save_, mesh);
  plat::fs::FileStamp stamp;
  if (!file.IsOpen() && !file.OpenRead(path)) return false;
  // The map answers for this very content, or the records are read.
  if (!file.Stamp(stamp) || stamp != known->stamp ||
      known->slots.size() != static_cast<std::size_t>(stamp.size) / kRecordSize)
    return false;
  if (static_cast<std::size_t>(stamp.size) % kRecordSize != 0) return false;  // read whole, and kept aside first
  Staged s;
  s.path = path;
  s.existed = true;
  s.streamed = true;
  std::vector<std::size_t> removed;
  for (std::size_t i = 0; i < known->slots.size(); ++i) {
    const PointId& id = known->slots[i].id;
    if (ids.contains(std::string_view(id.data(), ::strnlen(id.data(), id.size())))) {
      removed.push_back(i);
      continue;
    }
    if (!s.keep.empty() && s.keep.back().first + s.keep.back().second == i)
      ++s.keep.back().second;
    else
      s.keep.push_back({i, 1});
    s.keptSlots.push_back(known->slots[i]);
  }
  std::vector<std::string> folders;
  if (noteFolders) {
    char field[sizeof tagSREGPOINTDATA::attachFolder];
    for (std::size_t i : removed) {
      const std::int64_t at = static_cast<std::int64_t>(i * kRecordSize + offsetof(tagSREGPOINTDATA, attachFolder));
      if (!file.ReadAt(at, field, sizeof field)) return false;
      const std::string_view folder(field, ::strnlen(field, sizeof field));
      const PointId& id = known->slots[i].id;
      if (!folder.empty() && IsOwnAttachFolder(save_, folder, std::string_view(id.data(), ::strnlen(id.data(), id.size()))))
        folders.emplace_back(folder);
    }
  }
  // Records waiting to be appended follow the kept ones.
  if (auto a = appends_.find(mesh); a != appends_.end()) {
    for (const auto& part : a->second.parts) s.tailCount += part.second;
    s.tail = std::move(a->second.parts);
    appends_.erase(a);
  }
  s.changed = !removed.empty() || s.tailCount > 0;
  s.sourceStamp = stamp;  // opened again when written: a change of many meshes holds no descriptor each
  files_.emplace(mesh, std::move(s));
  for (std::string& folder : folders) NoteFolderToDelete(std::move(folder));
  return true;
}

bool StoreTxn::KeepDamagedAside(const std::string& path, bool changedInPlace) {
  if (!damaged_) return true;
  const std::string copy = plat::fs::KeepCopyAside(path, changedInPlace);
  if (copy.empty()) return false;
  if (std::find(damaged_->begin(), damaged_->end(), copy) == damaged_->end()) damaged_->push_back(copy);
  return true;
}

bool StoreTxn::OpenSource(const Staged& s, plat::fs::OpenFile& file) {
  // Nothing else writes the store during a change; a file that is not the
  // one the kept ranges were taken from is not copied from.
  plat::fs::FileStamp now;
  return file.OpenRead(s.path) && file.Stamp(now) && now == s.sourceStamp;
}

long StoreTxn::Materialize(Staged& s) {
  std::vector<tagSREGPOINTDATA> records(Count(s));
  plat::fs::OpenFile source;
  if (!s.keep.empty() && !OpenSource(s, source)) return kErrOpen;
  std::size_t at = 0;
  for (const auto& [first, n] : s.keep) {
    if (!source.ReadAt(static_cast<std::int64_t>(first * kRecordSize), records.data() + at, n * kRecordSize))
      return kErrOpen;
    at += n;
  }
  for (const auto& [part, n] : s.tail) {
    std::copy(part, part + n, records.begin() + static_cast<std::ptrdiff_t>(at));
    at += n;
  }
  s.records = std::move(records);
  s.streamed = false;
  s.keep.clear();
  s.keptSlots.clear();
  s.tail.clear();
  s.tailCount = 0;
  return kOk;
}

bool StoreTxn::WriteStreamed(Step& step, std::vector<plat::fs::OpenFile>& unflushed) {
  const Staged& s = *step.staged;
  plat::fs::OpenFile source;
  if (!s.keep.empty() && !OpenSource(s, source)) return false;
  step.temp = plat::fs::WriteTemporaryBeside(s.path, {}, false);
  if (step.temp.empty()) return false;
  plat::fs::OpenFile file;
  if (!file.OpenAppend(plat::fs::Join(plat::fs::DirName(s.path), step.temp))) return false;
  for (const auto& [first, n] : s.keep)
    if (!file.AppendCopyOf(source, static_cast<std::int64_t>(first * kRecordSize),
                           static_cast<std::int64_t>(n * kRecordSize)))
      return false;
  for (const auto& [part, n] : s.tail)
    if (!file.Append(part, n * kRecordSize)) return false;
  // Without the one flush of the file system before the commit, on disk
  // before the journal or the rename that makes it the file: its write to
  // disk starts now, the caller waits for it with the others'.
  if (!deferredFlush_) {
    file.StartWriteBack();
    unflushed.push_back(std::move(file));
    if (unflushed.size() == kOpenAtMost) return SyncAndClose(unflushed);
  }
  return true;
}

void StoreTxn::NoteFolderToDelete(std::string folder) {
  if (!kept_.empty()) kept_.erase(NormalizePath(folder));
  toDelete_.push_back(std::move(folder));
}

void StoreTxn::KeepFolder(const std::string& folder) { kept_.insert(NormalizePath(folder)); }

void StoreTxn::DropKeptFolders() {
  if (kept_.empty()) return;
  std::erase_if(toDelete_, [&](const std::string& f) { return kept_.contains(NormalizePath(f)); });
  kept_.clear();
}

StoreTxn::~StoreTxn() {
  if (!committed_) Abandon();
}

long StoreTxn::Commit(const std::string* indexText) {
  DropKeptFolders();
  int applied = 0;
  // Readers keep out while files are replaced.
  std::optional<StoreLock> commit;
  try {
    long rc = PlanSteps(indexText);
    if (rc == kOk) rc = WriteAppends();
    // The attached files and the new contents the change wrote, on disk
    // before the journal or the index that makes them the store's: one
    // flush for all of them.
    if (rc == kOk && deferredFlush_ && !plat::fs::SyncFileSystem(save_)) rc = kErrWrite;
    if (rc == kOk) {
      commit.emplace(save_, StoreLock::Mode::kCommit);
      rc = commit->Held() ? CommitFiles(applied) : commit->TimedOut() ? kErrInUse : kErrOpen;
    }
    committed_ = rc == kOk;
    if (rc == kOk) {
      commit.reset();  // readers go on while the removed points' folders go
      NoteInMap();
      DropNote();
      try {
        RemoveNotedFolders();
      } catch (const std::bad_alloc&) {
        // The change is committed: its journal stays and carries the
        // removal out when the store is next changed or opened.
      }
    } else if (carriedForward_) {
      // What the journal needs stays: the temporary files, the appended
      // records, the new folders and the note.
      created_.clear();
      if (map_) map_->Clear();
    } else {
      DropTemps();
      if (!UndoAppends()) carriedForward_ = true;  // the note has them cut when the store next opens
      if (map_)
        for (const auto& [mesh, s] : files_) map_->Forget(mesh);
    }
    return rc;
  } catch (...) {  // out of memory half-way: undo what was not written yet, then report it
    if (applied == 0 && (!journaled_ || !plat::fs::Exists(JournalPath(save_)) ||
                         plat::fs::RemoveFile(JournalPath(save_)))) {
      DropTemps();
      if (!UndoAppends()) carriedForward_ = true;
    } else {
      carriedForward_ = true;  // the journal finishes the change
      created_.clear();
    }
    if (map_) map_->Clear();
    throw;
  }
}

long StoreTxn::PlanSteps(const std::string* indexText) {
  // The files that change: new content first, emptied files after it, the
  // index last (a failure at the first of them finds nothing changed).
  steps_.clear();
  for (int pass = 0; pass < 2; ++pass) {
    for (auto& [mesh, s] : files_) {
      const bool empty = Count(s) == 0;
      if (!Writes(s) || empty != (pass == 1)) continue;
      if (empty && !s.existed) continue;
      steps_.push_back({&s, {empty ? 'D' : 'W', mesh, s.streamed ? std::string_view() : Bytes(s.records)}, {}});
    }
  }
  if (indexText) steps_.push_back({nullptr, {'W', -1, *indexText}, {}});
  journaled_ = steps_.size() > 1 || !toDelete_.empty() || !swaps_.empty();
  // Each new content goes to disk once: into a temporary file beside its
  // file, which the journal names. Without the file system's one flush
  // before the commit, each is flushed as it is written. A file written
  // from its kept byte ranges always goes through its temporary file.
  std::vector<plat::fs::OpenFile> unflushed;
  for (Step& step : steps_) {
    if (step.entry.kind != 'W') continue;
    const bool streamed = step.staged && step.staged->streamed;
    if (!journaled_ && !streamed) continue;
    if (streamed) {
      if (!WriteStreamed(step, unflushed)) return kErrWrite;  // the caller removes the temporary files
      continue;
    }
    const std::string target = JournalTargetPath(save_, step.entry.mesh);
    if (step.entry.mesh >= 0 && !plat::fs::MakeDirectories(MeshFolderPath(save_, PrimaryMesh(step.entry.mesh))))
      return kErrWrite;
    if (step.entry.mesh < 0 || deferredFlush_) {
      step.temp = plat::fs::WriteTemporaryBeside(target, step.entry.data, !deferredFlush_);
      if (step.temp.empty()) return kErrWrite;
      continue;
    }
    // A data file's new content that is flushed on its own goes to the disk
    // straight from memory, past the page cache, as appended records do: a
    // copy there would only wait for the flush. (The one flush of the file
    // system takes the page cache's copies together instead.)
    step.temp = plat::fs::WriteTemporaryBeside(target, {}, false);
    if (step.temp.empty()) return kErrWrite;
    plat::fs::OpenFile file;
    if (!file.OpenAppend(plat::fs::Join(plat::fs::DirName(target), step.temp)) ||
        !file.AppendDirect(step.entry.data.data(), step.entry.data.size()) || !file.SyncData())
      return kErrWrite;  // the caller removes the temporary files
  }
  return SyncAndClose(unflushed) ? kOk : kErrWrite;
}

void StoreTxn::DropTemps() {
  for (Step& step : steps_) {
    if (step.temp.empty()) continue;
    const std::string target = JournalTargetPath(save_, step.entry.mesh);
    plat::fs::RemoveFile(plat::fs::Join(plat::fs::DirName(target), step.temp));
    step.temp.clear();
  }
}

long StoreTxn::CommitFiles(int& applied) {
  // A change of more than one file is written to the journal first: from
  // then on a crash is carried forward when the store next opens. A journal
  // left over from a change whose removal failed must not outlive it.
  const std::string journal = JournalPath(save_);
  std::vector<JournalEntry> entries;
  for (const Step& step : steps_)
    entries.push_back(step.temp.empty() ? step.entry : JournalEntry{'R', step.entry.mesh, step.temp});
  if (journaled_) {
    for (const std::string& folder : swaps_) entries.push_back({'M', 0, folder});
    for (const std::string& folder : toDelete_) entries.push_back({'F', 0, folder});
    if (!plat::fs::WriteFileAtomic(journal, EncodeJournal(entries))) return kErrWrite;
  } else if (plat::fs::Exists(journal) && !plat::fs::RemoveFile(journal)) {
    return kErrWrite;
  }

  long result = kOk;
  std::set<std::string> folders;  // of the files renamed
  for (std::size_t i = 0; i < steps_.size(); ++i) {
    const int failAfter = g_failStepsAfter.load();
    if ((failAfter >= 0 && applied >= failAfter) || !ApplyJournalEntry(save_, entries[i])) {
      result = steps_[i].entry.kind == 'D' ? kErrDelete : kErrWrite;
      break;
    }
    ++applied;
    if (!steps_[i].temp.empty()) {
      steps_[i].temp.clear();
      folders.insert(std::string(plat::fs::DirName(JournalTargetPath(save_, steps_[i].entry.mesh))));
    }
  }
  if (result != kOk) {
    // Nothing replaced yet: the change goes as if it had not begun (the
    // caller removes the temporary files). Else the store now holds
    // neither state, and only the journal can make it whole, by carrying
    // the change out when the store is next changed or opened.
    if (applied > 0 || (journaled_ && !plat::fs::RemoveFile(journal))) carriedForward_ = true;
    return result;
  }
  // The renames on disk before the journal can go.
  for (const std::string& folder : folders) plat::fs::SyncFolder(folder);
  // The index is written: the new files take their folders' places. A
  // folder that cannot take its new files leaves the journal for the next
  // change or opening to finish. The folders of removed points go once the
  // commit lock is let go (RemoveNotedFolders), and the journal after them.
  bool done = true;
  for (const std::string& folder : swaps_) done = ApplyJournalEntry(save_, {'M', 0, folder}) && done;
  journalToRemove_ = journaled_ && done;
  return kOk;
}

// The folders of removed points leave the store: each moves into the bin in
// one rename (folder_bin.h), where a thread of its own deletes it; one that
// cannot move is deleted here. Until the journal goes, a kill carries their
// removal out when the store next opens.
void StoreTxn::RemoveNotedFolders() {
  DropKeptFolders();
  BinFolder bin(save_);
  std::vector<std::string> left;
  for (const std::string& folder : toDelete_) {
    const std::string_view path = WithoutFinalSeparators(folder);
    const std::size_t sep = path.find_last_of("/\\");
    const std::string_view id = sep == std::string_view::npos ? path : path.substr(sep + 1);
    if (!IsOwnAttachFolder(save_, path, id)) continue;  // only a point's own folder in the store
    if (bin.MoveIn(std::string(path), id) || !pn::folders::PathExists(path)) continue;
    pn::folders::RemoveFolderTree(path);
    if (pn::folders::PathExists(path)) left.push_back(folder);
  }
  bin.Discard();
  toDelete_ = std::move(left);
  if (journalToRemove_) plat::fs::RemoveFile(JournalPath(save_));
  journalToRemove_ = false;
}

void StoreTxn::Abandon() {
  bool gone = true;
  for (const std::string& folder : created_) {
    pn::folders::RemoveFolderTree(folder);
    gone = !pn::folders::PathExists(folder) && gone;
  }
  created_.clear();
  toDelete_.clear();
  kept_.clear();
  if (!carriedForward_) DropTemps();
  // What the note names is gone again, unless something could not be
  // undone: then it stays for the next opening or change to settle.
  if (gone && !carriedForward_) DropNote();
}

bool StoreTxn::DeleteNotedFolders() {
  // After a commit, only the folders that could not go then are left.
  DropKeptFolders();
  bool ok = true;
  for (const std::string& folder : toDelete_) {
    if (!pn::folders::PathExists(folder)) continue;
    pn::folders::RemoveFolderTree(folder);
    if (pn::folders::PathExists(folder)) ok = false;
  }
  toDelete_.clear();
  return ok;
}

}  // namespace stowen

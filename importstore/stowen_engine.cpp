// The engine's life cycle, its announced header and the per-point and
// per-file lookups. Registration, updates and deletion are in
// stowen_write.cpp and stowen_delete.cpp, the searches in stowen_search.cpp
// and stowen_rect.cpp.
#include "importstore/stowen_engine.h"

#include <chrono>
#include <cstring>
#include <ctime>
#include <optional>

#include "importstore/folder_bin.h"
#include "importstore/folder_helpers.h"
#include "importstore/store_files.h"
#include "importstore/store_journal.h"
#include "importstore/store_lock.h"
#include "importstore/store_txn.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

using namespace stowen;

CStowenEngine::CStowenEngine() = default;

CStowenEngine::~CStowenEngine() { Terminate(); }

long CStowenEngine::Initialize() {
  std::lock_guard<std::mutex> lock(mutex_);
  return Guarded([&] { return DoInitialize(); });
}

long CStowenEngine::DoInitialize() {
  initialised_ = true;
  open_ = false;
  unreadable_ = 0;
  dateBlock_ = {};
  dateCount_ = 0;
  nameSlots_ = {};
  nameTable_ = {};
  header_ = {};
  KeepIndex({}, false);
  indexWhole_ = true;
  records_.Clear();
  limit_ = 10000;
  if (long rc = DoSetSavePath(); rc != kOk) return rc;
  // Opening the store repairs what a killed process left, under the
  // store's change lock, so that no live writer of another process is in
  // the middle of a change: a change that reached its journal is carried
  // out (from the temporary files the journal names), then the temporary
  // files go. A store without a lock file (the
  // user cannot write it) is read as it is. When another process keeps the
  // lock past its limit (a stopped one), the store is read as it is,
  // under the commit lock, the repair waits for the first change, and the
  // caller hears kErrInUse; when that process holds the commit lock too,
  // the index is read by the first operation that has it. One wait covers
  // both locks. What a writer that died made before its commit point goes
  // by its note (store_journal.h); nothing else is taken away.
  const auto deadline = std::chrono::steady_clock::now() + LockWait();
  StoreLock lock(saveFolder_, StoreLock::Mode::kChange, deadline);
  long result = kOk;
  repairPending_ = false;
  indexUnread_ = false;
  if (lock.Held()) {
    if (long rc = CarryForward(); rc != kOk) {
      if (rc == kErrInUse) {  // the first change carries it out
        repairPending_ = indexUnread_ = open_ = true;
        return rc;
      }
      unreadable_ = rc;
      return rc;
    }
    RemoveStoreTemps(saveFolder_);
    EmptyBin(saveFolder_);  // what a process that ended left to delete
  } else if (lock.TimedOut()) {
    result = kErrInUse;
    repairPending_ = true;
  }
  {
    std::optional<StoreLock> reading;
    if (!lock.Held()) reading.emplace(saveFolder_, StoreLock::Mode::kRead, deadline);
    if (reading && reading->TimedOut()) {
      indexUnread_ = true;
      open_ = true;
      return kErrInUse;
    }
    std::string text;
    bool read = true;
    indexMade_ = false;
    if (!plat::fs::Exists(indexPath_)) {
      // Only the holder of the change lock makes the missing index; any
      // other reader takes it as empty.
      if (lock.Held())
        read = indexMade_ = plat::fs::WriteFileAtomic(indexPath_, "") && plat::fs::StampOf(indexPath_, indexStamp_);
      else
        indexStamp_ = {};
    } else {
      read = plat::fs::StampOf(indexPath_, indexStamp_) && plat::fs::ReadFile(indexPath_, text);
    }
    if (!read) {
      unreadable_ = kErrOpen;
      return kErrOpen;
    }
    TakeIndexText(text);
  }
  open_ = true;
  // Records that no index line lists are listed again (a lost or cut
  // index is rebuilt from the data files); an index that does not read
  // whole is kept aside first. A repair that cannot be written leaves the
  // store as it was read; one that cannot keep a damaged index aside
  // leaves the store unchanged, and no change is made over that index.
  if (lock.Held()) RepairOnOpen();
  if (!indexWhole_ && result == kOk) result = kErrOpen;
  return result;
}

long CStowenEngine::CarryForward() {
  if (!plat::fs::Exists(JournalPath(saveFolder_)) && !plat::fs::Exists(PendingPath(saveFolder_))) return kOk;
  StoreLock commit(saveFolder_, StoreLock::Mode::kCommit);
  if (!commit.Held()) return commit.TimedOut() ? kErrInUse : kErrOpen;
  // The journal first: a change that reached it is committed, and its
  // note then finds the index it names.
  long rc = ReplayJournal(saveFolder_);
  if (rc == kOk) rc = SettlePending(saveFolder_);
  records_.Clear();
  return rc;
}

void CStowenEngine::KeepIndex(StoreIndex&& index, bool present) {
  index_ = std::move(index);
  haveIndex_ = present;
  listedStale_ = true;
}

bool CStowenEngine::FollowIndex() {
  if (!open_) return true;
  plat::fs::FileStamp now;
  if (!plat::fs::StampOf(indexPath_, now)) {
    // No index yet: an empty store (a missing index is only made by the
    // holder of the change lock).
    if (indexUnread_ && !plat::fs::Exists(indexPath_)) indexUnread_ = false;
    return !indexUnread_;
  }
  if (now == indexStamp_ && !indexUnread_) return true;
  std::string text;
  if (!plat::fs::ReadFile(indexPath_, text)) return !indexUnread_;  // kept as it was: the next operation tries again
  indexStamp_ = now;
  indexUnread_ = false;
  indexMade_ = false;
  TakeIndexText(text);
  return true;
}

void CStowenEngine::TakeIndexText(const std::string& text) {
  bool whole = true;
  KeepIndex(text.empty() ? StoreIndex{} : ParseIndex(text, &whole), !text.empty());
  indexWhole_ = whole;
}

long CStowenEngine::BeginChange(const StoreLock& lock) {
  if (!lock.Held()) return lock.TimedOut() ? kErrInUse : kErrOpen;
  // A writer that died, or whose failed change could not be undone, left
  // its change in the journal: it is carried out before anything else.
  if (long rc = CarryForward(); rc != kOk) return rc;
  if (repairPending_) RemoveStoreTemps(saveFolder_);
  // A change never starts from an index it could not read.
  if (!FollowIndex()) return kErrOpen;
  // The repair the last opening could not make, now that the lock is had,
  // or of an index damaged since.
  if (repairPending_ || !indexWhole_) {
    repairPending_ = false;
    RepairOnOpen();
  }
  // Nor from one that does not read whole: it would drop the lines that
  // did not read.
  return indexWhole_ ? kOk : kErrOpen;
}

long CStowenEngine::TakeKeptIndex(char* path, int size) {
  std::lock_guard<std::mutex> lock(mutex_);
  const std::string next = kept_.empty() ? std::string() : kept_.front();
  if (!path || size <= 0 || next.size() >= static_cast<std::size_t>(size)) return kErrBadArg;
  std::memcpy(path, next.c_str(), next.size() + 1);
  if (!kept_.empty()) kept_.erase(kept_.begin());
  return kOk;
}

const std::unordered_map<std::string_view, std::int32_t>& CStowenEngine::Listed() {
  if (listedStale_) {
    listed_.clear();
    for (const IndexFile& f : index_.files)
      for (const IndexPoint& p : f.points) listed_.emplace(std::string_view(p.id.data(), p.id.size()), p.mesh);
    listedStale_ = false;
  }
  return listed_;
}

bool CStowenEngine::IsListed(std::string_view id, std::int32_t mesh) {
  const auto& listed = Listed();
  auto it = listed.find(id);
  return it != listed.end() && it->second == mesh;
}

long CStowenEngine::SetSavePath() {
  std::lock_guard<std::mutex> lock(mutex_);
  return Guarded([&] { return DoSetSavePath(); });
}

long CStowenEngine::DoSetSavePath() {
  saveFolder_.clear();
  exactNames_.reset();
  indexPath_.clear();
  std::string appData = plat::fs::RootFolder(plat::fs::Root::AppData);
  if (appData.empty()) return kErrSaveFolder;
  std::string save = SaveFolderPath(appData);
  if (!pn::folders::MakeFolderPath(save, 0)) return kErrSaveFolder;
  saveFolder_ = save;
  exactNames_ = std::make_unique<plat::fs::ExactNames>(save);
  indexPath_ = plat::fs::Join(save, "import.idx");
  return kOk;
}

long CStowenEngine::Terminate() {
  std::lock_guard<std::mutex> lock(mutex_);
  DropBlocks();
  open_ = false;
  KeepIndex({}, false);
  indexWhole_ = true;
  records_.Clear();
  WaitForBinDeletions();
  return kOk;
}

long CStowenEngine::ClearInfo() {
  std::lock_guard<std::mutex> lock(mutex_);
  DropBlocks();
  return kOk;
}

void CStowenEngine::DropBlocks() {
  dateBlock_ = {};
  dateCount_ = 0;
  genreBlock_ = {};
  nameSlots_ = {};
  nameTable_ = {};
  header_ = {};
}

long CStowenEngine::SetLimitNum(int limit) {
  std::lock_guard<std::mutex> lock(mutex_);
  limit_ = limit;
  return kOk;
}

bool CStowenEngine::IndexFileHasText() const { return plat::fs::FileSize(indexPath_) > 0; }

long CStowenEngine::SetFileInfo(const tagSHEADERINFO* header) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (long rc = Ready(); rc != kOk) return rc;
  if (!header) return kErrBadArg;
  header_ = *header;
  // An index that the last opening could not repair (another process held
  // the store) may be missing files that its data files hold: the check
  // answers only from the repaired index, or refuses while it cannot be
  // had.
  if (repairPending_)
    if (long rc = Change([] { return kOk; }); rc != kOk) return rc;
  return Read([&] {
    if (!haveIndex_) return kOk;
    std::string name = EncodeFileName({header->fileName, ::strnlen(header->fileName, sizeof header->fileName)});
    for (const IndexFile& f : index_.files)
      if (f.name == name && f.time == header->fileTime) return kErrDuplicateFile;
    return kOk;
  });
}

long CStowenEngine::GetFileInfo(const char* fileName, tagSHEADERINFO* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (long rc = Ready(); rc != kOk) return rc;
  if (!fileName || !out) return kErrBadArg;
  return Read([&] {
    if (!haveIndex_) return kErrNoIndex;
    int f = FindFile(index_, EncodeFileName(fileName));
    if (f < 0) return kErrNoIndex;
    *out = {};
    plat::text::CopyToField(out->fileName, sizeof out->fileName, fileName);
    const IndexFile& file = index_.files[f];
    if (!file.style.empty()) {
      out->kind = 2;
      ParseStyleLine(file.style, out->lineWidth, out->lineColor);
    }
    return kOk;
  });
}

long CStowenEngine::GetOrigFileList(char*** names, int* n) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (long rc = Ready(); rc != kOk) return rc;
  if (!names || !n) return kErrBadArg;
  if (long rc = Read([&] {
        return haveIndex_ ? kOk : kErrNoIndex;
      });
      rc != kOk)
    return rc;
  DropBlocks();
  long rc = Guarded([&] {
    // Slots come in groups of 50, as the table has always grown.
    std::size_t slots = (index_.files.size() / 50 + 1) * 50;
    nameSlots_.assign(slots, {});
    nameTable_.resize(slots);
    for (std::size_t i = 0; i < slots; ++i) nameTable_[i] = nameSlots_[i].data();
    for (std::size_t i = 0; i < index_.files.size(); ++i)
      plat::text::CopyToField(nameSlots_[i].data(), nameSlots_[i].size(), DecodeFileName(index_.files[i].name));
    return kOk;
  });
  if (rc != kOk) {
    DropBlocks();
    *n = 0;
    return rc;
  }
  *names = nameTable_.data();
  *n = static_cast<int>(index_.files.size());
  return kOk;
}

long CStowenEngine::CheckId(const char* id, PointRef& ref) const {
  if (long rc = Ready(); rc != kOk) return rc;
  if (!id || !IsPointId({id, BoundedLength(id, 32)})) return kErrBadArg;
  if (!haveIndex_) return kErrNoIndex;
  ref = FindPoint(index_, {id, 32});
  return ref ? kOk : kErrNoId;
}

long CStowenEngine::GetPointDetails(const char* id, tagSREGPOINTDATA* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (long rc = Ready(); rc != kOk) return rc;
  if (!out) return kErrBadArg;
  return Read([&] {
    PointRef ref;
    if (long rc = CheckId(id, ref); rc != kOk) return rc;
    // Only the point's own record is read.
    const std::int32_t mesh = index_.files[ref.file].points[ref.point].mesh;
    const MeshRecords* m = nullptr;
    if (long rc = records_.Get(saveFolder_, mesh, m); rc != kOk) return rc;
    if (!m) return kErrOpen;
    for (std::size_t i = 0; i < m->slots.size(); ++i) {
      if (std::string_view(m->slots[i].id.data(), m->slots[i].id.size()) != std::string_view(id, 32)) continue;
      return ReadSlots(mesh, {i}, [&](const tagSREGPOINTDATA& r) {
        *out = r;
        // A damaged data file may hold texts without their end or another
        // id in the record: the caller gets ended texts and the id it asked.
        EndPointTexts(*out);
        std::memcpy(out->pointId, id, 32);
        out->pointId[32] = '\0';
        return true;
      });
    }
    return kErrNoId;  // listed in the index but missing from its data file
  });
}

long CStowenEngine::ChangeIcon(const char* id, int icon) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (long rc = Ready(); rc != kOk) return rc;
  return Change([&] { return DoRewriteRecord(id, nullptr, icon, static_cast<std::int32_t>(std::time(nullptr))); });
}

// Rewrites one record in place in its data file, dated `now`: with the
// replacement record (an update within the same mesh) or with a new icon id.
long CStowenEngine::DoRewriteRecord(const char* id, const tagSREGPOINTDATA* replacement, int icon,
                                    std::int32_t now) {
  PointRef ref;
  if (long rc = CheckId(id, ref); rc != kOk) return rc;
  const std::int32_t mesh = index_.files[ref.file].points[ref.point].mesh;
  StoreTxn txn(saveFolder_, &records_, &kept_);
  std::vector<tagSREGPOINTDATA>* records = nullptr;
  if (long rc = txn.Records(mesh, records); rc != kOk) return rc;
  for (tagSREGPOINTDATA& r : *records) {
    if (RecordId(r) != std::string_view(id, 32)) continue;
    if (replacement) r = *replacement;
    else r.iconId = icon;
    r.date = now;
    return txn.Commit(nullptr);
  }
  return kErrNoId;
}

long CStowenEngine::CommitIndex(StoreTxn& txn, StoreIndex&& next) {
  std::string text = RenderIndex(next);
  if (long rc = txn.Commit(&text); rc != kOk) return rc;
  // Kept as it reads back from the file just written.
  plat::fs::StampOf(indexPath_, indexStamp_);
  KeepIndex(ParseIndex(text), true);
  indexWhole_ = true;
  indexMade_ = false;
  return kOk;
}

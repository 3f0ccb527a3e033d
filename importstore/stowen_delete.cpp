// Deletion of points: one point, a list of points, one imported file's
// points, and the retention pass over the imported files.
#include <cstring>
#include <map>

#include "importstore/store_files.h"
#include "importstore/store_txn.h"
#include "importstore/stowen_engine.h"

using namespace stowen;

long CStowenEngine::DeleteData(const char* id) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (long rc = Ready(); rc != kOk) return rc;
  if (!id) return kErrBadArg;
  return Change([&] { return DoDeleteOne(id); });
}

long CStowenEngine::DoDeleteOne(const char* id) {
  PointRef ref;
  if (long rc = CheckId(id, ref); rc != kOk) return rc;
  StoreIndex next = index_;
  IndexFile& file = next.files[ref.file];
  const std::int32_t mesh = file.points[ref.point].mesh;
  StoreTxn txn(saveFolder_, &records_, &kept_);
  if (long rc = txn.RemoveRecords(mesh, IdSet{std::string_view(id, 32)}, true); rc != kOk) return rc;
  file.points.erase(file.points.begin() + ref.point);
  next.total -= 1;
  RecountIndex(next);
  if (long rc = CommitIndex(txn, std::move(next)); rc != kOk) return rc;
  return txn.DeleteNotedFolders() ? kOk : kErrDelete;
}

long CStowenEngine::DeleteDatas(const char* ids, int n) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (long rc = Ready(); rc != kOk) return rc;
  if (!ids) return kErrBadArg;
  return Change([&] {
    if (!haveIndex_) return kErrNoIndex;
    // Id k stands at offset 33 k, followed by one separator. Ids are read
    // only up to the end of the caller's text.
    const std::size_t available = n > 0 ? ::strnlen(ids, static_cast<std::size_t>(n) * 33) : 0;
    std::vector<PointId> list;
    for (std::size_t at = 0; at + 32 <= available; at += 33) {
      PointId id;
      std::memcpy(id.data(), ids + at, id.size());
      list.push_back(id);
    }
    return DoDeleteIds(list);
  });
}

long CStowenEngine::DoDeleteIds(const std::vector<PointId>& list) {
  IdSet wanted;
  for (const PointId& id : list) wanted.insert({id.data(), id.size()});
  StoreIndex next = index_;
  std::map<std::int32_t, IdSet> byMesh;
  std::int32_t found = 0;
  for (IndexFile& f : next.files) {
    std::erase_if(f.points, [&](const IndexPoint& p) {
      auto it = wanted.find({p.id.data(), p.id.size()});
      if (it == wanted.end()) return false;
      byMesh[p.mesh].insert(*it);
      wanted.erase(it);  // one line per id
      ++found;
      return true;
    });
  }
  if (found == 0) return kOk;
  StoreTxn txn(saveFolder_, &records_, &kept_);
  for (const auto& [mesh, set] : byMesh)
    if (long rc = txn.RemoveRecords(mesh, set, true); rc != kOk) return rc;
  next.total -= found;
  RecountIndex(next);
  if (long rc = CommitIndex(txn, std::move(next)); rc != kOk) return rc;
  txn.DeleteNotedFolders();  // a folder left behind is not reported
  return kOk;
}

long CStowenEngine::DeleteDatas(const char* fileName) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (long rc = Ready(); rc != kOk) return rc;
  if (!fileName) return kErrBadArg;
  return Change([&] {
    if (!haveIndex_) return kErrNoIndex;
    int f = FindFile(index_, EncodeFileName(fileName));
    return f < 0 ? kErrDelete : DoDeleteFile(f);
  });
}

// Deletes the points of one file block and the block itself.
long CStowenEngine::DoDeleteFile(int file) {
  StoreIndex next = index_;
  std::map<std::int32_t, IdSet> byMesh;
  for (const IndexPoint& p : index_.files[file].points) byMesh[p.mesh].insert({p.id.data(), p.id.size()});
  StoreTxn txn(saveFolder_, &records_, &kept_);
  for (const auto& [mesh, set] : byMesh)
    if (long rc = txn.RemoveRecords(mesh, set, true); rc != kOk) return rc;
  next.total -= static_cast<std::int32_t>(next.files[file].points.size());
  next.files.erase(next.files.begin() + file);
  RecountIndex(next);
  if (long rc = CommitIndex(txn, std::move(next)); rc != kOk) return rc;
  txn.DeleteNotedFolders();
  return kOk;
}

long CStowenEngine::DeleteExpiredFiles(long now, bool checkZero) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (long rc = Ready(); rc != kOk) return rc;
  if (checkZero && now == 0) return kErrBadArg;
  return Change([&] { return haveIndex_ ? DoExpire(now) : kErrNoIndex; });
}

long CStowenEngine::DoExpire(long now) {
  // Mode 1: delete at the next pass; mode 2: delete once the expiry time is
  // before now. Each file goes in its own change; the first failure stops.
  for (std::size_t i = 0; i < index_.files.size();) {
    const IndexFile& f = index_.files[i];
    if (f.keepMode == 1 || (f.keepMode == 2 && f.expiry < now)) {
      if (long rc = DoDeleteFile(static_cast<int>(i)); rc != kOk) return rc;
    } else {
      ++i;
    }
  }
  return kOk;
}

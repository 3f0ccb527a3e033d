// Registration of an imported file's points and the update of one point.
#include <algorithm>
#include <cstring>
#include <ctime>
#include <numeric>
#include <unordered_map>

#include "importstore/folder_helpers.h"
#include "importstore/store_files.h"
#include "importstore/store_txn.h"
#include "importstore/stowen_engine.h"
#include "platform/fs/fs.h"
#include "platform/fs/unflushed_write.h"

using namespace stowen;

namespace {

// Sorts the first m points (and their mesh codes) by mesh code in place,
// moving each 3,784-byte record once along its permutation cycle.
void SortByMesh(tagSREGPOINTDATA* points, std::vector<std::int32_t>& meshes, int m) {
  std::vector<int> order(m);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return meshes[a] < meshes[b]; });
  std::vector<bool> done(m, false);
  for (int start = 0; start < m; ++start) {
    if (done[start] || order[start] == start) continue;
    tagSREGPOINTDATA rec = points[start];
    std::int32_t mesh = meshes[start];
    int to = start;
    for (int from = order[to]; from != start; to = from, from = order[to]) {
      points[to] = points[from];
      meshes[to] = meshes[from];
      done[to] = true;
    }
    points[to] = rec;
    meshes[to] = mesh;
    done[to] = true;
  }
}

void SetField(char* field, std::size_t size, std::string_view value) {
  std::memset(field, 0, size);
  std::memcpy(field, value.data(), std::min(value.size(), size - 1));
}

}  // namespace

// Copies a point's attached files into its own folder in the store and
// points the record at that folder. A folder made for the change is
// removed again when the change fails. When the folder is there already
// (an earlier import of the point keeps its id), the files go to its
// staging folder and replace the folder's own only once the change is
// written: a failed change leaves the earlier files as they were.
//
// A folder of the temporary folder, where an importer puts each point's
// files for the store to take and deletes them right after, is taken whole
// (moved into the store in one rename) when it belongs to this point alone
// (`own`); the files of one that several points share are given second
// names. Both cost no copy of their bytes, and the importer's deletion then
// frees nothing on the disk. Where the file system cannot, they are copied.
long CStowenEngine::TakeAttachments(tagSREGPOINTDATA& rec, std::int32_t primary, StoreTxn& txn, TempSource from) {
  if (rec.attachFlag == 0) return kOk;
  const std::string id(RecordId(rec));
  const std::string dest = AttachFolderPath(saveFolder_, primary, id);
  const std::string source(rec.attachFolder, ::strnlen(rec.attachFolder, sizeof rec.attachFolder));
  if (!SamePath(source, dest)) {
    if (dest.size() >= sizeof rec.attachFolder) return kErrSaveFolder;
    const bool existed = pn::folders::PathExists(dest);
    const std::string into = existed ? StagingFolderPath(dest) : dest;
    if (existed && pn::folders::PathExists(into)) pn::folders::RemoveFolderTree(into);
    const bool moved = from == TempSource::kOwn && plat::fs::RenameNoReplace(WithoutFinalSeparators(source),
                                                                             WithoutFinalSeparators(into));
    // Its mesh folder is there: one level to make.
    if (!moved && !plat::fs::MakeDirectory(into) && !pn::folders::MakeFolderPath(into, 0)) return kErrSaveFolder;
    txn.NoteCreatedFolder(into);
    txn.NoteUnflushedFiles();
    if (existed) {
      txn.NoteFolderSwap(dest);
      if (!plat::fs::WriteFileAtomicUnflushed(plat::fs::Join(into, kStagedMark), "")) return kErrCopyAttach;
    }
    const CopyInto how = from == TempSource::kNone ? CopyInto::kNewFolder : CopyInto::kNewFolderByLink;
    if (!moved && !CopyFolderFiles(source, into, how)) return kErrCopyAttach;
  }
  txn.KeepFolder(dest);  // an earlier import's point of this id hands its folder on
  SetField(rec.attachFolder, sizeof rec.attachFolder, dest);
  return kOk;
}

long CStowenEngine::RegistData(tagSREGPOINTDATA* points, int n, int* registered) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (registered) *registered = 0;
  if (long rc = Ready(); rc != kOk) return rc;
  long rc = points && n > 0 ? Change([&] { return DoRegist(points, n, registered); }) : kErrBadArg;
  header_ = {};  // the announcement serves one registration, whatever its outcome
  return rc;
}

long CStowenEngine::DoRegist(tagSREGPOINTDATA* points, int n, int* registered) {
  if (!points || n <= 0) return kErrBadArg;
  // Every id names a folder and keys an index line; every position must have
  // a six-digit mesh code; the file name becomes an index line.
  std::vector<std::int32_t> meshes(n);
  IdSet ids;
  for (int i = 0; i < n; ++i) {
    meshes[i] = CalcStoreMeshCode(points[i].lon, points[i].lat);
    if (meshes[i] < 0 || !IsPointId(RecordId(points[i])) || !ids.insert(RecordId(points[i])).second)
      return kErrBadArg;
  }
  const std::string fileName(points[0].origFileName, ::strnlen(points[0].origFileName, 260));
  if (IsUnfitFileName(fileName)) return kErrBadArg;
  if (!haveIndex_ && IndexFileHasText()) return kErrNoIndex;

  StoreIndex next = index_;
  const std::string encoded = EncodeFileName(fileName);
  const int old = FindFileExact(next, encoded);
  for (int f = 0; f < static_cast<int>(next.files.size()); ++f) {
    if (f == old) continue;  // a re-import may keep its ids
    for (const IndexPoint& p : next.files[f].points)
      if (ids.contains(std::string_view(p.id.data(), p.id.size()))) return kErrBadArg;
  }

  // The limit counts the store without the earlier import of this file;
  // when nothing fits, the earlier import stays as it is.
  const std::int64_t total = next.total - (old >= 0 ? static_cast<std::int64_t>(next.files[old].points.size()) : 0);
  if (total >= limit_) return kErrLimit;
  const int m = static_cast<int>(std::min<std::int64_t>(n, limit_ - total));

  IndexFile block;
  block.name = encoded;
  block.count = m;
  block.time = header_.fileTime;
  const std::string headerName(header_.fileName, ::strnlen(header_.fileName, sizeof header_.fileName));
  if (header_.kind == 2 && headerName == fileName) block.style = MakeStyleLine(header_.lineWidth, header_.lineColor);
  block.points.resize(m);
  for (int i = 0; i < m; ++i) {
    std::memcpy(block.points[i].id.data(), points[i].pointId, sizeof(PointId));
    block.points[i].mesh = meshes[i];
  }
  SortByMesh(points, meshes, m);
  block.keepMode = points[0].keepMode;
  block.expiry = points[0].expiry;
  std::vector<IndexPoint> oldPoints;
  if (old >= 0) {
    oldPoints = std::move(next.files[old].points);
    next.files.erase(next.files.begin() + old);
  }
  next.files.push_back(std::move(block));
  next.total = static_cast<std::int32_t>(total + m);

  // One change: the earlier import's records leave and the new ones arrive
  // together, so a failure keeps the earlier import whole. Before anything
  // is made on disk, the change notes what it makes: the data files it
  // appends to and the point folders it makes.
  StoreTxn txn(saveFolder_, &records_, &kept_);
  {
    std::vector<std::int32_t> files;
    std::vector<std::string> folders;
    for (int i = 0; i < m; ++i) {
      if (i == 0 || meshes[i] != meshes[i - 1]) files.push_back(meshes[i]);
      if (points[i].attachFlag == 0) continue;
      const std::string dest = AttachFolderPath(saveFolder_, PrimaryMesh(meshes[i]), RecordId(points[i]));
      if (SamePath({points[i].attachFolder, ::strnlen(points[i].attachFolder, sizeof points[i].attachFolder)}, dest))
        continue;
      folders.push_back(pn::folders::PathExists(dest) ? StagingFolderPath(dest) : dest);
    }
    if (long rc = txn.Prepare(RenderIndex(next), files, std::move(folders)); rc != kOk) return rc;
  }
  if (old >= 0) {
    std::map<std::int32_t, IdSet> byMesh;
    for (const IndexPoint& p : oldPoints) byMesh[p.mesh].insert({p.id.data(), p.id.size()});
    for (const auto& [mesh, set] : byMesh)
      if (long rc = txn.RemoveRecords(mesh, set, true); rc != kOk) return rc;
  }
  // The sorted points come in runs of one data file each.
  std::int32_t madeFolder = -1;
  // The points' folders in the temporary folder, and how many points share
  // each.
  std::vector<TempSource> from(m, TempSource::kNone);
  if (std::any_of(points, points + m, [](const tagSREGPOINTDATA& p) { return p.attachFlag != 0; })) {
    const std::string temp = plat::fs::RootFolder(plat::fs::Root::Temp);
    std::vector<std::string> keys(m);
    std::unordered_map<std::string_view, int> users;
    for (int i = 0; i < m; ++i) {
      const std::string_view folder(points[i].attachFolder, ::strnlen(points[i].attachFolder, sizeof points[i].attachFolder));
      if (points[i].attachFlag == 0 || !LiesBelow(folder, temp)) continue;
      keys[i] = NormalizePath(folder);
      from[i] = TempSource::kShared;
    }
    for (int i = 0; i < m; ++i)
      if (from[i] != TempSource::kNone) ++users[keys[i]];
    // A folder that holds another point's folder is shared too.
    for (int i = 0; i < m; ++i) {
      if (from[i] == TempSource::kNone) continue;
      std::string_view up = keys[i];
      for (std::size_t sep = up.rfind('/'); sep != std::string_view::npos && sep > 0; sep = up.rfind('/')) {
        up = up.substr(0, sep);
        if (auto it = users.find(up); it != users.end()) it->second = 2;
      }
    }
    for (int i = 0; i < m; ++i)
      if (from[i] != TempSource::kNone && users[keys[i]] == 1) from[i] = TempSource::kOwn;
  }
  for (int run = 0, end = 0; run < m; run = end) {
    for (end = run + 1; end < m && meshes[end] == meshes[run];) ++end;
    const std::int32_t primary = PrimaryMesh(meshes[run]);
    if (primary != madeFolder && !pn::folders::MakeFolderPath(MeshFolderPath(saveFolder_, primary), 0))
      return kErrSaveFolder;
    madeFolder = primary;
    for (int i = run; i < end; ++i)
      if (long rc = TakeAttachments(points[i], primary, txn, from[i]); rc != kOk) return rc;
    // Appended to the data file, unless the change rewrites that file anyway.
    if (long rc = txn.Append(meshes[run], points + run, static_cast<std::size_t>(end - run)); rc != kOk) return rc;
  }

  std::int32_t imported = points[0].date;
  for (int i = 1; i < m; ++i) imported = std::min(imported, points[i].date);
  const std::string style = next.files.back().style;
  if (long rc = CommitIndex(txn, std::move(next)); rc != kOk) return rc;
  txn.DeleteNotedFolders();
  KeepFileTime(encoded, imported, header_.fileTime, style);
  if (registered) *registered = m;
  return m < n ? kErrLimit : kOk;
}

// Written after the index: a registration whose line is missing here (the
// program died in between) rebuilds as it did before, from its records.
void CStowenEngine::KeepFileTime(const std::string& name, std::int32_t imported, std::int32_t source,
                                 const std::string& style) {
  const std::string path = FileTimesPath(saveFolder_);
  std::string text;
  plat::fs::ReadFile(path, text);  // none yet: an empty list
  bool whole = true;
  std::vector<FileTime> parsed = ParseFileTimes(text, &whole);
  // One damaged since the store opened is kept aside before it is written
  // again, and told with the other kept files; never written over without
  // its copy.
  if (!whole) {
    const std::string copy = plat::fs::KeepCopyAside(path);
    if (copy.empty()) return;
    kept_.push_back(copy);
  }
  std::vector<FileTime> times;
  for (FileTime& t : parsed)
    if (t.name != name && FindFileExact(index_, t.name) >= 0) times.push_back(std::move(t));
  times.push_back({name, imported, source, style});
  plat::fs::WriteFileAtomic(path, RenderFileTimes(times));
}

long CStowenEngine::UpdateData(const char* id, tagSREGPOINTDATA* point) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (long rc = Ready(); rc != kOk) return rc;
  if (!point) return kErrBadArg;
  return Change([&] { return DoUpdate(id, point); });
}

long CStowenEngine::DoUpdate(const char* idArg, tagSREGPOINTDATA* point) {
  if (long rc = Ready(); rc != kOk) return rc;
  if (!point) return kErrBadArg;
  const std::int32_t newMesh = CalcStoreMeshCode(point->lon, point->lat);
  if (newMesh < 0) return kErrBadArg;
  PointRef ref;
  if (long rc = CheckId(idArg, ref); rc != kOk) return rc;
  // The id may be the record's own id field, which is written below: work
  // on a copy of it.
  const std::string idCopy(idArg, 32);
  const char* id = idCopy.c_str();
  const std::string_view pid(idCopy);
  const std::int32_t oldMesh = index_.files[ref.file].points[ref.point].mesh;
  const std::int32_t now = static_cast<std::int32_t>(std::time(nullptr));
  point->date = now;
  SetField(point->pointId, sizeof point->pointId, pid);  // the record stays under its index line
  if (newMesh == oldMesh) return DoRewriteRecord(id, point, 0, now);

  // Write the point into its new data file before it leaves the old one.
  StoreTxn txn(saveFolder_, &records_, &kept_);
  const IdSet idSet{pid};
  const std::int32_t oldPrimary = PrimaryMesh(oldMesh), newPrimary = PrimaryMesh(newMesh);
  StoreIndex next = index_;
  next.files[ref.file].points[ref.point].mesh = newMesh;
  if (oldPrimary != newPrimary) {
    const std::string oldFolder = AttachFolderPath(saveFolder_, oldPrimary, pid);
    if (pn::folders::PathExists(oldFolder)) {
      const std::string newFolder = AttachFolderPath(saveFolder_, newPrimary, pid);
      const bool existed = pn::folders::PathExists(newFolder);
      if (newFolder.size() >= sizeof point->attachFolder) return kErrWrite;
      // The folder it makes is noted before it is made.
      if (!existed)
        if (long rc = txn.Prepare(RenderIndex(next), {}, {newFolder}); rc != kOk) return rc;
      if (!pn::folders::MakeFolderPath(newFolder, 0)) return kErrWrite;
      if (!existed) txn.NoteCreatedFolder(newFolder);
      SetField(point->attachFolder, sizeof point->attachFolder, newFolder);
      txn.NoteUnflushedFiles();
      if (!CopyFolderFiles(oldFolder, newFolder, existed ? CopyInto::kExistingFolder : CopyInto::kNewFolder))
        return kErrCopyAttach;
    }
  }
  // Within one primary mesh the attachment folder is still the right one.
  if (long rc = txn.RemoveRecords(oldMesh, idSet, oldPrimary != newPrimary); rc != kOk) return rc;
  txn.KeepFolder(std::string(point->attachFolder, ::strnlen(point->attachFolder, sizeof point->attachFolder)));
  if (!pn::folders::MakeFolderPath(MeshFolderPath(saveFolder_, newPrimary), 0)) return kErrSaveFolder;
  std::vector<tagSREGPOINTDATA>* records = nullptr;
  if (long rc = txn.Records(newMesh, records); rc != kOk) return rc;
  records->push_back(*point);
  if (long rc = CommitIndex(txn, std::move(next)); rc != kOk) return rc;
  txn.DeleteNotedFolders();
  return kOk;
}

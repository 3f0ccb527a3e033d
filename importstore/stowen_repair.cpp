// Opening the store after a crash: the index is the record of what is
// stored, and the data files are brought into line with it.
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>

#include "importstore/folder_helpers.h"
#include "importstore/record_map.h"
#include "importstore/store_files.h"
#include "importstore/store_txn.h"
#include "importstore/stowen_engine.h"
#include "platform/fs/fs.h"

using namespace stowen;

namespace {

std::string FolderField(const tagSREGPOINTDATA& rec) {
  return std::string(rec.attachFolder, ::strnlen(rec.attachFolder, sizeof rec.attachFolder));
}

struct Copy {
  std::int32_t mesh;
  std::size_t pos;
};

// A record of an id that no index line lists, with what its block needs.
struct Unlisted {
  std::int32_t mesh;
  std::size_t pos;
  std::string file;  // its original file's name
  std::int32_t keepMode, expiry, date;
};

}  // namespace

// Brings the data files and the index into line, as a store written by a
// program that was killed part-way through a change, or whose index was
// lost or cut, may need. What a dead writer made before its commit point
// went already by its note (store_journal.h, SettlePending); here nothing
// that may hold user data is taken away:
// - a record that no index line lists is listed again, in the block of its
//   original file (a new block at the end when there is none), so a
//   missing, emptied or cut index is rebuilt from the data files; a record
//   whose id or file name cannot make an index line stays where it is;
// - a second copy of a listed record is dropped (the copy in the mesh its
//   line names is kept);
// - a listed record that lies only in another data file is moved to the
//   data file of its position's mesh, and its line names that mesh;
// - a line whose record is in no data file is removed, as is a second line
//   of one id; the counts of the blocks and TotalNum follow the lines; the
//   index is kept aside first, as a damaged one, when no data file kept
//   aside holds that record (the index was the only record of the point);
// - in an index that does not read whole, a record whose line stands in the
//   block of another file (its own file line lost) goes back to the block
//   of the file it names;
// - a data file that does not read whole (a part record at its end, from a
//   cut copy, or a record whose id is no point id) is kept aside, as a
//   damaged index is, and written again with the records that read; the
//   lines of records that were lost with it go, and the user hears of the
//   copy;
// - a listed record whose attachment folder field names another path than
//   its folder in this store (the store was moved, or restored elsewhere)
//   is pointed at its folder here, when that folder exists.
// Point folders are all kept, whether a record names them or not; only the
// staging folders of changes that never reached their commit go. Nothing
// is changed when a data file cannot be read or the folders cannot be
// listed. Runs under the store's change lock.
long CStowenEngine::RepairOnOpen() {
  KeptIds kept;
  long rc = RepairRecords(kept);
  if (rc == kOk) RemoveStagingFolders();
  if (rc == kOk) MendFileTimes();
  return rc;
}

// The file times beside the index, when a line does not read, are kept
// aside as they are and written again with the lines that read, which the
// user hears of as of any damaged file of the store. A copy that cannot be
// made leaves the file as it is.
void CStowenEngine::MendFileTimes() {
  const std::string path = FileTimesPath(saveFolder_);
  std::string text;
  if (!plat::fs::Exists(path) || !plat::fs::ReadFile(path, text)) return;
  bool whole = true;
  const std::vector<FileTime> times = ParseFileTimes(text, &whole);
  if (whole) return;
  const std::string copy = plat::fs::KeepCopyAside(path);
  if (copy.empty()) return;
  kept_.push_back(copy);
  plat::fs::WriteFileAtomic(path, RenderFileTimes(times));
}

void CStowenEngine::RemoveStagingFolders() {
  std::vector<std::int32_t> primaries;
  ListPrimaryFolders(saveFolder_, primaries);
  std::vector<plat::fs::DirEntry> entries;
  for (std::int32_t primary : primaries) {
    if (!plat::fs::ListDirectory(MeshFolderPath(saveFolder_, primary), entries)) continue;
    for (const plat::fs::DirEntry& e : entries)
      if (e.held && e.isDirectory && IsStagingFolderName(e.name))
        pn::folders::RemoveFolderTree(plat::fs::Join(MeshFolderPath(saveFolder_, primary), e.name));
  }
}

long CStowenEngine::RepairRecords(KeptIds& keptIds) {
  // One pass over the data files, a bounded chunk at a time: where each
  // record lies and, for records with attachments, their folder. The record
  // map is filled on the way, so the searches start without reading again.
  std::vector<std::int32_t> meshes;
  if (!ListDataFiles(saveFolder_, meshes)) return kErrListFolder;
  std::unordered_map<std::string, std::vector<Copy>> copies;
  std::map<std::pair<std::int32_t, std::size_t>, std::string> folderAt;  // records with attachments
  std::map<std::int32_t, std::size_t> sizes;
  std::size_t records = 0;
  std::vector<Unlisted> unlisted;  // records of ids no line lists, in the walk's order
  std::unordered_map<std::string, std::int32_t> dateOf;  // each id's first record's date
  std::set<std::int32_t> damagedFiles;  // data files that do not read whole
  // In an index that does not read whole, a line may follow the block of
  // another file (its own file line lost): the listed records' own files.
  std::map<std::pair<std::int32_t, std::size_t>, Unlisted> listedInfo;
  const auto& listed = Listed();
  for (std::int32_t mesh : meshes) {
    const MeshRecords* m = nullptr;
    long rc = records_.Get(saveFolder_, mesh, m, [&](const tagSREGPOINTDATA& rec, std::size_t place) {
      copies[std::string(RecordId(rec))].push_back({mesh, place});
      dateOf.try_emplace(std::string(RecordId(rec)), rec.date);
      if (rec.attachFlag != 0) folderAt[{mesh, place}] = FolderField(rec);
      Unlisted info{mesh, place, std::string(rec.origFileName, ::strnlen(rec.origFileName, sizeof rec.origFileName)),
                    rec.keepMode, rec.expiry, rec.date};
      if (!listed.contains(RecordId(rec)))
        unlisted.push_back(std::move(info));
      else if (!indexWhole_)
        listedInfo.emplace(std::pair{mesh, place}, std::move(info));
    });
    // A file that exists but is shorter than one record has none to offer;
    // one that cannot be read is never taken for empty.
    if (rc == kErrRead && m && m->slots.empty() && m->stamp.size < static_cast<std::int64_t>(kRecordSize)) rc = kOk;
    if (rc != kOk) return rc;
    if (m && m->stamp.size % static_cast<std::int64_t>(kRecordSize) != 0) damagedFiles.insert(mesh);
    sizes[mesh] = m ? m->slots.size() : 0;
    records += sizes[mesh];
  }

  StoreIndex next = index_;
  const std::size_t fromIndex = next.files.size();  // blocks the index has; the rebuilt ones follow
  // An index that does not read whole is written again, from what it
  // holds that reads and from the records, after a copy of it is kept.
  bool damaged = !indexWhole_;
  bool changed = damaged;
  std::set<std::pair<std::int32_t, std::size_t>> kept;  // copies that stay where they are
  std::map<std::int32_t, std::vector<Copy>> moved;      // copies that go to another mesh
  std::set<std::string_view> done;
  std::set<int> rebuilt;  // blocks made for records no line listed
  std::set<std::int32_t> lost;  // meshes of lines whose record is in no data file
  for (IndexFile& f : next.files) {
    std::erase_if(f.points, [&](IndexPoint& p) {
      const std::string id(p.id.data(), p.id.size());
      auto it = copies.find(id);
      if (it == copies.end() || done.contains(it->first)) {
        changed = true;
        if (it == copies.end()) lost.insert(p.mesh);
        return true;  // no record, or a second line of the id
      }
      const std::vector<Copy>& all = it->second;
      Copy chosen = all.front();
      for (const Copy& c : all)
        if (c.mesh == p.mesh) {
          chosen = c;
          break;
        }
      // A record that names another file than its block's goes back to
      // the block of its own file, as a record no line lists.
      if (auto own = listedInfo.find({chosen.mesh, chosen.pos});
          own != listedInfo.end() && !IsUnfitFileName(own->second.file) && EncodeFileName(own->second.file) != f.name) {
        unlisted.push_back(own->second);
        changed = true;
        return true;
      }
      done.insert(it->first);
      if (chosen.mesh == p.mesh) {
        kept.insert({chosen.mesh, chosen.pos});
        keptIds[id] = {chosen.mesh, true, folderAt.contains({chosen.mesh, chosen.pos})};
        return false;
      }
      const RecordSlot& rec = records_.Slot(chosen.mesh, chosen.pos);
      const std::int32_t own = CalcStoreMeshCode(rec.lon, rec.lat);
      p.mesh = own >= 0 ? own : chosen.mesh;
      if (p.mesh == chosen.mesh)
        kept.insert({chosen.mesh, chosen.pos});
      else
        moved[p.mesh].push_back(chosen);
      keptIds[id] = {p.mesh, true, folderAt.contains({chosen.mesh, chosen.pos})};
      changed = true;
      return false;  // the line stays, naming the record's mesh
    });
  }
  // Records that no line lists: listed again, block by original file name.
  // Blocks made here, and blocks whose file line was cut, take their mode
  // and expiry from their first record and their time from the earliest of
  // their records' dates, which only updates move on: the time of their
  // import, which the file times beside the index turn into the source
  // file's time. The first copy of an id is taken; one that cannot make a
  // line stays where it is.
  std::set<int> unset;  // rebuilt blocks without a record yet
  for (int f = 0; f < static_cast<int>(next.files.size()); ++f)
    if (next.files[f].cut) {
      rebuilt.insert(f);
      unset.insert(f);
    }
  for (const Unlisted& u : unlisted) {
    const PointId& slot = records_.Slot(u.mesh, u.pos).id;
    const std::string id(slot.data(), ::strnlen(slot.data(), slot.size()));
    auto it = copies.find(id);
    if (done.contains(it->first)) continue;  // a second copy
    const bool attached = folderAt.contains({u.mesh, u.pos});
    if (!IsPointId(id)) {
      damagedFiles.insert(u.mesh);  // no point's record: the copy kept aside holds it
      continue;
    }
    if (IsUnfitFileName(u.file)) {
      kept.insert({u.mesh, u.pos});
      keptIds.try_emplace(id, Kept{u.mesh, false, attached});
      continue;
    }
    done.insert(it->first);
    kept.insert({u.mesh, u.pos});
    keptIds[id] = {u.mesh, true, attached};
    const std::string name = EncodeFileName(u.file);
    int f = FindFileExact(next, name);
    if (f < 0) {
      IndexFile block;
      block.name = name;
      block.time = u.date;
      block.keepMode = u.keepMode;
      block.expiry = u.expiry;
      next.files.push_back(std::move(block));
      f = static_cast<int>(next.files.size()) - 1;
      rebuilt.insert(f);
    } else if (unset.erase(f) > 0) {
      next.files[f].time = u.date;
      next.files[f].keepMode = u.keepMode;
      next.files[f].expiry = u.expiry;
    } else if (rebuilt.contains(f)) {
      next.files[f].time = std::min(next.files[f].time, u.date);
    }
    IndexPoint line;
    std::memcpy(line.id.data(), id.data(), line.id.size());
    line.mesh = u.mesh;
    next.files[f].points.push_back(line);
    changed = true;
  }

  // A line whose record is in no data file, nor in one kept aside: the
  // index is that point's only record, and is kept as a damaged one.
  for (std::int32_t mesh : lost)
    if (!damagedFiles.contains(mesh)) damaged = true;

  // An index found empty, not made by this opening, with records to list
  // was emptied: it is kept, and told, as any damaged one. One that is
  // missing has nothing to keep: it is made anew from the records.
  if (!haveIndex_ && !indexMade_ && !rebuilt.empty() && plat::fs::Exists(indexPath_)) damaged = true;

  // Each block's import time: the earliest date of its records.
  std::vector<std::int32_t> importOf(next.files.size(), std::numeric_limits<std::int32_t>::max());
  for (std::size_t f = 0; f < next.files.size(); ++f)
    for (const IndexPoint& p : next.files[f].points)
      if (auto it = dateOf.find(std::string(p.id.data(), p.id.size())); it != dateOf.end())
        importOf[f] = std::min(importOf[f], it->second);
  if (!rebuilt.empty() || damaged) {
    // Rebuilt blocks take their source time and style line from the note
    // of their import; blocks of a damaged index whose style line did not
    // read, their style line.
    std::string text;
    plat::fs::ReadFile(FileTimesPath(saveFolder_), text);  // none: the import times stay
    for (const FileTime& t : ParseFileTimes(text))
      for (int f = 0; f < static_cast<int>(next.files.size()); ++f) {
        IndexFile& file = next.files[f];
        if (unset.contains(f) || file.name != t.name || importOf[f] != t.imported) continue;
        const bool made = rebuilt.contains(f);
        if (made) file.time = t.source;
        if (file.style.empty() && (made || file.time == t.source)) file.style = t.style;
      }
  }
  // Blocks made here stand among the index's blocks by their import time,
  // as registrations added them; the index's blocks keep their order.
  if (next.files.size() > fromIndex) {
    std::vector<std::size_t> made(next.files.size() - fromIndex);
    for (std::size_t i = 0; i < made.size(); ++i) made[i] = fromIndex + i;
    std::stable_sort(made.begin(), made.end(), [&](std::size_t a, std::size_t b) { return importOf[a] < importOf[b]; });
    std::vector<IndexFile> ordered;
    ordered.reserve(next.files.size());
    auto nextMade = made.begin();
    for (std::size_t f = 0; f < fromIndex; ++f) {
      for (; nextMade != made.end() && importOf[*nextMade] < importOf[f]; ++nextMade)
        ordered.push_back(std::move(next.files[*nextMade]));
      ordered.push_back(std::move(next.files[f]));
    }
    for (; nextMade != made.end(); ++nextMade) ordered.push_back(std::move(next.files[*nextMade]));
    next.files = std::move(ordered);
  }

  // Listed records whose folder field names another place than their own
  // folder here, where that folder exists: the field follows the store.
  std::map<std::pair<std::int32_t, std::size_t>, std::string> refiled;
  auto ownFolder = [&](const Copy& c, std::int32_t mesh) -> std::optional<std::string> {
    auto it = folderAt.find({c.mesh, c.pos});
    if (it == folderAt.end()) return std::nullopt;
    const PointId& id = records_.Slot(c.mesh, c.pos).id;
    const std::string own =
        AttachFolderPath(saveFolder_, PrimaryMesh(mesh), std::string_view(id.data(), ::strnlen(id.data(), id.size())));
    if (SamePath(it->second, own) || own.size() >= sizeof(tagSREGPOINTDATA::attachFolder) ||
        !plat::fs::IsDirectory(own))
      return std::nullopt;
    return own;
  };
  for (const auto& [mesh, pos] : kept) {
    const PointId& id = records_.Slot(mesh, pos).id;
    auto it = keptIds.find(std::string(id.data(), ::strnlen(id.data(), id.size())));
    if (it == keptIds.end() || !it->second.listed) continue;
    if (auto own = ownFolder({mesh, pos}, mesh)) refiled[{mesh, pos}] = *own;
  }
  std::map<std::pair<std::int32_t, std::size_t>, std::string> refiledMoved;
  for (const auto& [mesh, list] : moved)
    for (const Copy& c : list)
      if (auto own = ownFolder(c, mesh)) refiledMoved[{c.mesh, c.pos}] = *own;
  std::int32_t lines = 0;
  for (const IndexFile& f : next.files) {
    lines += static_cast<std::int32_t>(f.points.size());
    if (f.count != static_cast<std::int32_t>(f.points.size())) changed = true;
  }
  if (lines != next.total) changed = true;
  if (kept.size() != records || !refiled.empty() || !damagedFiles.empty()) changed = true;  // dropped, moved, refiled
  if (!changed) return kOk;

  // A damaged index, and each damaged data file, is kept as it is before
  // anything is written; one that cannot be kept is never written over.
  std::vector<std::string> keptCopies;
  if (damaged) {
    keptCopies.push_back(plat::fs::KeepCopyAside(indexPath_));
    if (keptCopies.back().empty()) return kErrOpen;
  }
  for (std::int32_t mesh : damagedFiles) {
    keptCopies.push_back(plat::fs::KeepCopyAside(DataFilePath(saveFolder_, mesh)));
    if (keptCopies.back().empty()) return kErrOpen;
  }

  // Rebuild the data files that lose records or refile one (kept records in
  // their order) and those that receive moved ones (after their own). Only
  // these are read whole.
  auto refile = [](tagSREGPOINTDATA& rec, const std::string& folder) {
    std::memset(rec.attachFolder, 0, sizeof rec.attachFolder);
    std::memcpy(rec.attachFolder, folder.data(), folder.size());
  };
  StoreTxn txn(saveFolder_, &records_);
  std::map<std::int32_t, std::vector<tagSREGPOINTDATA>> arriving;
  for (const auto& [mesh, list] : moved) {
    for (const Copy& c : list) {
      const std::vector<tagSREGPOINTDATA>* from = nullptr;
      if (long rc = txn.ReadRecords(c.mesh, from); rc != kOk) return rc;
      if (c.pos >= from->size()) return kErrRead;  // the file changed under the repair
      arriving[mesh].push_back((*from)[c.pos]);
      if (auto it = refiledMoved.find({c.mesh, c.pos}); it != refiledMoved.end())
        refile(arriving[mesh].back(), it->second);
    }
  }
  for (const auto& [mesh, count] : sizes) {
    std::size_t stay = 0;
    for (auto it = kept.lower_bound({mesh, 0}); it != kept.end() && it->first == mesh; ++it) ++stay;
    const auto fix = refiled.lower_bound({mesh, 0});
    if (stay == count && !damagedFiles.contains(mesh) && (fix == refiled.end() || fix->first.first != mesh)) continue;
    std::vector<tagSREGPOINTDATA>* records = nullptr;
    if (long rc = txn.Records(mesh, records); rc != kOk) return rc;
    std::vector<tagSREGPOINTDATA> remaining;
    for (std::size_t i = 0; i < records->size(); ++i) {
      if (!kept.contains({mesh, i})) continue;
      remaining.push_back((*records)[i]);
      if (auto it = refiled.find({mesh, i}); it != refiled.end()) refile(remaining.back(), it->second);
    }
    *records = std::move(remaining);
  }
  for (auto& [mesh, list] : arriving) {
    std::vector<tagSREGPOINTDATA>* target = nullptr;
    if (long rc = txn.Records(mesh, target); rc != kOk) return rc;
    target->insert(target->end(), list.begin(), list.end());
  }
  long rc = kOk;
  if (!haveIndex_ && lines == 0) {
    rc = txn.Commit(nullptr);  // only data files to drop
  } else {
    RecountIndex(next);
    next.total = lines;
    rc = CommitIndex(txn, std::move(next));
  }
  // Told once the store goes on without them.
  if (rc == kOk) kept_.insert(kept_.end(), keptCopies.begin(), keptCopies.end());
  return rc;
}

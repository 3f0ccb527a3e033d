// Opening the store after a crash: the index is the record of what is
// stored, and the data files are brought into line with it.
#include <cstring>
#include <map>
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

}  // namespace

// Brings the data files and the index into line, as a store written by a
// program that was killed part-way through a change may need:
// - a record that no index line lists is dropped, and so is a second copy
//   of a listed record (the copy in the mesh its line names is kept);
// - a listed record that lies only in another data file is moved to the
//   data file of its position's mesh, and its line names that mesh;
// - a line whose record is in no data file is removed, as is a second line
//   of one id; the counts of the blocks and TotalNum follow the lines.
// Then every point folder in the mesh folders that no stored record names
// as its attachment folder (made for a change that never reached its
// commit, or left by a deletion or move cut short) is removed. Nothing is
// changed when a data file cannot be read or the folders cannot be listed.
long CStowenEngine::RepairOnOpen() {
  FolderOfId folders;
  long rc = RepairRecords(folders);
  if (rc == kOk) RemoveStrayFolders(folders);
  return rc;
}

void CStowenEngine::RemoveStrayFolders(const FolderOfId& folders) {
  std::vector<std::int32_t> primaries;
  ListPrimaryFolders(saveFolder_, primaries);
  std::vector<plat::fs::DirEntry> entries;
  for (std::int32_t primary : primaries) {
    if (!plat::fs::ListDirectory(MeshFolderPath(saveFolder_, primary), entries)) continue;
    for (const plat::fs::DirEntry& e : entries) {
      if (!e.isDirectory || !IsPointId(e.name)) continue;
      const std::string path = AttachFolderPath(saveFolder_, primary, e.name);
      auto it = folders.find(e.name);
      if (it == folders.end() || !SamePath(it->second, path)) pn::folders::RemoveFolderTree(path);
    }
  }
}

long CStowenEngine::RepairRecords(FolderOfId& folders) {
  // One pass over the data files, a bounded chunk at a time: where each
  // record lies and, for records with attachments, their folder. The record
  // map is filled on the way, so the searches start without reading again.
  std::vector<std::int32_t> meshes;
  if (!ListDataFiles(saveFolder_, meshes)) return kErrListFolder;
  std::unordered_map<std::string, std::vector<Copy>> copies;
  std::map<std::pair<std::int32_t, std::size_t>, std::string> folderAt;  // records with attachments
  std::map<std::int32_t, std::size_t> sizes;
  for (std::int32_t mesh : meshes) {
    const MeshRecords* m = nullptr;
    long rc = records_.Get(saveFolder_, mesh, m, [&](const tagSREGPOINTDATA& rec, std::size_t place) {
      copies[std::string(RecordId(rec))].push_back({mesh, place});
      if (rec.attachFlag != 0) folderAt[{mesh, place}] = FolderField(rec);
    });
    // A file that exists but holds no whole record has none to offer.
    if (rc == kErrRead && m && m->slots.empty()) rc = kOk;
    if (rc != kOk) return rc;
    sizes[mesh] = m ? m->slots.size() : 0;
  }

  StoreIndex next = index_;
  bool changed = false;
  std::set<std::pair<std::int32_t, std::size_t>> kept;  // copies that stay where they are
  std::map<std::int32_t, std::vector<Copy>> moved;      // copies that go to another mesh
  std::set<std::string_view> done;
  for (IndexFile& f : next.files) {
    std::erase_if(f.points, [&](IndexPoint& p) {
      const std::string id(p.id.data(), p.id.size());
      auto it = copies.find(id);
      if (it == copies.end() || done.contains(it->first)) {
        changed = true;
        return true;  // no record, or a second line of the id
      }
      done.insert(it->first);
      const std::vector<Copy>& all = it->second;
      Copy chosen = all.front();
      for (const Copy& c : all)
        if (c.mesh == p.mesh) {
          chosen = c;
          break;
        }
      if (all.size() > 1) changed = true;
      if (chosen.mesh == p.mesh) {
        kept.insert({chosen.mesh, chosen.pos});
        return false;
      }
      const RecordSlot& rec = records_.Slot(chosen.mesh, chosen.pos);
      const std::int32_t own = CalcStoreMeshCode(rec.lon, rec.lat);
      p.mesh = own >= 0 ? own : chosen.mesh;
      if (p.mesh == chosen.mesh)
        kept.insert({chosen.mesh, chosen.pos});
      else
        moved[p.mesh].push_back(chosen);
      changed = true;
      return false;  // the line stays, naming the record's mesh
    });
  }
  auto noteFolder = [&](const Copy& c) {
    auto it = folderAt.find({c.mesh, c.pos});
    if (it == folderAt.end()) return;
    const PointId& id = records_.Slot(c.mesh, c.pos).id;
    folders[std::string(id.data(), ::strnlen(id.data(), id.size()))] = it->second;
  };
  for (const auto& [mesh, pos] : kept) noteFolder({mesh, pos});
  for (const auto& [mesh, list] : moved)
    for (const Copy& c : list) noteFolder(c);
  std::int32_t lines = 0;
  for (const IndexFile& f : next.files) {
    lines += static_cast<std::int32_t>(f.points.size());
    if (f.count != static_cast<std::int32_t>(f.points.size())) changed = true;
  }
  if (lines != next.total) changed = true;
  if (kept.size() != copies.size() || !moved.empty()) changed = true;  // something dropped or moved
  if (!changed) return kOk;

  // Rebuild the data files that lose records (kept records in their
  // order) and those that receive moved ones (after their own). Only these
  // are read whole.
  StoreTxn txn(saveFolder_, &records_);
  std::map<std::int32_t, std::vector<tagSREGPOINTDATA>> arriving;
  for (const auto& [mesh, list] : moved) {
    for (const Copy& c : list) {
      std::vector<tagSREGPOINTDATA>* from = nullptr;
      if (long rc = txn.Records(c.mesh, from); rc != kOk) return rc;
      if (c.pos >= from->size()) return kErrRead;  // the file changed under the repair
      arriving[mesh].push_back((*from)[c.pos]);
    }
  }
  for (const auto& [mesh, count] : sizes) {
    std::size_t stay = 0;
    for (auto it = kept.lower_bound({mesh, 0}); it != kept.end() && it->first == mesh; ++it) ++stay;
    if (stay == count) continue;
    std::vector<tagSREGPOINTDATA>* records = nullptr;
    if (long rc = txn.Records(mesh, records); rc != kOk) return rc;
    std::vector<tagSREGPOINTDATA> remaining;
    for (std::size_t i = 0; i < records->size(); ++i)
      if (kept.contains({mesh, i})) remaining.push_back((*records)[i]);
    *records = std::move(remaining);
  }
  for (auto& [mesh, list] : arriving) {
    std::vector<tagSREGPOINTDATA>* target = nullptr;
    if (long rc = txn.Records(mesh, target); rc != kOk) return rc;
    target->insert(target->end(), list.begin(), list.end());
  }
  if (!haveIndex_) return txn.Commit(nullptr);  // only data files to drop
  RecountIndex(next);
  next.total = lines;
  return CommitIndex(txn, std::move(next));
}

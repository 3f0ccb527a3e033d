#include "importstore/record_map.h"

#include <algorithm>
#include <cstring>

#include "importstore/store_files.h"

namespace stowen {

RecordSlot SlotOf(const tagSREGPOINTDATA& rec) {
  RecordSlot s;
  s.lon = rec.lon;
  s.lat = rec.lat;
  s.date = rec.date;
  std::memcpy(s.id.data(), rec.pointId, s.id.size());
  return s;
}

const std::vector<std::uint32_t>& MeshRecords::ByLatitude() const {
  if (byLat_.size() != slots.size()) {
    byLat_.resize(slots.size());
    for (std::size_t i = 0; i < slots.size(); ++i) byLat_[i] = static_cast<std::uint32_t>(i);
    std::stable_sort(byLat_.begin(), byLat_.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return slots[a].lat < slots[b].lat; });
  }
  return byLat_;
}

long ReadRecordsChunked(const std::string& path,
                        const std::function<void(const tagSREGPOINTDATA&, std::size_t)>& take) {
  plat::fs::OpenFile file;
  if (!file.OpenRead(path)) return kErrOpen;
  const std::int64_t size = file.Size();
  const std::size_t count = size > 0 ? static_cast<std::size_t>(size) / kRecordSize : 0;
  if (count == 0) return kErrRead;
  constexpr std::size_t kChunk = 256;  // about 1 MB at a time
  std::vector<tagSREGPOINTDATA> chunk(std::min(count, kChunk));
  for (std::size_t at = 0; at < count; at += chunk.size()) {
    const std::size_t n = std::min(chunk.size(), count - at);
    if (!file.ReadAt(static_cast<std::int64_t>(at * kRecordSize), chunk.data(), n * kRecordSize)) return kErrRead;
    for (std::size_t i = 0; i < n; ++i) take(chunk[i], at + i);
  }
  return kOk;
}

long RecordMap::Get(const std::string& save, std::int32_t mesh, const MeshRecords*& out,
                    const std::function<void(const tagSREGPOINTDATA&, std::size_t)>& each) {
  out = nullptr;
  const std::string path = DataFilePath(save, mesh);
  plat::fs::FileStamp stamp;
  if (!plat::fs::StampOf(path, stamp)) {  // no data file (a folder of that name is none either)
    meshes_.erase(mesh);
    return kOk;
  }
  auto it = meshes_.find(mesh);
  if (it != meshes_.end() && it->second.stamp == stamp && !each) {
    out = &it->second;
    return out->error;
  }
  MeshRecords fresh;
  fresh.stamp = stamp;
  fresh.slots.reserve(static_cast<std::size_t>(std::max<std::int64_t>(stamp.size, 0)) / kRecordSize);
  fresh.error = ReadRecordsChunked(path, [&](const tagSREGPOINTDATA& rec, std::size_t place) {
    fresh.slots.push_back(SlotOf(rec));
    if (each) each(rec, place);
  });
  if (fresh.error != kOk) fresh.slots.clear();
  MeshRecords& kept = meshes_[mesh];
  kept = std::move(fresh);
  out = &kept;
  return kept.error;
}

long RecordMap::GetOpen(const std::string& save, std::int32_t mesh, const MeshRecords*& out,
                        plat::fs::OpenFile& file) {
  // The entry of an unchanged file answers from the stamp of the open file:
  // the same inode, size and times as when it was read.
  if (auto it = meshes_.find(mesh); it != meshes_.end()) {
    plat::fs::FileStamp stamp;
    if (file.OpenRead(DataFilePath(save, mesh)) && file.Stamp(stamp) && stamp == it->second.stamp) {
      out = &it->second;
      return out->error;
    }
    file.Close();
  }
  // Anything else (a file not seen yet, changed, gone or unreadable) as Get
  // finds it; the reads then open the file by its path.
  return Get(save, mesh, out);
}

void RecordMap::Appended(std::int32_t mesh, const plat::fs::FileStamp& before, const plat::fs::FileStamp& after,
                         const tagSREGPOINTDATA* records, std::size_t n) {
  auto it = meshes_.find(mesh);
  if (it == meshes_.end()) return;
  MeshRecords& m = it->second;
  // Only an entry of exactly the content appended to, ending on a whole
  // record, stays true once the new records follow it.
  if (m.stamp != before || m.error != kOk || before.size != static_cast<std::int64_t>(m.slots.size() * kRecordSize)) {
    meshes_.erase(it);
    return;
  }
  for (std::size_t i = 0; i < n; ++i) m.slots.push_back(SlotOf(records[i]));
  m.SlotsChanged();
  m.stamp = after;
}

void RecordMap::Replaced(const std::string& save, std::int32_t mesh, const std::vector<tagSREGPOINTDATA>& records) {
  std::vector<RecordSlot> slots;
  slots.reserve(records.size());
  for (const tagSREGPOINTDATA& rec : records) slots.push_back(SlotOf(rec));
  Replaced(save, mesh, std::move(slots));
}

void RecordMap::Replaced(const std::string& save, std::int32_t mesh, std::vector<RecordSlot> slots) {
  plat::fs::FileStamp stamp;
  if (slots.empty() || !plat::fs::StampOf(DataFilePath(save, mesh), stamp) ||
      stamp.size != static_cast<std::int64_t>(slots.size() * kRecordSize)) {
    meshes_.erase(mesh);
    return;
  }
  MeshRecords& m = meshes_[mesh];
  m.stamp = stamp;
  m.error = kOk;
  m.slots = std::move(slots);
  m.SlotsChanged();
}

long PlacesById::Load(RecordMap& map, const std::string& save, std::int32_t m) {
  if (m == mesh) return kOk;
  mesh = -1;
  byId.clear();
  const MeshRecords* records = nullptr;
  if (long rc = map.Get(save, m, records); rc != kOk) return rc;
  if (!records) return kErrOpen;  // listed in the index, but the file is gone
  for (std::size_t i = records->slots.size(); i-- > 0;) {
    const PointId& id = records->slots[i].id;
    byId[std::string_view(id.data(), ::strnlen(id.data(), id.size()))] = i;
  }
  mesh = m;
  return kOk;
}

}  // namespace stowen

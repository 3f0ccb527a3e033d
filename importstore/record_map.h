// Where the records of the data files lie, kept in memory so that a search
// reads only the records it returns.
//
// For each data file seen, the position, date and id of every whole record
// by its place in the file, with the stamp of the file they were read from.
// An entry whose file has changed since (another stamp) is read again, so
// the map never answers for content it has not seen; the store's own
// changes keep their entries current (Appended, Replaced) instead of
// leaving them to be read again. Not thread-safe: the engine's lock guards it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "importstore/store_index.h"
#include "importstore/stowen_records.h"
#include "platform/fs/fs.h"

namespace stowen {

struct RecordSlot {
  std::int32_t lon = 0;
  std::int32_t lat = 0;
  std::int32_t date = 0;
  PointId id{};
};

struct MeshRecords {
  plat::fs::FileStamp stamp;
  long error = 0;  // what reading the file gave: 0, 2 cannot open, 3 empty or short
  std::vector<RecordSlot> slots;  // record k lies at k x 3,784 bytes

  // The places of the slots by ascending latitude (equal ones by place),
  // made on first use so that a rectangle looks only at the slots of its
  // latitudes; made again after the slots change.
  const std::vector<std::uint32_t>& ByLatitude() const;
  void SlotsChanged() { byLat_.clear(); }

 private:
  mutable std::vector<std::uint32_t> byLat_;
};

RecordSlot SlotOf(const tagSREGPOINTDATA& rec);

// Reads the whole records of a data file a bounded chunk at a time, handing
// each to `take` with its place: 0, 2 when it cannot be opened, 3 when it
// holds no whole record or cannot be read.
long ReadRecordsChunked(const std::string& path,
                        const std::function<void(const tagSREGPOINTDATA&, std::size_t)>& take);

class RecordMap {
 public:
  // The records of a mesh's data file as the file now is. Null `out` with
  // 0 when the file does not exist; otherwise the code of reading it.
  // `each`, when given, sees every record of a file that is read anew.
  long Get(const std::string& save, std::int32_t mesh, const MeshRecords*& out,
           const std::function<void(const tagSREGPOINTDATA&, std::size_t)>& each = nullptr);
  // Get for a caller that reads the file next: the file is opened first and
  // its entry checked against the open file, which `file` keeps open for
  // the reads when the entry answers for it (closed otherwise).
  long GetOpen(const std::string& save, std::int32_t mesh, const MeshRecords*& out, plat::fs::OpenFile& file);
  // Records appended by the store itself to a file whose stamp was
  // `before`: the entry grows when it described that content, else it goes.
  void Appended(std::int32_t mesh, const plat::fs::FileStamp& before, const plat::fs::FileStamp& after,
                const tagSREGPOINTDATA* records, std::size_t n);
  // A data file the store has written whole with these records (or deleted).
  void Replaced(const std::string& save, std::int32_t mesh, const std::vector<tagSREGPOINTDATA>& records);
  // The same, told by the slots of the records written.
  void Replaced(const std::string& save, std::int32_t mesh, std::vector<RecordSlot> slots);
  // A slot of an entry that Get has just given (the caller knows it is there).
  const RecordSlot& Slot(std::int32_t mesh, std::size_t place) const { return meshes_.at(mesh).slots[place]; }
  // The entry of a mesh as it stands, without looking at the file; null
  // when there is none.
  const MeshRecords* Find(std::int32_t mesh) const {
    auto it = meshes_.find(mesh);
    return it == meshes_.end() ? nullptr : &it->second;
  }
  void Forget(std::int32_t mesh) { meshes_.erase(mesh); }
  void Clear() { meshes_.clear(); }

 private:
  std::unordered_map<std::int32_t, MeshRecords> meshes_;
};

// The places of the records of one data file by id (the first record of an
// id wins), for lookups of many ids in the same file; kept for the file
// looked at last.
struct PlacesById {
  std::int32_t mesh = -1;
  std::unordered_map<std::string_view, std::size_t> byId;

  // 2 when the data file is missing; the code of reading it otherwise.
  long Load(RecordMap& map, const std::string& save, std::int32_t m);
  // -1 when the file has no record with that id.
  std::int64_t Find(std::string_view id) const {
    auto it = byId.find(id);
    return it == byId.end() ? -1 : static_cast<std::int64_t>(it->second);
  }
};

}  // namespace stowen

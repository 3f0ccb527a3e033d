// The rectangle search that the map control runs while it draws.
#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <unordered_map>
#include <utility>

#include "importstore/record_map.h"
#include "importstore/search_records.h"
#include "importstore/store_files.h"
#include "importstore/store_txn.h"
#include "importstore/stowen_engine.h"
#include "platform/fs/fs.h"

using namespace stowen;

namespace {

// The caller's block: std::malloc'd, zero-filled, grown by 1,000 records.
class RectBlock {
 public:
  ~RectBlock() { std::free(data_); }
  bool Append(const tagSREGPOINTDATA& rec) {
    if (count_ == capacity_ && !Grow()) return false;
    ToRectRecord(rec, data_[count_++]);
    return true;
  }
  bool Grow() {
    const std::size_t grown = capacity_ + 1000;
    if (!data_) {  // calloc's fresh pages come zeroed: no pass over the block
      data_ = static_cast<tagSREGRECTDATA*>(std::calloc(grown, sizeof(tagSREGRECTDATA)));
      capacity_ = data_ ? grown : 0;
      return data_ != nullptr;
    }
    void* p = std::realloc(data_, grown * sizeof(tagSREGRECTDATA));
    if (!p) return false;
    data_ = static_cast<tagSREGRECTDATA*>(p);
    std::memset(data_ + capacity_, 0, (grown - capacity_) * sizeof(tagSREGRECTDATA));
    capacity_ = grown;
    return true;
  }
  std::size_t Count() const { return count_; }
  // Takes the records from `keep` on out again, leaving zeros.
  void CutTo(std::size_t keep) {
    std::memset(data_ + keep, 0, (count_ - keep) * sizeof(tagSREGRECTDATA));
    count_ = keep;
  }
  tagSREGRECTDATA* Release() { return std::exchange(data_, nullptr); }

 private:
  tagSREGRECTDATA* data_ = nullptr;
  std::size_t count_ = 0;
  std::size_t capacity_ = 0;
};

struct Box {
  std::int64_t left, top, right, bottom;
};

// Both boxes with their left and top edges inside and their right and
// bottom edges outside; a box of zero width or height meets nothing.
bool Meets(const Box& a, const Box& b) {
  return std::max(a.left, b.left) < std::min(a.right, b.right) && std::max(a.top, b.top) < std::min(a.bottom, b.bottom);
}

}  // namespace

long CStowenEngine::SearchByRect(POINT corner1, POINT corner2, tagSREGRECTDATA** out, int* n) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (long rc = Ready(); rc != kOk) return rc;
  if (!out || !n) return kErrBadArg;
  *out = nullptr;
  *n = 0;
  return Read([&] {
    return haveIndex_ ? DoSearchRect(corner1, corner2, out, n) : kErrNoIndex;
  });
}

long CStowenEngine::DoSearchRect(POINT c1, POINT c2, tagSREGRECTDATA** out, int* n) {
  const std::int32_t left = std::min(c1.x, c2.x), right = std::max(c1.x, c2.x);
  const std::int32_t top = std::min(c1.y, c2.y), bottom = std::max(c1.y, c2.y);
  const Box area{left, top, right, bottom};
  RectBlock block;
  if (!block.Grow()) return kErrMemory;

  // Files of kind 2 (blocks with a style line) are drawn whole as soon as
  // their bounding box meets the rectangle; their points are left out of
  // the mesh pass below.
  IdSet kind2;
  PlacesById cache;
  std::vector<std::size_t> one(1);
  for (const IndexFile& f : index_.files) {
    if (f.style.empty()) continue;
    const std::size_t start = block.Count();
    Box box{INT_MAX, INT_MAX, INT_MIN, INT_MIN};
    for (const IndexPoint& p : f.points) {
      const std::string_view id(p.id.data(), p.id.size());
      kind2.insert(id);
      if (long rc = cache.Load(records_, saveFolder_, p.mesh); rc != kOk) return rc;
      auto it = cache.byId.find(id);
      if (it == cache.byId.end()) continue;
      one[0] = it->second;
      long rc = ReadSlots(p.mesh, one, [&](const tagSREGPOINTDATA& r) {
        box = {std::min<std::int64_t>(box.left, r.lon), std::min<std::int64_t>(box.top, r.lat),
               std::max<std::int64_t>(box.right, r.lon), std::max<std::int64_t>(box.bottom, r.lat)};
        return block.Append(r);
      });
      if (rc != kOk) return rc;
    }
    if (block.Count() == start || !Meets(box, area)) block.CutTo(start);
  }

  // The other points come from the data files of the meshes the rectangle
  // covers: primary meshes by integer division, the secondary digits at the
  // edges by the same double arithmetic the meshes were filed with.
  constexpr double kPerDegree = 1.0 / 3600000.0;
  constexpr double kPerRow = 1.0 / 2400000.0;
  const int uL = left / 3600000 - 100, uR = right / 3600000 - 100;
  const int pT = top / 2400000, pB = bottom / 2400000;
  const int vL = static_cast<int>((left * kPerDegree - (uL + 100)) * 8);
  const int vR = static_cast<int>((right * kPerDegree - (uR + 100)) * 8);
  const int qT = static_cast<int>((top * kPerRow - pT) * 8);
  const int qB = static_cast<int>((bottom * kPerRow - pB) * 8);
  // Which mesh folders and data files exist: a small rectangle tests each
  // one, a large one reads the folder listings (one for the save folder,
  // one per primary mesh searched) instead of testing many absent names.
  constexpr int kTestAtMost = 16;
  const std::int64_t primaryCount =
      static_cast<std::int64_t>(std::min(pB, 99) - std::max(pT, 0) + 1) * (std::min(uR, 99) - std::max(uL, 0) + 1);
  const bool listPrimaries = primaryCount > kTestAtMost;
  std::vector<std::int32_t> primaries, files;
  if (listPrimaries) ListPrimaryFolders(saveFolder_, primaries);
  std::vector<std::size_t> places;
  // Meshes outside 0-99 cannot hold points (the store files none there).
  for (int p = std::max(pT, 0); p <= std::min(pB, 99); ++p) {
    for (int u = std::max(uL, 0); u <= std::min(uR, 99); ++u) {
      const std::int32_t primary = p * 100 + u;
      if (listPrimaries ? !std::binary_search(primaries.begin(), primaries.end(), primary)
                        : !plat::fs::IsDirectory(MeshFolderPath(saveFolder_, primary)))
        continue;
      const int q0 = p == pT ? qT : 0, q1 = p == pB ? qB : 7;
      const int v0 = u == uL ? vL : 0, v1 = u == uR ? vR : 7;
      const bool listFiles = (std::min(q1, 9) - std::max(q0, 0) + 1) * (std::min(v1, 9) - std::max(v0, 0) + 1) > kTestAtMost;
      if (listFiles) ListMeshFolder(saveFolder_, primary, files);
      for (int q = std::max(q0, 0); q <= std::min(q1, 9); ++q) {
        for (int v = std::max(v0, 0); v <= std::min(v1, 9); ++v) {
          const std::int32_t mesh = primary * 100 + q * 10 + v;
          if (listFiles && !std::binary_search(files.begin(), files.end(), mesh)) continue;
          // The positions are in the record map: only the records inside
          // are read from the file.
          const MeshRecords* m = nullptr;
          plat::fs::OpenFile file;
          if (long rc = records_.GetOpen(saveFolder_, mesh, m, file); rc != kOk) return rc;
          if (!m) {
            if (listFiles) return kErrOpen;  // listed a moment ago
            continue;                       // no data file
          }
          // Only the slots of the rectangle's latitudes are looked at; the
          // records are then read (and returned) in their order in the file.
          places.clear();
          const std::vector<std::uint32_t>& byLat = m->ByLatitude();
          auto first = std::upper_bound(byLat.begin(), byLat.end(), top,
                                        [&](std::int32_t lat, std::uint32_t i) { return lat < m->slots[i].lat; });
          for (auto it = first; it != byLat.end() && m->slots[*it].lat < bottom; ++it) {
            const RecordSlot& r = m->slots[*it];
            if (!(left < r.lon && r.lon < right)) continue;
            const std::string_view id(r.id.data(), ::strnlen(r.id.data(), r.id.size()));
            if ((!kind2.empty() && kind2.contains(id)) || !IsListed(id, mesh)) continue;
            places.push_back(*it);
          }
          std::sort(places.begin(), places.end());
          if (long rc = ReadSlots(mesh, places, [&](const tagSREGPOINTDATA& r) { return block.Append(r); }, &file);
              rc != kOk)
            return rc;
        }
      }
    }
  }
  *n = static_cast<int>(block.Count());
  *out = block.Release();
  return kOk;
}

// The searches that fill the engine's blocks: by date, by imported file and
// by keyword, over the walk of the store's data files.
#include <algorithm>
#include <climits>
#include <cstring>
#include <unordered_map>

#include "importstore/record_map.h"
#include "importstore/search_records.h"
#include "importstore/store_files.h"
#include "importstore/stowen_engine.h"

using namespace stowen;

long CStowenEngine::ReadSlots(std::int32_t mesh, const std::vector<std::size_t>& places,
                              const std::function<bool(const tagSREGPOINTDATA&)>& take, plat::fs::OpenFile* open) {
  if (places.empty()) return kOk;
  plat::fs::OpenFile own;
  plat::fs::OpenFile& file = open && open->IsOpen() ? *open : own;
  if (!file.IsOpen() && !file.OpenRead(DataFilePath(saveFolder_, mesh))) return kErrOpen;
  const MeshRecords* known = records_.Find(mesh);
  // Places close to each other are read with one call, the records between
  // them read along and passed over.
  constexpr std::size_t kGap = 4, kSpan = 64;
  for (std::size_t i = 0; i < places.size();) {
    std::size_t j = i + 1;
    while (j < places.size() && places[j] > places[j - 1] && places[j] - places[j - 1] <= kGap &&
           places[j] - places[i] < kSpan)
      ++j;
    const std::size_t first = places[i], count = places[j - 1] - first + 1;
    if (readBuffer_.size() < count) readBuffer_.resize(count);
    if (!file.ReadAt(static_cast<std::int64_t>(first * kRecordSize), readBuffer_.data(), count * kRecordSize))
      return kErrRead;
    for (; i < j; ++i) {
      const tagSREGPOINTDATA& rec = readBuffer_[places[i] - first];
      // The record read must be the one the map has at that place: a file
      // that changed behind the map's back is never answered from (its
      // entry is read again by the next operation).
      if (known && (places[i] >= known->slots.size() ||
                    std::memcmp(known->slots[places[i]].id.data(), rec.pointId, sizeof(PointId)) != 0)) {
        records_.Forget(mesh);
        return kErrRead;
      }
      if (!take(rec)) return kErrMemory;
    }
  }
  return kOk;
}

// Only the records the index lists are taken: a writer of another process
// appends records before it writes the index that lists them.
long CStowenEngine::ScanDatFiles(const WalkFilter& filter, const std::function<void(const tagSREGPOINTDATA&)>& take) {
  std::vector<std::int32_t> meshes;
  if (!ListDataFiles(saveFolder_, meshes)) return kErrListFolder;
  std::vector<tagSREGPOINTDATA> records;
  std::vector<std::size_t> places;
  for (std::int32_t mesh : meshes) {
    if (filter.mode == Walk::DateRange) {
      // The dates are in the record map: only the records found are read.
      const MeshRecords* m = nullptr;
      if (long rc = records_.Get(saveFolder_, mesh, m); rc != kOk) return rc;
      if (!m) continue;
      places.clear();
      for (std::size_t i = 0; i < m->slots.size(); ++i) {
        const RecordSlot& slot = m->slots[i];
        if (filter.from < slot.date && slot.date < filter.to &&
            IsListed({slot.id.data(), ::strnlen(slot.id.data(), slot.id.size())}, mesh))
          places.push_back(i);
      }
      long rc = ReadSlots(mesh, places, [&](const tagSREGPOINTDATA& r) {
        take(r);
        return true;
      });
      if (rc != kOk) return rc;
      continue;
    }
    if (long rc = ReadDataFile(DataFilePath(saveFolder_, mesh), records); rc != kOk) return rc;
    for (const tagSREGPOINTDATA& r : records) {
      if (!IsListed(RecordId(r), mesh)) continue;
      bool match = filter.mode == Walk::All ||
                   (filter.mode == Walk::DateRange && filter.from < r.date && r.date < filter.to) ||
                   (filter.mode == Walk::Keywords && MatchesKeywords(r, filter.keywords));
      if (match) take(r);
    }
  }
  return kOk;
}

long CStowenEngine::SearchByDate(long from, long to, int* n) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Read([&] {
    return DoDateRange(from, to, n);
  });
}

long CStowenEngine::DoDateRange(long from, long to, int* n) {
  if (long rc = Ready(); rc != kOk) return rc;
  if (!n || to < from) return kErrBadArg;
  DropBlocks();
  WalkFilter filter;
  filter.mode = (from == 0 && to == 0) ? Walk::All : Walk::DateRange;
  filter.from = from;
  filter.to = to;
  long rc = ScanDatFiles(filter, [&](const tagSREGPOINTDATA& r) { dateBlock_.push_back(r); });
  std::stable_sort(dateBlock_.begin(), dateBlock_.end(),
                   [](const tagSREGPOINTDATA& a, const tagSREGPOINTDATA& b) { return a.date > b.date; });
  dateCount_ = static_cast<int>(dateBlock_.size());
  *n = dateCount_;
  return rc;
}

long CStowenEngine::SearchByDate(long time, int before, int* n) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (long rc = Ready(); rc != kOk) return rc;
  if (!n) return kErrBadArg;
  return Read([&] {
    long rc = before ? DoDateRange(0, time, n) : DoDateRange(time, INT_MAX, n);
    if (rc != kOk) return rc;
    std::stable_sort(dateBlock_.begin(), dateBlock_.end(), [](const tagSREGPOINTDATA& a, const tagSREGPOINTDATA& b) {
      if (a.date != b.date) return a.date > b.date;
      return std::strncmp(a.name, b.name, sizeof a.name) < 0;
    });
    return kOk;
  });
}

long CStowenEngine::SearchByOrigFileName(const char* fileName, int* n) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (long rc = Ready(); rc != kOk) return rc;
  if (!fileName || !n) return kErrBadArg;
  return Read([&] {
    return haveIndex_ ? DoSearchFile(fileName, n) : kErrNoIndex;
  });
}

long CStowenEngine::DoSearchFile(const char* fileName, int* n) {
  DropBlocks();
  *n = 0;
  const int f = FindFile(index_, EncodeFileName(fileName));
  if (f < 0) return kErrNoIndex;
  // Each run of point lines of one mesh looks its records up once; only
  // the file's own records are read.
  PlacesById places;
  std::vector<std::size_t> one(1);
  for (const IndexPoint& p : index_.files[f].points) {
    if (long rc = places.Load(records_, saveFolder_, p.mesh); rc != kOk) return rc;
    const std::int64_t at = places.Find({p.id.data(), p.id.size()});
    if (at < 0) continue;  // listed, but missing from its data file
    one[0] = static_cast<std::size_t>(at);
    long rc = ReadSlots(p.mesh, one, [&](const tagSREGPOINTDATA& r) {
      dateBlock_.push_back(r);
      return true;
    });
    if (rc != kOk) return rc;
    *n = dateCount_ = static_cast<int>(dateBlock_.size());
  }
  return kOk;
}

long CStowenEngine::GetSearchResult(int index, tagSREGPOINTDATA* out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!initialised_) return kErrNotInit;
  if (!out) return kErrBadArg;
  if (index < 0 || index >= dateCount_) return kErrBadArg;  // never outside the block
  *out = dateBlock_[index];
  EndPointTexts(*out);
  return kOk;
}

long CStowenEngine::SearchGenreByKeyword(const char* keywords, int* n, tagSREGGENREDATA** out) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (long rc = Ready(); rc != kOk) return rc;
  if (!keywords || !n || !out) return kErrBadArg;
  return Read([&] {
    return DoSearchKeywords(keywords, n, out);
  });
}

long CStowenEngine::DoSearchKeywords(const char* keywords, int* n, tagSREGGENREDATA** out) {
  DropBlocks();
  // The block is zero-filled and grows by 1,000 records.
  genreBlock_.resize(1000);
  std::size_t count = 0;
  WalkFilter filter;
  filter.mode = Walk::Keywords;
  filter.keywords = SplitKeywords(keywords);
  long rc = kOk;
  if (!filter.keywords.empty()) {
    rc = ScanDatFiles(filter, [&](const tagSREGPOINTDATA& r) {
      if (count == genreBlock_.size()) genreBlock_.resize(count + 1000);
      ToGenreRecord(r, genreBlock_[count++]);
    });
  }
  std::stable_sort(genreBlock_.begin(), genreBlock_.begin() + count,
                   [](const tagSREGGENREDATA& a, const tagSREGGENREDATA& b) {
                     int g = std::strncmp(a.genre, b.genre, sizeof a.genre);
                     return g != 0 ? g < 0 : std::strncmp(a.subGenre, b.subGenre, sizeof a.subGenre) < 0;
                   });
  *n = static_cast<int>(count);
  *out = genreBlock_.data();
  return rc;
}

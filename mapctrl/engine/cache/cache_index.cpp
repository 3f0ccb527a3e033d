#include "mapctrl/engine/cache/cache_index.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <limits>
#include <new>
#include <numeric>

#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/cache/cache_index_log.h"
#include "mapctrl/engine/cache/net_access.h"
#include "mapctrl/engine/threads/runtime_log.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace {

constexpr uint32_t kDefaultCluster = 4096;   // when the file system does not tell
constexpr uint32_t kEvictMargin = 51200;      // eviction goes this far below the limit
constexpr uint32_t kHeaderOnlyFrame = 16;     // a frame file holding its header alone
constexpr std::size_t kHeaderSize = 8;

uint32_t SystemClusterSize(const std::string& folder) {
  // The folder may not exist yet: ask for the nearest folder above it.
  std::string native = plat::fs::ToNative(folder);
  while (!native.empty()) {
    struct statvfs st {};
    if (statvfs(native.c_str(), &st) == 0) return static_cast<uint32_t>(st.f_frsize != 0 ? st.f_frsize : st.f_bsize);
    while (native.size() > 1 && native.back() == '/') native.pop_back();
    const std::size_t slash = native.rfind('/');
    if (slash == std::string::npos || native == "/") break;
    native.resize(slash == 0 ? 1 : slash);
  }
  return 0;
}

bool IsMapKind(char kind) { return kind != '\0' && std::strchr(kMapKinds, kind) != nullptr; }

void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Parses an index file. False when its length does not match its count or
// a record is not one of ours; the records are then not to be trusted.
bool ParseIndex(const std::string& data, std::vector<tagSCACHEUPD>& out) {
  if (data.size() < kHeaderSize) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const auto count = static_cast<int32_t>(static_cast<uint32_t>(p[4]) | static_cast<uint32_t>(p[5]) << 8 |
                                          static_cast<uint32_t>(p[6]) << 16 | static_cast<uint32_t>(p[7]) << 24);
  if (count < 0 || data.size() - kHeaderSize != static_cast<std::size_t>(count) * kCacheRecordSize) return false;
  out.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    tagSCACHEUPD rec;
    if (!DecodeCacheRecord(p + kHeaderSize + static_cast<std::size_t>(i) * kCacheRecordSize, rec)) return false;
    out.push_back(rec);
  }
  return true;
}

// The slots of order stably sorted by the time of their records, oldest
// first. Cheap when order is nearly sorted already, as it is from one
// eviction to the next: an eviction leaves the records oldest first, and
// most changes after it add records at the end with the newest time.
// Positions whose time is at most every later one's form a sorted run; the
// others are sorted on their own and merged into it, both by (time,
// position), which is what a stable sort gives.
std::vector<uint32_t> ByAge(const std::vector<uint32_t>& order, const std::vector<tagSCACHEUPD>& slots) {
  const std::size_t n = order.size();
  std::vector<uint64_t> run, rest;  // time << 32 | position
  run.reserve(n);
  uint32_t minLater = UINT32_MAX;
  for (std::size_t p = n; p-- > 0;) {
    const uint64_t key = static_cast<uint64_t>(slots[order[p]].time) << 32 | p;
    if (slots[order[p]].time <= minLater) {
      minLater = slots[order[p]].time;
      run.push_back(key);
    } else {
      rest.push_back(key);
    }
  }
  std::reverse(run.begin(), run.end());
  std::sort(rest.begin(), rest.end());
  std::vector<uint64_t> merged(n);
  std::merge(run.begin(), run.end(), rest.begin(), rest.end(), merged.begin());
  std::vector<uint32_t> sorted(n);
  for (std::size_t i = 0; i < n; ++i) sorted[i] = order[static_cast<uint32_t>(merged[i])];
  return sorted;
}

}  // namespace

CCacheUpdInfo::CCacheUpdInfo(CacheIndexHooks hooks)
    : hooks_(std::move(hooks)), clusterSize_(kDefaultCluster), log_(std::make_unique<CCacheIndexLog>()) {}

CCacheUpdInfo::~CCacheUpdInfo() { Save(); }

void CCacheUpdInfo::SetFolder(std::string_view folder) {
  std::string f = plat::fs::WithSlash(folder);
  uint32_t cluster = hooks_.clusterSize ? hooks_.clusterSize(f) : SystemClusterSize(f);
  std::lock_guard lock(mutex_);
  if (f != folder_) {
    synced_ = false;
    log_->Close();  // it continues the other folder's index file
  }
  folder_ = std::move(f);
  clusterSize_ = cluster != 0 ? cluster : kDefaultCluster;
}

void CCacheUpdInfo::SetLimit(uint32_t limit) {
  bool over;
  {
    std::lock_guard lock(mutex_);
    limit_ = limit;
    over = limit_ < total_;
  }
  if (over) Evict();
}

uint32_t CCacheUpdInfo::Round(uint32_t size) const {
  const uint32_t c = clusterSize_;
  return (size / c + (size % c != 0 ? 1 : 0)) * c;
}

uint32_t CCacheUpdInfo::Now() const {
  return hooks_.now ? hooks_.now() : static_cast<uint32_t>(std::time(nullptr));
}

std::string CCacheUpdInfo::IndexPath() const {
  std::lock_guard lock(mutex_);
  return folder_.empty() ? std::string() : IndexPathLocked();
}

std::string CCacheUpdInfo::IndexPathLocked() const {
  return plat::fs::Join(plat::fs::Join(folder_, "MapData_P2"), "CACHEUPD.INF");
}

std::string CCacheUpdInfo::LogPathLocked() const {
  return plat::fs::Join(plat::fs::Join(folder_, "MapData_P2"), "CACHEUPD.LOG");
}

uint64_t CCacheUpdInfo::KeyOf(char kind, uint8_t flag, uint16_t zx, uint16_t zy) {
  return static_cast<uint64_t>(static_cast<unsigned char>(kind)) | static_cast<uint64_t>(flag & kCacheAdminFlag) << 8 |
         static_cast<uint64_t>(zx) << 16 | static_cast<uint64_t>(zy) << 32;
}

void CCacheUpdInfo::IndexRecordsLocked() {
  where_.clear();
  where_.reserve(order_.size());
  for (uint32_t slot : order_) {
    const tagSCACHEUPD& r = slots_[slot];
    where_[KeyOf(r.kind, r.flags, r.zx, r.zy)] = slot;
  }
}

void CCacheUpdInfo::SortByNumbersLocked() {
  std::stable_sort(order_.begin(), order_.end(), [this](uint32_t a, uint32_t b) {
    const tagSCACHEUPD& ra = slots_[a];
    const tagSCACHEUPD& rb = slots_[b];
    return ra.zx != rb.zx ? ra.zx < rb.zx : ra.zy < rb.zy;
  });
}

void CCacheUpdInfo::CompactLocked() {
  std::vector<tagSCACHEUPD> packed;
  packed.reserve(order_.size());
  for (uint32_t slot : order_) packed.push_back(slots_[slot]);
  slots_ = std::move(packed);
  std::iota(order_.begin(), order_.end(), 0u);
  free_.clear();
}

uint32_t CCacheUpdInfo::PutLocked(const tagSCACHEUPD& rec) {
  const uint64_t key = KeyOf(rec.kind, rec.flags, rec.zx, rec.zy);
  if (auto it = where_.find(key); it != where_.end()) {
    tagSCACHEUPD& old = slots_[it->second];
    const uint32_t oldSize = old.size;
    old = rec;
    return oldSize;
  }
  if (order_.size() == order_.capacity()) order_.reserve(order_.size() * 2 + 16);
  const bool reuse = !free_.empty();
  if (!reuse) slots_.push_back(rec);
  const uint32_t slot = reuse ? free_.back() : static_cast<uint32_t>(slots_.size() - 1);
  try {
    where_.emplace(key, slot);
  } catch (...) {
    if (!reuse) slots_.pop_back();
    throw;
  }
  if (reuse) free_.pop_back();
  slots_[slot] = rec;
  order_.push_back(slot);  // room was made above
  return 0;
}

void CCacheUpdInfo::CommitLocked(const CCacheIndexLog::Entry* entries, std::size_t count) {
  if (count == 0 && pending_.empty()) return;
  bool logged = false;
  // An index file loaded without a log gets one now, instead of a rewrite.
  if (!log_->IsOpen() && !folder_.empty()) log_->Resume(LogPathLocked());
  try {
    if (!pending_.empty()) {
      pending_.insert(pending_.end(), entries, entries + count);
      logged = log_->Append(pending_.data(), pending_.size());
    } else {
      logged = log_->Append(entries, count);
    }
  } catch (const std::bad_alloc&) {
  }
  pending_.clear();
  if (!logged || log_->Entries() >= std::max(kFoldEntries, order_.size())) SaveLocked();
}

std::string CCacheUpdInfo::FramePathLocked(const tagSCACHEUPD& rec) const {
  char relative[kFramePathSize];
  if (MakeFramePath(rec.kind, rec.zx, rec.zy, relative, sizeof relative) != 0) return {};
  const std::string data = plat::fs::Join(folder_, "MapData_P2");
  return plat::fs::Join((rec.flags & kCacheAdminFlag) != 0 ? plat::fs::Join(data, "Admin") : data, relative);
}

void CCacheUpdInfo::Log(const char* what, const std::string& path, int error) const {
  const std::time_t now = static_cast<std::time_t>(Now());
  std::tm local{};
  localtime_r(&now, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y/%m/%d %H:%M:%S", &local);
  const std::string line =
      std::string(stamp) + " : " + what + " file[" + path + "] GetLastError[" + std::to_string(error) + "]\n";
  if (hooks_.log) {
    hooks_.log(line);
  } else {
    WriteRuntimeLog(line.c_str());
  }
}

int CCacheUpdInfo::Load() {
  std::lock_guard lock(mutex_);
  if (folder_.empty()) return 6;
  const std::string path = IndexPathLocked();
  total_ = 0;
  slots_.clear();
  order_.clear();
  free_.clear();
  where_.clear();
  pending_.clear();
  log_->Close();
  // Opening the cache clears what a write killed before its rename left.
  plat::fs::RemoveLeftoverTemporaries(plat::fs::DirName(path));
  if (!plat::fs::Exists(path)) {
    synced_ = true;
    return 0;
  }
  try {
    std::string data;
    if (!plat::fs::ReadFile(path, data)) {
      synced_ = false;  // leave the unreadable file alone
      return 2;
    }
    std::vector<tagSCACHEUPD> loaded;
    if (!ParseIndex(data, loaded)) {
      // A damaged file (its log continues it and is stale): kept aside, and
      // the index made again from the frame files on disk, so that they
      // still count against the limit and can be evicted.
      RebuildFromFramesLocked(path);
    } else {
      slots_ = std::move(loaded);
      order_.resize(slots_.size());
      std::iota(order_.begin(), order_.end(), 0u);
      SortByNumbersLocked();
      // The changes made since the file was written, in their order.
      std::vector<CCacheIndexLog::Entry> changes;
      if (log_->Open(LogPathLocked(), data, changes) && !changes.empty()) {
        IndexRecordsLocked();
        for (const CCacheIndexLog::Entry& change : changes) {
          if (change.op == CCacheIndexLog::Op::Put) {
            PutLocked(change.rec);
            continue;
          }
          auto it = where_.find(KeyOf(change.rec.kind, change.rec.flags, change.rec.zx, change.rec.zy));
          if (it == where_.end()) continue;
          slots_[it->second].kind = '\0';  // left the index; its slot is not used again here
          where_.erase(it);
        }
        std::erase_if(order_, [this](uint32_t slot) { return slots_[slot].kind == '\0'; });
        SortByNumbersLocked();
      }
      CompactLocked();
      for (tagSCACHEUPD& rec : slots_) {
        rec.size = Round(rec.size);
        total_ += rec.size;
      }
      IndexRecordsLocked();
    }
  } catch (const std::bad_alloc&) {
    slots_.clear();
    order_.clear();
    free_.clear();
    where_.clear();
    total_ = 0;
    log_->Close();
    return 1;
  }
  synced_ = true;
  return 0;
}

void CCacheUpdInfo::RebuildFromFramesLocked(const std::string& damagedIndex) {
  // A copy: the damaged file stays in place until the rebuilt index
  // replaces it, so a kill meanwhile has the next start rebuild again.
  plat::fs::KeepCopyAside(damagedIndex);
  const std::string data = plat::fs::Join(folder_, "MapData_P2");
  auto hexOf = [](std::string_view text, std::size_t length, uint32_t& out) {
    if (text.size() != length) return false;
    out = 0;
    for (const char c : text) {
      const int digit = c >= '0' && c <= '9' ? c - '0' : c >= 'A' && c <= 'F' ? c - 'A' + 10 : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
      if (digit < 0) return false;
      out = out << 4 | static_cast<uint32_t>(digit);
    }
    return true;
  };
  auto folders = [](const std::string& folder) {
    std::vector<plat::fs::DirEntry> entries;
    if (!plat::fs::ListDirectory(folder, entries)) entries.clear();
    std::erase_if(entries, [](const plat::fs::DirEntry& e) { return !e.held || !e.isDirectory; });
    return entries;
  };
  for (const bool admin : {false, true}) {
    const std::string base = admin ? plat::fs::Join(data, "Admin") : data;
    for (const char* kind = kMapKinds; *kind != '\0'; ++kind) {
      const std::string frames = plat::fs::Join(plat::fs::Join(base, std::string(1, *kind) + "00"), "FRM2");
      for (const plat::fs::DirEntry& column : folders(frames)) {
        uint32_t highX = 0;
        if (!hexOf(column.name, 4, highX)) continue;
        const std::string columnPath = plat::fs::Join(frames, column.name);
        for (const plat::fs::DirEntry& row : folders(columnPath)) {
          uint32_t highY = 0;
          if (!hexOf(row.name, 4, highY)) continue;
          const std::string rowPath = plat::fs::Join(columnPath, row.name);
          std::vector<plat::fs::DirEntry> files;
          if (!plat::fs::ListDirectory(rowPath, files)) continue;
          for (const plat::fs::DirEntry& file : files) {
            // "XXXXYYYY.B<kind>F" in the folders of its numbers' high digits.
            const std::string_view name = file.name;
            uint32_t zx = 0, zy = 0;
            const std::string extension = std::string(".B") + *kind + "F";
            if (!file.held || file.isDirectory || name.size() != 8 + extension.size() || !hexOf(name.substr(0, 4), 4, zx) ||
                !hexOf(name.substr(4, 4), 4, zy) || !plat::text::EqualsNoCase(name.substr(8), extension) ||
                zx >> 4 != highX || zy >> 4 != highY)
              continue;
            plat::fs::FileStamp stamp;
            if (!plat::fs::StampOf(plat::fs::Join(rowPath, file.name), stamp)) continue;
            tagSCACHEUPD rec{};
            rec.kind = *kind;
            rec.flags = admin ? kCacheAdminFlag : 0;
            rec.zx = static_cast<uint16_t>(zx);
            rec.zy = static_cast<uint16_t>(zy);
            // No versions: the frame is asked of the server again when it
            // is shown, which also mends a frame the damage touched.
            const uint64_t bytes = static_cast<uint64_t>(std::max<std::int64_t>(stamp.size, 0));
            rec.size = bytes == kHeaderOnlyFrame ? 0 : Round(static_cast<uint32_t>(std::min<uint64_t>(bytes, UINT32_MAX)));
            rec.time = static_cast<uint32_t>(std::clamp<std::int64_t>(stamp.mtimeNs / 1000000000, 0, UINT32_MAX));
            total_ += rec.size - PutLocked(rec);
          }
        }
      }
    }
  }
  SortByNumbersLocked();
  CompactLocked();
  IndexRecordsLocked();
  // The index on disk follows at once: without a file, the next start would
  // begin empty again with the frames outside it.
  synced_ = true;
  SaveLocked();
}

int CCacheUpdInfo::Save() {
  std::lock_guard lock(mutex_);
  return SaveLocked();
}

int CCacheUpdInfo::SaveLocked() {
  pending_.clear();  // the file takes them
  if (order_.empty()) {
    // An index that was emptied must not leave its old records on disk;
    // one that never saw the file leaves it alone.
    if (!synced_ || folder_.empty()) return 0;
    log_->Close();
    const std::string path = IndexPathLocked();
    if (plat::fs::Exists(path) && !plat::fs::RemoveFile(path)) {
      Log("更新情報ファイル作成エラー"_sj, path, errno);
      return 2;
    }
    // Without its index file the log is never replayed; it goes as well.
    if (const std::string logPath = LogPathLocked(); plat::fs::Exists(logPath)) plat::fs::RemoveFile(logPath);
    return 0;
  }
  if (folder_.empty()) return 6;
  const std::string path = IndexPathLocked();
  std::string data;
  try {
    data.reserve(kHeaderSize + order_.size() * kCacheRecordSize);
    Put32(data, total_);
    Put32(data, static_cast<uint32_t>(order_.size()));
    data.resize(kHeaderSize + order_.size() * kCacheRecordSize);
    for (std::size_t i = 0; i < order_.size(); ++i)
      EncodeCacheRecord(slots_[order_[i]], data.data() + kHeaderSize + i * kCacheRecordSize);
  } catch (const std::bad_alloc&) {
    Log("更新情報ファイル書き込みエラー"_sj, path, ENOMEM);
    return 2;
  }
  if (!plat::fs::WriteFileAtomic(path, data)) {
    Log("更新情報ファイル作成エラー"_sj, path, errno);
    return 2;  // an open log still continues the file on disk
  }
  // The file holds every change now. A log that cannot be started stays
  // closed, and the next change writes the file again.
  log_->Start(LogPathLocked(), data);
  return 0;
}

void CCacheUpdInfo::Reset() {
  std::lock_guard lock(mutex_);
  slots_.clear();
  order_.clear();
  free_.clear();
  where_.clear();
  pending_.clear();
  total_ = 0;
  synced_ = true;
  log_->Close();  // the next change writes the index file
}

tagSCACHEUPD CCacheUpdInfo::Find(char kind, uint16_t zx, uint16_t zy, int admin) const {
  const uint8_t flag = admin != 0 ? kCacheAdminFlag : 0;
  std::lock_guard lock(mutex_);
  const auto it = where_.find(KeyOf(kind, flag, zx, zy));
  return it != where_.end() ? slots_[it->second] : tagSCACHEUPD{};
}

int CCacheUpdInfo::Update(char kind, const uint16_t* versionRecord, uint32_t fileSize, int admin, int mode,
                          int* result) {
  if (result != nullptr && mode != 3) *result = 0;
  if (versionRecord == nullptr || !IsMapKind(kind)) return 5;
  const uint8_t flag = admin != 0 ? kCacheAdminFlag : 0;
  tagSCACHEUPD rec{};
  rec.kind = kind;
  rec.flags = flag;
  rec.zx = versionRecord[0];
  rec.zy = versionRecord[1];
  std::copy(versionRecord + 2, versionRecord + 18, rec.versions);
  rec.time = Now();

  bool evict = false;
  {
    std::lock_guard lock(mutex_);
    rec.size = fileSize == kHeaderOnlyFrame ? 0 : Round(fileSize);
    uint32_t delta;
    try {
      delta = rec.size - PutLocked(rec);  // modulo 2^32, like the total
    } catch (const std::bad_alloc&) {
      SaveLocked();
      return 1;
    }
    total_ += delta;
    synced_ = true;
    if (mode != 3 && total_ > limit_) {
      if (mode == 1) {
        if (result != nullptr) *result = -1;
        total_ -= delta;
      } else {
        evict = true;
      }
    }
    if (!evict) {
      const CCacheIndexLog::Entry put{CCacheIndexLog::Op::Put, rec};
      CommitLocked(&put, 1);
      return 0;
    }
    try {
      pending_.push_back({CCacheIndexLog::Op::Put, rec});  // committed with the eviction
    } catch (const std::bad_alloc&) {
      SaveLocked();
    }
  }
  Evict();
  return 0;
}

int CCacheUpdInfo::Evict() {
  {
    std::lock_guard lock(mutex_);
    if (order_.empty()) {
      CommitLocked(nullptr, 0);
      return 0;
    }
  }
  // A thread still at work may be reading a file the eviction would
  // delete: without the pause nothing is deleted.
  const bool paused = !hooks_.pauseThreads || hooks_.pauseThreads(1) == 0;
  int status = 5;
  {
    std::lock_guard lock(mutex_);
    if (paused) {
      status = EvictLocked();
    } else {
      CommitLocked(nullptr, 0);  // the recording that asked for the eviction
    }
  }
  if (hooks_.pauseThreads) hooks_.pauseThreads(0);
  return status;
}

int CCacheUpdInfo::EvictLocked() {
  if (order_.empty()) {
    CommitLocked(nullptr, 0);
    return 0;
  }
  std::vector<uint32_t> byAge;
  std::vector<CCacheIndexLog::Entry> dropped;
  try {
    byAge = ByAge(order_, slots_);
    free_.reserve(slots_.size());
  } catch (const std::bad_alloc&) {
    CommitLocked(nullptr, 0);
    return 1;
  }
  // Records of one key more than once (only a file written elsewhere has
  // them) need the lookup rebuilt, and the file rewritten, as the log
  // names records by their key.
  const bool duplicates = where_.size() != order_.size();
  bool rewrite = duplicates;
  // No limit set yet (0) evicts nothing; a limit at or below the margin (a
  // test run's) evicts down to nothing.
  const uint32_t threshold =
      limit_ == 0 ? std::numeric_limits<uint32_t>::max() : limit_ > kEvictMargin ? limit_ - kEvictMargin : 0;
  std::size_t gone = 0;
  while (gone < byAge.size() && total_ > threshold) {
    const uint32_t slot = byAge[gone++];
    const tagSCACHEUPD& rec = slots_[slot];
    const std::string path = FramePathLocked(rec);
    if (!path.empty() && plat::fs::Exists(path)) plat::fs::RemoveFile(path);
    // The record leaves the index, so its size leaves the total, whether or
    // not its file was still there.
    total_ -= std::min(total_, rec.size);
    try {
      if (!rewrite) dropped.push_back({CCacheIndexLog::Op::Drop, rec});
    } catch (const std::bad_alloc&) {
      rewrite = true;
    }
    if (!duplicates) where_.erase(KeyOf(rec.kind, rec.flags, rec.zx, rec.zy));
    free_.push_back(slot);
  }
  byAge.erase(byAge.begin(), byAge.begin() + static_cast<std::ptrdiff_t>(gone));
  order_ = std::move(byAge);
  synced_ = true;
  if (duplicates) {
    try {
      IndexRecordsLocked();
    } catch (const std::bad_alloc&) {
      SaveLocked();
      return 1;
    }
  }
  // The index keeps the remaining records oldest first; the log names the
  // records that left, which is all that loading needs (it orders the
  // records by their numbers).
  if (order_.empty() || rewrite) {
    SaveLocked();
  } else {
    CommitLocked(dropped.data(), dropped.size());
  }
  return 0;
}

uint32_t CCacheUpdInfo::Total() const {
  std::lock_guard lock(mutex_);
  return total_;
}

uint32_t CCacheUpdInfo::Limit() const {
  std::lock_guard lock(mutex_);
  return limit_;
}

int CCacheUpdInfo::Count() const {
  std::lock_guard lock(mutex_);
  return static_cast<int>(order_.size());
}

uint32_t CCacheUpdInfo::ClusterSize() const {
  std::lock_guard lock(mutex_);
  return clusterSize_;
}

int CCacheUpdInfo::SelectServerFrames(int& count, std::vector<tagSFRAMEREQ>& list, CNetAccess& client) {
  if (count > static_cast<int>(list.size())) count = static_cast<int>(list.size());
  if (count <= 0) {
    count = 0;
    list.clear();
    return 0;
  }
  uint16_t minX = 0xFFFF, minY = 0xFFFF, maxX = 0, maxY = 0;
  for (int i = 0; i < count; ++i) {
    minX = std::min(minX, list[i].zx);
    minY = std::min(minY, list[i].zy);
    maxX = std::max(maxX, list[i].zx);
    maxY = std::max(maxY, list[i].zy);
  }
  std::vector<RectListItem> items;
  const int status = client.GetRectList(list[0].kind, minX, minY, maxX, maxY, items);

  std::vector<tagSFRAMEREQ> kept;
  kept.reserve(std::min<std::size_t>(items.size(), static_cast<std::size_t>(count)));
  for (int i = 0; i < count; ++i) {
    tagSFRAMEREQ entry = list[i];
    auto item = std::find_if(items.begin(), items.end(), [&](const RectListItem& it) {
      return it[0] == entry.zx && it[1] == entry.zy;
    });
    if (item == items.end()) continue;
    std::copy(item->begin() + 2, item->begin() + 18, entry.serverVersions);
    entry.serverAdminVersion = (*item)[18];
    kept.push_back(entry);
  }
  list = std::move(kept);
  count = static_cast<int>(list.size());
  return status;
}

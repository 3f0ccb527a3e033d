#include "mapctrl/engine/cache/cache_index.h"

#include <sys/statvfs.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/cache/net_access.h"
#include "mapctrl/engine/threads/runtime_log.h"
#include "platform/fs/fs.h"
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

uint16_t Get16(const unsigned char* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint32_t Get32(const unsigned char* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
         static_cast<uint32_t>(p[3]) << 24;
}
void Put16(std::string& out, uint16_t v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>(v >> 8));
}
void Put32(std::string& out, uint32_t v) {
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// Parses an index file. False when its length does not match its count or
// a record is not one of ours; the records are then not to be trusted.
bool ParseIndex(const std::string& data, std::vector<tagSCACHEUPD>& out) {
  if (data.size() < kHeaderSize) return false;
  const auto* p = reinterpret_cast<const unsigned char*>(data.data());
  const auto count = static_cast<int32_t>(Get32(p + 4));
  if (count < 0 || data.size() - kHeaderSize != static_cast<std::size_t>(count) * kCacheRecordSize) return false;
  out.reserve(static_cast<std::size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const unsigned char* r = p + kHeaderSize + static_cast<std::size_t>(i) * kCacheRecordSize;
    tagSCACHEUPD rec{};
    rec.kind = static_cast<char>(r[0]);
    rec.flags = r[1];
    if (!IsMapKind(rec.kind) || (rec.flags & ~kCacheAdminFlag) != 0) return false;
    rec.zx = Get16(r + 2);
    rec.zy = Get16(r + 4);
    for (int v = 0; v < 16; ++v) rec.versions[v] = Get16(r + 6 + 2 * v);
    rec.size = Get32(r + 38);
    rec.time = Get32(r + 42);
    out.push_back(rec);
  }
  return true;
}

}  // namespace

CCacheUpdInfo::CCacheUpdInfo(CacheIndexHooks hooks) : hooks_(std::move(hooks)), clusterSize_(kDefaultCluster) {}

CCacheUpdInfo::~CCacheUpdInfo() { Save(); }

void CCacheUpdInfo::SetFolder(std::string_view folder) {
  std::string f = plat::fs::WithSlash(folder);
  uint32_t cluster = hooks_.clusterSize ? hooks_.clusterSize(f) : SystemClusterSize(f);
  std::lock_guard lock(mutex_);
  if (f != folder_) synced_ = false;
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
  records_.clear();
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
    if (ParseIndex(data, loaded)) records_ = std::move(loaded);  // a damaged file is an empty index
  } catch (const std::bad_alloc&) {
    records_.clear();
    return 1;
  }
  for (tagSCACHEUPD& rec : records_) {
    rec.size = Round(rec.size);
    total_ += rec.size;
  }
  std::stable_sort(records_.begin(), records_.end(), [](const tagSCACHEUPD& a, const tagSCACHEUPD& b) {
    return a.zx != b.zx ? a.zx < b.zx : a.zy < b.zy;
  });
  synced_ = true;
  return 0;
}

int CCacheUpdInfo::Save() {
  std::lock_guard lock(mutex_);
  return SaveLocked();
}

int CCacheUpdInfo::SaveLocked() {
  if (records_.empty()) {
    // An index that was emptied must not leave its old records on disk;
    // one that never saw the file leaves it alone.
    if (!synced_ || folder_.empty()) return 0;
    const std::string path = IndexPathLocked();
    if (plat::fs::Exists(path) && !plat::fs::RemoveFile(path)) {
      Log("更新情報ファイル作成エラー"_sj, path, errno);
      return 2;
    }
    return 0;
  }
  if (folder_.empty()) return 6;
  const std::string path = IndexPathLocked();
  std::string data;
  try {
    data.reserve(kHeaderSize + records_.size() * kCacheRecordSize);
    Put32(data, total_);
    Put32(data, static_cast<uint32_t>(records_.size()));
    for (const tagSCACHEUPD& rec : records_) {
      data.push_back(rec.kind);
      data.push_back(static_cast<char>(rec.flags));
      Put16(data, rec.zx);
      Put16(data, rec.zy);
      for (uint16_t v : rec.versions) Put16(data, v);
      Put32(data, rec.size);
      Put32(data, rec.time);
    }
  } catch (const std::bad_alloc&) {
    Log("更新情報ファイル書き込みエラー"_sj, path, ENOMEM);
    return 2;
  }
  if (!plat::fs::WriteFileAtomic(path, data)) {
    Log("更新情報ファイル作成エラー"_sj, path, errno);
    return 2;
  }
  return 0;
}

void CCacheUpdInfo::Reset() {
  std::lock_guard lock(mutex_);
  records_.clear();
  total_ = 0;
  synced_ = true;
}

tagSCACHEUPD CCacheUpdInfo::Find(char kind, uint16_t zx, uint16_t zy, int admin) const {
  const uint8_t flag = admin != 0 ? kCacheAdminFlag : 0;
  std::lock_guard lock(mutex_);
  for (auto it = records_.rbegin(); it != records_.rend(); ++it)
    if (it->kind == kind && it->zx == zx && it->zy == zy && (it->flags & kCacheAdminFlag) == flag) return *it;
  return tagSCACHEUPD{};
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
    uint32_t delta = rec.size;
    auto found = std::find_if(records_.rbegin(), records_.rend(), [&](const tagSCACHEUPD& r) {
      return r.kind == kind && r.zx == rec.zx && r.zy == rec.zy && (r.flags & kCacheAdminFlag) == flag;
    });
    if (found != records_.rend()) {
      delta = rec.size - found->size;  // modulo 2^32, like the total
      *found = rec;
    } else {
      try {
        records_.push_back(rec);
      } catch (const std::bad_alloc&) {
        SaveLocked();
        return 1;
      }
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
      SaveLocked();
      return 0;
    }
  }
  Evict();  // saves the index
  return 0;
}

int CCacheUpdInfo::Evict() {
  {
    std::lock_guard lock(mutex_);
    if (records_.empty()) return 0;
  }
  if (hooks_.pauseThreads) hooks_.pauseThreads(1);
  int status;
  {
    std::lock_guard lock(mutex_);
    status = EvictLocked();
  }
  if (hooks_.pauseThreads) hooks_.pauseThreads(0);
  return status;
}

int CCacheUpdInfo::EvictLocked() {
  if (records_.empty()) return 0;
  std::vector<tagSCACHEUPD> byAge;
  try {
    byAge = records_;
  } catch (const std::bad_alloc&) {
    return 1;
  }
  std::stable_sort(byAge.begin(), byAge.end(),
                   [](const tagSCACHEUPD& a, const tagSCACHEUPD& b) { return a.time < b.time; });
  const uint32_t threshold = limit_ - kEvictMargin;  // modulo 2^32: a limit below the margin evicts nothing
  std::size_t gone = 0;
  while (gone < byAge.size() && total_ > threshold) {
    const tagSCACHEUPD& rec = byAge[gone++];
    const std::string path = FramePathLocked(rec);
    if (!path.empty() && plat::fs::Exists(path)) plat::fs::RemoveFile(path);
    // The record leaves the index, so its size leaves the total, whether or
    // not its file was still there.
    total_ -= std::min(total_, rec.size);
  }
  byAge.erase(byAge.begin(), byAge.begin() + static_cast<std::ptrdiff_t>(gone));
  records_ = std::move(byAge);
  synced_ = true;
  SaveLocked();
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
  return static_cast<int>(records_.size());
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

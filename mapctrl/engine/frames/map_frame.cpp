// Reading, merging and writing map-frame files.
#include "mapctrl/engine/frames/map_frame.h"

#include <algorithm>
#include <chrono>
#include <new>
#include <thread>

#include "mapctrl/engine/frames/le_bytes.h"
#include "platform/fs/fs.h"

namespace {

constexpr std::size_t kFrameEntrySize = 6;
constexpr std::size_t kBlockHead = 4;
constexpr int kFileRetries = 5;  // the other engine thread holds a file only briefly
constexpr auto kRetryPause = std::chrono::milliseconds(20);

const uint8_t* Bytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

// Reads a whole file: 0, 6 missing, 9 empty, 2 unreadable after `retries` more tries.
int ReadWhole(const char* path, int retries, std::string& out, int64_t& size) {
  size = plat::fs::FileSize(path);
  if (size < 0) {
    size = 0;
    return 6;
  }
  for (int attempt = 0;; ++attempt) {
    if (plat::fs::ReadFile(path, out)) {
      size = static_cast<int64_t>(out.size());
      return out.empty() ? 9 : 0;
    }
    if (attempt >= retries) return 2;
    std::this_thread::sleep_for(kRetryPause);
  }
}

}  // namespace

bool ParseFrameBlock(std::string_view block, FrameRecordList& list) {
  list = {};
  if (block.empty()) return true;
  if (block.size() < kBlockHead) return false;
  const uint8_t* b = Bytes(block);
  const unsigned count = LoadLE16(b);
  std::vector<uint32_t> records;
  records.reserve(std::min<std::size_t>(count, (block.size() - kBlockHead) / 4));
  std::size_t pos = kBlockHead;
  for (unsigned i = 0; i < count; ++i) {
    if (block.size() - pos < 4) return false;
    const std::size_t length = 4 + std::size_t{LoadLE16(b + pos + 2) & 0x3FFu} * 2;
    if (length > block.size() - pos) return false;
    records.push_back(static_cast<uint32_t>(pos));
    pos += length;
  }
  list.data.assign(b, b + block.size());
  list.records = std::move(records);
  return true;
}

void CMapFrame::Clear() {
  header_ = {};
  hasTable_ = false;
  damaged_ = false;
  table_ = {};
  for (auto& list : lists_) list = {};
  zx_ = zy_ = 0;
  polygonHead_ = {};
  polygons_.Clear();
  layer_ = nullptr;
  symbols_ = nullptr;
}

// Reads one table entry: its slot (-1 for a grid position above 3) and
// what the slot becomes. `block` is the entry's data when the image carries
// data and it lies inside the image. False when the entry is present but
// its data does not lie inside the image or its records run past it.
bool CMapFrame::ReadEntry(const uint8_t* e, std::string_view block, bool blockInside, bool hasData, int& slot,
                          FrameBlockEntry& entry, FrameRecordList& list) {
  const int column = e[1] >> 4, row = e[1] & 0x0F;
  slot = (column > 3 || row > 3) ? -1 : row * 4 + column;
  entry = {};
  list = {};
  const FrameBlockEntry read{e[0], e[1], LoadLE16(e + 2), LoadLE16(e + 4)};
  if (slot < 0 || read.version == 0) return true;  // skipped, or absent
  entry = read;
  if (!hasData) {
    entry.length = 0;  // no records came with it
    return true;
  }
  if (blockInside && ParseFrameBlock(block, list)) return true;
  entry = {};
  return false;
}

// Applies every entry of an image's block table to the slots. 0, or 3 when
// the table does not fit the image or has more than 16 entries, or, with
// refuseDamaged, when a present entry's data is damaged (nothing is changed
// then). Without refuseDamaged a damaged entry leaves its slot absent.
int CMapFrame::ApplyTable(std::string_view image, bool refuseDamaged) {
  const std::size_t size = image.size();
  const uint8_t* p = Bytes(image);
  const std::size_t table = std::size_t{p[12]} * 2;
  const std::size_t count = std::size_t{p[13]} + 1;
  if (count > kFrameSlots || table + 2 + kFrameEntrySize * count > size) return 3;
  const uint16_t dataOffset = LoadLE16(p + table);
  const bool hasData = dataOffset != kFrameNoData;
  struct Taken {
    int slot;
    FrameBlockEntry entry;
    FrameRecordList list;
  };
  std::vector<Taken> taken;
  taken.reserve(count);
  std::size_t pos = std::size_t{dataOffset} * 2;
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t* e = p + table + 2 + kFrameEntrySize * i;
    const std::size_t length = std::size_t{LoadLE16(e + 2)} * 2;
    std::string_view block;
    bool inside = hasData && length == 0;  // a block without records needs no bytes
    if (hasData && length > 0 && pos <= size && length <= size - pos) {
      block = image.substr(pos, length);
      inside = true;
    }
    Taken t{};
    if (!ReadEntry(e, block, inside, hasData, t.slot, t.entry, t.list)) {
      if (refuseDamaged) return 3;
      damaged_ = true;
    }
    if (t.slot >= 0) taken.push_back(std::move(t));
    pos += length;
  }
  for (Taken& t : taken) {
    table_[t.slot] = t.entry;
    lists_[t.slot] = std::move(t.list);
  }
  return 0;
}

void CMapFrame::ReadPolygonSection(std::string_view image) {
  if (image.size() < kFrameHeaderSize + 4) return;
  const uint32_t offset = LoadLE32(Bytes(image) + kFrameHeaderSize);
  if (offset > image.size()) return;
  if (polygons_.Load(Bytes(image) + offset, image.size() - offset) == 0) polygonHead_ = polygons_.Head();
}

int CMapFrame::LoadImage(std::string_view image, uint16_t zx, uint16_t zy) {
  Clear();
  zx_ = zx;
  zy_ = zy;
  try {
    if (image.size() < kFrameHeaderSize) {  // not even a header (no frame is ever written so)
      hasTable_ = true;
      damaged_ = true;
      return 0;
    }
    std::copy_n(Bytes(image), kFrameHeaderSize, header_.begin());
    // A file without table and without polygon section is a frame with no
    // blocks; it keeps a (empty) container so that blocks can be merged in.
    hasTable_ = header_[12] != kFrameNoTable || !IsAdmin();
    // A table that does not fit: no blocks.
    if (header_[12] != kFrameNoTable && ApplyTable(image, false) != 0) damaged_ = true;
    if (IsAdmin()) ReadPolygonSection(image);
    return 0;
  } catch (const std::bad_alloc&) {
    Clear();
    zx_ = zx;
    zy_ = zy;
    return 1;
  }
}

int CMapFrame::LoadFile(const char* path, uint16_t zx, uint16_t zy, int64_t* outSize) {
  Clear();
  zx_ = zx;
  zy_ = zy;
  int64_t size = 0;
  int status = 5;
  if (path != nullptr) {
    std::string image;
    status = ReadWhole(path, kFileRetries, image, size);
    if (status == 0) status = LoadImage(image, zx, zy);
    damaged_ = damaged_ || status == 9;  // an emptied file: no frame is ever written empty
  }
  if (outSize != nullptr) *outSize = size;
  return status;
}

int CMapFrame::MergeImage(std::string_view image) {
  if ((zx_ == 0 && zy_ == 0) || !hasTable_ || image.empty()) return 0;
  if (image.size() < kFrameHeaderSize) return 3;
  if (static_cast<uint8_t>(image[12]) == kFrameNoTable) return 0;  // carries no blocks
  try {
    return ApplyTable(image, true);
  } catch (const std::bad_alloc&) {
    return 1;
  }
}

int CMapFrame::MergeFile(const char* path) {
  if ((zx_ == 0 && zy_ == 0) || !hasTable_) return 0;
  if (path == nullptr) return 5;
  std::string image;
  int64_t size = 0;
  const int status = ReadWhole(path, 0, image, size);
  if (status == 9) return 0;
  return status != 0 ? status : MergeImage(image);
}

std::string CMapFrame::SaveImage() const {
  int present = 0;
  bool anyData = false;
  for (int slot = 0; slot < kFrameSlots; ++slot) {
    if (table_[slot].version == 0) continue;
    ++present;
    anyData = anyData || !lists_[slot].data.empty();
  }
  std::string out(reinterpret_cast<const char*>(header_.data()), kFrameHeaderSize);
  out[12] = static_cast<char>(present > 0 ? kFrameHeaderSize / 2 : kFrameNoTable);
  out[13] = static_cast<char>(present > 0 ? present - 1 : 0);
  AppendLE16(out, anyData ? 9 + 3 * present : kFrameNoData);
  for (int slot = 0; slot < kFrameSlots; ++slot) {
    const FrameBlockEntry& e = table_[slot];
    if (e.version == 0) continue;
    out.push_back(static_cast<char>(e.background));
    out.push_back(static_cast<char>(((slot % 4) << 4) | (slot / 4)));
    AppendLE16(out, static_cast<uint32_t>(lists_[slot].data.size() / 2));
    AppendLE16(out, e.version);
  }
  for (int slot = 0; slot < kFrameSlots; ++slot)
    if (table_[slot].version != 0) out.append(lists_[slot].data.begin(), lists_[slot].data.end());
  return out;
}

int CMapFrame::SaveFile(const char* path, int64_t* outSize, const std::atomic<int>* runFlag) {
  if (zx_ == 0 && zy_ == 0) return 0;
  auto report = [&](int64_t size, int status) {
    if (outSize != nullptr) *outSize = size;
    return status;
  };
  if (path == nullptr) return report(0, 5);
  if (!hasTable_) return report(-1, 5);
  std::string image;
  try {
    image = SaveImage();
  } catch (const std::bad_alloc&) {
    return report(-1, 1);
  }
  plat::fs::RemoveLeftoverTemporaries(plat::fs::DirName(path));  // what a killed write left behind
  for (int attempt = 0;; ++attempt) {
    if (plat::fs::WriteFileAtomic(path, image)) return report(static_cast<int64_t>(image.size()), 0);
    if (runFlag != nullptr && runFlag->load() == 0) return report(-1, 0);
    if (attempt >= kFileRetries) return report(-1, 2);
    std::this_thread::sleep_for(kRetryPause);
  }
}

int CMapFrame::GetBlockVersions(uint16_t out[19]) const {
  std::fill_n(out, 19, uint16_t{0});
  if (zx_ == 0 && zy_ == 0) return 0;
  out[0] = zx_;
  out[1] = zy_;
  for (int slot = 0; slot < kFrameSlots; ++slot) out[2 + slot] = table_[slot].version;
  out[18] = static_cast<uint16_t>(polygonHead_[1] & 0xFFFF);
  return 0;
}

uint16_t CMapFrame::GetMaxVersion() const {
  if (zx_ == 0 && zy_ == 0) return 0;
  uint16_t best = 0;
  for (const auto& e : table_) best = std::max(best, e.version);
  return best;
}

uint16_t CMapFrame::GetBlockMask() const {
  uint16_t mask = 0;
  for (int slot = 0; slot < kFrameSlots; ++slot)
    if (table_[slot].version != 0) mask |= static_cast<uint16_t>(0x8000u >> slot);
  return mask;
}

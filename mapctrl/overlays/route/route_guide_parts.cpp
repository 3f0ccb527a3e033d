// Reading the parts of a crossing guide point and writing its pictures.
#include "mapctrl/overlays/route/route_guide_parts.h"

#include <cstdio>

#include "mapctrl/overlays/route/route_bytes.h"
#include "platform/fs/fs.h"
#include "platform/text/text.h"

namespace {

// Picture counts are two-bit fields, so they cannot exceed 3 and arrays of this size hold any
// count read.
constexpr std::size_t kMaxPicturesPerGroup = 3;
constexpr int kMaxPictureNumber = 1000;  // three digits

// The length test must come first: for a shorter name, size() - 4 would wrap and substr would
// throw.
bool EndsWithPng(std::string_view name) {
  return name.size() >= 4 && plat::text::EqualsNoCase(name.substr(name.size() - 4), ".png");
}

}  // namespace

// Tries numbers from 000 up and takes the first gap: with 000 and 002 present the picture becomes
// 001. A failed write is not retried under another number, and with all 1000 taken the result is
// empty.
std::string WriteGuidePicture(const std::string& folder, const char* key, std::string_view png) {
  if (folder.empty() || !plat::fs::MakeDirectory(folder)) return std::string();
  for (int n = 0; n < kMaxPictureNumber; ++n) {
    char name[40];
    std::snprintf(name, sizeof name, "%s%03d.png", key, n);
    const std::string path = plat::fs::Join(folder, name);
    if (plat::fs::Exists(path)) continue;
    return plat::fs::WriteFileAtomic(path, png) ? path : std::string();
  }
  return std::string();
}

// Lists the folder first, then deletes from that list. The key is compared with case and the
// ending without: for key JCT, "JCT000.PNG" goes but "jct000.png" stays.
void RemoveGuidePictures(const std::string& folder, const char* key) {
  std::vector<plat::fs::DirEntry> entries;
  if (folder.empty() || !plat::fs::ListDirectory(folder, entries)) return;
  const std::string_view prefix(key);
  for (const plat::fs::DirEntry& e : entries)
    if (e.held && !e.isDirectory && e.name.compare(0, prefix.size(), prefix) == 0 && EndsWithPng(e.name))
      plat::fs::RemoveFile(plat::fs::Join(folder, e.name));
}

// Reads into a local vector and swaps it in at the end, so a failed read leaves the earlier
// entries in place. The other lists below work the same way.
bool CGuideNameTable::Read(RouteBytes& in) {
  uint8_t count = 0;
  if (!in.U8(count) || !in.Skip(1)) return false;
  if (count * std::size_t{8} > in.Left()) return false;  // each entry is at least 8 bytes
  std::vector<Entry> entries(count);
  for (Entry& e : entries) {
    if (!in.U32(e.value) || !in.I32(e.roadKey)) return false;
    // The text lengths sit in the upper half of value: 0x03020000 means 2 words for text1, then 3
    // words for text2.
    if (!in.Text((e.value >> 16) & 0xFF, e.text1) || !in.Text(e.value >> 24, e.text2)) return false;
  }
  entries_ = std::move(entries);
  return true;
}

// With duplicate road keys the first entry wins. When none matches, name is left as the caller
// passed it.
int CGuideNameTable::FindName(int32_t roadKey, std::string& name) const {
  for (const Entry& e : entries_)
    if (e.roadKey == roadKey) {
      name = e.text1;
      return 1;
    }
  return 0;
}

// The low byte of the head is the position of the entries and the next byte their count: 0x0304
// means 3 entries from byte 4, needing 24 bytes.
bool CGuideTurnList::Read(RouteBytes& in) {
  uint32_t head = 0;
  if (!in.U32(head) || !in.Seek(head & 0xFF)) return false;
  const std::size_t count = (head >> 8) & 0xFF;
  if (count * 8 > in.Left()) return false;
  std::vector<Entry> entries(count);
  for (Entry& e : entries)
    if (!in.U16(e.unread) || !in.U16(e.turn) || !in.I32(e.roadKey)) return false;
  head_ = head;
  entries_ = std::move(entries);
  return true;
}

// The pointer refers into entries_, so it is good only until the next successful Read or until the
// list is assigned or destroyed.
const CGuideTurnList::Entry* CGuideTurnList::Find(int32_t roadKey) const {
  for (const Entry& e : entries_)
    if (e.roadKey == roadKey) return &e;
  return nullptr;
}

// Laid out like the turn list but with a 16-bit head: 0x0504 means 5 entries from byte 4, needing
// 40 bytes.
bool CGuideLandmarkList::Read(RouteBytes& in) {
  uint16_t head = 0;
  if (!in.U16(head) || !in.Seek(head & 0xFF)) return false;
  const std::size_t count = head >> 8;
  if (count * 8 > in.Left()) return false;
  std::vector<Entry> entries(count);
  for (Entry& e : entries)
    if (!in.U16(e.symbol) || !in.U16(e.unread) || !in.U16(e.x) || !in.U16(e.y)) return false;
  head_ = head;
  entries_ = std::move(entries);
  return true;
}

// The 32-byte head holds four counts at bytes 20-23 and four little-endian positions at 24-31.
// List 2, for example, has its count in byte 22 and its position in bytes 28-29.
bool CGuideRoadTable::Read(RouteBytes& in) {
  std::array<uint8_t, 32> head{};
  for (uint8_t& b : head)
    if (!in.U8(b)) return false;
  std::vector<Road> lists[4];
  for (int n = 0; n < 4; ++n) {
    const std::size_t count = head[20 + n];
    const std::size_t offset = head[24 + 2 * n] | (head[25 + 2 * n] << 8);
    if (!in.Seek(offset) || count * 10 > in.Left()) return false;  // a road is at least 10 bytes
    lists[n].resize(count);
    for (Road& r : lists[n]) {
      if (!in.U32(r.value) || !in.I32(r.roadKey) || !in.U16(r.countWord)) return false;
      // These 4 bytes exist only when the flag in value is set, so value must be read before this
      // test; a wrong answer would shift every later field.
      if (r.HasSymbol() && (!in.U16(r.symbol) || !in.U16(r.number))) return false;
      // The point count is the low byte alone, at most 255; the full word stays in countWord.
      const std::size_t points = r.countWord & 0xFF;
      if (points * 4 > in.Left()) return false;
      r.points.resize(points);
      for (Point& p : r.points)
        if (!in.U16(p.x) || !in.U16(p.y)) return false;
    }
  }
  head_ = head;
  for (int n = 0; n < 4; ++n) lists_[n] = std::move(lists[n]);
  return true;
}

// The picture files live no longer than this object, so users of Paths() must keep it alive.
CJctImageSet::~CJctImageSet() { RemoveFiles(); }

// Takes the folder from the first written picture rather than from folder_, so an intervening
// SetFolder does not redirect the deletion. Clearing paths_ makes a second call do nothing.
void CJctImageSet::RemoveFiles() {
  for (const std::string& p : paths_)
    if (!p.empty()) {
      RemoveGuidePictures(std::string(plat::fs::DirName(p)), "JCT");
      break;
    }
  paths_.clear();
}

// Finds the bytes of all pictures before writing one. A block that does not fit thus returns with
// Count() at 0, which CRouteGuidePoint::LoadCrossing uses to tell it from a failed write.
int CJctImageSet::Read(RouteBytes& in) {
  RemoveFiles();
  for (uint8_t& b : head_)
    if (!in.U8(b)) return kRouteUnreadable;
  const std::size_t count = (head_[1] >> 2) & 0x03;
  uint16_t words[kMaxPicturesPerGroup] = {};
  for (std::size_t i = 0; i < count; ++i)
    if (!in.U16(words[i])) return kRouteUnreadable;
  std::string_view images[kMaxPicturesPerGroup];
  for (std::size_t i = 0; i < count; ++i)
    if (!in.Raw(2 * std::size_t{words[i]}, images[i])) return kRouteUnreadable;
  int status = kRouteOk;
  for (std::size_t i = 0; i < count; ++i) {
    // A failed write still adds an empty path, so the index in paths_ stays the picture's index in
    // the block.
    paths_.push_back(WriteGuidePicture(folder_, "JCT", images[i]));
    if (paths_.back().empty()) status = kRouteUnreadable;
  }
  return status;
}

namespace {
// The three tables run in the order of the Group enum, since the same index selects folder, key,
// flag and groups_ slot.
const char* const kGroupFolders[3] = {"CrossImage", "GuideImage", "ETCImage"};
const char* const kGroupKeys[3] = {"CROSS_IMAGE", "GUIDE_IMAGE", "ETC_IMAGE"};
const uint16_t kGroupFlags[3] = {0x8000, 0x4000, 0x2000};
}  // namespace

CGuideImageSet::~CGuideImageSet() { RemoveFiles(); }

void CGuideImageSet::SetFolder(const std::string& cacheFolder) {
  folder_ = plat::fs::Join(cacheFolder, "RouteResult");
}

// Works by folder and key, not by the stored paths, so matching files go whichever set wrote them.
void CGuideImageSet::RemoveFiles() {
  if (folder_.empty()) return;
  for (int g = 0; g < 3; ++g) RemoveGuidePictures(plat::fs::Join(folder_, kGroupFolders[g]), kGroupKeys[g]);
}

// A short head gives the position of the group data and the flags, then one 32-bit value per
// flagged group. Flags 0xA000 bring two values, for crossing and toll gate; a value of 0 marks its
// group absent.
bool CGuideImageSet::Read(RouteBytes& in) {
  uint8_t first = 0, unread = 0;
  uint16_t flags = 0;
  if (!in.U8(first) || !in.U8(unread) || !in.U16(flags)) return false;
  bool present[3] = {};
  for (int g = 0; g < 3; ++g) {
    if (!(flags & kGroupFlags[g])) continue;
    uint32_t value = 0;
    if (!in.U32(value)) return false;
    present[g] = value != 0;
  }
  if (!in.Seek(first)) return false;
  // Check every group before writing any picture.
  std::vector<std::string_view> images[3];
  ImageGroup groups[3];
  for (int g = 0; g < 3; ++g) {
    if (!present[g]) continue;
    uint8_t head0 = 0, head1 = 0;
    if (!in.U8(head0) || !in.U8(head1) || !in.Skip(4)) return false;
    const std::size_t count = (head1 >> 2) & 0x03;
    // Sizes here are 32-bit byte counts, unlike the junction pictures, whose lengths are 16-bit
    // word counts.
    uint32_t sizes[kMaxPicturesPerGroup] = {};
    for (std::size_t i = 0; i < count; ++i)
      if (!in.U32(sizes[i])) return false;
    images[g].resize(count);
    for (std::size_t i = 0; i < count; ++i)
      if (!in.Raw(sizes[i], images[g][i])) return false;
    groups[g].present = true;
    groups[g].head[0] = head0;
    groups[g].head[1] = head1;
  }
  flags_ = flags;
  // Nothing can fail the read from here on: a picture that cannot be written, or has no folder
  // set, gets an empty path and Read still returns true.
  for (int g = 0; g < 3; ++g) {
    groups_[g] = std::move(groups[g]);
    for (std::string_view png : images[g])
      groups_[g].paths.push_back(folder_.empty() ? std::string()
                                                 : WriteGuidePicture(plat::fs::Join(folder_, kGroupFolders[g]),
                                                                     kGroupKeys[g], png));
  }
  return true;
}

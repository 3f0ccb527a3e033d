// The area download's computations: the frames of an area, their sizes and
// the area of an address code.
#include "mapctrl/engine/download/area_download_worker.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <utility>

#include "app/common/geometry.h"
#include "app/common/service_table.h"
#include "mapctrl/engine/cache/cache_index.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "mapctrl/engine/frames/le_bytes.h"
#include "mapctrl/engine/cache/net_access.h"
#include "platform/sync/thread.h"

namespace {

constexpr double kMaxAreaSide = 100000.0;  // metres
// Bytes read of one answer item: 4 for zx and zy, 32 for sixteen sizes and 32 for sixteen
// versions.
constexpr int kSizeItemMax = 68;
constexpr int kSizeRangeSend = 100;  // frames in a range's box before it is sent
constexpr int kSizeRangeMax = 200;

// Low byte first: 34 12 (hex) gives 0x1234. The caller makes sure that at + 1 lies inside s.
uint16_t LE16At(std::string_view s, std::size_t at) {
  return static_cast<uint16_t>(static_cast<uint8_t>(s[at]) | (static_cast<uint8_t>(s[at + 1]) << 8));
}
uint32_t LE32At(std::string_view s, std::size_t at) {
  return LE16At(s, at) | (static_cast<uint32_t>(LE16At(s, at + 2)) << 16);
}

// Frames in the bounding box of records first..last.
long BoxFrames(const std::vector<tagSAREAFRAME>& items, int first, int last, uint16_t box[4]) {
  // box is filled as lowest zx, lowest zy, highest zx, highest zy. The product counts unlisted
  // frames inside the box too: records (10,20) and (12,23) give 3 * 4 = 12.
  box[0] = box[2] = items[first].zx;
  box[1] = box[3] = items[first].zy;
  for (int i = first + 1; i <= last; ++i) {
    box[0] = std::min(box[0], items[i].zx);
    box[1] = std::min(box[1], items[i].zy);
    box[2] = std::max(box[2], items[i].zx);
    box[3] = std::max(box[3], items[i].zy);
  }
  return static_cast<long>(box[2] - box[0] + 1) * (box[3] - box[1] + 1);
}

}  // namespace

void CDownloadWorker::SetInfo(CNetAccess* client, CCacheUpdInfo* index, const char* cacheDir) {
  client_ = client;
  index_ = index;
  cacheDir_ = cacheDir ? cacheDir : "";
}

void CDownloadWorker::Stop() {
  if (busy_.load()) {
    stop_ = 1;
    for (int i = 0; i < 200 && busy_.load(); ++i) plat::Sleep(10);
  }
  busy_ = 0;
  // Cleared so that the next computation does not end at its first stop test.
  stop_ = 0;
  working_.Clear();
}

std::string CDownloadWorker::IdentityQuery() const { return client_ ? client_->IdentityQuery() : std::string(); }

uint32_t CDownloadWorker::MakeAreaList(char kind, int32_t west, int32_t south, int32_t east, int32_t north,
                                       CAreaFrameList& list) {
  busy_ = 1;
  // The width is taken along the south edge and the height along the west edge; exactly 100 km
  // still passes.
  if (Points2Dist(west, south, east, south) > kMaxAreaSide || Points2Dist(west, south, west, north) > kMaxAreaSide) {
    busy_ = 0;
    return kAreaBadArea;
  }
  // The sub-block at the south-west corner sets the sampling step for the whole area.
  uint16_t zx = 0, zy = 0;
  int16_t block = 0;
  RECT r{};
  if (CalcFrameBlock(kind, west, south, &zx, &zy, &block) != 0 || GetFrameBlockRect(kind, zx, zy, block, &r) != 0) {
    busy_ = 0;
    return kAreaBadArgument;
  }
  const long double w = r.right - r.left, h = r.top - r.bottom;
  // Widened before subtracting, so that far-apart corners cannot overflow 32 bits.
  const long double dx = static_cast<long double>(east) - west, dy = static_cast<long double>(north) - south;
  // About three sample points per sub-block along each side.
  const long n = std::max(static_cast<long>(std::fabs(dx) / w * 3), static_cast<long>(std::fabs(dy) / h * 3)) + 1;

  std::map<std::pair<uint16_t, uint16_t>, int> index;  // frame -> working record
  for (long i = 0; i <= n; ++i) {
    for (long j = 0; j <= n; ++j) {
      if (stop_.load()) {
        busy_ = 0;
        return kAreaStopped;
      }
      const int32_t lon = west + static_cast<int32_t>(dx / n * i);
      const int32_t lat = south + static_cast<int32_t>(dy / n * j);
      // The range test also protects AreaBlockBit, whose shift would be negative for block 0.
      if (CalcFrameBlock(kind, lon, lat, &zx, &zy, &block) != 0 || block < 1 || block > 16) continue;
      // Count() is the place the new record takes if the frame is new; nothing is removed while
      // these places are in use.
      const auto [it, added] = index.try_emplace({zx, zy}, working_.Count());
      if (added) {
        tagSAREAFRAME f;
        f.kind = kind;
        f.zx = zx;
        f.zy = zy;
        working_.Add(f);
      }
      tagSAREAFRAME f;
      working_.Get(it->second, f);
      // Neighbouring samples often hit the same sub-block, which the OR absorbs; blocks 1 and 3
      // together give 0xA000.
      f.mask |= AreaBlockBit(block);
      working_.Set(it->second, f);
    }
  }
  // Drop the sub-blocks the cache already holds.
  for (int i = working_.Count() - 1; i >= 0; --i) {
    if (stop_.load()) {
      busy_ = 0;
      return kAreaStopped;
    }
    tagSAREAFRAME f;
    working_.Get(i, f);
    const tagSCACHEUPD cached = index_ ? index_->Find(kind, f.zx, f.zy, 0) : tagSCACHEUPD{};
    for (int b = 1; b <= 16; ++b)
      if (cached.versions[b - 1] != 0) f.mask &= static_cast<uint16_t>(~AreaBlockBit(b));
    // Walking from the end means a removal shifts only records already dealt with.
    if (f.mask == 0)
      working_.Remove(i);
    else
      working_.Set(i, f);
  }
  // The caller's list is touched only here, so a stopped or refused run adds nothing to it.
  for (const tagSAREAFRAME& f : working_.Items()) list.Add(f);
  working_.Clear();
  busy_ = 0;
  return 0;
}

// Makes one request for the box around records first..last and copies the figures into the
// matching records. Items for frames in the box that are not listed are ignored.
uint32_t CDownloadWorker::SendSizeRange(char kind, CAreaFrameList& list, int first, int last) {
  uint16_t box[4];
  BoxFrames(list.Items(), first, last, box);
  if (!client_ || !client_->IsOnline()) return kAreaServerUnusable;
  char params[160];
  std::snprintf(params, sizeof params, "&mpno=%d&z1x=%d&z1y=%d&z2x=%d&z2y=%d&ki=0", client_->GetMapNo(kind), box[0],
                box[1], box[2], box[3]);
  const std::string url = client_->ServiceUrl(80, params);
  std::string answer;
  const int status = client_->GetServerData(url, answer);
  // Tested before the status, so such a page gives kAreaServerUnusable whatever status came with
  // it.
  if (answer.find("Not Found") != std::string::npos) return kAreaServerUnusable;
  if (status != 0) return static_cast<uint32_t>(status);
  if (stop_.load()) return kAreaStopped;
  // The answer starts with three 32-bit words: zero, the item size and the item count; items
  // follow from byte 12.
  if (answer.size() <= 11 || LE32At(answer, 0) != 0) return kAreaStopped;
  const uint32_t itemSize = LE32At(answer, 4), count = LE32At(answer, 8);
  // The size test comes first, as it keeps zero out of the division; dividing rather than
  // multiplying avoids overflow. A 148-byte answer with 68-byte items holds at most (148 - 12) /
  // 68 = 2.
  if (itemSize < 4 || count > (answer.size() - 12) / itemSize) return 3;  // counts do not fit the answer
  const std::size_t readable = std::min<uint32_t>(itemSize, kSizeItemMax);
  for (uint32_t k = 0; k < count; ++k) {
    std::string item(answer.substr(12 + static_cast<std::size_t>(k) * itemSize, readable));
    // Longer items are cut to the known part while the step stays itemSize; shorter ones are
    // padded, so a 36-byte item yields sizes and zero versions.
    item.resize(kSizeItemMax, '\0');
    const uint16_t zx = LE16At(item, 0), zy = LE16At(item, 2);
    for (int i = first; i <= last; ++i) {
      tagSAREAFRAME f;
      list.Get(i, f);
      // A record whose first size is already set keeps its figures.
      if (f.zx != zx || f.zy != zy || f.sizes[0] != 0) continue;
      for (int b = 0; b < 16; ++b) {
        f.sizes[b] = LE16At(item, 4 + 2 * b);
        f.versions[b] = LE16At(item, 36 + 2 * b);
      }
      list.Set(i, f);
    }
  }
  return 0;
}

// Splits the list into runs of consecutive records, one request each, and totals only after every
// request succeeded. *size is added to, not reset, and may be null.
uint32_t CDownloadWorker::GetListSize(char kind, CAreaFrameList& list, uint32_t* size) {
  busy_ = 1;
  const int count = list.Count();
  uint16_t box[4];
  for (int start = 0; start < count;) {
    // The run grows until its box holds 100 frames, then shrinks while the box exceeds 200. With
    // boxes of 60, 90 and 240 it ends at the second record, and the third opens the next run. A
    // single record's box is 1, so each pass advances.
    int end = start;
    for (int i = start; i < count; ++i) {
      end = i;
      if (BoxFrames(list.Items(), start, i, box) >= kSizeRangeSend) break;
    }
    while (end > start && BoxFrames(list.Items(), start, end, box) > kSizeRangeMax) --end;
    if (const uint32_t r = SendSizeRange(kind, list, start, end); r != 0) {
      busy_ = 0;
      return r;
    }
    start = end + 1;
  }
  for (int i = list.Count() - 1; i >= 0; --i) {
    if (stop_.load()) {
      busy_ = 0;
      return kAreaStopped;
    }
    tagSAREAFRAME f;
    list.Get(i, f);
    // Sizes count 16-bit words, so masked blocks of 100 and 250 words make 700 bytes plus a
    // 16-byte header, 716. A zero sum means there is nothing to fetch and the record goes.
    uint32_t words = 0;
    for (int b = 1; b <= 16; ++b)
      if (f.mask & AreaBlockBit(b)) words += f.sizes[b - 1];
    if (words == 0)
      list.Remove(i);
    else if (size)
      *size += words * 2 + 16;
  }
  busy_ = 0;
  return 0;
}

uint32_t CDownloadWorker::GetAddressArea(char kind, int prefecture, int city, bool& found, int32_t corners[4]) {
  // Set first, so every early return reports no area; corners is written only on success.
  found = false;
  if (!client_) return kAreaServerUnusable;
  const std::string service = services_.GetServiceURL(89);
  const std::string base =
      client_->Scheme() + (services_.GetServiceHost(89).empty() || service.empty() ? kDefaultAreaAddress : service);
  char params[96];
  // Prefecture 1 and city 5 with kind g give "mkd=g&cnt=1&gn1=01005"; the zero padding keeps the
  // code at five digits.
  std::snprintf(params, sizeof params, "mkd=%c&cnt=%d&gn%d=%02d%03d", kind, 1, 1, prefecture, city);
  std::string answer;
  const int status = client_->GetServerData(base + "?" + IdentityQuery() + "&" + params, answer);
  if (status != 0) return static_cast<uint32_t>(status);
  if (answer.empty()) return 0;
  // An answer too short for the 8-digit code becomes -1 and ends as kAreaBadArgument.
  const long code = answer.size() >= 8 ? std::strtol(answer.substr(0, 8).c_str(), nullptr, 10) : -1;
  if (code == 5011000) return kAreaCodeUnknown;
  if (code == 5017000) return kAreaCodeRefused;
  // 48 is the 8-digit code plus four 10-character numbers, which start at 8, 18, 28 and 38.
  if ((code != 5010000 && code != 5010001) || answer.size() < 48) return kAreaBadArgument;
  for (int i = 0; i < 4; ++i)
    corners[i] = static_cast<int32_t>(std::strtol(answer.substr(8 + 10 * i, 10).c_str(), nullptr, 10));
  found = true;
  return 0;
}

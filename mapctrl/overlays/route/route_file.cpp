// Reading the car route result file.
#include "mapctrl/overlays/route/route_file.h"

#include <algorithm>
#include <new>

#include "mapctrl/overlays/route/route_bytes.h"
#include "platform/fs/fs.h"

namespace {

// Sum of the fields CRouteLink::Parse reads before any optional part: lon 4, lat 4, flags 2,
// length 2 and delta count 2 bytes.
constexpr std::size_t kMinLinkFixed = 14;
constexpr std::size_t kGuideEntryBytes = 8;
constexpr std::size_t kDeltaBytes = 4;

// Fills links in file order. After false the vector may hold half-read links; ParseRouteFile drops
// them together with its local result.
bool ParseLinks(std::string_view file, const CRouteHeader& header, std::vector<CRouteLink>& links) {
  const std::size_t fixed = header.LinkFixedBytes();
  if (fixed < kMinLinkFixed) return false;
  RouteBytes in(file);
  if (!in.Seek(header.LinkOffset())) return false;
  // Each link is at least its fixed part: a count that the rest of the
  // file cannot hold is refused before anything is allocated.
  if (header.LinkCount() * fixed > in.Left()) return false;
  links.resize(header.LinkCount());
  for (CRouteLink& link : links)
    if (!link.Parse(in, fixed)) return false;
  return true;
}

// Guide records follow one another without a length of their own: length and kind come from the
// guide entries of the links, taken in link order. The links must therefore be parsed first.
bool ParseGuides(std::string_view file, const CRouteHeader& header, const std::vector<CRouteLink>& links,
                 const std::string& cacheFolder, const std::string& routeFolder,
                 std::vector<std::unique_ptr<CRouteGuidePoint>>& guides, int& status) {
  RouteBytes in(file);
  // The skip is counted in 16-bit words: a value of 3 steps over 6 bytes before the first record.
  if (!in.Seek(header.GuideOffset()) || !in.Skip(2 * std::size_t{header.GuideSkipWords()})) return false;
  std::size_t entries = 0;
  for (const CRouteLink& link : links) entries += link.GuideEntries().size();
  const std::size_t count = header.GuideCount();
  if (count > entries) return false;  // more guide points than entries to place them
  guides.reserve(count);
  for (std::size_t i = 0; i < links.size() && guides.size() < count; ++i) {
    for (const RouteGuideEntry& e : links[i].GuideEntries()) {
      if (guides.size() == count) break;
      RouteBytes record;
      // An entry of 0 words gives an empty record, which Load answers with kRouteBadArgument, so
      // the whole file is refused.
      if (!in.Sub(2 * std::size_t{e.words}, record)) return false;
      auto guide = std::make_unique<CRouteGuidePoint>(cacheFolder, routeFolder);
      // front() has a point to return because Parse stores the start point even for a link without
      // shape deltas.
      const POINT first = links[i].Points().front();
      const int r = guide->Load(record, e.Kind(), static_cast<int>(i), first.x, first.y);
      if (guide->Damaged() || r == kRouteBadArgument) return false;  // a record that does not hold its heads
      // Keeps the first picture failure and goes on: an unwritten junction picture costs neither
      // its guide point nor the later ones.
      if (r != kRouteOk && status == kRouteOk) status = r;
      guides.push_back(std::move(guide));
    }
  }
  return true;
}

}  // namespace

bool ReadShapeDeltas(RouteBytes& in, POINT first, uint16_t count, std::vector<POINT>& points) {
  if (std::size_t{count} * kDeltaBytes > in.Left()) return false;
  points.clear();
  points.reserve(std::size_t{count} + 1);
  points.push_back(first);
  for (uint16_t k = 0; k < count; ++k) {
    uint16_t dx = 0, dy = 0;
    if (!in.U16(dx) || !in.U16(dy)) return false;
    // A delta counts from the point before it, not from first: after x = 1000, a stored dx of
    // 0xFFFE is -2 steps and gives 980.
    const POINT& p = points.back();
    // Wrapping arithmetic: a damaged delta gives a wrong point, never overflow.
    points.push_back(POINT{static_cast<int32_t>(static_cast<uint32_t>(p.x) + static_cast<uint32_t>(static_cast<int16_t>(dx) * 10)),
                           static_cast<int32_t>(static_cast<uint32_t>(p.y) + static_cast<uint32_t>(static_cast<int16_t>(dy) * 10))});
  }
  return true;
}

// fixedBytes must be at least kMinLinkFixed, as ParseLinks checks; otherwise the unsigned
// subtraction before the skip would wrap.
bool CRouteLink::Parse(RouteBytes& in, std::size_t fixedBytes) {
  int32_t lon = 0, lat = 0;
  uint16_t count = 0;
  if (!in.I32(lon) || !in.I32(lat) || !in.U16(flags_) || !in.U16(length_) || !in.U16(count)) return false;
  if (!in.Skip(fixedBytes - kMinLinkFixed)) return false;
  if (flags_ & kLinkExtra6)
    for (uint8_t& b : extra6_)
      if (!in.U8(b)) return false;
  if ((flags_ & kLinkExtra4) && !in.U32(extra4_)) return false;
  // The low four bits are the entry count, so at most 15. Flags 0x0425 mean 5 entries, with extra4
  // present (0x0020) and extra6 absent.
  const std::size_t guideCount = flags_ & 0x0F;
  if (guideCount * kGuideEntryBytes + count * kDeltaBytes > in.Left()) return false;
  guides_.resize(guideCount);
  for (RouteGuideEntry& g : guides_)
    if (!in.U16(g.kindWord) || !in.U16(g.words) || !in.U32(g.unread)) return false;
  std::vector<POINT> points;
  if (!ReadShapeDeltas(in, POINT{lon, lat}, count, points)) return false;
  SetPoints(std::move(points));
  return true;
}

// Builds the result in a local and moves it to out at the end, so a damaged file leaves out empty.
// Links come before guide points because they carry the record lengths.
int ParseRouteFile(std::string_view file, bool skipGuide, const std::string& cacheFolder,
                   const std::string& routeFolder, RouteFileContent& out) {
  out = RouteFileContent();
  if (file.empty()) return kRouteOk;
  RouteFileContent read;
  // Byte 4 holds the header length, so fewer than 5 bytes cannot be interpreted.
  if (file.size() < 5) return kRouteUnreadable;
  // The header: as many bytes as it says, cut to what the reader keeps.
  const std::size_t length = std::min<std::size_t>(static_cast<uint8_t>(file[4]), kRouteHeaderBytes);
  if (length > file.size()) return kRouteUnreadable;
  // Bytes past a shorter header stay 0: a length of 20 leaves the guide offset 0 and makes
  // LinkFixedBytes return 14.
  std::copy_n(reinterpret_cast<const uint8_t*>(file.data()), length, read.header.bytes.begin());
  int status = kRouteOk;
  try {
    if (!ParseLinks(file, read.header, read.links)) return kRouteUnreadable;
    if (!skipGuide && read.header.GuideCount() > 0 &&
        !ParseGuides(file, read.header, read.links, cacheFolder, routeFolder, read.guides, status))
      return kRouteUnreadable;
  } catch (const std::bad_alloc&) {
    // Running out of memory differs from damage: what was read so far is handed over along with
    // the error code.
    out = std::move(read);
    return kRouteNoMemory;
  }
  out = std::move(read);
  return status;
}

int ReadRouteFile(const char* path, bool skipGuide, const std::string& cacheFolder, RouteFileContent& out) {
  out = RouteFileContent();
  if (path == nullptr) return kRouteBadArgument;
  if (!plat::fs::IsFile(path)) return kRouteFileMissing;
  std::string bytes;
  if (!plat::fs::ReadFile(path, bytes)) return kRouteUnreadable;
  // The folder of the file itself becomes the route folder, so junction pictures land beside it.
  return ParseRouteFile(bytes, skipGuide, cacheFolder, std::string(plat::fs::DirName(path)), out);
}

// Reading the pedestrian route file.
#include "mapctrl/overlays/route/pedestrian_route_file.h"

#include <algorithm>
#include <new>
#include <string>

#include "mapctrl/overlays/route/route_bytes.h"
#include "mapctrl/overlays/route/route_file.h"
#include "platform/fs/fs.h"

namespace {

// First point 8 bytes, then attribute, length and delta count of 2 bytes each.
constexpr std::size_t kLinkFixed = 14;

}  // namespace

// The first point is absolute and seeds the deltas. Points are set only once all deltas are read,
// but attribute_ and length_ may already have changed on failure, so the caller must drop the
// link.
bool CPRouteLink::Parse(RouteBytes& in) {
  int32_t lon = 0, lat = 0;
  uint16_t count = 0;
  if (!in.I32(lon) || !in.I32(lat) || !in.U16(attribute_) || !in.U16(length_) || !in.U16(count)) return false;
  std::vector<POINT> points;
  if (!ReadShapeDeltas(in, POINT{lon, lat}, count, points)) return false;
  SetPoints(std::move(points));
  return true;
}

int ParsePRouteFile(std::string_view file, PRouteFileContent& out) {
  out = PRouteFileContent();
  if (file.empty()) return kRouteOk;
  // The header length is read from byte 4, so five bytes are the least needed.
  if (file.size() < 5) return kRouteUnreadable;
  PRouteFileContent read;
  // The header: as many bytes as it says, cut to what the reader keeps;
  // the link count and offset must be among them.
  const std::size_t length = std::min<std::size_t>(static_cast<uint8_t>(file[4]), kPRouteHeaderBytes);
  // The link count sits in bytes 6-7 and the offset in 8-11, hence 12. A header of 12 bytes leaves
  // the route length at 0, as the rest of the array stays zeroed.
  if (length > file.size() || length < 12) return kRouteUnreadable;
  std::copy_n(reinterpret_cast<const uint8_t*>(file.data()), length, read.header.begin());
  RouteBytes in(file);
  if (!in.Seek(read.LinkOffset())) return kRouteUnreadable;
  // Done before resize, so a false count cannot cause a large allocation: 100 links need at least
  // 1400 bytes after the offset.
  if (std::size_t{read.LinkCount()} * kLinkFixed > in.Left()) return kRouteUnreadable;
  try {
    read.links.resize(read.LinkCount());
    for (CPRouteLink& link : read.links)
      if (!link.Parse(in)) return kRouteUnreadable;
  } catch (const std::bad_alloc&) {
    // Unlike the unreadable case, the header and any links already read are handed over.
    out = std::move(read);
    return kRouteNoMemory;
  }
  out = std::move(read);
  return kRouteOk;
}

int ReadPRouteFile(const char* path, PRouteFileContent& out) {
  out = PRouteFileContent();
  if (path == nullptr) return kRouteBadArgument;
  if (!plat::fs::IsFile(path)) return kRouteFileMissing;
  std::string bytes;
  if (!plat::fs::ReadFile(path, bytes)) return kRouteUnreadable;
  return ParsePRouteFile(bytes, out);
}

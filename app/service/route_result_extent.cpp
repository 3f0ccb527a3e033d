/*
 * Walks the links of a route result held in memory to find where its structure ends, then compares
 * that offset with the bytes present. A link's size depends on its own counts, so each must be
 * read to find the next. Offsets are summed in 64 bits so 32-bit file values cannot wrap; running
 * out of bytes gives nullopt, which counts as not whole.
 */
#include "app/service/route_result_extent.h"

#include <algorithm>

namespace {

constexpr std::size_t kCarHeaderBytes = 32;         // the car header up to its link length byte
constexpr std::size_t kPedestrianHeaderBytes = 20;  // the pedestrian header
constexpr std::uint64_t kLinkFixedDefault = 14;
constexpr std::uint64_t kLinkFixedMost = 18;
constexpr std::uint64_t kGuideEntryBytes = 8;

// Little-endian reads that never pass the end: nullopt there.
std::optional<std::uint32_t> U16(std::string_view b, std::uint64_t at) {
  if (at + 2 > b.size()) return std::nullopt;
  return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

std::optional<std::uint32_t> U32(std::string_view b, std::uint64_t at) {
  const auto low = U16(b, at), high = U16(b, at + 2);
  if (!low || !high) return std::nullopt;
  return *low | (*high << 16);
}

}  // namespace

std::optional<std::uint64_t> CarRouteResultExtent(std::string_view bytes) {
  if (bytes.size() < kCarHeaderBytes) return std::nullopt;
  const auto headerLength = static_cast<unsigned char>(bytes[4]);
  // The size check above covers the header reads here, which reach no further than byte 29, so the
  // optionals are dereferenced unchecked.
  const std::uint32_t links = *U16(bytes, 6);
  const std::uint32_t linkOffset = *U32(bytes, 8);
  const std::uint32_t guidePoints = *U16(bytes, 18);
  const std::uint32_t guideOffset = *U32(bytes, 20);
  const std::uint32_t guideSkip = *U16(bytes, 28);
  std::uint64_t fixed = kLinkFixedDefault;
  if (headerLength > kCarHeaderBytes) {
    if (bytes.size() <= kCarHeaderBytes) return std::nullopt;
    // A 0 here keeps 14, 16 is used as it is, and 40 is clamped to 18.
    const auto given = static_cast<unsigned char>(bytes[kCarHeaderBytes]);
    if (given != 0) fixed = std::clamp<std::uint64_t>(given, kLinkFixedDefault, kLinkFixedMost);
  }
  std::uint64_t extent = std::max<std::uint64_t>(headerLength, kCarHeaderBytes);
  std::uint64_t at = linkOffset;
  std::uint64_t guideWords = 0;
  std::uint32_t guideRecords = 0;
  for (std::uint32_t i = 0; i < links; ++i) {
    const auto flags = U16(bytes, at + 8);
    const auto deltas = U16(bytes, at + 12);
    if (!flags || !deltas || at + fixed > bytes.size()) return std::nullopt;
    // With a fixed part of 14 and flags 0x62, the guide entries start at 24, the two of them end
    // at 40, and 3 deltas put the next link at 52.
    std::uint64_t entries = at + fixed + ((*flags & 0x40) != 0 ? 6 : 0) + ((*flags & 0x20) != 0 ? 4 : 0);
    for (std::uint32_t e = 0; e < (*flags & 0x0F); ++e, entries += kGuideEntryBytes) {
      const auto words = U16(bytes, entries + 2);
      if (!words || entries + kGuideEntryBytes > bytes.size()) return std::nullopt;
      if (guideRecords < guidePoints) {
        guideWords += *words;
        ++guideRecords;
      }
    }
    at = entries + static_cast<std::uint64_t>(*deltas) * 4;
  }
  extent = std::max(extent, at);
  // An offset of 1000, a skip of 10 and 50 counted words end at 1120.
  if (guideRecords > 0) extent = std::max<std::uint64_t>(extent, guideOffset + 2ULL * guideSkip + 2 * guideWords);
  return extent;
}

std::optional<std::uint64_t> PedestrianRouteResultExtent(std::string_view bytes) {
  if (bytes.size() < kPedestrianHeaderBytes) return std::nullopt;
  const auto headerLength = static_cast<unsigned char>(bytes[4]);
  const std::uint32_t links = *U16(bytes, 6);
  std::uint64_t at = *U32(bytes, 8);
  for (std::uint32_t i = 0; i < links; ++i) {
    const auto deltas = U16(bytes, at + 12);
    // The delta count fills the last two of the link's 14 fixed bytes, so reading it proves they
    // are all present.
    if (!deltas) return std::nullopt;
    at += kLinkFixedDefault + static_cast<std::uint64_t>(*deltas) * 4;
  }
  return std::max<std::uint64_t>({at, headerLength, kPedestrianHeaderBytes});
}

bool IsWholeRouteResult(std::string_view bytes, bool car) {
  const auto extent = car ? CarRouteResultExtent(bytes) : PedestrianRouteResultExtent(bytes);
  return extent && *extent <= bytes.size();
}

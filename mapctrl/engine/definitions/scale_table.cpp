/*
 * Reads comma-separated scale ranges into a list and answers which range holds a scale and what
 * scale is typical of a map kind. LoadFile builds a fresh list line by line and hands it to
 * Publish, which swaps the shared pointer under the mutex. Each lookup takes a Snapshot first and
 * then walks it without a lock, so it sees one list from start to end. File order matters:
 * FindByScale takes the first match, while KindMidpoint takes the last.
 */
#include "mapctrl/engine/definitions/scale_table.h"

#include <cstring>
#include <new>
#include <string>
#include <utility>

#include "mapctrl/engine/definitions/definition_text.h"
#include "mapctrl/engine/frames/frame_coords.h"
#include "platform/fs/fs.h"

namespace {

// Longest part of a field that is parsed, in bytes; the rest is cut off.
constexpr std::size_t kMaxField = 127;

// The item of one line; nothing when it has fewer than four fields.
std::optional<tagSSCALEITEM> ParseScaleLine(std::string_view line) {
  std::string_view fields[4];
  for (int n = 0; n < 4; ++n) {
    std::size_t comma = line.find(',');
    // Only the fourth field may end without a comma. "50000,25000,k,3" passes, "50000,25000,k" is
    // rejected, and anything after a fourth comma is ignored.
    if (comma == std::string_view::npos && n < 3) return std::nullopt;
    // Without a comma, find gives the largest size_t, so the minimum is kMaxField and substr stops
    // at the end of the line.
    fields[n] = line.substr(0, std::min(comma, kMaxField));
    if (comma != std::string_view::npos) line.remove_prefix(comma + 1);
  }
  tagSSCALEITEM item{};
  item.largest = mapdef::ParseInt(fields[0]);
  item.smallest = mapdef::ParseInt(fields[1]);
  // Only the first byte counts; an empty field gives a kind of zero.
  item.kind = fields[2].empty() ? '\0' : fields[2].front();
  item.level = mapdef::ParseInt(fields[3]);
  return item;
}

// The midpoint of the last item of a kind, or -1.
double KindMidpoint(const CScaleTable::Items& items, char kind) {
  double found = -1;
  for (const tagSSCALEITEM& item : items) {
    if (item.kind != kind) continue;
    // An unsigned halving of the sum, as the table has always been read.
    uint32_t sum = static_cast<uint32_t>(item.largest) + static_cast<uint32_t>(item.smallest);
    // 50000 and 25000 give 37500; an odd sum loses its half. The value is never negative, which
    // leaves -1 free to mean that no item was found.
    found = static_cast<double>(sum / 2);
  }
  return found;
}

}  // namespace

CScaleTable::CScaleTable() : items_(std::make_shared<const Items>()) {}
CScaleTable::~CScaleTable() = default;

std::shared_ptr<const CScaleTable::Items> CScaleTable::Snapshot() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return items_;
}

void CScaleTable::Publish(std::shared_ptr<const Items> items) {
  std::shared_ptr<const Items> old;
  std::lock_guard<std::mutex> lock(mutex_);
  old = std::exchange(items_, std::move(items));
  // `old` goes after the lock is released (declared first, destroyed last).
}

// Needs no writer lock, unlike a load that builds on the current data: the new list starts empty,
// so with two loads at once the later Publish simply wins.
int CScaleTable::LoadFile(std::string_view path) {
  if (path.empty() || !plat::fs::Exists(path)) return 6;
  std::string content;
  if (!plat::fs::ReadFile(path, content)) return 2;
  try {
    auto items = std::make_shared<Items>();
    for (std::string_view raw : mapdef::SplitLines(content)) {
      std::string_view line = mapdef::Trim(raw);
      if (line.empty() || line.front() == '/') continue;
      // A line with too few fields is skipped and the load still returns 0.
      if (std::optional<tagSSCALEITEM> item = ParseScaleLine(line)) items->push_back(*item);
    }
    Publish(std::move(items));
  } catch (const std::bad_alloc&) {
    return 1;
  }
  return 0;
}

void CScaleTable::Clear() { Publish(std::make_shared<const Items>()); }

std::optional<tagSSCALEITEM> CScaleTable::FindByScale(double scale) const {
  std::shared_ptr<const Items> items = Snapshot();
  // Both ends are inclusive, so a scale on a bound shared by two items goes to the one listed
  // earlier.
  for (const tagSSCALEITEM& item : *items)
    if (item.smallest <= scale && scale <= item.largest) return item;
  return std::nullopt;
}

int CScaleTable::HasMapKind(char kind) const {
  std::shared_ptr<const Items> items = Snapshot();
  for (const tagSSCALEITEM& item : *items)
    if (item.kind == kind) return 1;
  return 0;
}

double CScaleTable::GetKindScale(char kind, int neighbours) const {
  std::shared_ptr<const Items> items = Snapshot();
  double scale = KindMidpoint(*items, kind);
  if (scale >= 0 || neighbours == 0) return scale;
  // strchr also finds the terminating zero, and at[1] below would then read past the string; hence
  // the separate test for a zero kind.
  const char* at = kind != '\0' ? std::strchr(kMapKinds, kind) : nullptr;
  if (at == nullptr) return -1;
  if (at != kMapKinds) {  // the next finer kind; 'g' has none
    scale = KindMidpoint(*items, at[-1]);
    if (scale >= 0) return scale;
  }
  // When this is skipped, scale is still the -1 of the failed tries above.
  if (at[1] != '\0') scale = KindMidpoint(*items, at[1]);  // the next coarser; 'q' has none
  return scale;
}

int CScaleTable::Count() const { return static_cast<int>(Snapshot()->size()); }

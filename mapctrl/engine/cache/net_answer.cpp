/*
 * Reads the servers' binary answers in two steps: a check that the announced counts and sizes fit
 * the length, then field reads at fixed offsets. The usable-list and rectangle-list readers repeat
 * the check themselves, so a text that is not whole yields 0 or no items. An answer with a status
 * other than 0 passes as whole with its 4 bytes alone, so callers must look at the status before
 * using the rest.
 */
#include "mapctrl/engine/cache/net_answer.h"

#include "mapctrl/engine/frames/le_bytes.h"

namespace {

const uint8_t* AnswerBytes(std::string_view s) { return reinterpret_cast<const uint8_t*>(s.data()); }

}  // namespace

// Too short an answer gives 0xFFFFFFFF, which a comparison with 0 takes for an error status.
uint32_t AnswerStatus(std::string_view answer) { return answer.size() < 4 ? 0xFFFFFFFFu : LoadLE32(AnswerBytes(answer)); }

bool UsableAnswerIsWhole(std::string_view answer) {
  if (answer.size() < 4) return false;
  if (AnswerStatus(answer) != 0) return true;
  if (answer.size() < kUsableHeaderSize) return false;
  const std::size_t count = LoadLE16(AnswerBytes(answer) + 6);
  // Three items need 3 * 40 = 120 bytes after the header, 128 in all; the length test above keeps
  // the subtraction from wrapping.
  return count * kUsableItemSize <= answer.size() - kUsableHeaderSize;
}

bool RectListAnswerIsWhole(std::string_view answer) {
  if (answer.size() < 4) return false;
  if (AnswerStatus(answer) != 0) return true;
  if (answer.size() < kRectListHeaderSize) return false;
  const uint64_t itemSize = LoadLE32(AnswerBytes(answer) + 4);
  const uint64_t count = LoadLE32(AnswerBytes(answer) + 8);
  // An item that has the administrative version holds all of its 2 bytes.
  if (itemSize < kRectItemBaseSize || itemSize == kRectItemBaseSize + 1) return false;
  // Both factors are below 2^32, so the product cannot overflow 64 bits.
  return itemSize * count <= answer.size() - kRectListHeaderSize;
}

bool BlockAnswerIsWhole(std::string_view answer) {
  if (answer.size() < 4) return false;
  if (AnswerStatus(answer) != 0) return true;
  if (answer.size() < kBlockAnswerHeaderSize) return false;
  return LoadLE32(AnswerBytes(answer) + 4) == answer.size() - kBlockAnswerHeaderSize;
}

bool UsableListIsValid(std::string_view list) { return UsableAnswerIsWhole(list) && AnswerStatus(list) == 0; }

int32_t UsableMapNo(std::string_view list, char kind) {
  if (!UsableListIsValid(list)) return 0;
  const std::size_t count = LoadLE16(AnswerBytes(list) + 6);
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t* item = AnswerBytes(list) + kUsableHeaderSize + i * kUsableItemSize;
    if (static_cast<char>(item[10]) == kind) return static_cast<int32_t>(LoadLE32(item));
  }
  return 0;
}

std::vector<RectListItem> ParseRectList(std::string_view answer) {
  std::vector<RectListItem> items;
  if (!RectListAnswerIsWhole(answer) || AnswerStatus(answer) != 0) return items;
  const std::size_t itemSize = LoadLE32(AnswerBytes(answer) + 4);
  const std::size_t count = LoadLE32(AnswerBytes(answer) + 8);
  // The check has bounded count by the answer's length, at 36 bytes or more an item, so a false
  // count cannot ask for huge memory.
  items.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t* p = AnswerBytes(answer) + kRectListHeaderSize + i * itemSize;
    RectListItem item{};
    for (std::size_t v = 0; v < 18; ++v) item[v] = LoadLE16(p + 2 * v);
    // A size of 37 was refused, so a size above 36 has both version bytes; the itemSize step skips
    // what follows them.
    item[18] = itemSize > kRectItemBaseSize ? LoadLE16(p + kRectItemBaseSize) : 0;
    items.push_back(item);
  }
  return items;
}

uint32_t BlockAnswerSize(std::string_view answer) {
  return answer.size() < kBlockAnswerHeaderSize ? 0 : LoadLE32(AnswerBytes(answer) + 4);
}

// Layouts of the map servers' binary answers (little-endian) and the checks
// every answer passes before it is read: an answer whose counts and record
// sizes do not fit its length is not whole and is never read.
//
// Usable-map list: status (4), 2 bytes not read, item count n (2), n items
// of 40 bytes (map number at 0, 4 bytes; kind letter at 10).
// Rectangle list: status (4), item size s (4: 36, or 38 and more), item count n
// (4), n items: zx, zy, the versions of sub-blocks 1..16 (2 bytes each)
// and, when s > 36, the administrative version at item offset 36.
// Map and administrative blocks: status (4), size value (4: the length of
// the frame file image that follows), the image.
// An answer whose status is not 0 needs only its 4-byte status.
//
// Pure functions over their arguments; any thread may call them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr std::size_t kUsableHeaderSize = 8;
inline constexpr std::size_t kUsableItemSize = 40;
inline constexpr std::size_t kRectListHeaderSize = 12;
inline constexpr std::size_t kRectItemBaseSize = 36;  // without the administrative version
inline constexpr std::size_t kBlockAnswerHeaderSize = 8;

// One rectangle-list record: zx, zy, the server's versions of sub-blocks
// 1..16 and its administrative version (0 when the answer has none).
using RectListItem = std::array<uint16_t, 19>;

// The status field; only for an answer of at least 4 bytes.
uint32_t AnswerStatus(std::string_view answer);

// Whole answers: at least the status, and, when the status is 0, the
// header and every item the counts announce (bytes after them are ignored)
// or, for a block answer, exactly the image its size value announces.
bool UsableAnswerIsWhole(std::string_view answer);
bool RectListAnswerIsWhole(std::string_view answer);
bool BlockAnswerIsWhole(std::string_view answer);

// A usable-map list that can be put in use: whole, with status 0.
bool UsableListIsValid(std::string_view list);
// The map number of the first item of the kind; 0 when there is none (or
// the list is not valid).
int32_t UsableMapNo(std::string_view list, char kind);

// The records of a whole rectangle-list answer with status 0.
std::vector<RectListItem> ParseRectList(std::string_view answer);
// The size value of a whole block answer with status 0.
uint32_t BlockAnswerSize(std::string_view answer);

// The records, the export kind and the result codes of Parsora.
//
// The point record and the file header belong to the imported-point store
// (importstore/stowen_records.h); the route record and the export kind are
// Parsora's own. Texts are NUL-terminated CP932.
#pragma once

#include <cstddef>
#include <cstdint>

#include "importstore/stowen_records.h"

// One imported or exported route (884 bytes), exchanged by value.
struct tagSREGROUTEDATA {
  char name[204];  // at most 200 bytes used
  std::int32_t pointCount;  // 1 to 12: start, via points, goal
  struct {
    std::int32_t lon;
    std::int32_t lat;
  } points[12];  // entries beyond pointCount are zero
  std::int32_t conditionA;  // carried through files unchanged
  std::int32_t conditionB;
  std::int32_t attachFlag;
  char attachFolder[261];
  char origFileName[261];
  char routeId[33];  // 32 upper-case hexadecimal digits
  char pad[1];
  std::int32_t keepMode;
  std::int32_t expiry;
  std::int32_t date;  // import time
};

static_assert(sizeof(tagSREGROUTEDATA) == 884);
static_assert(offsetof(tagSREGROUTEDATA, pointCount) == 204);
static_assert(offsetof(tagSREGROUTEDATA, conditionA) == 304);
static_assert(offsetof(tagSREGROUTEDATA, attachFlag) == 312);
static_assert(offsetof(tagSREGROUTEDATA, attachFolder) == 316);
static_assert(offsetof(tagSREGROUTEDATA, origFileName) == 577);
static_assert(offsetof(tagSREGROUTEDATA, routeId) == 838);
static_assert(offsetof(tagSREGROUTEDATA, keepMode) == 872);

// The kind of an export file; the numbers are part of the interface.
enum EFILETYPE : std::int32_t {
  FILETYPE_UNKNOWN = -1,
  FILETYPE_CSV = 0,
  FILETYPE_QPO = 1,
  FILETYPE_GXML = 2,
  FILETYPE_POIX = 3,
  FILETYPE_JPEG = 4,
  FILETYPE_MOBILELINK = 5,
  FILETYPE_XML = 6,
};

namespace parsora {

inline constexpr long kOk = 0;
inline constexpr long kErrNoFile = 1;          // the file does not exist
inline constexpr long kErrOpen = 2;            // the file cannot be opened or created
inline constexpr long kErrRead = 3;            // empty, unreadable, no file time; missing folder
inline constexpr long kErrWrite = 4;           // a write failed
inline constexpr long kErrMemory = 16;         // out of memory
inline constexpr long kErrNotInit = 0x1000001;    // Initialize was not called
inline constexpr long kErrData = 0x1000002;       // data error; records read before it stay
inline constexpr long kErrCannotExport = 0x1000003;  // kind not writable, flags or arrays wrong
inline constexpr long kErrBadArg = 0x1000004;     // null or over-long argument, unknown kind
inline constexpr long kErrIndex = 0x1000005;      // index out of range
inline constexpr long kErrExpired = 0x1000006;    // decided by the main program only
inline constexpr long kErrForm = 0x1000007;       // not in the expected form
inline constexpr long kErrAttachment = 0x1000008; // attachment folder or point copy not made
inline constexpr long kErrXmlForm = 0x100000a;    // the XML is not in the expected form
inline constexpr long kErrNoConverter = 0x1000010;
inline constexpr long kWarnDatum = 0x1000011;     // read, but not in the Tokyo datum
inline constexpr long kErrXmlObject = 0x1000012;  // the XML document cannot be made

// Longest path the library accepts, in bytes.
inline constexpr std::size_t kMaxPath = 260;

}  // namespace parsora

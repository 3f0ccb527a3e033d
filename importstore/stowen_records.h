// The records that cross the boundary of the imported-point store, and its
// result codes.
//
// The point record is also the on-disk record of the mesh data files, so
// every offset, width and padding byte below is part of the file format.
// Integers are 32-bit little-endian; text fields hold NUL-terminated CP932
// text (usable length = width - 1) and are zero after the NUL; positions
// are milliseconds of arc (Tokyo datum); times are seconds since 1970;
// colours are 0x00BBGGRR with -1 meaning "not set".
#pragma once

#include <cstddef>
#include <cstdint>

// One imported point (3,784 bytes).
struct tagSREGPOINTDATA {
  std::int32_t lon;
  std::int32_t lat;
  char genre[41];
  char subGenre[41];
  char name[201];
  char comment[1001];  // may hold CR LF
  char postalCode[21];
  char phone[121];
  char address[101];
  char url[1025];
  char businessHours[201];
  char holidays[61];
  char parking[61];
  char access[121];
  char budget[61];
  char seats[61];
  char customers[61];
  char pad1[1];
  std::int32_t attachFlag;  // 1: attachFolder holds the point's files
  char attachFolder[261];   // full path ending in a separator
  char origFileName[261];   // imported file's name, the key of its index entry
  char pointId[33];         // 32 hexadecimal digits
  char pad2[1];
  std::int32_t frameColor;
  std::int32_t textColor;
  std::int32_t outlineColor;
  std::int32_t backColor;
  std::uint8_t fontSize;  // 0 or 255: not set
  std::uint8_t shadow;
  std::int8_t offsetX;
  std::int8_t offsetY;
  std::int32_t keepMode;  // 0 keep, 1 delete at the next pass, 2 keep until expiry
  std::int32_t expiry;
  std::int32_t date;
  std::int32_t iconId;
};

// Ends every text of a record read from a data file at its last byte (a
// damaged file may hold texts without their end).
inline void EndPointTexts(tagSREGPOINTDATA& r) {
  auto end = [](auto& text) { text[sizeof text - 1] = '\0'; };
  end(r.genre), end(r.subGenre), end(r.name), end(r.comment), end(r.postalCode), end(r.phone), end(r.address);
  end(r.url), end(r.businessHours), end(r.holidays), end(r.parking), end(r.access), end(r.budget), end(r.seats);
  end(r.customers), end(r.attachFolder), end(r.origFileName), end(r.pointId);
}

// The header of one imported file (296 bytes).
struct tagSHEADERINFO {
  std::int32_t kind;  // 0 points, 1 routes, 2 styled points joined by a line
  std::int32_t datum;
  std::int32_t notation;
  std::int32_t keepMode;
  std::int32_t lineWidth;  // kind 2: 1 wide, 0 normal, -1 unknown
  std::int32_t lineColor;  // kind 2
  std::int32_t expiry;
  std::int32_t fileTime;
  char fileName[261];  // without folder
  char pad[3];
};

// What the rectangle search returns for one point (1,036 bytes).
struct tagSREGRECTDATA {
  std::int32_t lon;
  std::int32_t lat;
  char name[201];
  char postalCode[21];
  char phone[121];
  char address[101];
  char attachFolder[261];
  char origFileName[261];
  char pointId[33];
  char pad[1];
  std::int32_t iconId;
  std::int32_t frameColor;
  std::int32_t textColor;
  std::int32_t outlineColor;
  std::int32_t backColor;
  std::uint8_t fontSize;
  std::uint8_t shadow;
  std::int8_t offsetX;
  std::int8_t offsetY;
  std::int32_t keepMode;
};

// What the genre keyword search returns for one point (1,864 bytes).
struct tagSREGGENREDATA {
  char genre[41];
  char subGenre[41];
  char pointId[33];
  char name[201];
  char comment[1001];
  char pad1[3];
  std::int32_t date;
  std::int32_t lon;
  std::int32_t lat;
  std::int32_t iconId;
  char origFileName[261];
  char attachFolder[261];
  char pad2[2];
  std::int32_t keepMode;
};

// Result codes of CStowen. The small codes are shared with Parsora.
namespace stowen {
inline constexpr long kOk = 0;
inline constexpr long kErrListFolder = 1;            // the save folder cannot be listed
inline constexpr long kErrOpen = 2;                  // a file cannot be opened or created
inline constexpr long kErrRead = 3;                  // a file cannot be read whole, or a data file is empty
inline constexpr long kErrWrite = 4;                 // a write failed, or a moved point's folder cannot be made
inline constexpr long kErrMemory = 16;               // memory cannot be allocated
inline constexpr long kErrNotInit = 0x2000001;       // Initialize was never called
inline constexpr long kErrBadArg = 0x2000002;        // null pointer, zero count, bad id, reversed range...
inline constexpr long kErrCopyAttach = 0x2000003;    // an attachment file cannot be copied into the store
inline constexpr long kErrDelete = 0x2000004;        // cannot delete; or the file to delete is not indexed
inline constexpr long kErrNoId = 0x2000005;          // the point id is not in the index
inline constexpr long kErrNoIndex = 0x2000006;       // no index text, or the file name is not indexed
inline constexpr long kErrLimit = 0x2000007;         // the limit of stored points is reached
inline constexpr long kErrSaveFolder = 0x2000008;    // the save folder or a mesh folder cannot be made
inline constexpr long kErrDuplicateFile = 0x2000009; // a file of the same name and time is stored
inline constexpr long kErrInUse = 0x200000c;         // another process holds the store's lock past the wait
}  // namespace stowen

static_assert(sizeof(tagSREGPOINTDATA) == 3784);
static_assert(offsetof(tagSREGPOINTDATA, genre) == 8);
static_assert(offsetof(tagSREGPOINTDATA, subGenre) == 49);
static_assert(offsetof(tagSREGPOINTDATA, name) == 90);
static_assert(offsetof(tagSREGPOINTDATA, comment) == 291);
static_assert(offsetof(tagSREGPOINTDATA, postalCode) == 1292);
static_assert(offsetof(tagSREGPOINTDATA, phone) == 1313);
static_assert(offsetof(tagSREGPOINTDATA, address) == 1434);
static_assert(offsetof(tagSREGPOINTDATA, url) == 1535);
static_assert(offsetof(tagSREGPOINTDATA, businessHours) == 2560);
static_assert(offsetof(tagSREGPOINTDATA, holidays) == 2761);
static_assert(offsetof(tagSREGPOINTDATA, parking) == 2822);
static_assert(offsetof(tagSREGPOINTDATA, access) == 2883);
static_assert(offsetof(tagSREGPOINTDATA, budget) == 3004);
static_assert(offsetof(tagSREGPOINTDATA, seats) == 3065);
static_assert(offsetof(tagSREGPOINTDATA, customers) == 3126);
static_assert(offsetof(tagSREGPOINTDATA, pad1) == 3187);
static_assert(offsetof(tagSREGPOINTDATA, attachFlag) == 3188);
static_assert(offsetof(tagSREGPOINTDATA, attachFolder) == 3192);
static_assert(offsetof(tagSREGPOINTDATA, origFileName) == 3453);
static_assert(offsetof(tagSREGPOINTDATA, pointId) == 3714);
static_assert(offsetof(tagSREGPOINTDATA, pad2) == 3747);
static_assert(offsetof(tagSREGPOINTDATA, frameColor) == 3748);
static_assert(offsetof(tagSREGPOINTDATA, textColor) == 3752);
static_assert(offsetof(tagSREGPOINTDATA, outlineColor) == 3756);
static_assert(offsetof(tagSREGPOINTDATA, backColor) == 3760);
static_assert(offsetof(tagSREGPOINTDATA, fontSize) == 3764);
static_assert(offsetof(tagSREGPOINTDATA, shadow) == 3765);
static_assert(offsetof(tagSREGPOINTDATA, offsetX) == 3766);
static_assert(offsetof(tagSREGPOINTDATA, offsetY) == 3767);
static_assert(offsetof(tagSREGPOINTDATA, keepMode) == 3768);
static_assert(offsetof(tagSREGPOINTDATA, expiry) == 3772);
static_assert(offsetof(tagSREGPOINTDATA, date) == 3776);
static_assert(offsetof(tagSREGPOINTDATA, iconId) == 3780);

static_assert(sizeof(tagSHEADERINFO) == 296);
static_assert(offsetof(tagSHEADERINFO, keepMode) == 12);
static_assert(offsetof(tagSHEADERINFO, lineWidth) == 16);
static_assert(offsetof(tagSHEADERINFO, lineColor) == 20);
static_assert(offsetof(tagSHEADERINFO, expiry) == 24);
static_assert(offsetof(tagSHEADERINFO, fileTime) == 28);
static_assert(offsetof(tagSHEADERINFO, fileName) == 32);
static_assert(offsetof(tagSHEADERINFO, pad) == 293);

static_assert(sizeof(tagSREGRECTDATA) == 1036);
static_assert(offsetof(tagSREGRECTDATA, name) == 8);
static_assert(offsetof(tagSREGRECTDATA, postalCode) == 209);
static_assert(offsetof(tagSREGRECTDATA, phone) == 230);
static_assert(offsetof(tagSREGRECTDATA, address) == 351);
static_assert(offsetof(tagSREGRECTDATA, attachFolder) == 452);
static_assert(offsetof(tagSREGRECTDATA, origFileName) == 713);
static_assert(offsetof(tagSREGRECTDATA, pointId) == 974);
static_assert(offsetof(tagSREGRECTDATA, pad) == 1007);
static_assert(offsetof(tagSREGRECTDATA, iconId) == 1008);
static_assert(offsetof(tagSREGRECTDATA, frameColor) == 1012);
static_assert(offsetof(tagSREGRECTDATA, textColor) == 1016);
static_assert(offsetof(tagSREGRECTDATA, outlineColor) == 1020);
static_assert(offsetof(tagSREGRECTDATA, backColor) == 1024);
static_assert(offsetof(tagSREGRECTDATA, fontSize) == 1028);
static_assert(offsetof(tagSREGRECTDATA, shadow) == 1029);
static_assert(offsetof(tagSREGRECTDATA, offsetX) == 1030);
static_assert(offsetof(tagSREGRECTDATA, offsetY) == 1031);
static_assert(offsetof(tagSREGRECTDATA, keepMode) == 1032);

static_assert(sizeof(tagSREGGENREDATA) == 1864);
static_assert(offsetof(tagSREGGENREDATA, subGenre) == 41);
static_assert(offsetof(tagSREGGENREDATA, pointId) == 82);
static_assert(offsetof(tagSREGGENREDATA, name) == 115);
static_assert(offsetof(tagSREGGENREDATA, comment) == 316);
static_assert(offsetof(tagSREGGENREDATA, pad1) == 1317);
static_assert(offsetof(tagSREGGENREDATA, date) == 1320);
static_assert(offsetof(tagSREGGENREDATA, lon) == 1324);
static_assert(offsetof(tagSREGGENREDATA, lat) == 1328);
static_assert(offsetof(tagSREGGENREDATA, iconId) == 1332);
static_assert(offsetof(tagSREGGENREDATA, origFileName) == 1336);
static_assert(offsetof(tagSREGGENREDATA, attachFolder) == 1597);
static_assert(offsetof(tagSREGGENREDATA, pad2) == 1858);
static_assert(offsetof(tagSREGGENREDATA, keepMode) == 1860);

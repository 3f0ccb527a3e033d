// A record of the frame cache index, as the index file and its log hold it.
#pragma once

#include <cstddef>
#include <cstdint>

// One record, 46 bytes in the index file (little-endian, no gaps).
struct tagSCACHEUPD {
  char kind;              // map kind letter, one of "ghijklmnopq"
  uint8_t flags;          // bit 0: the record describes the administrative file
  uint16_t zx;
  uint16_t zy;
  uint16_t versions[16];  // sub-blocks 1..16; an administrative record uses versions[0]
  uint32_t size;          // disk size in bytes, rounded up to whole clusters
  uint32_t time;          // last update, seconds since 1970
};
inline constexpr std::size_t kCacheRecordSize = 46;
inline constexpr uint8_t kCacheAdminFlag = 0x01;

// The 46-byte file layout of a record, shared by the index file and the log.
void EncodeCacheRecord(const tagSCACHEUPD& rec, char* out);
// False when the bytes are not one of our records (kind or flags unknown).
bool DecodeCacheRecord(const unsigned char* in, tagSCACHEUPD& rec);

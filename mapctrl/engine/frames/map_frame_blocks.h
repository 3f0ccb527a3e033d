// The parts of a map-frame file's block table in memory: its constants, a
// table entry and the records of one sub-block. Plain data.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

inline constexpr int kFrameHeaderSize = 16;
inline constexpr uint8_t kFrameNoTable = 255;   // header byte 12: no block table
inline constexpr uint8_t kFrameAdminFlag = 0x40;  // header byte 15: polygon section
inline constexpr uint16_t kFrameNoData = 0xFFFF;  // data offset: no block data
inline constexpr int kFrameSlots = 16;

// A block-table entry. grid: column in the high four bits, row in the low.
struct FrameBlockEntry {
  uint8_t background = 0;  // 0 none, else an area style code of the layer
  uint8_t grid = 0;
  uint16_t length = 0;     // data length in 16-bit words
  uint16_t version = 0;    // 0: the block is absent
};

// The records of one sub-block: a private copy of its data (record count,
// 2 bytes not read, the records) and the offset of each record in it.
struct FrameRecordList {
  std::vector<uint8_t> data;
  std::vector<uint32_t> records;
};

// Parses one block's records into list. False (list empty) when the block
// is shorter than its 4-byte head or a record runs past its end.
bool ParseFrameBlock(std::string_view block, FrameRecordList& list);

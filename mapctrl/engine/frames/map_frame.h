// One map-frame file in memory: a 16-byte header, a table of up to 16
// sub-blocks (the 4 x 4 grid, slot = row * 4 + column) with their records,
// or, for an administrative frame, a polygon section. Reads, merges, writes
// and draws the file.
//
// Every offset, count and length of a file is checked against its size. A
// table with more than 16 entries or that runs past the file is ignored (no
// blocks); an entry with a grid position above 3 is skipped; a block whose
// data or records run past the file or the block is taken as absent
// (version 0), so that the loading thread fetches it again; a merged
// download with such a block is refused instead (MergeFile). A slot is
// present when its version is not 0; only present slots keep data.
//
// Threading: a frame object belongs to one thread at a time. The engine's
// frame-in-use identity keeps a cached file from being read while it is
// rewritten; SaveFile replaces the file atomically, so a reader never sees
// a torn file. The layer definition and symbol set are not owned.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

#include "mapctrl/engine/frames/admin_polygons.h"
#include "mapctrl/engine/frames/map_frame_blocks.h"
#include "platform/draw/geometry_types.h"

namespace plat::draw {
class DC;
}
class CLayerInfo;
class CSymbolSet;

class CMapFrame {
 public:
  CMapFrame() = default;
  CMapFrame(const CMapFrame&) = delete;
  CMapFrame& operator=(const CMapFrame&) = delete;

  // Status codes: 0 success, 1 memory lacking, 2 open failed, 3 read failed
  // or damaged download, 5 missing argument, 6 file missing, 9 empty file.
  // LoadFile stores zx, zy and the file size (0 when missing) in every case.
  int LoadFile(const char* path, uint16_t zx, uint16_t zy, int64_t* outSize);
  // The same from a file image in memory (no 5, 6 or 9).
  int LoadImage(std::string_view image, uint16_t zx, uint16_t zy);
  // Merges the blocks of a downloaded frame file: each entry replaces its
  // slot; slots it does not carry stay. 0 without doing anything when the
  // frame holds no frame or no block table; an empty file merges nothing.
  // A download whose table or any present block's data runs past its end
  // (or whose records run past their block) is refused whole with 3, and
  // the frame keeps every block it had.
  int MergeFile(const char* path);
  int MergeImage(std::string_view image);
  // Writes the frame through a temporary file renamed over path (present
  // slots in grid order, each entry with its data). 0 without writing when
  // the frame holds no frame; 5 (size 0) for a null path; 5 (size -1) for a
  // frame without block table. While *runFlag is 1 (or without a flag) a
  // failed write is retried a few times; when the flag is 0 nothing is
  // written and the size is -1; 2 (size -1) when the write keeps failing.
  int SaveFile(const char* path, int64_t* outSize, const std::atomic<int>* runFlag = nullptr);
  // The bytes SaveFile writes. An empty frame is 18 bytes: the header with
  // byte 12 = 255 (no table) and the data offset 0xFFFF.
  std::string SaveImage() const;
  void Clear();

  // Draws the frame into dc: the administrative polygons of an
  // administrative frame, else the sub-blocks nearest the client centre
  // last (filter bits: 0x01 lines and per-cell clipping, 0x02/0x10 areas,
  // 0x04 labels, 0x08 symbols, 0x10 backgrounds, 0x20 grey, 0x40 white
  // background, 0x80 administrative frames present). Returns 0.
  int Draw(plat::draw::DC& dc, char kind, int level, const RECT& frameRect, const RECT& clientRect, double scale,
           double reserved, int filter, double multiplier) const;

  // zx, zy, the versions of sub-blocks 1..16 and the polygon-section
  // version; all 0 when the frame holds no frame.
  int GetBlockVersions(uint16_t out[19]) const;
  uint16_t GetMaxVersion() const;
  // Bit 0x8000 >> slot for every present slot.
  uint16_t GetBlockMask() const;

  void SetLayerInfo(const CLayerInfo* layer) { layer_ = layer; }
  void SetSymbolSet(const CSymbolSet* symbols) { symbols_ = symbols; }

  uint16_t zx() const { return zx_; }
  uint16_t zy() const { return zy_; }
  bool HasBlockTable() const { return hasTable_; }
  // The last load found a block table that does not read whole: one that
  // does not fit the file, or a present block whose data or records run
  // past it (also a file shorter than its header, an empty one). Its
  // blocks may be missing; the cache takes such a file as absent.
  bool Damaged() const { return damaged_; }
  bool IsAdmin() const { return (header_[15] & kFrameAdminFlag) != 0; }
  const std::array<uint8_t, kFrameHeaderSize>& Header() const { return header_; }
  const FrameBlockEntry& Entry(int slot) const { return table_[slot]; }
  const FrameRecordList& Records(int slot) const { return lists_[slot]; }
  const CAdminPolygons& Polygons() const { return polygons_; }

 private:
  int ApplyTable(std::string_view image, bool refuseDamaged);
  static bool ReadEntry(const uint8_t* entry, std::string_view block, bool blockInside, bool hasData, int& slot,
                        FrameBlockEntry& out, FrameRecordList& list);
  void ReadPolygonSection(std::string_view image);
  void DrawBlocks(plat::draw::DC& dc, char kind, int level, const RECT& frameRect, const RECT& clientRect,
                  double scale, double reserved, int filter, double multiplier) const;

  std::array<uint8_t, kFrameHeaderSize> header_{};
  bool hasTable_ = false;  // the block container exists (not an administrative frame)
  bool damaged_ = false;
  std::array<FrameBlockEntry, kFrameSlots> table_{};
  std::array<FrameRecordList, kFrameSlots> lists_{};
  uint16_t zx_ = 0, zy_ = 0;
  std::array<uint32_t, 4> polygonHead_{};
  CAdminPolygons polygons_;
  const CLayerInfo* layer_ = nullptr;
  const CSymbolSet* symbols_ = nullptr;
};

// Encoders for map-frame files, for tests and the local test service:
// point streams, records of every group, blocks, whole frame files, the
// polygon section of administrative frames and the map block answer.
//
// Everything is plain data built on the caller's thread; nothing is shared.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/draw/geometry_types.h"

namespace pntest {

// Record groups (head byte 1 AND 0xF8).
enum RecordGroup : uint8_t {
  kGroupShortLine = 0x08,
  kGroupLine = 0x10,
  kGroupArea = 0x18,
  kGroupAreaWide = 0x20,  // areas with bytes 2, 3 unused; variant 2 puts the stream at byte 6
  kGroupLabel = 0x38,
  kGroupLabelDir = 0x40,  // labels with a direction bit
  kGroupSymbol = 0x58,
  kGroupNumbered = 0x60,
  kGroupSymbolLabel = 0x68,
};
inline constexpr uint8_t kAllLevels = 0x1F;
inline constexpr std::size_t kMaxRecordBody = 0x3FF * 2;

// Points[1..] of a shape in an encoding (0 absolute, 1 runs, 2/3/4 deltas
// of 6/5/4 bits), appended to out. False when a point or delta does not fit.
bool EncodeShapeStream(int encoding, const std::vector<POINT>& points, std::string& out);
// The smallest whole-stream delta encoding (4, 3, 2) that holds every
// delta, else 1 (runs).
int PickEncoding(const std::vector<POINT>& points);

// One record: a 4-byte head (code, group | variant, body words | level mask
// << 11) and its elements. The element adders return false, adding nothing,
// when the element cannot be encoded or would not fit the body.
class RecordBuilder {
 public:
  RecordBuilder(uint8_t code, uint8_t group, uint8_t variant = 0, uint8_t levelMask = kAllLevels);

  // Group 0x08 (2..65 points, encodings 0..3) and 0x10 (up to 255, 0..4).
  bool AddLine(const std::vector<POINT>& points, int encoding);
  // Groups 0x18 and 0x20: n points (without the closing copy); outline bit;
  // hidden edges k (edge from vertex k - 1 to k, 1 <= k <= n, ascending).
  bool AddArea(const std::vector<POINT>& points, int encoding, bool outline, const std::vector<uint8_t>& hidden = {});
  // Groups 0x38 and 0x40 (horizontal is always true for 0x38).
  bool AddLabel(int x, int y, std::string_view text, bool centred, bool horizontal = true);
  bool AddSymbol(int x, int y, uint16_t id);
  bool AddNumbered(int x, int y, uint16_t id, uint16_t number);
  // placement 0 centred, 1 right, 3 above, 4 below; labelLevel 0..7.
  bool AddSymbolLabel(int x, int y, uint16_t id, std::string_view text, int labelLevel, int placement,
                      bool horizontal);
  // Any bytes, for damaged or unknown elements.
  bool AddRaw(std::string_view bytes);

  bool Empty() const { return body_.empty(); }
  std::size_t BodySize() const { return body_.size(); }
  // Head and body, padded to whole words.
  std::string Build() const;

 private:
  bool Append(const std::string& element, bool evenStart);

  uint8_t code_, group_, variant_, levelMask_;
  std::string body_;
};

// The data of one block: record count, two zero bytes, the records.
std::string BuildBlock(const std::vector<std::string>& records);

struct BlockSpec {
  int slot = 0;              // row * 4 + column
  uint8_t background = 0;    // area code of the sub-block's background, 0 none
  uint16_t version = 1;
  std::string data;          // BuildBlock(...), or empty for a block without records
};

// Header bytes 0..11 a frame file carries: kind letter, zx, zy.
std::string FrameHeaderBytes(char kind, uint16_t zx, uint16_t zy);
// A map-frame file with the blocks in the given order. Data offset 9 + 3 x
// blocks when any block has data, else 0xFFFF; without blocks the 18-byte
// empty frame (byte 12 = 255). headerBytes: 12 bytes, or empty for zeros.
std::string BuildFrameFile(const std::vector<BlockSpec>& blocks, std::string_view headerBytes = {});

// Administrative polygons on the 2,048-unit frame grid.
struct AdminRingSpec {
  std::vector<POINT> points;
  bool absolute = true;  // else a first point and signed byte deltas (each within -128..127)
};
struct AdminPolygonSpec {
  int colorIndex = 0;  // 0..15: area colour slot colorIndex + 1
  std::vector<AdminRingSpec> rings;
};
std::string BuildAdminSection(uint16_t version, const std::vector<AdminPolygonSpec>& polygons);
// An administrative frame file: header with byte 12 = 255 and flag 0x40,
// the section's offset at byte 16, the section at byte 20.
std::string BuildAdminFile(uint16_t version, const std::vector<AdminPolygonSpec>& polygons,
                           std::string_view headerBytes = {});

// A map or administrative block answer: status, size value (the image's
// length) and the frame file image.
std::string BuildBlockAnswer(uint32_t status, std::string_view image);

}  // namespace pntest

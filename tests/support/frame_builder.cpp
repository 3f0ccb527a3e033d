// Encoders for map-frame files.
#include "tests/support/frame_builder.h"

#include <algorithm>
#include <cstdlib>

#include "mapctrl/engine/frames/le_bytes.h"

namespace pntest {
namespace {

bool FitsBits(int32_t v, int bits) { return v >= -(1 << (bits - 1)) && v < (1 << (bits - 1)); }
bool FitsByte(const POINT& p) { return p.x >= 0 && p.x <= 255 && p.y >= 0 && p.y <= 255; }

// Appends w-bit values most significant bit first.
class BitWriter {
 public:
  // Bits go into the last byte of out, so nothing else may append to it between two calls of Put.
  explicit BitWriter(std::string& out) : out_(out) {}
  void Put(int32_t v, int bits) {
    for (int i = bits - 1; i >= 0; --i) {
      // Each new byte starts as zero, so unused bits at the end are zero. Put(-3, 4) followed by
      // Put(2, 4) gives 0xD2.
      if (used_ % 8 == 0) out_.push_back('\0');
      if ((v >> i) & 1) out_.back() = static_cast<char>(out_.back() | (0x80 >> (used_ % 8)));
      ++used_;
    }
  }

 private:
  std::string& out_;
  std::size_t used_ = 0;
};

// Points from+1..to relative to points[from]: absolute bytes (bits 0) or deltas.
bool EncodeSimple(int bits, const std::vector<POINT>& pts, std::size_t from, std::size_t to, std::string& out) {
  // A fresh writer starts on a new byte, so the output of each call is byte-aligned. After a
  // failure out keeps the part already written, which EncodeShapeStream cuts off.
  BitWriter writer(out);
  for (std::size_t i = from + 1; i <= to; ++i) {
    if (bits == 0) {
      if (!FitsByte(pts[i])) return false;
      out.push_back(static_cast<char>(pts[i].x));
      out.push_back(static_cast<char>(pts[i].y));
      continue;
    }
    const int32_t dx = pts[i].x - pts[i - 1].x, dy = pts[i].y - pts[i - 1].y;
    if (!FitsBits(dx, bits) || !FitsBits(dy, bits)) return false;
    writer.Put(dx, bits);
    writer.Put(dy, bits);
  }
  return true;
}

// Bits of the smallest delta encoding that holds the step i -> i + 1, or 0.
int StepBits(const std::vector<POINT>& pts, std::size_t i) {
  // A step of (7, -8) needs 4 bits, (8, 0) needs 5, and (32, 0) fits none of them, so it has to be
  // written as absolute bytes.
  for (int bits : {4, 5, 6})
    if (FitsBits(pts[i + 1].x - pts[i].x, bits) && FitsBits(pts[i + 1].y - pts[i].y, bits)) return bits;
  return 0;
}

// Splits the path greedily into runs of one width. The first step sets the width; a narrower step
// stays in the run, while a wider one, or one that no delta holds, ends it. An absolute run goes
// on until a step fits a delta again.
bool EncodeRuns(const std::vector<POINT>& pts, std::string& out) {
  std::size_t s = 0;
  while (s + 1 < pts.size()) {
    const int bits = StepBits(pts, s);
    std::size_t e = s + 1;
    // The run head keeps the step count less one in six bits, hence at most 64 steps.
    while (e + 1 < pts.size() && e - s < 64) {
      const int next = StepBits(pts, e);
      if (bits == 0 ? next != 0 : (next == 0 || next > bits)) break;
      ++e;
    }
    const int code = bits == 0 ? 0 : bits - 3;  // 00 absolute, 01 four, 10 five, 11 six
    // Three steps of 5 bits give 0x82, followed by 30 bits in four bytes.
    out.push_back(static_cast<char>((code << 6) | static_cast<int>(e - s - 1)));
    if (!EncodeSimple(bits, pts, s, e, out)) return false;
    // The last point of this run is the base of the next one, so it is not written again.
    s = e;
  }
  return true;
}

// Keeps the low eight bits only. AddLine and AddArea check the range first; the label and symbol
// methods rely on positions of 0 to 255.
void PutXY(std::string& out, const POINT& p) {
  out.push_back(static_cast<char>(p.x));
  out.push_back(static_cast<char>(p.y));
}

}  // namespace

// Leaves the first point to the caller, who writes it ahead of the stream. Encodings 2, 3 and 4
// stand for 6, 5 and 4 bits. On failure out is cut back to its old length.
bool EncodeShapeStream(int encoding, const std::vector<POINT>& points, std::string& out) {
  if (points.empty() || !FitsByte(points[0])) return false;
  const std::size_t mark = out.size();
  bool ok = false;
  if (encoding == 0) ok = EncodeSimple(0, points, 0, points.size() - 1, out);
  if (encoding == 1) ok = EncodeRuns(points, out);
  if (encoding >= 2 && encoding <= 4) ok = EncodeSimple(8 - encoding, points, 0, points.size() - 1, out);
  if (!ok) out.resize(mark);
  return ok;
}

int PickEncoding(const std::vector<POINT>& points) {
  int32_t worst = 0;
  for (std::size_t i = 1; i < points.size(); ++i) {
    const int32_t dx = points[i].x - points[i - 1].x, dy = points[i].y - points[i - 1].y;
    // Folds a negative step onto the positive limit: -8 becomes 7 and fits 4 bits, while 8 stays 8
    // and needs 5.
    worst = std::max({worst, dx < 0 ? -dx - 1 : dx, dy < 0 ? -dy - 1 : dy});
  }
  // AddLine refuses encoding 4 for short lines, whose head has only two bits for it.
  if (worst < 8) return 4;
  if (worst < 16) return 3;
  if (worst < 32) return 2;
  return 1;
}

RecordBuilder::RecordBuilder(uint8_t code, uint8_t group, uint8_t variant, uint8_t levelMask)
    : code_(code), group_(group), variant_(variant), levelMask_(levelMask) {}

// The size is checked before body_ changes, so a refused element leaves the record as it was. With
// evenStart a body of 5 bytes is first padded to 6.
bool RecordBuilder::Append(const std::string& element, bool evenStart) {
  const std::size_t start = evenStart ? (body_.size() + 1) & ~std::size_t{1} : body_.size();
  if (start + element.size() > kMaxRecordBody) return false;
  body_.resize(start, '\0');
  body_ += element;
  return true;
}

bool RecordBuilder::AddLine(const std::vector<POINT>& points, int encoding) {
  std::string e;
  if (points.empty()) return false;
  if (group_ == kGroupShortLine) {
    if (points.size() < 2 || points.size() > 65 || encoding < 0 || encoding > 3) return false;
    // The count is stored less 2 in six bits, hence 2 to 65 points: 5 points in encoding 3 give
    // 0xC3.
    e.push_back(static_cast<char>((encoding << 6) | static_cast<int>(points.size() - 2)));
  } else {
    if (points.size() > 255 || encoding < 0 || encoding > 4) return false;
    e.push_back(static_cast<char>(points.size()));
    e.push_back(static_cast<char>(encoding << 5));
  }
  if (!FitsByte(points[0])) return false;
  PutXY(e, points[0]);
  if (!EncodeShapeStream(encoding, points, e)) return false;
  return Append(e, group_ == kGroupLine);
}

bool RecordBuilder::AddArea(const std::vector<POINT>& points, int encoding, bool outline,
                            const std::vector<uint8_t>& hidden) {
  if (points.empty() || points.size() > 255 || encoding < 0 || encoding > 4 || !FitsByte(points[0])) return false;
  if (group_ == kGroupAreaWide && variant_ != 2) return false;  // use AddRaw for the other variants
  std::string e;
  e.push_back(static_cast<char>(points.size()));
  // Encoding 4 with an outline and hidden entries gives 0x26.
  e.push_back(static_cast<char>((encoding << 3) | (outline ? 0x02 : 0) | (hidden.empty() ? 0 : 0x04)));
  if (group_ == kGroupAreaWide) e.append(2, '\0');
  PutXY(e, points[0]);
  if (!EncodeShapeStream(encoding, points, e)) return false;
  if (!hidden.empty()) {
    // The count is one byte, so hidden may have at most 255 entries.
    e.push_back(static_cast<char>(hidden.size()));
    for (uint8_t k : hidden) e.push_back(static_cast<char>(k));
  }
  return Append(e, group_ == kGroupAreaWide);
}

bool RecordBuilder::AddLabel(int x, int y, std::string_view text, bool centred, bool horizontal) {
  if (text.size() > 255) return false;
  std::string e;
  PutXY(e, {x, y});
  e.push_back(static_cast<char>((centred ? 0x40 : 0) | (horizontal ? 0x80 : 0)));
  e.push_back(static_cast<char>(text.size()));
  e += text;
  return Append(e, false);
}

bool RecordBuilder::AddSymbol(int x, int y, uint16_t id) {
  std::string e;
  PutXY(e, {x, y});
  AppendLE16(e, id);
  return Append(e, false);
}

bool RecordBuilder::AddNumbered(int x, int y, uint16_t id, uint16_t number) {
  std::string e;
  PutXY(e, {x, y});
  AppendLE16(e, id);
  AppendLE16(e, number);
  return Append(e, false);
}

bool RecordBuilder::AddSymbolLabel(int x, int y, uint16_t id, std::string_view text, int labelLevel, int placement,
                                   bool horizontal) {
  if (text.size() > 0xFFFF) return false;
  std::string e;
  PutXY(e, {x, y});
  // The level is in bits 9-11 and the placement in bits 12-14: level 3, placement 2 and horizontal
  // give 0xA600.
  AppendLE16(e, ((labelLevel & 7) << 9) | ((placement & 7) << 12) | (horizontal ? 0x8000 : 0));
  AppendLE16(e, id);
  AppendLE16(e, static_cast<uint32_t>(text.size()));
  e += text;
  return Append(e, false);
}

// Checks only the size and adds no alignment, so the caller supplies a complete element.
bool RecordBuilder::AddRaw(std::string_view bytes) { return Append(std::string(bytes), false); }

std::string RecordBuilder::Build() const {
  std::string out;
  out.push_back(static_cast<char>(code_));
  out.push_back(static_cast<char>(group_ | (variant_ & 7)));
  const std::size_t words = (body_.size() + 1) / 2;
  // The low 11 bits count the body in words, rounded up, and the mask starts at bit 11: a 7-byte
  // body with mask 3 gives 0x1804, and the record is 12 bytes long.
  AppendLE16(out, static_cast<uint32_t>(words | (std::size_t{levelMask_} << 11)));
  out += body_;
  out.resize(4 + words * 2, '\0');
  return out;
}

std::string BuildBlock(const std::vector<std::string>& records) {
  std::string out;
  AppendLE16(out, static_cast<uint32_t>(records.size()));
  AppendLE16(out, 0);
  for (const std::string& r : records) out += r;
  return out;
}

std::string FrameHeaderBytes(char kind, uint16_t zx, uint16_t zy) {
  std::string h(12, '\0');
  h[0] = kind;
  h[1] = static_cast<char>(zx & 0xFF);
  h[2] = static_cast<char>(zx >> 8);
  h[3] = static_cast<char>(zy & 0xFF);
  h[4] = static_cast<char>(zy >> 8);
  return h;
}

std::string BuildFrameFile(const std::vector<BlockSpec>& blocks, std::string_view headerBytes) {
  std::string out(headerBytes.substr(0, 12));
  out.resize(12, '\0');
  const std::size_t c = blocks.size();
  const bool anyData = std::any_of(blocks.begin(), blocks.end(), [](const BlockSpec& b) { return !b.data.empty(); });
  out.push_back(static_cast<char>(c > 0 ? 8 : 255));
  out.push_back(static_cast<char>(c > 0 ? c - 1 : 0));
  out.append(2, '\0');
  // The data follows 9 words of head and 3 words for each block: with two blocks it starts at word
  // 15, byte 30.
  AppendLE16(out, anyData ? static_cast<uint32_t>(9 + 3 * c) : 0xFFFF);
  for (const BlockSpec& b : blocks) {
    out.push_back(static_cast<char>(b.background));
    out.push_back(static_cast<char>(((b.slot % 4) << 4) | (b.slot / 4)));
    // Sizes are in words and no start is stored for a block, so its data must have an even length
    // and follow in the order of these entries.
    AppendLE16(out, static_cast<uint32_t>(b.data.size() / 2));
    AppendLE16(out, b.version);
  }
  for (const BlockSpec& b : blocks) out += b.data;
  return out;
}

std::string BuildAdminSection(uint16_t version, const std::vector<AdminPolygonSpec>& polygons) {
  std::string out;
  AppendLE32(out, 0);
  AppendLE16(out, version);
  AppendLE16(out, static_cast<uint32_t>(polygons.size()));
  out.append(8, '\0');
  for (const AdminPolygonSpec& poly : polygons) {
    std::string rings;
    for (const AdminRingSpec& ring : poly.rings) {
      AppendLE16(rings, static_cast<uint32_t>(ring.points.size() | (ring.absolute ? 0x4000 : 0)));
      for (std::size_t i = 0; i < ring.points.size(); ++i) {
        const POINT& p = ring.points[i];
        if (ring.absolute || i == 0) {
          AppendLE16(rings, static_cast<uint32_t>(p.x));
          AppendLE16(rings, static_cast<uint32_t>(p.y));
        } else {
          // A step takes one signed byte and is not checked here, so it has to lie in -128 to 127.
          rings.push_back(static_cast<char>(p.x - ring.points[i - 1].x));
          rings.push_back(static_cast<char>(p.y - ring.points[i - 1].y));
        }
      }
    }
    if (rings.size() % 2 != 0) rings.push_back('\0');
    AppendLE16(out, 0);
    // The size includes the polygon's own 10-byte head: one relative ring of 4 points is 12 bytes,
    // which gives 11 words. The rings are built first because their size is written ahead of them.
    AppendLE16(out, static_cast<uint32_t>((10 + rings.size()) / 2));
    AppendLE32(out, 0);
    // Six bits hold the ring count, so a polygon can have at most 63 rings. Colour 5 with 2 rings
    // gives 0x5080.
    AppendLE16(out, static_cast<uint32_t>(((poly.colorIndex & 0xF) << 12) | ((poly.rings.size() & 0x3F) << 6)));
    out += rings;
  }
  return out;
}

std::string BuildAdminFile(uint16_t version, const std::vector<AdminPolygonSpec>& polygons,
                           std::string_view headerBytes) {
  std::string out(headerBytes.substr(0, 12));
  out.resize(12, '\0');
  out.push_back(static_cast<char>(255));
  out.append(2, '\0');
  out.push_back(0x40);
  // The byte at which the section begins, right after this field: 12 + 1 + 2 + 1 + 4 = 20.
  AppendLE32(out, 20);
  return out + BuildAdminSection(version, polygons);
}

// The image is appended whatever the status is, so an answer of the 8-byte head alone needs an
// empty image.
std::string BuildBlockAnswer(uint32_t status, std::string_view image) {
  std::string out;
  AppendLE32(out, status);
  AppendLE32(out, static_cast<uint32_t>(image.size()));
  out += image;
  return out;
}

}  // namespace pntest

// Decoding the point streams of line and area elements.
#include "mapctrl/engine/frames/shape_stream.h"

namespace {

// Reads signed values of `bits` bits from a big-endian bit string.
class BitReader {
 public:
  explicit BitReader(const uint8_t* data) : data_(data) {}
  int32_t Next(int bits) {
    uint32_t v = 0;
    for (int i = 0; i < bits; ++i, ++bit_) v = (v << 1) | ((data_[bit_ >> 3] >> (7 - (bit_ & 7))) & 1u);
    const uint32_t sign = 1u << (bits - 1);
    return static_cast<int32_t>(v & (sign - 1)) - static_cast<int32_t>(v & sign);
  }

 private:
  const uint8_t* data_;
  std::size_t bit_ = 0;
};

// Bytes of a stream adding `added` points in a simple encoding (0 absolute,
// else `bits` per delta value).
std::size_t SimpleBytes(int bits, int added) {
  return bits == 0 ? static_cast<std::size_t>(2 * added) : DeltaStreamBytes(bits, added);
}

// Decodes `added` points after points[0] into points[1..], writing no more
// than `room` of them. The stream holds SimpleBytes(bits, added) bytes.
void DecodeSimple(int bits, const uint8_t* s, int added, POINT* points, int room) {
  BitReader reader(s);
  for (int i = 1; i <= added && i <= room; ++i) {
    if (bits == 0) {
      points[i] = {s[2 * (i - 1)], s[2 * (i - 1) + 1]};
    } else {
      const int32_t dx = reader.Next(bits);
      const int32_t dy = reader.Next(bits);
      points[i] = {points[i - 1].x + dx, points[i - 1].y + dy};
    }
  }
}

// Bits per delta of a run head's encoding: 00 absolute, 01 four, 10 five, 11 six.
constexpr int kRunBits[4] = {0, 4, 5, 6};

}  // namespace

int DecodeShapeStream(int encoding, int firstX, int firstY, const uint8_t* stream, std::size_t available,
                      int count, POINT* points, std::size_t* consumed) {
  std::size_t used = 0;
  int filled = 0;
  if (count >= 1) {
    points[0] = {firstX, firstY};
    filled = 1;
  }
  if (count >= 2) {
    const int added = count - 1;
    if (encoding == 0 || DeltaBits(encoding) != 0) {
      const int bits = DeltaBits(encoding);
      used = SimpleBytes(bits, added);
      if (used > available) return -1;
      DecodeSimple(bits, stream, added, points, added);
      filled = count;
    } else if (encoding == 1) {
      int i = 1;
      while (i < count) {
        if (used >= available) return -1;
        const uint8_t head = stream[used];
        const int runAdded = (head & 0x3F) + 1;
        const int bits = kRunBits[head >> 6];
        const std::size_t bytes = SimpleBytes(bits, runAdded);
        if (bytes > available - used - 1) return -1;
        POINT* start = points + (i - 1);
        *start = {start->x & 0xFF, start->y & 0xFF};
        DecodeSimple(bits, stream + used + 1, runAdded, start, count - i);
        i += runAdded;
        used += 1 + bytes;
      }
      filled = count;
    }
  }
  if (consumed != nullptr) *consumed = used;
  return filled;
}

// The point streams of line and area elements of map records.
//
// Points are in cell units (255 per sub-block). Encodings: 0 absolute byte
// pairs; 1 runs, each a head byte (bits 6-7: 0 absolute, 1 four-bit, 2
// five-bit, 3 six-bit deltas; bits 0-5: points it adds - 1) and its
// sub-stream, starting from the last point known so far taken modulo 256;
// 2, 3, 4 signed deltas of 6, 5 or 4 bits as one bit string, most
// significant bit first, dx before dy.
//
// Free functions without state: any thread may call them.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/draw/geometry_types.h"

// The largest point count of an element, and the buffer that holds it with
// the closing copy of an area's first point.
inline constexpr int kMaxShapePoints = 255;
inline constexpr int kShapeBufferSize = 256;

// Bytes a delta stream of `pairs` pairs takes at `bits` per value.
constexpr std::size_t DeltaStreamBytes(int bits, int pairs) {
  return pairs <= 0 ? 0 : (static_cast<std::size_t>(2 * bits * pairs) + 7) / 8;
}
// Bits per value of delta encodings 2, 3, 4 (6, 5, 4), else 0.
constexpr int DeltaBits(int encoding) { return encoding >= 2 && encoding <= 4 ? 8 - encoding : 0; }

// Fills points[0] with the first point and points[1 .. count - 1] from the
// stream, which has `available` bytes; *consumed gets the bytes used.
// Returns the number of points filled: count; 1 for an unknown encoding
// (nothing consumed); 0 for a count below 1; -1 when the stream would run
// past `available` (the element is damaged). Never writes beyond
// points[count - 1]; count must be at most kMaxShapePoints.
int DecodeShapeStream(int encoding, int firstX, int firstY, const uint8_t* stream, std::size_t available,
                      int count, POINT* points, std::size_t* consumed);

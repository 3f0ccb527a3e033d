// Conversion of photo positions from the WGS84 datum (ITRF94) to the Tokyo
// datum (Tokyo 97), in milliseconds of arc.
//
// The point is taken at height 0 on the GRS80 ellipsoid, turned into
// geocentric coordinates, moved by the Tokyo 97 shift (dX +146.414 m,
// dY -507.337 m, dZ -680.507 m) and turned back into latitude and longitude
// on the Bessel 1841 ellipsoid; the results are rounded to whole
// milliseconds. Near Tokyo the shift is about -11.7 seconds of latitude and
// +11.6 seconds of longitude. Thread-safe.
#pragma once

#include <cstdint>

// Writes both outputs (a null output is left alone).
void geo141_ITRF94toTokyo97_msec(std::int32_t latWgs, std::int32_t lonWgs, std::int32_t* latTokyo,
                                 std::int32_t* lonTokyo);

namespace parsora {

// The photo reader's access to the converter, which is part of the library
// and always there.
class CDatumCvt {
 public:
  int IsAvailable() const { return 1; }
  // 0 when an output is missing; else converts and answers 1.
  int WgsToTokyo(std::int32_t lon, std::int32_t lat, std::int32_t* lonTokyo, std::int32_t* latTokyo) const;
};

}  // namespace parsora

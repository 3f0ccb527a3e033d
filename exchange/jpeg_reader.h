// The reader of photos (".jpg", ".jpeg"): one point from the GPS tags of
// the photo's EXIF block, named by its image description or its file name.
// The photo and an icon of the same base name become the point's
// attachments. WGS84 positions are converted to the Tokyo datum.
#pragma once

#include <cstdint>

#include "exchange/exif_reader.h"
#include "exchange/import_reader.h"

namespace parsora {

class JpegReader : public ImportReader {
 public:
  using ImportReader::ImportReader;

  // 0; 0x1000002 no EXIF block, no usable GPS position, a southern or
  // western reference, or outside the service area; 0x1000007 conversion
  // refused; 0x1000010 no converter; 16 the point cannot be stored.
  long Read(std::string_view path, ImportSource& source) override;
};

// Degrees, minutes and seconds as rationals to milliseconds of arc. Whole
// seconds when the minutes are whole (denominator 1) or seconds are given;
// otherwise the fraction of the minutes gives the seconds. False for a
// zero denominator or a value beyond 32 bits.
bool RationalsToMilliseconds(const ExifRational (&dms)[3], std::int32_t* value);

}  // namespace parsora

/*
 * Makes one point out of a photo. Read copies companion files first, loads the whole file, lets
 * CExifReader collect its tags and takes the position from them; the datum found decides whether
 * the position is converted, and the area check comes after that. Each refusal ends the read with
 * a code and a message through Note, so KeepPoint receives just a point that passed these checks.
 */
#include "exchange/jpeg_reader.h"

#include <cstring>
#include <limits>
#include <string>

#include "exchange/attachments.h"
#include "exchange/datum.h"
#include "exchange/import_helpers.h"
#include "exchange/import_source.h"
#include "exchange/parsora_engine.h"
#include "platform/text/sjis_literal.h"

using namespace plat::literals;

namespace parsora {
namespace {

constexpr std::uint16_t kTagLatitudeRef = 1;
constexpr std::uint16_t kTagLatitude = 2;
constexpr std::uint16_t kTagLongitudeRef = 3;
constexpr std::uint16_t kTagLongitude = 4;
constexpr std::uint16_t kTagMapDatum = 18;
constexpr std::uint16_t kTagImageDescription = 270;

bool IsReference(const CExifTagValue& value, char letter) {
  std::string_view text = CExifReader::Text(value);
  // A missing tag has empty text and matches nothing, so a photo without references counts as
  // north and east.
  return text.size() == 1 && (text[0] == letter || text[0] == letter + ('a' - 'A'));
}

// The header datum from the GPS map datum: -1 (unchanged) without one.
void ReadDatum(const CExifReader& exif, tagSHEADERINFO& header) {
  const CExifTagValue& datum = exif.FindTag(kTagMapDatum);
  if (datum.tag == 0) return;
  std::string text = ToLowerAscii(CExifReader::Text(datum));
  // WGS-84, lowered to wgs-84, gives 1, the one value that makes Read convert; an unknown datum
  // gives 0 and its position is left as it is.
  header.datum = text == "tokyo" ? 0 : text.find("wgs") != std::string::npos ? 1 : 0;
}

bool ReadCoordinate(const CExifReader& exif, std::uint16_t tag, std::int32_t* value) {
  ExifRational dms[3];
  return exif.Rationals(exif.FindTag(tag), dms, 3) && RationalsToMilliseconds(dms, value);
}

}  // namespace

bool RationalsToMilliseconds(const ExifRational (&dms)[3], std::int32_t* value) {
  const ExifRational &d = dms[0], &m = dms[1], &s = dms[2];
  // Seconds of 0/0 are allowed when the minutes may carry the fraction, since the seconds are then
  // not divided.
  if (d.den == 0 || m.den == 0 || (s.den == 0 && (m.den == 1 || s.num != 0))) return false;
  const std::uint64_t whole = std::uint64_t{d.num / d.den} * 3600 + std::uint64_t{m.num / m.den} * 60;
  std::uint64_t ms;
  // For 35/1, 4030/100, 0/0 the second branch gives 128400 x 1000 + 30 x 60000 / 100 = 128418000.
  if (m.den == 1 || s.num != 0) {
    ms = (whole + s.num / s.den) * 1000;  // fractions of a second are dropped
  } else {
    // The fraction of the minutes, in whole milliseconds, computed exactly.
    ms = whole * 1000 + std::uint64_t{m.num % m.den} * 60000 / m.den;
  }
  if (ms > static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max())) return false;
  *value = static_cast<std::int32_t>(ms);
  return true;
}

long JpegReader::Read(std::string_view path, ImportSource& source) {
  tagSHEADERINFO& header = engine_.Header();
  int attachFlag = 0;
  std::string attachFolder;
  for (std::string_view ext : {".jpg", ".jpeg", ".ico"}) {
    int copied = 0;
    std::string folder;
    if (CopyCompanionFiles(path, ext, engine_.Attachments(), &copied, &folder) && copied) {
      attachFlag = 1;
      attachFolder = folder;
    }
  }

  std::string_view content;
  if (!source.Whole(&content)) return Note(source.NoMemory() ? kErrMemory : kErrRead, "the file cannot be read");
  CExifReader exif;
  exif.Open(content);
  // Counted before the tags are looked at, so a refused photo still counts as a point seen.
  engine_.CountPointSeen();
  header.kind = 0;
  ReadDatum(exif, header);
  header.notation = 0;
  header.keepMode = 0;
  if (!exif.HasBlock()) return Note(kErrData, "the photo has no usable EXIF block");
  // The GPS values carry no sign, so without this test 35 degrees south would pass as 35 degrees
  // north.
  if (IsReference(exif.FindTag(kTagLatitudeRef), 'S') || IsReference(exif.FindTag(kTagLongitudeRef), 'W'))
    return Note(kErrData, "southern or western positions are outside the service area");

  tagSREGPOINTDATA p;
  std::memset(&p, 0, sizeof p);
  SetField(p.pointId, NewRecordId());
  SetField(p.origFileName, FieldText(header.fileName));
  p.keepMode = header.keepMode;
  p.expiry = header.expiry;
  p.date = header.fileTime;
  p.attachFlag = attachFlag;
  if (attachFlag) SetField(p.attachFolder, attachFolder);

  if (!ReadCoordinate(exif, kTagLongitude, &p.lon)) return Note(kErrData, "no usable GPS longitude");
  if (!ReadCoordinate(exif, kTagLatitude, &p.lat)) return Note(kErrData, "no usable GPS latitude");
  // The area test has to follow the conversion, so that it judges the position that is stored.
  if (header.datum == 1) {
    CDatumCvt converter;
    if (!converter.IsAvailable()) return Note(kErrNoConverter, "the datum converter is not available");
    if (!converter.WgsToTokyo(p.lon, p.lat, &p.lon, &p.lat)) return Note(kErrForm, "the datum conversion failed");
  }
  if (!IsInServiceArea(p.lon, p.lat)) return Note(kErrData, "the position is outside the service area");

  std::string_view name = CExifReader::Text(exif.FindTag(kTagImageDescription));
  // A description of blanks alone would leave the point without a visible name.
  if (!IsNotBlank(name)) name = FieldText(header.fileName);
  SetField(p.name, name);
  SetField(p.genre, "ジャンルなし"_sjv);
  SetField(p.subGenre, "サブジャンルなし"_sjv);
  long r = engine_.KeepPoint(&p);
  return r == kOk ? kOk : Note(r, "the point cannot be stored");
}

}  // namespace parsora

// Small operations the readers and writers share: field splitting, text
// tests, dates, coordinates, the service area and new records. They keep
// no state; each answers 1 for success and 0 otherwise, as the readers
// expect. Texts are CP932. Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "exchange/parsora_types.h"
#include "platform/text/text.h"

namespace parsora {

// Splits a line at `delimiter`. A double quote outside quotes opens a
// quoted stretch in which delimiters are text; a quote directly followed
// by a delimiter closes it. Quotes stay part of the field; each field is
// trimmed of white space. A delimiter that ends the line ends the last
// field. 0 and no field when the line is shorter than the delimiter.
int SplitFields(std::string_view line, std::string_view delimiter, std::vector<std::string>& fields);

// 1 when the text, spaces and tabs removed, holds only printable ASCII,
// half-width katakana and whole double-byte characters.
int IsValidLine(std::string_view text);
// 1 when every byte is a digit, "." or "+" (the empty text passes).
int IsNumber(std::string_view text);
// 1 when some byte is not white space.
int IsNotBlank(std::string_view text);

// "YYYYMMDD", from 1970 on, to local midnight of that day (a day past the
// end of its month rolls over into the next month). A day past what the
// signed 32-bit time holds (19 January 2038 on) gives its largest value.
int ParseDate(std::string_view text, std::int32_t* time);
// A time of 64 bits kept in a signed 32-bit field: cut to its range.
std::int32_t ClampTime(std::int64_t time);
// A file's last-write time (seconds since 1970) as the records keep it.
int FileTimeToTime(std::int64_t fileTime, std::int32_t* time);

// A coordinate in the unit of a file (0 decimal seconds, 1 "d,m,s", 2
// decimal degrees) to milliseconds of arc. Signs are never accepted; the
// caller treats the value 0 as invalid too.
int ParseCoordinate(std::string_view text, int unit, std::int32_t* value);
// 104 to 168 degrees east, 12 to 55 degrees north, bounds included.
int IsInServiceArea(std::int32_t lon, std::int32_t lat);

// A zeroed record with the label colours unset, the header's retention,
// expiry, import time and file name, and a new identifier.
int InitPointData(const tagSHEADERINFO& header, tagSREGPOINTDATA* point);
int InitRouteData(const tagSHEADERINFO& header, tagSREGROUTEDATA* route);
// The same on a record that is already all zero.
void FillPointData(const tagSHEADERINFO& header, tagSREGPOINTDATA* point);
void FillRouteData(const tagSHEADERINFO& header, tagSREGROUTEDATA* route);
// 32 upper-case hexadecimal digits of a new random GUID.
std::string NewRecordId();
void NewRecordId(char (&id)[33]);

// Gives the second and later routes of one name the suffixes (1), (2), ...
// in file order, keeping each name within 200 bytes. 0 when out of memory
// (names unchanged).
int MakeUniqueRouteNames(tagSREGROUTEDATA* routes, int count);

// The leading decimal number of a text: an optional "+", then as much of a
// number as there is ("1.2.3" reads 1.2); 0 when nothing is readable.
// Independent of the locale.
double ToDecimal(std::string_view text);
// The leading decimal integer of a text, as atoi reads it (optional sign,
// then digits), held within the range of int.
int ToInteger(std::string_view text);

// Position of `what` in `text`, matched at character starts only (a byte
// inside a double-byte character never starts a match); npos when absent.
std::size_t FindChars(std::string_view text, std::string_view what);
// A point's name is its name, then "：：" and its reading when it has one.
std::string_view NamePart(std::string_view name);
std::string_view ReadingPart(std::string_view name);  // empty without one

// ASCII letters to lower case; double-byte characters stay as they are.
std::string ToLowerAscii(std::string_view text);
// Copies text into a fixed field (width bytes with the NUL), cut at a
// character boundary.
template <std::size_t N>
void SetField(char (&field)[N], std::string_view text) {
  if (text.empty())
    field[0] = '\0';  // an empty view may have no data pointer at all
  else
    plat::text::CopyToField(field, N, text);
}
// The text of a fixed field, up to its NUL.
template <std::size_t N>
std::string_view FieldText(const char (&field)[N]) {
  std::size_t n = 0;
  while (n < N && field[n] != '\0') ++n;
  return std::string_view(field, n);
}

}  // namespace parsora

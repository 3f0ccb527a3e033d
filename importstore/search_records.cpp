/*
 * Tests point records against keywords and turns them into the records that the searches give
 * back. The list SplitKeywords makes is what MatchesKeywords takes; it tries each keyword on the
 * text fields through ContainsText, which steps by character and not by byte. ToGenreRecord and
 * ToRectRecord are separate from the matching and copy a record field by field.
 */
#include "importstore/search_records.h"

#include <cstring>

#include "platform/text/text.h"

namespace stowen {
namespace {

template <std::size_t N>
std::string_view Field(const char (&field)[N]) {
  // A field filled to its last byte has no NUL; the length then stops at N instead of running into
  // the next field.
  return {field, ::strnlen(field, N)};
}

template <std::size_t N, std::size_t M>
void CopyField(char (&dst)[N], const char (&src)[M]) {
  plat::text::CopyToField(dst, N, Field(src));
}

}  // namespace

std::vector<std::string> SplitKeywords(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  // A space byte is never the trail byte of a double-byte character.
  for (std::size_t i = 0; i <= text.size(); ++i) {
    // The loop goes one past the end so that the last keyword is closed as if a space followed.
    // "ab  c" gives "ab" at i = 2, nothing at i = 3, where start is 3 too, and "c" at i = 5.
    if (i < text.size() && text[i] != ' ') continue;
    if (i > start) out.emplace_back(text.substr(start, i - start));
    start = i + 1;
  }
  return out;
}

bool ContainsText(std::string_view haystack, std::string_view needle) {
  if (needle.empty()) return false;
  for (std::size_t i = 0; i + needle.size() <= haystack.size(); i += plat::text::CharLength(haystack, i)) {
    if (haystack.compare(i, needle.size(), needle) != 0) continue;
    // Equal bytes from a boundary end on a boundary too, unless the needle
    // ends in a lone lead byte that would take the next byte as its trail.
    std::size_t end = i;
    while (end < i + needle.size()) end += plat::text::CharLength(haystack, end);
    // For the needle 0x83 and the haystack 0x83 0x41 the first bytes are equal, but end goes to 2,
    // not 1, so this is no match.
    if (end == i + needle.size()) return true;
  }
  return false;
}

bool MatchesKeywords(const tagSREGPOINTDATA& rec, const std::vector<std::string>& keywords) {
  const std::string_view fields[] = {Field(rec.name), Field(rec.comment), Field(rec.access)};
  // One hit is enough, and an empty list matches no record.
  for (const std::string& k : keywords)
    for (std::string_view f : fields)
      if (ContainsText(f, k)) return true;
  return false;
}

void ToGenreRecord(const tagSREGPOINTDATA& rec, tagSREGGENREDATA& out) {
  CopyField(out.genre, rec.genre);
  CopyField(out.subGenre, rec.subGenre);
  CopyField(out.pointId, rec.pointId);
  CopyField(out.name, rec.name);
  CopyField(out.comment, rec.comment);
  out.date = rec.date;
  out.lon = rec.lon;
  out.lat = rec.lat;
  out.iconId = rec.iconId;
  CopyField(out.origFileName, rec.origFileName);
  CopyField(out.attachFolder, rec.attachFolder);
  out.keepMode = rec.keepMode;
}

void ToRectRecord(const tagSREGPOINTDATA& rec, tagSREGRECTDATA& out) {
  out.lon = rec.lon;
  out.lat = rec.lat;
  CopyField(out.name, rec.name);
  CopyField(out.postalCode, rec.postalCode);
  CopyField(out.phone, rec.phone);
  CopyField(out.address, rec.address);
  CopyField(out.attachFolder, rec.attachFolder);
  CopyField(out.origFileName, rec.origFileName);
  CopyField(out.pointId, rec.pointId);
  out.iconId = rec.iconId;
  out.frameColor = rec.frameColor;
  out.textColor = rec.textColor;
  out.outlineColor = rec.outlineColor;
  out.backColor = rec.backColor;
  out.fontSize = rec.fontSize;
  out.shadow = rec.shadow;
  out.offsetX = rec.offsetX;
  out.offsetY = rec.offsetY;
  out.keepMode = rec.keepMode;
}

}  // namespace stowen

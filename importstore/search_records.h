// Pieces of the store searches that need no engine: the keyword matching
// and the conversion of a point record into the search records.
// Stateless and thread-safe.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "importstore/stowen_records.h"

namespace stowen {

// The keywords of a keyword text: split at half-width spaces; runs of
// spaces give no empty keywords and the full-width space is no separator.
std::vector<std::string> SplitKeywords(std::string_view text);

// True when needle occurs in haystack starting on a character boundary of
// both CP932 texts and ending on one, so a trail byte never matches a
// single-byte character.
bool ContainsText(std::string_view haystack, std::string_view needle);

// True when any keyword occurs in the point's name, comment or access field.
bool MatchesKeywords(const tagSREGPOINTDATA& rec, const std::vector<std::string>& keywords);

// The search records of a point. Text fields are copied up to and including
// their NUL; the output must be zero-filled beforehand.
void ToGenreRecord(const tagSREGPOINTDATA& rec, tagSREGGENREDATA& out);
void ToRectRecord(const tagSREGPOINTDATA& rec, tagSREGRECTDATA& out);

}  // namespace stowen

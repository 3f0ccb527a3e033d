/*
 * Keeps imported points as whole-record copies in one vector and edits them by position, by point
 * id or by source file. Ids are matched on their first 32 bytes at most, so a longer text can
 * still find its point. Removing an entry moves the later ones up, so a position from Find holds
 * only until the next removal.
 */
#include "app/favorites/rules/import_point_array.h"

#include <algorithm>
#include <cstring>
#include <unordered_map>
#include <vector>
#include <new>
#include <string_view>

#include "app/favorites/rules/favorite_text.h"

namespace {
constexpr std::size_t kIdBytes = 32;
}  // namespace

int CImportPointArray::GetCount(int* count) const {
  if (count == nullptr) return 0;
  *count = static_cast<int>(entries_.size());
  return 1;
}

int CImportPointArray::Add(const tagSIMPORTLISTDATA* entry) {
  if (entry == nullptr) return 0;
  try {
    entries_.push_back(*entry);
  } catch (const std::bad_alloc&) {
    return 0;
  }
  return 1;
}

int CImportPointArray::GetAt(int index, tagSIMPORTLISTDATA* out) const {
  if (out == nullptr || !InRange(index)) return 0;
  *out = entries_[static_cast<std::size_t>(index)];
  return 1;
}

int CImportPointArray::RemoveAt(int index) {
  if (!InRange(index)) return 0;
  entries_.erase(entries_.begin() + index);
  return 1;
}

int CImportPointArray::SetAt(int index, const tagSIMPORTLISTDATA* entry) {
  if (entry == nullptr || !InRange(index)) return 0;
  entries_[static_cast<std::size_t>(index)] = *entry;
  return 1;
}

int CImportPointArray::Find(const char* id, int* index) const {
  if (id == nullptr || index == nullptr) return 0;
  const std::string_view want(id, ::strnlen(id, kIdBytes));
  for (std::size_t i = 0; i < entries_.size(); ++i) {
    const std::string_view have(entries_[i].pointId, ::strnlen(entries_[i].pointId, kIdBytes));
    if (have == want) {
      *index = static_cast<int>(i);
      return 1;
    }
  }
  return 0;
}

// A file without entries still counts as success, with *removed set to 0.
int CImportPointArray::RemoveFile(const char* file, int* removed) {
  if (file == nullptr || removed == nullptr) return 0;
  // One pass: the entries kept move up once each.
  *removed = static_cast<int>(
      std::erase_if(entries_, [&](const tagSIMPORTLISTDATA& e) { return fav::FieldView(e.srcFile) == file; }));
  return 1;
}

// Turns the ids into a count per id and pays it off in list order. With ids A, A, B over entries
// A, B, A, A the first three are taken and the last A stays; the result is 3.
int CImportPointArray::TakeIds(const std::vector<std::string_view>& ids, const tagSIMPORTLISTDATA* replacement) {
  // The keys are views of the caller's text, so that text must not lie in entries_, which shift
  // during the erase.
  std::unordered_map<std::string_view, int> wanted;  // how many entries of each id are still to take
  for (const std::string_view id : ids) ++wanted[id.substr(0, std::min(id.size(), kIdBytes))];
  int taken = 0;
  // The state is captured by reference, so copies of the lambda made inside the algorithm still
  // count down the same map.
  auto take = [&](const tagSIMPORTLISTDATA& e) {
    if (wanted.empty()) return false;
    auto it = wanted.find(std::string_view(e.pointId, ::strnlen(e.pointId, kIdBytes)));
    if (it == wanted.end()) return false;
    if (--it->second == 0) wanted.erase(it);
    ++taken;
    return true;
  };
  if (replacement == nullptr) {
    std::erase_if(entries_, take);
  } else {
    // A replacement may carry an id that is still wanted: each entry is
    // looked at once, before anything is replaced.
    std::vector<std::size_t> places;
    for (std::size_t i = 0; i < entries_.size(); ++i)
      if (take(entries_[i])) places.push_back(i);
    for (const std::size_t i : places) entries_[i] = *replacement;
  }
  return taken;
}

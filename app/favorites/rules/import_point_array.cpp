#include "app/favorites/rules/import_point_array.h"

#include <cstring>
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

int CImportPointArray::RemoveFile(const char* file, int* removed) {
  if (file == nullptr || removed == nullptr) return 0;
  int n = 0;
  for (std::size_t i = entries_.size(); i-- > 0;) {
    if (fav::FieldView(entries_[i].srcFile) == file) {
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      ++n;
    }
  }
  *removed = n;
  return 1;
}

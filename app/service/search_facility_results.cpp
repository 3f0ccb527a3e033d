/*
 * Keeps the latest search result and a separate list of address strings behind one mutex. Both
 * lists share a single code, count, total and request id, so whichever search commits last sets
 * those values. Writers replace state under the lock, and readers get copies. Each getter locks
 * separately, so two getter calls in a row may describe different results.
 */
#include "app/service/search_facility_results.h"

std::size_t RecordCount(const SearchRecordList& records) {
  return std::visit(
      [](const auto& list) -> std::size_t {
        // std::monostate has no size(), so the test must be made at compile time to keep that call
        // from being instantiated for it.
        if constexpr (std::is_same_v<std::decay_t<decltype(list)>, std::monostate>) return 0;
        else return list.size();
      },
      records);
}

void CSearchResults::Commit(SearchResult result) {
  // This works on the function's own copy, before the lock is taken. Only the kind and the records
  // are normalised; count and total stay as reported.
  if (RecordCount(result.records) == 0) {
    result.kind = kResultNone;
    result.records = std::monostate{};
  }
  std::lock_guard lock(mutex_);
  result_ = std::move(result);
}

// The kind and records of the result list are left alone, so a result list already held stays
// readable.
void CSearchResults::CommitAddressStrings(std::uint32_t request, int code, int count, int total,
                                          std::vector<tagSADDRESSSTR> records) {
  std::lock_guard lock(mutex_);
  result_.request = request;
  result_.code = code;
  result_.count = count;
  result_.total = total;
  addressStrings_ = std::move(records);
}

void CSearchResults::Clear() {
  std::lock_guard lock(mutex_);
  result_.request = 0;
  result_.count = 0;
  result_.total = 0;
  result_.kind = kResultNone;
  result_.records = std::monostate{};
}

void CSearchResults::ClearAddressStrings() {
  std::lock_guard lock(mutex_);
  result_.count = 0;
  result_.total = 0;
  addressStrings_.clear();
}

void CSearchResults::SetCode(int code) {
  std::lock_guard lock(mutex_);
  result_.code = code;
}

int CSearchResults::Code() const {
  std::lock_guard lock(mutex_);
  return result_.code;
}

int CSearchResults::Count() const {
  std::lock_guard lock(mutex_);
  return result_.count;
}

int CSearchResults::Total() const {
  std::lock_guard lock(mutex_);
  return result_.total;
}

int CSearchResults::Kind() const {
  std::lock_guard lock(mutex_);
  return result_.kind;
}

std::uint32_t CSearchResults::Request() const {
  std::lock_guard lock(mutex_);
  return result_.request;
}

bool CSearchResults::CopyAddressString(int index, tagSADDRESSSTR* out) const {
  std::lock_guard lock(mutex_);
  // The index is checked under the lock because the list may have been replaced since the caller
  // read Count.
  if (out == nullptr || index < 0 || static_cast<std::size_t>(index) >= addressStrings_.size()) return false;
  *out = addressStrings_[static_cast<std::size_t>(index)];
  return true;
}

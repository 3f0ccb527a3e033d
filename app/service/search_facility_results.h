// The search client's results: the result list with its code, count, total
// and kind, and the address-string list.
//
// A worker builds a whole result off to the side and hands it over at once
// (Commit), tagged with the id of its request, so a reader never sees a
// list that a worker is still filling. Every member may be called from any
// thread; each takes the store's lock for its own work only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <variant>
#include <vector>

#include "app/service/search_records.h"

// What the result list holds.
enum SearchResultKind : int {
  kResultNone = 0,
  kResultFreeAddr = 1,
  kResultUnderAddr1 = 2,  // levels 1 to 5 are kinds 2 to 6
  kResultPoiGenre = 7,
  kResultPoi = 8,
  kResultNearPoiDist = 11,
  kResultNearPoiCount = 12,
  kResultZip = 13,
  kResultIconList = 14,
  kResultStation = 15,
  kResultNearStationDist = 16,
  kResultNearStationCount = 17,
  kResultTP = 20,
  kResultTPNear = 21,
  kResultTPTel = 22,
  kResultUnderAddr6 = 23,
};

using SearchRecordList =
    std::variant<std::monostate, std::vector<tagSADDRESSDATA>, std::vector<tagSUNDERADDRESS1>,
                 std::vector<tagSUNDERADDRESS2>, std::vector<tagSUNDERADDRESS3>, std::vector<tagSUNDERADDRESS4>,
                 std::vector<tagSUNDERADDRESS5>, std::vector<tagSUNDERADDRESS6>, std::vector<tagSPOIGENRE>,
                 std::vector<tagSICONGENRE>, std::vector<tagSPOIDATA>, std::vector<tagSNEARPOIDATA>,
                 std::vector<tagSZIPDATA>, std::vector<tagSTPDATA>, std::vector<tagSTPNEARDATA>,
                 std::vector<tagSTPTELDATA>, std::vector<tagSSTATIONDATA>, std::vector<tagSNEARSTATIONDATA>>;

struct SearchResult {
  std::uint32_t request = 0;  // id of the request the records belong to
  int code = 0, count = 0, total = 0, kind = kResultNone;
  SearchRecordList records;
};

// Number of records a list holds.
std::size_t RecordCount(const SearchRecordList& records);

class CSearchResults {
 public:
  // Replaces the result list, its code, count, total and kind at once; the
  // kind becomes 0 when the list is empty.
  void Commit(SearchResult result);
  // The address-string search: its records replace the address-string
  // list; code, count and total replace the client's.
  void CommitAddressStrings(std::uint32_t request, int code, int count, int total,
                            std::vector<tagSADDRESSSTR> records);
  // Empties the result list; count, total and kind 0 (the code stays).
  void Clear();
  void ClearAddressStrings();  // also count and total 0
  void SetCode(int code);

  int Code() const;
  int Count() const;
  int Total() const;
  int Kind() const;
  std::uint32_t Request() const;

  // Copies record index of the result list when it holds records of type R.
  template <class R>
  bool Copy(int index, R* out) const {
    std::lock_guard lock(mutex_);
    const auto* list = std::get_if<std::vector<R>>(&result_.records);
    if (list == nullptr || out == nullptr || index < 0 || static_cast<std::size_t>(index) >= list->size())
      return false;
    *out = (*list)[static_cast<std::size_t>(index)];
    return true;
  }
  bool CopyAddressString(int index, tagSADDRESSSTR* out) const;

 private:
  mutable std::mutex mutex_;
  SearchResult result_;
  std::vector<tagSADDRESSSTR> addressStrings_;
};

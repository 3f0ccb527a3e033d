// The import manager's searches: the names of the imported files, the
// points of one file, the points by registration date and the points by
// genre keyword grouped by genre and sub-genre.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>
#include <string_view>

#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/imports/import_manager.h"

using fav::FieldView;
using fav::SetField;

namespace {

// Seconds since 1970 of a local day ("yyyymmdd") at the given time of day;
// false when the text is not eight digits.
bool LocalDayTime(const char* day, int hour, int minute, int second, long* out) {
  // Makes sure the eight characters read below exist. Characters after the eighth are not looked
  // at.
  if (std::strlen(day) < 8) return false;
  int v[3] = {};
  const int widths[3] = {4, 2, 2};
  const char* at = day;
  for (int k = 0; k < 3; ++k) {
    for (int i = 0; i < widths[k]; ++i, ++at) {
      if (*at < '0' || *at > '9') return false;
      v[k] = v[k] * 10 + (*at - '0');
    }
  }
  std::tm tm{};
  // std::tm counts years from 1900 and months from 0, so "20240305" becomes 124, 2 and 5.
  tm.tm_year = v[0] - 1900;
  tm.tm_mon = v[1] - 1;
  tm.tm_mday = v[2];
  tm.tm_hour = hour;
  tm.tm_min = minute;
  tm.tm_sec = second;
  tm.tm_isdst = 0;
  // mktime reads the fields as local time and carries days past the month's end over: "20240231"
  // becomes 2 March and is not refused.
  const std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return false;
  *out = static_cast<long>(t);
  return true;
}

}  // namespace

// Refills the name cache that GetOrigFileName reads, so it has to run first. A null name is kept
// as an empty one, so the indexes stay those of the store. On a store error the cache is left
// empty and -1 is returned.
int CImportManager::GetOrigFileList() {
  fileNames_.clear();
  char** names = nullptr;
  int n = 0;
  if (store_.GetOrigFileList(&names, &n) != 0) return -1;
  for (int i = 0; i < n && names; ++i) fileNames_.emplace_back(names[i] ? names[i] : "");
  return static_cast<int>(fileNames_.size());
}

// Gives the name without its folder. `out` must hold at least 260 bytes, as the terminator is
// written at index 259. For an empty name it returns 0 and leaves `out` untouched.
long CImportManager::GetOrigFileName(int index, char* out) const {
  if (out == nullptr || index < 0 || index >= static_cast<int>(fileNames_.size())) return stowen::kErrBadArg;
  std::string_view name = fileNames_[index];
  if (name.empty()) return 0;
  if (const std::size_t slash = name.rfind('\\'); slash != std::string_view::npos) name.remove_prefix(slash + 1);
  fav::CopyTextBytes(out, 259, name);
  out[259] = '\0';
  return 0;
}

// A result that cannot be read or converted is skipped, so the list may be shorter than count and
// its indexes may differ from the store's. If adding fails, the entries added so far stay in the
// list.
long CImportManager::ReadSearchResults(int count, CImportPointArray& list) {
  list.RemoveAll();
  for (int i = 0; i < count; ++i) {
    tagSREGPOINTDATA p{};
    tagSIMPORTLISTDATA e{};
    if (store_.GetSearchResult(i, &p) != 0 || MakeListItem(&p, &e) != 0) continue;
    if (!list.Add(&e)) return importmgr::kNoMemory;
  }
  return 0;
}

// When the store's search fails, *count and the previous fileList_ stay as they were. *count is
// the store's number of hits, which can exceed the entries in the list.
long CImportManager::SearchByOrigFileName(const char* fileName, int* count) {
  if (fileName == nullptr || count == nullptr) return stowen::kErrBadArg;
  int n = 0;
  if (long rc = store_.SearchByOrigFileName(fileName, &n); rc != 0) return rc;
  *count = n;
  return ReadSearchResults(n, fileList_);
}

// The same search as SearchByOrigFileName, but read into the caller's list, so fileList_ keeps its
// contents.
long CImportManager::ListFilePoints(const char* fileName, CImportPointArray& out) {
  if (fileName == nullptr) return stowen::kErrBadArg;
  int n = 0;
  if (long rc = store_.SearchByOrigFileName(fileName, &n); rc != 0) return rc;
  return ReadSearchResults(n, out);
}

// Reads straight from the store's results, so the index is the store's and not that of a list with
// skipped results.
long CImportManager::GetSearchResult(int index, tagSIMPORTLISTDATA* out) {
  if (out == nullptr) return stowen::kErrBadArg;
  tagSREGPOINTDATA p{};
  if (long rc = store_.GetSearchResult(index, &p); rc != 0) return rc;
  return MakeListItem(&p, out);
}

namespace {
long ListItem(const CImportPointArray& list, int index, tagSIMPORTLISTDATA* out) {
  if (out == nullptr) return stowen::kErrBadArg;
  return list.GetAt(index, out) ? 0 : stowen::kErrNoIndex;
}
}  // namespace

long CImportManager::GetFileListItem(int index, tagSIMPORTLISTDATA* out) const {
  return ListItem(fileList_, index, out);
}

long CImportManager::ClearFileList() {
  fileList_.RemoveAll();
  return 0;
}

long CImportManager::SearchByDate(const char* from, const char* to, int* count) {
  // Both dates or neither: with both null the store is given 0 and 0, while a single null is an
  // error.
  if (count == nullptr || (from == nullptr) != (to == nullptr)) return stowen::kErrBadArg;
  long fromTime = 0, toTime = 0;
  // The range runs from the first second of the first day to the last second of the last, so the
  // same day given twice covers that whole day.
  if (from != nullptr &&
      (!LocalDayTime(from, 0, 0, 0, &fromTime) || !LocalDayTime(to, 23, 59, 59, &toTime)))
    return stowen::kErrBadArg;
  int n = 0;
  if (long rc = store_.SearchByDate(fromTime, toTime, &n); rc != 0) return rc;
  *count = n;
  return ReadSearchResults(n, dateList_);
}

long CImportManager::GetDateListItem(int index, tagSIMPORTLISTDATA* out) const {
  return ListItem(dateList_, index, out);
}

// Fills keywordList_ with one entry per result and groups_ with ranges over it. Both are emptied
// before the arguments are checked, so a refused or failed call also drops the previous search.
long CImportManager::SearchGenreByKeyword(const char* keyword, int* groupCount) {
  groups_.clear();
  keywordList_.RemoveAll();
  if (keyword == nullptr || groupCount == nullptr) return stowen::kErrBadArg;
  int n = 0;
  tagSREGGENREDATA* results = nullptr;
  if (long rc = store_.SearchGenreByKeyword(keyword, &n, &results); rc != 0) {
    *groupCount = 0;
    return rc;
  }
  if (n <= 0 || results == nullptr) {
    *groupCount = n;
    return 0;
  }
  for (int i = 0; i < n; ++i) {
    char genre[41] = {}, sub[41] = {};
    SetField(genre, FieldView(results[i].genre));
    SetField(sub, FieldView(results[i].subGenre));
    // Only the last group is compared, so a group is a run of neighbouring results with equal
    // genre and sub-genre. Results A/x, A/x, B/y give two groups: first 0 with count 2, then first
    // 2 with count 1.
    if (groups_.empty() || FieldView(genre) != FieldView(groups_.back().genre) ||
        FieldView(sub) != FieldView(groups_.back().subGenre)) {
      tagSIMPORTGROUPDATA g{};
      std::memcpy(g.genre, genre, sizeof genre);
      std::memcpy(g.subGenre, sub, sizeof sub);
      g.first = i;
      g.count = 1;
      groups_.push_back(g);
    } else {
      ++groups_.back().count;
    }
    tagSIMPORTLISTDATA e{};
    // An entry is added for every result, none skipped, because g.first is a result index that
    // GetKeywordPage uses as an index into keywordList_.
    MakeKeywordListItem(&results[i], &e);
    if (!keywordList_.Add(&e)) return importmgr::kNoMemory;
  }
  *groupCount = static_cast<int>(groups_.size());
  return 0;
}

// Builds the item in a local and copies it at the end, so a refused call leaves *out unchanged.
long CImportManager::MakeKeywordListItem(const tagSREGGENREDATA* result, tagSIMPORTLISTDATA* out) const {
  if (result == nullptr || out == nullptr) return stowen::kErrBadArg;
  tagSIMPORTLISTDATA e{};
  GetGenreCodes(result->genre, result->subGenre, e.item.gnrcd, e.item.subgnr);
  SetField(e.pointId, FieldView(result->pointId));
  SetField(e.item.title, FieldView(result->name));
  SetField(e.item.cmt, FieldView(result->comment));
  std::snprintf(e.item.mkid, sizeof e.item.mkid, "%d", result->iconId);
  const std::string_view file = FieldView(result->origFileName);
  std::string icon(FieldView(result->attachFolder));
  // Swaps the extension for ".ico": "a.kml" gives "a.ico" behind the attach folder. A name without
  // a dot is taken whole, as substr then gets npos.
  icon += file.substr(0, file.rfind('.'));
  icon += ".ico";
  // A path that does not fit with its terminator leaves iconFile empty; a cut path would name a
  // different file.
  if (icon.size() < sizeof e.iconFile) SetField(e.iconFile, icon);
  e.item.lon = result->lon;
  e.item.lat = result->lat;
  e.noEdit = result->keepMode;
  importmgr::DateText(result->date, e.item.lstupdt);
  *out = e;
  return 0;
}

long CImportManager::GetKeywordGroup(int group, tagSIMPORTGROUPDATA* out) const {
  if (out == nullptr || group < 0 || group >= static_cast<int>(groups_.size())) return stowen::kErrBadArg;
  *out = groups_[group];
  return 0;
}

// Copies up to n entries of a group, beginning at start. Entries without a point id are passed
// over and not counted, so start, *total and *copied all refer to the remaining ones. `total` may
// be null.
long CImportManager::GetKeywordPage(const tagSIMPORTGROUPDATA* group, int start, int n, int* total, int* copied,
                                    std::vector<tagSIMPORTLISTDATA>* page) const {
  if (group == nullptr || copied == nullptr || page == nullptr) return stowen::kErrBadArg;
  page->clear();
  try {
    // Reserves for the whole group, the most a page can hold, so that running out of memory shows
    // here as a return code and not as an exception from push_back.
    page->reserve(group->count > 0 ? static_cast<std::size_t>(group->count) : 0);
  } catch (const std::bad_alloc&) {
    return importmgr::kNoMemory;
  }
  int j = 0;
  for (int i = group->first; i < group->first + group->count; ++i) {
    tagSIMPORTLISTDATA e{};
    if (!keywordList_.GetAt(i, &e) || e.pointId[0] == '\0') continue;
    // j runs on past the page to give the total: with 5 usable entries, start 2 and n 2, entries 2
    // and 3 are copied and the total is 5.
    if (j >= start && j < start + n) page->push_back(e);
    ++j;
  }
  *copied = static_cast<int>(page->size());
  if (total) *total = j;
  return 0;
}

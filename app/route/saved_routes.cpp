/*
 * Keeps saved routes as favourites in the local contents store, each with an optional copy of its
 * result file in folder_. LoadList is the centre: it reads the store into routes_, and saving,
 * updating and deleting write to the store first and then call it, so the list is never patched by
 * hand. Any such call therefore invalidates pointers into routes_. The free functions hold the
 * text rules for names, dates and file names, which the dialogs share with the list.
 */
#include "app/route/saved_routes.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "app/favorites/rules/favorite_text.h"
#include "app/favorites/store/local_contents.h"
#include "app/service/mybox_records.h"
#include "app/service/route_request.h"
#include "platform/fs/fs.h"
#include "platform/text/sjis_literal.h"
#include "platform/text/text.h"

using namespace plat::literals;

namespace {

// A saved route's kind is stored only as its subgenre: SaveRoute writes one of the two, and
// LoadList searches each and sets the kind from it, so both must use the same pair.
constexpr char kRouteGenre[] = "A1100";
constexpr char kCarSubGenre[] = "99";
constexpr char kWalkSubGenre[] = "98";

// N comes from the array itself, so the limit always matches the field; a plain pointer does not
// compile here.
template <std::size_t N>
void SetField(char (&field)[N], std::string_view text) {
  plat::text::CopyToField(field, N, text);
}

// strnlen stops at the field's end, so a field filled to its last byte needs no terminator.
template <std::size_t N>
std::string FieldString(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}

}  // namespace

// One single-byte character followed by 100 double-byte ones makes 201 bytes; the cut falls at
// 199, since 200 would split the last character.
std::string CutRouteName(std::string_view name) {
  return std::string(name.substr(0, plat::text::SafeCutLength(name, kRouteNameBytes)));
}

bool IsSavedRouteFileName(std::string_view name) {
  constexpr std::string_view kHead = "Route", kTail = ".dat";
  // The length test comes first so that head and tail cannot overlap and the subtraction below
  // cannot wrap; the shortest match is 12 bytes, such as "Route000.dat". More than three digits
  // pass too, as MakeNewFileName produces them after 999. A path separator or a further dot among
  // the digits fails.
  if (name.size() < kHead.size() + 3 + kTail.size() || !name.starts_with(kHead) || !name.ends_with(kTail))
    return false;
  const std::string_view digits = name.substr(kHead.size(), name.size() - kHead.size() - kTail.size());
  return std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::string SavedRouteDateText(std::string_view stored) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  const std::string text(stored);
  // All six numbers must read, or the text is returned untouched. The output pads with zeros, a
  // month stored as 3 becoming 03, which the dialog's comparison of texts relies on; the ranges
  // are not checked.
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d-%2d-%2d-%2d", &y, &mo, &d, &h, &mi, &s) != 6) return text;
  char out[40];
  std::snprintf(out, sizeof out, "%04d/%02d/%02d %02d:%02d:%02d", y, mo, d, h, mi, s);
  return out;
}

// Brackets go before the trimming, so blanks they enclosed are trimmed as well: "< a >" becomes "
// a " and then "a". Working byte by byte is sound in Shift-JIS, because none of these characters
// can be the second byte of a double-byte one. A full-width space is kept.
std::string CleanRouteName(std::string_view text) {
  std::string name;
  for (const char c : text)
    if (c != '<' && c != '>') name += c;
  const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; };
  std::size_t begin = 0, end = name.size();
  while (begin < end && blank(name[begin])) ++begin;
  while (end > begin && blank(name[end - 1])) --end;
  return CutRouteName(std::string_view(name).substr(begin, end - begin));
}

std::string RouteExportFileName(std::string_view name) { return fav::FullWidthFileChars(name); }

RouteNameVerdict CheckRouteName(std::string_view text, bool rename, std::string_view original,
                                const CSavedRouteList& list, std::string* accepted) {
  const std::string name = CleanRouteName(text);
  if (name.empty()) return RouteNameVerdict::Empty;
  // Tested before the used names, because a route's own name is in the list and would otherwise be
  // reported as Used. *accepted is written only on acceptance.
  if (rename && name == original) return RouteNameVerdict::Unchanged;
  if (list.IsNameUsed(name.c_str())) return RouteNameVerdict::Used;
  if (accepted != nullptr) *accepted = name;
  return RouteNameVerdict::Accepted;
}

CSavedRouteList::~CSavedRouteList() {
  folder_.clear();
  routes_.clear();
}

// Only sets the path; SaveRoute creates the folder when it first needs it.
void CSavedRouteList::SetCacheFolder(std::string_view cacheFolder) {
  folder_ = plat::fs::Join(plat::fs::Join(cacheFolder, "RouteResult"), "SaveData");
}

// The two calls signal success in opposite ways: the search by 0, the detail by nonzero. The
// search also replaces the store's current results. store_ must be set.
bool CSavedRouteList::ReadFavourite(std::int32_t dtno, tagSMYBOXDETAIL* out) const {
  if (store_->SearchObjectByDtno(1, &dtno) != 0 || store_->ResultCount() < 1) return false;
  return store_->GetDetailResult(0, out) != 0;
}

bool CSavedRouteList::LoadList() {
  routes_.clear();
  // No store counts as an empty list, not as a failure.
  if (store_ == nullptr) return true;
  // The searches below are the list's own: nobody waits for their answers.
  const HWND notify = store_->NotifyWindow();
  store_->SetNotifyWindow(0);
  for (const int kind : {1, 2}) {
    store_->SearchObject(kRouteGenre, kind == 1 ? kCarSubGenre : kWalkSubGenre, nullptr, nullptr, nullptr, nullptr, 1);
    // The numbers are collected first because ReadFavourite runs a search of its own, which would
    // replace the results this loop is counting through.
    std::vector<std::int32_t> numbers;
    for (int i = 0; i < store_->ResultCount(); ++i) {
      tagSMYBOXDATA item{};
      if (store_->GetListResult(i, &item) != 0) numbers.push_back(item.dtno);
    }
    for (const std::int32_t dtno : numbers) {
      tagSMYBOXDETAIL detail{};
      // A favourite whose details cannot be read is left out, and the rest still load.
      if (!ReadFavourite(dtno, &detail)) continue;
      tagSSAVEDROUTE route;
      route.name = FieldString(detail.title);
      route.file = FieldString(detail.url);
      route.updated = FieldString(detail.firstdt);
      route.dtno = dtno;
      const std::string text = FieldString(detail.rtsearch);
      if (kind == 1)
        CRouteRequest::ParseParam(text.c_str(), &route.cond);
      else
        CPRouteRequest::ParseParam(text.c_str(), &route.cond);
      // Set after parsing, so the subgenre decides the kind whatever the parameter text left
      // there.
      route.cond.kind = kind;
      routes_.push_back(route);
    }
  }
  store_->SetNotifyWindow(notify);
  return true;
}

// Gaps are filled: with Route000.dat and Route002.dat present the result is Route001.dat. The name
// is not reserved, so the caller should write the file before asking for another.
std::string CSavedRouteList::MakeNewFileName() const {
  for (unsigned n = 0;; ++n) {
    char name[32];
    std::snprintf(name, sizeof name, "Route%03u.dat", n);
    if (!plat::fs::Exists(plat::fs::Join(folder_, name))) return name;
  }
}

// Counts from 1 and takes the first gap, so with numbers 1 and 3 in use it gives 2.
std::string CSavedRouteList::MakeDefaultName() {
  if (routes_.empty()) LoadList();
  for (int n = 1;; ++n) {
    const std::string name = "ルート"_sj + std::to_string(n);
    if (!IsNameUsed(name.c_str())) return name;
  }
}

// An exact match against the list as last loaded, across car and pedestrian routes alike.
bool CSavedRouteList::IsNameUsed(const char* name) const {
  if (name == nullptr) return false;
  return std::any_of(routes_.begin(), routes_.end(), [&](const tagSSAVEDROUTE& r) { return r.name == name; });
}

bool CSavedRouteList::SaveRoute(const char* name, const tagSROUTECOND* cond, int kind, const std::string& resultFile) {
  if (name == nullptr || cond == nullptr || store_ == nullptr || (kind != 1 && kind != 2)) return false;
  if (routes_.empty()) LoadList();
  std::string file = MakeNewFileName();
  plat::fs::MakeDirectory(folder_);
  // The result file is copied through a temporary name: a failed copy
  // leaves no partial file, and the route is then kept without one.
  std::string data;
  if (resultFile.empty() || !plat::fs::ReadFile(resultFile, data) ||
      !plat::fs::WriteFileAtomic(plat::fs::Join(folder_, file), data))
    file.clear();
  tagSMYBOXADD add{};
  SetField(add.gnrcd, kRouteGenre);
  SetField(add.subgnr, kind == 1 ? kCarSubGenre : kWalkSubGenre);
  add.lon = cond->stx;
  add.lat = cond->sty;
  SetField(add.mkid, "1100");
  SetField(add.title, CutRouteName(name));
  SetField(add.url, file);
  // The text has to be in the format of the kind's own request class, since LoadList picks its
  // parser by the same rule.
  SetField(add.rtsearch, kind == 1 ? CRouteRequest::MakeParam(cond) : CPRouteRequest::MakeParam(cond));
  if (store_->AddObject(add) == 0) {
    // Without a favourite nothing would name the copied file, and it would keep its number
    // occupied.
    if (!file.empty()) plat::fs::RemoveFile(plat::fs::Join(folder_, file));
    return false;
  }
  // Reloading brings in the new record with the number the store gave it.
  return LoadList();
}

// Lets a caller turn its own copy back into the current record after a reload. The conditions are
// compared byte for byte, kind included, so a difference in any field means no match.
const tagSSAVEDROUTE* CSavedRouteList::Find(const tagSSAVEDROUTE& route) const {
  for (const tagSSAVEDROUTE& r : routes_)
    if (r.dtno == route.dtno && std::memcmp(&r.cond, &route.cond, sizeof r.cond) == 0) return &r;
  return nullptr;
}

std::string CSavedRouteList::FilePath(const tagSSAVEDROUTE& route) const {
  // A route without a file has an empty name, which fails this test too.
  if (!IsSavedRouteFileName(route.file)) return {};
  const std::string path = plat::fs::Join(folder_, route.file);
  return plat::fs::IsFile(path) ? path : std::string();
}

bool CSavedRouteList::UpdateRoute(const tagSSAVEDROUTE& route, int mode) {
  if (store_ == nullptr) return false;
  // Mode 1 accepts a changed copy; any other mode needs the list's own record.
  const auto found = std::find_if(routes_.begin(), routes_.end(), [&](const tagSSAVEDROUTE& r) {
    return mode == 1 ? r.dtno == route.dtno : &r == &route;
  });
  if (found == routes_.end()) return false;
  tagSMYBOXUPD upd{};
  upd.dtno = found->dtno;
  upd.lon = -1;
  upd.lat = -1;
  SetField(upd.title, CutRouteName(route.name));
  SetField(upd.url, route.file);
  store_->UpdateObject(upd);
  // From here route may no longer exist if it was a reference into routes_, so it must not be read
  // after the reload.
  return LoadList();
}

bool CSavedRouteList::DeleteRoutes(const std::vector<const tagSSAVEDROUTE*>& routes, const tagSROUTECOND& shown,
                                   bool* shownDeleted) {
  if (shownDeleted != nullptr) *shownDeleted = false;
  if (store_ == nullptr) return false;
  // Only records of the list count; anything else is ignored.
  std::vector<const tagSSAVEDROUTE*> chosen;
  // The address is compared without reading the record, so a null pointer or a caller's own copy
  // drops out here.
  for (const tagSSAVEDROUTE* r : routes)
    if (std::any_of(routes_.begin(), routes_.end(), [&](const tagSSAVEDROUTE& x) { return &x == r; }))
      chosen.push_back(r);
  for (auto it = chosen.rbegin(); it != chosen.rend(); ++it) {
    const tagSSAVEDROUTE* r = *it;
    // Files go while the records still exist, since the reload at the end destroys them.
    const std::string path = FilePath(*r);
    if (!path.empty()) plat::fs::RemoveFile(path);
    // Equality of these conditions decides, not identity: deleting one of two routes saved with
    // the same conditions reports the shown route as deleted.
    if (r->cond.stx == shown.stx && r->cond.sty == shown.sty && r->cond.edx == shown.edx &&
        r->cond.edy == shown.edy && r->cond.viaCount == shown.viaCount && r->cond.chg == shown.chg &&
        r->cond.str == shown.str && shownDeleted != nullptr)
      *shownDeleted = true;
  }
  // The store takes the numbers as one text, so routes 12 and 15 go as "12,15" in a single call.
  std::string numbers;
  for (const tagSSAVEDROUTE* r : chosen) {
    if (!numbers.empty()) numbers += ",";
    numbers += std::to_string(r->dtno);
  }
  store_->DeleteObjects(numbers);
  LoadList();
  return true;
}

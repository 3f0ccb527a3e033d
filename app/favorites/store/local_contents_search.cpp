// The store's searches, their results and its counts.
#include <algorithm>
#include <cstdlib>
#include <new>
#include <string>

#include "app/common/registered_messages.h"
#include "app/favorites/store/local_contents.h"
#include "platform/text/text.h"

namespace {

// Answers questions about the favourites, folders and genres held in the store's tables. Each
// search empties the result list of its kind, copies the matches into it, sets the shared
// resultCount_ and posts a registered message; the caller then reads the copies by index through
// the getter of the same kind. Because resultCount_ is shared, it describes the latest search,
// while the lists of the other kinds keep their contents. The counting methods and the lookup by
// number read the tables directly and need no search first.
bool IsSpecialGenre(std::string_view genre) { return genre == kOwnPositionGenre || genre == kSavedRouteGenre; }

bool Given(const char* text) { return text != nullptr && text[0] != '\0'; }

// Year, month and day of a date text, for the inclusive day range.
struct Day {
  // A part missing from the text stays -1 and so sorts before every real month or day: "2024-05"
  // becomes 2024, 5, -1, which is earlier than 2024-05-01.
  int y = -1, m = -1, d = -1;
  // The defaulted comparison goes through the fields in the order they are declared, so year,
  // month and day must stay in that order.
  auto operator<=>(const Day&) const = default;
};

// Cuts the text at its dashes and reads a number from each piece. For "2024-05-17 10:30" the
// pieces give 2024, 5 and 17, since atoi stops at the blank. An empty text gives year 0, with
// month and day left at -1.
Day DayOf(std::string_view text) {
  Day day;
  int* parts[] = {&day.y, &day.m, &day.d};
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      const std::size_t dash = text.find('-');
      if (dash == std::string_view::npos) break;
      text.remove_prefix(dash + 1);
    }
    *parts[i] = std::atoi(std::string(text.substr(0, text.find('-'))).c_str());
  }
  return day;
}

// Resets the whole record before filling it, so number1 and number2 do not come from the favourite
// here; a caller that wants them must set them afterwards.
void FillListRecord(const tagSMYBOXDETAIL& d, tagSMYBOXDATA* out) {
  *out = tagSMYBOXDATA{};
  plat::text::CopyToField(out->head, sizeof out->head, FieldText(d.head));
  out->dtno = d.dtno;
  plat::text::CopyToField(out->gnrcd, sizeof out->gnrcd, FieldText(d.gnrcd));
  plat::text::CopyToField(out->subgnr, sizeof out->subgnr, FieldText(d.subgnr));
  out->lat = d.lat;
  out->lon = d.lon;
  plat::text::CopyToField(out->mkid, sizeof out->mkid, FieldText(d.mkid));
  plat::text::CopyToField(out->fid, sizeof out->fid, FieldText(d.fid));
  plat::text::CopyToField(out->firstdt, sizeof out->firstdt, FieldText(d.firstdt));
  plat::text::CopyToField(out->lstupdt, sizeof out->lstupdt, FieldText(d.lstupdt));
  plat::text::CopyToField(out->regdt, sizeof out->regdt, FieldText(d.regdt));
  plat::text::CopyToField(out->title, sizeof out->title, FieldText(d.title));
  plat::text::CopyToField(out->cmt, sizeof out->cmt, FieldText(d.cmt));
}

}  // namespace

// The filters are joined by "and". A null or empty genre, sub-genre or keyword text filters
// nothing, but for the folder only null does: an empty folderId matches favourites whose folder
// field is empty. The return value is 0 in every case; the outcome is in the results and the
// message.
int CLocalContents::SearchObject(const char* genre, const char* subGenre, const char* beginDate, const char* endDate,
                                 const char* keywords, const char* folderId, int includeSpecial) {
  const std::vector<tagSLOCALOBJDATA>& objects = ObjectTable();
  listResults_.clear();
  resultCount_ = 0;
  try {
    const std::vector<std::string_view> words =
        Given(keywords) ? SplitKeywords(keywords) : std::vector<std::string_view>();
    // Sorts indexes, not favourites, so the table keeps its order. The sort is stable: favourites
    // with equal update dates stay in table order.
    std::vector<std::size_t> order(objects.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return CompareDateText(objects[a].detail.lstupdt, objects[b].detail.lstupdt) == -1;  // a is later
    });
    // The range applies only when both ends are given; one date alone is ignored.
    const bool dates = beginDate != nullptr && endDate != nullptr;
    const Day from = dates ? DayOf(beginDate) : Day{}, to = dates ? DayOf(endDate) : Day{};
    for (std::size_t i : order) {
      const tagSLOCALOBJDATA& o = objects[i];
      const tagSMYBOXDETAIL& d = o.detail;
      if (o.deleted != 0) continue;
      if (includeSpecial == 0 && IsSpecialGenre(FieldText(d.gnrcd))) continue;
      // A genre or sub-genre given alone is compared alone.
      if (Given(genre) && FieldText(d.gnrcd) != genre) continue;
      if (Given(subGenre) && FieldText(d.subgnr) != subGenre) continue;
      if (dates) {
        const Day day = DayOf(FieldText(d.regdt));
        if (day < from || day > to) continue;
      }
      if (Given(keywords) && !AnyKeywordIn(words, {FieldText(d.cmt), FieldText(d.title), FieldText(d.acs)})) continue;
      if (folderId != nullptr && FieldText(d.fid) != folderId) continue;
      tagSMYBOXDATA record;
      FillListRecord(d, &record);
      listResults_.push_back(record);
    }
  } catch (const std::bad_alloc&) {
  }
  // Counted after the catch, so when memory runs out the matches copied so far still stand and the
  // message still goes out.
  resultCount_ = static_cast<int>(listResults_.size());
  // The detail search posts the same message; the value 1 tells the receiver that the list results
  // were filled.
  Post(VornNetForPC_SearchMyBox, 1);
  return 0;
}

int CLocalContents::GetListResult(int index, tagSMYBOXDATA* out) const {
  if (out == nullptr || index < 0 || static_cast<std::size_t>(index) >= listResults_.size()) return 0;
  *out = listResults_[static_cast<std::size_t>(index)];
  return 1;
}

int CLocalContents::GetObjectListItem(std::int32_t dtno, tagSMYBOXDATA* out) const {
  const tagSLOCALOBJDATA* o = FindLive(dtno);
  if (o == nullptr || out == nullptr) return 0;
  FillListRecord(o->detail, out);
  // Must follow FillListRecord, which would reset both numbers.
  out->number1 = o->detail.number1;
  out->number2 = o->detail.number2;
  return 1;
}

// Results follow the order of the numbers asked for. Numbers without a live favourite are skipped
// and repeated ones repeat, so a result index need not match its place in dtnos: asking for 7, 9,
// 7 with 9 deleted gives two records, both for 7.
int CLocalContents::SearchObjectByDtno(int count, const std::int32_t* dtnos) {
  const std::vector<tagSLOCALOBJDATA>& objects = ObjectTable();
  // Unusable input leaves the previous results in place and posts nothing.
  if (count <= 0 || dtnos == nullptr) return 0;
  detailResults_.clear();
  resultCount_ = 0;
  try {
    for (int k = 0; k < count; ++k)
      for (std::size_t i = 0; i < objects.size(); ++i)
        if (objects[i].deleted == 0 && objects[i].detail.dtno == dtnos[k])
          detailResults_.push_back(objects[i].detail);
  } catch (const std::bad_alloc&) {
  }
  resultCount_ = static_cast<int>(detailResults_.size());
  // With the owner's marker the value posted is 258 instead of 2; the results are the same.
  const bool detailView = owner_ != nullptr && owner_->TakeDetailViewMarker();
  Post(VornNetForPC_SearchMyBox, detailView ? 2 + 0x100 : 2);
  return 0;
}

int CLocalContents::GetDetailResult(int index, tagSMYBOXDETAIL* out) const {
  if (out == nullptr || index < 0 || static_cast<std::size_t>(index) >= detailResults_.size()) return 0;
  *out = detailResults_[static_cast<std::size_t>(index)];
  return 1;
}

// Lists the direct children of one folder. The id is looked for among the top folders and then
// their children; the first match wins. A folder on the third level, or an unknown id, gives an
// empty result that is still posted.
int CLocalContents::SearchFolder(std::string_view folderId) {
  const std::vector<tagSLOCALFOLDER>& folders = FolderTable();
  folderResults_.clear();
  resultCount_ = 0;
  const std::vector<tagSLOCALFOLDER>* level = nullptr;
  if (folderId == kTopFolderId) level = &folders;
  for (const tagSLOCALFOLDER& top : folders)
    if (level == nullptr && FieldText(top.folder.fid) == folderId) level = &top.children;
  for (const tagSLOCALFOLDER& top : folders)
    for (const tagSLOCALFOLDER& child : top.children)
      if (level == nullptr && FieldText(child.folder.fid) == folderId) level = &child.children;
  try {
    if (level != nullptr)
      for (const tagSLOCALFOLDER& node : *level) folderResults_.push_back(node.folder);
  } catch (const std::bad_alloc&) {
  }
  resultCount_ = static_cast<int>(folderResults_.size());
  Post(VornNetForPC_SearchMyFolder, 0);
  return 0;
}

int CLocalContents::GetFolderResult(int index, tagSMYFOLDER* out) const {
  if (out == nullptr || index < 0 || static_cast<std::size_t>(index) >= folderResults_.size()) return 0;
  *out = folderResults_[index];
  return 1;
}

// Gives one result for each genre and sub-genre pair in use, not one per genre: a genre with three
// used sub-genres fills three entries. Favourites of the two special genres are left out.
int CLocalContents::SearchGenre(const char* keywords) {
  const std::vector<tagSLOCALOBJDATA>& objects = ObjectTable();
  const std::vector<LocalGenre>& genres = GenreTable();
  genreResults_.clear();
  resultCount_ = 0;
  try {
    const std::vector<std::string_view> words =
        Given(keywords) ? SplitKeywords(keywords) : std::vector<std::string_view>();
    for (const LocalGenre& genre : genres) {
      for (const tagSMYBOXSUBGENRE& sub : genre.subs) {
        const bool taken = std::any_of(objects.begin(), objects.end(), [&](const tagSLOCALOBJDATA& o) {
          const tagSMYBOXDETAIL& d = o.detail;
          return o.deleted == 0 && !IsSpecialGenre(FieldText(d.gnrcd)) &&
                 FieldText(d.gnrcd) == FieldText(genre.genre.gnrcd) && FieldText(d.subgnr) == FieldText(sub.subgnr) &&
                 (!Given(keywords) || AnyKeywordIn(words, {FieldText(d.cmt), FieldText(d.acs), FieldText(d.title)}));
        });
        if (!taken) continue;
        LocalGenre result;
        result.genre = genre.genre;
        // The copied pointer belongs to the table's entry, not to the single sub-genre stored in
        // this result.
        result.genre.subgenres = nullptr;
        result.subs.push_back(sub);
        genreResults_.push_back(std::move(result));
      }
    }
  } catch (const std::bad_alloc&) {
  }
  resultCount_ = static_cast<int>(genreResults_.size());
  Post(VornNetForPC_SearchMyBoxGenre, Given(keywords) ? 3 : 4);
  return 0;
}

int CLocalContents::GetGenreResult(int index, tagSMYBOXGENRE* out) const {
  if (out == nullptr || index < 0 || static_cast<std::size_t>(index) >= genreResults_.size()) return 0;
  *out = genreResults_[index].Record();
  return 1;
}

// Counts the special genres too, unlike SearchGenre.
int CLocalContents::CountUsedGenres() const {
  const std::vector<tagSLOCALOBJDATA>& objects = ObjectTable();
  const std::vector<LocalGenre>& genres = GenreTable();
  int count = 0;
  for (const LocalGenre& genre : genres) {
    count += std::any_of(objects.begin(), objects.end(), [&](const tagSLOCALOBJDATA& o) {
      return o.deleted == 0 && FieldText(o.detail.gnrcd) == FieldText(genre.genre.gnrcd);
    });
  }
  return count;
}

// The index runs over used genres only, by the same test as CountUsedGenres, so 0 up to that count
// less one is valid while the store stays unchanged.
std::optional<LocalGenre> CLocalContents::GetUsedGenre(int index) const {
  const std::vector<tagSLOCALOBJDATA>& objects = ObjectTable();
  const std::vector<LocalGenre>& genres = GenreTable();
  if (index < 0) return std::nullopt;
  int seen = 0;
  for (const LocalGenre& genre : genres) {
    const std::string_view code = FieldText(genre.genre.gnrcd);
    const bool used = std::any_of(objects.begin(), objects.end(), [&](const tagSLOCALOBJDATA& o) {
      return o.deleted == 0 && FieldText(o.detail.gnrcd) == code;
    });
    if (!used) continue;
    // With index 1, the first used genre compares 0 and is passed over, the second compares 1 and
    // is taken.
    if (seen++ != index) continue;
    LocalGenre copy;
    copy.genre = genre.genre;
    copy.genre.subgenres = nullptr;
    for (const tagSMYBOXSUBGENRE& sub : genre.subs) {
      const auto n = std::count_if(objects.begin(), objects.end(), [&](const tagSLOCALOBJDATA& o) {
        return o.deleted == 0 && FieldText(o.detail.gnrcd) == code && FieldText(o.detail.subgnr) == FieldText(sub.subgnr);
      });
      if (n == 0) continue;
      tagSMYBOXSUBGENRE counted = sub;
      // The sub-genre's trailing field carries the number of favourites.
      plat::text::CopyToField(counted.text, sizeof counted.text, std::to_string(n));
      copy.subs.push_back(counted);
    }
    // Set after the loop, because unused sub-genres were dropped and the table's own count may be
    // higher.
    copy.genre.subCount = static_cast<std::int32_t>(copy.subs.size());
    return copy;
  }
  return std::nullopt;
}

int CLocalContents::CountFolderObjects(const char* folderId) const {
  const std::vector<tagSLOCALOBJDATA>& objects = ObjectTable();
  if (folderId == nullptr) return 0;
  return static_cast<int>(std::count_if(objects.begin(), objects.end(), [&](const tagSLOCALOBJDATA& o) {
    return o.deleted == 0 && !IsSpecialGenre(FieldText(o.detail.gnrcd)) && FieldText(o.detail.fid) == folderId;
  }));
}

// Deleted favourites take up no room. With a limit of 100, 99 live ones allow another and 100 do
// not; without an owner the answer is no.
bool CLocalContents::CanAdd() const {
  const std::vector<tagSLOCALOBJDATA>& objects = ObjectTable();
  const auto live = std::count_if(objects.begin(), objects.end(), [](const tagSLOCALOBJDATA& o) { return o.deleted == 0; });
  return owner_ != nullptr && live < owner_->MaxMyBox();
}

// Both pointers are required: if either is null, neither count is written and 0 is returned.
int CLocalContents::CountRoutesAndPositions(int* routes, int* ownPositions) const {
  const std::vector<tagSLOCALOBJDATA>& objects = ObjectTable();
  if (routes == nullptr || ownPositions == nullptr) return 0;
  *routes = *ownPositions = 0;
  for (const tagSLOCALOBJDATA& o : objects) {
    if (o.deleted != 0) continue;
    if (FieldText(o.detail.gnrcd) == kSavedRouteGenre) ++*routes;
    if (FieldText(o.detail.gnrcd) == kOwnPositionGenre) ++*ownPositions;
  }
  return 1;
}

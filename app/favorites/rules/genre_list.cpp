/*
 * Stores genres and their sub-genres in two separate sets, selected by the counted flag. The
 * sub-genres of a set lie in one flat list, and each genre records where its run starts and how
 * long it is. Filling depends on order: AddGenre selects the set that AddSubGenre then extends.
 * Reading does too: FindGenre selects the genre whose run GetSubGenre indexes. GetGenreNames and
 * GetGenreIconNo do their own search and leave that selection alone.
 */
#include "app/favorites/rules/genre_list.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "app/favorites/rules/favorite_text.h"

namespace {

// Names are handed to 21-byte buffers: 20 bytes of text and the caller's zero.
constexpr std::size_t kNameBytes = 20;

bool SameCode(std::string_view a, std::string_view b) { return a == b; }

}  // namespace

CGenreList::~CGenreList() {
  Clear(false);
  Clear(true);
}

void CGenreList::Clear(bool counted) {
  Set& set = Of(counted);
  // current_ points at an item the set owns, so it must be dropped before the items are destroyed.
  // A selection in the other set stays valid.
  if (current_ != nullptr && currentSet_ == counted) current_ = nullptr;
  set.genres.clear();
  set.subs.clear();
  if (!counted) loaded_ = false;
}

int CGenreList::GetGenreCount(bool counted) const { return static_cast<int>(Of(counted).genres.size()); }

const tagSMYBOXGENRE* CGenreList::GetGenre(int index, bool counted) const {
  const Set& set = Of(counted);
  if (index < 0 || index >= static_cast<int>(set.genres.size())) return nullptr;
  return &set.genres[static_cast<std::size_t>(index)]->rec;
}

// Returns the number of sub-genres, not a position, so 0 means found but without any. A failed
// search returns -1 and keeps the earlier selection.
int CGenreList::FindGenre(const char* code, bool counted) {
  if (code == nullptr) return -1;
  for (const auto& g : Of(counted).genres) {
    if (SameCode(fav::FieldView(g->rec.gnrcd), code)) {
      current_ = g.get();
      currentSet_ = counted;
      return g->count;
    }
  }
  return -1;
}

// Needs an earlier successful FindGenre on the same set; otherwise the result is null. The index
// counts within the genre's run: with first 3, index 2 reads subs[5].
const tagSSUBGENREITEM* CGenreList::GetSubGenre(int index, bool counted) const {
  if (current_ == nullptr || currentSet_ != counted) return nullptr;
  if (index < 0 || index >= current_->count || current_->first < 0) return nullptr;
  const Set& set = Of(counted);
  const std::size_t pos = static_cast<std::size_t>(current_->first) + static_cast<std::size_t>(index);
  if (pos >= set.subs.size()) return nullptr;
  return set.subs[pos].get();
}

bool CGenreList::AddGenre(const tagSMYBOXGENRE& genre, bool counted) {
  try {
    auto item = std::make_unique<GenreItem>();
    std::memcpy(item->rec.gnrcd, genre.gnrcd, sizeof item->rec.gnrcd);
    std::memcpy(item->rec.name, genre.name, sizeof item->rec.name);
    std::memcpy(item->rec.mkid, genre.mkid, sizeof item->rec.mkid);
    std::memcpy(item->rec.text, genre.text, sizeof item->rec.text);
    Of(counted).genres.push_back(std::move(item));
  } catch (const std::bad_alloc&) {
    return false;
  }
  // Reached only after the genre is stored, so a failed allocation leaves the target set
  // unchanged.
  target_ = counted;
  return true;
}

// The genre must be added before its sub-genres, and these must come one after another, because
// only a start and a count are kept. If A gets two entries and B follows, B starts at 2. A code
// that matches no genre is still stored and gives true, but belongs to no run.
bool CGenreList::AddSubGenre(const tagSMYBOXSUBGENRE& sub, std::int32_t count) {
  Set& set = Of(target_);
  try {
    auto item = std::make_unique<tagSSUBGENREITEM>();
    item->rec = sub;
    item->count = count;
    set.subs.push_back(std::move(item));
  } catch (const std::bad_alloc&) {
    return false;
  }
  for (auto& g : set.genres) {
    if (SameCode(fav::FieldView(g->rec.gnrcd), fav::FieldView(sub.gnrcd))) {
      ++g->count;
      if (g->first < 0) g->first = static_cast<std::int32_t>(set.subs.size() - 1);
      break;
    }
  }
  return true;
}

// For the organiser's detail list: the genre code and the sub-genre code of
// a favourite joined into one 7-byte code. False for a bad code, an unknown
// genre, or a genre without sub-genres when a sub-genre name is asked for;
// an unknown sub-genre code leaves subName as it was and still gives true.
bool CGenreList::GetGenreNames(const char* code, char* genreName, char* subName) const {
  if (code == nullptr || genreName == nullptr) return false;
  const std::string_view all(code);
  if (all.size() != 7) return false;
  // "A010001" splits into genre "A0100" and sub-genre "01".
  const std::string_view genre = all.substr(0, 5), sub = all.substr(5, 2);
  const GenreItem* found = nullptr;
  for (const auto& g : full_.genres) {
    if (SameCode(fav::FieldView(g->rec.gnrcd), genre)) {
      found = g.get();
      break;
    }
  }
  if (found == nullptr) return false;
  fav::CopyTextBytes(genreName, kNameBytes, fav::FieldView(found->rec.name));
  if (subName == nullptr) return true;
  if (found->first < 0) return false;
  // Only the genre's own run: a later genre may use the same sub-genre code.
  const std::size_t end = std::min(full_.subs.size(), static_cast<std::size_t>(found->first + found->count));
  for (std::size_t i = static_cast<std::size_t>(found->first); i < end; ++i) {
    const tagSMYBOXSUBGENRE& s = full_.subs[i]->rec;
    if (SameCode(fav::FieldView(s.subgnr), sub)) {
      fav::CopyTextBytes(subName, kNameBytes, fav::FieldView(s.name));
      break;
    }
  }
  return true;
}

// The code must equal the genre code in full; a null or unknown code gives -1. An icon text that
// does not start with a number gives 0, as atoi does.
int GetGenreIconNo(const char* code, const CGenreList& genres) {
  if (code == nullptr) return -1;
  for (int i = 0; i < genres.GetGenreCount(false); ++i) {
    const tagSMYBOXGENRE* g = genres.GetGenre(i, false);
    if (fav::FieldView(g->gnrcd) == code) return std::atoi(std::string(fav::FieldView(g->mkid)).c_str());
  }
  return -1;
}
